// A request as a short line for a person watching the host: the script
// function's name and the request's fields, e.g.
//   getFeedProp(1, "temperature")
//   getEquilibrium([0.5 0.5], 368.15, 101325, "temperature", "pressure")
// Fields come in block order; long texts and arrays are cut.
#pragma once

#include <string>

#include "hostend/request_decoder.h"

namespace vantorel::host {

std::string requestText(const hostend::DecodedRequest& request);

}  // namespace vantorel::host
