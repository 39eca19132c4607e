// The text of model/data/compounds.json. Its definition is generated at build
// time by model/embed_text.cmake.
#pragma once

#include <string_view>

namespace vantorel::model {

std::string_view embeddedCompoundData();

}  // namespace vantorel::model
