#include "hostend/process_checks.h"

#include "hostend/platform/host_platform.h"

namespace vantorel::hostend {

bool processRunsNow(std::int32_t pid) { return processRuns(pid); }

bool hostLives(const HostProcess& process) { return hostProcessLives(process); }

std::optional<std::vector<HostProcess>> blockUsers(const std::string& name) { return processesAttached(name); }

}  // namespace vantorel::hostend
