// The modelled unit operation: answers every request of the gateway from a
// unit (unit.h) and the ideal thermodynamic model, and keeps what the script
// produced (outcome.h). It is the emulator's responder for the block server.
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "emulator/outcome.h"
#include "emulator/unit.h"
#include "hostend/block_server.h"
#include "model/mixture.h"

namespace vantorel::emulator {

class UnitOperation final : public hostend::Responder {
public:
    // The mixture holds the unit's compounds in the unit's order. The
    // working directory is Scilab's, where setReport leaves its file.
    UnitOperation(Unit unit, model::Mixture mixture, std::filesystem::path workingDirectory);
    ~UnitOperation() override;

    // Writes the reply (status 0 and its fields, or a non-zero status and a
    // text that says what was wrong) over the request.
    hostend::ReplyPlan respond(std::span<const std::byte> request, const hostend::DecodedRequest& decoded,
                            std::span<std::byte> block) override;

    const Unit& unit() const;
    // A snapshot; safe to call once serving has ended.
    Outcome outcome() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vantorel::emulator
