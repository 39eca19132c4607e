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

using hostend::RequestFields;

// The two flash conditions of a request that carries them.
template <RequestCode Code>
NamedCondition conditionOf(const RequestFields<Code>& r, int which) {
    return which == 1 ? NamedCondition{r.text("specName1"), r.float64("specValue1")}
                      : NamedCondition{r.text("specName2"), r.float64("specValue2")};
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

// The term a request names in context, or the failure that says which
// names are accepted.
model::Result<const Term*> termOf(Context context, std::string_view name, std::string_view function) {
    const Term* term = findTerm(context, name);
    if (term == nullptr) return model::fail(unknownNameText(context, name, function));
    return term;
}

// Each answer gets the session and the request; function is the script
// function's name, for failure texts.
using Answer = Reply (*)(Session&, const DecodedRequest&, std::string_view function);

Reply unitOperationName(Session& s, const DecodedRequest&, std::string_view) {
    return replyOf<RequestCode::GetUnitOperationName>(s.unit.name);
}

Reply numberOfFeeds(Session& s, const DecodedRequest&, std::string_view) {
    return replyOf<RequestCode::GetNumberOfFeeds>(static_cast<std::int32_t>(s.unit.feeds.size()));
}

Reply numberOfProducts(Session& s, const DecodedRequest&, std::string_view) {
    return replyOf<RequestCode::GetNumberOfProducts>(static_cast<std::int32_t>(s.unit.products.size()));
}

Reply logMessage(Session& s, const DecodedRequest& d, std::string_view) {
    const RequestFields<RequestCode::LogMessage> r(d);
    s.log.emplace_back(r.text("message"));
    return replyOf<RequestCode::LogMessage>();
}

Reply getParameter(Session& s, const DecodedRequest& d, std::string_view) {
    const RequestFields<RequestCode::GetParameter> r(d);
    return parameterValue(s.parameters, r.text("parameterName"));
}

Reply setParameter(Session& s, const DecodedRequest& d, std::string_view) {
    const RequestFields<RequestCode::SetParameter> r(d);
    return setParameterValue(s.parameters, r.text("parameterName"), r.int32("valueKind"), r.tagged("value"));
}

Reply setReport(Session& s, const DecodedRequest& d, std::string_view) {
    const RequestFields<RequestCode::SetReport> r(d);
    model::Result<std::vector<std::string>> lines = readReportLines(s.workingDirectory);
    if (!lines) return failure(lines.error());
    s.report = {true, std::string(r.text("title")), std::move(lines).value()};
    return replyOf<RequestCode::SetReport>();
}

// The feed a request names, or why there is none.
template <RequestCode Code>
model::Result<const Feed*> feedOf(const Session& s, const RequestFields<Code>& r) {
    const std::int32_t index = r.int32("feedIndex");
    const auto position = zeroBasedIndex(index, s.unit.feeds.size());
    if (!position) return model::fail(outOfRangeText("feed", index, s.unit.feeds.size()));
    return &s.unit.feeds[*position];
}

Reply getFeedProp(Session& s, const DecodedRequest& d, std::string_view function) {
    const RequestFields<RequestCode::GetFeedProp> r(d);
    const auto feed = feedOf(s, r);
    if (!feed) return failure(feed.error());
    const model::Result<const Term*> term = termOf(Context::feedProperty, r.text("propertyName"), function);
    if (!term) return failure(term.error());
    const bool twoLiquids = !s.unit.liquid2Phase.empty();
    Reply reply = feedProperty(s.mixture, **feed, **term, twoLiquids);
    if (reply.status == kReplyOk && ((*term)->quantity == Quantity::enthalpy || (*term)->quantity == Quantity::vaporFraction))
        if (const auto flash = flashFeed(s.mixture, **feed, twoLiquids)) s.warnings.flash(s.mixture, *flash);
    return reply;
}

Reply getFeedEquilibrium(Session& s, const DecodedRequest& d, std::string_view) {
    const RequestFields<RequestCode::GetFeedEquilibrium> r(d);
    const auto feed = feedOf(s, r);
    if (!feed) return failure(feed.error());
    const auto flash = flashFeed(s.mixture, **feed, !s.unit.liquid2Phase.empty());
    if (!flash) return failure(flash.error());
    s.warnings.flash(s.mixture, *flash);
    return equilibriumReply<RequestCode::GetFeedEquilibrium>(s.unit, *flash);
}

template <RequestCode Code>
model::Result<model::FlashResult> flashOf(Session& s, const RequestFields<Code>& r, std::string_view function) {
    auto flash = flashAt(s.mixture, r.float64s("composition"), conditionOf(r, 1), conditionOf(r, 2), function,
                         !s.unit.liquid2Phase.empty());
    if (flash) s.warnings.flash(s.mixture, *flash);
    return flash;
}

Reply getEquilibrium(Session& s, const DecodedRequest& d, std::string_view function) {
    const RequestFields<RequestCode::GetEquilibrium> r(d);
    const auto flash = flashOf(s, r, function);
    if (!flash) return failure(flash.error());
    return equilibriumReply<RequestCode::GetEquilibrium>(s.unit, *flash);
}

Reply getEquilibriumProperty(Session& s, const DecodedRequest& d, std::string_view function) {
    const RequestFields<RequestCode::GetEquilibriumProperty> r(d);
    const model::Result<const Term*> term = termOf(Context::equilibriumProperty, r.text("propertyName"), function);
    if (!term) return failure(term.error());
    const auto flash = flashOf(s, r, function);
    if (!flash) return failure(flash.error());
    const model::Result<double> value = equilibriumProperty(s.mixture, *flash, (*term)->quantity);
    if (!value) return failure(value.error());
    return replyOf<RequestCode::GetEquilibriumProperty>(*value);
}

Reply setProduct(Session& s, const DecodedRequest& d, std::string_view function) {
    const RequestFields<RequestCode::SetProduct> r(d);
    const std::int32_t index = r.int32("productIndex");
    const auto position = zeroBasedIndex(index, s.products.size());
    if (!position) return failure(outOfRangeText("product", index, s.products.size()));
    const double flow = r.float64("productValue");
    if (!(flow >= 0.0) || !std::isfinite(flow))
        return failure("product " + std::to_string(index) + ": the flow must be a number of mol/s from 0 up, not " +
                       model::formatNumber(flow));
    const auto flash = flashOf(s, r, function);
    if (!flash) return failure("product " + std::to_string(index) + ": " + flash.error());
    const std::span<const double> composition = r.float64s("composition");
    s.products[*position].state = ProductState{flow,
                                               {composition.begin(), composition.end()},
                                               flash->temperature,
                                               flash->pressure,
                                               flash->vapourFraction,
                                               flash->molarEnthalpy};
    return replyOf<RequestCode::SetProduct>();
}

Reply getCompoundConstant(Session& s, const DecodedRequest& d, std::string_view function) {
    const RequestFields<RequestCode::GetCompoundConstant> r(d);
    const model::Result<const Term*> term = termOf(Context::compoundConstant, r.text("constantName"), function);
    if (!term) return failure(term.error());
    return compoundConstant(s.mixture, **term);
}

Reply getTDependentProperty(Session& s, const DecodedRequest& d, std::string_view function) {
    const RequestFields<RequestCode::GetTDependentProperty> r(d);
    const model::Result<const Term*> term = termOf(Context::temperatureDependent, r.text("propertyName"), function);
    if (!term) return failure(term.error());
    const double temperature = r.float64("temperature");
    Reply reply = temperatureDependent(s.mixture, temperature, **term);
    if (reply.status == kReplyOk)
        for (const model::Compound& compound : s.mixture.compounds())
            s.warnings.pureProperty(compound, (*term)->quantity, temperature);
    return reply;
}

Reply getPDependentProperty(Session& s, const DecodedRequest& d, std::string_view function) {
    const RequestFields<RequestCode::GetPDependentProperty> r(d);
    const model::Result<const Term*> term = termOf(Context::pressureDependent, r.text("propertyName"), function);
    if (!term) return failure(term.error());
    Reply reply = pressureDependent(s.mixture, r.float64("pressure"), **term);
    const auto* temperatures = reply.fields.empty() ? nullptr : std::get_if<std::vector<double>>(&reply.fields[0]);
    for (std::size_t i = 0; reply.status == kReplyOk && temperatures && i < temperatures->size(); ++i)
        s.warnings.boilingTemperature(s.mixture.compounds()[i], (*temperatures)[i]);
    return reply;
}

Reply getSinglePhaseProperty(Session& s, const DecodedRequest& d, std::string_view function) {
    const RequestFields<RequestCode::GetSinglePhaseProperty> r(d);
    const model::Result<const Term*> term = termOf(Context::singlePhaseProperty, r.text("propertyName"), function);
    if (!term) return failure(term.error());
    const auto phase = phaseOfLabel(s.unit, r.text("phaseLabel"), function);
    if (!phase) return failure(phase.error());
    Reply reply = singlePhaseProperty(s.mixture, *phase, r.float64("stateValue1"), r.float64("stateValue2"),
                                      r.float64s("moleFractions"), **term);
    if (reply.status == kReplyOk)
        s.warnings.phase(s.mixture, *phase, r.float64("stateValue1"), r.float64s("moleFractions"));
    return reply;
}

Reply getTwoPhaseProperty(Session& s, const DecodedRequest& d, std::string_view function) {
    const RequestFields<RequestCode::GetTwoPhaseProperty> r(d);
    const model::Result<const Term*> term = termOf(Context::twoPhaseProperty, r.text("propertyName"), function);
    if (!term) return failure(term.error());
    const auto first = phaseOfLabel(s.unit, r.text("phaseLabel1"), function);
    if (!first) return failure(first.error());
    const auto second = phaseOfLabel(s.unit, r.text("phaseLabel2"), function);
    if (!second) return failure(second.error());
    Reply reply = twoPhaseProperty(s.mixture, *first, *second, r.float64("stateValue1"), r.float64("stateValue2"),
                                   r.float64s("moleFractions1"), r.float64s("moleFractions2"), **term);
    if (reply.status == kReplyOk) {
        s.warnings.phase(s.mixture, *first, r.float64("stateValue1"), r.float64s("moleFractions1"));
        s.warnings.phase(s.mixture, *second, r.float64("stateValue1"), r.float64s("moleFractions2"));
    }
    return reply;
}

Reply getPropertyUnitOfMeasure(Session&, const DecodedRequest& d, std::string_view function) {
    const RequestFields<RequestCode::GetPropertyUnitOfMeasure> r(d);
    const std::string_view name = r.text("propertyName");
    const Term* term = findAnyTerm(name);
    if (term == nullptr) return failure(unknownNameText(name, function));
    return replyOf<RequestCode::GetPropertyUnitOfMeasure>(std::string(term->unit));
}

// The answer to each request; its function's name comes from the table of requests.
struct Answerer {
    RequestCode code;
    Answer answer;
};

constexpr Answerer kAnswerers[] = {
    {RequestCode::GetFeedProp, getFeedProp},
    {RequestCode::SetProduct, setProduct},
    {RequestCode::SetReport, setReport},
    {RequestCode::GetParameter, getParameter},
    {RequestCode::SetParameter, setParameter},
    {RequestCode::GetCompoundConstant, getCompoundConstant},
    {RequestCode::GetTDependentProperty, getTDependentProperty},
    {RequestCode::GetPDependentProperty, getPDependentProperty},
    {RequestCode::GetSinglePhaseProperty, getSinglePhaseProperty},
    {RequestCode::GetTwoPhaseProperty, getTwoPhaseProperty},
    {RequestCode::GetPropertyUnitOfMeasure, getPropertyUnitOfMeasure},
    {RequestCode::GetUnitOperationName, unitOperationName},
    {RequestCode::GetNumberOfFeeds, numberOfFeeds},
    {RequestCode::GetNumberOfProducts, numberOfProducts},
    {RequestCode::GetFeedEquilibrium, getFeedEquilibrium},
    {RequestCode::GetEquilibrium, getEquilibrium},
    {RequestCode::GetEquilibriumProperty, getEquilibriumProperty},
    {RequestCode::LogMessage, logMessage},
};

// Every request of the table has its answer. (By index: GCC's sanitizers
// put a null check on each access through a reference, which a constant
// expression may not hold.)
constexpr bool everyRequestAnswered() {
    for (std::size_t r = 0; r < std::size(kRequestLayouts); ++r) {
        bool found = false;
        for (std::size_t a = 0; a < std::size(kAnswerers); ++a)
            found = found || kAnswerers[a].code == kRequestLayouts[r].code;
        if (!found) return false;
    }
    return std::size(kAnswerers) == std::size(kRequestLayouts);
}
static_assert(everyRequestAnswered(), "a request of the table has no answer");

Answer answererOf(RequestCode code) {
    for (const Answerer& a : kAnswerers)
        if (a.code == code) return a.answer;
    return nullptr;
}

Reply answer(Session& s, const DecodedRequest& decoded) {
    const RequestLayout* request = requestLayout(decoded.code);
    if (request == nullptr)
        return failure("unknown request code " + std::to_string(decoded.code) + "; the unit operation answers 1 to " +
                       std::to_string(std::size(kRequestLayouts)));
    if (!decoded.complete)
        return failure("the " + std::string(request->function) +
                       " request runs past the end of the shared memory block");
    return answererOf(request->code)(s, decoded, request->function);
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
