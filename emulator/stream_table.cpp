#include "emulator/stream_table.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "emulator/feed_answers.h"
#include "emulator/number_text.h"

namespace vantorel::emulator {
namespace {

constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

StreamFigures figuresOf(const model::Mixture& mixture, double temperature, double pressure, double vaporFraction,
                        double flow, double molarEnthalpy, std::vector<double> composition) {
    const double molarMass = composition.size() == mixture.size()
                                 ? model::meanMolecularWeight(mixture.compounds(), composition)
                                 : kNoValue;
    // No flow carries no mass and no enthalpy: 0, not the -0 that 0 x -25312 J/mol gives.
    const auto perFlow = [flow](double perMole) { return flow == 0.0 ? 0.0 : flow * perMole; };
    return {temperature, pressure, vaporFraction, flow, perFlow(molarMass), perFlow(molarEnthalpy),
            std::move(composition)};
}

std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

}  // namespace

StreamTable streamTable(const Unit& unit, const model::Mixture& mixture, std::span<const Product> products) {
    StreamTable table;
    table.compounds = unit.compounds;
    Balance& b = table.balance;
    for (const Feed& feed : unit.feeds) {
        const auto flash = flashFeed(mixture, feed, !unit.liquid2Phase.empty());
        StreamFigures figures = figuresOf(mixture, feed.temperature, feed.pressure,
                                          flash ? flash->vapourFraction : kNoValue, feed.flow,
                                          flash ? flash->molarEnthalpy : kNoValue, feed.composition);
        b.massIn += figures.massFlow;
        b.enthalpyIn += figures.enthalpyFlow;
        table.streams.push_back({feed.name, true, std::move(figures)});
    }
    b.allProductsSet = true;
    for (const Product& product : products) {
        StreamColumn column{product.name, false, std::nullopt};
        if (const auto& s = product.state) {
            column.figures = figuresOf(mixture, s->temperature, s->pressure, s->vaporFraction, s->flow, s->enthalpy,
                                       s->composition);
            b.massOut += column.figures->massFlow;
            b.enthalpyOut += column.figures->enthalpyFlow;
        } else {
            b.allProductsSet = false;
        }
        table.streams.push_back(std::move(column));
    }
    return table;
}

std::string streamTableText(const StreamTable& table) {
    std::vector<std::string> labels{"", ""};
    for (const StreamFigure& f : kStreamFigures)
        labels.push_back(f.unit == "-" ? std::string(f.label) : std::string(f.label) + " " + std::string(f.unit));
    for (const std::string& compound : table.compounds) labels.push_back("x " + compound);
    std::vector<std::vector<std::string>> columns;
    for (const StreamColumn& stream : table.streams) {
        std::vector<std::string> cells{stream.name, stream.feed ? "(feed)" : "(product)"};
        // A product not set says so in its first row.
        for (const StreamFigure& f : kStreamFigures)
            cells.push_back(stream.figures       ? numberText((*stream.figures).*f.value)
                            : &f == kStreamFigures ? "not set"
                                                   : "");
        for (std::size_t c = 0; c < table.compounds.size(); ++c)
            cells.push_back(stream.figures && c < stream.figures->composition.size()
                                ? numberText(stream.figures->composition[c])
                                : "");
        columns.push_back(std::move(cells));
    }
    const auto widest = [](const std::vector<std::string>& cells) {
        std::size_t width = 0;
        for (const std::string& cell : cells) width = std::max(width, cell.size());
        return width;
    };
    std::string out;
    for (std::size_t row = 0; row < labels.size(); ++row) {
        std::string line = "  " + padded(labels[row], widest(labels));
        for (const auto& cells : columns) line += "  " + padded(cells[row], std::max(widest(cells), kNumberTextWidth));
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
    }
    const Balance& b = table.balance;
    out += "\n  Balance: mass in " + numberText(b.massIn) + " kg/s, out " + numberText(b.massOut) + " kg/s\n" +
           "           enthalpy in " + numberText(b.enthalpyIn) + " W, out " + numberText(b.enthalpyOut) + " W\n";
    if (!b.allProductsSet) out += "           (products not set count as nothing)\n";
    return out;
}

}  // namespace vantorel::emulator
