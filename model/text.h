// Small text helpers for the model's messages and name lookups.
#pragma once

#include <string>
#include <string_view>

namespace vantorel::model {

// A number as a message shows it: up to 6 significant digits ("101325",
// "0.5", "1e-09"); "nan" and "inf" as such.
std::string formatNumber(double value);

// ASCII lower case; compound names and CAS numbers are ASCII.
std::string lowerCase(std::string_view text);

// Without leading and trailing blanks (spaces, tabs, line ends).
std::string_view trimmed(std::string_view text);

}  // namespace vantorel::model
