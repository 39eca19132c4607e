// A reply as values: its status and fields, built by the answers and
// written into the block in one place, bounded by the block.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "hostend/request_decoder.h"
#include "protocol/wire.h"

namespace vantorel::emulator {

struct Reply {
    std::int32_t status = kReplyOk;
    std::vector<hostend::FieldValue> fields;  // in block order; a failure's one text
};

Reply failure(std::string text);

// valueShape 0 and the one value.
Reply scalarReply(double value);
// valueShape 1 and one value per compound.
Reply perCompoundReply(std::vector<double> values);

// Writes the reply from offset 0. One that does not fit is replaced by a
// failure saying so; a failure text longer than the block is cut to fit.
void writeReply(const Reply& reply, std::span<std::byte> block);

}  // namespace vantorel::emulator
