// A fresh directory for files a test writes, removed with everything in it:
// the one way the C++ suites make a temporary directory.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace vantorel::testing {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantorel-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary directory: " + std::string(std::strerror(errno)));
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Writes bytes exactly as given to a file in the directory; its path.
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string file = (path_ / name).string();
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    void remove(const std::string& name) const {
        std::error_code ignored;
        std::filesystem::remove(path_ / name, ignored);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Empty when no directory could be made.
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// setReport writes its file into the current directory, which the test
// processes share: the holder's lifetime runs in a fresh directory.
class OwnWorkingDirectory {
public:
    OwnWorkingDirectory() : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir_.file("."));
    }
    ~OwnWorkingDirectory() { std::filesystem::current_path(previous_); }
    OwnWorkingDirectory(const OwnWorkingDirectory&) = delete;
    OwnWorkingDirectory& operator=(const OwnWorkingDirectory&) = delete;

private:
    std::filesystem::path previous_;
    TempDir dir_;
};

}  // namespace vantorel::testing
