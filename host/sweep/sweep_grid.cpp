/*
 * Expands the --vary settings into the list of points a sweep runs at. Each setting is parsed into
 * an axis of values and checked against the base unit and the axes before it, then an odometer
 * walks all combinations. Each point keeps the plain values for the CSV and the overrides that put
 * them into the unit file. The first bad setting or value fails the whole grid, so no partial grid
 * is returned.
 */
#include "host/sweep/sweep_grid.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "common/exact_number.h"
#include "emulator/key_path.h"

namespace vantorel::host {
namespace {

namespace em = vantorel::emulator;

struct Axis {
    std::string key;
    std::vector<double> values;
    std::optional<std::pair<std::size_t, std::size_t>> fraction;  // feed and compound of a mole fraction
};

// KEY=FROM:TO:N as the key and its N values, evenly spaced.
Result<Axis> parseAxis(const std::string& text, const em::Unit& base) {
    const std::optional<em::Override> o = em::parseOverride(text);
    double from = 0, to = 0;
    int count = 0;
    char end = 0;
    // The %c catches text after N: 300:400:5 converts 3 items, but 300:400:5x converts 4 and is
    // refused. %lf also accepts inf and nan, hence the isfinite tests.
    if (!o || std::sscanf(o->value.c_str(), "%lf:%lf:%d%c", &from, &to, &count, &end) != 3 || count < 1 ||
        !std::isfinite(from) || !std::isfinite(to))
        return fail("--vary needs KEY=FROM:TO:N with N at least 1, not \"" + text + "\"");
    Axis axis{o->path, {}, std::nullopt};
    // 300:400:5 gives 300, 325, 350, 375 and 400. N = 1 takes FROM alone and ignores TO, as count
    // - 1 would divide by zero.
    for (int i = 0; i < count; ++i) axis.values.push_back(count == 1 ? from : from + (to - from) * i / (count - 1));
    if (const em::Parameter* p = em::parameterAt(base, axis.key); p && p->mode == em::ParameterMode::output)
        return fail("--vary " + axis.key + ": " + p->name +
                    " is an output parameter, which the script sets: only inputs can be varied");
    if (const auto fraction = em::moleFractionAt(base, axis.key)) {
        if (!*fraction) return fail("--vary " + axis.key + ": " + fraction->error());
        axis.fraction = **fraction;
    }
    return axis;
}

// The feed's composition with compound c at value, the others scaled to keep the sum 1.
Result<std::string> scaledComposition(const Axis& axis, const em::Unit& base, double value) {
    const auto [f, c] = *axis.fraction;
    const std::vector<double>& x = base.feeds[f].composition;
    if (value < 0 || value > 1) return fail("--vary " + axis.key + ": a mole fraction lies in 0..1, not " + exactNumberText(value));
    double others = 0;
    // With fractions 0.5, 0.3, 0.2 and the first set to 0.2, others is 0.5 and the rest become 0.3
    // * 0.8 / 0.5 = 0.48 and 0.2 * 0.8 / 0.5 = 0.32, so the sum is 1 again.
    for (std::size_t i = 0; i < x.size(); ++i) others += i == c ? 0 : x[i];
    // A value of 1 passes even then, because the other fractions are simply written as 0.
    if (others <= 0 && value < 1)
        return fail("--vary " + axis.key + ": the feed's other mole fractions are all 0, so there is nothing to scale");
    std::string array = "[";
    for (std::size_t i = 0; i < x.size(); ++i)
        array += (i ? ", " : "") + exactNumberText(i == c ? value : others > 0 ? x[i] * (1 - value) / others : 0);
    return array + "]";
}

}  // namespace

Result<SweepGrid> sweepGrid(const std::vector<std::string>& varies, const em::Unit& base) {
    if (varies.empty()) return fail("--vary is required");
    std::vector<Axis> axes;
    for (const std::string& text : varies) {
        Result<Axis> axis = parseAxis(text, base);
        if (!axis) return axis.failure();
        for (const Axis& other : axes) {
            if (other.key == axis->key) return fail("--vary " + axis->key + " is given twice");
            // Each fraction is set by overriding its feed's whole composition, so two of one feed
            // would compete for the same key.
            if (other.fraction && axis->fraction && other.fraction->first == axis->fraction->first)
                return fail("--vary " + axis->key + ": one mole fraction of a feed at a time (" + other.key +
                            " varies already)");
        }
        axes.push_back(std::move(axis).value());
    }

    SweepGrid grid;
    for (const Axis& axis : axes) grid.keys.push_back(axis.key);
    std::vector<std::size_t> at(axes.size(), 0);  // the odometer over the axes, last fastest
    for (;;) {
        GridPoint point;
        for (std::size_t a = 0; a < axes.size(); ++a) {
            const double value = axes[a].values[at[a]];
            point.values.push_back(value);
            std::string setting = exactNumberText(value);
            std::string key = axes[a].key;
            if (axes[a].fraction) {
                const Result<std::string> composition = scaledComposition(axes[a], base, value);
                if (!composition) return composition.failure();
                setting = *composition;
                // Drops the compound's index, since the setting is the whole array:
                // feeds[0].composition[1] becomes feeds[0].composition. The grid's keys keep the
                // index.
                key = key.substr(0, key.rfind('['));
            }
            point.overrides.push_back({key, setting, "--vary"});
        }
        grid.points.push_back(std::move(point));
        // Steps the last axis and carries leftwards when one wraps to 0. Axes of 2 and 3 values
        // give (0,0), (0,1), (0,2), (1,0), (1,1), (1,2); then both wrap, a reaches 0 and the loop
        // ends.
        std::size_t a = axes.size();
        while (a > 0 && ++at[a - 1] == axes[a - 1].values.size()) at[--a] = 0;
        if (a == 0) break;
    }
    return grid;
}

}  // namespace vantorel::host
