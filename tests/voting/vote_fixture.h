// Small fixtures of the vote tests: a folder for the files of one test, a
// preference data set written there, and the restart of the process-wide
// random state so that a test replays a run from start-up.
#pragma once

#include "voting/random_law.h"
#include "voting/vote_rand.h"
#include "voting/vote_record.h"
#include "voting/vote_simulation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

// The indexes of the simulation parameters in a workbench's list.
enum PARAMETER_INDEX { GRADES_MEAN = 0, GRADES_ENTROPY = 1, RANKING = 2, SHOW = 3, RESEARCH = 4 };

struct VOTE_TEST_FOLDER {
    char path[64] = "/tmp/brevanta-vote-test-XXXXXX";
    std::vector<std::string> files;

    VOTE_TEST_FOLDER() { EXPECT_NE(mkdtemp(path), nullptr); }
    // The folder goes with everything in it (temporary files, a damaged
    // cache set aside).
    ~VOTE_TEST_FOLDER()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    // The path of a file of the folder, removed with it.
    std::string File(const char* name)
    {
        files.push_back(std::string(path) + "/" + name);
        return files.back();
    }
    std::string Write(const char* name, const std::string& text)
    {
        const std::string file = File(name);
        if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        return file;
    }
};

// Three options where plurality and Borda disagree: Alpha has the most first
// places (3 of 7), Beta the greatest Borda count (16 against 13 and 13).
inline const char* kPluralityVsBordaSoc = "3\n"
                                          "1, Alpha\n"
                                          "2, Beta\n"
                                          "3, Gamma\n"
                                          "7,7,3\n"
                                          "3,1,2,3\n"
                                          "2,2,3,1\n"
                                          "2,3,2,1\n";

// The process-wide random state as at start-up.
inline void RestartVoteRun()
{
    g_RandomLawState = kLawRandomSeed;
    VoteSrand(kVoteRandSeed);
    ResetReferenceLaw();
    ResetLastGeneratedRecord();
}
