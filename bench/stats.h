// Statistics added to every benchmark's repetitions.
#ifndef POINTCHIP_BENCH_STATS_H
#define POINTCHIP_BENCH_STATS_H

#include <algorithm>
#include <vector>

// The best of the repetitions: the run least disturbed by the rest of the
// machine.
inline double fastestOf(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

#define PC_BENCHMARK(fn) BENCHMARK(fn)->ComputeStatistics("min", fastestOf)

#endif
