/*
 * Moves the zero of a mixture's enthalpies to the elements by wrapping its property model in one
 * that adds the compounds' enthalpies of formation, weighted by mole fraction. The wrapper's other
 * overrides pass straight to the inner model, so fugacity coefficients and first K-values stay as
 * they were. A molar enthalpy given to a PH flash on the new mixture must therefore count from the
 * elements too.
 */
#include "model/formation_reference.h"

#include <memory>
#include <string>

namespace vantorel::model {

namespace {

// The model of another mixture with sum_i x_i dHf_i added to each enthalpy.
class ElementsReferencedModel final : public PropertyModel {
public:
    // The base class is initialised before inner_, so the compounds are read before inner is moved
    // from.
    explicit ElementsReferencedModel(Mixture inner)
        : PropertyModel(inner.compounds()), inner_(std::move(inner)) {}

    std::string_view name() const override { return inner_.model().name(); }
    std::vector<double> lnFugacityCoefficients(Phase phase, double temperature, double pressure,
                                               std::span<const double> x) const override {
        return inner_.model().lnFugacityCoefficients(phase, temperature, pressure, x);
    }
    double enthalpy(Phase phase, double temperature, double pressure, std::span<const double> x) const override {
        double formation = 0.0;
        // Dereferenced unchecked: referredToElements must have found a value for each compound
        // first. With x = {0.25, 0.75} and -100000 and -40000 J/mol, the sum is -25000 - 30000 =
        // -55000 J/mol.
        for (std::size_t i = 0; i < size(); ++i) formation += x[i] * *compounds()[i].enthalpyOfFormation;
        return inner_.model().enthalpy(phase, temperature, pressure, x) + formation;
    }
    double entropy(Phase phase, double temperature, double pressure, std::span<const double> x) const override {
        return inner_.model().entropy(phase, temperature, pressure, x);
    }
    // The added term does not vary with temperature, so its derivative is zero and the heat
    // capacity needs no correction.
    double heatCapacity(Phase phase, double temperature, double pressure,
                        std::span<const double> x) const override {
        return inner_.model().heatCapacity(phase, temperature, pressure, x);
    }
    double molarVolume(Phase phase, double temperature, double pressure, std::span<const double> x) const override {
        return inner_.model().molarVolume(phase, temperature, pressure, x);
    }
    std::vector<double> initialLnKValues(double temperature, double pressure) const override {
        return inner_.model().initialLnKValues(temperature, pressure);
    }
    bool dependsOnComposition() const override { return inner_.model().dependsOnComposition(); }
    bool phasesShareOneEquation() const override { return inner_.model().phasesShareOneEquation(); }
    bool liquidMaySplit() const override { return inner_.model().liquidMaySplit(); }
    std::optional<Phase> singlePhaseKind(double temperature, double pressure,
                                         std::span<const double> x) const override {
        return inner_.model().singlePhaseKind(temperature, pressure, x);
    }

private:
    Mixture inner_;
};

}  // namespace

Result<Mixture> referredToElements(const Mixture& mixture) {
    // Wrapping a second time would add the formation term twice.
    if (includesEnthalpiesOfFormation(mixture)) return mixture;
    std::string missing;
    // Gathers the names of all compounds lacking a value, so one failure lists them together.
    for (const Compound& compound : mixture.compounds())
        if (!compound.enthalpyOfFormation) missing += (missing.empty() ? "" : ", ") + compound.name;
    if (!missing.empty())
        return fail("enthalpies referred to the elements need the enthalpy of formation of " + missing);
    return Mixture(std::make_shared<ElementsReferencedModel>(mixture));
}

bool includesEnthalpiesOfFormation(const Mixture& mixture) {
    // Looks at the outermost model's type only.
    return dynamic_cast<const ElementsReferencedModel*>(&mixture.model()) != nullptr;
}

}  // namespace vantorel::model
