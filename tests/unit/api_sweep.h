// The sweep of API failures that every handler's tests instantiate: each
// failable Scilab API call of a successful run fails in turn. Define the
// cases with INSTANTIATE_TEST_SUITE_P(Name, ApiSweep, ::testing::Values(...)).
#pragma once

#include <functional>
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

inline std::string sweepCaseName(const ::testing::TestParamInfo<SweepCase>& info) { return info.param.name; }

}  // namespace vantorel::testing
