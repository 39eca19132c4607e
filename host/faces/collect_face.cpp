// The collect face: the results of a sweep's job file, run elsewhere,
// merged into the sweep's CSV (sweep.h).
#include <CLI/CLI.hpp>

#include "host/face.h"
#include "host/faces/face_options.h"
#include "host/sweep/sweep.h"

namespace vantorel::host {
namespace {

class CollectFace final : public Face {
public:
    CLI::App& add(CLI::App& app) override {
        CLI::App* sub = app.add_subcommand("collect", "Merges the results of a sweep's job file into the sweep's CSV.");
        sub->allow_extras();
        sub->add_option("dir", collect_.runsDir, "the runs folder of sweep --emit-jobs")->required()->type_name("DIR");
        sub->add_option("--csv", collect_.csv, "the file for one row per run")->required();
        addPlotOptions(*sub, collect_.plot, collect_.plotColumns);
        return *sub;
    }

    int run() override { return collectRuns(collect_); }

private:
    CollectCommand collect_;
};

const bool registered = registerFace<CollectFace>(kCollectRank);

}  // namespace
}  // namespace vantorel::host
