// The handlers of the script functions that are built. Each has Scilab's
// gateway signature and returns 0 on every path.
#pragma once

namespace vantorel::gateway {

int sciVantorelInit(char* fname, void* ctx);

int sciGetUnitOperationName(char* fname, void* ctx);
int sciGetNumberOfFeeds(char* fname, void* ctx);
int sciGetNumberOfProducts(char* fname, void* ctx);
int sciLogMessage(char* fname, void* ctx);

}  // namespace vantorel::gateway
