// setProduct: one product stream's state back to the host. Both
// values of its two conditions travel before both names.
#include "gateway/frame.h"
#include "gateway/handlers.h"
#include "gateway/readers.h"

namespace vantorel::gateway {

int sciSetProduct(char* fname, void* ctx) {
    Frame frame(fname, ctx, fn::setProduct);
    if (!frame.enter()) return 0;
    ModuleState& s = state();
    std::int32_t productIndex = 0;
    double productValue = 0, specValue1 = 0, specValue2 = 0;
    ScratchText &specName1 = s.scratchText2, &specName2 = s.scratchText3;
    if (!readIntegerArg(frame, 1, productIndex) || !readRealScalarArg(frame, 2, productValue)) return 0;
    const double* composition = readCompositionArg(frame, 3, kCompositionArg3);
    if (composition == nullptr || !readStringArg(frame, 4, specName1) || !readRealScalarArg(frame, 5, specValue1) ||
        !readStringArg(frame, 6, specName2) || !readRealScalarArg(frame, 7, specValue2))
        return 0;

    if (!frame.startRequest()) return 0;
    frame.send<RequestCode::SetProduct>(productIndex, productValue,
                                        std::span(composition, std::size_t(s.compoundCount)), specValue1, specValue2,
                                        specName1.view(), specName2.view());
    // No reply payload; a failure is already reported.
    return 0;
}

}  // namespace vantorel::gateway
