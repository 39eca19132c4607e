// A fresh folder of the host program's own under TMPDIR (else /tmp),
// readable by this user only (mkdtemp), with its absolute path.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/result.h"

namespace vantorel::host {

// prefix names the folder ("vantorel-run"); what names it in the failure
// ("cannot make a working directory: ..."). The first call of a process
// removes the run and slot folders there whose ID file names a host that
// has ended (one killed before its clean-up).
Result<std::filesystem::path> freshFolder(std::string_view prefix, std::string_view what);

}  // namespace vantorel::host
