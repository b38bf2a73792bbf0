#pragma once
// Timing a piece of work for the benchmark programs: wall and processor time, medians of runs.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace talvori::bench {

// Wall time and this process's processor time: on a shared machine the second shows the work
// itself, the first also the waits for the processor and the disk.
struct Took {
    double wall = 0, cpu = 0;
};

inline double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline Took time_of(const std::function<void()>& work) {
    const auto began = std::chrono::steady_clock::now();
    const double cpu_began = cpu_seconds();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(),
            cpu_seconds() - cpu_began};
}

// Medians of wall and processor times.
struct Runs {
    std::vector<double> wall, cpu;
    void add(Took t) {
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
    static double median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    // Items per second, by wall and by processor time.
    void print_rate(const char* what, double items, const char* unit) const {
        std::printf("%s: %.0f %s/s (%.0f %s/s of processor time)\n", what, items / median(wall),
                    unit, items / median(cpu), unit);
    }
    void print_ms(const char* what) const {
        std::printf("%s: %.1f ms (%.1f ms of processor time)\n", what, median(wall) * 1e3,
                    median(cpu) * 1e3);
    }
};

}  // namespace talvori::bench
