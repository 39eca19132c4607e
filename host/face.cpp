/*
 * Gathers face makers with their ranks during static initialisation and later builds one object
 * from each, sorted by rank.
 */
#include "host/face.h"

#include <algorithm>
#include <utility>

namespace vantorel::host {
namespace {

// Filled while static objects are constructed, so a function's own static.
std::vector<std::pair<int, FaceMaker>>& registry() {
    static std::vector<std::pair<int, FaceMaker>> faces;
    return faces;
}

}  // namespace

bool registerFace(int rank, FaceMaker make) {
    registry().emplace_back(rank, make);
    return true;
}

std::vector<std::unique_ptr<Face>> makeFaces() {
    std::vector<std::pair<int, FaceMaker>> ranked = registry();
    // Stable, so faces of equal rank keep the order in which they registered; sorting a copy
    // leaves the registry as it was.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::unique_ptr<Face>> faces;
    for (const auto& [rank, make] : ranked) faces.push_back(make());
    return faces;
}

}  // namespace vantorel::host
