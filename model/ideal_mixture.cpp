#include "model/ideal_mixture.h"

#include <cmath>
#include <set>

#include "model/compound_database.h"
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
    return fail("the " + std::string(phaseName(phase)) + " properties at " +
                formatNumber(temperature) +
                " K are beyond the range of numbers (a compound is far above its critical "
                "temperature)");
}

}  // namespace

Result<IdealMixture> IdealMixture::fromBuiltIn(std::span<const std::string> namesOrCas) {
    std::vector<Compound> compounds;
    std::set<std::string> seen;
    for (const std::string& name : namesOrCas) {
        Result<Compound> compound = findCompound(name);
        if (!compound) return compound.failure();
        if (!seen.insert(compound->cas).second) {
            return fail("compound '" + compound->name + "' is listed twice");
        }
        compounds.push_back(std::move(compound).value());
    }
    if (compounds.empty()) return fail("the mixture has no compounds");
    return IdealMixture(std::move(compounds));
}

Result<PhaseProperties> IdealMixture::properties(Phase phase, double temperature, double pressure,
                                                 std::span<const double> moleFractions) const {
    if (auto problem = checkTemperature(temperature)) return *problem;
    if (auto problem = checkPressure(pressure)) return *problem;
    const auto x = checkComposition(moleFractions, compounds_.size());
    if (!x) return x.failure();

    PhaseProperties p;
    p.molarEnthalpy = phaseEnthalpy(compounds_, phase, temperature, *x);
    p.molarEntropy = phaseEntropy(compounds_, phase, temperature, pressure, *x);
    p.molarHeatCapacity = phaseHeatCapacity(compounds_, phase, temperature, *x);
    p.molarVolume = phaseMolarVolume(compounds_, phase, temperature, pressure, *x);
    p.molarDensity = 1.0 / p.molarVolume;
    p.molecularWeight = meanMolecularWeight(compounds_, *x);
    for (std::size_t i = 0; i < compounds_.size(); ++i) {
        const double phi =
            std::exp(lnFugacityCoefficient(compounds_[i], phase, temperature, pressure));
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

Result<std::vector<double>> IdealMixture::kValues(double temperature, double pressure) const {
    if (auto problem = checkTemperature(temperature)) return *problem;
    if (auto problem = checkPressure(pressure)) return *problem;
    std::vector<double> k;
    for (const Compound& compound : compounds_) {
        k.push_back(std::exp(lnKValue(compound, temperature, pressure)));
    }
    if (!allFinite(k)) return outOfRange(Phase::liquid, temperature);
    return k;
}

}  // namespace vantorel::model
