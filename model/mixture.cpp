#include "model/mixture.h"

#include <cmath>
#include <set>

#include "model/compound_database.h"
#include "model/ideal_model.h"
#include "model/state_checks.h"
#include "model/text.h"

namespace vantorel::model {

namespace {

bool allFinite(std::span<const double> values) {
    for (double v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

// A compound far above its critical temperature has a vapour pressure (and so
// a liquid fugacity) beyond the range of doubles.
Failure outOfRange(Phase phase, double temperature) {
    return fail("the " + std::string(phaseName(phase)) + " properties at " + formatNumber(temperature) +
                " K are beyond the range of numbers (a compound is far above its critical "
                "temperature)");
}

}  // namespace

Mixture Mixture::ideal(std::vector<Compound> compounds) {
    return Mixture(std::make_shared<IdealModel>(std::move(compounds)));
}

Result<Mixture> Mixture::fromBuiltIn(std::span<const std::string> namesOrCas) {
    std::vector<Compound> compounds;
    std::set<std::string> seen;
    for (const std::string& name : namesOrCas) {
        Result<Compound> compound = findCompound(name);
        if (!compound) return compound.failure();
        if (!seen.insert(compound->cas).second) return fail("compound '" + compound->name + "' is listed twice");
        compounds.push_back(std::move(compound).value());
    }
    if (compounds.empty()) return fail("the mixture has no compounds");
    return ideal(std::move(compounds));
}

Result<PhaseProperties> Mixture::properties(Phase phase, double temperature, double pressure,
                                            std::span<const double> moleFractions) const {
    if (auto problem = checkTemperature(temperature)) return *problem;
    if (auto problem = checkPressure(pressure)) return *problem;
    const auto x = checkComposition(moleFractions, size());
    if (!x) return x.failure();

    const PropertyModel& m = *model_;
    PhaseProperties p;
    p.molarEnthalpy = m.enthalpy(phase, temperature, pressure, *x);
    p.molarEntropy = m.entropy(phase, temperature, pressure, *x);
    p.molarHeatCapacity = m.heatCapacity(phase, temperature, pressure, *x);
    p.molarVolume = m.molarVolume(phase, temperature, pressure, *x);
    p.molarDensity = 1.0 / p.molarVolume;
    p.molecularWeight = meanMolecularWeight(compounds(), *x);
    const std::vector<double> lnPhi = m.lnFugacityCoefficients(phase, temperature, pressure, *x);
    for (std::size_t i = 0; i < size(); ++i) {
        const double phi = std::exp(lnPhi[i]);
        p.fugacityCoefficients.push_back(phi);
        p.fugacities.push_back((*x)[i] * phi * pressure);
    }
    const double scalars[] = {p.molarEnthalpy, p.molarEntropy, p.molarHeatCapacity,
                              p.molarVolume,   p.molarDensity, p.molecularWeight};
    if (!allFinite(scalars) || !allFinite(p.fugacityCoefficients) || !allFinite(p.fugacities)) {
        return outOfRange(phase, temperature);
    }
    return p;
}

Result<std::vector<double>> Mixture::lnPhaseRatios(Phase firstPhase, Phase secondPhase, double temperature,
                                                   double pressure, std::span<const double> firstComposition,
                                                   std::span<const double> secondComposition) const {
    if (auto problem = checkTemperature(temperature)) return *problem;
    if (auto problem = checkPressure(pressure)) return *problem;
    const auto first = checkComposition(firstComposition, size());
    if (!first) return first.failure();
    const auto second = checkComposition(secondComposition, size());
    if (!second) return second.failure();
    std::vector<double> ratios(size(), 0.0);
    if (firstPhase == secondPhase) return ratios;
    const std::vector<double> lnPhiFirst = model_->lnFugacityCoefficients(firstPhase, temperature, pressure, *first);
    const std::vector<double> lnPhiSecond =
        model_->lnFugacityCoefficients(secondPhase, temperature, pressure, *second);
    for (std::size_t i = 0; i < size(); ++i) ratios[i] = lnPhiSecond[i] - lnPhiFirst[i];
    if (!allFinite(ratios)) return outOfRange(Phase::liquid, temperature);
    return ratios;
}

double meanMolecularWeight(std::span<const Compound> compounds, std::span<const double> moleFractions) {
    double weight = 0.0;
    for (std::size_t i = 0; i < compounds.size(); ++i) weight += moleFractions[i] * compounds[i].molecularWeight;
    return weight;
}

}  // namespace vantorel::model
