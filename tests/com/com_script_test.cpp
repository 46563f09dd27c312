// Script clients under the system's script host (cscript): a VBScript and a JScript file create
// the classes by ProgID and print what they see, one "name|value" line each; the lines must be
// what the device answers and the component's collection and errors promise.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "com_session.h"

namespace comtest {
namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

std::string narrow(const std::wstring& text) {
    return {text.begin(), text.end()}; // the values compared are ASCII
}

// Runs cscript on one script of the scripts folder and returns its "name|value" lines.
Lines runScript(const wchar_t* script, DWORD& exitCode) {
    // The handles are created inheritable so the write end can be passed to cscript as its
    // standard output.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    EXPECT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
    // Only the write end should reach the child; the read end is made non-inheritable and stays
    // with the test alone.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    // Standard output and standard error both go into the pipe, so a script host error message
    // arrives as a line without a bar and fails the comparison.
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = writeEnd;
    start.hStdError = writeEnd;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    // The script path is quoted so a folder with spaces works, and //nologo keeps the script host
    // banner out of the output so the first line read is the script's own.
    std::wstring command = L"cscript.exe //nologo \"" + session().scripts + L"\\" + script + L"\"";
    PROCESS_INFORMATION process{};
    // CreateProcessW takes a writable command line, hence command.data() rather than c_str();
    // inheriting handles must be TRUE for the pipe to reach the child.
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &start, &process);
    // The parent's copy of the write end is closed at once: while any writer stays open, ReadFile
    // below never sees the end of the pipe and would block after cscript exits.
    CloseHandle(writeEnd);
    Lines lines;
    // Starts as a failure code, so a process that could not be started is never taken for a clean
    // exit.
    exitCode = 1;
    EXPECT_TRUE(started) << "cannot start cscript";
    if (!started) {
        CloseHandle(readEnd);
        return lines;
    }
    std::string output;
    char buffer[4096];
    DWORD got = 0;
    // Reads until ReadFile fails or returns zero bytes, which happens once cscript and every
    // handle it passed on have closed the write end.
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        output.append(buffer, got);
    }
    CloseHandle(readEnd);
    // Waits at most 60 seconds; a process still running then reports STILL_ACTIVE as its exit
    // code, which is not zero and fails the caller's exit code check.
    WaitForSingleObject(process.hProcess, 60000);
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    // Splits on '\n' and drops a trailing '\r', so "a|1\r\nb|2\r\n" gives the two pairs (a, 1) and
    // (b, 2); a final line without a newline is still taken, and a trailing newline adds no empty
    // line.
    std::size_t at = 0;
    while (at < output.size()) {
        std::size_t end = output.find('\n', at);
        std::string line =
            output.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? output.size() : end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Only the first bar separates, so a value may itself contain '|'; a line with no bar at
        // all is kept under a marker name so it shows up as a mismatch.
        const std::size_t bar = line.find('|');
        if (bar == std::string::npos) {
            lines.emplace_back("<unexpected output>", line);
        } else {
            lines.emplace_back(line.substr(0, bar), line.substr(bar + 1));
        }
    }
    return lines;
}

// Walks as far as the longer list: a missing line ends the check with one failure, since every
// later line would be missing too, while each extra line is reported on its own.
void expectLines(const Lines& got, const Lines& expected) {
    for (std::size_t i = 0; i < std::max(got.size(), expected.size()); ++i) {
        if (i >= got.size()) {
            ADD_FAILURE() << "the script stopped before " << expected[i].first;
            return;
        }
        if (i >= expected.size()) {
            ADD_FAILURE() << "unexpected line " << got[i].first << "|" << got[i].second;
            continue;
        }
        EXPECT_EQ(got[i], expected[i]);
    }
}

std::string serverFolder() {
    const std::wstring& path = session().dllPath;
    // Cuts dllPath at its last backslash, so the folder has no trailing backslash, and narrows it
    // to compare with the script's printed ServerPath.
    return narrow(path.substr(0, path.find_last_of(L'\\')));
}

TEST(ComScriptClients, VBScriptCreatesBothClassesByProgIdAndUsesThem) {
    ASSERT_FALSE(session().scripts.empty()) << "comtests needs --scripts=FOLDER";
    Lines expected = {
        {"ManufacturerName",  "Varnholt"                    },
        {"DeviceName",        "Tessaro S / QTx x3x / V7.1"  },
        {"DeviceDescription", "Pressure (Absolute/Relative)"},
        {"ExternalHelpFile",  ""                            },
        {"ServerPath",        serverFolder()                },
        {"ServerName",        "QMXVRS_V11070702.dll"        },
        {"GetLocalVersion",   "[ 1.4.188.39]"               },
    };
    // Indexed by id + 1 for the ids -1 to 13, so 15 entries; -1, 0, 7 to 10 and 13 have no menu
    // and print empty.
    const char* const menus[] = {"",
                                 "",
                                 "UploadMenuDTM",
                                 "menu_Print_Offline",
                                 "menu_Print_Online",
                                 "menuObserveTrend",
                                 "menuObserveTrend",
                                 "__QMX__status_display",
                                 "",
                                 "",
                                 "",
                                 "",
                                 "menu_Simulation",
                                 "__QMX__connection_menu",
                                 ""};
    // For example id 4 reads menus[5], giving the line "StdMenuEntry(4)|menuObserveTrend".
    for (int id = -1; id <= 13; ++id) {
        expected.emplace_back("StdMenuEntry(" + std::to_string(id) + ")", menus[id + 1]);
    }
    const Lines rest = {
        {"ExtMenuEntry(0)",                         ""                                },
        {"GetExtMenuDescription",                   "17,keep,this"                    },
        {"ManufacturerIcon.Type",                   "3"                               }, // an icon
        {"DeviceIcon.Type",                         "3"                               },
        {"TypeName",                                "Collection"                      },
        {"Count",                                   "4"                               },
        {"c(k1)",                                   "one"                             },
        {"c.Item(K2)",                              "2"                               },
        {"c(1)",                                    "zero"                            },
        {"ForEach",                                 "zero;one;2;last;"                },
        {"AfterRemove",                             "2,2"                             },
        {"Err(Add k2)",                             "457,QMXVRS_V11070702.Collection" },
        {"Err(c(9))",                               "9"                               },
        {"Err(c(none))",                            "5"                               },
        {"Err(Remove none)",                        "5"                               },
        {"Err(Add key 5)",                          "13"                              },
        {"Err(ComputeVarValidity Obj Nothing)",     "91,QMXVRS_V11070702.DDDataModel" },
        {"Err(InitVariables without host classes)", "429,QMXVRS_V11070702.DDDataModel"},
    };
    // The remaining lines follow the menu lines because the script prints them in this order and
    // expectLines compares by position.
    expected.insert(expected.end(), rest.begin(), rest.end());
    DWORD exitCode = 1;
    expectLines(runScript(L"integrator.vbs", exitCode), expected);
    EXPECT_EQ(exitCode, 0U);
}

TEST(ComScriptClients, JScriptCallsTheCollectionAsAFunctionAndEnumeratesIt) {
    ASSERT_FALSE(session().scripts.empty()) << "comtests needs --scripts=FOLDER";
    DWORD exitCode = 1;
    // The JScript file checks a smaller set: calling the collection as a function, Enumerator and
    // two error numbers.
    expectLines(runScript(L"integrator.js", exitCode), {
                                                           {"c(k1)",         "one"   },
                                                           {"c(2)",          "2"     },
                                                           {"Enumerator",    "one;2;"},
                                                           {"Err(c(none))",  "5"     },
                                                           {"Err(Remove 5)", "9"     },
    });
    EXPECT_EQ(exitCode, 0U);
}

} // namespace
} // namespace comtest
