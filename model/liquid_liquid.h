// Two liquids: the stability of a liquid against a second liquid, the split
// of a feed into two liquids at (T, P), and the bubble point of such a
// heterogeneous liquid (a heteroazeotrope). Written against the property
// model's interface, as the other solvers: a liquid of composition x has
// ln f_i = ln x_i + ln phi_i(liquid, x), and two liquids are in equilibrium
// when these are equal (under an activity model, x_i gamma_i equal).
#pragma once

#include <optional>
#include <string>
#include <span>
#include <vector>

#include "model/flash.h"
#include "model/mixture.h"
#include "model/phase_split.h"
#include "model/property_model.h"
#include "model/result.h"

namespace vantorel::model {

// Whether the model's liquid can split into two liquids that the vapour-
// liquid solvers do not follow (PropertyModel::liquidMaySplit).
bool liquidsMaySplit(const PropertyModel& model);

// ln(W_i / x_i) of a second liquid W (not normalised, sum W_i > 1) that
// lowers the Gibbs energy of the liquid x at (T, P), by Michelsen's
// tangent-plane test with liquid trials (each compound in turn nearly pure);
// nothing when x is stable as one liquid.
std::optional<std::vector<double>> secondLiquid(const PropertyModel& model, double temperature, double pressure,
                                                std::span<const double> x);

// A text when the liquid x at (T, P) splits into two liquids under a model
// whose liquids may split: the answer of a solver that finds one liquid
// only (the vapour-liquid flashes, bubble and dew points) would then be
// wrong, and it says so instead. what names that solver ("TP flash").
std::optional<Failure> liquidSplits(const PropertyModel& model, double temperature, double pressure,
                                    std::span<const double> x, const std::string& what);

// The two liquids of a feed z at (T, P): "vapourFraction" is the amount of
// the second liquid per mole of feed, "liquid" the first liquid and "vapour"
// the second. Nothing when z stays one liquid. Fails when the successive
// substitution does not settle.
Result<std::optional<PhaseSplit>> splitIntoTwoLiquids(const PropertyModel& model, double temperature,
                                                      double pressure, std::span<const double> z);

// The bubble point at pressure P of a feed z that forms two liquids there:
// the temperature at which the two liquids together boil, the liquids and
// the first bubble of vapour (for a binary, the heteroazeotrope: the same
// temperature and vapour whatever z within the two-liquid range). Fails
// when z forms one liquid at its bubble point.
struct HeterogeneousBubblePoint {
    double temperature = 0.0;  // K
    PhaseSplit liquids;        // as splitIntoTwoLiquids gives them
    std::vector<double> vapour;
};
Result<HeterogeneousBubblePoint> heterogeneousBubblePoint(const Mixture& mixture, double pressure,
                                                          std::span<const double> z);

// The phases of a feed z at (T, P) that may be vapour and two liquids: the
// vapour-liquid split first; when its liquid (or the feed as a liquid)
// splits, successive substitution on the vapour's and the second liquid's
// ratios to the first liquid, with the two Rachford-Rice equations solved
// for the two amounts by Newton's method. Amounts of zero mean the phase is
// absent; its composition is then left empty.
struct ThreePhaseResult {
    double temperature = 0.0, pressure = 0.0;
    double vapourFraction = 0.0, secondLiquidFraction = 0.0;  // moles per mole of feed
    std::vector<double> vapour, liquid, secondLiquid;
};
Result<ThreePhaseResult> flashThreePhases(const Mixture& mixture, double temperature, double pressure,
                                          std::span<const double> z);

// The same as a flash result, each phase present with its enthalpy, the
// second liquid in FlashResult::secondLiquid: the TP flash of a unit that
// names a second liquid.
Result<FlashResult> flashTPWithTwoLiquids(const Mixture& mixture, double temperature, double pressure,
                                          std::span<const double> z);

}  // namespace vantorel::model
