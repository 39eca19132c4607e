// The property model a unit chooses by name, with the binary parameters it
// gives, and the mixture that makes: given parameters first, then the
// built-in table (binary_parameters.h), then (NRTL, Wilson) an estimate from
// UNIFAC (activity_estimate.h), else zero (ideal); the notes name the
// estimated and the ideal pairs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/activity_model.h"
#include "model/compound.h"
#include "model/mixture.h"
#include "model/result.h"

namespace vantorel::model {

inline constexpr std::string_view kModelNames[] = {"ideal", "peng-robinson", "srk", "nrtl", "wilson", "unifac"};

// A pair of compounds named as the unit file names compounds (name, alias
// or CAS number), i first.
struct GivenKij {
    std::string i, j;
    double value = 0.0;
};
struct GivenActivityPair {
    std::string i, j;
    ActivityParameters parameters;
};

struct ModelChoice {
    std::string model = "ideal";           // one of kModelNames
    std::vector<GivenKij> kij;             // peng-robinson, srk
    std::vector<GivenActivityPair> pairs;  // nrtl, wilson
};

struct ChosenMixture {
    Mixture mixture;
    std::vector<std::string> notes;  // for the run's summary and warnings: pairs estimated or taken as ideal
};

// Fails on an unknown model, on parameters the model does not take, on a
// pair naming a compound the mixture lacks or the same compound twice, and
// on a pair given twice, either way round ("kij[0]: ..."), with a text.
Result<ChosenMixture> chooseMixture(std::vector<Compound> compounds, const ModelChoice& choice);

}  // namespace vantorel::model
