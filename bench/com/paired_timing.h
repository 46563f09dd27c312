// Paired timing for the COM benchmark (Google Benchmark is not built for Windows here): every
// case runs in every round, in an order that turns from round to round, and each case's time is
// divided by its reference's time from the same round. The median of these ratios is the
// figure, so that a round in which the machine was busy moves it little.
#pragma once

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace combench {

struct Case {
    Case(std::string n, std::string ref, std::function<void()> c)
        : name(std::move(n)), reference(std::move(ref)), call(std::move(c)) {}
    std::string name;
    std::string reference; // the case it is divided by (itself for a floor)
    std::function<void()> call;
    long batch = 1; // calls per timed batch, chosen so that a batch takes about the same time
    std::vector<double> nsPerCall;
    std::vector<double> ratios;
};

inline double nowSeconds() {
    static const double unit = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return 1.0 / static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER t{};
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * unit;
}

inline double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    const auto mid = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), mid, values.end());
    return *mid;
}

inline double timeBatch(const Case& c) {
    const double start = nowSeconds();
    for (long i = 0; i < c.batch; ++i) {
        c.call();
    }
    return (nowSeconds() - start) * 1e9 / static_cast<double>(c.batch);
}

// Sizes each case's batch to about `batchSeconds`, then runs `rounds` rounds.
inline void runRounds(std::vector<Case>& cases, int rounds, double batchSeconds) {
    for (Case& c : cases) {
        // The median of a few single calls, after one that warms the caches up.
        c.call();
        std::vector<double> single;
        for (int i = 0; i < 7; ++i) {
            const double start = nowSeconds();
            c.call();
            single.push_back(nowSeconds() - start);
        }
        const double perCall = std::max(median(single), 1e-9);
        c.batch = std::max(1L, static_cast<long>(batchSeconds / perCall));
    }
    const std::size_t n = cases.size();
    std::vector<double> round(n);
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t k = (i + static_cast<std::size_t>(r)) % n;
            round[k] = timeBatch(cases[k]);
        }
        for (std::size_t k = 0; k < n; ++k) {
            cases[k].nsPerCall.push_back(round[k]);
            for (std::size_t j = 0; j < n; ++j) {
                if (cases[j].name == cases[k].reference) {
                    cases[k].ratios.push_back(round[k] / round[j]);
                }
            }
        }
    }
}

} // namespace combench
