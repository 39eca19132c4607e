// The sweeps of failures that every handler's tests instantiate, on a
// successful run of a call: each failable Scilab API call fails in turn
// (ApiSweep, in frame_test.cpp), and each allocation of the gateway fails in
// turn (AllocationSweep, in out_of_memory_test.cpp). Define the cases with
// INSTANTIATE_TEST_SUITE_P(Name, ApiSweep, ::testing::Values(...)).
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "gateway_fixture.h"

namespace vantorel::testing {

struct SweepCase {
    const char* name;
    const wchar_t* function;
    // Pushes the arguments (and may set the script context or the output count).
    std::function<void()> push;
    std::vector<std::byte> reply;  // status 0 and this payload
};

class ApiSweep : public GatewayTest, public ::testing::WithParamInterface<SweepCase> {};
class AllocationSweep : public GatewayTest, public ::testing::WithParamInterface<SweepCase> {};

inline std::string sweepCaseName(const ::testing::TestParamInfo<SweepCase>& info) { return info.param.name; }
inline void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

// A variable's type, shape and data as the double holds them, for the types
// handlers create (doubles, strings, int32, booleans).
struct Value {
    int type = 0;
    int rows = 0;
    int cols = 0;
    std::vector<double> reals;
    std::vector<std::string> texts;
    std::vector<int> integers;  // int32 and booleans
    bool operator==(const Value&) const = default;
};

inline Value valueAt(int position) {
    Value v{scilabDoubleVarType(position), scilabDoubleVarRows(position), scilabDoubleVarCols(position), {}, {}, {}};
    const auto n = static_cast<std::size_t>(v.rows) * static_cast<std::size_t>(v.cols);
    if (const double* real = scilabDoubleVarReal(position)) v.reals.assign(real, real + n);
    if (v.type == sci_strings) v.texts = scilab_double::strings(position);
    if (scilabDoubleVarPrecision(position) == SCI_INT32) {
        const auto* data = static_cast<const int*>(scilabDoubleVarIntegers(position));
        v.integers.assign(data, data + n);
    }
    if (const int* data = scilabDoubleVarBooleans(position)) v.integers.assign(data, data + n);
    return v;
}

// The outputs assigned, output 1 first, up to the first one not assigned.
inline std::vector<Value> assignedOutputs() {
    std::vector<Value> all;
    for (int k = 1; scilabDoubleAssigned(k) != 0; ++k) all.push_back(valueAt(scilabDoubleAssigned(k)));
    return all;
}

inline std::ostream& operator<<(std::ostream& os, const Value& v) {
    os << "type " << v.type << ", " << v.rows << " x " << v.cols << ":";
    for (double d : v.reals) os << " " << d;
    for (const auto& t : v.texts) os << " \"" << t << "\"";
    for (int i : v.integers) os << " " << i;
    return os;
}

// What a successful run of a case gave: its results and the request as
// the host found it (the block, from a fresh fill), none when nothing was sent.
struct SweepResult {
    std::vector<Value> outputs;
    std::vector<std::byte> request;
};

inline SweepResult sweepResult(const FakePlatform& host) {
    return {assignedOutputs(), host.requests.empty() ? std::vector<std::byte>{} : host.requests.back()};
}

}  // namespace vantorel::testing
