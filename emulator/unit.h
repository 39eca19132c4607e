// A modelled unit operation as its unit file describes it: the compounds,
// the phase labels the script declares, the feeds, the products and the
// parameters. Values in SI units. Checked when loaded (unit_file.h), so
// whoever serves requests from it may rely on it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantorel::emulator {

struct Feed {
    std::string name;
    double temperature = 0;           // K
    double pressure = 0;              // Pa
    double flow = 0;                  // total molar flow, mol/s
    std::vector<double> composition;  // mole fractions, one per compound, summing to 1
};

enum class ParameterKind { real, integer, boolean, text };
enum class ParameterMode { input, output };

// One value of a parameter; the member of its kind holds it.
struct ParameterValue {
    ParameterKind kind = ParameterKind::real;
    double real = 0;
    std::int32_t integer = 0;
    bool boolean = false;
    std::string text;
};

struct Parameter {
    std::string name;
    ParameterValue value;          // its kind is the parameter's kind
    std::string unit;              // may be empty
    std::optional<double> lower;   // real and integer parameters only
    std::optional<double> upper;
    ParameterMode mode = ParameterMode::input;  // input: the script may not set it
};

struct Unit {
    std::string name;
    std::vector<std::string> compounds;  // as the unit file names them (names or CAS numbers)
    std::vector<std::string> phases;     // the labels, in the order the script declares them
    std::string vaporPhase = "Vapor";    // the label the model takes as its vapour phase
    std::string liquidPhase = "Liquid";  // and as its liquid phase
    std::string liquid2Phase;            // the label of a second liquid, when the TP flashes look for one
    std::vector<Feed> feeds;             // numbered from 1 by the script
    std::vector<std::string> products;   // numbered from 1 by the script
    std::vector<Parameter> parameters;
    std::string thermoModel = "ideal";     // the property model the unit file chose
    std::vector<std::string> thermoNotes;  // what the run's summary says of it once (pairs taken as ideal)
    bool enthalpiesFromElements = false;   // enthalpies include the enthalpies of formation
};

}  // namespace vantorel::emulator
