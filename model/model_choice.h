// The property model a unit chooses by name, with the binary parameters it
// gives, and the mixture that makes: given parameters first, then the
// built-in table (binary_parameters.h), then (NRTL, Wilson) an estimate from
// UNIFAC (activity_estimate.h), else zero (ideal); the notes name the
// estimated and the ideal pairs.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/activity_model.h"
#include "model/compound.h"
#include "model/mixture.h"
#include "model/result.h"

namespace vantorel::model {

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
    std::string model = "ideal";           // a name of modelTable()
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

// ---- The models, one row each ----

// One entry of a model's parameter list as the unit file's reader hands it
// over: its numeric fields by key. A required field that is absent is the
// reader's to report; the entry then gives nothing.
class ParameterEntry {
public:
    virtual ~ParameterEntry() = default;
    virtual std::optional<double> number(std::string_view key, bool required) = 0;
};

struct ModelEntry {
    std::string_view name;  // as a unit file's "thermo": {"model": ...} gives it
    Result<ChosenMixture> (*make)(std::vector<Compound> compounds, const ModelChoice& choice);
    // The key under "thermo" of its list of binary parameters, each entry
    // {"i": compound, "j": compound, fields...}, and the reader of one
    // entry's fields into the choice; empty and none for a model without.
    std::string_view parameterKey;
    void (*readParameter)(ParameterEntry& entry, std::string i, std::string j, ModelChoice& choice);
    // Its liquid rests on each compound's vapour pressure, heat of
    // vaporisation and liquid density (not on an equation of state).
    bool liquidFromCorrelations;
};

// Every model, in the order they are listed to a user: the one table that
// the name list, the unit file's reader, the range warnings and the tests
// go through. A model is added as its own file and one row here.
std::span<const ModelEntry> modelTable();

// The row of a model name, or nothing.
const ModelEntry* findModel(std::string_view name);

// "ideal, peng-robinson, ...", for messages.
std::string modelNameList();

}  // namespace vantorel::model
