// Answers given outside the data behind them. The model answers beyond its
// correlations' fitted ranges (extrapolating: mixtures need, for example, a
// "vapour pressure" of a gas far above its critical temperature); the answer
// stands, and the run's results say once per compound and correlation that
// it was used outside its data, and where first.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "emulator/outcome.h"
#include "emulator/vocabulary.h"
#include "model/flash.h"
#include "model/mixture.h"

namespace vantorel::emulator {

// The pure-compound correlations of the data.
enum class Correlation { vapourPressure, heatOfVaporisation, liquidDensity, idealGasHeatCapacity };

class RangeWarnings {
public:
    // A getTDependentProperty answer of this quantity at temperature.
    void pureProperty(const model::Compound& compound, Quantity quantity, double temperature);
    // A boiling temperature found (getPDependentProperty).
    void boilingTemperature(const model::Compound& compound, double temperature);
    // Properties of a phase of composition x at temperature: the correlations
    // that phase rests on, for each compound present in it.
    void phase(const model::Mixture& mixture, model::Phase phase, double temperature, std::span<const double> x);
    // The phases a flash reports.
    void flash(const model::Mixture& mixture, const model::FlashResult& flash);

    const std::vector<RangeWarning>& all() const { return warnings_; }

private:
    void note(const model::Compound& compound, Correlation correlation, double temperature);

    std::vector<RangeWarning> warnings_;
};

}  // namespace vantorel::emulator
