// A test double of the part of Scilab's C API that the gateway calls.
//
// It holds one call's worth of Scilab: a stack of input variables, the
// output count the script asked for, the variables a handler creates by
// stack position, the outputs it assigns, and every message shown to the
// user (Scierror, printError, the API's own count checks) in order. Any API
// call that returns a SciErr can be made to fail on its n-th call, so that
// every error path of a handler can be reached.
//
// The double is also built as three Windows DLLs named like Scilab's:
// api_scilab.dll (the state, this control API and every api_scilab
// function), output_stream.dll (Scierror) and ast.dll (addCStackFunction).
// That is why the control API has C linkage and plain C types only; the C++
// conveniences at the end of this header are inline and cross no DLL edge.
#pragma once

#include <stddef.h>
#include <wchar.h>

#if defined(_WIN32) && !defined(SCILAB_DOUBLE_STATIC)
#if defined(SCILAB_DOUBLE_BUILD_CORE)
#define SCILAB_DOUBLE_API __declspec(dllexport)
#else
#define SCILAB_DOUBLE_API __declspec(dllimport)
#endif
// Placed on the definitions of Scilab's own functions in each DLL.
#define SCILAB_DOUBLE_EXPORT __declspec(dllexport)
#else
#define SCILAB_DOUBLE_API
#define SCILAB_DOUBLE_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Kinds of recorded message.
enum {
    SCILAB_DOUBLE_SCIERROR = 1,     // Scierror(number, ...): the formatted text
    SCILAB_DOUBLE_PRINT_ERROR = 2,  // printError(&err, ...): err's messages; number = err.iErr
    SCILAB_DOUBLE_API_CHECK = 3,    // checkInputArgument/checkOutputArgument refused the counts
    SCILAB_DOUBLE_MISUSE = 4        // a call that real Scilab would reject or crash on
};

// Forgets everything: stack, output count (back to 1), created and assigned
// outputs, messages, call log, scheduled failures and registrations.
SCILAB_DOUBLE_API void scilabDoubleReset(void);
// The same, but keeps the registrations (one more call of the same library).
SCILAB_DOUBLE_API void scilabDoubleNewCall(void);
// The context pointer handed to handlers; API calls with another one are misuse.
SCILAB_DOUBLE_API void* scilabDoubleContext(void);

// Input variables, pushed at positions 1, 2, ...; each returns its position.
// imag may be null (a real matrix). Data are in column-major order.
SCILAB_DOUBLE_API int scilabDoublePushDouble(int rows, int cols, const double* real, const double* imag);
SCILAB_DOUBLE_API int scilabDoublePushStrings(int rows, int cols, const char* const* texts);
// precision is one of Scilab's codes (SCI_INT8 ... SCI_UINT64); data holds
// rows * cols elements of that width.
SCILAB_DOUBLE_API int scilabDoublePushIntegers(int precision, int rows, int cols, const void* data);
SCILAB_DOUBLE_API int scilabDoublePushBooleans(int rows, int cols, const int* data);
// A variable of any other type code (a list, a polynomial...), without data.
SCILAB_DOUBLE_API int scilabDoublePushOther(int type);
// Gives the variable at position the dimensions d1 x d2 x ... (two or more,
// holding as many elements as it has): getMatrixOf... then report d1 x d2,
// as Scilab 6 does for a hypermatrix, and isHypermatType tells it apart.
// Returns 0 when the counts differ.
SCILAB_DOUBLE_API int scilabDoubleReshape(int position, int dimensionCount, const int* dimensions);
// What getNbOutputArgument reports (1 unless set; 0 is a statement call).
SCILAB_DOUBLE_API void scilabDoubleSetOutputCount(int count);

// Makes the nth call (1 = first, counted since the last reset or new call)
// of the named API function return a SciErr with iErr != 0 and the message
// "<function>: injected failure". Returns 0 when the function has no error
// result and so cannot fail.
SCILAB_DOUBLE_API int scilabDoubleFailCall(const char* function, int nth);
SCILAB_DOUBLE_API int scilabDoubleCanFail(const char* function);
// The functions that can fail, by index from 0; null past the last.
SCILAB_DOUBLE_API const char* scilabDoubleFailableName(int index);
// How many scheduled failures have been returned so far.
SCILAB_DOUBLE_API int scilabDoubleInjectedFailures(void);

// Runs action(data) each time the named API function is entered, before it
// does anything else: a host writing the shared block while the gateway is
// handing a result to Scilab. One action at a time; a null action clears it.
SCILAB_DOUBLE_API void scilabDoubleOnCall(const char* function, void (*action)(void* data), void* data);
// Whether a call into the double's Scilab (an API function, Scierror,
// addCStackFunction, or the work around a handler that
// scilabDoubleCallFunction does) is under way: what is allocated then is
// Scilab's, not the gateway's. Enter and Leave bracket one such call.
SCILAB_DOUBLE_API int scilabDoubleInsideApi(void);
SCILAB_DOUBLE_API void scilabDoubleEnterApi(void);
SCILAB_DOUBLE_API void scilabDoubleLeaveApi(void);

// Every API call made, in order, by function name.
SCILAB_DOUBLE_API int scilabDoubleCallCount(void);
SCILAB_DOUBLE_API const char* scilabDoubleCallName(int index);

// Variables by stack position (inputs and created ones). Type 0: none.
SCILAB_DOUBLE_API int scilabDoubleVarType(int position);
SCILAB_DOUBLE_API int scilabDoubleVarRows(int position);
SCILAB_DOUBLE_API int scilabDoubleVarCols(int position);
SCILAB_DOUBLE_API int scilabDoubleVarIsComplex(int position);
SCILAB_DOUBLE_API const double* scilabDoubleVarReal(int position);
SCILAB_DOUBLE_API const double* scilabDoubleVarImag(int position);
SCILAB_DOUBLE_API int scilabDoubleVarPrecision(int position);
SCILAB_DOUBLE_API const void* scilabDoubleVarIntegers(int position);
SCILAB_DOUBLE_API const int* scilabDoubleVarBooleans(int position);
SCILAB_DOUBLE_API const char* scilabDoubleVarString(int position, int index);
// The stack position assigned to output k (1-based), 0 when none.
SCILAB_DOUBLE_API int scilabDoubleAssigned(int k);
// How many outputs have a position assigned.
SCILAB_DOUBLE_API int scilabDoubleAssignedCount(void);

// Recorded messages, in order.
SCILAB_DOUBLE_API int scilabDoubleMessageCount(void);
SCILAB_DOUBLE_API int scilabDoubleMessageKind(int index);
SCILAB_DOUBLE_API int scilabDoubleMessageNumber(int index);
SCILAB_DOUBLE_API const char* scilabDoubleMessageText(int index);

// Registrations made through addCStackFunction, in order.
SCILAB_DOUBLE_API int scilabDoubleRegistrationCount(void);
SCILAB_DOUBLE_API const wchar_t* scilabDoubleRegistrationName(int index);
SCILAB_DOUBLE_API const wchar_t* scilabDoubleRegistrationModule(int index);
SCILAB_DOUBLE_API void* scilabDoubleRegistrationHandler(int index);
// Runs the handler registered last under name with the current stack, the
// way Scilab runs a gateway: fname is the name as 8-bit text, the context is
// scilabDoubleContext(). Returns the handler's result, or -1 when nothing is
// registered under name.
SCILAB_DOUBLE_API int scilabDoubleCallFunction(const wchar_t* name);

// Called by Scierror and addCStackFunction, which live in their own DLLs.
SCILAB_DOUBLE_API void scilabDoubleRecordError(int number, const char* text);
SCILAB_DOUBLE_API void scilabDoubleRecordRegistration(const wchar_t* name, void* handler, const wchar_t* module);

#ifdef __cplusplus
}  // extern "C"

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

// C++ conveniences over the control API.
namespace scilab_double {

struct Message {
    int kind;
    int number;
    std::string text;
    bool operator==(const Message&) const = default;
};

inline std::vector<Message> messages() {
    std::vector<Message> all;
    for (int i = 0; i < scilabDoubleMessageCount(); ++i)
        all.push_back({scilabDoubleMessageKind(i), scilabDoubleMessageNumber(i), scilabDoubleMessageText(i)});
    return all;
}

inline std::ostream& operator<<(std::ostream& os, const Message& m) {
    static const char* const kinds[] = {"?", "Scierror", "printError", "API check", "misuse"};
    return os << kinds[m.kind >= 1 && m.kind <= 4 ? m.kind : 0] << "(" << m.number << ", \"" << m.text << "\")";
}

// The one Scierror(999, ...) message a failing handler is expected to show.
inline Message error999(std::string text) { return {SCILAB_DOUBLE_SCIERROR, 999, std::move(text)}; }

inline std::vector<std::string> calls() {
    std::vector<std::string> all;
    for (int i = 0; i < scilabDoubleCallCount(); ++i) all.emplace_back(scilabDoubleCallName(i));
    return all;
}

// The API calls of the last run that the double can make fail, each as
// (name, n) for its n-th occurrence: a sweep fails each of them in turn.
struct FailableCall {
    std::string name;
    int occurrence;
    int index;  // its place in calls()
};
inline std::vector<FailableCall> failableCalls() {
    std::vector<FailableCall> all;
    std::map<std::string, int> seen;
    const std::vector<std::string> made = calls();
    for (std::size_t i = 0; i < made.size(); ++i)
        if (scilabDoubleCanFail(made[i].c_str())) all.push_back({made[i], ++seen[made[i]], static_cast<int>(i)});
    return all;
}

inline int pushDouble(double value) { return scilabDoublePushDouble(1, 1, &value, nullptr); }
inline int pushDoubles(int rows, int cols, std::initializer_list<double> values) {
    return scilabDoublePushDouble(rows, cols, std::data(values), nullptr);
}
inline int pushComplex(double real, double imag) { return scilabDoublePushDouble(1, 1, &real, &imag); }
inline int pushEmpty() { return scilabDoublePushDouble(0, 0, nullptr, nullptr); }
inline int pushString(const std::string& text) {
    const char* p = text.c_str();
    return scilabDoublePushStrings(1, 1, &p);
}
inline int pushStrings(int rows, int cols, const std::vector<std::string>& texts) {
    std::vector<const char*> pointers;
    for (const auto& t : texts) pointers.push_back(t.c_str());
    return scilabDoublePushStrings(rows, cols, pointers.data());
}
template <typename T>
inline int pushInteger(int precision, T value) {
    return scilabDoublePushIntegers(precision, 1, 1, &value);
}
inline int pushBoolean(bool value) {
    const int v = value ? 1 : 0;
    return scilabDoublePushBooleans(1, 1, &v);
}

inline std::vector<std::string> strings(int position) {
    std::vector<std::string> all;
    const int n = scilabDoubleVarRows(position) * scilabDoubleVarCols(position);
    for (int i = 0; i < n; ++i) all.emplace_back(scilabDoubleVarString(position, i));
    return all;
}

}  // namespace scilab_double
#endif
