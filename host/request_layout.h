// How many bytes a request occupies in the block. A request carries no
// length of its own: the host finds it from the request code, the fields
// that code implies, and the compound count of the script context.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace vantorel::host {

// The request's length, request code included; nullopt when a field or a
// text (its NUL not found) would run past the block, or the block cannot
// hold a request code. An unknown code occupies just its 4 bytes, and a
// setParameter with an unknown valueKind ends right after the kind.
std::optional<std::size_t> requestLength(std::span<const std::byte> block, std::size_t compoundCount);

}  // namespace vantorel::host
