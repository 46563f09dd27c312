// The built tessaro-dd run as a user runs it: bad command lines exit 2 with one clear line,
// failing members exit 1, and every verb ends, also without a terminal.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/cli/tool_path.h"

namespace {

// Result of one run of the tool. `code` is the exit status, or -1 when the process did not exit
// normally or could not be started.
struct Outcome {
    int code;
    std::string output; // standard output and standard error
};

// Runs tessaro-dd (or the copy at `tool`) with `args`, standard input empty, stopped after a
// minute at the latest.
Outcome runTool(const std::vector<std::string>& args, const char* tool = cli::kToolPath) {
    // When no tool path is known, nothing runs and the result is code -1 with empty output.
    // `expectAll` and most tests skip before reaching this.
    if (tool == nullptr) {
        return {-1, ""};
    }
    // The command goes through the shell under `timeout 60`, so a verb that never ends is killed.
    // The run then fails its expected code instead of hanging the suite.
    std::string command = std::string("timeout 60 '") + tool + "'";
    for (const auto& arg : args) {
        std::string quoted = "'";
        // Each argument is wrapped in single quotes, and every embedded quote becomes '\'' (close,
        // escaped quote, reopen). For example, it's is passed as 'it'\''s', so the shell hands it
        // over unchanged.
        for (const char c : arg) {
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        // `quoted` already holds the opening quote. The closing one is added here, with a space to
        // separate it from the previous argument.
        command += " " + quoted + "'";
    }
    // Empty standard input means prompts get no answers, exactly as without a terminal. Merging
    // standard error into the pipe lets one string carry both streams for the message checks.
    command += " </dev/null 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {-1, "popen failed"};
    }
    Outcome out{0, {}};
    std::array<char, 4096> buf{};
    // Reads until `fread` returns 0, which happens once the shell closes its output at exit.
    // Chunks of up to 4096 bytes are appended as they arrive.
    for (std::size_t n = 0; (n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0;) {
        out.output.append(buf.data(), n);
    }
    const int status = pclose(pipe);
    // `pclose` returns a wait status, not an exit code. Only a normal exit yields the tool's code;
    // death by a signal is reported as -1.
    out.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// One expected run: the arguments after the program name, the exit code, and a text that must
// appear somewhere in the combined output.
struct Case {
    std::vector<std::string> args;
    int code;
    std::string message; // a part of the output
};

// Runs each case in order and checks its exit code and that its message is a substring of the
// output. Cases with code 2 are also checked to be a single line from the tool itself. The whole
// list is skipped when the tool is not built.
void expectAll(const std::vector<Case>& cases) {
    if (cli::kToolPath == nullptr) {
        GTEST_SKIP() << "tessaro-dd is not built";
    }
    // The arguments joined by spaces become the trace, so a failure names the command line that
    // produced it.
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.args) {
            line += a + " ";
        }
        SCOPED_TRACE(line);
        const Outcome out = runTool(c.args);
        EXPECT_EQ(out.code, c.code) << out.output;
        EXPECT_NE(out.output.find(c.message), std::string::npos) << out.output;
        // Exit code 2 marks a bad command line. Its output must start with "tessaro-dd: " and its
        // first newline must be its last character, so nothing else is printed around the one
        // line.
        if (c.code == 2) {
            // One line, from the tool itself.
            EXPECT_EQ(out.output.rfind("tessaro-dd: ", 0), 0U) << out.output;
            EXPECT_EQ(out.output.find('\n'), out.output.size() - 1) << out.output;
        }
    }
}

// Each case names the offending word or the allowed range. --abort-at takes a whole number from 1
// to 1000000. --response takes NUMBER=decimal byte from 0 to 255, with no hex, trailing text or
// leading space. --unlock-code takes 0 to 9990. In the UTF-8 case, "argument 6" counts from "show"
// as 1, making the last argument the sixth.
TEST(CommandLine, BadCommandLinesExitTwoWithOneClearLine) {
    // clang-format off
    expectAll({
        {{"frobnicate"}, 2, "unknown verb \"frobnicate\""},
        {{}, 2, "a verb is required"},
        {{"list"}, 2, "KIND is required"},
        {{"list", "variables", "--lang"}, 2, "--lang"},
        {{"list", "variables", "--no-such-option"}, 2, "--no-such-option"},
        {{"run", "automatic_4mA", "--abort-at", "abc"}, 2, "--abort-at \"abc\" is not a checked service"},
        {{"run", "automatic_4mA", "--abort-at", "0"}, 2, "--abort-at \"0\""},
        {{"run", "automatic_4mA", "--abort-at", "99999999999999999999"}, 2, "from 1 to 1000000"},
        {{"run", "automatic_4mA", "--response", "37=0x10"}, 2, "malformed --response \"37=0x10\""},
        {{"run", "automatic_4mA", "--response", "37=8junk"}, 2, "malformed --response"},
        {{"run", "automatic_4mA", "--response", " 37=8"}, 2, "malformed --response"},
        {{"run", "automatic_4mA", "--response", "37=256"}, 2, "from 0 to 255"},
        {{"list", "methods", "--unlock-code", "9999"}, 2, "--unlock-code \"9999\" is not an unlock code"},
        {{"list", "methods", "--unlock-code", "-1"}, 2, "--unlock-code \"-1\""},
        {{"list", "methods", "--unlock-code", "562.0"}, 2, "--unlock-code \"562.0\""},
        {{"list", "methods", "--unlock-code", "9991"}, 2, "0 to 9990"},
        {{"identity", "--menu-id", "x"}, 2, "--menu-id \"x\" is not a 32-bit whole number"},
        {{"show", "variable", "tag", "--set", "tag=ABCDEFGHI"}, 2, "--set tag: \"ABCDEFGHI\" is not packed ASCII text of at most 8 characters"},
        {{"show", "variable", "tag", "--set", "tag=lower"}, 2, "is not packed ASCII"},
        {{"show", "variable", "tag", "--json", "--set", "tag=\xed\xa0\x80"}, 2, "argument 6 is not UTF-8 text"},
        {{"list", "variables", "--set", "polling_address=256"}, 2, "--set polling_address: \"256\" is not a whole number from 0 to 255"},
        {{"list", "variables", "--set", "polling_address=0x10"}, 2, "--set polling_address"},
        {{"list", "variables", "--set", "polling_address=-1"}, 2, "--set polling_address"},
        {{"list", "variables", "--set", "polling_address=1.0"}, 2, "--set polling_address"},
        {{"list", "variables", "--set", "simulation_current=nan"}, 2, "is not a finite Single"},
        {{"list", "variables", "--set", "simulation_current=inf"}, 2, "is not a finite Single"},
        {{"list", "variables", "--set", "simulation_current=1e39"}, 2, "is not a finite Single"},
        {{"list", "variables", "--set", "simulation_current= 12"}, 2, "is not a finite Single"},
        {{"list", "variables", "--set", "simulation_current=12,5"}, 2, "is not a finite Single"},
        {{"list", "variables", "--set", "no_such_variable=1"}, 2, "no variable named \"no_such_variable\""},
        {{"list", "variables", "--set", "novalue"}, 2, "malformed --set"},
        // A verb's name where the verb takes no more arguments is still an unexpected argument.
        {{"list", "variables", "tree"}, 2, "unexpected argument \"tree\""},
        {{"identity", "list"}, 2, "list"},
    });
    // clang-format on
}

// Values given with --set stand for what a device reports, so they are accepted anywhere in the
// variable's storage size, even outside its enumeration or min/max range. Answers given with
// --answer stand for user entries and must also meet the variable's rules. Answers are used in
// order: a refused one is reported and the next one is taken. With 50, nan, 12, both 50 and nan
// are refused before 12 is stored.
TEST(CommandLine, HeldValuesTakeWhatTheVariableCanHoldEnteredValuesAlsoItsRules) {
    // clang-format off
    expectAll({
        // A device may report any value of the variable's size: not an enumeration entry,
        // outside the min/max range, the full packed-ASCII length.
        {{"show", "variable", "display_at_04", "--set", "linearisation_mode=7"}, 0, "display_at_04"},
        {{"show", "variable", "simulation_current", "--set", "simulation_current=99.5"}, 0, "99.5"},
        {{"show", "variable", "tag", "--set", "tag=AB CD_12"}, 0, "AB CD_12"},
        {{"show", "variable", "polling_address", "--set", "polling_address=255"}, 0, "255"},
        // The user's entry at a prompt is refused and asked again: 50 mA is beyond the range.
        {{"run", "sim_current", "--answer", "50", "--answer", "nan", "--answer", "12", "--abort-at", "4", "--no-wait"}, 0,
         "(refused: expected a value from 3.6 to 22.5"},
        {{"run", "sim_current", "--answer", "nan", "--answer", "12", "--abort-at", "4", "--no-wait"}, 0,
         "simulation_current = 12"},
        {{"run", "automatic_4mA", "--answer", "x", "--answer", "7", "--abort-at", "4"}, 0,
         "(refused: choose 0 to 1"},
    });
    // clang-format on
}

// Standard input is empty and the runner's timeout is 60 seconds, so exit code 0 with the expected
// text shows each method reaches its end or aborts by itself. It does so once the given answers
// run out, or at the step named by --abort-at.
TEST(CommandLine, EveryVerbEndsWithoutATerminal) {
    // clang-format off
    expectAll({
        // A looping method's journal aborts at its first prompt when no answer is given.
        {{"journal", "ExecuteMethodBody", "automatic_4mA"}, 0, R"("member":"SelectFromList")"},
        {{"journal", "ExecuteMethodBody", "automatic_4mA", "--answer", "1", "--answer", "0"}, 0,
         R"("member":"AbortMethods")"},
        {{"journal", "ExecuteMethodBody", "sim_current", "--answer", "12"}, 0, R"("args":["switch_sim",{"I2":0}])"},
        {{"journal", "ExecuteMethodBody", "last_diag_meth"}, 0, R"("member":"Delay")"},
        {{"journal", "ExecuteMethodBody", "last_diag_meth", "--abort-at", "1"}, 0, R"("member":"AbortMethods")"},
        {{"run", "sensor_pres_min_meth", "--no-wait"}, 0, "(no more answers: aborting)"},
        {{"run", "method_actualize_default_values", "--response", "144=5"}, 0, "(no more answers: aborting)"},
        {{"run", "automatic_zero_correction"}, 0, "(no more answers: aborting)"},
    });
    // clang-format on
}

// The values lie close to the largest finite Single (about 3.4e38). The member run on them reports
// Overflow, and that failure must give exit code 1, not 0 or 2.
TEST(CommandLine, AFailingMemberExitsOne) {
    expectAll({
        {{"journal", "ExecuteMethodBody", "post_edit_display_at_04_OFFLINE", "--set",
          "display_at_04_BACKUP=-3e38", "--set", "display_at_20=3e38", "--set",
          "display_at_04_OFFLINE=3e38"},
         1, "Overflow"},
    });
}

// Without --menu-id the identity output still lists entry 11 and the extended menu description for
// id 0. A negative --menu-id is shown through ExtMenuEntry rather than StdMenuEntry.
TEST(CommandLine, IdentityShowsWhatTheMembersAnswer) {
    expectAll({
        {{"identity"},                    0, "StdMenuEntry(11): \"menu_Simulation\""                                 },
        {{"identity"},                    0, "GetExtMenuDescription(0): ApplicationID 0, Name \"\", Description \"\""},
        {{"identity", "--menu-id", "4"},  0, "StdMenuEntry(4): \"menuObserveTrend\""                                 },
        {{"identity", "--menu-id", "-7"}, 0, "ExtMenuEntry(-7): \"\""                                                },
    });
}

// Only the verbs a command line names are made: the program's help still lists every verb, and
// each verb's help its own options.
TEST(CommandLine, HelpListsEveryVerbAndEachVerbItsOwnOptions) {
    // Each verb is paired with a text that appears in that verb's own help: an option or an
    // argument name.
    const std::vector<std::pair<std::string, std::string>> verbs = {
        {"identity", "--menu-id"    },
        {"list",     "KIND"         },
        {"show",     "--json"       },
        {"journal",  "MEMBER"       },
        {"tree",     "--offline"    },
        {"run",      "--no-wait"    },
        {"read",     "VAR"          },
        {"write",    "ASSIGNMENT"   },
        {"upload",   "--out"        },
        {"download", "FILE"         },
        {"monitor",  "--csv"        },
        {"frame",    "--transaction"},
        {"simulate", "--listen"     },
        {"serve",    "--listen"     }
    };
    std::vector<Case> cases;
    for (const auto& [verb, option] : verbs) {
        // The program's help must hold the verb at the start of a line, indented two spaces and
        // followed by a space. That way "list" is matched only as its own entry and not inside a
        // longer word.
        cases.push_back({{"--help"}, 0, "\n  " + verb + " "});
        cases.push_back({
            {verb, "--help"},
            0, option
        });
    }
    expectAll(cases);
}

// `serve` runs in tessaro-dd-serve, next to tessaro-dd: a copy of tessaro-dd alone says what
// it misses instead of failing without a word or serving nothing.
TEST(CommandLine, ServeWithoutItsServerProgramNamesIt) {
    // The copy sits alone in a folder named after this process's id, so concurrent test runs do
    // not share it.
    if (cli::kToolPath == nullptr) {
        GTEST_SKIP() << "tessaro-dd is not built";
    }
    const auto folder =
        std::filesystem::temp_directory_path() / ("tessaro-dd-alone-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto copy = folder / "tessaro-dd";
    std::filesystem::copy_file(cli::kToolPath, copy,
                               std::filesystem::copy_options::overwrite_existing);
    // Port 0 leaves the choice of port to the system. The expected failure comes before any
    // listening, because the companion program is missing from the copy's folder.
    const Outcome out = runTool({"serve", "--listen", "127.0.0.1:0"}, copy.c_str());
    // The folder is removed before the checks, so a failed expectation does not leave it behind.
    // The expected message still uses its path, since the tool names where it looked.
    std::filesystem::remove_all(folder);
    EXPECT_EQ(out.code, 1) << out.output;
    EXPECT_NE(out.output.find("the device browser needs " + (folder / "tessaro-dd-serve").string()),
              std::string::npos)
        << out.output;
}

// A data set names the device it came from and where each value came from; a download writes
// only to that device (or, when asked, another of its type) and nothing from a file that is
// not a whole data set.
TEST(CommandLine, DataSetFilesNameTheirDeviceAndDownloadsCheckIt) {
    // Every later file is derived from one upload of the simulated device. The two ASSERTs stop
    // the test if that upload lacks the revision and origin fields the variants rely on.
    if (cli::kToolPath == nullptr) {
        GTEST_SKIP() << "tessaro-dd is not built";
    }
    const auto folder = std::filesystem::temp_directory_path() /
                        ("tessaro-dd-dataset-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string uploaded = (folder / "uploaded.json").string();
    const Outcome up = runTool({"upload", "--out", uploaded, "--device", "sim"});
    ASSERT_EQ(up.code, 0) << up.output;
    std::ifstream in(uploaded);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_NE(text.find(R"("device_revision": 7)"), std::string::npos) << text;
    ASSERT_NE(text.find(R"("origin": "device")"), std::string::npos) << text;

    // The uploaded file with one text replaced by another.
    const auto variant = [&](const std::string& name, const std::string& from,
                             const std::string& to) {
        std::string changed = text;
        const auto at = changed.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) {
            changed.replace(at, from.size(), to);
        }
        std::string path = (folder / name).string();
        std::ofstream(path) << changed;
        return path;
    };
    // Only the device type changes, 7 to 9, so the download must refuse a file made for another
    // type and print both the file's and the device's identity.
    const std::string otherType = variant("type.json", R"("device_type": 7,
    "device_revision": 7,
    "device_id")",
                                          R"("device_type": 9,
    "device_revision": 7,
    "device_id")");
    // Same type, device id one higher: refused unless --to-other-device is given.
    const std::string otherDevice =
        variant("device.json", R"("device_id": 662316)", R"("device_id": 662317)");
    // One value is marked as never read, with a reason. The download writes the rest and then
    // exits 1, naming the skipped variable and why.
    const std::string notRead = variant(
        "notread.json", R"("pressure_damping": {
      "value": 0.0,
      "origin": "device",
      "command": 15,
      "response": 0
    })",
        R"("pressure_damping": {"value": null, "origin": "not read", "reason": "refused"})");
    const std::string cut = (folder / "cut.json").string();
    // Half of the uploaded text is not a whole data set, so the download must refuse it as a bad
    // input with exit code 2.
    std::ofstream(cut) << text.substr(0, text.size() / 2);
    const std::string old = (folder / "old.json").string();
    // A file with neither the device identity nor per-value origins is refused as coming from an
    // older tessaro-dd.
    std::ofstream(old) << R"({"device": "TESSARO", "values": {"pressure_damping": 0}})";

    // otherType appears twice because its message holds two separate texts, one for the file and
    // one for the device, and each case checks one substring.
    expectAll({
        {{"download", uploaded, "--device", "sim"},                         0, "variables written"                                                 },
        {{"download", otherType, "--device", "sim"},
         1,                                                                    "made for manufacturer id 17, device type 9, device revision 7"     },
        {{"download", otherType, "--device", "sim"},
         1,                                                                    "the device is manufacturer id 17, device type 7, device revision 7"},
        {{"download", otherDevice, "--device", "sim"},                      1, "--to-other-device writes it"                                       },
        {{"download", otherDevice, "--device", "sim", "--to-other-device"}, 0, "variables written"                                                 },
        {{"download", notRead, "--device", "sim"},                          1, "skipped: pressure_damping (refused)"                               },
        {{"download", cut, "--device", "sim"},                              2, "cut short"                                                         },
        {{"download", old, "--device", "sim"},                              2, "older tessaro-dd"                                                  },
    });
    std::filesystem::remove_all(folder);
}

// A read of several variables sends each command once, and the simulated Tessaro says it is the
// device revision the description is made for.
TEST(CommandLine, ReadsShareACommandAndTheSimulatorIsRevisionSeven) {
    // With --verbose each sent command is shown as "-> command N". The three variables come from
    // one command, so it must appear once.
    const Outcome read =
        runTool({"read", "tag", "descriptor", "date", "--device", "sim", "--verbose"});
    ASSERT_EQ(read.code, 0) << read.output;
    std::size_t sends = 0;
    // The search continues from one past the last hit, so each occurrence is counted once. Zero
    // hits give `sends` 0 and fail the check.
    for (auto at = read.output.find("-> command 13 "); at != std::string::npos;
         at = read.output.find("-> command 13 ", at + 1)) {
        ++sends;
    }
    EXPECT_EQ(sends, 1U) << read.output;
    expectAll({
        {{"identity", "--device", "sim"}, 0, "transmitter_revision: 7"},
    });
}

// The simulator's state file holds a whole state or stays as it was: a save that fails exits 1
// naming the file and why, a damaged file stops the start and is left for the user to look at,
// and a save leaves no temporary file behind.
TEST(CommandLine, SimulatorStateIsSavedWholeOrNotAtAll) {
    if (cli::kToolPath == nullptr) {
        GTEST_SKIP() << "tessaro-dd is not built";
    }
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("tessaro-dd-state-" + std::to_string(::getpid()));
    // Anything left from an earlier run with the same process id is removed first, so the folder
    // starts empty.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const auto file = folder / "state.json";
    // Reads a whole file as bytes. A missing file yields an empty string.
    const auto contentOf = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // Lists the file names in the folder, to show a save left no temporary file beside state.json.
    const auto names = [&] {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(folder)) {
            out.push_back(entry.path().filename().string());
        }
        return out;
    };
    // The simulator serves for 0.1 seconds on a system-chosen port and then saves its state to
    // `file`. Every run below uses these same arguments.
    const std::vector<std::string> simulate = {"simulate",    "--listen", "127.0.0.1:0", "--state",
                                               file.string(), "--for",    "0.1"};

    // Saved, read back by the next start, nothing else left in the folder.
    auto out = runTool(simulate);
    EXPECT_EQ(out.code, 0) << out.output;
    const std::string saved = contentOf(file);
    EXPECT_NE(saved.find("\"variables\""), std::string::npos);
    // The second start loads the first save and saves it again unchanged, so the file must match
    // byte for byte.
    out = runTool(simulate);
    EXPECT_EQ(out.code, 0) << out.output;
    EXPECT_EQ(contentOf(file), saved);
    EXPECT_EQ(names(), std::vector<std::string>{"state.json"});

    // A damaged file is named with what is wrong with it, and left as it is.
    struct Damaged {
        const char* name;
        std::string content;
        std::string message;
    };
    // An empty file, a file cut in half, and valid JSON whose "variables" is not a state each stop
    // the start with exit code 1. Each must be named in the message and left exactly as written.
    const Damaged damaged[] = {
        {"empty (killed while saving)", "",             "the state file " + file.string() + " is empty"},
        {"cut short",                   saved.substr(0, saved.size() / 2),
         "the state file " + file.string() + " is damaged"},
        {"not a state",                             "{\"variables\": 5}",                               "the state file " + file.string() + " is damaged"                             },
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        std::ofstream(file, std::ios::binary) << d.content;
        out = runTool(simulate);
        EXPECT_EQ(out.code, 1) << out.output;
        EXPECT_NE(out.output.find("tessaro-dd: " + d.message), std::string::npos) << out.output;
        // The absence of "serving" shows the simulator did not start before refusing the file.
        EXPECT_EQ(out.output.find("serving"), std::string::npos) << out.output;
        EXPECT_EQ(contentOf(file), d.content);
    }

    // Saves that fail: exit 1 with one line naming the file and the reason; the old state
    // stays whole. A full disk (as a file size limit) fails the save at start; a folder
    // removed while serving fails the save at the end.
    std::ofstream(file, std::ios::binary) << saved;
    const std::string shell = "/bin/sh";
    // The shell script receives the tool as $0 and the simulate arguments as $@. ulimit -f 0
    // allows no file growth, and ignoring SIGXFSZ makes a write fail with "File too large" instead
    // of killing the process. exec passes the tool's own exit code back to `runTool`.
    std::vector<std::string> diskFull = {"-c", "trap '' XFSZ; ulimit -f 0; exec \"$0\" \"$@\"",
                                         cli::kToolPath};
    diskFull.insert(diskFull.end(), simulate.begin(), simulate.end());
    // The shell is passed as the tool, so `runTool` quotes the script and every argument the same
    // way.
    out = runTool(diskFull, shell.c_str());
    EXPECT_EQ(out.code, 1) << out.output;
    EXPECT_NE(out.output.find("tessaro-dd: cannot save the simulated device's state: cannot "
                              "write " +
                              file.string() + ": writing failed: File too large"),
              std::string::npos)
        << out.output;
    EXPECT_EQ(contentOf(file), saved);
    EXPECT_EQ(names(), std::vector<std::string>{"state.json"});

    const auto log =
        fs::temp_directory_path() / ("tessaro-dd-state-" + std::to_string(::getpid()) + ".log");
    // The simulator runs in the background for 1 second with its output in `log`. The loop waits
    // until it prints "serving" or exits. The state folder is then removed, and the script waits
    // for the tool, prints its log and exits with the tool's code. The save at the end must then
    // fail because it cannot create a file in the vanished folder.
    out = runTool({"-c",
                   "\"$0\" simulate --listen 127.0.0.1:0 --state \"$1/state.json\" --for 1 "
                   ">\"$2\" 2>&1 & p=$!; "
                   "while kill -0 $p && ! grep -q serving \"$2\"; do sleep 0.1; done; "
                   "rm -r \"$1\"; "
                   "wait $p; c=$?; cat \"$2\"; exit $c",
                   cli::kToolPath, folder.string(), log.string()},
                  shell.c_str());
    fs::remove(log);
    EXPECT_EQ(out.code, 1) << out.output;
    EXPECT_NE(out.output.find("tessaro-dd: cannot save the simulated device's state: cannot "
                              "write " +
                              file.string() + ": cannot create a file in " + folder.string() +
                              ": No such file or directory"),
              std::string::npos)
        << out.output;
    // A failed final save must not be reported as a normal stop.
    EXPECT_EQ(out.output.find("stopped"), std::string::npos) << out.output;

    // The data set of an upload goes the same way.
    out = runTool({"upload", "--out", (folder / "data.json").string(), "--device", "sim"});
    EXPECT_EQ(out.code, 1) << out.output;
    EXPECT_NE(out.output.find("tessaro-dd: cannot write " + (folder / "data.json").string()),
              std::string::npos)
        << out.output;
    // Removes whatever the steps above left behind.
    fs::remove_all(folder);
}

// The device records from the command line: what the device verbs keep, and what a user reads
// back; a change that cannot be recorded is not made.
TEST(CommandLine, RecordsKeepDevicesVersionsAndEveryChange) {
    if (cli::kToolPath == nullptr) {
        GTEST_SKIP() << "tessaro-dd is not built";
    }
    const auto folder = std::filesystem::temp_directory_path() /
                        ("tessaro-dd-records-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The sqlite: prefix selects a database file, created under the test's own folder.
    const std::string records = "sqlite:" + (folder / "records.sqlite").string();
    const std::string file = (folder / "data.json").string();
    const std::string page = (folder / "report.html").string();
    // The cases share one records database and run in order, so later ones rely on earlier ones.
    // The history shows the write only because the second case made it. `versions` lists a second
    // version after the upload and the download. "diff 1 2" and the report read what these cases
    // stored.
    expectAll({
        {{"upload", "--out", file, "--device", "sim", "--records", records},
         0,                                                                             "kept as version 1"                                                 },
        {{"write", "pressure_damping=2.5", "--device", "sim", "--records", records},
         0,                                                                             "pressure_damping = 2.5"                                            },
        {{"download", file, "--device", "sim", "--records", records},                0, "variables written"                                                 },
        {{"devices", "--records", records},                                          0, "0A1B2C     TESSARO"                                                },
        {{"history", "--records", records},
         0,                                                                             "write pressure_damping: 0.0 -> 2.5  (command 34, response 0)  done"},
        {{"history", "--records", records},                                          0, "download " + file + "  complete"                                   },
        {{"history", "--records", records, "--user", "nobody-at-all"},               0, "no change recorded"                                                },
        {{"history", "--records", records, "--device", "0A1B2C", "--since", "2000"},
         0,                                                                             "write pressure_damping"                                            },
        {{"versions", "--records", records, "--device", "TESSARO"},                  0, "2  "                                                               },
        {{"diff", "1", "2", "--records", records},                                   0, "no variable differs"                                               },
        {{"diff", "1", "--device", "sim", "--records", records},                     0, "against the device now (sim)"                                      },
        {{"report", "--device", "0A1B2C", "--records", records, "--out", page},
         0,                                                                             "report written to"                                                 },
        {{"versions", "--records", records, "--device", "NOBODY"},                   2, "know no device \"NOBODY\""                                         },
        {{"scan", "sim", "--records", records, "--last-polling", "2"},
         0,                                                                             "polling address 0: 0A1B2C TESSARO (manufacturer id 17"             },
        {{"devices", "--no-records"},                                                2, "not with --no-records"                                             },
        {{"devices", "--no-records", "--records", records},                          2, "not both"                                                          },
    });
    // The report page must escape ">" as "&gt;" in the recorded change and carry the device
    // heading and a value's label.
    std::ifstream in(page);
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(html.find("<h1>Device report: 0A1B2C TESSARO</h1>"), std::string::npos);
    EXPECT_NE(html.find("<td>SET OUTPUT DAMP.</td>"), std::string::npos) << html.substr(0, 2000);
    EXPECT_NE(html.find("write pressure_damping: 0.0 -&gt; 2.5"), std::string::npos);

    // Records that cannot be written: the change is not made, the device gets no write.
    const Outcome refused = runTool({"write", "pressure_damping=3", "--device", "sim", "--verbose",
                                     "--records", "sqlite:/proc/no-such/records.sqlite"});
    EXPECT_EQ(refused.code, 1) << refused.output;
    EXPECT_NE(refused.output.find("cannot be recorded, so it was not made"), std::string::npos)
        << refused.output;
    EXPECT_EQ(refused.output.find("-> command 34"), std::string::npos) << refused.output;
    std::filesystem::remove_all(folder);
}

} // namespace
