// Mixture properties of one phase, and of two phases together.
#include "gateway/frame.h"
#include "gateway/handlers.h"
#include "gateway/messages.h"
#include "gateway/property_shape.h"
#include "gateway/readers.h"

namespace vantorel::gateway {

int sciGetSinglePhaseProperty(char* fname, void* ctx) {
    Frame frame(fname, ctx, fn::getSinglePhaseProperty);
    if (!frame.enter()) return 0;
    ModuleState& s = state();
    ScratchText &propertyName = s.scratchText1, &phaseLabel = s.scratchText2;
    double stateValue1 = 0, stateValue2 = 0;
    if (!readStringArg(frame, 1, propertyName) || !readStringArg(frame, 2, phaseLabel) ||
        !readRealScalarArg(frame, 3, stateValue1) || !readRealScalarArg(frame, 4, stateValue2))
        return 0;
    const double* moleFractions = readCompositionArg(frame, 5, kMoleFractions);
    if (moleFractions == nullptr) return 0;

    if (!frame.startRequest()) return 0;
    auto reply = frame.send<RequestCode::GetSinglePhaseProperty>(
        stateValue1, stateValue2, std::span(moleFractions, std::size_t(s.compoundCount)), propertyName.view(),
        phaseLabel.view());
    if (!reply) return 0;
    // The values in the shape valueShape gives.
    const ResultShape shape = propertyShape(reply.int32("valueShape"), s.compoundCount);
    frame.outputDoubles(1, reply.at("values"), shape.rows, shape.cols);
    return 0;
}

int sciGetTwoPhaseProperty(char* fname, void* ctx) {
    Frame frame(fname, ctx, fn::getTwoPhaseProperty);
    if (!frame.enter()) return 0;
    ModuleState& s = state();
    ScratchText &propertyName = s.scratchText1, &phaseLabel1 = s.scratchText2, &phaseLabel2 = s.scratchText3;
    double stateValue1 = 0, stateValue2 = 0;
    if (!readStringArg(frame, 1, propertyName) || !readStringArg(frame, 2, phaseLabel1) ||
        !readStringArg(frame, 3, phaseLabel2) || !readRealScalarArg(frame, 4, stateValue1) ||
        !readRealScalarArg(frame, 5, stateValue2))
        return 0;
    const double* moleFractions1 = readCompositionArg(frame, 6, kMoleFractions1);
    if (moleFractions1 == nullptr) return 0;
    const double* moleFractions2 = readCompositionArg(frame, 7, kMoleFractions2);
    if (moleFractions2 == nullptr) return 0;

    if (!frame.startRequest()) return 0;
    const auto n = std::size_t(s.compoundCount);
    auto reply = frame.send<RequestCode::GetTwoPhaseProperty>(
        stateValue1, stateValue2, std::span(moleFractions1, n), std::span(moleFractions2, n), propertyName.view(),
        phaseLabel1.view(), phaseLabel2.view());
    if (!reply) return 0;

    // One or two results of the shape valueShape gives; the script must
    // have asked for that many.
    const std::int32_t valueShape = reply.int32("valueShape");
    if (!reply.reader().ok()) {
        frame.badReply(reply.reader());
        return 0;
    }
    const std::optional<TwoPhaseShape> shape = twoPhaseShape(valueShape, s.compoundCount);
    if (!shape) {
        frame.fail(msg::kInternalError);
        return 0;
    }
    if (!frame.checkOutputs(shape->results, shape->results)) return 0;
    // Both results are one answer: a reply that cannot hold them all gives
    // neither. An API error on the first result does not stop the second.
    const std::uint64_t values = std::uint64_t(shape->results) * std::uint64_t(shape->each.rows) *
                                 std::uint64_t(shape->each.cols);
    ReplyReader& valuesAt = reply.at("values");
    if (values > valuesAt.remaining() / kFloat64Size) {
        frame.badReply(valuesAt);
        return 0;
    }
    frame.outputDoubles(1, valuesAt, shape->each.rows, shape->each.cols);
    if (shape->results == 2) frame.outputDoubles(2, reply.at("values"), shape->each.rows, shape->each.cols);
    return 0;
}

}  // namespace vantorel::gateway
