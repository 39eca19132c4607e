// The host link's texts that a script user can see: why attaching failed,
// and why a call failed in the call cycle. The gateway's own messages are in
// gateway/messages.h.
#pragma once

namespace vantorel::msg {

// Attach and script-context failures, kept in the initialisation error.
inline constexpr char kNoIdFile[] = "Internal error: Failed to open ID file";
inline constexpr char kIdTooLong[] =
    "Internal error: the first line of the ID file is longer than any name of a shared memory object";
inline constexpr char kNoMapping[] =
    "Internal error: failed to open shared memory object to communicate with unit operation";
inline constexpr char kNoView[] =
    "Internal error: failed to map shared memory object to communicate with unit operation";
inline constexpr char kNoEvents[] =
    "Internal error: failed to create events for communication with unit operation";
inline constexpr char kInitFailed[] = "Failed to initialize script DLL";

// The call cycle.
inline constexpr char kTimeoutText[] = "Cape-Open interface is not responding.";
inline constexpr char kTimeoutCaption[] = "Vantorel Unit Operation:";
inline constexpr char kCanceledOnTimeout[] = "Function call canceled on time-out";
inline constexpr char kSignalFailed[] = "Internal error: failed to signal the unit operation";
inline constexpr char kWaitFailed[] = "Internal error: failed to wait for the reply of the unit operation";
inline constexpr char kReplySignalsUnasked[] =
    "Internal error: the unit operation keeps signalling replies that were not asked for";
inline constexpr char kBlockShrunk[] =
    "Internal error: the shared memory block of the unit operation has become smaller than when it was opened";
inline constexpr char kHostEnded[] = "Internal error: the unit operation process has ended";
// The block faulted while it was within its size (tmpfs out of space, a memory error).
inline constexpr char kBlockFault[] =
    "Internal error: the shared memory block of the unit operation could not be read or written";
inline constexpr char kEventsBroken[] =
    "Internal error: the events for communication with unit operation have been destroyed";

}  // namespace vantorel::msg
