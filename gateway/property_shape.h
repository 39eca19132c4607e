// The shapes of property replies: the valueShape word in front of the
// values says how many there are and how they stand in the result.
#pragma once

#include <cstdint>
#include <optional>

#include "protocol/wire.h"

namespace vantorel::gateway {

struct ResultShape {
    int rows;
    int cols;
};

// Feed and single-phase properties: 0 gives 1 x 1, 2 or more n x n, and
// everything else (1, negative values) 1 x n.
inline ResultShape propertyShape(std::int32_t valueShape, std::int32_t n) {
    if (valueShape == kShapeScalar) return {1, 1};
    if (valueShape >= kShapeSquare) return {n, n};
    return {1, n};
}

// Two-phase properties read it strictly: 0..2 give one result, 3 and 4 two
// results of 1 x n and n x n; any other value has no meaning.
struct TwoPhaseShape {
    int results;
    ResultShape each;
};

inline std::optional<TwoPhaseShape> twoPhaseShape(std::int32_t valueShape, std::int32_t n) {
    switch (valueShape) {
    case kShapeScalar: return TwoPhaseShape{1, {1, 1}};
    case kShapePerCompound: return TwoPhaseShape{1, {1, n}};
    case kShapeSquare: return TwoPhaseShape{1, {n, n}};
    case kShapeTwoPerCompound: return TwoPhaseShape{2, {1, n}};
    case kShapeTwoSquare: return TwoPhaseShape{2, {n, n}};
    default: return std::nullopt;
    }
}

}  // namespace vantorel::gateway
