#include "host/faces/face_options.h"

#include <algorithm>
#include <thread>

#include <CLI/CLI.hpp>

#include "host/option_names.h"

namespace vantorel::host {

#ifdef _WIN32
constexpr char kScilabHelp[] = "the WScilex-cli.exe to run (default: on PATH, else an install the registry records)";
constexpr char kGatewayHelp[] =
    "the gateway's loader.sce (default: beside this program, else the toolbox's sci_gateway\\loader.sce)";
#else
constexpr char kScilabHelp[] = "the scilab-cli to run (default: on PATH)";
constexpr char kGatewayHelp[] = "the gateway's loader.sce (default: beside this program)";
#endif

void addScilabOptions(CLI::App& app, std::string& scilab, std::string& gateway) {
    app.add_option(kScilabOption, scilab, kScilabHelp);
    app.add_option(kGatewayOption, gateway, kGatewayHelp);
}

void addEmulatorOptions(CLI::App& app, EmulatorOptions& e) {
    app.allow_extras();
    app.add_option("unit", e.unitFile, "the unit file (JSON)")->required();
    app.add_option("script", e.script, "the Scilab script to run")->required()->check(CLI::ExistingFile);
    app.add_option(kSetOption, e.sets, "KEY=VALUE: overrides a value of the unit file, e.g. feeds[0].temperature=360");
    addScilabOptions(app, e.scilab, e.gateway);
    app.add_option("--timeout", e.timeout, "stops a run of the script after this many seconds (default: no limit)")
        ->type_name("SECONDS")
        ->check(CLI::PositiveNumber);
}

unsigned defaultJobs() { return std::max(1u, std::thread::hardware_concurrency()); }

void addPlotOptions(CLI::App& app, std::string& plot, std::vector<std::string>& columns) {
    app.add_option("--plot", plot, "draw the CSV with gnuplot into an image (.svg or .png)")->type_name("FILE");
    app.add_option("--plot-column", columns,
                   "a column to draw against the varied value (its name, with or without its unit; "
                   "default: the output parameters); give it again for more")
        ->type_name("NAME")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

}  // namespace vantorel::host
