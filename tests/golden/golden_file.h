// Comparing what the component gives now with a reviewed file in tests/golden/, or rewriting the
// file when TESSARO_UPDATE_GOLDEN is set (scripts/test.sh --update-golden).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/golden/golden_dir.h"

namespace golden {

// Built once from the path compiled into golden_dir.cpp; each compare joins its file name onto it.
inline const std::filesystem::path kGoldenDir = kGoldenDirPath;

// Any value of the variable, even an empty one, switches compareWithGolden from comparing to
// rewriting.
inline bool updating() {
    return std::getenv("TESSARO_UPDATE_GOLDEN") != nullptr;
}

// Read in binary so that line ends come back unchanged, since the comparison with the actual text
// is exact.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first line where two texts differ, numbered from 1, with both versions of it.
inline std::string firstDifference(const std::string& expected, const std::string& actual) {
    std::istringstream e(expected);
    std::istringstream a(actual);
    std::string el;
    std::string al;
    for (int line = 1;; ++line) {
        const bool moreE = static_cast<bool>(std::getline(e, el));
        const bool moreA = static_cast<bool>(std::getline(a, al));
        // Both texts ran out together, so they differ only in what getline strips, such as one
        // text having a final newline and the other not.
        if (!moreE && !moreA) {
            return "same lines, different line ends";
        }
        if (!moreE || !moreA || el != al) {
            return "line " + std::to_string(line) + "\n  golden: " + (moreE ? el : "(end)") +
                   "\n  now:    " + (moreA ? al : "(end)");
        }
    }
}

inline void compareWithGolden(const std::filesystem::path& file, const std::string& actual) {
    if (updating()) {
        std::filesystem::create_directories(file.parent_path());
        // Writes the actual text in binary after creating its folder; the test then passes without
        // any comparison.
        std::ofstream(file, std::ios::binary) << actual;
        return;
    }
    // ASSERT returns from this function, so a missing file fails the test without being read.
    ASSERT_TRUE(std::filesystem::exists(file))
        << file << " is missing: run scripts/test.sh --update-golden";
    const std::string expected = readFile(file);
    EXPECT_TRUE(expected == actual)
        << file << " differs from what the component gives now, at "
        << firstDifference(expected, actual)
        << "\nIf the change is meant, run scripts/test.sh --update-golden and review the diff.";
}

} // namespace golden
