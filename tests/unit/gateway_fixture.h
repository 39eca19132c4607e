// The gateway as Scilab sees it: the functions registered with the Scilab
// API double, the module state attached to a scripted platform, and a
// fresh state for every test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "gateway/function_table.h"
#include "gateway/module_state.h"
#include "gateway/scilab_api.h"
#include "scilab_double.h"
#include "tests/common/temp_dir.h"

extern "C" int VantorelFunctions(wchar_t* name);

namespace vantorel::testing {

using scilab_double::error999;
using scilab_double::Message;

// Puts the module state back as it is at load, with the host link on the
// given platform and attached through the given ID file (none: no file).
inline void resetModuleState(platform::Platform& platform, const TempDir& dir, const char* idText) {
    gateway::state() = gateway::ModuleState{};
    gateway::state().link.usePlatform(platform);
    if (idText == nullptr) dir.remove("ID");
    gateway::state().link.attach(idText ? dir.write("ID", idText).c_str() : dir.file("ID").c_str());
}

// Names each case of a parameterised test by its name field.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

class GatewayTest : public ::testing::Test {
protected:
    void SetUp() override {
        scilabDoubleReset();
        resetModuleState(platform, dir, "H1");
        ASSERT_EQ(gateway::state().link.initError(), "");
        for (const gateway::Registration& entry : gateway::kFunctionTable) {
            std::wstring copy = entry.row->name;
            VantorelFunctions(copy.data());
        }
        platform.log.clear();
    }

    // Runs a script function with the double's current stack, as Scilab
    // would; every handler returns 0.
    void run(const wchar_t* name) {
        const int result = scilabDoubleCallFunction(name);
        ASSERT_NE(result, -1) << "not registered";
        EXPECT_EQ(result, 0);
    }

    // The next call of the script: a fresh stack and message log.
    void nextCall() { scilabDoubleNewCall(); }

    std::vector<Message> messages() const { return scilab_double::messages(); }
    int requestsSent() const { return platform.count("setEvent"); }
    // A call refused before the host was asked: its one message, nothing
    // sent, nothing assigned.
    void expectRefused(const std::string& message) const {
        EXPECT_EQ(messages(), (std::vector<Message>{error999(message)}));
        EXPECT_EQ(requestsSent(), 0);
        EXPECT_EQ(scilabDoubleAssignedCount(), 0);
    }
    // The request sent last, as the host found it.
    const std::vector<std::byte>& lastRequest() const { return platform.requests.back(); }

    TempDir dir;
    FakePlatform platform;
};

}  // namespace vantorel::testing
