// The compounds the model knows: read from the JSON text of
// model/data/compounds.json, which the build compiles into the library, so
// that nothing is read from disk at run time.
#pragma once

#include <string_view>
#include <vector>

#include "model/compound.h"
#include "model/result.h"

namespace vantorel::model {

class CompoundDatabase {
public:
    // Reads the data file's layout (see model/README.md). Fails, naming the
    // compound and the field, on a missing or mistyped value, a group or
    // value without a known source, or a name or CAS number given twice.
    static Result<CompoundDatabase> fromJson(std::string_view text);

    const std::vector<Compound>& compounds() const { return compounds_; }

    // By name or alias, in any case, or by CAS registry number; surrounding
    // blanks are ignored.
    Result<Compound> find(std::string_view nameOrCas) const;

private:
    explicit CompoundDatabase(std::vector<Compound> compounds) : compounds_(std::move(compounds)) {}

    std::vector<Compound> compounds_;
};

// Whether the text names the compound: its name or an alias in any case, or
// its CAS registry number; surrounding blanks are ignored.
bool namedBy(const Compound& compound, std::string_view nameOrCas);

// Compounds of the user's own, in the data file's form (model/README.md):
// list is the JSON text of a list of compounds. Each group or value names its
// source by a key of sources (the JSON text of an object, as the data file's
// "sources"), or, when sources is empty, by a citation text of its own. They
// are checked as the built-in data is; a problem names the key path below
// where: "compoundData[0].vapourPressure: missing".
Result<std::vector<Compound>> compoundsFromJson(std::string_view list, std::string_view sources,
                                                std::string_view where);

// The built-in database, read once on first use. It is only a failure if the
// compiled-in text is unreadable, which the tests rule out.
const Result<CompoundDatabase>& builtInCompounds();

// builtInCompounds().find(nameOrCas), or the reason the database is missing.
Result<Compound> findCompound(std::string_view nameOrCas);

}  // namespace vantorel::model
