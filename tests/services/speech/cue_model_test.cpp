// The cue model file: cue items with their relations in file order, value
// and structure; the phrases list; the shipped file; files that create
// nothing.
#include "speech_memory.h"

#include "core/crc32.h"
#include "core/log.h"
#include "language/generation/hardcoded_phrases.h"
#include "memory/model/concept.h"
#include "memory/model/static_types.h"
#include "services/speech/cue_model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// The memory is built once for the suite and shared by its tests, so models, phrases and concepts
// that one test loads are still there for the next. Tests therefore compare counts taken before
// and after a load and never expect an absolute total. The cue file, by contrast, is made anew for
// each test.
struct CueModel : ::testing::Test {
    static std::unique_ptr<MEMORY> shared;
    MEMORY* memory = nullptr;
    std::string path;

    static void SetUpTestSuite() { shared = MakeSpeechMemory("CueModel"); }
    static void TearDownTestSuite() { shared.reset(); }

    // mkstemp both picks a unique name and creates an empty file under it. The descriptor is
    // closed at once because the file is later reached by its path alone.
    void SetUp() override
    {
        memory = shared.get();
        char name[] = "/tmp/brevanta_cue_XXXXXX";
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        path = name;
    }
    // The missing-file cases may already have deleted the file, so the result of remove is
    // ignored.
    void TearDown() override { std::remove(path.c_str()); }

    // Replaces the whole content, so a loop over cases can reuse one path without text left from a
    // longer earlier case.
    void Write(const std::string& text)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    int32_t Count(TYPE_DESC* type) { return memory->GetTableFor(type)->elements.count; }
    int32_t Models() { return Count(g_TalModelType); }
    int32_t Phrases() { return Count(g_NlgHardcodeType); }
    int32_t Concepts() { return Count(StaticType(ST_CONCEPT)); }
    // Takes the newest model to be the table's last element. On an empty table the index would be
    // -1, so call it only once a model exists.
    TAL::MODEL* LastModel()
    {
        TYPE_TABLE* table = memory->GetTableFor(g_TalModelType);
        return static_cast<TAL::MODEL*>(table->elements[table->elements.count - 1]);
    }
    // A null element or a nameless one gives "-", since a std::string must not be built from a
    // null pointer.
    static std::string Name(INTERFACEABLE* element)
    {
        const char* name = element ? INTERFACEABLE::GetName(element) : nullptr;
        return name ? name : "-";
    }
};
std::unique_ptr<MEMORY> CueModel::shared;

} // namespace

TEST_F(CueModel, KeyIdentifiersAreTheCrcOfTheirTexts)
{
    EXPECT_EQ(Crc32("cues"), kCueKeyCues);
    EXPECT_EQ(Crc32("locutoire"), kCueKeyLocutory);
    EXPECT_EQ(Crc32("illocutoire"), kCueKeyIllocutory);
    EXPECT_EQ(Crc32("value"), kCueKeyValue);
    EXPECT_EQ(Crc32("NLG"), kCueKeyNlg);
}

TEST_F(CueModel, AnItemKeepsItsLocutoryRelationsInFileOrderWithValueAndStructure)
{
    // The repeated keys are the point: three "locutoire" entries must all be kept, while of the
    // two "illocutoire" entries only the second survives. The value is UTF-8, where each accented
    // letter takes two bytes (C3 A9) and is expected back as one (E9).
    Write("{cues: [{\n"
          "  locutoire: {actor: \"Actor\", action: \"sayAction\", target: \"Target\"},\n"
          "  locutoire: {actor: \"Actor\", action: \"agreementAction\", truth: -1.0},\n"
          "  locutoire: {actor: \"Actor\", action: \"knowledgeAction\"},\n"
          "  illocutoire: {actor: \"Actor\", action: \"sayAction\"},\n"
          "  illocutoire: {actor: \"Actor\", action: \"informAction\", truth: 0.5},\n"
          "  value: \"\xC3\xA9t\xC3\xA9\",\n"
          "  structure: \"informAction\",\n"
          "  other: \"ignored\",\n"
          "}]}\n");
    MEMORY_LOCK lock(memory);
    const int32_t models = Models();
    const int32_t concepts = Concepts();
    LoadCueModel(memory, path.c_str());
    ASSERT_EQ(Models(), models + 1);
    EXPECT_EQ(Concepts(), concepts) << "every name is known";
    TAL::MODEL* model = LastModel();
    // Fatal on a mismatch, because the loop below indexes elements 0 to 2.
    ASSERT_EQ(model->locutionary.count, 3);
    const char* links[] = {"sayAction", "agreementAction", "knowledgeAction"};
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Name(model->locutionary[i].relation.L), links[i]) << "locutory relation " << i;
    EXPECT_EQ(Name(model->locutionary[0].relation.T), "Target");
    EXPECT_FLOAT_EQ(model->locutionary[1].relation.fTruth, -1.0f);
    EXPECT_EQ(Name(model->illocutionary.relation.L), "informAction") << "a later illocutory relation overwrites";
    EXPECT_FLOAT_EQ(model->illocutionary.relation.fTruth, 0.5f);
    EXPECT_STREQ(model->text.c_str(), "\xE9t\xE9") << "the value in Windows-1252";
    // Checked first, so that the comparison below cannot pass as null against null.
    ASSERT_NE(model->structure, nullptr);
    EXPECT_EQ(model->structure, GetTalModelStructure(memory->FindConceptByName("informAction")));
}

TEST_F(CueModel, AnUnknownStructureNameCreatesItsConcept)
{
    Write("{cues: [{value: \"x\", structure: \"tournureDeTestInconnue\"}]}");
    MEMORY_LOCK lock(memory);
    // The name must be absent beforehand, or finding it after the load would prove nothing. As the
    // memory is shared, no other test of the suite may create this concept.
    ASSERT_EQ(memory->FindConceptByName("tournureDeTestInconnue"), nullptr);
    LoadCueModel(memory, path.c_str());
    EXPECT_NE(memory->FindConceptByName("tournureDeTestInconnue"), nullptr);
    EXPECT_EQ(LastModel()->structure, nullptr) << "a new concept carries no structure";
}

TEST_F(CueModel, AnNlgOnlyFileCreatesPhrasesAndNoModel)
{
    Write("{NLG: [{action: \"agreementAction\", truth: 1.0, sz: \"D'accord.\"},\n"
          "       {action: \"knowledgeAction\", sz: \"Je sais.\"}]}");
    MEMORY_LOCK lock(memory);
    const int32_t models = Models();
    const int32_t phrases = Phrases();
    LoadCueModel(memory, path.c_str());
    EXPECT_EQ(Models(), models);
    ASSERT_EQ(Phrases(), phrases + 2);
    TYPE_TABLE* table = memory->GetTableFor(g_NlgHardcodeType);
    // The count before the load is the index of the first new phrase: with 5 phrases before, the
    // new ones sit at 5 and 6.
    EXPECT_STREQ(static_cast<NLG::HARDCODE*>(table->elements[phrases])->phrase.c_str(), "D'accord.");
    EXPECT_STREQ(static_cast<NLG::HARDCODE*>(table->elements[phrases + 1])->phrase.c_str(), "Je sais.");
}

TEST_F(CueModel, AMissingOrBadFileCreatesNothing)
{
    const struct {
        const char* what;
        const char* text; // null: no file
    } cases[] = {
        {"missing file", nullptr},
        {"not JSON", "{cues: [ {value: \"x\""},
        {"an array root", "[{value: \"x\"}]"},
        {"empty file", ""},
        {"no list", "{other: 1}"},
    };
    MEMORY_LOCK lock(memory);
    for (const auto& c : cases) {
        // SetUp leaves an empty file behind, which is a case of its own, so a null text has to
        // delete it.
        if (c.text)
            Write(c.text);
        else
            std::remove(path.c_str());
        // Counted again for each case, so that one case that creates something does not make the
        // following ones fail too.
        const int32_t models = Models(), phrases = Phrases(), concepts = Concepts();
        LoadCueModel(memory, path.c_str());
        EXPECT_EQ(Models(), models) << c.what;
        EXPECT_EQ(Phrases(), phrases) << c.what;
        EXPECT_EQ(Concepts(), concepts) << c.what;
    }
}

namespace {

std::string g_cueLog;

void KeepCueLog(const char* text)
{
    // Appends, so a message that arrives in several calls is still searched as one text.
    g_cueLog += text;
}

} // namespace

// A damaged model file is not used, and says so by name; a missing one is
// no fault and says nothing.
TEST_F(CueModel, ADamagedFileIsLoggedByName)
{
    const struct {
        const char* what;
        const char* text; // null: no file
        bool logged;
    } cases[] = {
        {"missing file", nullptr, false},
        {"not JSON", "{cues: [ {value: \"x\"", true},
        {"an array root", "[{value: \"x\"}]", true},
        {"empty file", "", true},
    };
    for (const auto& c : cases) {
        if (c.text)
            Write(c.text);
        else
            std::remove(path.c_str());
        // All cases share one path, so text kept from an earlier damaged file would satisfy the
        // search for a later one. The sink is installed only around the load, which keeps other
        // log output out.
        g_cueLog.clear();
        SetLogSink(KeepCueLog);
        LoadCueModel(memory, path.c_str());
        SetLogSink(nullptr);
        // Only the path is looked for, so the wording of the message can change freely.
        EXPECT_EQ(g_cueLog.find(path) != std::string::npos, c.logged) << c.what << ": " << g_cueLog;
    }
}

TEST_F(CueModel, TheShippedFileLoadsItsGreetingsTwiceWhenLoadedTwice)
{
    MEMORY_LOCK lock(memory);
    const int32_t concepts = Concepts();
    const int32_t models = Models();
    LoadCueModel(memory, BREVANTA_SOURCE_DIR "/data/Res/CueModel.json");
    const int32_t added = Models() - models;
    // Tied to the shipped data: adding or removing a cue there changes this number, and the checks
    // on the last model need "au revoir" to stay the final cue.
    EXPECT_EQ(added, 2) << "the greeting cue and the leave-taking cue";
    EXPECT_EQ(Concepts(), concepts) << "the shipped file names only concepts of the base dump";
    TAL::MODEL* last = LastModel();
    EXPECT_STREQ(last->text.c_str(), "au revoir");
    EXPECT_EQ(last->structure, GetTalModelStructure(memory->FindConceptByName("informAction")));
    EXPECT_NE(last->structure, nullptr);
    LoadCueModel(memory, BREVANTA_SOURCE_DIR "/data/Res/CueModel.json");
    // Both differences start from the count before the first load: 2 models after one load, 4
    // after two. Loading does not look for cues already present.
    EXPECT_EQ(Models() - models, 2 * added) << "a second load creates the records again";
}
