// Tests of the preference data set: the number reader, the ".soc" reader's
// numbers, names and limits (bad texts are rejected whole), the embedded
// copy, the file with its fallback, and the changes of the voter and option
// counts (and what their clusters' names weigh when they go down and up again).
#include "../core/file_test_folder.h"
#include "../memory/model/text_capture.h"
#include "electorate_fixture.h"

#include "core/file_trouble.h"
#include "core/resource_blob.h"
#include "core/short_text_pool.h"
#include "voting/soc_dataset.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Reads the text into the given ELECTORATE's own memory, participant, option type and grade link,
// so two tests never share what a reader creates. The reader's result, 1 for accepted and 0 for
// rejected, is handed on unchanged.
int32_t Parse(ELECTORATE& e, const std::string& text)
{
    return ParseSocDataset(text.data(), text.size(), &e.memory, e.participant, e.optionType, e.gradeLink);
}

// A null name becomes the empty string, because building a std::string from a null pointer is
// undefined.
std::string OptionName(RELATION* option)
{
    const char* name = INTERFACEABLE::GetName(option->data.T);
    return name ? name : "";
}

// The cases fix what happens off the normal path: a fraction is cut toward zero (-3.9 gives -3), a
// minus after the digits still counts ("3-" gives -3), and a leading blank or a second minus gives
// 0. The long run of nines stops at sixteen digits instead of overflowing int64_t.
TEST(SocNumber, ReadsAsTheDataSetDoes)
{
    struct {
        const char* field;
        int64_t expected;
    } cases[] = {
        {"12", 12},     {"2.5", 2},     {"2,9", 2},       {"-3", -3},   {"-3.9", -3},
        {"1.2.3", 1},   {"--4", 0},     {"3-", -3},       {"7x9", 7},   {"", 0},
        {"abc", 0},     {"0", 0},       {"5000", 5000},   {".7", 0},    {" 5", 0},
        {"99999999999999999999999999999999999999999999999999999999999999", 9999999999999999LL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadSocNumber(c.field, static_cast<int32_t>(std::strlen(c.field))), c.expected)
            << "\"" << c.field << "\"";
}

// Several tests below take their numbers from this text, so a changed row changes them too. The
// rows stand for 3 + 1 = 4 voters, each giving 3 + 2 + 1 = 6 points, 24 in all. The summary line
// "4,4,3" sets nothing here: other accepted texts have a plain "x" in its place.
const char* const kSmall =
    "3\n"
    "7,Alpha  \n"  // the leading index is not used; trailing blanks go
    "1,  Beta\t\r\n"
    "2,Gamma, with comma\n"
    "4,4,3\n"
    "3,1,2,3\n"    // three voters: Alpha 3, Beta 2, Gamma 1
    "1,3,1,2\r\n"  // Gamma 3, Alpha 2, Beta 1
    "\n"
    "5,2,1,3\n";   // after the first empty line: not read

// A row's first field says how many voters share its order, and the option named first gets the
// highest grade, m, the next m - 1, down to 1. The row "3,1,2,3" therefore makes three voters with
// the same grades.
TEST(SocReader, SmallDataSet)
{
    ELECTORATE e;
    ASSERT_EQ(Parse(e, kSmall), 1);
    std::vector<RELATION*> options = e.Options();
    ASSERT_EQ(options.size(), 3u);
    EXPECT_EQ(OptionName(options[0]), "Alpha");
    EXPECT_EQ(OptionName(options[1]), "Beta");
    // Only the first comma splits an option line; later ones belong to the name.
    EXPECT_EQ(OptionName(options[2]), "Gamma, with comma");
    std::vector<CONCEPT*> voters = e.Voters();
    ASSERT_EQ(voters.size(), 4u);
    // Grades are listed in option order, not in the order of the row: "1,3,1,2" puts option 3
    // first, so voter 3 gives {2, 1, 3}.
    struct {
        int voter;
        std::vector<float> grades;
    } cases[] = {{0, {3, 2, 1}}, {1, {3, 2, 1}}, {2, {3, 2, 1}}, {3, {2, 1, 3}}};
    for (const auto& c : cases)
        EXPECT_EQ(e.GradesOf(voters[c.voter]), c.grades) << "voter " << c.voter;
    // An option weighs the sum of its grades: Alpha has 3 * 3 + 2 = 11, Beta 3 * 2 + 1 = 7 and
    // Gamma 3 * 1 + 3 = 6.
    EXPECT_EQ(INTERFACEABLE::GetWeight(options[0]), 11.0f);
    EXPECT_EQ(INTERFACEABLE::GetWeight(options[1]), 7.0f);
    EXPECT_EQ(INTERFACEABLE::GetWeight(options[2]), 6.0f);
    // The participant's weight counts grades, not points: 4 voters times 3 options is 12.
    EXPECT_EQ(INTERFACEABLE::GetWeight(e.participant), 12.0f);
    EXPECT_EQ(CountInstances(e.optionType, 0), 3);
}

// Oddly written but acceptable texts. Each one goes through the check and then through the reader,
// and both must arrive at the same counts.
TEST(SocReader, NumbersOfTheRows)
{
    struct {
        const char* name;
        const char* text;
        int32_t voters;
    } cases[] = {
        {"count 2.5 reads as 2", "2\n1,a\n2,b\nx\n2.5,1,2\n", 2},
        {"count 0 makes nobody", "2\n1,a\n2,b\nx\n0,1,2\n1,2,1\n", 1},
        {"no summary line, no rows", "2\n1,a\n2,b\n", 0},
        {"fields with blanks", "2\n1,a\n2,b\nx\n 2 , 2 ,1 \n", 2},
        {"no final line feed", "2\n1,a\n2,b\nx\n1,2,1", 1},
        {"decimal option index truncated", "2\n1,a\n2,b\nx\n1,2.7,1.1\n", 1},
        {"m from the text before the first comma", "2,extra\n1,a\n2,b\nx\n1,1,2\n", 1},
    };
    for (const auto& c : cases) {
        SOC_DATASET_SIZE declared;
        // The check needs no electorate: it works on the text alone and reports the sizes through
        // its last argument.
        EXPECT_EQ(CheckSocDataset(c.text, std::strlen(c.text), &declared), 1) << c.name;
        EXPECT_EQ(declared.voters, c.voters) << c.name << ": the voters the check declares";
        EXPECT_EQ(declared.options, 2) << c.name << ": the options the check declares";
        ELECTORATE e;
        EXPECT_EQ(Parse(e, c.text), 1) << c.name;
        // The voters made must match those declared. With the rows "0,1,2" and "1,2,1" that is 0 +
        // 1 = 1: a count of 0 is a valid row that makes nobody, while a negative count is rejected
        // in the test below.
        EXPECT_EQ(static_cast<int32_t>(e.Voters().size()), c.voters) << c.name;
        EXPECT_EQ(e.Options().size(), 2u) << c.name;
    }
}

// One fault anywhere must reject the whole text, with nothing left behind in the memory. Each text
// has a single kind of fault, so a failing case points to one rule.
TEST(SocReader, BadTextsAreRejectedWhole)
{
    // The 5000 characters stand where the summary line goes, whose content is otherwise free, so
    // only the length of the line can cause the rejection.
    const std::string longLine = "2\n1,a\n2,b\n" + std::string(5000, 'x') + "\n1,1,2\n";
    // The count field is a 1 and 70 zeros, 71 characters, in a line that is itself well within the
    // line limit.
    const std::string longField = "2\n1,a\n2,b\nx\n1" + std::string(70, '0') + ",1,2\n";
    const std::string longName = "2\n1," + std::string(1100, 'n') + "\n2,b\nx\n1,1,2\n";
    // The longest name still taken, paired with the longer one above so that both sides of the
    // limit are covered.
    const std::string maxName = "2\n1," + std::string(1023, 'n') + "\n2,b\nx\n1,1,2\n";
    // The limit applies to the sum over the rows: these two ask for 120000 voters together.
    const std::string manyVoters = "2\n1,a\n2,b\nx\n60000,1,2\n60000,2,1\n";
    struct {
        const char* name;
        std::string text;
        int32_t expected;
    } cases[] = {
        {"empty text", "", 0},
        {"no options (m = 0)", "0\nx\n", 0},
        {"13 options", "13\n", 0},
        {"negative m", "-2\n1,a\n2,b\n", 0},
        {"fewer option lines than m", "3\n1,a\n2,b\n", 0},
        {"option line without a comma", "2\n1,a\nb\nx\n1,1,2\n", 0},
        {"option index above m", "2\n1,a\n2,b\nx\n1,1,3\n", 0},
        {"option index 0", "2\n1,a\n2,b\nx\n1,0,1\n", 0},
        {"repeated option", "2\n1,a\n2,b\nx\n1,1,1\n", 0},
        {"row shorter than m", "3\n1,a\n2,b\n3,c\nx\n1,1,2\n", 0},
        {"row longer than m", "2\n1,a\n2,b\nx\n1,1,2,2\n", 0},
        {"negative count", "2\n1,a\n2,b\nx\n-3,1,2\n", 0},
        {"a bad row after good ones", "2\n1,a\n2,b\nx\n1,1,2\n1,2,2\n", 0},
        {"line beyond 4094 characters", longLine, 0},
        {"field beyond 62 characters", longField, 0},
        {"name beyond 1023 characters", longName, 0},
        {"name of 1023 characters", maxName, 1},
        {"more voters than the reader takes", manyVoters, 0},
    };
    for (const auto& c : cases) {
        // The check alone must give the reader's verdict, since a text it let through would
        // otherwise fail only once creation had begun.
        EXPECT_EQ(CheckSocDataset(c.text.data(), c.text.size()), c.expected) << c.name << ": the check alone";
        ELECTORATE e;
        EXPECT_EQ(Parse(e, c.text), c.expected) << c.name;
        // The case "a bad row after good ones" matters most here: its options and first row are
        // valid, and still neither an option nor a voter may exist afterwards.
        if (c.expected == 0) {
            EXPECT_EQ(CountInstances(e.optionType, 0), 0) << c.name << ": nothing created";
            EXPECT_EQ(CountInstances(e.participant, 0), 0) << c.name << ": nothing created";
        }
    }
}

// Guards the data set built into the program, which the load tests below rely on whenever a file
// is absent or refused.
TEST(SocReader, EmbeddedCopy)
{
    size_t size = 0;
    const uint8_t* blob = FindResourceBlob(kSocResourceType, kSocResourceId, &size);
    ASSERT_NE(blob, nullptr);
    ELECTORATE e;
    // The blob is passed with its size, as the reader takes a length and does not depend on a
    // closing zero.
    ASSERT_EQ(ParseSocDataset(reinterpret_cast<const char*>(blob), size, &e.memory, e.participant, e.optionType,
                              e.gradeLink),
              1);
    std::vector<RELATION*> options = e.Options();
    ASSERT_EQ(options.size(), 10u);
    EXPECT_EQ(OptionName(options[0]), "ebi (shrimp)");
    EXPECT_EQ(e.Voters().size(), 5000u);
    // Every voter gives 10 .. 1: the option grades add up to 5000 * 55.
    double sum = 0.0;
    for (RELATION* option : options)
        sum += INTERFACEABLE::GetWeight(option);
    EXPECT_DOUBLE_EQ(sum, 5000.0 * 55.0);
    // One for each grade: 5000 voters times 10 options.
    EXPECT_EQ(INTERFACEABLE::GetWeight(e.participant), 50000.0f);
}

// A text file that exists as long as the object does. The process id in its name keeps test
// programs running side by side apart, but two objects alive in one process would share the same
// path.
struct TEMP_TEXT {
    std::string path;
    explicit TEMP_TEXT(const std::string& text)
    {
        path = ::testing::TempDir() + "soc_test_" + std::to_string(getpid()) + ".soc";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    ~TEMP_TEXT() { std::remove(path.c_str()); }
};

// The data set used is logged with where it came from and its size; a file
// that opens pauses the memory's updates.
TEST(SocLoad, FileFirstThenTheEmbeddedCopy)
{
    struct {
        const char* name;
        const char* text; // null: no file
        size_t options;
        size_t voters;
        std::vector<std::string> lines; // "%s": the file's path
        bool paused;
    } cases[] = {
        {"good file", kSmall, 3, 4, {"Preference data set accepted: \"%s\", 3 options, 4 voters\n"}, true},
        {"bad file falls back to the embedded copy",
         "2\n1,a\n2,b\nx\n1,1,3\n",
         10,
         5000,
         {"Preference data set rejected: ", "Preference data set \"%s\" not used: the embedded copy is loaded instead\n",
          "Preference data set accepted: embedded, 10 options, 5000 voters\n"},
         true},
        {"no file", nullptr, 10, 5000, {"Preference data set accepted: embedded, 10 options, 5000 voters\n"}, false},
    };
    for (const auto& c : cases) {
        ELECTORATE e;
        // Starts with the memory running, so that a paused memory afterwards can only be the work
        // of the load.
        static_cast<MEMORY_INTERFACE*>(&e.memory)->SetPaused(0);
        int32_t loaded;
        std::string path = "/nonexistent/ED.soc";
        std::string log;
        {
            TEXT_CAPTURE capture;
            if (c.text) {
                TEMP_TEXT file(c.text);
                // The path is copied because the file object ends with this block, while the
                // expected log lines still need the name.
                path = file.path;
                loaded = LoadSocDatasetFrom(file.path.c_str(), &e.memory, e.participant, e.optionType, e.gradeLink);
            } else {
                loaded = LoadSocDatasetFrom(path.c_str(), &e.memory, e.participant, e.optionType, e.gradeLink);
            }
            // Read inside the block, while the capture is still alive.
            log = TEXT_CAPTURE::Log();
        }
        EXPECT_EQ(loaded, 1) << c.name;
        EXPECT_EQ(e.Options().size(), c.options) << c.name;
        EXPECT_EQ(e.Voters().size(), c.voters) << c.name;
        // Paused means that the running bit is cleared. The bad file pauses too, as it did open,
        // even though its text was then refused; without a file the memory keeps running.
        EXPECT_EQ((e.memory.internalFlags & kMemoryRunning) == 0, c.paused) << c.name;
        // Each line in order, each once: one line per data set accepted.
        size_t at = 0;
        for (std::string line : c.lines) {
            const size_t mark = line.find("%s");
            if (mark != std::string::npos)
                line.replace(mark, 2, path);
            // The search goes on from the end of the previous match, so the right lines in the
            // wrong order fail.
            const size_t found = log.find(line, at);
            ASSERT_NE(found, std::string::npos) << c.name << ": " << line << " in:\n" << log;
            at = found + line.size();
        }
        // Searching in order would not notice an extra line, so the word is counted over the whole
        // log: a refused file followed by the embedded copy must still give just one.
        size_t accepted = 0;
        for (size_t p = log.find("accepted"); p != std::string::npos; p = log.find("accepted", p + 1))
            ++accepted;
        EXPECT_EQ(accepted, 1u) << c.name << ":\n" << log;
    }
}

// A stop already set when the rows are reached ends the load there: no
// voter is made, nothing is said accepted, and the embedded copy is not
// tried in place of the file.
TEST(SocLoad, AStopEndsTheLoadBeforeItsRows)
{
    // The case without a stop is the control: it shows that the same file loads its 4 voters when
    // nothing ends the load.
    struct {
        const char* name;
        bool stop;
        bool fromFile;
        int32_t loaded;
        size_t voters;
    } cases[] = {
        {"file, no stop", false, true, 1, 4},
        {"file, stopped", true, true, 0, 0},
        {"embedded, stopped", true, false, 0, 0},
    };
    for (const auto& c : cases) {
        ELECTORATE e;
        // Set before the load begins, so the outcome does not depend on timing or on a second
        // thread.
        std::atomic<bool> stop{c.stop};
        int32_t loaded;
        std::string log;
        {
            TEXT_CAPTURE capture;
            if (c.fromFile) {
                TEMP_TEXT file(kSmall);
                loaded = LoadSocDatasetFrom(file.path.c_str(), &e.memory, e.participant, e.optionType, e.gradeLink,
                                            &stop);
            } else {
                loaded = LoadSocDatasetFrom("/nonexistent/ED.soc", &e.memory, e.participant, e.optionType,
                                            e.gradeLink, &stop);
            }
            log = TEXT_CAPTURE::Log();
        }
        EXPECT_EQ(loaded, c.loaded) << c.name;
        EXPECT_EQ(e.Voters().size(), c.voters) << c.name;
        // Holds for all three cases: the good file needs no fallback, a stopped file must not lead
        // to one, and a stopped embedded load must not announce itself.
        EXPECT_EQ(log.find("embedded"), std::string::npos) << c.name << ":\n" << log;
        EXPECT_EQ(log.find("accepted") != std::string::npos, c.loaded == 1) << c.name << ":\n" << log;
    }
}

// A data set that is not read is said by name, with the reason: one past
// the 64 MB bound, one that cannot be opened.
TEST(SocLoad, AFileNotReadIsToldByNameAndReason)
{
    SCOPED_TEST_FOLDER folder;
    ASSERT_TRUE(folder.Made());
    const std::string large = folder / "large.soc";
    WriteTestFile(large, kSmall);
    // (64 << 20) + 1 is 67108865 bytes, one more than the bound. The file still begins with the
    // valid kSmall text, so its size is the only reason to refuse it.
    ASSERT_EQ(truncate(large.c_str(), (64 << 20) + 1), 0); // sparse: no 64 MB written
    const std::string loop = folder / "loop.soc";
    // The link points to itself, so opening it fails while the path is being resolved; the reason
    // looked for is part of the system's own text for that error.
    ASSERT_EQ(symlink("loop.soc", loop.c_str()), 0);
    struct {
        const char* name;
        std::string path;
        const char* reason;
    } cases[] = {
        {"over 64 MB", large, "larger than 64 MB"},
        {"a loop of links", loop, "symbolic links"},
    };
    for (const auto& c : cases) {
        ReleaseHeldFiles();
        ELECTORATE e;
        std::string log;
        {
            TEXT_CAPTURE capture;
            // The result is still 1, because the embedded copy takes the place of the file that
            // was not read.
            EXPECT_EQ(LoadSocDatasetFrom(c.path.c_str(), &e.memory, e.participant, e.optionType, e.gradeLink), 1)
                << c.name;
            log = TEXT_CAPTURE::Log();
        }
        EXPECT_EQ(e.Voters().size(), 5000u) << c.name << ": the embedded copy";
        const size_t at = log.find(c.reason);
        ASSERT_NE(at, std::string::npos) << c.name << ":\n" << log;
        // Cuts out the one log line that holds the reason, from the line feed before it, or from
        // the start of the log if there is none. Name and reason must be in the same line, not
        // merely somewhere in the log.
        const size_t start = log.rfind('\n', at) == std::string::npos ? 0 : log.rfind('\n', at);
        const std::string line = log.substr(start, log.find('\n', at) - start);
        EXPECT_NE(line.find(c.path), std::string::npos) << c.name << ": the line names the file: " << line;
    }
    ReleaseHeldFiles();
}

TEST(SocLoad, BesideTheProgramOrEmbedded)
{
    // The test program's folder holds no "Res/ED-00014-00000001.soc": the
    // embedded copy is loaded.
    ELECTORATE e;
    EXPECT_EQ(LoadSocDataset(&e.memory, e.participant, e.optionType, e.gradeLink), 1);
    EXPECT_EQ(e.Options().size(), 10u);
    EXPECT_EQ(e.Voters().size(), 5000u);
}

// The record used wherever the count tests add voters or options. With linear grading a voter's
// grades are 1 to n, each used once, so the sums are known in advance whichever option gets which
// grade.
VOTE_RECORD_t LinearRecord()
{
    VOTE_RECORD_t record;
    record.generationSwitch = 1;
    record.linearGrading = 1;
    record.SetTemplateSlots();
    return record;
}

// Starts from the 4 voters of kSmall and moves the count down, up or not at all. The participant's
// weight has to follow at 3 per voter, as in 7 * 3 = 21.
TEST(ElectorateCounts, VoterCount)
{
    struct {
        const char* name;
        int32_t newCount;
        int32_t expected;
        float participantWeight;
    } cases[] = {
        {"same count", 4, 4, 12.0f},
        {"fewer", 2, 2, 6.0f},
        {"to zero", 0, 0, 0.0f},
        {"below zero taken as zero", -5, 0, 0.0f},
        {"more", 7, 7, 21.0f},
    };
    for (const auto& c : cases) {
        // Puts the shared law state at its fixed seed for each case, so a case draws the same
        // whatever ran before it.
        LAW_STATE_GUARD guard;
        ELECTORATE e;
        ASSERT_EQ(Parse(e, kSmall), 1);
        // Returns the count reached rather than a success flag, which is how a request of -5 comes
        // back as 0.
        EXPECT_EQ(SetVoterCount(&e.memory, e.participant, e.gradeLink, c.newCount, LinearRecord()), c.expected)
            << c.name;
        std::vector<CONCEPT*> voters = e.Voters();
        EXPECT_EQ(static_cast<int32_t>(voters.size()), c.expected) << c.name;
        EXPECT_EQ(INTERFACEABLE::GetWeight(e.participant), c.participantWeight) << c.name;
        double sum = 0.0;
        for (RELATION* option : e.Options())
            sum += INTERFACEABLE::GetWeight(option);
        EXPECT_DOUBLE_EQ(sum, 6.0 * c.expected) << c.name << ": every voter gives 3 + 2 + 1";
        for (CONCEPT* voter : voters) {
            std::vector<float> grades = e.GradesOf(voter);
            // Sorted because the order of an added voter's grades is not fixed; only the set 1, 2,
            // 3 is.
            std::sort(grades.begin(), grades.end());
            EXPECT_EQ(grades, (std::vector<float>{1, 2, 3})) << c.name;
        }
    }
    // Above the cap: capped.
    ELECTORATE e;
    // No data set is read here, so there are no options and the kMaxVoters voters need no grades.
    EXPECT_EQ(SetVoterCount(&e.memory, e.participant, e.gradeLink, kMaxVoters + 5, VOTE_RECORD_t{}), kMaxVoters);
}

// Unlike the voter count, a number of options that is too high is refused, not capped: 13 returns
// 0 and leaves the 3 options as they were. The result is a flag, not a count.
TEST(ElectorateCounts, OptionCount)
{
    struct {
        const char* name;
        int32_t newCount;
        int32_t result;
        size_t options;
    } cases[] = {
        {"same count", 3, 1, 3},
        {"fewer", 2, 1, 2},
        {"to zero", 0, 1, 0},
        {"below zero taken as zero", -1, 1, 0},
        {"more", 5, 1, 5},
        {"12 is the most", 12, 1, 12},
        {"13 is refused", 13, 0, 3},
    };
    for (const auto& c : cases) {
        LAW_STATE_GUARD guard;
        ELECTORATE e;
        ASSERT_EQ(Parse(e, kSmall), 1);
        // Kept as pointers, so the comparison below asks for the very same relations; an option
        // made anew under the same name would fail.
        std::vector<RELATION*> before = e.Options();
        EXPECT_EQ(SetOptionCount(&e.memory, e.participant, e.gradeLink, e.optionType, c.newCount, LinearRecord()),
                  c.result)
            << c.name;
        std::vector<RELATION*> options = e.Options();
        ASSERT_EQ(options.size(), c.options) << c.name;
        EXPECT_EQ(CountInstances(e.optionType, 0), static_cast<int32_t>(c.options)) << c.name;
        const size_t kept = std::min(before.size(), options.size());
        for (size_t i = 0; i < kept; ++i)
            EXPECT_EQ(options[i], before[i]) << c.name << ": the first options stay";
        const int32_t n = static_cast<int32_t>(options.size());
        for (CONCEPT* voter : e.Voters()) {
            std::vector<float> grades = e.GradesOf(voter);
            EXPECT_EQ(static_cast<int32_t>(grades.size()), n) << c.name;
            // Counts every relation end of the voter, not just its grades, so a grade left over
            // from a removed option shows up: with 5 options there must be exactly 7.
            EXPECT_EQ(voter->relationEnds.count, n + 2) << c.name << ": inheritance, grades, null";
            // The values are checked only where options were added, since then all grades are
            // given anew: from 3 to 5 options, each voter ends with 1 to 5. After a reduction only
            // the number of grades is checked.
            if (c.newCount > 3 && c.result) {
                std::sort(grades.begin(), grades.end());
                for (int32_t i = 0; i < n; ++i)
                    EXPECT_EQ(grades[i], static_cast<float>(i + 1)) << c.name << ": regraded";
            }
        }
        // Still one per grade for the 4 voters: 20 with 5 options, and the old 12 after the
        // refused 13.
        EXPECT_EQ(INTERFACEABLE::GetWeight(e.participant), static_cast<float>(4 * n)) << c.name;
    }
}

} // namespace

TEST(ElectorateCounts, CountsLoweredAndRaisedAgainAndAgainKeepTheNamesAtTheirPeak)
{
    // Lowering a count ends the clusters of the voters' or options' grades,
    // raising it makes new ones, each named after its relation: the names
    // given back are taken again, so the pool levels off after a few rounds
    // instead of growing by a round's names each time.
    LAW_STATE_GUARD guard;
    ELECTORATE e;
    ASSERT_EQ(Parse(e, kSmall), 1);
    const SHORT_TEXT_POOL& pool = SHORT_TEXT_POOL::Shared();
    size_t reservedAfterWarmUp = 0;
    for (int round = 0; round < 30; ++round) {
        // Each round goes up to 300 voters with 6 options, 1800 grades, and back down to 20 voters
        // with 2. The first round starts from the 4 voters and 3 options of the data set.
        ASSERT_EQ(SetVoterCount(&e.memory, e.participant, e.gradeLink, 300, LinearRecord()), 300) << round;
        ASSERT_EQ(SetOptionCount(&e.memory, e.participant, e.gradeLink, e.optionType, 6, LinearRecord()), 1) << round;
        // Taken at the peak of the round, before anything is given back.
        const size_t high = pool.BytesInUse();
        ASSERT_EQ(SetOptionCount(&e.memory, e.participant, e.gradeLink, e.optionType, 2, LinearRecord()), 1) << round;
        ASSERT_EQ(SetVoterCount(&e.memory, e.participant, e.gradeLink, 20, LinearRecord()), 20) << round;
        // Dropping 4 options ends 300 * 4 = 1200 grades; at 8 bytes or more for each name, over
        // 9600 bytes must come back. The voters that go afterwards only add to that.
        ASSERT_GT(high, pool.BytesInUse() + 300 * 4 * 8) << round << ": the grades that ended gave their names back";
        // The fourth round is the reference: by then the pool has been through several peaks, and
        // the 26 rounds that follow may hardly enlarge it.
        if (round == 3)
            reservedAfterWarmUp = pool.BytesReserved();
    }
    // The numbers in the names grow with the identifiers handed out, so a
    // name may come back a slot longer than the one it gave: a block or two
    // more at most. Without reuse each round would add about two blocks.
    EXPECT_LE(pool.BytesReserved(), reservedAfterWarmUp + 2 * SHORT_TEXT_POOL::kBlockBytes);
    // The remaining options have lived through all the reuse, so their names must still be
    // readable and not have gone back to the pool with the others.
    for (RELATION* option : e.Options())
        EXPECT_FALSE(OptionName(option).empty());
}
