// The benchmark program: the usual console report, then every result as a
// ratio to the yardstick fill, with the budget of a presented frame at
// speed 5 in high resolution (five passes and the render): at most 8 times
// the fill and at most 5 % of a 60 Hz frame period. With repetitions, the
// ratios are of the medians, and of the fastest runs beside them.
// --benchmark_format=json or csv gives the plain report of that format.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

const char* YARDSTICK = "yardstickFill";
const char* ORDER[] = {"yardstickFill",
                       "instructionStep",
                       "gamePassLow",
                       "gamePassHigh",
                       "presentedFrameSpeed1High",
                       "presentedFrameSpeed5High",
                       "presentedFrameSpeed1HighChanging",
                       "presentedFrameSpeed5HighChanging"};
// The budget: at most this many times the yardstick, and at most this
// share of a 60 Hz frame period.
const std::map<std::string, double> BUDGET = {
    {"presentedFrameSpeed5High", 8},
    {"presentedFrameSpeed5HighChanging", 8},
};
const double BUDGET_SHARE = 0.05;
const double FRAME_PERIOD = 1.0 / 60;

struct Timing {
    double median = -1, fastest = -1;  // seconds, from the aggregates when repeated
    double sum = 0;
    int count = 0;
    double typical() const { return median >= 0 ? median : count ? sum / count : -1; }
    double best() const { return fastest >= 0 ? fastest : typical(); }
};

std::string human(double s) {
    char buf[32];
    if (s < 1e-6) snprintf(buf, sizeof buf, "%.2f ns", s * 1e9);
    else if (s < 1e-3) snprintf(buf, sizeof buf, "%.2f us", s * 1e6);
    else snprintf(buf, sizeof buf, "%.3f ms", s * 1e3);
    return buf;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // In colour only on a terminal.
    RatioReporter() : ConsoleReporter(isatty(1) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            double s = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const std::string& name = run.run_name.function_name;
            if (!timings.count(name)) names.push_back(name);
            Timing& t = timings[name];
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") t.median = s;
                if (run.aggregate_name == "min") t.fastest = s;
            } else {
                t.sum += s;
                t.count++;
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        if (!timings.count(YARDSTICK)) {
            printf("\nno yardstick: run %s with the others to get the ratios\n", YARDSTICK);
            return;
        }
        const Timing& yard = timings[YARDSTICK];
        printf("\nRatios to the yardstick, one plain fill of a 640x480 frame of 32-bit pixels:\n");
        printf("  %-33s %9s %12s   %9s %12s\n", "", "median", "", "fastest", "");
        std::vector<std::string> order(std::begin(ORDER), std::end(ORDER));
        for (const std::string& name : names)
            if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
        for (const std::string& name : order) {
            if (!timings.count(name)) continue;
            const Timing& t = timings[name];
            double ratio = t.typical() / yard.typical();
            printf("  %-33s %9.4f %12s   %9.4f %12s", name.c_str(), ratio, human(t.typical()).c_str(),
                   t.best() / yard.best(), human(t.best()).c_str());
            auto budget = BUDGET.find(name);
            if (budget != BUDGET.end()) {
                double share = t.typical() / FRAME_PERIOD;
                printf("   %.2f %% of a 60 Hz frame period; budget <= %g and <= %g %%: %s", 100 * share,
                       budget->second, 100 * BUDGET_SHARE,
                       ratio <= budget->second && share <= BUDGET_SHARE ? "met" : "MISSED");
            }
            printf("\n");
        }
        fflush(stdout);
    }

private:
    std::map<std::string, Timing> timings;
    std::vector<std::string> names;
};

}  // namespace

int main(int argc, char** argv) {
    bool plain = false;
    for (int i = 1; i < argc; i++)
        if (!strncmp(argv[i], "--benchmark_format=", 19) && strcmp(argv[i] + 19, "console") != 0) plain = true;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (plain) {
        benchmark::RunSpecifiedBenchmarks();
    } else {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    benchmark::Shutdown();
    return 0;
}
