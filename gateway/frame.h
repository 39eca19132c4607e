// The frame every handler follows: count checks, the initialisation test,
// one request through the host link, and results at stack positions n + k.
// Every failure is reported to Scilab here or in the readers, so a handler
// reads like its request and reply tables.
#pragma once

#include <cstdint>
#include <cstring>

#include "gateway/function_table.h"
#include "gateway/messages.h"
#include "gateway/module_state.h"
#include "gateway/scilab_api.h"
#include "protocol/block_io.h"
#include "protocol/reply_table.h"
#include "protocol/request_fields.h"

namespace vantorel::gateway {

class Frame {
public:
    Frame(char* fname, void* ctx, const FunctionRow& row) : fname_(fname), ctx_(ctx), row_(row) {}

    // Input and output counts (unless the row checks outputs after the
    // reply), then the initialisation test.
    bool enter();
    // The counts alone (vantorelInit runs whatever the initialisation state).
    bool checkCounts();
    // checkOutputArgument, counting a statement call's output count of 0 as
    // the one default output.
    bool checkOutputs(int min, int max);

    // Starts this function's request; false when the block cannot be had
    // (the failure is reported).
    bool startRequest();
    // Writes the request's fields into the started request (typed by the
    // table of requests) and sends it; the reply, read through the table of
    // replies, is falsy when the call failed (reported). Code is this
    // function's row's code: a handler that names another sends nothing.
    template <RequestCode Code, class... Args>
    TableReply<Code> send(const Args&... fields) {
        if (Code != row_.code) {
            fail(msg::kInternalError);
            return {};
        }
        writeRequestFields<Code>(writer_, fields...);
        return TableReply<Code>(send());
    }

    // Outputs: output k goes to stack position nIn + k and is assigned.
    // Each returns false after reporting an API error or a reply that runs
    // past the block. The reader has moved past the output's fields in
    // either case, so a later output of the same reply still reads its own
    // fields (getTwoPhaseProperty's second result relies on that); after a
    // reply that runs past the block it reads nothing more.
    bool outputInt32(int k, ReplyReader& reply);
    bool outputBoolean(int k, ReplyReader& reply);
    bool outputDoubles(int k, ReplyReader& reply, int rows, int cols);
    // rows x cols texts walked from the reply, each behind the previous NUL.
    bool outputTexts(int k, ReplyReader& reply, int rows, int cols);
    // No texts at all (a dimension of 0) are the empty matrix [].
    bool outputStrings(int k, const char* const* texts, int rows, int cols);

    // Whether the script asked for output k; a statement asks for one.
    bool wantsOutput(int k) const { return k <= requestedOutputs(); }
    int requestedOutputs() const;
    int inputCount() const { return *getNbInputArgument(ctx_); }

    // Scierror(999, format, function name, args...).
    template <typename... Args>
    void fail(const char* format, Args... args) const {
        Scierror(999, format, fname_, args...);
    }
    void apiError(SciErr& error) const { printError(&error, 0); }
    // Reports a reply that could not be read: one that runs past the block,
    // or a block the host has taken away (reply.faulted()). Always false.
    bool badReply(const ReplyReader& reply) const;

    char* name() const { return fname_; }
    void* ctx() const { return ctx_; }

private:
    // The one output sequence: allocate at nIn + k, print an API error, or
    // fill the data and assign output k; a fill that fails (and reports)
    // leaves it unassigned.
    template <typename T, typename Fill>
    bool output(int k, SciErr (*allocate)(void*, int, int, int, T**), int rows, int cols, Fill fill) {
        const int position = inputCount() + k;
        T* data = nullptr;
        SciErr error = allocate(ctx_, position, rows, cols, &data);
        if (error.iErr) {
            apiError(error);
            return false;
        }
        if (!fill(data)) return false;
        *assignOutputVariable(ctx_, k) = position;
        return true;
    }
    bool outputInt32Like(int k, ReplyReader& reply,
                         SciErr (*allocate)(void*, int, int, int, int**));
    void reportCallError() const;
    // Sends the written request; null when the call failed (reported).
    ReplyReader* send();

    char* fname_;
    void* ctx_;
    const FunctionRow& row_;
    RequestWriter writer_;
    ReplyReader reply_;
};

}  // namespace vantorel::gateway
