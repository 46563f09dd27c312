// tessaro-dd as a user starts it: each verb as a whole process, run in turn with the smallest
// C++ program (hello world), so that the ratio says what the verb costs beyond starting a
// process at all. Each process is measured by the processor time the system accounts to it.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "bench/cases.h"
#include "bench/timing.h"

extern char** environ; // NOLINT(readability-redundant-declaration): POSIX declares it nowhere

// The programs' paths come from the build (bench/CMakeLists.txt); these stand in for tools
// that read the source without it.
#ifndef TESSARO_DD_PATH
#define TESSARO_DD_PATH "tessaro-dd"
#endif
#ifndef TESSARO_HELLO_PATH
#define TESSARO_HELLO_PATH "bench_hello"
#endif

namespace bench {

namespace {

// Runs the program with its output thrown away and returns the processor time it used (user
// and system); throws when it does not exit 0.
double run(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const auto& a : command) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        throw std::runtime_error("cannot start " + command[0]);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("failed: " + command.front() + " " + command.back());
    }
    const auto secondsOf = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
}

void processCase(benchmark::State& state, std::vector<std::string> verb) {
    std::string shown = "tessaro-dd";
    for (const auto& a : verb) {
        shown += " " + a;
    }
    state.SetLabel(shown);
    verb.insert(verb.begin(), TESSARO_DD_PATH);
    const std::vector<std::string> hello{TESSARO_HELLO_PATH};
    Paired paired;
    for (auto _ : state) {
        const double reference = run(hello);
        paired.add(state, run(verb), reference);
    }
    paired.report(state, "x_hello");
}

struct Verb {
    const char* name;
    std::vector<std::string> args;
};

} // namespace

void registerProcesses() {
    const std::vector<Verb> verbs = {
        {"identity",        {"identity"}                                                              },
        {"list",            {"list", "variables"}                                                     },
        {"show",            {"show", "variable", "upper_range_value"}                                 },
        {"journal_var",     {"journal", "ComputeVarAttrs", "upper_range_value"}                       },
        {"journal_menu",    {"journal", "ComputeMenuAttrs", "root_menu"}                              },
        {"journal_init",    {"journal", "InitVariables"}                                              },
        {"tree",            {"tree"}                                                                  },
        {"frame",           {"frame", "3"}                                                            },
        {"run",             {"run", "sim_current", "--answer", "12.5", "--abort-at", "4", "--no-wait"}},
        {"device_identity", {"identity", "--device", "sim"}                                           },
        {"device_read",     {"read", "upper_range_value", "--device", "sim"}                          },
        {"device_upload",   {"upload", "--out", "/dev/null", "--device", "sim"}                       },
    };
    for (const auto& v : verbs) {
        benchmark::RegisterBenchmark((std::string("process/") + v.name).c_str(), processCase,
                                     v.args)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
    }
}

} // namespace bench
