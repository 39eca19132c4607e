// Vapour-liquid equilibrium: given the feed's composition and two of
// temperature, pressure, molar enthalpy and vapour fraction, find the phases.
// Written against the property model's interface (property_model.h), which it
// asks for fugacity coefficients, enthalpies and its first estimate of the
// K-values; it names no model.
//
// Offered pairs:
//   temperature + pressure        TP flash: Rachford-Rice on the K-values,
//                                 after a stability test where both phases
//                                 come from one equation (a cubic);
//   pressure + enthalpy           PH (adiabatic) flash: temperature found on
//                                 the liquid or vapour branch, or the vapour
//                                 fraction found across the two-phase region;
//                                 under a cubic, the temperature whose TP
//                                 flash has the enthalpy;
//   temperature + vapour fraction P found between dew and bubble pressures;
//   pressure + vapour fraction    T found between bubble and dew temperatures.
// Any other pair is refused with a text. Outside the two-phase region a TP or
// PH flash returns the single phase present (vapour fraction 0 or 1). A
// vapour-fraction flash at exactly 0 or 1 is a bubble or dew point: it
// returns the feed's phase and also the incipient phase (the first bubble or
// drop), of zero amount, so that its composition is known.
//
// Temperatures are sought within kTemperatureSearchRange (saturation.h).
// Every failure (bad input, no solution in range) comes back as a Failure
// with a text; nothing throws.
#pragma once

#include <array>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/mixture.h"
#include "model/result.h"

namespace vantorel::model {

// A phase present at equilibrium, as a state the property model can be
// asked about.
struct FlashPhase {
    std::vector<double> composition;  // mole fractions, in the mixture's compound order
    double temperature = 0.0;         // K, the result's
    double pressure = 0.0;            // Pa, the result's
    double molarEnthalpy = 0.0;       // J/mol, relative to the ideal gas at 298.15 K
};

struct FlashResult {
    double temperature = 0.0;     // K
    double pressure = 0.0;        // Pa
    double vapourFraction = 0.0;  // moles of vapour per mole of feed, 0..1
    double molarEnthalpy = 0.0;   // J/mol of feed
    std::optional<FlashPhase> vapour;
    std::optional<FlashPhase> liquid;
    // Only from the flash over two liquids (liquid_liquid.h): the second
    // liquid and its amount; the first liquid's is then 1 - vapourFraction -
    // secondLiquidFraction.
    std::optional<FlashPhase> secondLiquid;
    double secondLiquidFraction = 0.0;
};

// A flash's answer under its name, or why not: a failure's text behind the
// name, and an answer whose temperature or pressure lies outside the
// model's limits refused with them. Every flash's answer goes through it.
Result<FlashResult> withContext(const std::string& flashName, Result<FlashResult> result);

Result<FlashResult> flashTP(const Mixture& mixture, double temperature, double pressure,
                            std::span<const double> feed);
Result<FlashResult> flashPH(const Mixture& mixture, double pressure, double molarEnthalpy,
                            std::span<const double> feed);
Result<FlashResult> flashTVF(const Mixture& mixture, double temperature, double vapourFraction,
                             std::span<const double> feed);
Result<FlashResult> flashPVF(const Mixture& mixture, double pressure, double vapourFraction,
                             std::span<const double> feed);

enum class FlashVariable { temperature, pressure, enthalpy, vapourFraction };

struct FlashCondition {
    FlashVariable variable;
    double value;  // K, Pa, J/mol or mole fraction
};

// The pairs solved, each in either order: TP, PH, T-vapour fraction,
// P-vapour fraction.
struct FlashPair {
    FlashVariable first;
    FlashVariable second;
};
inline constexpr FlashPair kFlashPairs[] = {
    {FlashVariable::temperature, FlashVariable::pressure},
    {FlashVariable::pressure, FlashVariable::enthalpy},
    {FlashVariable::temperature, FlashVariable::vapourFraction},
    {FlashVariable::pressure, FlashVariable::vapourFraction},
};

// Whether a flash solves the two, in either order.
bool solvesFlash(FlashVariable a, FlashVariable b);

// The flash for a pair of conditions, in either order: the one dispatcher.
Result<FlashResult> flash(const Mixture& mixture, FlashCondition first, FlashCondition second,
                          std::span<const double> feed);

// The same dispatch to a solver of one's own per pair, in kFlashPairs'
// order, each taking the values in its pair's order (the flashes over two
// liquids, three_phase_flash.h).
using FlashSolver = Result<FlashResult> (*)(const Mixture&, double, double, std::span<const double>);
using FlashSolvers = std::array<FlashSolver, std::size(kFlashPairs)>;
Result<FlashResult> flashBy(const FlashSolvers& solvers, const Mixture& mixture, FlashCondition first,
                            FlashCondition second, std::span<const double> feed);

}  // namespace vantorel::model
