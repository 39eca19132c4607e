// The frame every handler follows: count checks, the initialisation test,
// one request through the host link, and results at stack positions n + k.
// Every failure is reported to Scilab here or in the readers, so a handler
// reads like its request and reply tables.
#pragma once

#include <cstdint>

#include "gateway/function_table.h"
#include "gateway/module_state.h"
#include "gateway/scilab_api.h"
#include "hostlink/block_io.h"

namespace vantorel::gateway {

class Frame {
public:
    Frame(char* fname, void* ctx, const FunctionRow& row) : fname_(fname), ctx_(ctx), row_(row) {}

    // Input and output counts, then the initialisation test.
    bool enter();
    // The counts alone (vantorelInit runs whatever the initialisation state).
    bool checkCounts();
    // checkOutputArgument, counting a statement call's output count of 0 as
    // the one default output.
    bool checkOutputs(int min, int max);

    // The writer for this function's request, or null when the block cannot
    // be had (the failure is reported).
    RequestWriter* startRequest();
    // Sends the written request; null when the call failed (reported).
    ReplyReader* send();

    // Outputs: output k goes to stack position nIn + k and is assigned.
    // Each returns false after reporting an API error or a reply that runs
    // past the block.
    bool outputInt32(int k, ReplyReader& reply);
    bool outputDoubles(int k, ReplyReader& reply, int rows, int cols);
    bool outputTexts(int k, ReplyReader& reply, int rows, int cols);
    bool outputStrings(int k, const char* const* texts, int rows, int cols);

    // The number of outputs the script asked for; a statement asks for one.
    int requestedOutputs() const;
    int inputCount() const { return *getNbInputArgument(ctx_); }

    // Scierror(999, format, function name, args...).
    template <typename... Args>
    void fail(const char* format, Args... args) const {
        Scierror(999, format, fname_, args...);
    }
    void apiError(SciErr& error) const { printError(&error, 0); }

    char* name() const { return fname_; }
    void* ctx() const { return ctx_; }

private:
    void reportCallError() const;
    bool reportReplyOutsideBlock() const;

    char* fname_;
    void* ctx_;
    const FunctionRow& row_;
    RequestWriter writer_;
    ReplyReader reply_;
};

}  // namespace vantorel::gateway
