// The names the modelled unit operation answers: every property, constant
// and flash variable a script may name, with its unit and the requests
// that accept it. The one table behind the answers, getPropertyUnitOfMeasure
// and the lists of accepted names in failure texts.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace vantorel::emulator {

// What a name stands for; one quantity may be asked for by several requests.
enum class Quantity {
    temperature,
    pressure,
    totalFlow,
    flow,
    fraction,
    enthalpy,
    entropy,
    vaporFraction,
    heatCapacityCp,
    density,
    volume,
    molecularWeight,
    fugacityCoefficient,
    fugacity,
    kvalue,
    logKvalue,
    criticalTemperature,
    criticalPressure,
    acentricFactor,
    normalBoilingPoint,
    casRegistryNumber,
    chemicalFormula,
    vaporPressure,
    idealGasHeatCapacity,
    idealGasEnthalpy,
    heatOfVaporization,
    boilingPointTemperature,
    idealGasEnthalpyOfFormationAt25C,
    idealGasGibbsFreeEnergyOfFormationAt25C,
};

// The argument a name is given in; each belongs to one or more requests.
enum class Context {
    feedProperty,          // getFeedProp
    flashVariable,         // getEquilibrium, getEquilibriumProperty, setProduct
    equilibriumProperty,   // getEquilibriumProperty
    singlePhaseProperty,   // getSinglePhaseProperty
    twoPhaseProperty,      // getTwoPhaseProperty
    compoundConstant,      // getCompoundConstant
    temperatureDependent,  // getTDependentProperty
    pressureDependent,     // getPDependentProperty
};
inline constexpr std::size_t kContextCount = 8;

// How a name's value comes back in a context.
enum class Shape {
    none,             // the context does not accept the name
    scalar,           // one number for the whole stream, phase or state
    perCompound,      // one number per compound
    perCompoundText,  // one text per compound
};

struct Term {
    Quantity quantity;
    std::string_view name;
    std::string_view unit;                    // SI; "-" when dimensionless, "" for texts
    std::array<Shape, kContextCount> shapes;  // indexed by Context

    Shape shapeIn(Context context) const { return shapes[static_cast<std::size_t>(context)]; }
};

std::span<const Term> vocabulary();

// molecularWeight is answered, as a constant and as a phase's, as the
// relative molar mass (78.11 for benzene), as simulators answer it: the
// model's kg/mol times this.
inline constexpr double kRelativeMolarMassPerKilogramPerMole = 1000.0;

// The term of that name if the context accepts it, else null. Names are
// matched exactly, as Scilab passes them.
const Term* findTerm(Context context, std::string_view name);
// The term of that name in any context, else null.
const Term* findAnyTerm(std::string_view name);
const Term& termOf(Quantity quantity);

// The names a context accepts, in table order: "temperature, pressure, ...".
std::string acceptedNames(Context context);
// Every name of the table.
std::string allNames();

// `unknown property "entalpy" for getFeedProp; known: temperature, ...`
std::string unknownNameText(Context context, std::string_view name, std::string_view function);
// The same for a name no context accepts, listing every name.
std::string unknownNameText(std::string_view name, std::string_view function);

}  // namespace vantorel::emulator
