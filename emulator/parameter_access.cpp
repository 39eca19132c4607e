#include "emulator/parameter_access.h"

#include <algorithm>
#include <string>

#include "model/result.h"
#include "model/text.h"
#include "protocol/wire.h"

namespace vantorel::emulator {
namespace {

// The kinds as they travel, and how a Scilab script passes each.
struct KindRow {
    ParameterKind kind;
    std::int32_t valueKind;
    std::string_view description;  // "an integer"
};

constexpr KindRow kKinds[] = {
    {ParameterKind::real, kValueReal, "a real number"},
    {ParameterKind::integer, kValueInteger, "an integer"},
    {ParameterKind::boolean, kValueBoolean, "a boolean"},
    {ParameterKind::text, kValueText, "a text"},
};

const KindRow* kindOfValueKind(std::int32_t valueKind) {
    for (const KindRow& row : kKinds)
        if (row.valueKind == valueKind) return &row;
    return nullptr;
}

const KindRow& rowOf(ParameterKind kind) {
    return *std::find_if(std::begin(kKinds), std::end(kKinds), [kind](const KindRow& row) { return row.kind == kind; });
}

// What the script writes for a value of the parameter's kind, shown with
// its current value where that makes a clear example (a real's current
// value, often 0, would read as the value to pass).
std::string scilabLiteral(const ParameterValue& value) {
    switch (value.kind) {
    case ParameterKind::real: return "a real number such as 1.5";
    case ParameterKind::integer: return "an integer such as int32(" + std::to_string(value.integer) + ")";
    case ParameterKind::boolean: return "%t or %f";
    case ParameterKind::text: return "a string such as \"" + value.text + "\"";
    }
    return {};
}

template <class Parameters>
auto* findParameter(Parameters& parameters, std::string_view name) {
    const auto found =
        std::find_if(parameters.begin(), parameters.end(), [name](const Parameter& p) { return p.name == name; });
    return found == parameters.end() ? nullptr : &*found;
}

Reply unknownParameter(const std::vector<Parameter>& parameters, std::string_view name, std::string_view function) {
    std::string known;
    for (const Parameter& p : parameters) known += (known.empty() ? "" : ", ") + p.name;
    return failure("unknown parameter \"" + std::string(name) + "\" for " + std::string(function) +
                   "; known: " + (known.empty() ? "none" : known));
}

std::string boundsText(const Parameter& p) {
    const std::string lower = p.lower ? model::formatNumber(*p.lower) : "-inf";
    const std::string upper = p.upper ? model::formatNumber(*p.upper) : "inf";
    return "[" + lower + ", " + upper + "]";
}

bool withinBounds(const Parameter& p, double value) {
    return (!p.lower || value >= *p.lower) && (!p.upper || value <= *p.upper);
}

std::string valueKindsText() {
    std::string text;
    for (const KindRow& row : kKinds)
        text += (text.empty() ? "" : ", ") + std::to_string(row.valueKind) + " " + std::string(row.description);
    return text;
}

// The decoded value as a value of the kind; its field type follows the
// valueKind, as the decoder reads it.
model::Result<ParameterValue> valueOf(ParameterKind kind, const hostend::FieldValue& field) {
    ParameterValue value;
    value.kind = kind;
    const auto* real = std::get_if<double>(&field);
    const auto* integer = std::get_if<std::int32_t>(&field);
    const auto* text = std::get_if<std::string>(&field);
    switch (kind) {
    case ParameterKind::real:
        if (real == nullptr) break;
        value.real = *real;
        return value;
    case ParameterKind::integer:
        if (integer == nullptr) break;
        value.integer = *integer;
        return value;
    case ParameterKind::boolean:
        if (integer == nullptr) break;
        if (*integer != 0 && *integer != 1)
            return model::fail("a boolean travels as 0 or 1, not " + std::to_string(*integer));
        value.boolean = *integer == 1;
        return value;
    case ParameterKind::text:
        if (text == nullptr) break;
        value.text = *text;
        return value;
    }
    return model::fail("the value does not match its valueKind");
}

}  // namespace

Reply parameterValue(const std::vector<Parameter>& parameters, std::string_view name) {
    const Parameter* p = findParameter(parameters, name);
    if (p == nullptr) return unknownParameter(parameters, name, "getParameter");
    const ParameterValue& v = p->value;
    constexpr auto reply = [](std::int32_t valueKind, auto value) {
        return replyOf<RequestCode::GetParameter>(valueKind, std::move(value));
    };
    const std::int32_t valueKind = rowOf(v.kind).valueKind;
    switch (v.kind) {
    case ParameterKind::real: return reply(valueKind, v.real);
    case ParameterKind::integer: return reply(valueKind, v.integer);
    case ParameterKind::boolean: return reply(valueKind, std::int32_t{v.boolean ? 1 : 0});
    case ParameterKind::text: return reply(valueKind, v.text);
    }
    return failure("internal error: a parameter of no kind");
}

Reply setParameterValue(std::vector<Parameter>& parameters, std::string_view name, std::int32_t valueKind,
                        const hostend::FieldValue* value) {
    Parameter* p = findParameter(parameters, name);
    if (p == nullptr) return unknownParameter(parameters, name, "setParameter");
    if (p->mode == ParameterMode::input)
        return failure("parameter " + p->name + " is an input of the unit operation; the script may not set it");
    const KindRow* given = kindOfValueKind(valueKind);
    if (given == nullptr || value == nullptr)
        return failure("setParameter: unknown valueKind " + std::to_string(valueKind) + "; known: " + valueKindsText());
    const KindRow& expected = rowOf(p->value.kind);
    if (given->kind != expected.kind)
        return failure("parameter " + p->name + " is " + std::string(expected.description) + ", not " +
                       std::string(given->description) + ": pass " + scilabLiteral(p->value));
    const model::Result<ParameterValue> parsed = valueOf(expected.kind, *value);
    if (!parsed) return failure("parameter " + p->name + ": " + parsed.error());
    const bool numeric = expected.kind == ParameterKind::real || expected.kind == ParameterKind::integer;
    const double number = expected.kind == ParameterKind::real ? parsed->real : parsed->integer;
    if (numeric && !withinBounds(*p, number))
        return failure("parameter " + p->name + " must lie within " + boundsText(*p) + ", not " +
                       model::formatNumber(number));
    p->value = *parsed;
    return replyOf<RequestCode::SetParameter>();
}

}  // namespace vantorel::emulator
