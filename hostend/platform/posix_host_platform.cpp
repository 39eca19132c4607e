// POSIX host objects: shared memory "/" + name and the named semaphores
// "/" + name + "_in" and "/" + name + "_out", all created fresh (O_EXCL) with
// mode 0600, the semaphores at value 0. Only objects created here are
// removed again, so a name that turns out to be taken never costs its owner
// anything. Also the ID file, and this process as it names it.
#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <string_view>

#include "hostend/platform/host_platform.h"
#include "waits/process_stat.h"
#include "waits/semaphore_wait.h"

namespace vantorel::hostend {
namespace {

constexpr mode_t kObjectMode = 0600;

Failure failure(const char* what, const std::string& object) {
    return fail(std::string(what) + " " + object + ": " + std::strerror(errno));
}

bool writeAll(int fd, const std::string& content) {
    for (std::size_t done = 0; done < content.size();) {
        const ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

class PosixHostObjects final : public HostObjects {
public:
    explicit PosixHostObjects(const std::string& name)
        : blockName_("/" + name),
          requestName_("/" + name + kRequestEventSuffix),
          replyName_("/" + name + kReplyEventSuffix) {}

    ~PosixHostObjects() override {
        if (base_ != nullptr) munmap(base_, size_);
        if (fd_ >= 0) {
            close(fd_);
            shm_unlink(blockName_.c_str());
        }
        if (request_ != SEM_FAILED) {
            sem_close(request_);
            sem_unlink(requestName_.c_str());
        }
        if (reply_ != SEM_FAILED) {
            sem_close(reply_);
            sem_unlink(replyName_.c_str());
        }
    }

    Status create(std::size_t blockSize) {
        fd_ = shm_open(blockName_.c_str(), O_CREAT | O_EXCL | O_RDWR, kObjectMode);
        if (fd_ < 0) return failure("cannot create shared memory", blockName_);
        // The umask may have taken the owner's bits too.
        if (fchmod(fd_, kObjectMode) != 0) return failure("cannot set the mode of", blockName_);
        if (ftruncate(fd_, static_cast<off_t>(blockSize)) != 0)
            return failure("cannot size shared memory", blockName_);
        void* base = mmap(nullptr, blockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
        if (base == MAP_FAILED) return failure("cannot map shared memory", blockName_);
        base_ = static_cast<std::byte*>(base);
        size_ = blockSize;
        if (Status made = createSemaphore(request_, requestName_); !made) return made;
        return createSemaphore(reply_, replyName_);
    }

    std::byte* block() override { return base_; }
    std::size_t blockSize() const override { return size_; }

    HostWait waitRequest(std::uint32_t timeoutMs) override {
        switch (platform::waitSemaphore(request_, timeoutMs)) {
            case platform::SemaphoreWait::Signalled: return HostWait::Signalled;
            case platform::SemaphoreWait::TimedOut: return HostWait::TimedOut;
            case platform::SemaphoreWait::Failed: break;
        }
        return HostWait::Failed;
    }

    bool signalReply() override { return sem_post(reply_) == 0; }

private:
    static Status createSemaphore(sem_t*& sem, const std::string& name) {
        sem = sem_open(name.c_str(), O_CREAT | O_EXCL, kObjectMode, 0u);
        if (sem == SEM_FAILED) return failure("cannot create semaphore", name);
        return {};
    }

    std::string blockName_, requestName_, replyName_;
    int fd_ = -1;
    std::byte* base_ = nullptr;
    std::size_t size_ = 0;
    sem_t* request_ = SEM_FAILED;
    sem_t* reply_ = SEM_FAILED;
};

}  // namespace

Result<std::unique_ptr<HostObjects>> createHostObjects(const std::string& name, std::size_t blockSize) {
    auto objects = std::make_unique<PosixHostObjects>(name);
    if (Status made = objects->create(blockSize); !made) return made.failure();
    return std::unique_ptr<HostObjects>(std::move(objects));
}

std::optional<HostProcess> thisHostProcess() {
    const platform::ProcessStat stat = platform::readProcessStat("/proc/self/stat");
    if (stat.state != platform::ProcessStat::State::Running) return std::nullopt;
    return HostProcess{static_cast<std::int32_t>(getpid()), stat.startTime};
}

bool hostProcessLives(const HostProcess& process) {
    const platform::ProcessStat stat = platform::readProcessStat("/proc/" + std::to_string(process.pid) + "/stat");
    return stat.state == platform::ProcessStat::State::Running && stat.startTime == process.startTime;
}

bool hostProcessEnded(const HostProcess& process) {
    const platform::ProcessStat stat = platform::readProcessStat("/proc/" + std::to_string(process.pid) + "/stat");
    return stat.state == platform::ProcessStat::State::Ended ||
           (stat.state == platform::ProcessStat::State::Running && stat.startTime != process.startTime);
}

std::vector<std::string> standingObjectIds() {
    // Where Linux keeps both kinds of named object: "NAME" for a block,
    // "sem.NAME_in" and "sem.NAME_out" for the events.
    constexpr std::string_view kSemaphorePrefix = "sem.";
    std::set<std::string> ids;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ec)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with(kSemaphorePrefix)) {
            name.erase(0, kSemaphorePrefix.size());
            for (const std::string_view suffix : {kRequestEventSuffix, kReplyEventSuffix})
                if (name.ends_with(suffix)) {
                    name.erase(name.size() - suffix.size());
                    break;
                }
        }
        ids.insert(std::move(name));
    }
    return {ids.begin(), ids.end()};
}

void removeHostObjects(const std::string& name) {
    shm_unlink(("/" + name).c_str());
    sem_unlink(("/" + name + kRequestEventSuffix).c_str());
    sem_unlink(("/" + name + kReplyEventSuffix).c_str());
}

bool processRuns(std::int32_t pid) {
    return platform::readProcessStat("/proc/" + std::to_string(pid) + "/stat").state !=
           platform::ProcessStat::State::Ended;
}

std::optional<std::vector<HostProcess>> processesAttached(const std::string& name) {
    // A line of maps ends with the path; a removed object's with " (deleted)".
    const std::string path = "/dev/shm/" + name;
    const std::string self = std::to_string(getpid());
    std::vector<HostProcess> attached;
    std::error_code ec;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string pid = entry.path().filename().string();
        struct stat owner {};
        // Only this user can open the block (mode 0600); the host maps it too.
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid == self ||
            stat(entry.path().c_str(), &owner) != 0 || owner.st_uid != getuid())
            continue;
        std::ifstream maps(entry.path() / "maps");
        for (std::string line; std::getline(maps, line);) {
            const std::size_t at = line.find(path);
            if (at == std::string::npos || line[at - 1] != ' ') continue;
            const std::string_view rest = std::string_view(line).substr(at + path.size());
            if (!rest.empty() && rest != " (deleted)") continue;
            const platform::ProcessStat stat = platform::readProcessStat(entry.path().string() + "/stat");
            if (stat.state == platform::ProcessStat::State::Running)
                attached.push_back({static_cast<std::int32_t>(std::stol(pid)), stat.startTime});
            break;
        }
    }
    return attached;
}

Status writeIdFile(const std::filesystem::path& path, const std::string& content) {
    const std::string file = path.string();
    // A link, a FIFO or a file of another mode left under the name goes.
    if (unlink(file.c_str()) != 0 && errno != ENOENT) return failure("cannot replace the ID file", file);
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kObjectMode);
    if (fd < 0) return failure("cannot create the ID file", file);
    bool written = fchmod(fd, kObjectMode) == 0 && writeAll(fd, content);
    written = close(fd) == 0 && written;
    if (written) return {};
    Failure why = failure("cannot write the ID file", file);
    unlink(file.c_str());
    return why;
}

}  // namespace vantorel::hostend
