// The sweep face: a script over a grid of values of keys of the unit file
// (sweep.h), in job slots here or as a job file for another engine.
#include <CLI/CLI.hpp>

#include "host/face.h"
#include "host/faces/face_options.h"
#include "host/sweep/sweep.h"

namespace vantorel::host {
namespace {

class SweepFace final : public Face {
public:
    SweepFace() { sweep_.jobs = defaultJobs(); }

    CLI::App& add(CLI::App& app) override {
        CLI::App* sub = app.add_subcommand(
            "sweep", "Runs a Scilab unit operation script at many values of one key of the unit file.");
        addEmulatorOptions(*sub, sweep_.emulator);
        sub->add_option("--vary", sweep_.vary,
                        "KEY=FROM:TO:N: N evenly spaced values of KEY; several sweep their grid; "
                        "feeds[F].composition[C] scales the feed's other mole fractions to keep the sum 1")
            ->required()
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        sub->add_option("--csv", sweep_.csv, "the file for one row per run (required unless --emit-jobs)");
#ifdef _WIN32
        constexpr char kJobsHelp[] = "runs at a time, each in a fresh Scilab (on Windows no Scilab is kept between runs)";
#else
        constexpr char kJobsHelp[] = "runs at a time: job slots, each with a Scilab of its own kept for its runs";
#endif
        sub->add_option("--jobs", sweep_.jobs, kJobsHelp)
            ->check(CLI::PositiveNumber);
        sub->add_flag("--fresh-scilab", sweep_.freshScilab,
                      "start a new Scilab for every run, as run does (slower; for a script that changes its Scilab "
                      "session in ways the reset between runs does not undo)");
        sub->add_option("--emit-jobs", sweep_.emitJobs,
                        "instead of running, write one shell command line per run to FILE, for GNU parallel or a "
                        "job array")
            ->type_name("FILE");
        sub->add_flag("--slurm", sweep_.slurm,
                      "with --emit-jobs: also FILE.sbatch, the job file as a Slurm job array (one task a run, one CPU "
                      "each), for sbatch");
        sub->add_option("--runs-dir", sweep_.runsDir,
                        "with --emit-jobs: the folder of the runs' working directories (default: FILE.runs)")
            ->type_name("DIR");
        addPlotOptions(*sub, sweep_.plot, sweep_.plotColumns);
        return *sub;
    }

    std::string checkOptions() override {
        if (sweep_.csv.empty() && sweep_.emitJobs.empty()) return "sweep needs --csv, or --emit-jobs to run elsewhere";
        if (sweep_.slurm && sweep_.emitJobs.empty()) return "--slurm writes a job array: give --emit-jobs FILE";
        if (!sweep_.emitJobs.empty() && (!sweep_.csv.empty() || !sweep_.plot.empty()))
            return "with --emit-jobs the runs happen elsewhere: give --csv and --plot to collect";
#ifdef _WIN32
        if (!sweep_.emitJobs.empty()) return "--emit-jobs writes POSIX shell lines: the Windows host does not write them";
        if (!sweep_.plot.empty())
            return "--plot draws with gnuplot, which the Windows host does not start: plot the CSV in a program of yours";
#endif
        return {};
    }

    int run() override { return runSweep(sweep_); }

private:
    SweepCommand sweep_;
};

const bool registered = registerFace<SweepFace>(kSweepRank);

}  // namespace
}  // namespace vantorel::host
