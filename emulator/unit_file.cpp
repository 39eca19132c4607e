#include "emulator/unit_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "emulator/key_path.h"
#include "emulator/unit_checks.h"
#include "model/compound_database.h"
#include "model/formation_reference.h"
#include "model/model_choice.h"

namespace vantorel::emulator {
namespace {

using Json = nlohmann::json;

constexpr double kCompositionTolerance = 1e-6;

// A refusal: where in the file, and what is wrong there.
struct Problem {
    std::string path;
    std::string what;
};

std::string typeName(const Json& value) {
    if (value.is_number()) return "a number";
    if (value.is_string()) return "a text";
    if (value.is_boolean()) return "true or false";
    if (value.is_array()) return "a list";
    if (value.is_object()) return "an object";
    return "null";
}

// Reads one object's keys, each at most once, and refuses keys it never
// asked for, so that a misspelt optional key does not pass unnoticed.
class ObjectReader {
public:
    ObjectReader(const Json& object, std::string path, std::vector<Problem>& problems)
        : object_(object), path_(std::move(path)), problems_(problems) {}

    std::string keyPath(std::string_view key) const { return path_.empty() ? std::string(key) : path_ + "." + std::string(key); }

    // The value at key, or null after a problem when it is required.
    const Json* get(std::string_view key, bool required) {
        asked_.insert(std::string(key));
        const auto it = object_.find(key);
        if (it == object_.end()) {
            if (required) problem(keyPath(key), "missing");
            return nullptr;
        }
        return &*it;
    }

    bool text(std::string_view key, std::string& into, bool required = true) {
        const Json* value = get(key, required);
        if (value == nullptr) return !required;
        if (!value->is_string()) return problem(keyPath(key), "expected a text, found " + typeName(*value));
        into = value->get<std::string>();
        return true;
    }

    std::optional<double> number(std::string_view key, bool required = true) {
        const Json* value = get(key, required);
        if (value == nullptr) return std::nullopt;
        if (!value->is_number()) {
            problem(keyPath(key), "expected a number, found " + typeName(*value));
            return std::nullopt;
        }
        return value->get<double>();
    }

    // Whatever is left of the object: keys nobody asked for.
    void refuseUnknownKeys() {
        for (const auto& [key, value] : object_.items())
            if (!asked_.count(key)) problem(keyPath(key), "unknown key");
    }

    bool problem(std::string path, std::string what) {
        problems_.push_back({std::move(path), std::move(what)});
        return false;
    }

private:
    const Json& object_;
    std::string path_;
    std::vector<Problem>& problems_;
    std::set<std::string> asked_;
};

std::string indexed(const std::string& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }

// A list of texts at key; empty allowed only when allowEmpty.
std::vector<std::string> textList(ObjectReader& reader, std::string_view key, bool allowEmpty,
                                  std::vector<Problem>& problems) {
    std::vector<std::string> texts;
    const Json* list = reader.get(key, true);
    const std::string path = reader.keyPath(key);
    if (list == nullptr) return texts;
    if (!list->is_array()) {
        problems.push_back({path, "expected a list of texts, found " + typeName(*list)});
        return texts;
    }
    if (list->empty() && !allowEmpty) problems.push_back({path, "must not be empty"});
    std::set<std::string> seen;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& item = (*list)[i];
        if (!item.is_string()) {
            problems.push_back({indexed(path, i), "expected a text, found " + typeName(item)});
            continue;
        }
        if (!seen.insert(item.get<std::string>()).second)
            problems.push_back({indexed(path, i), "\"" + item.get<std::string>() + "\" is listed twice"});
        texts.push_back(item.get<std::string>());
    }
    return texts;
}

// A compound of the user's own and where the unit file gave it
// ("compoundData[0]", "compoundFiles[1]").
struct OwnCompound {
    model::Compound compound;
    std::string origin;
};

// Whether a compound file's path stays inside the unit file's folder: a
// relative path that does not climb out of it, lexically or through a
// symbolic link.
std::optional<std::string> pathProblem(const std::filesystem::path& folder, const std::string& given) {
    const std::filesystem::path relative(given);
    if (given.empty()) return "must not be empty";
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory())
        return "\"" + given + "\" is not a path relative to the unit file's folder";
    const std::filesystem::path normal = relative.lexically_normal();
    if (!normal.empty() && *normal.begin() == "..")
        return "\"" + given + "\" leads outside the unit file's folder";
    std::error_code error;
    const auto base = std::filesystem::weakly_canonical(folder.empty() ? "." : folder, error);
    const auto target = std::filesystem::weakly_canonical((folder.empty() ? "." : folder) / relative, error);
    const std::filesystem::path inside = target.lexically_relative(base);
    if (!error && !inside.empty() && *inside.begin() == "..")
        return "\"" + given + "\" leads outside the unit file's folder (through a link)";
    return std::nullopt;
}

// "compoundData": [compounds], "compoundFiles": ["file.json", ...], each file
// in the built-in data file's layout ({"sources": {...}, "compounds": [...]},
// sources optional), its path relative to the unit file's folder.
std::vector<OwnCompound> readOwnCompounds(ObjectReader& root, const std::filesystem::path& folder,
                                          std::vector<Problem>& problems) {
    std::vector<OwnCompound> own;
    // A problem "KEY.PATH: what" of the compounds' reader, under path.
    const auto problemAt = [&](const std::string& path, const std::string& error, const std::string& within) {
        const std::size_t colon = error.find(": ");
        if (within.empty() && colon != std::string::npos)
            problems.push_back({error.substr(0, colon), error.substr(colon + 2)});
        else
            problems.push_back({path, within + error});
    };
    if (const Json* data = root.get("compoundData", false)) {
        if (!data->is_array()) {
            problems.push_back({"compoundData", "expected a list of compounds, found " + typeName(*data)});
        } else {
            const auto compounds = model::compoundsFromJson(data->dump(), "", "compoundData");
            if (!compounds) problemAt("compoundData", compounds.error(), "");
            else
                for (std::size_t i = 0; i < compounds->size(); ++i) own.push_back({(*compounds)[i], indexed("compoundData", i)});
        }
    }
    if (root.get("compoundFiles", false) == nullptr) return own;
    const std::vector<std::string> files = textList(root, "compoundFiles", true, problems);
    for (std::size_t k = 0; k < files.size(); ++k) {
        const std::string path = indexed("compoundFiles", k);
        if (const auto problem = pathProblem(folder, files[k])) {
            problems.push_back({path, *problem});
            continue;
        }
        const std::filesystem::path file = folder / files[k];
        std::ifstream in(file, std::ios::binary);
        const std::string text(std::istreambuf_iterator<char>(in), {});
        if (!in.is_open() || in.bad()) {
            problems.push_back({path, file.string() + ": cannot be read"});
            continue;
        }
        const Json document = Json::parse(text, nullptr, false);
        if (document.is_discarded() || !document.is_object() || !document.contains("compounds")) {
            problems.push_back({path, file.string() + ": expected a JSON object with a \"compounds\" list"});
            continue;
        }
        const std::string sources = document.contains("sources") ? document["sources"].dump() : "";
        const auto compounds = model::compoundsFromJson(document["compounds"].dump(), sources, "compounds");
        if (!compounds) {
            problemAt(path, compounds.error(), file.string() + ": ");
            continue;
        }
        for (const model::Compound& compound : *compounds) own.push_back({compound, path});
    }
    return own;
}

// The unit's compounds: the user's own first, then the built-in ones; notes
// say which of the user's replace a built-in compound.
std::vector<model::Compound> readCompounds(ObjectReader& root, LoadedUnit& loaded, const std::vector<OwnCompound>& own,
                                           std::vector<std::string>& notes, std::vector<Problem>& problems) {
    loaded.unit.compounds = textList(root, "compounds", false, problems);
    std::vector<model::Compound> found;
    std::set<std::string> cas;
    for (std::size_t i = 0; i < loaded.unit.compounds.size(); ++i) {
        const std::string& name = loaded.unit.compounds[i];
        const auto mine = std::find_if(own.begin(), own.end(),
                                       [&](const OwnCompound& c) { return model::namedBy(c.compound, name); });
        const model::Result<model::Compound> compound =
            mine != own.end() ? model::Result<model::Compound>(mine->compound) : model::findCompound(name);
        if (mine != own.end()) {
            model::Result<model::Compound> builtIn = model::findCompound(mine->compound.cas);
            if (!builtIn) builtIn = model::findCompound(mine->compound.name);
            if (builtIn)
                notes.push_back("compound '" + mine->compound.name + "' of " + mine->origin +
                                " replaces the built-in '" + builtIn->name + "'");
        }
        if (!compound) {
            problems.push_back({indexed("compounds", i), compound.error()});
        } else if (!cas.insert(compound->cas).second) {
            problems.push_back({indexed("compounds", i), "names a compound listed before"});
        } else {
            found.push_back(*compound);
        }
    }
    return found;
}

// The reference of every enthalpy: each compound's ideal gas at 298.15 K,
// or the elements.
constexpr const char* kEnthalpyReferences[] = {"idealGas", "elements"};

// The fields of one entry of a model's parameter list, for the model's reader.
class EntryFields final : public model::ParameterEntry {
public:
    explicit EntryFields(ObjectReader& reader) : reader_(reader) {}
    std::optional<double> number(std::string_view key, bool required) override { return reader_.number(key, required); }

private:
    ObjectReader& reader_;
};

// "thermo": {"model": NAME, KEY: [{"i", "j", fields...}], "enthalpyReference":
// "idealGas" or "elements"}, KEY and its fields those of the model's row in
// the model table ("kij": value; "nrtl": aij, aji, bij, bji, alpha;
// "wilson": the same without alpha); without "thermo" the ideal model.
model::ModelChoice readThermo(ObjectReader& root, std::vector<Problem>& problems, std::string& enthalpyReference) {
    model::ModelChoice choice;
    const Json* thermo = root.get("thermo", false);
    if (thermo == nullptr) return choice;
    if (!thermo->is_object()) {
        problems.push_back({"thermo", "expected an object, found " + typeName(*thermo)});
        return choice;
    }
    ObjectReader reader(*thermo, "thermo", problems);
    reader.text("model", choice.model);
    if (reader.text("enthalpyReference", enthalpyReference, false) &&
        std::find(std::begin(kEnthalpyReferences), std::end(kEnthalpyReferences), enthalpyReference) ==
            std::end(kEnthalpyReferences))
        reader.problem(reader.keyPath("enthalpyReference"),
                       "\"" + enthalpyReference + "\" is no reference; known: idealGas, elements");
    const model::ModelEntry* chosen = model::findModel(choice.model);
    std::set<std::string_view> keys;
    for (const model::ModelEntry& entry : model::modelTable()) {
        if (entry.parameterKey.empty() || !keys.insert(entry.parameterKey).second) continue;
        const std::string key(entry.parameterKey);
        const Json* list = reader.get(key, false);
        if (list == nullptr) continue;
        const std::string path = reader.keyPath(key);
        if (!list->is_array()) {
            problems.push_back({path, "expected a list, found " + typeName(*list)});
            continue;
        }
        for (std::size_t i = 0; i < list->size(); ++i) {
            if (!(*list)[i].is_object()) {
                problems.push_back({indexed(path, i), "expected an object, found " + typeName((*list)[i])});
                continue;
            }
            ObjectReader item((*list)[i], indexed(path, i), problems);
            std::string first, second;
            item.text("i", first);
            item.text("j", second);
            if (chosen != nullptr && chosen->parameterKey != entry.parameterKey) {
                item.problem(item.keyPath("i"), key + " parameters do not apply to the model \"" + choice.model + "\"");
            }
            EntryFields fields(item);
            entry.readParameter(fields, std::move(first), std::move(second), choice);
            item.refuseUnknownKeys();
        }
    }
    reader.refuseUnknownKeys();
    return choice;
}

void readFeed(const Json& item, const std::string& path, std::size_t compounds, Feed& feed,
              std::vector<Problem>& problems) {
    ObjectReader reader(item, path, problems);
    reader.text("name", feed.name);
    struct Positive {
        const char* key;
        double* into;
        bool zeroAllowed;
    };
    for (const Positive& p : {Positive{"temperature", &feed.temperature, false},
                              Positive{"pressure", &feed.pressure, false}, Positive{"flow", &feed.flow, true}}) {
        if (const std::optional<double> value = reader.number(p.key)) {
            *p.into = *value;
            if (*value < 0 || (*value == 0 && !p.zeroAllowed))
                reader.problem(reader.keyPath(p.key), p.zeroAllowed ? "must not be negative" : "must be positive");
        }
    }
    const Json* composition = reader.get("composition", true);
    const std::string compositionPath = reader.keyPath("composition");
    if (composition != nullptr) {
        if (!composition->is_array()) {
            problems.push_back({compositionPath, "expected a list of mole fractions, found " + typeName(*composition)});
        } else if (composition->size() != compounds) {
            problems.push_back({compositionPath, "expected " + std::to_string(compounds) +
                                                     " mole fractions, one per compound, found " +
                                                     std::to_string(composition->size())});
        } else {
            double sum = 0;
            bool numbers = true;
            for (std::size_t i = 0; i < composition->size(); ++i) {
                const Json& x = (*composition)[i];
                if (!x.is_number()) {
                    problems.push_back({indexed(compositionPath, i), "expected a number, found " + typeName(x)});
                    numbers = false;
                    continue;
                }
                const double value = x.get<double>();
                if (value < 0) problems.push_back({indexed(compositionPath, i), "must not be negative"});
                feed.composition.push_back(value);
                sum += value;
            }
            if (numbers && std::abs(sum - 1.0) > kCompositionTolerance)
                problems.push_back({compositionPath, "the mole fractions sum to " + std::to_string(sum) + ", not 1"});
        }
    }
    reader.refuseUnknownKeys();
}

std::optional<ParameterKind> kindNamed(const std::string& name) {
    if (name == "real") return ParameterKind::real;
    if (name == "integer") return ParameterKind::integer;
    if (name == "boolean") return ParameterKind::boolean;
    if (name == "text") return ParameterKind::text;
    return std::nullopt;
}

void readParameter(const Json& item, const std::string& path, Parameter& parameter, std::vector<Problem>& problems) {
    ObjectReader reader(item, path, problems);
    reader.text("name", parameter.name);
    std::string kindText;
    const bool kindGiven = reader.text("kind", kindText);
    const std::optional<ParameterKind> kind = kindNamed(kindText);
    if (!kind) {
        // Without a kind the other keys cannot be judged: they are left alone.
        if (kindGiven)
            reader.problem(reader.keyPath("kind"), "\"" + kindText + "\" is no kind; known: real, integer, boolean, text");
        for (const char* key : {"value", "unit", "lower", "upper", "mode"}) reader.get(key, false);
        return reader.refuseUnknownKeys();
    }
    parameter.value.kind = *kind;
    const bool numeric = *kind == ParameterKind::real || *kind == ParameterKind::integer;

    const std::string valuePath = reader.keyPath("value");
    bool valueRead = false;
    if (const Json* value = reader.get("value", true)) {
        const std::size_t problemsBefore = problems.size();
        switch (*kind) {
        case ParameterKind::real:
            if (value->is_number()) parameter.value.real = value->get<double>();
            else reader.problem(valuePath, "expected a number, found " + typeName(*value));
            break;
        case ParameterKind::integer: {
            const double whole = value->is_number() ? value->get<double>() : std::nan("");
            if (!value->is_number() || std::floor(whole) != whole || whole < std::numeric_limits<std::int32_t>::min() ||
                whole > std::numeric_limits<std::int32_t>::max())
                reader.problem(valuePath, "expected a whole number in the int32 range, found " + value->dump());
            else
                parameter.value.integer = static_cast<std::int32_t>(whole);
            break;
        }
        case ParameterKind::boolean:
            if (value->is_boolean()) parameter.value.boolean = value->get<bool>();
            else reader.problem(valuePath, "expected true or false, found " + typeName(*value));
            break;
        case ParameterKind::text:
            if (value->is_string()) parameter.value.text = value->get<std::string>();
            else reader.problem(valuePath, "expected a text, found " + typeName(*value));
            break;
        }
        valueRead = problems.size() == problemsBefore;
    }
    reader.text("unit", parameter.unit, false);
    if (numeric) {
        parameter.lower = reader.number("lower", false);
        parameter.upper = reader.number("upper", false);
        const double v = *kind == ParameterKind::real ? parameter.value.real : parameter.value.integer;
        if (parameter.lower && parameter.upper && *parameter.lower > *parameter.upper)
            reader.problem(reader.keyPath("lower"), "is above upper");
        else if (valueRead && parameter.lower && v < *parameter.lower)
            reader.problem(valuePath, "lies below lower (" + Json(*parameter.lower).dump() + ")");
        else if (valueRead && parameter.upper && v > *parameter.upper)
            reader.problem(valuePath, "lies above upper (" + Json(*parameter.upper).dump() + ")");
    }
    std::string mode = "input";
    reader.text("mode", mode, false);
    if (mode == "output")
        parameter.mode = ParameterMode::output;
    else if (mode != "input")
        reader.problem(reader.keyPath("mode"), "\"" + mode + "\" is no mode; known: input, output");
    reader.refuseUnknownKeys();
}

// The list of objects at key, each read by read(item, path).
template <typename T, typename Read>
std::vector<T> objectList(ObjectReader& root, const char* key, bool allowEmpty, std::vector<Problem>& problems,
                          Read read) {
    std::vector<T> items;
    const Json* list = root.get(key, true);
    if (list == nullptr) return items;
    if (!list->is_array()) {
        problems.push_back({key, "expected a list, found " + typeName(*list)});
        return items;
    }
    if (list->empty() && !allowEmpty) problems.push_back({key, "must not be empty"});
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string path = indexed(key, i);
        if (!(*list)[i].is_object()) {
            problems.push_back({path, "expected an object, found " + typeName((*list)[i])});
            continue;
        }
        read((*list)[i], path, items.emplace_back());
    }
    return items;
}

// Sets the value at path; an object may gain a key, a list only changes an
// element it has.
Status applyOverride(Json& document, const Override& change) {
    const auto steps = pathSteps(change.path);
    if (!steps) return fail("is not a key path such as feeds[0].temperature or parameters[NAME].value");
    Json* at = &document;
    for (std::size_t i = 0; i < steps->size(); ++i) {
        const bool last = i + 1 == steps->size();
        if (const auto* key = std::get_if<std::string>(&(*steps)[i])) {
            if (!at->is_object()) return fail("does not lead through an object");
            if (!last && !at->contains(*key)) return fail("has no key \"" + *key + "\"");
            at = &(*at)[*key];
        } else {
            if (!at->is_array()) return fail("does not lead through a list");
            // A list's elements by name: objects by their "name", texts by themselves.
            std::vector<std::string> names;
            for (const Json& item : *at)
                names.push_back(item.is_string()                                       ? item.get<std::string>()
                                : item.is_object() && item.contains("name") && item["name"].is_string()
                                    ? item["name"].get<std::string>()
                                    : std::string());
            const model::Result<std::size_t> position = positionIn(names, (*steps)[i]);
            if (!position) return fail(position.error());
            at = &(*at)[*position];
        }
    }
    const Json parsed = Json::parse(change.value, nullptr, false);
    *at = parsed.is_discarded() ? Json(change.value) : parsed;
    return {};
}

}  // namespace

std::optional<Override> parseOverride(std::string_view text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0) return std::nullopt;
    return Override{std::string(text.substr(0, equals)), std::string(text.substr(equals + 1))};
}

model::Result<LoadedUnit> parseUnit(std::string_view text, std::string_view name,
                                    const std::vector<Override>& overrides) {
    const std::string file(name);
    Json document;
    try {
        document = Json::parse(text);
    } catch (const Json::exception& e) {
        // A syntax error, or a number beyond a double (out_of_range).
        return model::fail(file + ": not JSON: " + e.what());
    }
    if (!document.is_object())
        return model::fail(file + ": expected an object with the unit's keys, found " + typeName(document));
    for (const Override& change : overrides)
        if (const Status applied = applyOverride(document, change); !applied)
            return model::fail(file + ": " + change.option + " " + change.path + ": " + applied.error());

    std::vector<Problem> problems;
    LoadedUnit loaded{{}, model::Mixture::ideal({})};
    Unit& unit = loaded.unit;
    ObjectReader root(document, "", problems);
    root.text("name", unit.name);
    const std::vector<OwnCompound> own =
        readOwnCompounds(root, std::filesystem::path(std::string(name)).parent_path(), problems);
    std::vector<std::string> compoundNotes;
    std::vector<model::Compound> found = readCompounds(root, loaded, own, compoundNotes, problems);
    std::string enthalpyReference = kEnthalpyReferences[0];
    const model::ModelChoice thermo = readThermo(root, problems, enthalpyReference);
    unit.phases = textList(root, "phases", false, problems);
    root.text("vaporPhase", unit.vaporPhase, false);
    root.text("liquidPhase", unit.liquidPhase, false);
    root.text("liquid2Phase", unit.liquid2Phase, false);
    const std::size_t compounds = unit.compounds.size();
    unit.feeds = objectList<Feed>(root, "feeds", false, problems,
                                  [&](const Json& item, const std::string& path, Feed& feed) {
                                      readFeed(item, path, compounds, feed, problems);
                                  });
    unit.products = textList(root, "products", true, problems);
    unit.parameters = objectList<Parameter>(root, "parameters", true, problems,
                                            [&](const Json& item, const std::string& path, Parameter& p) {
                                                readParameter(item, path, p, problems);
                                            });
    std::set<std::string> parameterNames;
    for (std::size_t i = 0; i < unit.parameters.size(); ++i)
        if (!unit.parameters[i].name.empty() && !parameterNames.insert(unit.parameters[i].name).second)
            problems.push_back({indexed("parameters", i) + ".name", "\"" + unit.parameters[i].name + "\" is used twice"});
    root.refuseUnknownKeys();
    // The unit as a whole, once every key could be read.
    if (problems.empty())
        for (UnitProblem& p : checkUnit(unit)) problems.push_back({std::move(p.path), std::move(p.what)});
    if (problems.empty()) {
        model::Result<model::ChosenMixture> chosen = model::chooseMixture(std::move(found), thermo);
        if (!chosen) {
            problems.push_back({"thermo", chosen.error()});
        } else {
            loaded.mixture = std::move(chosen->mixture);
            unit.thermoModel = thermo.model;
            unit.thermoNotes = std::move(compoundNotes);
            unit.thermoNotes.insert(unit.thermoNotes.end(), chosen->notes.begin(), chosen->notes.end());
            if (enthalpyReference == "elements") {
                model::Result<model::Mixture> referred = model::referredToElements(loaded.mixture);
                if (referred) loaded.mixture = std::move(referred).value();
                else problems.push_back({"thermo.enthalpyReference", referred.error()});
                unit.enthalpiesFromElements = true;
            }
        }
    }

    if (!problems.empty()) {
        std::string all;
        for (const Problem& p : problems) all += (all.empty() ? "" : "\n") + file + ": " + p.path + ": " + p.what;
        return model::fail(std::move(all));
    }
    return loaded;
}

model::Result<std::string> readUnitFileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return model::fail(file.string() + ": cannot be read");
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) return model::fail(file.string() + ": cannot be read");
    return text;
}

model::Result<LoadedUnit> loadUnitFile(const std::filesystem::path& file, const std::vector<Override>& overrides) {
    const model::Result<std::string> text = readUnitFileText(file);
    if (!text) return text.failure();
    return parseUnit(*text, file.string(), overrides);
}

}  // namespace vantorel::emulator
