// The project's benchmark program. Without arguments beyond Google Benchmark's own it runs
// every case; `--instructions CASE` runs one walk once for an instruction counter.
#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>

#include "bench/cases.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--instructions") == 0) {
        if (!bench::countInstructions(argv[2])) {
            std::cerr << "unknown case " << argv[2] << "\n";
            return 2;
        }
        return 0;
    }
    bench::registerWalks();
    bench::registerComputes();
    bench::registerLink();
    bench::registerProcesses();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
