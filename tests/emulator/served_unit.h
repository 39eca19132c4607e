// The modelled unit operation served by the real block server on a fake
// host (tests/common/fake_host.h): each request is written into the block
// with the gateway's writer, held against the table of requests, served
// (decoded, answered, signalled) on the test's thread, and its reply read
// back with the gateway's reader.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "emulator/unit_operation.h"
#include "hostend/block_server.h"
#include "protocol/block_io.h"
#include "tests/common/fake_host.h"
#include "tests/common/table_writer.h"
#include "tests/common/temp_dir.h"

namespace vantorel::emulator::testing {

inline constexpr double kAtmosphere = 101325.0;
// Benzene and toluene, half and half, boil between about 365 K and 371 K
// at one atmosphere.
inline constexpr double kTwoPhaseTemperature = 368.0;
inline const std::vector<double> kEquimolar{0.5, 0.5};

// Benzene and toluene, phases {Vapor, Liquid}, one two-phase feed, two
// products, and a parameter of each kind.
inline Unit smallUnit() {
    Unit unit;
    unit.name = "Benzene column top";
    unit.compounds = {"benzene", "toluene"};
    unit.phases = {"Vapor", "Liquid"};
    unit.feeds = {{"reflux drum feed", kTwoPhaseTemperature, kAtmosphere, 10.0, kEquimolar}};
    unit.products = {"overhead vapour", "bottoms liquid"};
    ParameterValue duty, stages, tag, adiabatic;
    duty.kind = ParameterKind::real;
    stages.kind = ParameterKind::integer;
    stages.integer = 12;
    tag.kind = ParameterKind::text;
    tag.text = "T-101";
    adiabatic.kind = ParameterKind::boolean;
    adiabatic.boolean = true;
    unit.parameters = {
        {"heatDuty", duty, "W", -1e6, 1e6, ParameterMode::output},
        {"stages", stages, "", 1, 60, ParameterMode::input},
        {"tag", tag, "", std::nullopt, std::nullopt, ParameterMode::output},
        {"adiabatic", adiabatic, "", std::nullopt, std::nullopt, ParameterMode::output},
    };
    return unit;
}

inline model::Mixture mixtureOf(const std::vector<std::string>& compounds) {
    auto mixture = model::Mixture::fromBuiltIn(compounds);
    if (!mixture) {
        ADD_FAILURE() << mixture.error();
        return model::Mixture::ideal({});
    }
    return mixture.value();
}

// A reply as the gateway sees it: its status, and a reader at its payload
// (valid until the next request).
struct Answer {
    std::int32_t status = -1;
    std::string failure;  // the text of a failed reply
    ReplyReader reply;

    bool ok() const { return status == kReplyOk; }

    std::vector<double> doubles(std::size_t count) {
        std::vector<double> values(count);
        reply.float64s(count).copyTo(values.data());
        return values;
    }
    std::string text() {
        std::string value;
        reply.text(value);
        return value;
    }
    std::vector<std::string> texts(std::size_t count) {
        std::vector<std::string> values;
        for (std::size_t i = 0; i < count; ++i) {
            std::string text;
            reply.text(text);
            values.push_back(std::move(text));
        }
        return values;
    }
};

// A getFeedEquilibrium or getEquilibrium reply, field by field.
struct Equilibrium {
    std::vector<std::int32_t> positions;
    std::vector<double> amounts;
    std::vector<double> compositions;  // compound by compound, each in every phase
    double temperature = 0;
    double pressure = 0;

    // The mole fraction of compound c (from 0) in the reported phase p (from 0).
    double fraction(std::size_t c, std::size_t p) const { return compositions[c * positions.size() + p]; }
};

inline Equilibrium readEquilibrium(Answer& answer, std::size_t compounds) {
    Equilibrium e;
    const std::int32_t count = answer.reply.int32();
    for (std::int32_t i = 0; i < count && answer.reply.ok(); ++i) e.positions.push_back(answer.reply.int32());
    e.amounts = answer.doubles(e.positions.size());
    e.compositions = answer.doubles(e.positions.size() * compounds);
    e.temperature = answer.reply.float64();
    e.pressure = answer.reply.float64();
    EXPECT_TRUE(answer.reply.ok()) << "the equilibrium reply runs past the block";
    return e;
}

using vantorel::testing::TableWriter;
using Fields = std::function<void(TableWriter&)>;

// The fields of a request that carries one text.
inline Fields textField(std::string text) {
    return [text = std::move(text)](TableWriter& w) { w.text(text); };
}

// A flash condition: a flash variable and its value. Requests carry both
// values, then both names.
struct Condition {
    std::string name;
    double value;
};

inline Fields flashFields(std::vector<double> composition, Condition first, Condition second) {
    return [=](TableWriter& w) {
        w.float64s(composition.data(), composition.size())
            .float64(first.value)
            .float64(second.value)
            .text(first.name)
            .text(second.name);
    };
}

class ServedUnit {
public:
    explicit ServedUnit(Unit unit = smallUnit()) : ServedUnit(unit, mixtureOf(unit.compounds)) {}
    // The unit served with a mixture of another model.
    ServedUnit(Unit unit, model::Mixture mixture)
        : operation_(unit, std::move(mixture), directory_.file("")), compounds_(unit.compounds.size()) {}

    // Answers one request in a block of blockSize bytes.
    Answer ask(RequestCode code, const Fields& fields = {}, std::size_t blockSize = 65536) {
        write(code, fields, blockSize);
        return answer(blockSize);
    }

    // Writes a request into a block of blockSize bytes (bytes the writer does
    // not reach stay 0xEE, never a NUL).
    void write(RequestCode code, const Fields& fields, std::size_t blockSize) {
        host_.block.assign(blockSize, std::byte{0xEE});
        TableWriter writer(host_.block.data(), host_.block.size(), code);
        if (fields) fields(writer);
        writer.finish();
    }

    // Serves the request written, with the block ending after its first
    // blockSize bytes: one turn of the block server, which stops once the
    // request is answered.
    Answer answer(std::size_t blockSize) {
        host_.viewSize = blockSize;
        host_.waits.push_back(hostend::HostWait::Signalled);
        Result<std::unique_ptr<hostend::BlockServer>> server = hostend::BlockServer::create(
            {.directory = directory_.path(), .compoundCount = compounds_, .system = host_.system()});
        Answer answer;
        if (!server) {
            ADD_FAILURE() << server.error();
            return answer;
        }
        host_.idle = [&server] { (*server)->stop(); };
        const int signalsBefore = host_.signals;
        const Status served = (*server)->serve(operation_);
        EXPECT_TRUE(served) << served.error();
        EXPECT_EQ(host_.signals, signalsBefore + 1) << "every request is answered with one signal";

        const std::span<std::byte> block = std::span(host_.block).first(blockSize);
        EXPECT_TRUE(readReplyStatus(block.data(), block.size(), answer.status));
        answer.reply = ReplyReader(block.data(), block.size());
        if (answer.status != kReplyOk) {
            ReplyReader text(block.data(), block.size());
            if (!text.text(answer.failure)) answer.failure = "<no text>";
        }
        return answer;
    }

    // Asks, expecting success; a failure's text goes into the test's report.
    Answer expectOk(RequestCode code, const Fields& fields = {}) {
        Answer answer = ask(code, fields);
        EXPECT_EQ(answer.status, kReplyOk) << answer.failure;
        return answer;
    }

    std::vector<std::byte>& block() { return host_.block; }
    UnitOperation& operation() { return operation_; }
    const vantorel::testing::TempDir& directory() const { return directory_; }

private:
    vantorel::testing::TempDir directory_;  // Scilab's working directory
    vantorel::testing::FakeHost host_;
    UnitOperation operation_;
    std::size_t compounds_;
};

}  // namespace vantorel::emulator::testing
