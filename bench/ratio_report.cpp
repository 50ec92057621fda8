// The benchmark program: the usual console report, then every result as a
// ratio to the yardstick fill, with the goals: a presented frame in high
// resolution at most 2 times the fill at speed 5 (five passes and the
// render) and at most 1.5 times at speed 1, and a game pass that is not
// presented little more than the calls it makes (callFloorHigh, made out of
// line) and its instruction; beside it, the pass over the least its display
// squares can cost inlined (storeFloorHigh). With repetitions, the ratios
// are of the medians, and of the fastest runs beside them.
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
                       "callFloorHigh",
                       "storeFloorHigh",
                       "gamePassLow",
                       "gamePassHigh",
                       "presentedFrameSpeed1High",
                       "presentedFrameSpeed5High",
                       "presentedFrameSpeed1HighChanging",
                       "presentedFrameSpeed5HighChanging"};
// Goals as ratios to the yardstick.
const std::map<std::string, double> GOALS = {
    {"presentedFrameSpeed1High", 1.5},
    {"presentedFrameSpeed5High", 2},
    {"presentedFrameSpeed1HighChanging", 1.5},
    {"presentedFrameSpeed5HighChanging", 2},
};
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
            auto goal = GOALS.find(name);
            if (goal != GOALS.end())
                printf("   goal <= %g: %s", goal->second, ratio <= goal->second ? "met" : "MISSED");
            if (name.rfind("presentedFrameSpeed5", 0) == 0)
                printf(", %.2f %% of a 60 Hz frame period", 100 * t.typical() / FRAME_PERIOD);
            if (name == "gamePassHigh" && timings.count("callFloorHigh") && timings.count("instructionStep")) {
                double floor = timings["callFloorHigh"].typical() + timings["instructionStep"].typical();
                printf("   %.2f times its calls and instruction", t.typical() / floor);
                if (timings.count("storeFloorHigh"))
                    printf(", %.2f times its squares only stored", t.typical() / timings["storeFloorHigh"].typical());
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
