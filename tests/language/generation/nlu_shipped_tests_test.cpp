// The understanding's regression tests of the shipped tests file, run as the
// program runs them: every sentence registered by the dialog layer as a
// typed one, scored, and written to the test dump.
#include "core/exe_path.h"
#include "core/crc32.h"
#include "core/json_reader.h"
#include "core/log.h"
#include "core/test_dump.h"
#include "dialog_fixture.h"
#include "language/understanding/nlu_test_records.h"
#include "language/understanding/nlu_test_runs.h"
#include "language/understanding/nlu_tests_file.h"
#include "memory/model/memory_lock.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string g_logged;

void KeepLog(const char* text)
{
    g_logged += text;
}

const JSON_NODE* Child(const JSON_NODE* node, const char* key)
{
    return JSON_NODE::FindChild(node, Crc32(key));
}

std::string TextOf(const JSON_NODE* node)
{
    return node && (node->flags & kJsonText) ? std::string(node->value.text.chars, node->value.text.length) : "";
}

} // namespace

TEST(NluShippedTests, EveryTestOfTheShippedFileScoresOne)
{
    DIALOG_MEMORY m("NluShipped");
    char dumpPath[kExeDirectoryCapacity + 64];
    MakeExePath(dumpPath, "NLU_TestDump_%d.json", static_cast<int>(getpid()));
    SetTestDumpPath(dumpPath);
    TAL::ForgetLoadedTests();
    TAL::SetTestsFilePath(BREVANTA_SOURCE_DIR "/data/Res/NLU_tests.json");
    g_logged.clear();
    SetLogSink(KeepLog);
    TAL::RunTests(m.memory);
    SetLogSink(nullptr);
    TAL::SetTestsFilePath(nullptr);
    SetTestDumpPath(nullptr);

    MEMORY_LOCK lock(m.memory);
    TABLE_ELEMENTS* table = GetTestTable(m.memory);
    ASSERT_NE(table, nullptr);
    ASSERT_GE(table->count, 30);
    for (void* element : *table) {
        const TEST* test = static_cast<TEST*>(element);
        EXPECT_EQ(test->score, 1.0f) << test->FirstSentence();
        EXPECT_GT(test->duration, 0.0f) << test->FirstSentence();
        EXPECT_GT(test->expected.count, 0) << test->FirstSentence();
    }
    EXPECT_NE(g_logged.find("Total NLU tests duration = "), std::string::npos);
    EXPECT_EQ(m.memory->GetBlockKind(), 2) << "a memory that ran the tests is not written back";

    std::ifstream in(dumpPath, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    std::remove(dumpPath);
    JSON_DOC doc(text.data(), text.size());
    ASSERT_EQ(doc.result, 1) << text;
    const JSON_NODE* nlu = Child(&doc.root, "NLU");
    ASSERT_NE(nlu, nullptr) << text;
    EXPECT_EQ(JSON_NODE::GetNumber(Child(nlu, "fgRes"), false), 1.0);
    JSON_CHILDREN list = JSON_NODE::GetChildren(Child(nlu, "tests"));
    ASSERT_EQ(list.count, table->count);
    double sum = 0.0;
    for (int32_t i = 0; i < list.count; ++i) {
        const TEST* test = static_cast<TEST*>((*table)[i]);
        const double ms = JSON_NODE::GetNumber(Child(list.first + i, "msDur"), false);
        EXPECT_NEAR(ms, test->duration, 1e-3 * test->duration) << test->FirstSentence();
        sum += test->duration;
        EXPECT_EQ(JSON_NODE::GetNumber(Child(list.first + i, "fgRes"), false), 1.0);
    }
    EXPECT_NEAR(JSON_NODE::GetNumber(Child(nlu, "sDur"), false), sum / 1000.0, 1e-3 * sum / 1000.0 + 1e-9);
    // Strict JSON: every quote inside a text is escaped; the relaxed reader
    // would also read bare keys, so the keys are checked as written.
    EXPECT_NE(text.find("\"NLU\""), std::string::npos) << text.substr(0, 200);
    EXPECT_NE(text.find("\"fgRes\""), std::string::npos) << text.substr(0, 200);
}

TEST(NluShippedTests, AnAnsweredQuestionKeepsWhatItsRunCreated)
{
    // "Qui mange une pomme ?" is answered by the next test, "Pierre.": the
    // answer takes the question placeholder's place and deletes it, and its
    // cell may go to a later element. The question's test still shows the
    // placeholder it created, in the panel's data and in the dump.
    DIALOG_MEMORY m("NluAnswered");
    char dumpPath[kExeDirectoryCapacity + 64];
    MakeExePath(dumpPath, "NLU_TestDump_answered_%d.json", static_cast<int>(getpid()));
    SetTestDumpPath(dumpPath);
    TAL::ForgetLoadedTests();
    TAL::SetTestsFilePath(BREVANTA_SOURCE_DIR "/data/Res/NLU_tests.json");
    TAL::RunTests(m.memory);
    TAL::SetTestsFilePath(nullptr);
    SetTestDumpPath(nullptr);

    MEMORY_LOCK lock(m.memory);
    const TEST* question = TAL::FindTestBySentence(m.memory, "Qui mange une pomme ?");
    ASSERT_NE(question, nullptr);
    ASSERT_GT(question->created.count, 0);
    const std::string shown = TAL::CreatedShownText(question, 0);
    EXPECT_EQ(shown.rfind("<WH:person", 0), 0u) << shown;
    EXPECT_NE(shown.find("eatAction"), std::string::npos) << shown;
    EXPECT_FALSE(TAL::CreatedStillShown(question, 0)) << "its placeholder was answered and deleted";

    std::ifstream in(dumpPath, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    std::remove(dumpPath);
    JSON_DOC doc(text.data(), text.size());
    ASSERT_EQ(doc.result, 1);
    JSON_CHILDREN list = JSON_NODE::GetChildren(Child(Child(&doc.root, "NLU"), "tests"));
    bool found = false;
    for (int32_t i = 0; i < list.count; ++i) {
        if (TextOf(Child(list.first + i, "sz")) != "Qui mange une pomme ?")
            continue;
        found = true;
        const std::string explanation = TextOf(Child(list.first + i, "expl"));
        const size_t created = explanation.find("Created relations");
        ASSERT_NE(created, std::string::npos) << explanation;
        EXPECT_NE(explanation.find("<WH:person", created), std::string::npos) << explanation;
        EXPECT_EQ(explanation.find("<informAction", created), std::string::npos) << explanation;
    }
    EXPECT_TRUE(found);
}
