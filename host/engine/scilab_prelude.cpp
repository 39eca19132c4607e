/*
 * Supplies the Scilab code put ahead of a user's script and reads back how that script ended. The
 * code from scriptPrelude() replaces quit, exit and abort with functions that write a status line
 * before they call the originals, and makes vantorelInit check the phase labels. statusEnd()
 * parses that line into a RunEnd, so the format written by the one and read by the other must stay
 * in step.
 */
#include "host/engine/scilab_prelude.h"

#include <fstream>
#include <sstream>

#include "host/engine/scilab_error.h"
#include "host/engine/scilab_run.h"

namespace vantorel::host {

namespace fs = std::filesystem;

// These are the functions scriptPrelude() defines; lastScilabError() uses the list to drop their
// frames, so a function added there belongs here too.
bool isPreludeFunction(std::string_view name) {
    for (const std::string_view defined : {"vantorelInit", "quit", "exit", "abort", "vantorel_ended_"})
        if (name == defined) return true;
    return false;
}

// The originals are kept in variables before the new functions take their names, as the new ones
// call them. funcprot(0) allows the redefinition without a warning, and the former setting is
// restored at the end. vantorelInit calls the gateway first and checks labels afterwards, and only
// when its second argument is a string (type 10). predef comes last so that it protects all that
// was defined before it from a clear in the script.
std::string scriptPrelude(const std::vector<std::string>& unitPhases, const fs::path& statusFile) {
    std::string phases = "[";
    // The size is 1 while only the bracket is there, so the first phase gets no space before it.
    for (const std::string& phase : unitPhases) phases += (phases.size() > 1 ? " " : "") + scilabString(phase);
    phases += "]";
    // where() from vantorel_ended_: its own frame, the one it was called
    // from (abort, quit, exit), any functions of the script, the script's
    // exec and, last, the wrapper's: the line before last is the script's.
    return "vantorel_funcprot_ = funcprot(); funcprot(0);\n"
           "vantorel_gateway_init_ = vantorelInit;\n"
           "vantorel_quit_ = quit; vantorel_exit_ = exit; vantorel_abort_ = abort;\n"
           "function vantorel_ended_(how, code)\n"
           "    [vantorel_lines_, vantorel_names_] = where();\n"
           "    mputl(msprintf(\"%s %d %d\", how, vantorel_lines_($-1), code), " + scilabString(statusFile.string()) + ");\n"
           "endfunction\n"
           "function quit(varargin)\n"
           "    vantorel_ended_(\"quit\", 0); vantorel_quit_(varargin(:));\n"
           "endfunction\n"
           "function exit(varargin)\n"
           "    vantorel_code_ = 0; if size(varargin) > 0 then vantorel_code_ = varargin(1); end\n"
           "    vantorel_ended_(\"exit\", vantorel_code_); vantorel_exit_(varargin(:));\n"
           "endfunction\n"
           "function abort()\n"
           "    vantorel_ended_(\"abort\", 0); vantorel_abort_();\n"
           "endfunction\n"
           "function vantorelInit(varargin)\n"
           "    vantorel_gateway_init_(varargin(:));\n"
           "    if size(varargin) < 2 then return; end\n"
           "    if type(varargin(2)) <> 10 then return; end\n"
           "    vantorel_known_ = " + phases + ";\n"
           "    for vantorel_label_ = matrix(varargin(2), 1, -1)\n"
           "        if and(vantorel_label_ <> vantorel_known_) then\n"
           "            error(msprintf(\"vantorelInit: the unit operation has no phase \"\"%s\"\"; its phases: %s\", "
           "vantorel_label_, strcat(vantorel_known_, \", \")));\n"
           "        end\n"
           "    end\n"
           "endfunction\n"
           "funcprot(vantorel_funcprot_); clear vantorel_funcprot_ ans;\n"  // funcprot(n) leaves ans
           "predef(\"all\");\n";
}

std::optional<emulator::RunEnd> statusEnd(const fs::path& statusFile, const fs::path& script, std::string_view errors) {
    std::ifstream in(statusFile);
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    if (line == kCompletedStatus) return emulator::RunEnd{true, "", std::nullopt};
    std::istringstream said(line);
    std::string how;
    int at = 0;
    double code = 0;
    // A line that does not parse, or has an unknown first word, gives nullopt, as a missing or
    // empty file does.
    if (!(said >> how >> at >> code) || (how != "abort" && how != "quit" && how != "exit")) return std::nullopt;
    const std::string file = script.filename().string();
    const std::string where = " at line " + std::to_string(at) + " of " + file;
    emulator::ErrorLocation location;
    location.file = file;
    location.line = at;
    // abort is a failure although its code is written as 0, so it is settled before the code is
    // looked at.
    if (how == "abort") return emulator::RunEnd{false, "the script called abort" + where, location};
    std::ostringstream codeText;
    codeText << code;
    const std::string call = how == "exit" && code != 0 ? "exit(" + codeText.str() + ")" : how;
    if (code != 0) {
        // The last line of the error output is added because a script often prints its reason just
        // before it exits.
        const std::string said = lastOutputLine(errors);
        return emulator::RunEnd{false, "the script ended Scilab with " + call + where + (said.empty() ? "" : ": " + said),
                                location};
    }
    return emulator::RunEnd{true, "", std::nullopt, call + where};
}

}  // namespace vantorel::host
