// The exported entry: one registration per script function name.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "gateway/function_table.h"
#include "scilab_double.h"

extern "C" int VantorelFunctions(wchar_t* name);

namespace {

using vantorel::gateway::kFunctionTable;
using vantorel::gateway::Registration;

int registerName(const std::wstring& name) {
    std::wstring copy = name;  // the entry takes a non-const name
    return VantorelFunctions(copy.data());
}

TEST(GatewayEntry, RegistersEachNameOnceUnderItsOwnName) {
    for (const Registration& entry : kFunctionTable) {
        const std::wstring name = entry.row->name;
        scilabDoubleReset();
        EXPECT_EQ(registerName(name), 1);
        ASSERT_EQ(scilabDoubleRegistrationCount(), 1) << std::string(name.begin(), name.end());
        EXPECT_EQ(std::wstring(scilabDoubleRegistrationName(0)), name);
        EXPECT_EQ(std::wstring(scilabDoubleRegistrationModule(0)), L"VantorelFunctions");
        EXPECT_NE(scilabDoubleRegistrationHandler(0), nullptr);
        EXPECT_EQ(scilabDoubleMessageCount(), 0);
    }
}

TEST(GatewayEntry, TheNineteenNamesAreDistinctAndEachHasItsOwnHandler) {
    scilabDoubleReset();
    std::set<std::wstring> names;
    for (const Registration& entry : kFunctionTable) {
        names.insert(entry.row->name);
        registerName(entry.row->name);
    }
    EXPECT_EQ(names.size(), 19u);
    const int count = scilabDoubleRegistrationCount();
    ASSERT_EQ(count, 19);
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            EXPECT_NE(scilabDoubleRegistrationHandler(i), scilabDoubleRegistrationHandler(j));
}

TEST(GatewayEntry, UnknownNamesRegisterNothing) {
    for (const wchar_t* name : {L"getnumberoffeeds", L"GetNumberOfFeeds", L"getNumberOfFeeds ", L"getNumberOfFeed",
                                L"", L"VantorelFunctions", L"vantorelinit", L"setreport"}) {
        scilabDoubleReset();
        EXPECT_EQ(registerName(name), 1);
        EXPECT_EQ(scilabDoubleRegistrationCount(), 0) << std::wstring(name).size();
    }
}

TEST(GatewayEntry, SameNameTwiceRegistersTwice) {
    scilabDoubleReset();
    registerName(L"getNumberOfFeeds");
    registerName(L"getNumberOfFeeds");
    ASSERT_EQ(scilabDoubleRegistrationCount(), 2);
    EXPECT_EQ(scilabDoubleRegistrationHandler(0), scilabDoubleRegistrationHandler(1));
}

}  // namespace
