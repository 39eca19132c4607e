/*
 * Renders a decoded request as one line of text in the form of a script call. requestText() takes
 * the function's name from the request table and passes each field's value through FieldText,
 * which picks the format by the value's type. Long texts and arrays are shortened there, so that a
 * large request still gives a readable line.
 */
#include "host/engine/request_text.h"

#include <cstdio>

#include "protocol/request_table.h"

namespace vantorel::host {
namespace {

constexpr std::size_t kTextShown = 60;    // characters of a text
constexpr std::size_t kValuesShown = 4;   // values of an array

// Six significant digits: 368.15 stays as it is, 1234567 becomes 1.23457e+06.
std::string numberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

std::string quoted(const std::string& text) {
    std::string shown;
    // The cut is made before quotes are doubled, so the shown text can be longer than kTextShown.
    // Line breaks and tabs become spaces to keep the result on one line.
    for (const char c : text.substr(0, kTextShown)) {
        if (c == '"') shown += "\"\"";  // as Scilab writes it
        else if (c == '\n' || c == '\r' || c == '\t') shown += ' ';
        else shown += c;
    }
    return "\"" + shown + (text.size() > kTextShown ? "...\"" : "\"");
}

std::string valuesText(const std::vector<double>& values) {
    std::string shown = "[";
    for (std::size_t i = 0; i < values.size() && i < kValuesShown; ++i)
        shown += (i > 0 ? " " : "") + numberText(values[i]);
    // The count is of the whole array: 1 to 5 gives [1 2 3 4 ... (5 values)].
    if (values.size() > kValuesShown) shown += " ... (" + std::to_string(values.size()) + " values)";
    return shown + "]";
}

// std::visit needs a call that fits each type a field can hold, so a new field type needs an
// overload here.
struct FieldText {
    std::string operator()(std::int32_t v) const { return std::to_string(v); }
    std::string operator()(double v) const { return numberText(v); }
    std::string operator()(const std::vector<double>& v) const { return valuesText(v); }
    std::string operator()(const std::string& v) const { return quoted(v); }
};

}  // namespace

std::string requestText(const hostend::DecodedRequest& request) {
    const RequestLayout* layout = requestLayout(request.code);
    // A code with no layout in the table is still shown, by its number.
    std::string text = layout ? std::string(layout->function) : "request " + std::to_string(request.code);
    text += "(";
    bool first = true;
    for (const hostend::DecodedField& field : request.fields) {
        if (field.name == "valueKind") continue;  // the value shows its kind
        text += (first ? "" : ", ") + std::visit(FieldText{}, field.value);
        first = false;
    }
    text += request.complete ? ")" : ", ...) (runs past the end of the block)";
    return text;
}

}  // namespace vantorel::host
