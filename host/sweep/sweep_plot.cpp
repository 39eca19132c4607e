/*
 * Draws chosen columns of a sweep's CSV against its first column by running gnuplot as a child
 * process. checkPlot tests the image name, the columns and gnuplot itself without drawing, so that
 * a sweep can be refused early; plotCsv repeats the first two tests on the real file. It then
 * reads the CSV, writes a table and a script into a scratch folder, runs gnuplot there and copies
 * the finished image to its place. The scratch folder is removed on every return path, after any
 * error text has been read from it.
 */
#include "host/sweep/sweep_plot.h"

#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "host/engine/file_text.h"
#include "host/engine/fresh_folder.h"

#ifndef _WIN32
extern char** environ;
#endif

namespace vantorel::host {
namespace {

namespace fs = std::filesystem;

// The gnuplot terminal for an image's name; empty when it is none of ours.
std::string terminalFor(const fs::path& image) {
    std::string extension = image.extension().string();
    // The lambda takes unsigned char because tolower is undefined for negative char values. Lower
    // case lets .SVG and .PNG match too.
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    // With noenhanced, gnuplot prints names as they are; otherwise an underscore in a title or
    // label would start a subscript.
    if (extension == ".svg") return "svg size 800,500 noenhanced background rgb 'white'";
    if (extension == ".png") return "pngcairo size 800,500 noenhanced";
    return "";
}

// "Duty [W]": "Duty" and "W".
std::string nameOf(const std::string& header) {
    // Searching from the end finds the unit even if the name itself holds " [". A header without a
    // closing bracket counts as a name with no unit.
    const std::size_t open = header.rfind(" [");
    return open != std::string::npos && header.ends_with("]") ? header.substr(0, open) : header;
}

std::string unitOf(const std::string& header) {
    const std::size_t open = header.rfind(" [");
    // For "Duty [W]", open is 4 and the size 8, so this takes 8 - 4 - 3 = 1 character from
    // position 6: "W".
    return open != std::string::npos && header.ends_with("]") ? header.substr(open + 2, header.size() - open - 3) : "";
}

// Finds the position of each wanted column in the header, which must have at least one field.
// Column 0 is left out of the search and of the message because it is the x axis. A whole header
// is tried before a bare name, so "Duty [W]" can pick one of several columns called Duty, while
// "Duty" takes the first of them.
Result<std::vector<std::size_t>> columnIndices(const std::vector<std::string>& header,
                                               const std::vector<std::string>& columns) {
    if (columns.empty()) return fail("nothing to plot: the unit has no numeric output parameter (choose columns with --plot-column)");
    std::vector<std::size_t> indices;
    for (const std::string& wanted : columns) {
        auto it = std::find(header.begin() + 1, header.end(), wanted);
        if (it == header.end())
            it = std::find_if(header.begin() + 1, header.end(), [&](const std::string& h) { return nameOf(h) == wanted; });
        if (it == header.end()) {
            std::string known;
            for (std::size_t i = 1; i < header.size(); ++i) known += (i > 1 ? ", " : "") + nameOf(header[i]);
            return fail("no column " + wanted + " to plot; the columns are " + known);
        }
        indices.push_back(static_cast<std::size_t>(it - header.begin()));
    }
    return indices;
}

// A field as gnuplot reads a number, NaN (a gap) when it is none.
std::string plotValue(const std::string& field) {
    char* end = nullptr;
    const double value = std::strtod(field.c_str(), &end);
    // The whole field has to be a finite number, so "12abc", "true", "inf" and the blanks of a
    // stopped run all become gaps. Otherwise the original text is returned, which keeps its
    // digits.
    if (field.empty() || end != field.c_str() + field.size() || !std::isfinite(value)) return "NaN";
    return field;
}

// The y axis: the one column's header, else the columns' units.
std::string yLabel(const std::vector<std::string>& header, const std::vector<std::size_t>& indices) {
    if (indices.size() == 1) return header[indices.front()];
    std::vector<std::string> units;
    // Lists each unit once, in column order, with "-" for a column that has none: columns in K, W
    // and K give "[K], [W]".
    for (const std::size_t i : indices)
        if (const std::string unit = unitOf(header[i]).empty() ? "-" : unitOf(header[i]);
            std::find(units.begin(), units.end(), unit) == units.end())
            units.push_back(unit);
    std::string label;
    for (const std::string& unit : units) label += (label.empty() ? "[" : ", [") + unit + "]";
    return label;
}

// A tab would split the header into an extra column of the table, and a line break would end the
// header line early.
std::string oneLineField(std::string text) {
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return text;
}

#ifdef _WIN32
// The Windows host does not start gnuplot (the sweep face refuses --plot there).
Status runGnuplot(std::vector<std::string>, const fs::path&) { return fail("the Windows host does not draw plots"); }
#else
// Runs gnuplot with these arguments, no shell between; its error output
// goes to errorsFile. Fails with that output when gnuplot fails.
Status runGnuplot(std::vector<std::string> args, const fs::path& errorsFile) {
    args.insert(args.begin(), "gnuplot");
    // These pointers lead into the strings of args, so args must not change from here until the
    // spawn. posix_spawnp wants the list to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The order matters: descriptor 1 is opened on errorsFile first, then 2 is made a copy of it,
    // so both outputs land in one file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "gnuplot", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return fail(std::string("cannot run gnuplot: ") + std::strerror(spawned) + " (install Debian's gnuplot-nox)");
    int status = 0;
    // A signal can interrupt the wait with EINTR while the child still runs, so only other errors
    // count as losing it.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return fail(std::string("lost gnuplot: ") + std::strerror(errno));
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    const Result<std::string> said = readFileText(errorsFile);
    std::string text = said ? *said : "";
    // For text that is all white space find_last_not_of gives npos, and npos + 1 is 0, so
    // everything is erased and the message below omits the colon.
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
    // posix_spawnp may report a program it could not start as a child that exits with 127 instead
    // of as an error of its own.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return fail("cannot run gnuplot (install Debian's gnuplot-nox)");
    return fail("gnuplot failed" + (text.empty() ? std::string() : ": " + text));
}
#endif

// Owns a folder and removes it with its contents at the end of the scope. Errors are ignored,
// since a destructor has no way to report them.
struct ScratchFolder {
    fs::path path;
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

}  // namespace

// Splits the text in one pass, with quoted telling whether separators count as plain text. A
// doubled quote inside quotes yields one quote, and LF, CR or CRLF outside them ends a row. An
// empty line gives a row of one empty field, so no row is without fields.
Result<std::vector<std::vector<std::string>>> readCsv(const fs::path& csv) {
    const Result<std::string> read = readFileText(csv);
    if (!read) return read.failure();
    const std::string& text = *read;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false, any = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Set by each character and cleared at a line break, so a last line without a break is
        // still kept and a final break adds no empty row.
        any = true;
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += '"', ++i;
            else if (c == '"') quoted = false;
            else field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            // A moved-from string has an unspecified value, so clear() is needed before the field
            // is used again.
            row.push_back(std::move(field)), field.clear();
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            row.push_back(std::move(field)), field.clear();
            rows.push_back(std::move(row)), row.clear();
            any = false;
        } else {
            field += c;
        }
    }
    if (quoted) return fail(csv.string() + ": a quoted field does not end");
    if (any) row.push_back(std::move(field)), rows.push_back(std::move(row));
    return rows;
}

Status checkPlot(const fs::path& image, const std::vector<std::string>& header, const std::vector<std::string>& columns) {
    if (terminalFor(image).empty()) return fail("--plot needs an image named .svg or .png, not " + image.string());
    if (const auto indices = columnIndices(header, columns); !indices) return indices.failure();
    const Result<fs::path> scratch = freshFolder("vantorel-plot", "a folder for gnuplot");
    if (!scratch) return scratch.failure();
    ScratchFolder cleanup{*scratch};
    // Asking for the version is enough to show that gnuplot starts, without drawing anything.
    return runGnuplot({"--version"}, *scratch / "errors.txt");
}

Status plotCsv(const fs::path& csv, const fs::path& image, const std::vector<std::string>& columns) {
    const std::string terminal = terminalFor(image);
    if (terminal.empty()) return fail("--plot needs an image named .svg or .png, not " + image.string());
    const auto rows = readCsv(csv);
    if (!rows) return rows.failure();
    if (rows->empty()) return fail(csv.string() + " is empty");
    const std::vector<std::string>& header = rows->front();
    const auto indices = columnIndices(header, columns);
    if (!indices) return indices.failure();

    const Result<fs::path> scratch = freshFolder("vantorel-plot", "a folder for gnuplot");
    if (!scratch) return scratch.failure();
    ScratchFolder cleanup{*scratch};
    // The data as gnuplot reads it best: tab-separated, a header line that
    // gives each line its title, numbers or NaN.
    const fs::path data = *scratch / "data.tsv";
    std::ofstream table(data, std::ios::binary);
    table << oneLineField(header.front());
    for (const std::size_t i : *indices) table << '\t' << oneLineField(header[i]);
    table << '\n';
    for (std::size_t r = 1; r < rows->size(); ++r) {
        const std::vector<std::string>& row = (*rows)[r];
        // A row shorter than the header gives an empty field here, hence NaN, instead of a read
        // past its end.
        const auto field = [&](std::size_t i) { return plotValue(i < row.size() ? row[i] : ""); };
        table << field(0);
        for (const std::size_t i : *indices) table << '\t' << field(i);
        table << '\n';
    }
    table.close();
    // Every text of the user's reaches gnuplot as an argument (ARG1...),
    // never as part of the script; the paths are absolute, so that none
    // begins with gnuplot's '<' or '|' of a shell command.
    const fs::path script = *scratch / "plot.gp";
    // The table holds x in column 1 and the chosen columns after it, so three of them are plotted
    // as i = 2 to 4, whatever their places in the CSV.
    std::ofstream(script, std::ios::binary)
        << "set terminal " << terminal << "\n"
        << "set output ARG2\n"
           "set datafile separator \"\\t\"\n"
           "set xlabel ARG3\n"
           "set ylabel ARG4\n"
           "set grid\n"
           "set key below\n"
        << "plot for [i=2:" << indices->size() + 1 << "] ARG1 using 1:i with linespoints title columnheader(i)\n";
    // A stream keeps its error state, so this one test after close() covers every write to the
    // table and the final flush.
    if (!table) return fail("cannot write the data for gnuplot in " + scratch->string());
    // Drawn beside the data, then put in place whole (file_text.h).
    const fs::path drawing = *scratch / ("image" + image.extension().string());
    // After -c and the script, the arguments become ARG1 to ARG4 in this order: data, drawing, x
    // label, y label. The script relies on it.
    if (Status drawn = runGnuplot({"-c", script.string(), data.string(), drawing.string(), header.front(),
                                   yLabel(header, *indices)},
                                  *scratch / "errors.txt");
        !drawn)
        return drawn;
    const Result<std::string> drawn = readFileText(drawing);
    // Catches a gnuplot that exits with 0 but leaves no image or an empty one, so that image is
    // not replaced by nothing.
    if (!drawn || drawn->empty()) return fail("gnuplot wrote no image for " + image.string());
    return writeFileText(image, *drawn);
}

}  // namespace vantorel::host
