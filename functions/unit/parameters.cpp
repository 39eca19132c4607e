// getParameter and setParameter: the unit operation's named values, each
// behind a valueKind tag (0 real, 1 integer, 2 boolean, 3 text).
#include "gateway/frame.h"
#include "gateway/handlers.h"
#include "gateway/messages.h"
#include "gateway/readers.h"
#include "protocol/wire.h"

namespace vantorel::gateway {
namespace {

// setParameter's argument 2, typed by the first test that holds: integer,
// double, string, boolean.
bool readParameterValue(Frame& frame, TaggedArg& value, ScratchText& text) {
    constexpr int kPosition = 2;
    void* ctx = frame.ctx();
    int* address = nullptr;
    if (!step::address(frame, kPosition, address)) return false;
    int rows = 0, cols = 0;
    if (isIntegerType(ctx, address)) {
        value.kind = kValueInteger;
        return step::integerScalar(frame, kPosition, address, value.integer);
    }
    if (isDoubleType(ctx, address)) {
        value.kind = kValueReal;
        const double* data = step::realMatrix(frame, kPosition, address, msg::kComplexNotInteger, rows, cols);
        if (data == nullptr || !step::scalar(frame, kPosition, address, rows, cols)) return false;
        value.real = *data;  // a whole number stays real
        return true;
    }
    if (isStringType(ctx, address)) {
        value.kind = kValueText;
        if (!step::singleStringShape(frame, kPosition, address) || !step::stringText(frame, address, text))
            return false;
        value.text = text.view();
        return true;
    }
    if (isBooleanType(ctx, address)) {
        value.kind = kValueBoolean;
        int* data = nullptr;
        if (!step::apiOk(frame, getMatrixOfBoolean(ctx, address, &rows, &cols, &data))) return false;
        if (!step::scalar(frame, kPosition, address, rows, cols, msg::kBooleanScalarExpected)) return false;
        value.integer = *data;
        return true;
    }
    frame.fail(msg::kParameterValueExpected);
    return false;
}

}  // namespace

int sciGetParameter(char* fname, void* ctx) {
    Frame frame(fname, ctx, fn::getParameter);
    if (!frame.enter()) return 0;
    ScratchText& name = state().scratchText1;
    if (!readStringArg(frame, 1, name)) return 0;

    if (!frame.startRequest()) return 0;
    auto reply = frame.send<RequestCode::GetParameter>(name.view());
    if (!reply) return 0;
    // The value of the kind valueKind names.
    switch (reply.int32("valueKind")) {
    case kValueReal: frame.outputDoubles(1, reply.at("value"), 1, 1); break;
    case kValueInteger: frame.outputInt32(1, reply.at("value")); break;
    case kValueBoolean: frame.outputBoolean(1, reply.at("value")); break;
    case kValueText: frame.outputTexts(1, reply.at("value"), 1, 1); break;
    default:
        if (reply.reader().ok())
            frame.fail(msg::kInternalError);
        else
            frame.badReply(reply.reader());
    }
    return 0;
}

int sciSetParameter(char* fname, void* ctx) {
    Frame frame(fname, ctx, fn::setParameter);
    if (!frame.enter()) return 0;
    ModuleState& s = state();
    ScratchText &name = s.scratchText1, &text = s.scratchText2;
    TaggedArg value;
    if (!readStringArg(frame, 1, name) || !readParameterValue(frame, value, text)) return 0;

    if (!frame.startRequest()) return 0;
    // The tag follows the name's NUL directly.
    frame.send<RequestCode::SetParameter>(name.view(), std::int32_t{value.kind}, value);
    // No reply payload; a failure is already reported.
    return 0;
}

}  // namespace vantorel::gateway
