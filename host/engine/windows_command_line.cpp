#include "host/engine/windows_command_line.h"

namespace vantorel::host {
namespace {

// One argument after the program: as it stands when nothing in it needs
// quoting, else in quotes, with the backslashes before a quote (or before the
// closing quote) doubled and the quote itself escaped.
void appendArgument(std::string& line, const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
        line += argument;
        return;
    }
    line += '"';
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') line.append(2 * backslashes + 1, '\\');
        else line.append(backslashes, '\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, '\\');
    line += '"';
}

}  // namespace

Result<std::string> windowsCommandLine(const std::vector<std::string>& argv) {
    if (argv.empty()) return fail("no program to start");
    if (argv.front().empty() || argv.front().find('"') != std::string::npos)
        return fail("not a program's path: " + argv.front());
    std::string line = "\"" + argv.front() + "\"";
    for (std::size_t i = 1; i < argv.size(); ++i) {
        line += ' ';
        appendArgument(line, argv[i]);
    }
    return line;
}

}  // namespace vantorel::host
