// The gateway's end of the POSIX contract, opened by the contract's names
// exactly as any gateway would: shm "/NAME", semaphores "/NAME_in" and
// "/NAME_out". Plus a fresh scratch directory per test.
#pragma once

#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>

#include "protocol/host_process.h"
#include "tests/common/temp_dir.h"
#include "waits/process_stat.h"

namespace vantorel::host::testing {

// Bounds only against hanging; nothing is timed.
constexpr int kGenerousWaitSeconds = 20;

inline bool shmExists(const std::string& name) {
    const int fd = shm_open(("/" + name).c_str(), O_RDWR, 0);
    if (fd >= 0) close(fd);
    return fd >= 0;
}

inline bool semExists(const std::string& name) {
    sem_t* sem = sem_open(("/" + name).c_str(), 0);
    if (sem != SEM_FAILED) sem_close(sem);
    return sem != SEM_FAILED;
}

inline bool anyObjectExists(const std::string& name) {
    return shmExists(name) || semExists(name + "_in") || semExists(name + "_out");
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline mode_t fileMode(const std::filesystem::path& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The ID file a POSIX host with this name and process id writes: the name,
// then the process and its start time.
inline std::string idFileOf(const std::string& name, pid_t pid) {
    const platform::ProcessStat stat = platform::readProcessStat("/proc/" + std::to_string(pid) + "/stat");
    return name + "\n" + formatHostProcessLine({static_cast<std::int32_t>(pid), stat.startTime}) + "\n";
}

class GatewaySide {
public:
    explicit GatewaySide(const std::string& name) {
        fd_ = shm_open(("/" + name).c_str(), O_RDWR, 0);
        struct stat st {};
        if (fd_ >= 0 && fstat(fd_, &st) == 0) {
            mode_ = st.st_mode & 0777;
            size_ = static_cast<std::size_t>(st.st_size);
            void* base = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
            if (base != MAP_FAILED) base_ = static_cast<std::byte*>(base);
        }
        request_ = sem_open(("/" + name + "_in").c_str(), 0);
        reply_ = sem_open(("/" + name + "_out").c_str(), 0);
    }
    ~GatewaySide() {
        if (base_ != nullptr) munmap(base_, size_);
        if (fd_ >= 0) close(fd_);
        if (request_ != SEM_FAILED) sem_close(request_);
        if (reply_ != SEM_FAILED) sem_close(reply_);
    }

    bool opened() const { return base_ != nullptr && request_ != SEM_FAILED && reply_ != SEM_FAILED; }
    std::span<std::byte> block() { return {base_, size_}; }
    mode_t blockMode() const { return mode_; }

    // Signals a request already written into the block and takes its reply.
    bool call() { return sem_post(request_) == 0 && waitReply(); }
    bool post() { return sem_post(request_) == 0; }
    bool waitReply() {
        timespec deadline{};
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += kGenerousWaitSeconds;
        while (sem_clockwait(reply_, CLOCK_MONOTONIC, &deadline) != 0)
            if (errno != EINTR) return false;
        return true;
    }
    bool replySignalled() { return sem_trywait(reply_) == 0; }

    static int value(sem_t* sem) {
        int v = -1;
        sem_getvalue(sem, &v);
        return v;
    }
    int requestValue() const { return value(request_); }
    int replyValue() const { return value(reply_); }

    // A byte of the block as it stands now, read while the host may write.
    std::byte volatileByte(std::size_t offset) const {
        return std::atomic_ref<std::byte>(base_[offset]).load();
    }

private:
    int fd_ = -1;
    std::byte* base_ = nullptr;
    std::size_t size_ = 0;
    mode_t mode_ = 0;
    sem_t* request_ = SEM_FAILED;
    sem_t* reply_ = SEM_FAILED;
};

// The suites' one temporary directory.
using ScratchDir = vantorel::testing::TempDir;

}  // namespace vantorel::host::testing
