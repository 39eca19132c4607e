// A handler call as Scilab makes it: an exception that escapes a handler
// never reaches Scilab, and each kind says what happened in its own words.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "gateway/handler_call.h"
#include "gateway/messages.h"
#include "scilab_double.h"

namespace vantorel::testing {
namespace {

using scilab_double::error999;
using scilab_double::Message;

int throwsBadAlloc(char*, void*) { throw std::bad_alloc(); }
int throwsLengthError(char*, void*) { throw std::length_error("vector::_M_default_append"); }
int throwsSomethingElse(char*, void*) { throw 42; }

struct EscapeCase {
    gateway::Handler handler;
    std::string message;
};

TEST(HandlerCall, AnEscapedExceptionHasItsOwnTextAndNeverTheValueKindText) {
    char name[] = "getParameter";
    const std::string unexpected = "getParameter: unexpected failure inside the gateway; the call was abandoned\n";
    for (const EscapeCase& c : {EscapeCase{throwsBadAlloc, "getParameter: not enough memory\n"},
                                EscapeCase{throwsLengthError, unexpected},
                                EscapeCase{throwsSomethingElse, unexpected}}) {
        scilabDoubleReset();
        EXPECT_EQ(gateway::callHandler(c.handler, name, scilabDoubleContext()), 0);
        EXPECT_EQ(scilab_double::messages(), (std::vector<Message>{error999(c.message)}));
    }
    // The unknown valueKind of getParameter keeps its text to itself.
    EXPECT_NE(std::string(msg::kUnexpectedException), msg::kInternalError);
    EXPECT_NE(std::string(msg::kOutOfMemory), msg::kInternalError);
}

}  // namespace
}  // namespace vantorel::testing
