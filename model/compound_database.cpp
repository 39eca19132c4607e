#include "model/compound_database.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "model/embedded_data.h"
#include "model/text.h"
#include "model/unifac_groups.h"

namespace vantorel::model {

namespace {

using Json = nlohmann::json;

// Reads the fields of one JSON object, keeping the first problem met so that
// the caller can read a whole compound and check once. A value is a number,
// or an object {"value": number or null, "source": key, "note": text} that
// names its own source or explains itself. A problem reads "PREFIX
// KEY.PATH: what is wrong".
class FieldReader {
public:
    // sources: the data's table of sources; null where a source may be any
    // citation text (a compound of the user's own).
    FieldReader(const Json& object, std::string prefix, std::string path, const Json& sources,
                std::string& problem)
        : object_(object), prefix_(std::move(prefix)), path_(std::move(path)), sources_(sources),
          problem_(problem) {}

    // A nested group of values; it must name its source.
    FieldReader group(const char* key) {
        const Json* member = find(key);
        if (member == nullptr || !member->is_object()) {
            report(key, member == nullptr ? "missing" : "not an object");
            return FieldReader(emptyObject(), prefix_, keyPath(key), sources_, problem_);
        }
        FieldReader reader(*member, prefix_, keyPath(key), sources_, problem_);
        reader.checkSource(reader.find("source"), "source");
        return reader;
    }

    double number(const char* key) {
        const auto value = optionalNumber(key);
        if (!value) report(key, "has no value");
        return value.value_or(0.0);
    }

    std::optional<double> optionalNumber(const char* key) {
        const Json* member = find(key);
        if (member == nullptr) {
            report(key, "missing");
            return std::nullopt;
        }
        if (member->is_number()) return member->get<double>();
        if (!member->is_object() || !member->contains("value")) {
            report(key, "neither a number nor an object with a value");
            return std::nullopt;
        }
        const Json& value = (*member)["value"];
        const Json* source = member->contains("source") ? &(*member)["source"] : nullptr;
        if (source != nullptr) {
            checkSource(source, std::string(key) + ".source");
        } else if (!member->contains("note")) {
            report(key, "needs a source or a note");
        }
        if (value.is_null()) return std::nullopt;
        if (!value.is_number()) {
            report(std::string(key) + ".value", "not a number");
            return std::nullopt;
        }
        return value.get<double>();
    }

    double positive(const char* key) {
        const double value = number(key);
        if (!(value > 0.0)) report(key, "must be positive");
        return value;
    }

    std::vector<double> numbers(const char* key, std::size_t count) {
        std::vector<double> values(count, 0.0);
        const Json* member = find(key);
        if (member == nullptr || !member->is_array() || member->size() != count) {
            report(key, "must be a list of " + std::to_string(count) + " numbers");
            return values;
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (!(*member)[i].is_number()) {
                report(key, "must hold numbers only");
                return values;
            }
            values[i] = (*member)[i].get<double>();
        }
        return values;
    }

    std::string text(const char* key) {
        const Json* member = find(key);
        if (member == nullptr || !member->is_string() || member->get<std::string>().empty()) {
            report(key, member == nullptr ? "missing" : "not a text");
            return {};
        }
        return member->get<std::string>();
    }

    // An optional list of texts.
    std::vector<std::string> texts(const char* key) {
        std::vector<std::string> values;
        const Json* member = find(key);
        if (member == nullptr) return values;
        if (!member->is_array()) {
            report(key, "must be a list of texts");
            return values;
        }
        for (const Json& item : *member) {
            if (!item.is_string()) {
                report(key, "must hold texts only");
                return values;
            }
            values.push_back(item.get<std::string>());
        }
        return values;
    }

    TemperatureRange range() {
        const TemperatureRange result{positive("Tmin"), positive("Tmax")};
        if (!(result.min < result.max)) report("Tmin", "must be below Tmax");
        return result;
    }

    // A problem with the value at key, or with the object itself (key empty).
    void report(const std::string& key, const std::string& what) {
        if (problem_.empty()) problem_ = prefix_ + (key.empty() ? path_ : keyPath(key)) + ": " + what;
    }

private:
    static const Json& emptyObject() {
        static const Json empty = Json::object();
        return empty;
    }

    std::string keyPath(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }

    const Json* find(const char* key) const {
        const auto it = object_.find(key);
        return it == object_.end() ? nullptr : &*it;
    }

    void checkSource(const Json* source, const std::string& key) {
        if (source == nullptr || !source->is_string() || source->get<std::string>().empty()) {
            report(key, source == nullptr ? "missing" : "not a text");
        } else if (!sources_.is_null() && !sources_.contains(source->get<std::string>())) {
            report(key, "names the unknown source '" + source->get<std::string>() + "'");
        }
    }

    const Json& object_;
    std::string prefix_, path_;
    const Json& sources_;
    std::string& problem_;
};

// The last digit of a CAS registry number checks the others: the sum of each
// digit times its place counted from the right, modulo 10.
bool isValidCasNumber(const std::string& cas) {
    std::string digits;
    int dashes = 0;
    for (char c : cas) {
        if (c == '-') {
            ++dashes;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            digits += c;
        } else {
            return false;
        }
    }
    if (dashes != 2 || digits.size() < 5 || cas[cas.size() - 2] != '-') return false;
    int sum = 0;
    for (std::size_t i = 1; i < digits.size(); ++i) {
        sum += static_cast<int>(i) * (digits[digits.size() - 1 - i] - '0');
    }
    return sum % 10 == digits.back() - '0';
}

LiquidDensityCorrelation readLiquidDensity(FieldReader group) {
    LiquidDensityCorrelation result;
    const std::string equation = group.text("equation");
    if (equation == "DIPPR105") {
        result.equation = LiquidDensityEquation::dippr105;
        const auto c = group.numbers("C", 4);
        std::copy(c.begin(), c.end(), result.c.begin());
        result.criticalTemperature = result.c[2];
        if (!(result.c[1] > 0.0 && result.c[2] > 0.0)) group.report("C", "C2 and C3 must be positive");
    } else if (equation == "DIPPR116") {
        result.equation = LiquidDensityEquation::dippr116;
        const auto c = group.numbers("C", 5);
        std::copy(c.begin(), c.end(), result.c.begin());
        result.criticalTemperature = group.positive("Tc");
    } else {
        group.report("equation", "must be DIPPR105 or DIPPR116");
    }
    result.range = group.range();
    return result;
}

// {"CH3": 1, "OH": 1, "source": ...}: whole positive counts of known subgroups.
std::vector<UnifacGroupCount> readUnifacGroups(const Json& groups, FieldReader reader) {
    std::vector<UnifacGroupCount> counts;
    for (const auto& [name, count] : groups.items()) {
        if (name == "source") continue;
        if (!findUnifacSubgroup(name)) {
            reader.report(name, "no UNIFAC subgroup of that name");
        } else if (!count.is_number_integer() || count.get<int>() <= 0) {
            reader.report(name, "must be a whole positive count");
        } else {
            counts.push_back({name, count.get<int>()});
        }
    }
    if (counts.empty()) reader.report("", "names no subgroup");
    return counts;
}

// One compound; a problem reads "PREFIX KEY.PATH: what is wrong".
Compound readCompound(const Json& entry, const std::string& prefix, const Json& sources, std::string& problem) {
    Compound compound;
    if (!entry.is_object()) {
        problem = (prefix.ends_with('.') ? prefix.substr(0, prefix.size() - 1) + ": " : prefix) + "not an object";
        return compound;
    }
    FieldReader reader(entry, prefix, "", sources, problem);
    compound.name = reader.text("name");
    compound.aliases = reader.texts("aliases");
    compound.cas = reader.text("cas");
    compound.formula = reader.text("formula");
    if (!compound.cas.empty() && !isValidCasNumber(compound.cas)) {
        reader.report("cas", "'" + compound.cas + "' is not a valid CAS registry number");
    }

    if (entry.contains("formation")) {
        FieldReader formation = reader.group("formation");
        compound.enthalpyOfFormation = formation.number("enthalpy");
        compound.gibbsEnergyOfFormation = formation.number("gibbsEnergy");
    }

    FieldReader constants = reader.group("constants");
    compound.molecularWeight = constants.positive("molecularWeight");
    compound.criticalTemperature = constants.positive("criticalTemperature");
    compound.criticalPressure = constants.positive("criticalPressure");
    compound.acentricFactor = constants.number("acentricFactor");
    compound.normalBoilingPoint = constants.optionalNumber("normalBoilingPoint");

    FieldReader vapour = reader.group("vapourPressure");
    compound.vapourPressure = {vapour.number("C1"), vapour.number("C2"), vapour.number("C3"),
                               vapour.number("C4"), vapour.number("C5"), vapour.range()};

    FieldReader heatCapacity = reader.group("idealGasHeatCapacity");
    const auto a = heatCapacity.numbers("a", 5);
    std::copy(a.begin(), a.end(), compound.idealGasHeatCapacity.a.begin());
    compound.idealGasHeatCapacity.range = heatCapacity.range();

    FieldReader vaporisation = reader.group("heatOfVaporisation");
    compound.heatOfVaporisation = {vaporisation.positive("Tc"), vaporisation.number("C1"),
                                   vaporisation.number("C2"),   vaporisation.number("C3"),
                                   vaporisation.number("C4"),   vaporisation.range()};

    compound.liquidDensity = readLiquidDensity(reader.group("liquidDensity"));
    if (entry.contains("unifacGroups")) {
        compound.unifacGroups = readUnifacGroups(entry["unifacGroups"], reader.group("unifacGroups"));
    }
    return compound;
}

bool sameText(std::string_view query, std::string_view candidate) {
    return lowerCase(query) == lowerCase(candidate);
}

// The compounds of a list, each read by readCompound with the prefix
// prefixOf(i, entry); no name, alias or CAS number may be given twice.
template <typename PrefixOf>
Result<std::vector<Compound>> readCompoundList(const Json& list, const Json& sources, PrefixOf prefixOf) {
    std::vector<Compound> compounds;
    std::set<std::string> namesSeen;
    std::string problem;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string prefix = prefixOf(i, list[i]);
        Compound compound = readCompound(list[i], prefix, sources, problem);
        if (!problem.empty()) return fail(problem);
        std::vector<std::string> keys{lowerCase(compound.name), compound.cas};
        for (const std::string& alias : compound.aliases) keys.push_back(lowerCase(alias));
        for (const std::string& key : keys) {
            if (!namesSeen.insert(key).second)
                return fail(prefix + "name: '" + key + "' already names another compound");
        }
        compounds.push_back(std::move(compound));
    }
    return compounds;
}

}  // namespace

Result<CompoundDatabase> CompoundDatabase::fromJson(std::string_view text) {
    Json document;
    try {
        document = Json::parse(text);
    } catch (const Json::exception& error) {
        return fail(std::string("compound data is not valid JSON: ") + error.what());
    }
    if (!document.is_object() || !document.contains("sources") ||
        !document["sources"].is_object() || !document.contains("compounds") ||
        !document["compounds"].is_array()) {
        return fail("compound data: expected an object with 'sources' and a 'compounds' list");
    }
    Result<std::vector<Compound>> compounds =
        readCompoundList(document["compounds"], document["sources"], [](std::size_t i, const Json& entry) {
            return entry.is_object() && entry.contains("name") && entry["name"].is_string()
                       ? "compound data, compound '" + entry["name"].get<std::string>() + "': "
                       : "compound data, compound " + std::to_string(i + 1) + ": ";
        });
    if (!compounds) return compounds.failure();
    if (compounds->empty()) return fail("compound data holds no compounds");
    return CompoundDatabase(std::move(compounds).value());
}

Result<std::vector<Compound>> compoundsFromJson(std::string_view list, std::string_view sources,
                                                std::string_view where) {
    const std::string base(where);
    Json compounds, table;
    try {
        compounds = Json::parse(list);
        table = sources.empty() ? Json() : Json::parse(sources);
    } catch (const Json::exception& error) {
        return fail(base + ": not JSON: " + error.what());
    }
    if (!compounds.is_array()) return fail(base + ": expected a list of compounds");
    if (!table.is_null() && !table.is_object()) return fail(base + ": sources: expected an object");
    return readCompoundList(compounds, table, [&](std::size_t i, const Json&) {
        return base + "[" + std::to_string(i) + "].";
    });
}

bool namedBy(const Compound& compound, std::string_view nameOrCas) {
    const std::string_view query = trimmed(nameOrCas);
    if (query == compound.cas || sameText(query, compound.name)) return true;
    for (const std::string& alias : compound.aliases)
        if (sameText(query, alias)) return true;
    return false;
}

Result<Compound> CompoundDatabase::find(std::string_view nameOrCas) const {
    const std::string_view query = trimmed(nameOrCas);
    if (query.empty()) return fail("no compound name or CAS registry number given");
    for (const Compound& compound : compounds_)
        if (namedBy(compound, query)) return compound;
    return fail("unknown compound '" + std::string(query) +
                "': no compound of that name or CAS registry number in the database");
}

const Result<CompoundDatabase>& builtInCompounds() {
    static const Result<CompoundDatabase> database =
        CompoundDatabase::fromJson(embeddedCompoundData());
    return database;
}

Result<Compound> findCompound(std::string_view nameOrCas) {
    const Result<CompoundDatabase>& database = builtInCompounds();
    if (!database) return fail("the built-in compound data is unreadable: " + database.error());
    return database->find(nameOrCas);
}

}  // namespace vantorel::model
