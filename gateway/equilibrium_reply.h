// The equilibrium reply, shared by getFeedEquilibrium and getEquilibrium:
// phaseCount, the phases' 1-based positions in phaseNames, one value per
// phase, the phase-by-compound values and two single values. It becomes up
// to five results, as many as the script asked for.
#pragma once

#include "gateway/frame.h"

namespace vantorel::gateway {

// Creates the outputs the script asked for, reading the reply only as far
// as they need. A phase count or position that the context cannot name is
// refused before any output is made. For the two codes whose reply it is.
template <RequestCode Code>
void outputEquilibrium(Frame& frame, TableReply<Code>& reply);

}  // namespace vantorel::gateway
