// vantorel-host: the reference unit operation host.
#include <cstdio>
#include <string_view>
#include <vector>

#include "host/command_line.h"
#include "host/diagnostics.h"
#include "host/serve_face.h"
#ifdef VANTOREL_EMULATOR_FACES
#include "host/check_faces.h"
#include "host/emulator_faces.h"
#endif
#ifdef VANTOREL_EMULATE_FACE
#include "host/emulate_face.h"
#endif

namespace {

using namespace vantorel::host;

template <class... Faces>
struct Dispatch : Faces... {
    using Faces::operator()...;
};
// Spelled out for compilers without aggregate deduction (clang 14).
template <class... Faces>
Dispatch(Faces...) -> Dispatch<Faces...>;

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const CommandLine commandLine = parseCommandLine(args);
    return std::visit(Dispatch{
                          [](const ServeOptions& options) { return serveFace(options); },
#ifdef VANTOREL_EMULATOR_FACES
                          [](const RunCommand& run) { return runFace(run); },
                          [](const SweepCommand& sweep) { return sweepFace(sweep); },
                          [](const TestCommand& test) { return testFace(test); },
                          [](const CollectCommand& collect) { return collectFace(collect); },
#else
                          [](const RunCommand&) { return static_cast<int>(kExitUsage); },
                          [](const SweepCommand&) { return static_cast<int>(kExitUsage); },
                          [](const TestCommand&) { return static_cast<int>(kExitUsage); },
                          [](const CollectCommand&) { return static_cast<int>(kExitUsage); },
#endif
#ifdef VANTOREL_EMULATE_FACE
                          [](const EmulateCommand& emulate) { return emulateFace(emulate); },
#else
                          [](const EmulateCommand&) { return static_cast<int>(kExitUsage); },
#endif
                          [](const HelpText& help) {
                              std::fputs(help.text.c_str(), stdout);
                              return static_cast<int>(kExitOk);
                          },
                          [](const UsageError& usage) {
                              printDiagnostic(usage.message);
                              std::fputs(usage.help.c_str(), stderr);
                              return static_cast<int>(kExitUsage);
                          },
                      },
                      commandLine);
}
