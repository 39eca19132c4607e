// The exported entry: one registration per script function name.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gateway/function_table.h"
#include "protocol/request_table.h"
#include "scilab_double.h"

extern "C" int VantorelFunctions(wchar_t* name);

namespace {

using vantorel::gateway::kFunctionTable;
using vantorel::gateway::Registration;

// The system's own list of its script functions, in the order in which the
// entry compares names: written out here once, as literal text, so that a
// misspelt, missing or moved row of the function table fails.
const std::vector<std::wstring> kTheNineteen = {
    L"vantorelInit",
    L"getFeedProp",
    L"setProduct",
    L"setReport",
    L"getParameter",
    L"setParameter",
    L"logMessage",
    L"getCompoundConstant",
    L"getTDependentProperty",
    L"getPDependentProperty",
    L"getSinglePhaseProperty",
    L"getTwoPhaseProperty",
    L"getPropertyUnitOfMeasure",
    L"getUnitOperationName",
    L"getNumberOfFeeds",
    L"getNumberOfProducts",
    L"getFeedEquilibrium",
    L"getEquilibrium",
    L"getEquilibriumProperty",
};

std::vector<std::string> tableNames() {
    std::vector<std::string> names;
    for (const Registration& entry : kFunctionTable) {
        const std::wstring name = entry.row->name;
        names.emplace_back(name.begin(), name.end());
    }
    return names;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(FunctionTable, HoldsTheNineteenNamesInTheEntrysOrder) {
    ASSERT_EQ(kTheNineteen.size(), 19u);
    std::vector<std::wstring> names;
    for (const Registration& entry : kFunctionTable) names.emplace_back(entry.row->name);
    EXPECT_EQ(names, kTheNineteen);
}

// The loaders and the Python suites take their names from what the build
// read out of the table's rows.
TEST(FunctionTable, TheBuildReadsTheSameNamesFromItsRows) {
    std::vector<std::string> listed;
    std::istringstream lines(readFile(VANTOREL_BUILD_DIR "/function_names.txt"));
    for (std::string line; std::getline(lines, line);) listed.push_back(line);
    EXPECT_EQ(listed, tableNames());

    std::string quoted;
    for (const std::string& name : tableNames()) quoted += (quoted.empty() ? "\"" : ", \"") + name + "\"";
    EXPECT_NE(readFile(VANTOREL_BUILD_DIR "/loader.sce").find("[" + quoted + "]"), std::string::npos) << quoted;
}

// The request table names the function that sends each request: it and the
// function table must pair the same names with the same codes, every code once.
TEST(FunctionTable, PairsEachFunctionWithTheRequestTheWireTableGivesIt) {
    std::set<std::int32_t> codes;
    for (const Registration& entry : kFunctionTable) {
        const std::wstring wide = entry.row->name;
        const std::string name(wide.begin(), wide.end());
        if (entry.row->code == vantorel::gateway::kNoRequest) {
            EXPECT_EQ(name, "vantorelInit");
            continue;
        }
        const auto code = static_cast<std::int32_t>(entry.row->code);
        const vantorel::RequestLayout* layout = vantorel::requestLayout(code);
        ASSERT_NE(layout, nullptr) << name;
        EXPECT_EQ(layout->function, name) << "request " << code;
        EXPECT_TRUE(codes.insert(code).second) << name << " shares request " << code;
    }
    EXPECT_EQ(codes.size(), std::size(vantorel::kRequestLayouts));
}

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
    EXPECT_EQ(names.size(), kTheNineteen.size());
    const int count = scilabDoubleRegistrationCount();
    ASSERT_EQ(count, static_cast<int>(kTheNineteen.size()));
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
