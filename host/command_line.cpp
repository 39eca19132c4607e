#include "host/command_line.h"

#include <CLI/CLI.hpp>

namespace vantorel::host {
namespace {

// CLI11's error in this program's words where the program had its own:
// "--record: 1 required TEXT missing" is "--record needs a value".
std::string usageMessage(const CLI::ParseError& e) {
    const std::string what = e.what();
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr && what.rfind("--", 0) == 0 &&
        what.find(':') != std::string::npos)
        return what.substr(0, what.find(':')) + " needs a value";
    return what;
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string_view> args, const std::vector<std::unique_ptr<Face>>& faces) {
    CLI::App app{"The reference unit operation host.", "vantorel-host"};
    // As the program always did: an option given twice counts with its last value.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.allow_extras();
    std::vector<std::pair<CLI::App*, Face*>> subcommands;
    for (const std::unique_ptr<Face>& face : faces) subcommands.emplace_back(&face->add(app), face.get());
    if (args.empty()) return UsageError{"no command given", app.help()};

    std::vector<std::string> words(args.rbegin(), args.rend());  // CLI11 takes them last first
    try {
        app.parse(words);
    } catch (const CLI::CallForHelp&) {
        const std::vector<CLI::App*> chosen = app.get_subcommands();
        return HelpText{chosen.empty() ? app.help() : chosen.front()->help()};
    } catch (const CLI::ParseError& e) {
        const std::vector<CLI::App*> chosen = app.get_subcommands();
        return UsageError{usageMessage(e), chosen.empty() ? app.help() : chosen.front()->help()};
    }

    // Extras are allowed only to be named here, the first one as it stands.
    const std::vector<CLI::App*> chosen = app.get_subcommands();
    if (chosen.empty()) {
        const std::vector<std::string> extras = app.remaining();
        return UsageError{extras.empty() ? "no command given" : "unknown command " + extras.front(), app.help()};
    }
    if (const std::vector<std::string> extras = chosen.front()->remaining(); !extras.empty())
        return UsageError{"unknown option " + extras.front(), chosen.front()->help()};
    for (const auto& [subcommand, face] : subcommands)
        if (subcommand == chosen.front()) {
            if (const std::string wrong = face->checkOptions(); !wrong.empty())
                return UsageError{wrong, subcommand->help()};
            return face;
        }
    return UsageError{"unknown command " + chosen.front()->get_name(), app.help()};
}

}  // namespace vantorel::host
