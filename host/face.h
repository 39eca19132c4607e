// One face of vantorel-host: a subcommand with its options, and what it
// does. Each face's file registers the face, so the faces a program has are
// the face files its build links in (host/CMakeLists.txt chooses them per
// platform); the command line offers them in the order of their rank.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace vantorel::host {

class Face {
public:
    virtual ~Face() = default;
    // Adds the subcommand and its options to app, filled into this face when parsed.
    virtual CLI::App& add(CLI::App& app) = 0;
    // Once its subcommand was chosen and parsed: what is wrong with the
    // options (a usage error), or nothing.
    virtual std::string checkOptions() { return {}; }
    // The face's work; the process's exit code (diagnostics.h).
    virtual int run() = 0;
};

using FaceMaker = std::unique_ptr<Face> (*)();

// Registers a face at program start: const bool registered = registerFace<ItsFace>(rank).
bool registerFace(int rank, FaceMaker make);
template <class F>
bool registerFace(int rank) {
    return registerFace(rank, [] { return std::unique_ptr<Face>(new F); });
}

// One of each registered face, in rank order.
std::vector<std::unique_ptr<Face>> makeFaces();

// The ranks, which fix the order of the faces in the help text.
enum FaceRank : int { kServeRank = 10, kRunRank = 20, kSweepRank = 30, kTestRank = 40, kCollectRank = 50 };

}  // namespace vantorel::host
