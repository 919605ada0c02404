#pragma once
// Google Benchmark's console report, keeping each run's time per iteration (in the unit the run
// was registered with) by name, for the ratios a benchmark prints at its end.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace kalepo::bench {

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    // By the function's name alone ("load_save"), or by the whole name with its arguments
    // ("load/100000"), for benchmarks run at several sizes.
    enum class Key { Function, WithArguments };
    explicit RecordingReporter(Key key = Key::Function) : key_(key) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration)
                times[key_ == Key::Function ? run.run_name.function_name : run.benchmark_name()] =
                    run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> times;

private:
    Key key_;
};

} // namespace kalepo::bench
