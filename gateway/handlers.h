// The handlers of the nineteen script functions. Each has Scilab's gateway
// signature and returns 0 on every path.
#pragma once

namespace vantorel::gateway {

int sciVantorelInit(char* fname, void* ctx);

// functions/unit
int sciGetUnitOperationName(char* fname, void* ctx);
int sciGetNumberOfFeeds(char* fname, void* ctx);
int sciGetNumberOfProducts(char* fname, void* ctx);
int sciLogMessage(char* fname, void* ctx);
int sciGetParameter(char* fname, void* ctx);
int sciSetParameter(char* fname, void* ctx);
int sciSetReport(char* fname, void* ctx);

// functions/streams
int sciGetFeedProp(char* fname, void* ctx);
int sciGetFeedEquilibrium(char* fname, void* ctx);
int sciSetProduct(char* fname, void* ctx);

// functions/thermo
int sciGetCompoundConstant(char* fname, void* ctx);
int sciGetTDependentProperty(char* fname, void* ctx);
int sciGetPDependentProperty(char* fname, void* ctx);
int sciGetPropertyUnitOfMeasure(char* fname, void* ctx);
int sciGetSinglePhaseProperty(char* fname, void* ctx);
int sciGetTwoPhaseProperty(char* fname, void* ctx);
int sciGetEquilibrium(char* fname, void* ctx);
int sciGetEquilibriumProperty(char* fname, void* ctx);

}  // namespace vantorel::gateway
