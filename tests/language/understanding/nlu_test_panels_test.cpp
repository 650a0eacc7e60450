// Tests of the regression test panels, drawn in a UI context of their own
// without a window (frames are built, not rendered) and read back as the
// text the UI library logs: the load button alone before loading, the
// global score, the filter, "Re-run", the step traces with their decisions;
// and the texts of role paths, try labels and understanding records.
#include "language/understanding/nlu_test_panels.h"

#include "core/test_dump.h"
#include "language/understanding/nlu_test_records.h"
#include "language/understanding/nlu_test_runs.h"
#include "language/understanding/nlu_tests_file.h"
#include "language/understanding/reading_view.h"
#include "language/understanding/recognizer.h"
#include "language/understanding/word_analysis.h"
#include "core/crc32.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/concept.h"
#include "memory/model/memory_lock.h"
#include "memory/model/static_types.h"
#include "memory_ui/memory_gui.h"
#include "../../shell/ui_frames.h"
#include "nlu_tests_fixture.h"
#include "shell/ui/gui_backend.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

// The logged text as one line: buttons' brackets ("[ label ]") and line
// breaks dropped, every run of blanks made one blank, no blank at the ends.
std::string Collapsed(const std::string& text)
{
    // Two passes: the first turns brackets and line breaks into blanks, the second squeezes the
    // blanks. "[ Done! ]" becomes " Done! " and then "Done!".
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a bracket with its blank counts as a button's, so the "[" of "[0.5]" is kept. At
        // the last character compare sees a single character, which equals neither pair, so the
        // index stays in range.
        if (text.compare(i, 2, "[ ") == 0 || text.compare(i, 2, " ]") == 0) {
            plain += ' ';
            // Skips the second character of the pair, which the blank just added already stands
            // for.
            ++i;
        } else {
            plain += text[i] == '\n' ? ' ' : text[i];
        }
    }
    std::string out;
    // A blank is copied only after a character that is not one. That drops leading blanks and
    // shortens runs, but can leave one blank at the end for the loop below.
    for (char c : plain)
        if (c != ' ' || (!out.empty() && out.back() != ' '))
            out += c;
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// The order matters: the tests below take element 0 of the test table for the sentence about
// Pierre.
const char* const kTwoTests = R"({"tests": [
    {"sz": "Pierre mange une pomme.",
     "NLUres": {"actor": "personPierre", "action": "eatAction", "target": "apple", "Struct": "informAction"}},
    {"sz": "Marie boit de l'eau.",
     "NLUres": {"actor": "personMarie", "action": "drinkAction", "target": "water", "Struct": "informAction"}}]})";

// Gives each test its own UI context, memory, viewer and pair of files. The filter text, the
// loaded flag and the two paths live outside the fixture, so SetUp and TearDown both have to put
// them into a known state.
class NluPanels : public ::testing::Test {
protected:
    void SetUp() override
    {
        gui = MakeUiForFrames(ImVec2(1200.0f, 900.0f));
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs, so it
        // has to cope with members that are still null.
        ASSERT_TRUE(gui);
        ctx = gui->context;
        m = MakeNluTestsMemory("NluPanels");
        viewer.reset(new MEMORYGUI(m->memory.get(), nullptr));
        // The viewer is made without a window (the null argument), so the UI context it draws with
        // is set by hand.
        viewer->context.ui = ctx;
        // The filter is a shared buffer; a text left by another test would hide sentences from the
        // list.
        NluTestsFilter()[0] = 0;
        file.reset(new FIXTURE_FILE("panel_tests.json", kTwoTests));
        dump.reset(new FIXTURE_FILE("panel_dump.json"));
        // Without this, tests loaded by an earlier test would make the panel skip the load button
        // that the clicks rely on.
        TAL::ForgetLoadedTests();
        // The path strings belong to the two fixture files, which are destroyed with the fixture
        // object, after TearDown has set both paths back to null.
        TAL::SetTestsFilePath(file->path.c_str());
        SetTestDumpPath(dump->path.c_str());
    }
    void TearDown() override
    {
        TAL::SetTestsFilePath(nullptr);
        SetTestDumpPath(nullptr);
        NluTestsFilter()[0] = 0;
        // The viewer goes first, since it was given the memory and points to the UI context; the
        // context's owner goes last.
        viewer.reset();
        m.reset();
        gui.reset();
        // Leaves no current context, so that a later test cannot draw into this one by accident.
        ImGui::SetCurrentContext(nullptr);
    }

    // One frame of the panel in a window at (0, 0); open: the headers to
    // open first (computed as the panel's own ID stack computes them). The
    // logged text.
    std::string Frame(const std::function<void()>& open = nullptr)
    {
        std::string text;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(1200.0f, 900.0f));
        ImGui::Begin("NluPanel", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        // Runs inside the window, just before the panel: header IDs depend on the window's ID
        // stack, and a flag for the next item must still be pending when the panel draws its first
        // one.
        if (open)
            open();
        // Logging starts after the headers are opened and the window has begun, so the text holds
        // just what the panel writes.
        ImGui::LogToBuffer();
        {
            // The lock covers the drawing alone; it is released before the frame is finished.
            MEMORY_LOCK lock(m->memory.get());
            DrawNluTestsPanel(m->memory.get());
        }
        // Copied before LogFinish, which empties the buffer.
        text = GImGui->LogBuffer.c_str();
        ImGui::LogFinish();
        ImGui::End();
        ImGui::Render();
        return text;
    }
    // Opens the header of that label under the IDs given (outermost first).
    static void OpenHeader(std::initializer_list<const void*> ids, const char* label)
    {
        // An ID is a hash seeded with the IDs pushed before it, so the order and the number of
        // pointers must be those the panel itself pushes.
        for (const void* id : ids)
            ImGui::PushID(id);
        // The window's storage keeps a header's open state as an integer under its ID, 1 for open.
        // The label is hashed after UiText, as the displayed form can differ in bytes from the
        // literal. It must be called between Begin and End, when there is a current window.
        ImGui::GetStateStorage()->SetInt(ImGui::GetID(UiText(label)), 1);
        for (size_t i = 0; i < ids.size(); ++i)
            ImGui::PopID();
    }
    // Clicks at the point: moves there, presses, releases (three frames).
    void Click(ImVec2 at, const std::function<void()>& open)
    {
        // The library samples the mouse when a frame starts, so each state needs its own frame.
        // The first one also makes sure the window exists before the press: hovering is worked out
        // from the windows of the previous frame. A button reacts on release, in the third frame.
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = at;
        Frame(open);
        io.MouseDown[0] = true;
        Frame(open);
        io.MouseDown[0] = false;
        Frame(open);
        // The library's value for "no mouse", so that later frames hover nothing.
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    }
    // Where the widget of that ID is hovered, scanning the column x; (-1, -1) when nowhere.
    ImVec2 FindWidget(ImGuiID id, float x, const std::function<void()>& open)
    {
        // Draws one whole frame for each position, 3 pixels apart from y = 2, so a widget at least
        // 3 pixels high cannot slip between two samples. The mouse stays where the widget was
        // found.
        for (float y = 2.0f; y < 900.0f; y += 3.0f) {
            ImGui::GetIO().MousePos = ImVec2(x, y);
            Frame(open);
            // The hovered ID is cleared when a frame starts and set while its items are drawn, so
            // after the frame it still tells what was under the mouse.
            if (GImGui->HoveredId == id)
                return ImVec2(x, y);
        }
        // Callers must check for a negative y before clicking there.
        return ImVec2(-1.0f, -1.0f);
    }
    // Returns the table's own elements in table order. The pointers are borrowed and end with the
    // memory.
    std::vector<TEST*> Tests()
    {
        std::vector<TEST*> tests;
        for (void* element : *GetTestTable(m->memory.get()))
            tests.push_back(static_cast<TEST*>(element));
        return tests;
    }

    TYPED_SENTENCES typed;
    std::unique_ptr<GUI> gui;
    // Borrowed from gui; it dangles once TearDown has released gui.
    ImGuiContext* ctx = nullptr;
    std::unique_ptr<NLU_TESTS_MEMORY> m;
    std::unique_ptr<MEMORYGUI> viewer;
    std::unique_ptr<FIXTURE_FILE> file;
    std::unique_ptr<FIXTURE_FILE> dump;
};

} // namespace

// One scenario in which every part needs the state left by the one before: the click loads and
// runs the tests, the filter narrows the list, and the re-run works on the first test with its
// header open.
TEST_F(NluPanels, LoadButtonThenScoresFilterAndRerun)
{
    const std::string before = Frame();
    EXPECT_EQ(Collapsed(before), "Charger les tests!") << "only the button before loading: " << before;
    // The button is the window's first item.
    Click(ImVec2(30.0f, 15.0f), nullptr);
    // Shows that the click reached the button; without it the table would be read empty and the
    // failures below would mislead.
    ASSERT_TRUE(TAL::AreTestsLoaded());
    const std::vector<TEST*> tests = Tests();
    ASSERT_EQ(tests.size(), 2u);
    for (TEST* test : tests)
        EXPECT_EQ(test->score, 1.0f) << test->FirstSentence() << " ran when the button was pressed";

    // The flag holds for one item, here the first header the panel draws, so it has to be set
    // again in every frame.
    auto openList = [] { ImGui::SetNextItemOpen(true, ImGuiCond_Always); };
    const std::string list = Frame(openList);
    // Both tests scored 1.0, so the mean is 1.0, written as 100.00%.
    EXPECT_NE(list.find("Score global : 100.00% ("), std::string::npos) << list;
    EXPECT_NE(list.find("Pierre mange une pomme."), std::string::npos) << list;
    EXPECT_NE(list.find("(2)[") , std::string::npos) << list;

    // A text found in neither sentence: both rows must go while the global score and the filter
    // field stay.
    std::strcpy(NluTestsFilter(), "pas dans les phrases");
    const std::string filtered = Frame(openList);
    EXPECT_NE(filtered.find("Score global : "), std::string::npos);
    EXPECT_NE(filtered.find("Filter"), std::string::npos);
    EXPECT_EQ(filtered.find("Pierre"), std::string::npos) << filtered;
    EXPECT_EQ(filtered.find("Marie"), std::string::npos) << filtered;
    std::strcpy(NluTestsFilter(), "Pierre");
    const std::string one = Frame(openList);
    EXPECT_NE(one.find("Pierre mange"), std::string::npos);
    EXPECT_EQ(one.find("Marie"), std::string::npos) << one;

    // "Re-run" of the open test runs it again: another duration is shown.
    TEST* pierre = tests[0];
    // openList's flag survives OpenHeader, which pushes IDs and writes storage but draws no item
    // that would use the flag up.
    auto openTest = [&] {
        openList();
        OpenHeader({pierre}, pierre->FirstSentence());
    };
    const std::string opened = Frame(openTest);
    // The literal is cut after \xA9 because the "e" that follows is a hexadecimal digit and would
    // be read as part of the escape.
    EXPECT_NE(opened.find("Dur\xC3\xA9" "e du test : "), std::string::npos) << opened;
    EXPECT_NE(opened.find("R\xC3\xA9sultat attendu :"), std::string::npos) << opened;
    EXPECT_NE(opened.find("gScore = 1 => "), std::string::npos) << opened;
    char label[64];
    // The part after ## is not displayed but is hashed, so the pointer must be printed exactly as
    // in the panel's label.
    std::snprintf(label, sizeof label, "Re-run##%p", static_cast<void*>(pierre));
    ImGuiID id = 0;
    // This frame is drawn only for the ID: GetID needs the window's ID stack, which exists between
    // Begin and End, so it is computed in the callback.
    Frame([&] {
        openTest();
        ImGui::PushID(pierre);
        id = ImGui::GetID(label);
        ImGui::PopID();
    });
    // Works out a column that crosses the button: two indents and the padding, the two texts to
    // its left, the two gaps between items, then 12 pixels to land inside. The duration is part of
    // the left text, so its printed width moves the button.
    const float indent = 2.0f * ImGui::GetStyle().IndentSpacing + ImGui::GetStyle().WindowPadding.x;
    char left[128];
    std::snprintf(left, sizeof left, "Dur\xC3\xA9" "e du test : %f ms", static_cast<double>(pierre->duration));
    char middle[64];
    std::snprintf(middle, sizeof middle, "Score global : %d%%", 100);
    const float x = indent + ImGui::CalcTextSize(left).x + ImGui::CalcTextSize(middle).x +
                    2.0f * ImGui::GetStyle().ItemSpacing.x + 12.0f;
    const ImVec2 at = FindWidget(id, x, openTest);
    ASSERT_GE(at.y, 0.0f) << "the Re-run button";
    // Two runs can take the same time to the printed digit: a duration no run can give shows
    // that the re-run wrote its own.
    constexpr float kNoRunYet = -1.0f;
    pierre->duration = kNoRunYet;
    // Understanding a sentence creates relations, so a count that grows proves the sentence was
    // run and not merely redrawn.
    const int32_t relations = m->memory->GetTableFor(StaticType(ST_RELATION))->elements.count;
    Click(at, openTest);
    EXPECT_GT(m->memory->GetTableFor(StaticType(ST_RELATION))->elements.count, relations) << "the sentence ran again";
    EXPECT_GE(pierre->duration, 0.0f) << "the re-run's duration";
    char shown[64];
    // Rebuilt with the %g format from the new duration, then looked for in a fresh frame, so both
    // the stored value and its display are checked.
    std::snprintf(shown, sizeof shown, "] => %gms", static_cast<double>(pierre->duration));
    EXPECT_NE(Frame(openTest).find(shown), std::string::npos);
    EXPECT_EQ(pierre->score, 1.0f);
}

TEST_F(NluPanels, StepTracesShowTheirDecisions)
{
    // Pressing the load button also runs the tests, which is what fills the step traces read
    // below.
    Click(ImVec2(30.0f, 15.0f), nullptr);
    ASSERT_TRUE(TAL::AreTestsLoaded());
    TEST* pierre = Tests()[0];
    ASSERT_NE(pierre->stepTraces, nullptr);
    ASSERT_GT(pierre->stepTraces->count, 0);
    // The labels and IDs below contain the addresses of this trace, its models and its tries, so
    // the test must not be run again while they are in use.
    const TAL::STEP_TRACE* step = &(*pierre->stepTraces)[0];
    ASSERT_NE(step->chosenTry.model, nullptr);
    ASSERT_GT(step->models.count, 0);
    char details[64];
    // The accent is the single byte E9 here and goes through UiText in OpenHeader, whereas the
    // logged text searched further down holds it in UTF-8 as C3 A9.
    std::snprintf(details, sizeof details, "D\xE9tails##%p", static_cast<const void*>(pierre->stepTraces));
    char trial[64];
    std::snprintf(trial, sizeof trial, "Essai[0]##%p", static_cast<const void*>(step));
    char model[256];
    // The hidden part is the low 32 bits of the address of the model's trace entry, not of the
    // model.
    std::snprintf(model, sizeof model, "%s##%x", step->models[0].model->text.c_str(),
                  static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&step->models[0])));
    // The nesting of the IDs follows the panel: the test alone for its details and trials, the
    // test and then the step for models and tries.
    auto open = [&] {
        ImGui::SetNextItemOpen(true, ImGuiCond_Always);
        OpenHeader({pierre}, pierre->FirstSentence());
        OpenHeader({pierre}, details);
        OpenHeader({pierre}, trial);
        OpenHeader({pierre, step}, model);
        // Every try of the model.
        for (const TAL::TRY_TRACE& t : step->models[0].tries) {
            char text[256];
            // Starts empty, because a try without an order skips ToText and still needs a valid
            // text for the label.
            char roles[256] = {};
            FormatTryText(&t, text, sizeof text);
            if (t.order)
                ROLE_PATH_t::ToText(RolePathOf(t.order->order), roles, sizeof roles);
            // Two texts of at most 255 characters, 7 fixed characters and 8 hexadecimal digits
            // make 525 at most, so the label is never cut.
            char label[600];
            std::snprintf(label, sizeof label, "%s - %s -##%x", text, roles,
                          static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&t)));
            OpenHeader({pierre, step}, label);
        }
    };
    // Drawn twice, and only the second text is checked, when every header has already been laid
    // out open.
    Frame(open);
    const std::string text = Frame(open);
    EXPECT_NE(text.find("SUCCES"), std::string::npos) << text;
    EXPECT_NE(text.find("Mots utilisables : "), std::string::npos) << text;
    EXPECT_NE(text.find("Models reconnus : "), std::string::npos) << text;
    EXPECT_NE(text.find("Combinaisons : "), std::string::npos) << text;
    EXPECT_NE(text.find("Tests infructueux : "), std::string::npos) << text;
    EXPECT_NE(text.find("R\xC3\xA9USSI ["), std::string::npos) << text;
    EXPECT_NE(text.find("-- Tournure active"), std::string::npos) << text;
    // The reasons: the chosen try was the best for a reason, or lost or was replaced.
    const bool reason = text.find("Est la meilleure car ") != std::string::npos ||
                        text.find("Remplac\xC3\xA9" "e par la combinason : [") != std::string::npos ||
                        text.find("N'a pas remplac\xC3\xA9 la combinaison : [") != std::string::npos;
    EXPECT_TRUE(reason) << text;
}

// A path packs role codes into 64 bits: the number of codes in the top four bits, then four bits
// for each code from the low end, the first code lowest.
TEST(NluPanelTexts, RolePaths)
{
    auto path = [](std::initializer_list<int> codes) {
        // For {2, 1, 0} the count gives 3 << 60 and the codes give 0x012, so the value is
        // 0x3000000000000012. The count is needed because code 0 is ACTOR: without it {2, 1, 0}
        // and {2, 1} would be the same value.
        uint64_t value = static_cast<uint64_t>(codes.size()) << 60;
        int p = 0;
        for (int code : codes)
            value |= static_cast<uint64_t>(code & 0xF) << (4 * p++);
        return value;
    };
    // Codes from 8 up read as negative four-bit numbers: 8 - 16 = -8, 9 - 16 = -7, 14 - 16 = -2.
    // Code 15, which would be -1, has a name instead. A zero value has a zero count and gives an
    // empty text.
    struct {
        uint64_t value;
        const char* text;
    } cases[] = {
        {0, ""},
        {path({0, 1, 2, 3, 4, 5, 6, 7}), "ACTOR / ACTION / TARGET / PACKET / TOOL / RESULT / PLACE / STOP_VALUE"},
        {path({8, 9, 14}), "-8 / -7 / -2"},
        {path({15}), "NOT_IN_SYSTEM"},
        {path({2, 1, 0}), "TARGET / ACTION / ACTOR"},
    };
    char buffer[256];
    for (const auto& c : cases)
        EXPECT_STREQ(ROLE_PATH_t::ToText(c.value, buffer, sizeof buffer), c.text);
    // Cut to the buffer, always ended.
    char small[10];
    // Ten bytes hold nine characters and the final zero, so "ACTOR / ACTION" stops after its first
    // A.
    EXPECT_STREQ(ROLE_PATH_t::ToText(path({0, 1}), small, sizeof small), "ACTOR / A");
}

// The label has three parts, the model's text, the structure's name and the roles in the order
// tried; a part whose pointer is null is left empty while its separators stay.
TEST(NluPanelTexts, TryLabel)
{
    TAL::MODEL model("Sujet verbe objet", nullptr);
    TAL::MODEL::STRUCTURE* structure = nullptr;
    TAL::ORDER_RECORD order;
    // The entries are role codes in the order they are tried, so 2, 1, 0 reads TARGET, ACTION,
    // ACTOR.
    order.order.Push(2);
    order.order.Push(1);
    order.order.Push(0);
    TAL::TRY_TRACE tried;
    tried.model = &model;
    tried.order = &order;
    tried.source = structure;
    EXPECT_STREQ(FormatTryLabel(&tried), "[Sujet verbe objet -  - TARGET / ACTION / ACTOR]");
    tried.model = nullptr;
    tried.order = nullptr;
    EXPECT_STREQ(FormatTryLabel(&tried), "[ -  - ]");
}

TEST_F(NluPanels, RecordsWithTheirReferences)
{
    TEST* test = nullptr;
    {
        MEMORY_LOCK lock(m->memory.get());
        // The key NLUres is repeated on purpose: each occurrence becomes one expected record, in
        // order, and "actorRef": 0 designates the first of them.
        const std::vector<TEST*> tests = LoadFixtureTests(m->memory.get(), R"({"tests": [{"sz": "Trois et quatre.",
            "NLUres": {"actor": "personPierre", "action": "eatAction", "target": "apple"},
            "NLUres": {"actor": "personPierre", "action": "informAction", "target": "MemoryOwner", "object": "apple"},
            "NLUres": {"actorRef": 0, "action": "timePosAction", "target": "tomorrow"}}]})");
        ASSERT_EQ(tests.size(), 1u);
        test = tests[0];
    }
    // Draws one record in a frame of its own and returns the collapsed text; what the drawing
    // function returned goes to result. The mouse is never over a button here, so 0 is expected
    // each time.
    auto draw = [&](int32_t i, const RELATION_DATA_t* selected, bool withDelete, int32_t* result) {
        std::string text;
        ImGui::NewFrame();
        ImGui::Begin("Records", nullptr, ImGuiWindowFlags_NoSavedSettings);
        ImGui::LogToBuffer();
        *result = DrawRelationPatternIds(&viewer->context, &test->expected.records[i], &test->expected, selected,
                                         withDelete);
        text = GImGui->LogBuffer.c_str();
        ImGui::LogFinish();
        ImGui::End();
        ImGui::Render();
        return Collapsed(text);
    };
    int32_t result = 0;
    // Three ends: commas between them and one before the truth.
    const std::string three = draw(0, nullptr, false, &result);
    // A record's link is its action's name followed by the low 32 bits of the record's address in
    // hexadecimal.
    char link[64];
    std::snprintf(link, sizeof link, "eatAction(%x)",
                  static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&test->expected.records[0])));
    EXPECT_EQ(three, std::string("< personPierre , ") + link + " , apple , 1 >");
    // Four ends: no comma between the target and the fourth end.
    const std::string four = draw(1, nullptr, false, &result);
    EXPECT_NE(four.find(" , MemoryOwner apple , 1 >"), std::string::npos) << four;
    // A reference shows the link of the record it designates.
    const std::string ref = draw(2, nullptr, false, &result);
    // The first end is not a concept but record 0, so its link stands where the actor's name would
    // be.
    EXPECT_NE(ref.find(std::string("< ") + link + " , timePosAction("), std::string::npos) << ref;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(draw(0, &test->expected.records[0], false, &result), three + " Done!") << "the select button";
    EXPECT_EQ(draw(0, &test->expected.records[0], true, &result), three + " X")
        << "the delete button takes the select button's place";
    EXPECT_EQ(result, 0);
}

TEST_F(NluPanels, ReadingsOfOneAndOfTwoClauses)
{
    TAL::MODEL model("Sujet verbe objet", nullptr);
    MEMORY* memory = m->memory.get();
    TAL::READING_TABLE table;
    table.Clear();
    // Fills one slot of the table but leaves table.count alone; the caller has to raise it for the
    // slot to be drawn.
    auto reading = [&](int32_t i, const char* s, const char* l, const char* t) {
        TAL::READING& r = table.readings[i];
        r.Clear();
        r.model = &model;
        r.score = 0.5f;
        r.pattern.relation.Set(memory->FindConceptByName(s), memory->FindConceptByName(l),
                               memory->FindConceptByName(t), nullptr, 1.0f);
        return &r;
    };
    auto draw = [&](bool headings) {
        std::string text;
        ImGui::NewFrame();
        ImGui::Begin("Readings", nullptr, ImGuiWindowFlags_NoSavedSettings);
        ImGui::LogToBuffer();
        NLU_RESULT_VIEW(&table, &viewer->context, headings);
        text = GImGui->LogBuffer.c_str();
        ImGui::LogFinish();
        ImGui::End();
        ImGui::Render();
        return Collapsed(text);
    };
    // Held to the end of the test, since the draw helper takes no lock itself.
    MEMORY_LOCK lock(memory);
    reading(0, "personPierre", "eatAction", "apple");
    table.count = 1;
    EXPECT_EQ(draw(true), "Model le plus proche : Sujet verbe objet (0.5) Relation cr\xC3\xA9" "e : "
                          "<personPierre, eatAction, apple, NONE, 1>");
    // A complement adds a second relation of the same subject, through timePosAction. Without
    // headings the model line disappears and only the relations remain.
    table.readings[0].pattern.complement = memory->FindConceptByName("tomorrow");
    EXPECT_EQ(draw(false), "<personPierre, eatAction, apple, NONE, 1> <personPierre, timePosAction, tomorrow>");
    // Removed again, so that the two-clause text below holds one relation for each reading.
    table.readings[0].pattern.complement = nullptr;
    // The linking word is stored on the second reading and joins it to the one before.
    reading(1, "personMarie", "drinkAction", "water")->linkingWord = memory->FindConceptByName("andAction");
    table.count = 2;
    // The model line writes the linking word as a word (its first adverb
    // form, else its first form, else its concept's name); the relation
    // lines name its concept.
    EXPECT_EQ(draw(true), "Phrases modeles les plus proches : Sujet verbe objet + et + Sujet verbe objet "
                          "Relations cr\xC3\xA9" "es : <personPierre, eatAction, apple, NONE, 1> andAction "
                          "<personMarie, drinkAction, water, NONE, 1>");
    ASSOCIATION* puis = LEXICON::FindFormByText(memory, Crc32("puis"));
    ASSERT_NE(puis, nullptr);
    // "puis" (an adverb) now means andAction too, after the conjunction "et".
    ASSERT_NE(AddMeaning(AsConcept(puis), memory->FindConceptByName("andAction"), 0), nullptr);
    // Created without any word attached, to reach the last fallback, the concept's own name.
    CONCEPT* formless = memory->CreateConcept(memory->FindConceptByName("linkAction"), "nluViewLinkWithoutForm", 0, 1.0f);
    struct {
        const char* linkingWord;
        const char* written;
    } cases[] = {
        {"thenAction", "puis"}, // its one form, an adverb
        {"orAction", "ou"}, // a conjunction that is also an adverb
        {"andAction", "puis"}, // the adverb form wins over the first form
        {"nluViewLinkWithoutForm", "nluViewLinkWithoutForm"}, // no form: the name
    };
    for (const auto& c : cases) {
        table.readings[1].linkingWord = memory->FindConceptByName(c.linkingWord);
        ASSERT_NE(table.readings[1].linkingWord, nullptr) << c.linkingWord;
        const std::string text = draw(true);
        // The text that follows the word is included, so a longer word or a second form written
        // after it would fail.
        EXPECT_NE(text.find(std::string("Sujet verbe objet + ") + c.written + " + Sujet verbe objet Relations"),
                  std::string::npos)
            << c.linkingWord << ": " << text;
        // The relation line must keep the concept's name even when the model line writes a word.
        EXPECT_NE(text.find(std::string(" ") + c.linkingWord + " <personMarie"), std::string::npos)
            << c.linkingWord << ": " << text;
    }
    // The last case looked the concept up by name, and it must be the very one created above.
    EXPECT_EQ(table.readings[1].linkingWord, formless);
}

TEST_F(NluPanels, AnUnmatchedRecordShowsANullScoreAlone)
{
    // Without loading first, the panel would draw only its button and the added test would not be
    // listed.
    Click(ImVec2(30.0f, 15.0f), nullptr);
    ASSERT_TRUE(TAL::AreTestsLoaded());
    TEST* test = nullptr;
    {
        MEMORY_LOCK lock(m->memory.get());
        // Two ends: no created record has as many.
        const std::vector<TEST*> tests = LoadFixtureTests(m->memory.get(), R"({"tests": [{"sz": "Pierre mange une pomme.",
            "NLUres": {"actor": "personPierre", "action": "eatAction"},
            "NLUres": {"actor": "personPierre", "action": "eatAction", "target": "apple"}}]})");
        ASSERT_EQ(tests.size(), 1u);
        test = tests[0];
        // Added after the button's run, so it has to be run by hand to get its results.
        TAL::RunTest(test);
    }
    ASSERT_EQ(test->expectedResults.count, 2);
    EXPECT_EQ(test->expectedResults[0].total, 0.0f);
    EXPECT_EQ(test->expectedResults[0].match, nullptr);
    auto open = [&] {
        // Opens the list; the next line then opens this test's own header.
        ImGui::SetNextItemOpen(true, ImGuiCond_Always);
        OpenHeader({test}, test->FirstSentence());
    };
    const std::string text = Frame(open);
    // Searched in the raw text, not the collapsed one, because the line break right after the
    // arrow is what shows that no match is written.
    EXPECT_NE(text.find("gScore = 0 => \n"), std::string::npos) << "nothing after a null score: " << text;
    EXPECT_NE(text.find("gScore = 1 => "), std::string::npos) << text;
    // The mean of the two records: (0 + 1) / 2, written as 50%.
    EXPECT_NE(text.find("Score global : 50%"), std::string::npos) << text;
}

// The trace is built by hand, without running a sentence, so that one failed try and one winning
// try carry every reason the panel can be asked to show here.
TEST_F(NluPanels, TriesShowWhyTheyFailedOrWon)
{
    TAL::MODEL model("M", nullptr);
    TAL::ORDER_RECORD order;
    order.order.Push(0);
    order.order.Push(1);
    order.order.Push(2);
    TAL::STEP_TRACE step;
    TAL::MODEL_TRACE* traced = step.models.Push();
    traced->model = &model;
    traced->tries.Push();
    traced->tries.Push(); // both first: a push may move the array
    TAL::TRY_TRACE* failed = &traced->tries[0];
    TAL::TRY_TRACE* won = &traced->tries[1];
    failed->model = &model;
    failed->order = &order;
    failed->failingConcept = m->memory->FindConceptByName("apple");
    // Slot 2 of the order holds code 2, which is why the text names the role TARGET.
    failed->failingSlot = 2;
    failed->notExecutedReason = "une raison";
    failed->replacedBy = static_cast<int32_t>(0xFFFF0000u); // names no try
    failed->replacedByReason = "jamais";
    failed->time = 42;
    won->model = &model;
    won->order = &order;
    won->score = 0.5f;
    // Designates try 0 of model 0, the failed one. Both tries have the same model and order, so
    // their labels read alike.
    won->replaced = TAL::MakeTryId(0, 0);
    won->replacedReason = "meilleur score";
    won->lostAgainst = TAL::MakeTryId(0, 0);
    won->lostAgainstReason = "plus court";
    auto open = [&] {
        char label[256];
        std::snprintf(label, sizeof label, "M##%x", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(traced)));
        OpenHeader({&step}, label);
        for (const TAL::TRY_TRACE* t : {failed, won}) {
            // Neither try has a source, so nothing stands before the first dash.
            std::snprintf(label, sizeof label, " - ACTOR / ACTION / TARGET -##%x",
                          static_cast<uint32_t>(reinterpret_cast<uintptr_t>(t)));
            OpenHeader({&step}, label);
        }
    };
    std::string text;
    // The text of the second frame replaces that of the first and is the one checked.
    for (int frame = 0; frame < 2; ++frame) {
        ImGui::NewFrame();
        ImGui::Begin("Trace", nullptr, ImGuiWindowFlags_NoSavedSettings);
        open();
        ImGui::LogToBuffer();
        {
            MEMORY_LOCK lock(m->memory.get());
            DrawNluStepTrace(&viewer->context, &step);
        }
        text = GImGui->LogBuffer.c_str();
        ImGui::LogFinish();
        ImGui::End();
        ImGui::Render();
    }
    EXPECT_NE(text.find("Aucun models reconnus..."), std::string::npos) << text;
    EXPECT_NE(text.find("ABANDONN\xC3\xA9"), std::string::npos) << text;
    EXPECT_NE(text.find("Dur\xC3\xA9" "e : 42us"), std::string::npos) << text;
    EXPECT_NE(text.find("Combinaison abandonn\xC3\xA9" "e au role : TARGET"), std::string::npos) << text;
    EXPECT_NE(text.find("Concept recherch\xC3\xA9 :"), std::string::npos) << text;
    EXPECT_NE(text.find("N'a pas \xC3\xA9t\xC3\xA9 ex\xC3\xA9" "cut\xC3\xA9" "e car : une raison"), std::string::npos) << text;
    EXPECT_EQ(text.find("Remplac\xC3\xA9" "e par"), std::string::npos) << "0xFFFF in a half names no try";
    EXPECT_NE(text.find("R\xC3\xA9USSI [0.5]"), std::string::npos) << text;
    EXPECT_NE(text.find("Remplace la combinason : [M -  - ACTOR / ACTION / TARGET]"), std::string::npos) << text;
    EXPECT_NE(text.find("Est la meilleure car meilleur score"), std::string::npos) << text;
    EXPECT_NE(text.find("N'a pas remplac\xC3\xA9 la combinaison : [M -  - ACTOR / ACTION / TARGET]"), std::string::npos)
        << text;
    EXPECT_NE(text.find("car plus court"), std::string::npos) << text;
}
