#pragma once

// Timing helpers shared by the benchmark programs.
#include <windows.h>

#include <stdio.h>

#include <algorithm>
#include <vector>

inline double benchNowMs() {
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart * 1000.0 / frequency.QuadPart;
}

// CPU time of this thread (user and kernel, so page faults count): steadier
// than wall time on a machine shared with other work, though Wine reports it
// in 10 ms steps.
inline double benchCpuMs() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    auto ms = [](const FILETIME& t) {
        return ((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
    };
    return ms(kernel) + ms(user);
}

// One timed step, measured both ways.
struct BenchSample {
    double wall;
    double cpu;
};

inline BenchSample benchNow() {
    return BenchSample{benchNowMs(), benchCpuMs()};
}

inline BenchSample benchSince(const BenchSample& start) {
    BenchSample now = benchNow();
    return BenchSample{now.wall - start.wall, now.cpu - start.cpu};
}

inline double benchMedian(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Collects the samples of one step over the rounds of a run.
struct BenchSeries {
    std::vector<double> wall;
    std::vector<double> cpu;
    void add(const BenchSample& s) {
        wall.push_back(s.wall);
        cpu.push_back(s.cpu);
    }
};

// "load median W ms cpu C ms": the line scripts/bench/gamelist.sh reads.
inline void benchPrint(const char* what, const BenchSeries& series) {
    printf(" %s median %.2f ms cpu %.2f ms", what, benchMedian(series.wall), benchMedian(series.cpu));
}
