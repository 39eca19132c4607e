// The unit operation's own requests: its name and stream counts, the log,
// parameters (values, what may be set and what is refused), the report
// file, and requests or replies the block cannot hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "served_unit.h"

namespace vantorel::emulator {
namespace {

using testing::Answer;
using testing::ServedUnit;
using testing::TableWriter;

TEST(UnitQueries, AnswerTheNameAndTheStreamCounts) {
    ServedUnit served;
    Answer name = served.expectOk(RequestCode::GetUnitOperationName);
    EXPECT_EQ(name.text(), std::string("Benzene column top"));
    EXPECT_EQ(served.expectOk(RequestCode::GetNumberOfFeeds).reply.int32(), 1);
    EXPECT_EQ(served.expectOk(RequestCode::GetNumberOfProducts).reply.int32(), 2);
}

TEST(LogMessage, KeepsEveryMessageInOrder) {
    ServedUnit served;
    for (const char* message : {"starting", "", "done"}) {
        served.expectOk(RequestCode::LogMessage, testing::textField(message));
    }
    EXPECT_EQ(served.operation().outcome().log, (std::vector<std::string>{"starting", "", "done"}));
}

// --- parameters ---

TEST(GetParameter, AnswersEachKindWithItsTagAndValue) {
    ServedUnit served;
    Answer duty = served.expectOk(RequestCode::GetParameter, testing::textField("heatDuty"));
    EXPECT_EQ(duty.reply.int32(), 0);
    EXPECT_EQ(duty.reply.float64(), 0.0);
    Answer stages = served.expectOk(RequestCode::GetParameter, testing::textField("stages"));
    EXPECT_EQ(stages.reply.int32(), 1);
    EXPECT_EQ(stages.reply.int32(), 12);
    Answer adiabatic = served.expectOk(RequestCode::GetParameter, testing::textField("adiabatic"));
    EXPECT_EQ(adiabatic.reply.int32(), 2);
    EXPECT_EQ(adiabatic.reply.int32(), 1);
    Answer tag = served.expectOk(RequestCode::GetParameter, testing::textField("tag"));
    EXPECT_EQ(tag.reply.int32(), 3);
    EXPECT_EQ(tag.text(), std::string("T-101"));
}

TEST(GetParameter, RefusesAnUnknownNameListingTheParameters) {
    ServedUnit served;
    Answer answer = served.ask(RequestCode::GetParameter, testing::textField("heatduty"));
    EXPECT_EQ(answer.status, 1);
    EXPECT_EQ(answer.failure,
              "unknown parameter \"heatduty\" for getParameter; known: heatDuty, stages, tag, adiabatic");
}

TEST(SetParameter, StoresAValueOfEachKindForGetParameterAndTheOutcome) {
    ServedUnit served;
    served.expectOk(RequestCode::SetParameter, [](TableWriter& w) { w.text("heatDuty").int32(0).float64(-2500.5); });
    served.expectOk(RequestCode::SetParameter, [](TableWriter& w) { w.text("adiabatic").int32(2).int32(0); });
    served.expectOk(RequestCode::SetParameter, [](TableWriter& w) { w.text("tag").int32(3).text("T-102"); });

    Answer duty = served.expectOk(RequestCode::GetParameter, testing::textField("heatDuty"));
    EXPECT_EQ(duty.reply.int32(), 0);
    EXPECT_EQ(duty.reply.float64(), -2500.5);

    const Outcome outcome = served.operation().outcome();
    ASSERT_EQ(outcome.parameters.size(), 4u);
    EXPECT_EQ(outcome.parameters[0].value.real, -2500.5);
    EXPECT_EQ(outcome.parameters[1].value.integer, 12);
    EXPECT_EQ(outcome.parameters[2].value.text, "T-102");
    EXPECT_FALSE(outcome.parameters[3].value.boolean);
}

TEST(SetParameter, AcceptsTheBoundsThemselves) {
    ServedUnit served;
    for (double bound : {-1e6, 1e6})
        served.expectOk(RequestCode::SetParameter,
                        [bound](TableWriter& w) { w.text("heatDuty").int32(0).float64(bound); });
    EXPECT_EQ(served.operation().outcome().parameters[0].value.real, 1e6);
}

struct Refusal {
    const char* what;
    testing::Fields fields;
    std::string text;
};

TEST(SetParameter, RefusesWithTheReasonAndKeepsTheValue) {
    const Refusal refusals[] = {
        {"unknown name", [](TableWriter& w) { w.text("duty").int32(0).float64(1); },
         "unknown parameter \"duty\" for setParameter; known: heatDuty, stages, tag, adiabatic"},
        {"input parameter", [](TableWriter& w) { w.text("stages").int32(1).int32(20); },
         "parameter stages is an input of the unit operation; the script may not set it"},
        {"integer for a real", [](TableWriter& w) { w.text("heatDuty").int32(1).int32(3); },
         "parameter heatDuty is a real number, not an integer: pass a real number such as 1.5"},
        {"real for a text", [](TableWriter& w) { w.text("tag").int32(0).float64(3); },
         "parameter tag is a text, not a real number: pass a string such as \"T-101\""},
        {"text for a boolean", [](TableWriter& w) { w.text("adiabatic").int32(3).text("yes"); },
         "parameter adiabatic is a boolean, not a text: pass %t or %f"},
        {"boolean other than 0 or 1", [](TableWriter& w) { w.text("adiabatic").int32(2).int32(7); },
         "parameter adiabatic: a boolean travels as 0 or 1, not 7"},
        {"above the upper bound", [](TableWriter& w) { w.text("heatDuty").int32(0).float64(2e6); },
         "parameter heatDuty must lie within [-1e+06, 1e+06], not 2e+06"},
        {"below the lower bound", [](TableWriter& w) { w.text("heatDuty").int32(0).float64(-1e7); },
         "parameter heatDuty must lie within [-1e+06, 1e+06], not -1e+07"},
        {"not a number", [](TableWriter& w) { w.text("heatDuty").int32(0).float64(std::nan("")); },
         "parameter heatDuty must lie within [-1e+06, 1e+06], not nan"},
        {"unknown value kind", [](TableWriter& w) { w.text("heatDuty").int32(9); },
         "setParameter: unknown valueKind 9; known: 0 a real number, 1 an integer, 2 a boolean, 3 a text"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        ServedUnit served;
        const std::vector<Parameter> before = served.operation().outcome().parameters;
        Answer answer = served.ask(RequestCode::SetParameter, refusal.fields);
        EXPECT_EQ(answer.status, 1);
        EXPECT_EQ(answer.failure, refusal.text);
        const std::vector<Parameter> after = served.operation().outcome().parameters;
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].value.real, before[i].value.real);
            EXPECT_EQ(after[i].value.integer, before[i].value.integer);
            EXPECT_EQ(after[i].value.boolean, before[i].value.boolean);
            EXPECT_EQ(after[i].value.text, before[i].value.text);
        }
    }
}

TEST(SetParameter, TellsHowToPassAnInteger) {
    Unit unit = testing::smallUnit();
    unit.parameters[1].mode = ParameterMode::output;
    ServedUnit served(unit);
    Answer answer =
        served.ask(RequestCode::SetParameter, [](TableWriter& w) { w.text("stages").int32(0).float64(3); });
    EXPECT_EQ(answer.failure, "parameter stages is an integer, not a real number: pass an integer such as int32(12)");
    served.expectOk(RequestCode::SetParameter, [](TableWriter& w) { w.text("stages").int32(1).int32(3); });
    EXPECT_EQ(served.operation().outcome().parameters[1].value.integer, 3);
    Answer outside =
        served.ask(RequestCode::SetParameter, [](TableWriter& w) { w.text("stages").int32(1).int32(61); });
    EXPECT_EQ(outside.failure, "parameter stages must lie within [1, 60], not 61");
}

// --- report ---

TEST(SetReport, ReadsTheReportFileIntoLinesWithoutTheirLineEnds) {
    ServedUnit served;
    served.directory().write("Report.txt", "Column top\r\n\r\nreflux ratio 2.5\r\ntab\tand lone\rCR\r\n");
    served.expectOk(RequestCode::SetReport, testing::textField("Summary"));
    const Report report = served.operation().outcome().report;
    EXPECT_TRUE(report.set);
    EXPECT_EQ(report.title, "Summary");
    EXPECT_EQ(report.lines,
              (std::vector<std::string>{"Column top", "", "reflux ratio 2.5", "tab\tand lone\rCR"}));
}

TEST(SetReport, ReadsALastLineWithoutLineEndAndAnEmptyFile) {
    ServedUnit served;
    served.directory().write("Report.txt", "one\r\ntwo");
    served.expectOk(RequestCode::SetReport, testing::textField("First"));
    EXPECT_EQ(served.operation().outcome().report.lines, (std::vector<std::string>{"one", "two"}));

    served.directory().write("Report.txt", "");
    served.expectOk(RequestCode::SetReport, testing::textField("Second"));
    const Report report = served.operation().outcome().report;
    EXPECT_EQ(report.title, "Second");
    EXPECT_TRUE(report.lines.empty());
}

TEST(SetReport, RefusesAMissingFileAndKeepsTheEarlierReport) {
    ServedUnit served;
    Answer missing = served.ask(RequestCode::SetReport, testing::textField("None"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.failure.find("Report.txt"), std::string::npos) << missing.failure;
    EXPECT_FALSE(served.operation().outcome().report.set);

    served.directory().write("Report.txt", "kept\r\n");
    served.expectOk(RequestCode::SetReport, testing::textField("Kept"));
    served.directory().remove("Report.txt");
    EXPECT_EQ(served.ask(RequestCode::SetReport, testing::textField("Gone")).status, 1);
    EXPECT_EQ(served.operation().outcome().report.title, "Kept");
}

// --- what the block cannot hold ---

TEST(Requests, AnUnknownCodeIsRefused) {
    ServedUnit served;
    Answer answer = served.ask(static_cast<RequestCode>(99));
    EXPECT_EQ(answer.status, 1);
    EXPECT_EQ(answer.failure, "unknown request code 99; the unit operation answers 1 to 18");
}

TEST(Requests, ARequestRunningPastTheBlockIsRefused) {
    ServedUnit served;
    // The property name fills the block to its end, leaving no room for its NUL.
    const std::string name(200, 't');
    Answer answer = served.ask(
        RequestCode::GetFeedProp, [&name](TableWriter& w) { w.int32(1).raw(name.data(), name.size()); },
        8 + name.size());
    EXPECT_EQ(answer.status, 1);
    EXPECT_EQ(answer.failure, "the getFeedProp request runs past the end of the shared memory block");
}

TEST(Replies, AReplyLargerThanTheBlockBecomesAFailureInsideIt) {
    // A two-phase equilibrium reply takes 80 bytes; its request 57.
    constexpr std::size_t kBlock = 72;
    constexpr std::size_t kBeyond = 16;
    ServedUnit served;
    served.write(RequestCode::GetEquilibrium,
                 testing::flashFields(testing::kEquimolar, {"temperature", testing::kTwoPhaseTemperature},
                                    {"pressure", testing::kAtmosphere}),
                 kBlock + kBeyond);
    Answer answer = served.answer(kBlock);
    EXPECT_EQ(answer.status, 1);
    EXPECT_EQ(answer.failure, "the reply does not fit in the shared memory block");
    const std::vector<std::byte>& bytes = served.block();
    EXPECT_TRUE(std::all_of(bytes.begin() + kBlock, bytes.end(), [](std::byte b) { return b == std::byte{0xEE}; }))
        << "the reply was written past the block";
}

// An answer that throws (a decoded request that lacks the fields of its
// complete layout, which the decoder never hands on) is caught, and the
// script gets a failure saying so.
TEST(Requests, AnAnswerThatThrowsBecomesAnInternalFailure) {
    ServedUnit served;
    hostend::DecodedRequest lacking;
    lacking.code = static_cast<std::int32_t>(RequestCode::SetProduct);
    lacking.length = kPayloadOffset;
    lacking.complete = true;
    std::vector<std::byte> block(64, std::byte{0xEE});
    served.operation().respond(std::span(block).first(kPayloadOffset), lacking, block);
    std::int32_t status = 0;
    ASSERT_TRUE(readReplyStatus(block.data(), block.size(), status));
    EXPECT_EQ(status, kReplyFailed);
    std::string failure;
    ReplyReader(block.data(), block.size()).text(failure);
    EXPECT_EQ(failure, "the unit operation could not answer (internal error)");
    EXPECT_FALSE(served.operation().outcome().products[0].state.has_value());
}

TEST(Replies, AFailureTextLongerThanTheBlockIsCutToFit) {
    ServedUnit served;
    Answer answer = served.ask(RequestCode::GetParameter, testing::textField("x"), 16);
    EXPECT_EQ(answer.status, 1);
    EXPECT_EQ(answer.failure, "unknown par");
}

}  // namespace
}  // namespace vantorel::emulator
