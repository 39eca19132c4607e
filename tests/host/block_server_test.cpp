// The block server on a fake host: the paths where the operating system
// fails it (no free name, no ID file, a failed wait or signal), what it
// writes into the ID file, and what it does with a request cut by the end of
// the block and with each kind of reply plan.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "hostend/block_server.h"
#include "protocol/block_io.h"
#include "tests/common/fake_host.h"
#include "tests/common/temp_dir.h"

namespace vantorel::hostend {
namespace {

using vantorel::testing::FakeHost;

// Answers with status 0 and the plan given; keeps what it was handed.
class PlannedResponder final : public Responder {
public:
    ReplyPlan plan;
    std::vector<DecodedRequest> decoded;
    std::vector<std::vector<std::byte>> requests;

    ReplyPlan respond(std::span<const std::byte> request, const DecodedRequest& d,
                      std::span<std::byte> block) override {
        requests.emplace_back(request.begin(), request.end());
        decoded.push_back(d);
        storeInt32(block.data(), kReplyOk);
        return plan;
    }
};

class BlockServerTest : public ::testing::Test {
protected:
    // The test's config with this fixture's directory and fake host.
    Result<std::unique_ptr<BlockServer>> create(BlockServerConfig config = BlockServerConfig()) {
        config.directory = dir_.path();
        config.system = host_.system();
        int counter = 0;
        if (!config.nextName) config.nextName = [counter]() mutable { return "n" + std::to_string(counter++); };
        return BlockServer::create(std::move(config));
    }

    // Serves until the requests lined up are taken.
    Status serveAll(BlockServer& server, Responder& responder, const RequestObserver& observe = {}) {
        host_.idle = [&server] { server.stop(); };
        return server.serve(responder, observe);
    }

    static std::vector<std::byte> request(RequestCode code, std::size_t blockSize) {
        std::vector<std::byte> block(blockSize, std::byte{0xEE});
        RequestWriter(block.data(), block.size(), code).int32(1).text("temperature");
        return block;
    }

    vantorel::testing::TempDir dir_;
    FakeHost host_;
};

TEST_F(BlockServerTest, TakesTheFirstFreeNameAndWritesItWithTheProcessLine) {
    host_.takenNames = {"n0", "n1"};
    host_.process = HostProcess{4242, 99};
    Result<std::unique_ptr<BlockServer>> server = create();
    ASSERT_TRUE(server) << server.error();
    EXPECT_EQ((*server)->name(), "n2");
    EXPECT_EQ(host_.namesTried, (std::vector<std::string>{"n0", "n1", "n2"}));
    EXPECT_EQ(host_.idFile, "n2\n4242 99\n");
    EXPECT_EQ(host_.objectsAlive, 1);

    host_.process.reset();
    Result<std::unique_ptr<BlockServer>> plain = create({.directory = {}, .nextName = [] { return std::string("plain"); }});
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_EQ(host_.idFile, "plain\n");
}

TEST_F(BlockServerTest, RefusesADirectoryOfALivingHostAndLeavesItsIdFileAlone) {
    struct Case {
        const char* idFile;
        bool refused;
    };
    host_.livingProcesses = {777};
    const Case cases[] = {
        {"other\n777 5\n", true},    // a host that runs: refused, its file stays
        {"other\r\n777 5\r\n", true},
        {"other\n778 5\n", false},   // it has ended: its stale file is replaced
        {"other\n", false},           // no process line (another kind of host): replaced as before
        {"other\n777 x\n", false},
    };
    for (const Case& c : cases) {
        host_.idFile = c.idFile;
        Result<std::unique_ptr<BlockServer>> server = create();
        EXPECT_EQ(!server, c.refused) << c.idFile;
        if (c.refused) {
            EXPECT_NE(server.error().find("is served by another host (process 777"), std::string::npos) << server.error();
            EXPECT_EQ(host_.idFile, c.idFile);
            EXPECT_TRUE(host_.namesTried.empty()) << "no objects are made for a refused directory";
        } else {
            EXPECT_EQ(host_.idFile.substr(0, 2), "n0") << c.idFile;
        }
        host_.namesTried.clear();
    }
}

TEST_F(BlockServerTest, RemovesTheIdFileAtItsEndOnlyWhileItIsItsOwn) {
    host_.process = HostProcess{4242, 99};
    {
        Result<std::unique_ptr<BlockServer>> server = create();
        ASSERT_TRUE(server) << server.error();
    }
    EXPECT_EQ(host_.idFile, "") << "its own file goes";
    {
        Result<std::unique_ptr<BlockServer>> server = create();
        ASSERT_TRUE(server) << server.error();
        host_.idFile = "second\n5151 7\n";  // another host has taken the directory since
    }
    EXPECT_EQ(host_.idFile, "second\n5151 7\n");
}

TEST_F(BlockServerTest, GivesUpAfterItsAttemptsWithTheLastReason) {
    int tries = 0;
    Result<std::unique_ptr<BlockServer>> server = create({.directory = {}, .nextName = [&] {
        host_.takenNames.insert("t" + std::to_string(tries));
        return "t" + std::to_string(tries++);
    }});
    ASSERT_FALSE(server);
    EXPECT_EQ(server.error(), "name t31 is taken");
    EXPECT_EQ(tries, 32);
    EXPECT_EQ(host_.objectsAlive, 0);
}

TEST_F(BlockServerTest, RefusesABlockTooSmallAndAnIdFileItCannotWrite) {
    Result<std::unique_ptr<BlockServer>> small = create({.directory = {}, .blockSize = 3});
    ASSERT_FALSE(small);
    EXPECT_EQ(small.error(), "the block must hold at least 4 bytes");
    EXPECT_TRUE(host_.namesTried.empty());

    host_.idFileWritable = false;
    Result<std::unique_ptr<BlockServer>> noId = create();
    ASSERT_FALSE(noId);
    EXPECT_EQ(noId.error(), "cannot write the ID file");
    EXPECT_EQ(host_.objectsAlive, 0) << "the objects made for the name are removed again";
}

TEST_F(BlockServerTest, AFailedWaitOrSignalEndsServingWithItsReason) {
    struct Case {
        const char* name;
        void (*arrange)(FakeHost&);
        const char* error;
    };
    const Case cases[] = {
        {"wait", [](FakeHost& h) { h.waits = {HostWait::TimedOut, HostWait::Failed}; }, "waiting for a request failed"},
        {"signal",
         [](FakeHost& h) {
             h.lineUp(request(RequestCode::GetFeedProp, 64));
             h.signalWorks = false;
         },
         "signalling the reply failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        c.arrange(host);
        Result<std::unique_ptr<BlockServer>> server =
            BlockServer::create({.directory = dir_.path(), .system = host.system()});
        ASSERT_TRUE(server) << server.error();
        PlannedResponder responder;
        host.idle = [&server] { (*server)->stop(); };
        const Status served = (*server)->serve(responder);
        ASSERT_FALSE(served);
        EXPECT_EQ(served.error(), c.error);
    }
}

// A request cut by the block's end is kept whole, handed on as incomplete,
// and noticed once; the server goes on serving.
TEST_F(BlockServerTest, ARequestPastTheBlockIsKeptWholeAndNoticed) {
    std::vector<std::string> notices;
    Result<std::unique_ptr<BlockServer>> server =
        create({.directory = {}, .notice = [&](const std::string& notice) { notices.push_back(notice); }});
    ASSERT_TRUE(server) << server.error();
    std::vector<std::byte> cut = request(RequestCode::GetFeedProp, 64);
    cut.resize(12);  // the code, the feed index and four bytes of the name: no NUL
    host_.lineUp(cut);
    PlannedResponder responder;
    std::vector<std::size_t> observed;
    const Status served = serveAll(**server, responder, [&](std::span<const std::byte> r, const DecodedRequest&) {
        observed.push_back(r.size());
    });
    ASSERT_TRUE(served) << served.error();
    ASSERT_EQ(responder.decoded.size(), 1u);
    EXPECT_FALSE(responder.decoded[0].complete);
    EXPECT_EQ(responder.requests[0], cut);
    EXPECT_EQ(observed, (std::vector<std::size_t>{12}));
    EXPECT_EQ(notices, (std::vector<std::string>{"request 1 runs past the end of the block; kept whole block"}));
    EXPECT_EQ(host_.signals, 1);
}

TEST_F(BlockServerTest, SignalsAsThePlanSays) {
    struct Case {
        const char* name;
        ReplyPlan plan;
        int signals;
    };
    const Case cases[] = {
        {"once", {}, 1},
        {"twice", {.signals = 2}, 2},
        {"never", {.answer = false}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.lineUp(request(RequestCode::GetFeedProp, 64));
        Result<std::unique_ptr<BlockServer>> server =
            BlockServer::create({.directory = dir_.path(), .system = host.system()});
        ASSERT_TRUE(server) << server.error();
        PlannedResponder responder;
        responder.plan = c.plan;
        host.idle = [&server] { (*server)->stop(); };
        ASSERT_TRUE((*server)->serve(responder));
        EXPECT_EQ(host.signals, c.signals);
        EXPECT_EQ(responder.requests.size(), 1u);
    }
}

TEST(HostNames, ADefaultNameCarriesItsOwnerAndNoOtherNameDoes) {
    const struct {
        const char* name;
        std::optional<HostProcess> owner;
    } names[] = {
        {"vantorel-0a1b2c3d-4-1234-567890", HostProcess{1234, 567890}},
        {"vantorel-0a1b2c3d-4", std::nullopt},          // a host that cannot name itself (Win32)
        {"vantorel-0a1b2c3d-4-0-567890", std::nullopt},  // no process 0
        {"vantorel-0a1b2c3d-4-12x4-567890", std::nullopt},
        {"other-0a1b2c3d-4-1234-567890", std::nullopt},
        {"vantorel-a-b-c-1234-567890", std::nullopt},
    };
    for (const auto& n : names) EXPECT_EQ(ownerOfName(n.name), n.owner) << n.name;
    const std::string mine = ownedNameSource()();
    EXPECT_EQ(ownerOfName(mine), thisHostProcess()) << mine;
    EXPECT_EQ(ownerOfName(defaultNameSource()()), std::nullopt);
}

TEST(HostNames, OnlyTheObjectsOfEndedHostsAreRemoved) {
    HostSystem system;
    system.standingIds = [] {
        return std::vector<std::string>{"vantorel-00000001-0-100-5", "vantorel-00000002-3-200-6", "vantorel-00000003-0",
                                        "someone-elses"};
    };
    system.processEnded = [](const HostProcess& p) { return p.pid != 100; };
    std::vector<std::string> removedNow;
    system.removeObjects = [&](const std::string& name) { removedNow.push_back(name); };
    EXPECT_EQ(removeObjectsOfEndedHosts(system), std::vector<std::string>{"vantorel-00000002-3-200-6"});
    EXPECT_EQ(removedNow, std::vector<std::string>{"vantorel-00000002-3-200-6"});
}

}  // namespace
}  // namespace vantorel::hostend
