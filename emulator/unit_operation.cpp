#include "emulator/unit_operation.h"

#include <cmath>
#include <limits>
#include <mutex>

#include "emulator/compound_answers.h"
#include "emulator/compound_count.h"
#include "emulator/equilibrium_state.h"
#include "emulator/feed_answers.h"
#include "emulator/flash_conditions.h"
#include "emulator/parameter_access.h"
#include "emulator/phase_answers.h"
#include "emulator/phase_labels.h"
#include "emulator/range_warnings.h"
#include "emulator/reply.h"
#include "emulator/report_file.h"
#include "emulator/vocabulary.h"
#include "model/text.h"
#include "protocol/block_io.h"

namespace vantorel::emulator {

namespace {

using hostend::DecodedRequest;

// What the answers read, and what the script's requests change.
struct Session {
    Unit unit;
    model::Mixture mixture;
    std::filesystem::path workingDirectory;
    std::vector<Parameter> parameters;
    std::vector<Product> products;
    std::vector<std::string> log;
    Report report;
    RangeWarnings warnings;
};

// The fields of a complete request are all present (the decoder's
// guarantee), so the defaults are never used.
std::string_view textOf(const DecodedRequest& r, std::string_view name) { return r.text(name).value_or(""); }
double numberOf(const DecodedRequest& r, std::string_view name) {
    return r.float64(name).value_or(std::numeric_limits<double>::quiet_NaN());
}
std::int32_t integerOf(const DecodedRequest& r, std::string_view name) { return r.int32(name).value_or(0); }
std::span<const double> valuesOf(const DecodedRequest& r, std::string_view name) {
    return r.float64s(name).value_or(std::span<const double>());
}

NamedCondition conditionOf(const DecodedRequest& r, int which) {
    return which == 1 ? NamedCondition{textOf(r, "specName1"), numberOf(r, "specValue1")}
                      : NamedCondition{textOf(r, "specName2"), numberOf(r, "specValue2")};
}

std::string outOfRangeText(std::string_view what, std::int32_t index, std::size_t count) {
    return std::string(what) + " " + std::to_string(index) + " does not exist: the unit operation has " +
           std::to_string(count) + " " + std::string(what) + (count == 1 ? "" : "s") +
           (count == 0 ? "" : ", numbered from 1");
}

// The 0-based position of a 1-based index, when it is in range.
std::optional<std::size_t> zeroBasedIndex(std::int32_t index, std::size_t count) {
    if (index < 1 || static_cast<std::size_t>(index) > count) return std::nullopt;
    return static_cast<std::size_t>(index - 1);
}

// Each answer gets the session and the request; function is the script
// function's name, for failure texts.
using Answer = Reply (*)(Session&, const DecodedRequest&, std::string_view function);

Reply unitOperationName(Session& s, const DecodedRequest&, std::string_view) { return {kReplyOk, {s.unit.name}}; }

Reply numberOfFeeds(Session& s, const DecodedRequest&, std::string_view) {
    return {kReplyOk, {static_cast<std::int32_t>(s.unit.feeds.size())}};
}

Reply numberOfProducts(Session& s, const DecodedRequest&, std::string_view) {
    return {kReplyOk, {static_cast<std::int32_t>(s.unit.products.size())}};
}

Reply logMessage(Session& s, const DecodedRequest& r, std::string_view) {
    s.log.emplace_back(textOf(r, "message"));
    return {};
}

Reply getParameter(Session& s, const DecodedRequest& r, std::string_view) {
    return parameterValue(s.parameters, textOf(r, "parameterName"));
}

Reply setParameter(Session& s, const DecodedRequest& r, std::string_view) {
    const hostend::DecodedField* value = r.field("value");
    return setParameterValue(s.parameters, textOf(r, "parameterName"), integerOf(r, "valueKind"),
                             value != nullptr ? &value->value : nullptr);
}

Reply setReport(Session& s, const DecodedRequest& r, std::string_view) {
    model::Result<std::vector<std::string>> lines = readReportLines(s.workingDirectory);
    if (!lines) return failure(lines.error());
    s.report = {true, std::string(textOf(r, "title")), std::move(lines).value()};
    return {};
}

// The feed a request names, or why there is none.
model::Result<const Feed*> feedOf(const Session& s, const DecodedRequest& r) {
    const std::int32_t index = integerOf(r, "feedIndex");
    const auto position = zeroBasedIndex(index, s.unit.feeds.size());
    if (!position) return model::fail(outOfRangeText("feed", index, s.unit.feeds.size()));
    return &s.unit.feeds[*position];
}

Reply getFeedProp(Session& s, const DecodedRequest& r, std::string_view function) {
    const auto feed = feedOf(s, r);
    if (!feed) return failure(feed.error());
    const Term* term = findTerm(Context::feedProperty, textOf(r, "propertyName"));
    if (term == nullptr) return failure(unknownNameText(Context::feedProperty, textOf(r, "propertyName"), function));
    Reply reply = feedProperty(s.mixture, **feed, *term);
    if (reply.status == kReplyOk && (term->quantity == Quantity::enthalpy || term->quantity == Quantity::vaporFraction))
        if (const auto flash = flashFeed(s.mixture, **feed)) s.warnings.flash(s.mixture, *flash);
    return reply;
}

Reply getFeedEquilibrium(Session& s, const DecodedRequest& r, std::string_view) {
    const auto feed = feedOf(s, r);
    if (!feed) return failure(feed.error());
    const auto flash = flashFeed(s.mixture, **feed);
    if (!flash) return failure(flash.error());
    s.warnings.flash(s.mixture, *flash);
    return equilibriumReply(s.unit, *flash);
}

model::Result<model::FlashResult> flashOf(Session& s, const DecodedRequest& r, std::string_view function) {
    auto flash = flashAt(s.mixture, valuesOf(r, "composition"), conditionOf(r, 1), conditionOf(r, 2), function);
    if (flash) s.warnings.flash(s.mixture, *flash);
    return flash;
}

Reply getEquilibrium(Session& s, const DecodedRequest& r, std::string_view function) {
    const auto flash = flashOf(s, r, function);
    if (!flash) return failure(flash.error());
    return equilibriumReply(s.unit, *flash);
}

Reply getEquilibriumProperty(Session& s, const DecodedRequest& r, std::string_view function) {
    const std::string_view name = textOf(r, "propertyName");
    const Term* term = findTerm(Context::equilibriumProperty, name);
    if (term == nullptr) return failure(unknownNameText(Context::equilibriumProperty, name, function));
    const auto flash = flashOf(s, r, function);
    if (!flash) return failure(flash.error());
    const model::Result<double> value = equilibriumProperty(s.mixture, *flash, term->quantity);
    if (!value) return failure(value.error());
    return {kReplyOk, {*value}};
}

Reply setProduct(Session& s, const DecodedRequest& r, std::string_view function) {
    const std::int32_t index = integerOf(r, "productIndex");
    const auto position = zeroBasedIndex(index, s.products.size());
    if (!position) return failure(outOfRangeText("product", index, s.products.size()));
    const double flow = numberOf(r, "productValue");
    if (!(flow >= 0.0) || !std::isfinite(flow))
        return failure("product " + std::to_string(index) + ": the flow must be a number of mol/s from 0 up, not " +
                       model::formatNumber(flow));
    const auto flash = flashOf(s, r, function);
    if (!flash) return failure("product " + std::to_string(index) + ": " + flash.error());
    const std::span<const double> composition = valuesOf(r, "composition");
    s.products[*position].state = ProductState{flow,
                                               {composition.begin(), composition.end()},
                                               flash->temperature,
                                               flash->pressure,
                                               flash->vapourFraction,
                                               flash->molarEnthalpy};
    return {};
}

Reply getCompoundConstant(Session& s, const DecodedRequest& r, std::string_view function) {
    const std::string_view name = textOf(r, "constantName");
    const Term* term = findTerm(Context::compoundConstant, name);
    if (term == nullptr) return failure(unknownNameText(Context::compoundConstant, name, function));
    return compoundConstant(s.mixture, *term);
}

Reply getTDependentProperty(Session& s, const DecodedRequest& r, std::string_view function) {
    const std::string_view name = textOf(r, "propertyName");
    const Term* term = findTerm(Context::temperatureDependent, name);
    if (term == nullptr) return failure(unknownNameText(Context::temperatureDependent, name, function));
    const double temperature = numberOf(r, "temperature");
    Reply reply = temperatureDependent(s.mixture, temperature, *term);
    if (reply.status == kReplyOk)
        for (const model::Compound& compound : s.mixture.compounds())
            s.warnings.pureProperty(compound, term->quantity, temperature);
    return reply;
}

Reply getPDependentProperty(Session& s, const DecodedRequest& r, std::string_view function) {
    const std::string_view name = textOf(r, "propertyName");
    const Term* term = findTerm(Context::pressureDependent, name);
    if (term == nullptr) return failure(unknownNameText(Context::pressureDependent, name, function));
    Reply reply = pressureDependent(s.mixture, numberOf(r, "pressure"), *term);
    const auto* temperatures = reply.fields.empty() ? nullptr : std::get_if<std::vector<double>>(&reply.fields[0]);
    for (std::size_t i = 0; reply.status == kReplyOk && temperatures && i < temperatures->size(); ++i)
        s.warnings.boilingTemperature(s.mixture.compounds()[i], (*temperatures)[i]);
    return reply;
}

Reply getSinglePhaseProperty(Session& s, const DecodedRequest& r, std::string_view function) {
    const std::string_view name = textOf(r, "propertyName");
    const Term* term = findTerm(Context::singlePhaseProperty, name);
    if (term == nullptr) return failure(unknownNameText(Context::singlePhaseProperty, name, function));
    const auto phase = phaseOfLabel(s.unit, textOf(r, "phaseLabel"), function);
    if (!phase) return failure(phase.error());
    Reply reply = singlePhaseProperty(s.mixture, *phase, numberOf(r, "stateValue1"), numberOf(r, "stateValue2"),
                                      valuesOf(r, "moleFractions"), *term);
    if (reply.status == kReplyOk)
        s.warnings.phase(s.mixture, *phase, numberOf(r, "stateValue1"), valuesOf(r, "moleFractions"));
    return reply;
}

Reply getTwoPhaseProperty(Session& s, const DecodedRequest& r, std::string_view function) {
    const std::string_view name = textOf(r, "propertyName");
    const Term* term = findTerm(Context::twoPhaseProperty, name);
    if (term == nullptr) return failure(unknownNameText(Context::twoPhaseProperty, name, function));
    const auto first = phaseOfLabel(s.unit, textOf(r, "phaseLabel1"), function);
    if (!first) return failure(first.error());
    const auto second = phaseOfLabel(s.unit, textOf(r, "phaseLabel2"), function);
    if (!second) return failure(second.error());
    Reply reply = twoPhaseProperty(s.mixture, *first, *second, numberOf(r, "stateValue1"), numberOf(r, "stateValue2"),
                                   valuesOf(r, "moleFractions1"), valuesOf(r, "moleFractions2"), *term);
    if (reply.status == kReplyOk) {
        s.warnings.phase(s.mixture, *first, numberOf(r, "stateValue1"), valuesOf(r, "moleFractions1"));
        s.warnings.phase(s.mixture, *second, numberOf(r, "stateValue1"), valuesOf(r, "moleFractions2"));
    }
    return reply;
}

Reply getPropertyUnitOfMeasure(Session&, const DecodedRequest& r, std::string_view function) {
    const std::string_view name = textOf(r, "propertyName");
    const Term* term = findAnyTerm(name);
    if (term == nullptr) return failure(unknownNameText(name, function));
    return {kReplyOk, {std::string(term->unit)}};
}

struct Request {
    RequestCode code;
    std::string_view function;
    Answer answer;
};

constexpr Request kRequests[] = {
    {RequestCode::GetFeedProp, "getFeedProp", getFeedProp},
    {RequestCode::SetProduct, "setProduct", setProduct},
    {RequestCode::SetReport, "setReport", setReport},
    {RequestCode::GetParameter, "getParameter", getParameter},
    {RequestCode::SetParameter, "setParameter", setParameter},
    {RequestCode::GetCompoundConstant, "getCompoundConstant", getCompoundConstant},
    {RequestCode::GetTDependentProperty, "getTDependentProperty", getTDependentProperty},
    {RequestCode::GetPDependentProperty, "getPDependentProperty", getPDependentProperty},
    {RequestCode::GetSinglePhaseProperty, "getSinglePhaseProperty", getSinglePhaseProperty},
    {RequestCode::GetTwoPhaseProperty, "getTwoPhaseProperty", getTwoPhaseProperty},
    {RequestCode::GetPropertyUnitOfMeasure, "getPropertyUnitOfMeasure", getPropertyUnitOfMeasure},
    {RequestCode::GetUnitOperationName, "getUnitOperationName", unitOperationName},
    {RequestCode::GetNumberOfFeeds, "getNumberOfFeeds", numberOfFeeds},
    {RequestCode::GetNumberOfProducts, "getNumberOfProducts", numberOfProducts},
    {RequestCode::GetFeedEquilibrium, "getFeedEquilibrium", getFeedEquilibrium},
    {RequestCode::GetEquilibrium, "getEquilibrium", getEquilibrium},
    {RequestCode::GetEquilibriumProperty, "getEquilibriumProperty", getEquilibriumProperty},
    {RequestCode::LogMessage, "logMessage", logMessage},
};

const Request* requestOf(std::int32_t code) {
    for (const Request& request : kRequests)
        if (static_cast<std::int32_t>(request.code) == code) return &request;
    return nullptr;
}

Reply answer(Session& s, const DecodedRequest& decoded) {
    const Request* request = requestOf(decoded.code);
    if (request == nullptr)
        return failure("unknown request code " + std::to_string(decoded.code) + "; the unit operation answers 1 to " +
                       std::to_string(std::size(kRequests)));
    if (!decoded.complete)
        return failure("the " + std::string(request->function) +
                       " request runs past the end of the shared memory block");
    return request->answer(s, decoded, request->function);
}

}  // namespace

struct UnitOperation::State {
    explicit State(Session s) : session(std::move(s)) {}

    // respond() runs on the block server's thread, outcome() on another.
    mutable std::mutex mutex;
    Session session;
};

UnitOperation::UnitOperation(Unit unit, model::Mixture mixture, std::filesystem::path workingDirectory) {
    std::vector<Product> products;
    for (const std::string& name : unit.products) products.push_back({name, std::nullopt});
    std::vector<Parameter> parameters = unit.parameters;
    state_ = std::make_unique<State>(Session{std::move(unit), std::move(mixture), std::move(workingDirectory),
                                             std::move(parameters), std::move(products), {}, {}, {}});
}

UnitOperation::~UnitOperation() = default;

hostend::ReplyPlan UnitOperation::respond(std::span<const std::byte>, const hostend::DecodedRequest& decoded,
                                       std::span<std::byte> block) {
    try {
        const std::lock_guard lock(state_->mutex);
        // A script that declared another compound count is told so, not
        // answered from names read out of its numbers.
        if (const auto count = scriptCompoundCount(block, decoded, state_->session.unit))
            writeReply(failure(compoundCountText(*count, state_->session.unit)), block);
        else
            writeReply(answer(state_->session, decoded), block);
    } catch (...) {
        // Most likely memory ran out; the text needs none.
        ReplyWriter(block.data(), block.size(), kReplyFailed)
            .text("the unit operation could not answer (internal error)");
    }
    return {};
}

const Unit& UnitOperation::unit() const { return state_->session.unit; }

Outcome UnitOperation::outcome() const {
    const std::lock_guard lock(state_->mutex);
    const Session& s = state_->session;
    return {s.products, s.parameters, s.log, s.report, s.warnings.all()};
}

}  // namespace vantorel::emulator
