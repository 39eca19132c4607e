// The scripted host serving real POSIX objects in this process, with the
// test acting as the gateway through the contract's names.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "gateway_side.h"
#include "host/serve/scripted_host.h"
#include "protocol/block_io.h"

namespace vantorel::host {
namespace {

using namespace std::chrono_literals;
using testing::GatewaySide;
using testing::ScratchDir;

constexpr auto kGenerous = std::chrono::seconds(testing::kGenerousWaitSeconds);

ReplyScript parsed(std::string_view script) {
    ReplyScript parsed = parseReplyScript(script);
    EXPECT_EQ(parsed.error, "");
    return parsed;
}

std::vector<std::byte> bytesOf(std::span<const std::byte> block, std::size_t count) {
    return {block.begin(), block.begin() + count};
}

class ScriptedHostTest : public ::testing::Test {
protected:
    void serve(std::string_view script, std::size_t blockSize = 256, std::size_t compounds = 0,
               bool keepRequests = true) {
        ReplyScript replies = parsed(script);
        host_ = std::make_unique<ScriptedHost>(ScriptedHostConfig{
            .server = {.directory = dir_.path(), .blockSize = blockSize, .compoundCount = compounds},
            .replies = std::move(replies.replies),
            .repeatReplies = replies.repeats,
            .keepRequests = keepRequests});
        const Status started = host_->start();
        ASSERT_TRUE(started) << started.error();
        gateway_ = std::make_unique<GatewaySide>(host_->name());
        ASSERT_TRUE(gateway_->opened());
    }
    void stop() { host_->stop(); }

    ScratchDir dir_;
    std::unique_ptr<ScriptedHost> host_;
    std::unique_ptr<GatewaySide> gateway_;
};

TEST_F(ScriptedHostTest, CreatesTheContractObjectsAndRemovesThemOnStop) {
    serve("ok", 300);
    const std::string name = host_->name();
    EXPECT_EQ(testing::readFile(dir_.path() / "ID"), testing::idFileOf(name, getpid()));
    EXPECT_EQ(gateway_->block().size(), 300u);
    // Nobody but this user may touch the block, the events or the ID file.
    EXPECT_EQ(gateway_->blockMode(), 0600u);
    EXPECT_EQ(testing::fileMode("/dev/shm/sem." + name + "_in"), 0600u);
    EXPECT_EQ(testing::fileMode("/dev/shm/sem." + name + "_out"), 0600u);
    EXPECT_EQ(testing::fileMode(dir_.path() / "ID"), 0600u);
    EXPECT_EQ(gateway_->requestValue(), 0);
    EXPECT_EQ(gateway_->replyValue(), 0);

    stop();
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "ID"));
    EXPECT_FALSE(testing::shmExists(name));
    EXPECT_FALSE(testing::semExists(name + "_in"));
    EXPECT_FALSE(testing::semExists(name + "_out"));
}

// Requests are recorded at their own length, replies follow the script in
// order, each signalled once, and an exhausted script answers with a failure.
TEST_F(ScriptedHostTest, AnswersInOrderAndRecordsEachRequest) {
    serve("ok i32 3\nok\nfail -4 \"bad name\"", 256, 2);
    const std::span<std::byte> block = gateway_->block();
    std::memset(block.data(), 0xEE, block.size());  // no stray NUL behind a request

    RequestWriter feeds(block.data(), block.size(), RequestCode::GetNumberOfFeeds);
    ASSERT_TRUE(gateway_->call());
    EXPECT_EQ(loadInt32(block.data()), 0);
    EXPECT_EQ(loadInt32(block.data() + 4), 3);

    const double composition[] = {0.4, 0.6};
    RequestWriter product(block.data(), block.size(), RequestCode::SetProduct);
    product.int32(1).float64(2.5).float64s(composition, 2).float64(300).float64(1e5).text("T", 1).text("P", 1);
    const std::vector<std::byte> productRequest = bytesOf(block, product.length());
    ASSERT_TRUE(gateway_->call());
    EXPECT_EQ(loadInt32(block.data()), 0);

    RequestWriter name(block.data(), block.size(), RequestCode::GetParameter);
    name.text("x", 1);
    const std::vector<std::byte> nameRequest = bytesOf(block, name.length());
    ASSERT_TRUE(gateway_->call());
    EXPECT_EQ(loadInt32(block.data()), -4);
    EXPECT_STREQ(reinterpret_cast<const char*>(block.data() + 4), "bad name");

    RequestWriter(block.data(), block.size(), RequestCode::GetUnitOperationName);
    ASSERT_TRUE(gateway_->call());
    EXPECT_EQ(loadInt32(block.data()), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(block.data() + 4), "scripted host: no reply left");

    stop();
    EXPECT_EQ(gateway_->replyValue(), 0) << "a reply was signalled more than once";
    const auto requests = host_->requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0], std::vector<std::byte>({std::byte{13}, {}, {}, {}}));
    EXPECT_EQ(requests[1], productRequest);
    EXPECT_EQ(requests[2], nameRequest);
    EXPECT_EQ(requests[3].size(), 4u);
}

// A host that serves for ever: its script again and again, and, told so, no
// request kept in memory.
TEST_F(ScriptedHostTest, RepeatServesTheScriptAgainAndAgain) {
    serve("ok i32 1\nok i32 2\nrepeat", 256, 0, false);
    const std::span<std::byte> block = gateway_->block();
    std::vector<std::int32_t> answers;
    for (int i = 0; i < 5; ++i) {
        RequestWriter(block.data(), block.size(), RequestCode::GetNumberOfFeeds);
        ASSERT_TRUE(gateway_->call());
        EXPECT_EQ(loadInt32(block.data()), 0);
        answers.push_back(loadInt32(block.data() + 4));
    }
    EXPECT_EQ(answers, (std::vector<std::int32_t>{1, 2, 1, 2, 1}));
    EXPECT_TRUE(host_->waitForRequests(5, kGenerous));
    EXPECT_TRUE(host_->requests().empty());
}

TEST_F(ScriptedHostTest, TwiceSignalsTheReplyTwice) {
    serve("twice ok i32 8");
    RequestWriter(gateway_->block().data(), gateway_->block().size(), RequestCode::GetNumberOfProducts);
    ASSERT_TRUE(gateway_->call());
    EXPECT_EQ(loadInt32(gateway_->block().data() + 4), 8);
    stop();
    EXPECT_EQ(gateway_->replyValue(), 1);
}

// A late reply is in the block before it is signalled; a stop during the
// delay drops the signal.
TEST_F(ScriptedHostTest, DelayWritesTheReplyFirstAndSignalsLater) {
    serve("delay 3000 ok i32 5\ndelay 600000 ok i32 6");
    const std::span<std::byte> block = gateway_->block();
    RequestWriter(block.data(), block.size(), RequestCode::GetNumberOfFeeds);
    ASSERT_TRUE(gateway_->post());
    const auto bound = std::chrono::steady_clock::now() + kGenerous;
    while (gateway_->volatileByte(4) != std::byte{5} && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(gateway_->volatileByte(4), std::byte{5});
    EXPECT_FALSE(gateway_->replySignalled()) << "signalled before its delay";
    ASSERT_TRUE(gateway_->waitReply());
    EXPECT_EQ(loadInt32(block.data()), 0);

    RequestWriter(block.data(), block.size(), RequestCode::GetNumberOfFeeds);
    ASSERT_TRUE(gateway_->post());
    ASSERT_TRUE(host_->waitForRequests(2, kGenerous));
    stop();
    EXPECT_EQ(gateway_->replyValue(), 0);
}

TEST_F(ScriptedHostTest, NeverRecordsButLeavesTheBlockAlone) {
    serve("never");
    const std::span<std::byte> block = gateway_->block();
    RequestWriter(block.data(), block.size(), RequestCode::LogMessage).text("hi", 2);
    ASSERT_TRUE(gateway_->post());
    ASSERT_TRUE(host_->waitForRequests(1, kGenerous));
    stop();
    EXPECT_EQ(gateway_->replyValue(), 0);
    EXPECT_EQ(loadInt32(block.data()), 18);
    EXPECT_STREQ(reinterpret_cast<const char*>(block.data() + 4), "hi");
    EXPECT_EQ(host_->requests().at(0).size(), 7u);
}

// A request whose text finds no NUL inside the block is kept whole and
// still answered; a reply longer than the block is cut at its end.
TEST_F(ScriptedHostTest, StaysInsideASmallBlock) {
    serve("ok text \"a reply far too long for this block\"", 16);
    const std::span<std::byte> block = gateway_->block();
    std::memset(block.data(), 'x', block.size());
    storeInt32(block.data(), static_cast<std::int32_t>(RequestCode::GetParameter));
    const std::vector<std::byte> request = bytesOf(block, block.size());
    ASSERT_TRUE(gateway_->call());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data() + 4), 12), "a reply far ");
    stop();
    EXPECT_EQ(host_->requests().at(0), request);
}

// Another host's object, removed when the test ends however it ends.
class ForeignObject {
public:
    explicit ForeignObject(std::string name, bool semaphore) : name_(std::move(name)) {
        if (semaphore) sem_ = sem_open(name_.c_str(), O_CREAT | O_EXCL, 0600, 0u);
        else fd_ = shm_open(name_.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
    }
    ~ForeignObject() {
        if (fd_ >= 0) close(fd_), shm_unlink(name_.c_str());
        if (sem_ != SEM_FAILED) sem_close(sem_), sem_unlink(name_.c_str());
    }
    bool created() const { return fd_ >= 0 || sem_ != SEM_FAILED; }

private:
    std::string name_;
    int fd_ = -1;
    sem_t* sem_ = SEM_FAILED;
};

// The first name is taken by another host through any one of its three
// objects: that host keeps them all, and the new one moves to the next name.
TEST(ScriptedHostNames, NameInUseMovesToAnotherName) {
    for (const std::string taken : {"", "_in", "_out"}) {
        SCOPED_TRACE("taken: " + taken);
        const std::string prefix = "vantorel-test-" + std::to_string(getpid()) + "-taken";
        const std::string busy = prefix + "-busy", free = prefix + "-free";
        const ForeignObject foreign("/" + busy + taken, !taken.empty());
        ASSERT_TRUE(foreign.created());

        ScratchDir dir;
        std::vector<std::string> names{busy, free};
        ScriptedHost host({.server = {.directory = dir.path(), .nextName = [&] {
                               if (names.empty()) return prefix + "-spare";
                               const std::string n = names.front();
                               names.erase(names.begin());
                               return n;
                           }}});
        const Status started = host.start();
        ASSERT_TRUE(started) << started.error();
        EXPECT_EQ(host.name(), free);
        EXPECT_EQ(testing::readFile(dir.path() / "ID"), testing::idFileOf(free, getpid()));
        host.stop();

        EXPECT_EQ(taken == "", testing::shmExists(busy));
        EXPECT_EQ(taken == "_in", testing::semExists(busy + "_in"));
        EXPECT_EQ(taken == "_out", testing::semExists(busy + "_out"));
        EXPECT_FALSE(testing::anyObjectExists(free));
    }
}

// Whatever an earlier run or another user left under the ID file's name is
// replaced by a fresh file of mode 0600; a link's target stays as it was.
TEST(ScriptedHostIdFile, ReplacesWhatStoodUnderItsName) {
    struct Leftover {
        const char* name;
        void (*make)(const std::filesystem::path& id, const std::filesystem::path& elsewhere);
    };
    const Leftover leftovers[] = {
        {"file readable by all",
         [](const std::filesystem::path& id, const std::filesystem::path&) {
             std::ofstream(id) << "old-name\n";
             chmod(id.c_str(), 0666);
         }},
        {"link to another file",
         [](const std::filesystem::path& id, const std::filesystem::path& elsewhere) {
             std::ofstream(elsewhere) << "keep";
             std::filesystem::create_symlink(elsewhere, id);
         }},
        {"FIFO", [](const std::filesystem::path& id, const std::filesystem::path&) { mkfifo(id.c_str(), 0666); }},
    };
    for (const Leftover& leftover : leftovers) {
        SCOPED_TRACE(leftover.name);
        ScratchDir dir;
        const std::filesystem::path id = dir.path() / "ID", elsewhere = dir.path() / "elsewhere";
        leftover.make(id, elsewhere);
        ScriptedHost host({.server = {.directory = dir.path()}});
        const Status started = host.start();
        ASSERT_TRUE(started) << started.error();
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(id)));
        EXPECT_EQ(testing::fileMode(id), 0600u);
        EXPECT_EQ(testing::readFile(id), testing::idFileOf(host.name(), getpid()));
        if (std::filesystem::exists(elsewhere)) {
            EXPECT_EQ(testing::readFile(elsewhere), "keep");
        }
    }
}

TEST(ScriptedHostNames, UnwritableIdFileFailsAndLeavesNothing) {
    const std::string name = "vantorel-test-" + std::to_string(getpid()) + "-noid";
    ScratchDir dir;
    ScriptedHost host({.server = {.directory = dir.path() / "missing", .nextName = [&] { return name; }}});
    const Status started = host.start();
    ASSERT_FALSE(started);
    EXPECT_NE(started.error().find("ID file"), std::string::npos) << started.error();
    EXPECT_FALSE(testing::anyObjectExists(name));
}

}  // namespace
}  // namespace vantorel::host
