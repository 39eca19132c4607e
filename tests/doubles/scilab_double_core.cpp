// The double's state, its control API and every api_scilab function the
// gateway calls (printError included). Scierror and addCStackFunction live in
// their own files, as they live in their own Scilab DLLs.
#define SCILAB_DOUBLE_BUILD_CORE 1
#include "scilab_double.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gateway/scilab_api.h"

namespace {

struct Variable {
    int address = 0;  // what the API hands out as the variable's address
    int type = 0;
    int rows = 0;
    int cols = 0;
    // A hypermatrix's dimensions past the first two; empty for a matrix.
    std::vector<int> moreDimensions;
    bool complex = false;
    std::vector<double> real;
    std::vector<double> imag;
    int precision = 0;
    std::vector<unsigned char> integers;
    std::vector<int> booleans;
    std::vector<std::string> strings;
};

struct Registration {
    std::wstring name;
    void* handler;
    std::wstring module;
};

struct Message {
    int kind;
    int number;
    std::string text;
};

// Scilab 6 keeps room for max(1, output count) assigned outputs.
constexpr int kOutputSlots = 64;

struct State {
    std::map<int, std::unique_ptr<Variable>> variables;
    int inputCount = 0;
    int outputCount = 1;
    int assigned[kOutputSlots] = {};
    std::vector<Message> messages;
    std::vector<std::string> calls;
    std::map<std::string, int> callCounts;
    std::map<std::string, std::set<int>> failures;
    int injected = 0;
    std::deque<std::string> errorTexts;  // what SciErr.pstMsg points at
    std::string functionName = "?";      // the running handler's name
    std::vector<Registration> registrations;
    int context = 0;                     // its address is the context pointer
    std::string onCallFunction;          // scilabDoubleOnCall's
    void (*onCallAction)(void*) = nullptr;
    void* onCallData = nullptr;
};

State& st() {
    static State state;
    return state;
}

const char* const kFailable[] = {
    "getVarAddressFromPosition", "getVarType", "getMatrixOfString", "getMatrixOfDouble",
    "getMatrixOfBoolean", "getMatrixOfIntegerPrecision", "getMatrixOfInteger8", "getMatrixOfInteger16",
    "getMatrixOfInteger32", "getMatrixOfInteger64", "getMatrixOfUnsignedInteger8",
    "getMatrixOfUnsignedInteger16", "getMatrixOfUnsignedInteger32", "getMatrixOfUnsignedInteger64",
    "createMatrixOfDouble", "allocMatrixOfDouble", "createMatrixOfString", "createMatrixOfInteger32",
    "allocMatrixOfInteger32", "createMatrixOfBoolean", "allocMatrixOfBoolean",
};

bool failable(const char* function) {
    for (const char* name : kFailable)
        if (std::strcmp(name, function) == 0) return true;
    return false;
}

std::string textf(const char* fmt, ...) {
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

void record(int kind, int number, std::string text) { st().messages.push_back({kind, number, std::move(text)}); }

void misuse(const std::string& text) { record(SCILAB_DOUBLE_MISUSE, 0, text); }

SciErr noError() {
    SciErr error;
    error.iErr = 0;
    error.iMsgCount = 0;
    for (auto& m : error.pstMsg) m = nullptr;
    return error;
}

SciErr apiError(int number, const std::string& text) {
    SciErr error = noError();
    error.iErr = number;
    st().errorTexts.push_back(text);
    error.pstMsg[0] = st().errorTexts.back().data();
    error.iMsgCount = 1;
    return error;
}

// Calls into Scilab under way (API functions, Scierror, addCStackFunction,
// the work around a handler): what they allocate is Scilab's.
int apiDepth = 0;

struct InsideScilab {
    InsideScilab() { ++apiDepth; }
    ~InsideScilab() { --apiDepth; }
    InsideScilab(const InsideScilab&) = delete;
    InsideScilab& operator=(const InsideScilab&) = delete;
};

// One call into the API, for as long as it lasts: it is logged, its
// context checked, and the action set for it (scilabDoubleOnCall) run.
class ApiCall {
public:
    ApiCall(const char* function, void* ctx) {
        State& s = st();
        s.calls.emplace_back(function);
        ++s.callCounts[function];
        if (ctx != &s.context) misuse(textf("%s: called with a context that is not Scilab's", function));
        if (s.onCallAction != nullptr && s.onCallFunction == function) s.onCallAction(s.onCallData);
    }

private:
    InsideScilab inside_;  // made before the body runs
};

// Whether this call is one that was scheduled to fail.
bool failsNow(const char* function, SciErr& error) {
    State& s = st();
    auto it = s.failures.find(function);
    if (it == s.failures.end() || it->second.count(s.callCounts[function]) == 0) return false;
    ++s.injected;
    error = apiError(999, std::string(function) + ": injected failure");
    return true;
}

#define API_ENTER(function, ctx)                    \
    const ApiCall apiCall(function, ctx);           \
    if (SciErr injected; failsNow(function, injected)) return injected

Variable* find(int* address) {
    for (auto& [position, variable] : st().variables)
        if (&variable->address == address) return variable.get();
    return nullptr;
}

// The variable behind an address, or an error like Scilab's for a bad one or
// one of another type (type 0: any).
SciErr lookup(const char* function, int* address, int type, Variable*& variable) {
    variable = find(address);
    if (variable == nullptr) {
        misuse(textf("%s: invalid variable address", function));
        return apiError(API_ERROR_INVALID_POINTER, textf("%s: invalid argument address", function));
    }
    if (type != 0 && variable->type != type)
        return apiError(API_ERROR_INVALID_TYPE, textf("%s: invalid argument type", function));
    return noError();
}

// Scilab hands out a valid pointer for an empty matrix too.
template <typename T>
T* dataOf(std::vector<T>& values) {
    static T none{};
    return values.empty() ? &none : values.data();
}

int elementSize(int precision) { return precision % 10; }

bool knownPrecision(int precision) {
    switch (precision) {
    case SCI_INT8: case SCI_INT16: case SCI_INT32: case SCI_INT64:
    case SCI_UINT8: case SCI_UINT16: case SCI_UINT32: case SCI_UINT64:
        return true;
    default:
        return false;
    }
}

int push(std::unique_ptr<Variable> variable) {
    State& s = st();
    const int position = ++s.inputCount;
    s.variables[position] = std::move(variable);
    return position;
}

// A new variable at a created position; positions of inputs cannot be created.
SciErr create(const char* function, int position, int rows, int cols, int type, Variable*& created) {
    State& s = st();
    if (position <= s.inputCount) {
        misuse(textf("%s: position %d holds input argument", function, position));
        return apiError(API_ERROR_INVALID_POSITION, textf("%s: invalid position %d", function, position));
    }
    if (rows < 0 || cols < 0) {
        misuse(textf("%s: negative dimensions %d x %d", function, rows, cols));
        return apiError(API_ERROR_INVALID_TYPE, textf("%s: invalid dimensions", function));
    }
    auto variable = std::make_unique<Variable>();
    variable->type = type;
    variable->rows = rows;
    variable->cols = cols;
    created = variable.get();
    s.variables[position] = std::move(variable);
    return noError();
}

std::size_t count(const Variable& v) {
    std::size_t n = std::size_t(v.rows) * std::size_t(v.cols);
    for (int d : v.moreDimensions) n *= std::size_t(d);
    return n;
}

template <typename T>
SciErr getIntegers(const char* function, void* ctx, int* address, int precision, int* rows, int* cols, T** data) {
    Variable* v = nullptr;
    SciErr error = lookup(function, address, sci_ints, v);
    if (error.iErr) return error;
    if (v->precision != precision)
        return apiError(API_ERROR_GET_INT, textf("%s: integer precision %d expected", function, precision));
    (void)ctx;
    *rows = v->rows;
    *cols = v->cols;
    *data = reinterpret_cast<T*>(dataOf(v->integers));
    return noError();
}

const Variable* at(int position) {
    auto it = st().variables.find(position);
    return it == st().variables.end() ? nullptr : it->second.get();
}

}  // namespace

// ---------------------------------------------------------------- control API

extern "C" {

SCILAB_DOUBLE_API void scilabDoubleNewCall(void) {
    State& s = st();
    std::vector<Registration> keep = std::move(s.registrations);
    s = State();
    s.registrations = std::move(keep);
}

SCILAB_DOUBLE_API void scilabDoubleReset(void) {
    scilabDoubleNewCall();
    st().registrations.clear();
}

SCILAB_DOUBLE_API void* scilabDoubleContext(void) { return &st().context; }

SCILAB_DOUBLE_API int scilabDoublePushDouble(int rows, int cols, const double* real, const double* imag) {
    auto v = std::make_unique<Variable>();
    v->type = sci_matrix;
    v->rows = rows;
    v->cols = cols;
    v->complex = imag != nullptr;
    const std::size_t n = count(*v);
    if (n != 0) v->real.assign(real, real + n);
    if (imag != nullptr && n != 0) v->imag.assign(imag, imag + n);
    return push(std::move(v));
}

SCILAB_DOUBLE_API int scilabDoublePushStrings(int rows, int cols, const char* const* texts) {
    auto v = std::make_unique<Variable>();
    v->type = sci_strings;
    v->rows = rows;
    v->cols = cols;
    for (std::size_t i = 0; i < count(*v); ++i) v->strings.emplace_back(texts[i]);
    return push(std::move(v));
}

SCILAB_DOUBLE_API int scilabDoublePushIntegers(int precision, int rows, int cols, const void* data) {
    auto v = std::make_unique<Variable>();
    v->type = sci_ints;
    v->rows = rows;
    v->cols = cols;
    v->precision = precision;
    // A variable of an unknown precision has no data the API would hand out.
    const std::size_t bytes = knownPrecision(precision) ? count(*v) * std::size_t(elementSize(precision)) : 0;
    const auto* p = static_cast<const unsigned char*>(data);
    if (bytes != 0) v->integers.assign(p, p + bytes);
    return push(std::move(v));
}

SCILAB_DOUBLE_API int scilabDoublePushBooleans(int rows, int cols, const int* data) {
    auto v = std::make_unique<Variable>();
    v->type = sci_boolean;
    v->rows = rows;
    v->cols = cols;
    if (count(*v) != 0) v->booleans.assign(data, data + count(*v));
    return push(std::move(v));
}

SCILAB_DOUBLE_API int scilabDoublePushOther(int type) {
    auto v = std::make_unique<Variable>();
    v->type = type;
    v->rows = 1;
    v->cols = 1;
    return push(std::move(v));
}

SCILAB_DOUBLE_API int scilabDoubleReshape(int position, int dimensionCount, const int* dimensions) {
    Variable* v = const_cast<Variable*>(at(position));
    if (v == nullptr || dimensionCount < 2) return 0;
    std::size_t n = 1;
    for (int i = 0; i < dimensionCount; ++i) n *= std::size_t(dimensions[i]);
    if (n != count(*v)) return 0;
    v->rows = dimensions[0];
    v->cols = dimensions[1];
    v->moreDimensions.assign(dimensions + 2, dimensions + dimensionCount);
    return 1;
}

SCILAB_DOUBLE_API void scilabDoubleSetOutputCount(int n) { st().outputCount = n; }

SCILAB_DOUBLE_API int scilabDoubleCanFail(const char* function) { return failable(function) ? 1 : 0; }

SCILAB_DOUBLE_API const char* scilabDoubleFailableName(int index) {
    return index >= 0 && std::size_t(index) < std::size(kFailable) ? kFailable[index] : nullptr;
}

SCILAB_DOUBLE_API int scilabDoubleFailCall(const char* function, int nth) {
    if (!failable(function) || nth < 1) return 0;
    st().failures[function].insert(nth);
    return 1;
}

SCILAB_DOUBLE_API int scilabDoubleInjectedFailures(void) { return st().injected; }

SCILAB_DOUBLE_API void scilabDoubleOnCall(const char* function, void (*action)(void* data), void* data) {
    State& s = st();
    s.onCallFunction = function != nullptr ? function : "";
    s.onCallAction = action;
    s.onCallData = data;
}

SCILAB_DOUBLE_API int scilabDoubleInsideApi(void) { return apiDepth > 0 ? 1 : 0; }
SCILAB_DOUBLE_API void scilabDoubleEnterApi(void) { ++apiDepth; }
SCILAB_DOUBLE_API void scilabDoubleLeaveApi(void) { --apiDepth; }

SCILAB_DOUBLE_API int scilabDoubleCallCount(void) { return static_cast<int>(st().calls.size()); }

SCILAB_DOUBLE_API const char* scilabDoubleCallName(int index) {
    const auto& calls = st().calls;
    return index >= 0 && std::size_t(index) < calls.size() ? calls[std::size_t(index)].c_str() : "";
}

SCILAB_DOUBLE_API int scilabDoubleVarType(int position) {
    const Variable* v = at(position);
    return v ? v->type : 0;
}
SCILAB_DOUBLE_API int scilabDoubleVarRows(int position) {
    const Variable* v = at(position);
    return v ? v->rows : 0;
}
SCILAB_DOUBLE_API int scilabDoubleVarCols(int position) {
    const Variable* v = at(position);
    return v ? v->cols : 0;
}
SCILAB_DOUBLE_API int scilabDoubleVarIsComplex(int position) {
    const Variable* v = at(position);
    return v && v->complex ? 1 : 0;
}
SCILAB_DOUBLE_API const double* scilabDoubleVarReal(int position) {
    const Variable* v = at(position);
    return v && v->type == sci_matrix ? v->real.data() : nullptr;
}
SCILAB_DOUBLE_API const double* scilabDoubleVarImag(int position) {
    const Variable* v = at(position);
    return v && v->complex ? v->imag.data() : nullptr;
}
SCILAB_DOUBLE_API int scilabDoubleVarPrecision(int position) {
    const Variable* v = at(position);
    return v && v->type == sci_ints ? v->precision : 0;
}
SCILAB_DOUBLE_API const void* scilabDoubleVarIntegers(int position) {
    const Variable* v = at(position);
    return v && v->type == sci_ints ? v->integers.data() : nullptr;
}
SCILAB_DOUBLE_API const int* scilabDoubleVarBooleans(int position) {
    const Variable* v = at(position);
    return v && v->type == sci_boolean ? v->booleans.data() : nullptr;
}
SCILAB_DOUBLE_API const char* scilabDoubleVarString(int position, int index) {
    const Variable* v = at(position);
    if (v == nullptr || v->type != sci_strings || index < 0 || std::size_t(index) >= v->strings.size())
        return nullptr;
    return v->strings[std::size_t(index)].c_str();
}

SCILAB_DOUBLE_API int scilabDoubleAssigned(int k) { return k >= 1 && k <= kOutputSlots ? st().assigned[k - 1] : 0; }

SCILAB_DOUBLE_API int scilabDoubleAssignedCount(void) {
    int n = 0;
    for (int position : st().assigned) n += position != 0;
    return n;
}

SCILAB_DOUBLE_API int scilabDoubleMessageCount(void) { return static_cast<int>(st().messages.size()); }

static const Message* messageAt(int index) {
    const auto& all = st().messages;
    return index >= 0 && std::size_t(index) < all.size() ? &all[std::size_t(index)] : nullptr;
}
SCILAB_DOUBLE_API int scilabDoubleMessageKind(int index) {
    const Message* m = messageAt(index);
    return m ? m->kind : 0;
}
SCILAB_DOUBLE_API int scilabDoubleMessageNumber(int index) {
    const Message* m = messageAt(index);
    return m ? m->number : 0;
}
SCILAB_DOUBLE_API const char* scilabDoubleMessageText(int index) {
    const Message* m = messageAt(index);
    return m ? m->text.c_str() : "";
}

SCILAB_DOUBLE_API int scilabDoubleRegistrationCount(void) { return static_cast<int>(st().registrations.size()); }

static const Registration* registrationAt(int index) {
    const auto& all = st().registrations;
    return index >= 0 && std::size_t(index) < all.size() ? &all[std::size_t(index)] : nullptr;
}
SCILAB_DOUBLE_API const wchar_t* scilabDoubleRegistrationName(int index) {
    const Registration* r = registrationAt(index);
    return r ? r->name.c_str() : L"";
}
SCILAB_DOUBLE_API const wchar_t* scilabDoubleRegistrationModule(int index) {
    const Registration* r = registrationAt(index);
    return r ? r->module.c_str() : L"";
}
SCILAB_DOUBLE_API void* scilabDoubleRegistrationHandler(int index) {
    const Registration* r = registrationAt(index);
    return r ? r->handler : nullptr;
}

SCILAB_DOUBLE_API int scilabDoubleCallFunction(const wchar_t* name) {
    State& s = st();
    void* handler = nullptr;
    for (const Registration& r : s.registrations)
        if (r.name == name) handler = r.handler;
    if (handler == nullptr) return -1;
    std::vector<char> fname;
    {
        const InsideScilab inside;  // Scilab's own work around the call
        for (const wchar_t* c = name; *c != 0; ++c) fname.push_back(static_cast<char>(*c));
        fname.push_back('\0');
        s.functionName = fname.data();
    }
    return reinterpret_cast<OLDGW_FUNC>(handler)(fname.data(), &s.context);
}

SCILAB_DOUBLE_API void scilabDoubleRecordError(int number, const char* text) {
    record(SCILAB_DOUBLE_SCIERROR, number, text ? text : "");
}

SCILAB_DOUBLE_API void scilabDoubleRecordRegistration(const wchar_t* name, void* handler, const wchar_t* module) {
    const ApiCall apiCall("addCStackFunction", &st().context);
    if (name == nullptr || module == nullptr || handler == nullptr) {
        misuse("addCStackFunction: null argument");
        return;
    }
    st().registrations.push_back({name, handler, module});
}

// ------------------------------------------------------- Scilab's own functions

SCILAB_DOUBLE_EXPORT int* getNbInputArgument(void* ctx) {
    const ApiCall apiCall("getNbInputArgument", ctx);
    return &st().inputCount;
}

SCILAB_DOUBLE_EXPORT int* getNbOutputArgument(void* ctx) {
    const ApiCall apiCall("getNbOutputArgument", ctx);
    return &st().outputCount;
}

SCILAB_DOUBLE_EXPORT int checkInputArgument(void* ctx, int min, int max) {
    const ApiCall apiCall("checkInputArgument", ctx);
    const State& s = st();
    if (min <= s.inputCount && s.inputCount <= max) return 1;
    if (min == max)
        record(SCILAB_DOUBLE_API_CHECK, 77,
               textf("%s: Wrong number of input argument(s): %d expected.\n", s.functionName.c_str(), max));
    else
        record(SCILAB_DOUBLE_API_CHECK, 77,
               textf("%s: Wrong number of input argument(s): %d to %d expected.\n", s.functionName.c_str(), min,
                      max));
    return 0;
}

// Like Scilab 6.1's: a statement call's output count of 0 is outside 1..1.
SCILAB_DOUBLE_EXPORT int checkOutputArgument(void* ctx, int min, int max) {
    const ApiCall apiCall("checkOutputArgument", ctx);
    const State& s = st();
    if (min <= s.outputCount && s.outputCount <= max) return 1;
    if (min == max)
        record(SCILAB_DOUBLE_API_CHECK, 78,
               textf("%s: Wrong number of output argument(s): %d expected.\n", s.functionName.c_str(), max));
    else
        record(SCILAB_DOUBLE_API_CHECK, 78,
               textf("%s: Wrong number of output argument(s): %d to %d expected.\n", s.functionName.c_str(), min,
                      max));
    return 0;
}

SCILAB_DOUBLE_EXPORT int* assignOutputVariable(void* ctx, int k) {
    const ApiCall apiCall("assignOutputVariable", ctx);
    State& s = st();
    static int nowhere = 0;
    const int slots = s.outputCount < 1 ? 1 : s.outputCount;
    if (k < 1 || k > slots || k > kOutputSlots) {
        misuse(textf("assignOutputVariable: output %d of %d", k, slots));
        return &nowhere;
    }
    return &s.assigned[k - 1];
}

SCILAB_DOUBLE_EXPORT int printError(SciErr* error, int lastMessageOnly) {
    const ApiCall apiCall("printError", scilabDoubleContext());
    if (error == nullptr) {
        misuse("printError: null error");
        return 0;
    }
    if (error->iErr == 0) return 0;
    std::string text;
    const int last = lastMessageOnly ? (error->iMsgCount > 0 ? 1 : 0) : error->iMsgCount;
    for (int i = last - 1; i >= 0; --i) {
        if (!text.empty()) text += '\n';
        text += error->pstMsg[i] ? error->pstMsg[i] : "";
    }
    record(SCILAB_DOUBLE_PRINT_ERROR, error->iErr, text);
    return 0;
}

SCILAB_DOUBLE_EXPORT SciErr getVarAddressFromPosition(void* ctx, int position, int** address) {
    API_ENTER("getVarAddressFromPosition", ctx);
    auto it = st().variables.find(position);
    if (it == st().variables.end())
        return apiError(API_ERROR_INVALID_POSITION,
                        textf("getVarAddressFromPosition: bad call to getVarAddressFromPosition! (1rst argument)"));
    *address = &it->second->address;
    return noError();
}

SCILAB_DOUBLE_EXPORT SciErr getVarType(void* ctx, int* address, int* type) {
    API_ENTER("getVarType", ctx);
    Variable* v = nullptr;
    SciErr error = lookup("getVarType", address, 0, v);
    if (error.iErr) return error;
    *type = v->type;
    return noError();
}

static int isType(const char* function, void* ctx, int* address, int type) {
    const ApiCall apiCall(function, ctx);
    const Variable* v = find(address);
    if (v == nullptr) {
        misuse(textf("%s: invalid variable address", function));
        return 0;
    }
    return v->type == type ? 1 : 0;
}

SCILAB_DOUBLE_EXPORT int isStringType(void* ctx, int* address) {
    return isType("isStringType", ctx, address, sci_strings);
}
SCILAB_DOUBLE_EXPORT int isDoubleType(void* ctx, int* address) {
    return isType("isDoubleType", ctx, address, sci_matrix);
}
SCILAB_DOUBLE_EXPORT int isIntegerType(void* ctx, int* address) {
    return isType("isIntegerType", ctx, address, sci_ints);
}
SCILAB_DOUBLE_EXPORT int isBooleanType(void* ctx, int* address) {
    return isType("isBooleanType", ctx, address, sci_boolean);
}

SCILAB_DOUBLE_EXPORT int isVarComplex(void* ctx, int* address) {
    const ApiCall apiCall("isVarComplex", ctx);
    const Variable* v = find(address);
    if (v == nullptr) {
        misuse("isVarComplex: invalid variable address");
        return 0;
    }
    return v->complex ? 1 : 0;
}

// Scilab 6's test: a variable of more than two dimensions.
SCILAB_DOUBLE_EXPORT int isHypermatType(void* ctx, int* address) {
    const ApiCall apiCall("isHypermatType", ctx);
    const Variable* v = find(address);
    if (v == nullptr) {
        misuse("isHypermatType: invalid variable address");
        return 0;
    }
    return v->moreDimensions.empty() ? 0 : 1;
}

// Scilab's test: a double matrix of 0 x 0.
SCILAB_DOUBLE_EXPORT int isEmptyMatrix(void* ctx, int* address) {
    const ApiCall apiCall("isEmptyMatrix", ctx);
    const Variable* v = find(address);
    if (v == nullptr) {
        misuse("isEmptyMatrix: invalid variable address");
        return 0;
    }
    return v->type == sci_matrix && v->rows == 0 && v->cols == 0 ? 1 : 0;
}

// Scilab's three steps: the dimensions alone while lengths is null; the
// lengths while strings (or its first entry) is null; else the texts, each
// copied with its NUL into the buffer its pointer names.
SCILAB_DOUBLE_EXPORT SciErr getMatrixOfString(void* ctx, int* address, int* rows, int* cols, int* lengths,
                                              char** strings) {
    API_ENTER("getMatrixOfString", ctx);
    Variable* v = nullptr;
    SciErr error = lookup("getMatrixOfString", address, sci_strings, v);
    if (error.iErr) return error;
    if (rows == nullptr || cols == nullptr) {
        misuse("getMatrixOfString: null dimension pointer");
        return apiError(API_ERROR_INVALID_POINTER, "getMatrixOfString: invalid argument address");
    }
    *rows = v->rows;
    *cols = v->cols;
    if (lengths == nullptr) return noError();
    const std::size_t n = count(*v);
    if (strings == nullptr || strings[0] == nullptr) {
        for (std::size_t i = 0; i < n; ++i) lengths[i] = static_cast<int>(v->strings[i].size());
        return noError();
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (strings[i] == nullptr) return apiError(API_ERROR_INVALID_POINTER, "getMatrixOfString: invalid argument address");
        std::memcpy(strings[i], v->strings[i].c_str(), v->strings[i].size() + 1);
    }
    return noError();
}

SCILAB_DOUBLE_EXPORT SciErr getMatrixOfDouble(void* ctx, int* address, int* rows, int* cols, double** real) {
    API_ENTER("getMatrixOfDouble", ctx);
    Variable* v = nullptr;
    SciErr error = lookup("getMatrixOfDouble", address, sci_matrix, v);
    if (error.iErr) return error;
    *rows = v->rows;
    *cols = v->cols;
    if (real) *real = dataOf(v->real);
    return noError();
}

SCILAB_DOUBLE_EXPORT SciErr getMatrixOfBoolean(void* ctx, int* address, int* rows, int* cols, int** data) {
    API_ENTER("getMatrixOfBoolean", ctx);
    Variable* v = nullptr;
    SciErr error = lookup("getMatrixOfBoolean", address, sci_boolean, v);
    if (error.iErr) return error;
    *rows = v->rows;
    *cols = v->cols;
    if (data) *data = dataOf(v->booleans);
    return noError();
}

SCILAB_DOUBLE_EXPORT SciErr getMatrixOfIntegerPrecision(void* ctx, int* address, int* precision) {
    API_ENTER("getMatrixOfIntegerPrecision", ctx);
    Variable* v = nullptr;
    SciErr error = lookup("getMatrixOfIntegerPrecision", address, sci_ints, v);
    if (error.iErr) return error;
    *precision = v->precision;
    return noError();
}

#define INTEGER_READER(name, precision, T)                                              \
    SCILAB_DOUBLE_EXPORT SciErr name(void* ctx, int* address, int* rows, int* cols, T** data) { \
        API_ENTER(#name, ctx);                                                            \
        return getIntegers(#name, ctx, address, precision, rows, cols, data);             \
    }
INTEGER_READER(getMatrixOfInteger8, SCI_INT8, char)
INTEGER_READER(getMatrixOfInteger16, SCI_INT16, short)
INTEGER_READER(getMatrixOfInteger32, SCI_INT32, int)
INTEGER_READER(getMatrixOfInteger64, SCI_INT64, long long)
INTEGER_READER(getMatrixOfUnsignedInteger8, SCI_UINT8, unsigned char)
INTEGER_READER(getMatrixOfUnsignedInteger16, SCI_UINT16, unsigned short)
INTEGER_READER(getMatrixOfUnsignedInteger32, SCI_UINT32, unsigned int)
INTEGER_READER(getMatrixOfUnsignedInteger64, SCI_UINT64, unsigned long long)
#undef INTEGER_READER

SCILAB_DOUBLE_EXPORT SciErr allocMatrixOfDouble(void* ctx, int position, int rows, int cols, double** real) {
    API_ENTER("allocMatrixOfDouble", ctx);
    Variable* v = nullptr;
    SciErr error = create("allocMatrixOfDouble", position, rows, cols, sci_matrix, v);
    if (error.iErr) return error;
    v->real.assign(count(*v), 0.0);
    *real = dataOf(v->real);
    return noError();
}

SCILAB_DOUBLE_EXPORT SciErr createMatrixOfDouble(void* ctx, int position, int rows, int cols, const double* real) {
    API_ENTER("createMatrixOfDouble", ctx);
    Variable* v = nullptr;
    SciErr error = create("createMatrixOfDouble", position, rows, cols, sci_matrix, v);
    if (error.iErr) return error;
    if (count(*v) != 0) v->real.assign(real, real + count(*v));
    return noError();
}

SCILAB_DOUBLE_EXPORT SciErr createMatrixOfString(void* ctx, int position, int rows, int cols,
                                                 const char* const* texts) {
    API_ENTER("createMatrixOfString", ctx);
    Variable* v = nullptr;
    SciErr error = create("createMatrixOfString", position, rows, cols, sci_strings, v);
    if (error.iErr) return error;
    for (std::size_t i = 0; i < count(*v); ++i) {
        if (texts[i] == nullptr) {
            misuse(textf("createMatrixOfString: text %d is null", static_cast<int>(i)));
            v->strings.emplace_back();
        } else {
            v->strings.emplace_back(texts[i]);
        }
    }
    return noError();
}

SCILAB_DOUBLE_EXPORT SciErr allocMatrixOfInteger32(void* ctx, int position, int rows, int cols, int** data) {
    API_ENTER("allocMatrixOfInteger32", ctx);
    Variable* v = nullptr;
    SciErr error = create("allocMatrixOfInteger32", position, rows, cols, sci_ints, v);
    if (error.iErr) return error;
    v->precision = SCI_INT32;
    v->integers.assign(count(*v) * sizeof(int), 0);
    *data = reinterpret_cast<int*>(dataOf(v->integers));
    return noError();
}

SCILAB_DOUBLE_EXPORT SciErr createMatrixOfInteger32(void* ctx, int position, int rows, int cols, const int* data) {
    API_ENTER("createMatrixOfInteger32", ctx);
    Variable* v = nullptr;
    SciErr error = create("createMatrixOfInteger32", position, rows, cols, sci_ints, v);
    if (error.iErr) return error;
    v->precision = SCI_INT32;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    if (count(*v) != 0) v->integers.assign(bytes, bytes + count(*v) * sizeof(int));
    return noError();
}

SCILAB_DOUBLE_EXPORT SciErr allocMatrixOfBoolean(void* ctx, int position, int rows, int cols, int** data) {
    API_ENTER("allocMatrixOfBoolean", ctx);
    Variable* v = nullptr;
    SciErr error = create("allocMatrixOfBoolean", position, rows, cols, sci_boolean, v);
    if (error.iErr) return error;
    v->booleans.assign(count(*v), 0);
    *data = dataOf(v->booleans);
    return noError();
}

SCILAB_DOUBLE_EXPORT SciErr createMatrixOfBoolean(void* ctx, int position, int rows, int cols, const int* data) {
    API_ENTER("createMatrixOfBoolean", ctx);
    Variable* v = nullptr;
    SciErr error = create("createMatrixOfBoolean", position, rows, cols, sci_boolean, v);
    if (error.iErr) return error;
    if (count(*v) != 0) v->booleans.assign(data, data + count(*v));
    return noError();
}

}  // extern "C"
