// The exported entry: one registration per built script function name.
#include <gtest/gtest.h>

#include <string>

#include "scilab_double.h"

extern "C" int VantorelFunctions(wchar_t* name);

namespace {

int registerName(const std::wstring& name) {
    std::wstring copy = name;  // the entry takes a non-const name
    return VantorelFunctions(copy.data());
}

const wchar_t* const kAllNames[] = {
    L"vantorelInit", L"getFeedProp", L"setProduct", L"setReport", L"getParameter", L"setParameter",
    L"logMessage", L"getCompoundConstant", L"getTDependentProperty", L"getPDependentProperty",
    L"getSinglePhaseProperty", L"getTwoPhaseProperty", L"getPropertyUnitOfMeasure", L"getUnitOperationName",
    L"getNumberOfFeeds", L"getNumberOfProducts", L"getFeedEquilibrium", L"getEquilibrium",
    L"getEquilibriumProperty"};

// Built so far; every other name of the nineteen registers once it is built.
const wchar_t* const kBuiltNames[] = {L"vantorelInit", L"logMessage", L"getUnitOperationName", L"getNumberOfFeeds",
                                      L"getNumberOfProducts"};

bool built(const std::wstring& name) {
    for (const wchar_t* b : kBuiltNames)
        if (name == b) return true;
    return false;
}

TEST(GatewayEntry, RegistersEachNameAtMostOnceUnderItsOwnName) {
    for (const wchar_t* name : kAllNames) {
        scilabDoubleReset();
        EXPECT_EQ(registerName(name), 1);
        const int count = scilabDoubleRegistrationCount();
        if (built(name)) {
            EXPECT_EQ(count, 1) << "not registered";
        }
        EXPECT_LE(count, 1);
        if (count == 1) {
            EXPECT_EQ(std::wstring(scilabDoubleRegistrationName(0)), name);
            EXPECT_EQ(std::wstring(scilabDoubleRegistrationModule(0)), L"VantorelFunctions");
            EXPECT_NE(scilabDoubleRegistrationHandler(0), nullptr);
        }
        EXPECT_EQ(scilabDoubleMessageCount(), 0);
    }
}

TEST(GatewayEntry, EachNameRegistersItsOwnHandler) {
    scilabDoubleReset();
    for (const wchar_t* name : kAllNames) registerName(name);
    const int count = scilabDoubleRegistrationCount();
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            EXPECT_NE(scilabDoubleRegistrationHandler(i), scilabDoubleRegistrationHandler(j));
}

TEST(GatewayEntry, UnknownNamesRegisterNothing) {
    for (const wchar_t* name : {L"getnumberoffeeds", L"GetNumberOfFeeds", L"getNumberOfFeeds ", L"getNumberOfFeed",
                                L"", L"VantorelFunctions", L"vantorelinit"}) {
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
