/*
 * Finds the last error report in Scilab's output and turns it into a message and a location.
 * lastScilabError() splits the output into trimmed lines, takes the last block of call frames that
 * a blank line follows, drops the wrapper's frames and chooses the one to report. errorText() then
 * puts the result on one line. lastOutputLine() stands apart, for output that holds no such
 * report.
 */
#include "host/engine/scilab_error.h"

#include <regex>
#include <vector>

#include "host/engine/scilab_prelude.h"

namespace vantorel::host {
namespace {

namespace fs = std::filesystem;

// One line of the call stack; which fields are filled depends on the form of the line that
// frameOf() matched, the others staying empty or 0.
struct Frame {
    std::string raw;       // the line as Scilab wrote it, trimmed
    std::string builtin;   // "in builtin NAME"
    int line = 0;          // "at line N of ..."
    std::string function;  // of function NAME
    std::string file;      // the file (executed, or the function's)
    int fileLine = 0;      // the function's line in its file
};

std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return "";
    const std::size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The bound is inclusive, so text ending in a newline yields a last empty line and empty text
    // yields one empty line.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(trimmed(text.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

std::optional<Frame> frameOf(const std::string& line) {
    static const std::regex builtin(R"(in builtin\s+(\S+))");
    static const std::regex inFunction(R"(at line\s+(\d+) of function\s+(\S+)(?:\s*\(\s*(.*\S)\s+line\s+(\d+)\s*\))?)");
    static const std::regex inFile(R"(at line\s+(\d+) of executed file\s+(.*))");
    static const std::regex other(R"(at line\s+(\d+) of .*)");
    std::smatch m;
    Frame frame;
    frame.raw = line;
    if (std::regex_match(line, m, builtin)) {
        frame.builtin = m[1];
    } else if (std::regex_match(line, m, inFunction)) {
        frame.line = std::stoi(m[1]);
        frame.function = m[2];
        if (m[3].matched) {
            frame.file = m[3];
            frame.fileLine = std::stoi(m[4]);
        }
    } else if (std::regex_match(line, m, inFile)) {
        frame.line = std::stoi(m[1]);
        frame.file = m[2];
        frame.fileLine = frame.line;
    } else if (std::regex_match(line, m, other)) {
        frame.line = std::stoi(m[1]);  // an executed string, for example
    } else {
        return std::nullopt;
    }
    return frame;
}

// Compares the paths as written first, then asks the file system, so that two spellings of one
// file match; a path that cannot be looked up there is no match.
bool sameFile(const std::string& named, const fs::path& file) {
    if (named.empty()) return false;
    std::error_code ignored;
    return fs::path(named) == file || fs::equivalent(named, file, ignored);
}

bool caretsOnly(const std::string& line) { return !line.empty() && line.find_first_not_of("^ ") == std::string::npos; }

}  // namespace

std::optional<ScilabError> lastScilabError(std::string_view output, const fs::path& script, const fs::path& wrapper) {
    const std::vector<std::string> lines = linesOf(output);
    // The last run of frame lines that a blank line and the message follow.
    std::size_t begin = lines.size(), end = lines.size();
    // Each block that qualifies replaces the one before, so the last wins. A block with no blank
    // line after it is passed over, as script output may resemble a frame.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!frameOf(lines[i])) continue;
        std::size_t j = i;
        while (j < lines.size() && frameOf(lines[j])) ++j;
        if (j < lines.size() && lines[j].empty()) begin = i, end = j;
        i = j;
    }
    if (begin == lines.size()) return std::nullopt;

    ScilabError error;
    // Line end is the blank one, so the message starts after it and takes in all the text that
    // remains in output.
    for (std::size_t i = end + 1; i < lines.size(); ++i) {
        if (lines[i].empty() || caretsOnly(lines[i])) continue;
        error.message += (error.message.empty() ? "" : " ") + lines[i];
    }
    std::vector<Frame> frames;
    for (std::size_t i = begin; i < end; ++i) {
        // The dereference holds because each line from begin to end matched frameOf() above.
        Frame frame = *frameOf(lines[i]);
        // The wrapper's own lines, and the functions it defines (scilab_prelude.h).
        if (sameFile(frame.file, wrapper) || (frame.file.empty() && isPreludeFunction(frame.function))) continue;
        frames.push_back(frame);
    }
    emulator::ErrorLocation& at = error.location;
    for (const Frame& frame : frames) at.where.push_back(frame.raw);
    const Frame* chosen = nullptr;
    // Frames stand innermost first, so the first match is the deepest one in the script; the next
    // loop runs to effect only when there was none.
    for (const Frame& frame : frames)
        if (!chosen && sameFile(frame.file, script)) chosen = &frame;
    for (const Frame& frame : frames)
        if (!chosen && frame.line > 0) chosen = &frame;
    // A built-in is named only when it is the innermost frame left, the place where the error
    // arose.
    if (!frames.empty() && !frames.front().builtin.empty()) at.builtin = frames.front().builtin;
    if (chosen) {
        at.file = fs::path(chosen->file).filename().string();
        // For function f above, line is 4, counted in the file, and functionLine is 3, counted in
        // the function.
        at.line = chosen->fileLine;
        at.function = chosen->function;
        at.functionLine = chosen->function.empty() ? 0 : chosen->line;
        // An executed string has neither file nor function, so fileLine is 0 and the frame's own
        // line is used.
        if (at.file.empty() && at.function.empty()) at.line = chosen->line;
    }
    return error;
}

std::string lastOutputLine(std::string_view output) {
    // For blank output find_last_not_of gives npos, and npos + 1 is 0, so the result is empty; in
    // the same way, output of a single line is returned from its start.
    std::string said(output.substr(0, output.find_last_not_of(" \t\r\n") + 1));
    return said.substr(said.find_last_of('\n') + 1);
}

std::string errorText(const ScilabError& error) {
    const emulator::ErrorLocation& at = error.location;
    std::vector<std::string> parts;
    if (!at.builtin.empty()) parts.push_back("in " + at.builtin);
    if (!at.function.empty()) parts.push_back("line " + std::to_string(at.functionLine) + " of function " + at.function);
    // A function with no known file gets no file part, and a bare line number is given only when
    // there is neither file nor function.
    if (!at.file.empty()) parts.push_back("line " + std::to_string(at.line) + " of " + at.file);
    else if (at.function.empty() && at.line > 0) parts.push_back("line " + std::to_string(at.line));
    std::string where;
    for (const std::string& part : parts) where += (where.empty() ? "" : ", ") + part;
    return where.empty() ? error.message : error.message + " (" + where + ")";
}

}  // namespace vantorel::host
