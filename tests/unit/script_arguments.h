// Script arguments as values a test can hold in a table: each pushes one
// argument onto the Scilab API double's stack when called.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "scilab_double.h"

namespace vantorel::testing {

using Push = std::function<void()>;

inline Push row(std::vector<double> values) {
    return [values] { scilabDoublePushDouble(1, static_cast<int>(values.size()), values.data(), nullptr); };
}
inline Push column(std::vector<double> values) {
    return [values] { scilabDoublePushDouble(static_cast<int>(values.size()), 1, values.data(), nullptr); };
}
inline Push text(std::string t) {
    return [t] { scilab_double::pushString(t); };
}
inline Push number(double value) {
    return [value] { scilab_double::pushDouble(value); };
}
inline const Push kEmpty = [] { scilab_double::pushEmpty(); };
inline const Push kInt32Scalar = [] { scilab_double::pushInteger<std::int32_t>(SCI_INT32, 300); };
inline const Push kInt32Row = [] {
    const std::int32_t values[] = {1, 0};
    scilabDoublePushIntegers(SCI_INT32, 1, 2, values);
};
inline const Push kComplex = [] { scilab_double::pushComplex(0.5, 0.5); };
inline const Push kTwoStrings = [] { scilab_double::pushStrings(2, 1, {"a", "b"}); };

// The arguments in order; bad replaces the argument at its position (1-based).
inline void pushArguments(const std::vector<Push>& good, const std::map<int, Push>& bad = {}) {
    for (int position = 1; position <= static_cast<int>(good.size()); ++position) {
        const auto replaced = bad.find(position);
        (replaced != bad.end() ? replaced->second : good[position - 1])();
    }
}

}  // namespace vantorel::testing
