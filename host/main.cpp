// vantorel-host: the reference unit operation host.
#include <cstdio>
#include <string_view>
#include <vector>

#include "host/command_line.h"
#include "host/diagnostics.h"
#include "host/face.h"

namespace {

using namespace vantorel::host;

template <class... Cases>
struct Dispatch : Cases... {
    using Cases::operator()...;
};
// Spelled out for compilers without aggregate deduction (clang 14).
template <class... Cases>
Dispatch(Cases...) -> Dispatch<Cases...>;

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const std::vector<std::unique_ptr<Face>> faces = makeFaces();
    const CommandLine commandLine = parseCommandLine(args, faces);
    return std::visit(Dispatch{
                          [](Face* face) { return face->run(); },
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
