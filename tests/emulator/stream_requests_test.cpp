// Feeds, equilibrium states and products: the feed's properties, the
// equilibrium reply's layout and balances, the properties of an equilibrium
// state against those of its phases, the pairs of conditions a flash takes, and what
// setProduct leaves in the outcome.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "model/compound_database.h"
#include "model/liquid_liquid.h"
#include "model/model_choice.h"
#include "served_unit.h"

namespace vantorel::emulator {
namespace {

using testing::Answer;
using testing::Equilibrium;
using testing::kAtmosphere;
using testing::kEquimolar;
using testing::kTwoPhaseTemperature;
using testing::ServedUnit;
using testing::TableWriter;
using testing::Condition;
using testing::flashFields;

const Condition kTemperature{"temperature", kTwoPhaseTemperature};
const Condition kPressure{"pressure", kAtmosphere};

constexpr std::int32_t kVaporPosition = 1;   // in the small unit's {Vapor, Liquid}
constexpr std::int32_t kLiquidPosition = 2;

double sum(const std::vector<double>& values) { return std::accumulate(values.begin(), values.end(), 0.0); }

Equilibrium equilibriumAt(ServedUnit& served, std::vector<double> z, Condition first, Condition second) {
    Answer answer = served.expectOk(RequestCode::GetEquilibrium, flashFields(z, first, second));
    return answer.ok() ? testing::readEquilibrium(answer, z.size()) : Equilibrium{};
}

double equilibriumProperty(ServedUnit& served, const char* property, std::vector<double> z, Condition first,
                           Condition second) {
    const testing::Fields state = flashFields(z, first, second);
    Answer answer = served.expectOk(RequestCode::GetEquilibriumProperty, [&](TableWriter& w) {
        state(w);
        w.text(property);
    });
    return answer.reply.float64();
}

// A scalar property of one phase of the equilibrium, asked of getSinglePhaseProperty.
double phaseProperty(ServedUnit& served, const char* property, const Equilibrium& e, std::size_t phase) {
    const std::vector<double> x{e.fraction(0, phase), e.fraction(1, phase)};
    const char* label = e.positions[phase] == kVaporPosition ? "Vapor" : "Liquid";
    Answer answer = served.expectOk(RequestCode::GetSinglePhaseProperty, [&](TableWriter& w) {
        w.float64(e.temperature).float64(e.pressure).float64s(x.data(), x.size()).text(property).text(label);
    });
    EXPECT_EQ(answer.reply.int32(), 0);
    return answer.reply.float64();
}

// The phases' property weighted by their amounts.
double wholeFromPhases(ServedUnit& served, const char* property, const Equilibrium& e) {
    double whole = 0.0;
    for (std::size_t p = 0; p < e.positions.size(); ++p) whole += e.amounts[p] * phaseProperty(served, property, e, p);
    return whole;
}

// --- feeds ---

testing::Fields feedProperty(std::int32_t feed, const char* property) {
    return [=](TableWriter& w) { w.int32(feed).text(property); };
}

struct FeedValue {
    const char* property;
    std::int32_t valueShape;
    std::vector<double> values;
};

TEST(GetFeedProp, AnswersTheFeedsStateScalarOrPerCompound) {
    const FeedValue cases[] = {
        {"temperature", 0, {kTwoPhaseTemperature}},
        {"pressure", 0, {kAtmosphere}},
        {"totalFlow", 0, {10.0}},
        {"flow", 1, {5.0, 5.0}},
        {"fraction", 1, {0.5, 0.5}},
    };
    ServedUnit served;
    for (const FeedValue& c : cases) {
        SCOPED_TRACE(c.property);
        Answer answer = served.expectOk(RequestCode::GetFeedProp, feedProperty(1, c.property));
        EXPECT_EQ(answer.reply.int32(), c.valueShape);
        EXPECT_EQ(answer.doubles(c.values.size()), c.values);
    }
}

TEST(GetFeedProp, FlowsFollowTheFeedsComposition) {
    Unit unit = testing::smallUnit();
    unit.feeds[0].flow = 4.0;
    unit.feeds[0].composition = {0.25, 0.75};
    ServedUnit served(unit);
    Answer answer = served.expectOk(RequestCode::GetFeedProp, feedProperty(1, "flow"));
    EXPECT_EQ(answer.reply.int32(), 1);
    EXPECT_EQ(answer.doubles(2), (std::vector<double>{1.0, 3.0}));
}

TEST(GetFeedProp, VaporFractionAndEnthalpyAreThoseOfTheFeedsEquilibrium) {
    ServedUnit served;
    Answer flashed = served.expectOk(RequestCode::GetFeedEquilibrium, [](TableWriter& w) { w.int32(1); });
    const Equilibrium feed = testing::readEquilibrium(flashed, 2);
    ASSERT_EQ(feed.positions.size(), 2u);

    Answer fraction = served.expectOk(RequestCode::GetFeedProp, feedProperty(1, "vaporFraction"));
    EXPECT_EQ(fraction.reply.int32(), 0);
    const double vaporFraction = fraction.reply.float64();
    EXPECT_GT(vaporFraction, 0.0);
    EXPECT_LT(vaporFraction, 1.0);
    EXPECT_DOUBLE_EQ(vaporFraction, feed.amounts[0]);

    Answer enthalpy = served.expectOk(RequestCode::GetFeedProp, feedProperty(1, "enthalpy"));
    EXPECT_EQ(enthalpy.reply.int32(), 0);
    const double feedEnthalpy = enthalpy.reply.float64();
    EXPECT_NEAR(feedEnthalpy, wholeFromPhases(served, "enthalpy", feed), 1e-6);
}

TEST(GetFeedProp, RefusesAFeedOutsideTheUnitsAndAnUnknownName) {
    ServedUnit served;
    for (std::int32_t index : {0, 2, -1}) {
        Answer answer = served.ask(RequestCode::GetFeedProp, feedProperty(index, "pressure"));
        EXPECT_EQ(answer.status, 1);
        EXPECT_EQ(answer.failure, "feed " + std::to_string(index) +
                                      " does not exist: the unit operation has 1 feed, numbered from 1");
    }
    Answer equilibrium = served.ask(RequestCode::GetFeedEquilibrium, [](TableWriter& w) { w.int32(3); });
    EXPECT_EQ(equilibrium.failure, "feed 3 does not exist: the unit operation has 1 feed, numbered from 1");

    Answer unknown = served.ask(RequestCode::GetFeedProp, feedProperty(1, "entalpy"));
    EXPECT_EQ(unknown.failure,
              "unknown property \"entalpy\" for getFeedProp; known: temperature, pressure, totalFlow, flow, fraction, "
              "enthalpy, vaporFraction");
}

// --- the equilibrium reply ---

TEST(GetFeedEquilibrium, SplitsTheTwoPhaseFeedVapourFirstCompoundByCompound) {
    ServedUnit served;
    Answer answer = served.expectOk(RequestCode::GetFeedEquilibrium, [](TableWriter& w) { w.int32(1); });
    const Equilibrium e = testing::readEquilibrium(answer, 2);
    ASSERT_EQ(e.positions, (std::vector<std::int32_t>{kVaporPosition, kLiquidPosition}));
    EXPECT_NEAR(sum(e.amounts), 1.0, 1e-12);
    for (std::size_t p = 0; p < 2; ++p) EXPECT_NEAR(e.fraction(0, p) + e.fraction(1, p), 1.0, 1e-12);
    for (std::size_t c = 0; c < 2; ++c)
        EXPECT_NEAR(e.amounts[0] * e.fraction(c, 0) + e.amounts[1] * e.fraction(c, 1), kEquimolar[c], 1e-9)
            << "compound " << c + 1 << " is not conserved";
    // Benzene, the lighter, gathers in the vapour.
    EXPECT_GT(e.fraction(0, 0), 0.5);
    EXPECT_LT(e.fraction(0, 1), 0.5);
    EXPECT_EQ(e.temperature, kTwoPhaseTemperature);
    EXPECT_EQ(e.pressure, kAtmosphere);
}

TEST(GetEquilibrium, AtTheFeedsStateRepeatsGetFeedEquilibrium) {
    ServedUnit served;
    Answer feed = served.expectOk(RequestCode::GetFeedEquilibrium, [](TableWriter& w) { w.int32(1); });
    const Equilibrium fromFeed = testing::readEquilibrium(feed, 2);
    const Equilibrium fromState = equilibriumAt(served, kEquimolar, kTemperature, kPressure);
    EXPECT_EQ(fromState.positions, fromFeed.positions);
    EXPECT_EQ(fromState.amounts, fromFeed.amounts);
    EXPECT_EQ(fromState.compositions, fromFeed.compositions);
}

TEST(GetEquilibrium, TakesTheConditionsInEitherOrder) {
    ServedUnit served;
    const Equilibrium tp = equilibriumAt(served, kEquimolar, kTemperature, kPressure);
    const Equilibrium pt = equilibriumAt(served, kEquimolar, kPressure, kTemperature);
    EXPECT_EQ(pt.positions, tp.positions);
    EXPECT_EQ(pt.amounts, tp.amounts);
    EXPECT_EQ(pt.compositions, tp.compositions);
}

TEST(GetEquilibrium, PositionsFollowTheOrderAndLabelsTheScriptDeclared) {
    Unit unit = testing::smallUnit();
    unit.phases = {"aqueous", "L", "V"};
    unit.vaporPhase = "V";
    unit.liquidPhase = "L";
    ServedUnit served(unit);
    const Equilibrium e = equilibriumAt(served, kEquimolar, kTemperature, kPressure);
    EXPECT_EQ(e.positions, (std::vector<std::int32_t>{3, 2}));
    EXPECT_GT(e.fraction(0, 0), e.fraction(0, 1)) << "the vapour is no longer first";
}

TEST(GetEquilibrium, RefusesAPresentPhaseTheScriptDidNotDeclare) {
    Unit unit = testing::smallUnit();
    unit.phases = {"Vapor"};
    ServedUnit served(unit);
    Answer twoPhase = served.ask(RequestCode::GetEquilibrium, flashFields(kEquimolar, kTemperature, kPressure));
    EXPECT_EQ(twoPhase.status, 1);
    EXPECT_EQ(twoPhase.failure, "the liquid phase \"Liquid\" is not among the phases the script declared: Vapor");
    // A vapour alone needs no liquid label.
    const Equilibrium hot = equilibriumAt(served, kEquimolar, {"temperature", 450.0}, kPressure);
    EXPECT_EQ(hot.positions, std::vector<std::int32_t>{1});
}

struct OnePhaseState {
    const char* what;
    Condition first, second;
    std::int32_t position;
};

TEST(GetEquilibrium, ReportsOnlyThePhasePresentOutsideTheTwoPhaseRegion) {
    const OnePhaseState states[] = {
        {"subcooled liquid", {"temperature", 300.0}, kPressure, kLiquidPosition},
        {"superheated vapour", {"temperature", 450.0}, kPressure, kVaporPosition},
    };
    ServedUnit served;
    for (const OnePhaseState& s : states) {
        SCOPED_TRACE(s.what);
        const Equilibrium e = equilibriumAt(served, {0.3, 0.7}, s.first, s.second);
        EXPECT_EQ(e.positions, std::vector<std::int32_t>{s.position});
        EXPECT_EQ(e.amounts, std::vector<double>{1.0});
        ASSERT_EQ(e.compositions.size(), 2u);
        EXPECT_NEAR(e.compositions[0], 0.3, 1e-12);
        EXPECT_NEAR(e.compositions[1], 0.7, 1e-12);
    }
}

TEST(GetEquilibrium, ReportsTheIncipientPhaseOfZeroAmountAtTheEdgesOfTheTwoPhaseRegion) {
    // Vapour first, then liquid; the feed's phase has the feed's composition,
    // the first bubble (or drop) is richer (poorer) in the lighter benzene.
    const struct {
        const char* what;
        Condition first, second;
        double vapourAmount;
    } states[] = {
        {"bubble point at a pressure", kPressure, {"vaporFraction", 0.0}, 0.0},
        {"dew point at a pressure", {"vaporFraction", 1.0}, kPressure, 1.0},
        {"bubble point at a temperature", kTemperature, {"vaporFraction", 0.0}, 0.0},
        {"dew point at a temperature", kTemperature, {"vaporFraction", 1.0}, 1.0},
    };
    ServedUnit served;
    for (const auto& s : states) {
        SCOPED_TRACE(s.what);
        const Equilibrium e = equilibriumAt(served, {0.3, 0.7}, s.first, s.second);
        EXPECT_EQ(e.positions, (std::vector<std::int32_t>{kVaporPosition, kLiquidPosition}));
        EXPECT_EQ(e.amounts, (std::vector<double>{s.vapourAmount, 1.0 - s.vapourAmount}));
        ASSERT_EQ(e.compositions.size(), 4u);  // benzene in vapour, in liquid; toluene in vapour, in liquid
        const bool bubble = s.vapourAmount == 0.0;
        EXPECT_NEAR(e.compositions[bubble ? 1 : 0], 0.3, 1e-12);
        EXPECT_GT(e.compositions[0], e.compositions[1]);
        EXPECT_NEAR(e.compositions[0] + e.compositions[2], 1.0, 1e-12);
    }
}

TEST(GetEquilibrium, AUnitThatNamesASecondLiquidGetsItFromEveryFlash) {
    // Benzene and water under UNIFAC at one atmosphere: two liquids below
    // their heteroazeotrope (342.38 K), vapour and the water-rich liquid
    // above it, all three at it (its bubble point, and an enthalpy between
    // the two liquids' and the vapour and liquid's); without liquid2Phase
    // the liquid that splits is refused.
    Unit unit = testing::smallUnit();
    unit.compounds = {"benzene", "water"};
    unit.phases = {"Vapor", "Liquid", "Liquid2"};
    unit.liquid2Phase = "Liquid2";
    model::ModelChoice choice;
    choice.model = "unifac";
    const std::vector<model::Compound> compounds{*model::findCompound("benzene"), *model::findCompound("water")};
    const model::Mixture mixture = model::chooseMixture(compounds, choice)->mixture;
    ServedUnit served(unit, mixture);
    const std::vector<double> z{0.5, 0.5};
    const Equilibrium cold = equilibriumAt(served, z, {"temperature", 330.0}, kPressure);
    EXPECT_EQ(cold.positions, (std::vector<std::int32_t>{2, 3}));
    ASSERT_EQ(cold.amounts.size(), 2u);
    EXPECT_NEAR(sum(cold.amounts), 1.0, 1e-12);
    EXPECT_LT(cold.fraction(0, 0), 0.01);  // the first liquid is the water-rich one
    EXPECT_GT(cold.fraction(0, 1), 0.99);
    const Equilibrium warm = equilibriumAt(served, z, {"temperature", 345.0}, kPressure);
    EXPECT_EQ(warm.positions, (std::vector<std::int32_t>{1, 2}));
    // Boiling: 342.40 K with 70.2 % benzene in the vapour (Horsley 1973,
    // model/README.md).
    const Equilibrium boiling = equilibriumAt(served, z, kPressure, {"vaporFraction", 0.0});
    EXPECT_EQ(boiling.positions, (std::vector<std::int32_t>{1, 2, 3}));
    ASSERT_EQ(boiling.amounts.size(), 3u);
    EXPECT_EQ(boiling.amounts[0], 0.0);
    EXPECT_NEAR(boiling.temperature, 342.40, 0.5);
    EXPECT_NEAR(boiling.fraction(0, 0), 0.702, 0.01);
    const double below = model::flashTPWithTwoLiquids(mixture, 342.0, kAtmosphere, z)->molarEnthalpy;
    const double above = model::flashTPWithTwoLiquids(mixture, 343.0, kAtmosphere, z)->molarEnthalpy;
    const Equilibrium onIt = equilibriumAt(served, z, kPressure, {"enthalpy", 0.5 * (below + above)});
    EXPECT_EQ(onIt.positions, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_NEAR(onIt.temperature, boiling.temperature, 1e-6);
    // The second liquid's properties are asked by its label, as a liquid's.
    Answer density = served.expectOk(RequestCode::GetSinglePhaseProperty, [&](TableWriter& w) {
        const std::vector<double> x{cold.fraction(0, 1), cold.fraction(1, 1)};
        w.float64(330.0).float64(kAtmosphere).float64s(x.data(), x.size()).text("density").text("Liquid2");
    });
    EXPECT_EQ(density.reply.int32(), 0);                 // one value
    EXPECT_NEAR(density.reply.float64(), 10.5e3, 0.5e3);  // benzene, mol/m3

    unit.liquid2Phase.clear();
    ServedUnit plain(unit, mixture);
    const Answer refused = plain.ask(RequestCode::GetEquilibrium, flashFields(z, {"temperature", 330.0}, kPressure));
    EXPECT_NE(refused.failure.find("splits into two liquids"), std::string::npos) << refused.failure;
}

TEST(GetEquilibrium, BubbleAndDewPointsLieAroundTheTwoPhaseState) {
    ServedUnit served;
    const Equilibrium bubble = equilibriumAt(served, kEquimolar, kPressure, {"vaporFraction", 0.0});
    const Equilibrium dew = equilibriumAt(served, kEquimolar, kPressure, {"vaporFraction", 1.0});
    EXPECT_LT(bubble.temperature, kTwoPhaseTemperature);
    EXPECT_GT(dew.temperature, kTwoPhaseTemperature);
    EXPECT_EQ(bubble.pressure, kAtmosphere);
    // Half a kelvin either side of each lies the one-phase state and the two-phase one.
    const auto phasesAt = [&](double t) {
        return equilibriumAt(served, kEquimolar, {"temperature", t}, kPressure).positions.size();
    };
    EXPECT_EQ(phasesAt(bubble.temperature - 0.5), 1u);
    EXPECT_EQ(phasesAt(bubble.temperature + 0.5), 2u);
    EXPECT_EQ(phasesAt(dew.temperature - 0.5), 2u);
    EXPECT_EQ(phasesAt(dew.temperature + 0.5), 1u);
}

TEST(GetEquilibrium, AtItsOwnBubbleOrDewTemperatureTheAmountsAreThoseOfTheEdgeNotTheSolversRounding) {
    // As at the edge itself: all of the feed in one phase, any other (incipient) of amount 0.
    const double edges[] = {0.0, 1.0};
    ServedUnit served;
    for (const double vapour : edges) {
        SCOPED_TRACE(vapour);
        const double t = equilibriumAt(served, kEquimolar, kPressure, {"vaporFraction", vapour}).temperature;
        const Equilibrium e = equilibriumAt(served, kEquimolar, {"temperature", t}, kPressure);
        ASSERT_FALSE(e.amounts.empty());
        for (const double amount : e.amounts) EXPECT_TRUE(amount == 0.0 || amount == 1.0) << amount;
        EXPECT_EQ(equilibriumProperty(served, "vaporFraction", kEquimolar, {"temperature", t}, kPressure), vapour);
    }
}

TEST(GetEquilibrium, AnAdiabaticFlashReturnsToTheStateWhoseEnthalpyItIsGiven) {
    ServedUnit served;
    const double enthalpy = equilibriumProperty(served, "enthalpy", kEquimolar, kTemperature, kPressure);
    const Equilibrium tp = equilibriumAt(served, kEquimolar, kTemperature, kPressure);
    const Equilibrium ph = equilibriumAt(served, kEquimolar, {"enthalpy", enthalpy}, kPressure);
    EXPECT_NEAR(ph.temperature, kTwoPhaseTemperature, 1e-6);
    ASSERT_EQ(ph.amounts.size(), 2u);
    EXPECT_NEAR(ph.amounts[0], tp.amounts[0], 1e-8);
}

// --- properties of an equilibrium state ---

TEST(GetEquilibriumProperty, AgreesWithTheEquilibriumAndItsPhases) {
    ServedUnit served;
    const Equilibrium e = equilibriumAt(served, kEquimolar, kTemperature, kPressure);
    ASSERT_EQ(e.positions.size(), 2u);
    const auto property = [&](const char* name) {
        return equilibriumProperty(served, name, kEquimolar, kTemperature, kPressure);
    };
    EXPECT_EQ(property("temperature"), e.temperature);
    EXPECT_EQ(property("pressure"), e.pressure);
    EXPECT_DOUBLE_EQ(property("vaporFraction"), e.amounts[0]);
    EXPECT_NEAR(property("enthalpy"), wholeFromPhases(served, "enthalpy", e), 1e-6);
    EXPECT_NEAR(property("entropy"), wholeFromPhases(served, "entropy", e), 1e-9);
}

TEST(GetEquilibriumProperty, OfAVapourFractionStateAnswersTheTemperatureFound) {
    ServedUnit served;
    const Equilibrium e = equilibriumAt(served, kEquimolar, kPressure, {"vaporFraction", 0.4});
    EXPECT_NEAR(e.amounts[0], 0.4, 1e-12);
    EXPECT_EQ(equilibriumProperty(served, "temperature", kEquimolar, kPressure, {"vaporFraction", 0.4}),
              e.temperature);
}

TEST(GetEquilibriumProperty, RefusesAnUnknownProperty) {
    ServedUnit served;
    const testing::Fields state = flashFields(kEquimolar, kTemperature, kPressure);
    Answer answer = served.ask(RequestCode::GetEquilibriumProperty, [&](TableWriter& w) {
        state(w);
        w.text("density");
    });
    EXPECT_EQ(answer.failure,
              "unknown property \"density\" for getEquilibriumProperty; known: temperature, pressure, enthalpy, "
              "entropy, vaporFraction");
}

// --- conditions and compositions the model cannot take ---

const std::string kSolvedPairs =
    "the pairs solved (in either order) are temperature with pressure, pressure with enthalpy, temperature with "
    "vaporFraction and pressure with vaporFraction";

struct Unsolved {
    Condition first, second;
    std::string text;
};

TEST(GetEquilibrium, RefusesPairsTheModelDoesNotSolveSayingWhichItDoes) {
    const Unsolved cases[] = {
        {{"enthalpy", -1000.0}, {"vaporFraction", 0.5}, "no flash for enthalpy with vaporFraction in getEquilibrium"},
        {kTemperature, {"enthalpy", 0.0}, "no flash for temperature with enthalpy in getEquilibrium"},
        {kTemperature, kTemperature, "the flash variable temperature is given twice for getEquilibrium"},
        {{"Temperature", 300.0}, kPressure,
         "unknown flash variable \"Temperature\" for getEquilibrium; known: temperature, pressure, enthalpy, "
         "vaporFraction"},
        {kPressure, {"entropy", 10.0},
         "unknown flash variable \"entropy\" for getEquilibrium; known: temperature, pressure, enthalpy, "
         "vaporFraction"},
    };
    ServedUnit served;
    for (const Unsolved& c : cases) {
        SCOPED_TRACE(c.first.name + " with " + c.second.name);
        Answer answer = served.ask(RequestCode::GetEquilibrium, flashFields(kEquimolar, c.first, c.second));
        EXPECT_EQ(answer.status, 1);
        EXPECT_EQ(answer.failure, c.text + "; " + kSolvedPairs);
    }
}

struct BadState {
    std::vector<double> composition;
    Condition first, second;
    std::string text;
};

TEST(GetEquilibrium, PassesOnTheModelsRefusalOfAState) {
    const BadState cases[] = {
        {{0.7, 0.7}, kTemperature, kPressure, "TP flash: the mole fractions sum to 1.4, not 1"},
        {{-0.5, 1.5}, kTemperature, kPressure, "TP flash: mole fraction 1 must be a number from 0 to 1, not -0.5"},
        {kEquimolar, {"temperature", -5.0}, kPressure,
         "TP flash: the temperature must be a positive number of kelvin, not -5"},
        {kEquimolar, kPressure, {"vaporFraction", 1.5},
         "P-vapour fraction flash: the vapour fraction must lie between 0 and 1, not 1.5"},
    };
    ServedUnit served;
    for (const BadState& c : cases) {
        SCOPED_TRACE(c.text);
        Answer answer = served.ask(RequestCode::GetEquilibrium, flashFields(c.composition, c.first, c.second));
        EXPECT_EQ(answer.status, 1);
        EXPECT_EQ(answer.failure, c.text);
    }
}

// --- products ---

Answer setProduct(ServedUnit& served, std::int32_t index, double flow, std::vector<double> z, Condition first,
                  Condition second) {
    const testing::Fields state = flashFields(z, first, second);
    return served.ask(RequestCode::SetProduct, [&](TableWriter& w) {
        w.int32(index).float64(flow).float64s(z.data(), z.size()).float64(first.value).float64(second.value);
        w.text(first.name).text(second.name);
    });
}

TEST(SetProduct, LeavesTheProductsFlashedStateInTheOutcome) {
    ServedUnit served;
    const std::vector<double> z{0.6, 0.4};
    const Condition half{"vaporFraction", 0.5};
    Answer answer = setProduct(served, 2, 4.5, z, kPressure, half);
    ASSERT_EQ(answer.status, 0) << answer.failure;

    const Outcome outcome = served.operation().outcome();
    ASSERT_EQ(outcome.products.size(), 2u);
    EXPECT_EQ(outcome.products[0].name, "overhead vapour");
    EXPECT_FALSE(outcome.products[0].state.has_value());
    EXPECT_EQ(outcome.products[1].name, "bottoms liquid");
    ASSERT_TRUE(outcome.products[1].state.has_value());
    const ProductState& p = *outcome.products[1].state;
    EXPECT_EQ(p.flow, 4.5);
    EXPECT_EQ(p.composition, z);
    EXPECT_EQ(p.pressure, kAtmosphere);
    EXPECT_NEAR(p.vaporFraction, 0.5, 1e-12);
    EXPECT_EQ(p.temperature, equilibriumProperty(served, "temperature", z, kPressure, half));
    EXPECT_EQ(p.enthalpy, equilibriumProperty(served, "enthalpy", z, kPressure, half));
}

TEST(SetProduct, ALaterSetReplacesTheState) {
    ServedUnit served;
    ASSERT_EQ(setProduct(served, 1, 1.0, kEquimolar, kTemperature, kPressure).status, 0);
    ASSERT_EQ(setProduct(served, 1, 2.0, kEquimolar, {"temperature", 450.0}, kPressure).status, 0);
    const ProductState p = *served.operation().outcome().products[0].state;
    EXPECT_EQ(p.flow, 2.0);
    EXPECT_EQ(p.temperature, 450.0);
    EXPECT_EQ(p.vaporFraction, 1.0);
}

struct ProductRefusal {
    const char* what;
    std::int32_t index;
    double flow;
    std::vector<double> composition;
    Condition first, second;
    std::string text;
};

TEST(SetProduct, RefusesAndLeavesTheProductUnset) {
    const ProductRefusal cases[] = {
        {"index 0", 0, 1.0, kEquimolar, kTemperature, kPressure,
         "product 0 does not exist: the unit operation has 2 products, numbered from 1"},
        {"index past the last", 3, 1.0, kEquimolar, kTemperature, kPressure,
         "product 3 does not exist: the unit operation has 2 products, numbered from 1"},
        {"negative flow", 1, -1.0, kEquimolar, kTemperature, kPressure,
         "product 1: the flow must be a number of mol/s from 0 up, not -1"},
        {"unsolved pair", 1, 1.0, kEquimolar, kTemperature, {"enthalpy", 0.0},
         "product 1: no flash for temperature with enthalpy in setProduct; " + kSolvedPairs},
        {"bad composition", 1, 1.0, {0.2, 0.2}, kTemperature, kPressure,
         "product 1: TP flash: the mole fractions sum to 0.4, not 1"},
    };
    for (const ProductRefusal& c : cases) {
        SCOPED_TRACE(c.what);
        ServedUnit served;
        Answer answer = setProduct(served, c.index, c.flow, c.composition, c.first, c.second);
        EXPECT_EQ(answer.status, 1);
        EXPECT_EQ(answer.failure, c.text);
        for (const Product& product : served.operation().outcome().products) EXPECT_FALSE(product.state.has_value());
    }
}

}  // namespace
}  // namespace vantorel::emulator
