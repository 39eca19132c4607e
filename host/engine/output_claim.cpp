/*
 * Keeps two processes from writing the same output file by means of a claim file that names its
 * owner. take() writes the owner's line to a draft and hard-links it to the claim's name, which
 * fails if that name exists; a claim left by an ended process is removed and the link tried again.
 * The returned object holds the claim until its destructor removes the file.
 */
#include "host/engine/output_claim.h"


#include <random>

#include "host/engine/file_text.h"
#include "hostend/block_server.h"

namespace vantorel::host {
namespace {

namespace fs = std::filesystem;

// Made absolute first, so that a later change of working directory does not move the claim:
// out/a.csv under /work gives /work/out/.a.csv.claim.
fs::path claimOf(const fs::path& file) {
    const fs::path target = fs::absolute(file);
    return target.parent_path() / ("." + target.filename().string() + ".claim");
}

// The owner a claim names, when it is one.
std::optional<HostProcess> ownerOf(const fs::path& claim) {
    // With no newline, find gives npos and the whole text is parsed.
    const Result<std::string> text = readFileText(claim);
    if (!text) return std::nullopt;
    return parseHostProcessLine(text->substr(0, text->find('\n')));
}

}  // namespace

Result<std::unique_ptr<OutputClaim>> OutputClaim::take(const fs::path& file) {
    std::error_code ec;
    // An object with an empty path stands for no claim, and its destructor does nothing.
    if (fs::exists(file, ec) && !fs::is_regular_file(file, ec)) return std::unique_ptr<OutputClaim>(new OutputClaim({}));
    const std::optional<HostProcess> self = hostend::thisHostProcess();
    if (!self) return std::unique_ptr<OutputClaim>(new OutputClaim({}));
    const fs::path claim = claimOf(file);
    // Written whole under a name of its own, then linked to the claim's: the
    // link is made only where no claim stands.
    std::random_device random;
    const fs::path draft = claim.string() + "." + std::to_string(random());
    if (const Status written = writeFileText(draft, formatHostProcessLine(*self) + "\n"); !written)
        return fail("cannot claim " + file.string() + ": " + written.error());
    // The first pass may find an ended owner's claim and remove it; the second links again. If
    // another process links in between, the second pass meets that claim and judges its owner
    // anew.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::error_code linked;
        fs::create_hard_link(draft, claim, linked);
        if (!linked) {
            // The claim is a second link to the same content, so it outlives the draft's name.
            fs::remove(draft, ec);
            return std::unique_ptr<OutputClaim>(new OutputClaim(claim));
        }
        const std::optional<HostProcess> owner = ownerOf(claim);
        // A claim that cannot be read or parsed counts as held, since its owner cannot be shown to
        // have ended.
        if (!owner || !hostend::hostProcessEnded(*owner)) {
            fs::remove(draft, ec);
            return fail(file.string() + " is being written by another vantorel-host (" +
                        (owner ? "process " + std::to_string(owner->pid) : claim.string()) +
                        "): wait for it to end, or give another file");
        }
        fs::remove(claim, ec);  // its owner has ended
    }
    fs::remove(draft, ec);
    return fail("cannot claim " + file.string() + " (" + claim.string() + ")");
}

OutputClaim::~OutputClaim() {
    if (claim_.empty()) return;
    const std::optional<HostProcess> owner = ownerOf(claim_);
    std::error_code ec;
    // Removed only while it still names this process, so that a claim now held by another stays.
    if (owner && owner == hostend::thisHostProcess()) fs::remove(claim_, ec);
}

Result<std::vector<std::unique_ptr<OutputClaim>>> claimOutputs(const std::vector<fs::path>& files) {
    std::vector<std::unique_ptr<OutputClaim>> claims;
    for (const fs::path& file : files) {
        if (file.empty()) continue;
        Result<std::unique_ptr<OutputClaim>> claim = OutputClaim::take(file);
        // Returning here destroys the claims vector, which gives back the files already claimed.
        if (!claim) return claim.failure();
        claims.push_back(std::move(claim).value());
    }
    return claims;
}

}  // namespace vantorel::host
