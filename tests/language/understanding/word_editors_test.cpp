// Tests of the lexicon's editors in the memory viewer, on the viewer's test
// fixture (frames are built, not rendered): the word-type editor folded and
// unfolded, its check boxes and the normalisation after an edit, a
// read-only memory that cannot unfold it; the word edition popup, where
// deleting a prefix moves its text into the root and " OK " creates that
// root; the yellow notes; the meaning popup's red refusal and the meaning
// made from a typed name. Texts are read through the UI library's log.
#include "../../memory_ui/memory_ui_fixture.h"
#include "lexicon_fixture.h"

#include "core/crc32.h"
#include "core/temp_file.h"
#include "language/understanding/lexicon_displays.h"
#include "language/understanding/lexicon_hooks.h"
#include "language/understanding/word_editors.h"
#include "memory/engine/word_meanings.h"
#include "memory_ui/element_display.h"

#include <string>

namespace {

// The word popup's state is one object shared by all tests, so each test begins and ends with the
// popup closed. Checks work in two ways: the texts of a frame are read back from a log file, and
// clicks are made by moving a simulated mouse until the wanted item is hovered.
class WordEditors : public MEMORY_UI_TEST {
protected:
    void SetUp() override
    {
        MEMORY_UI_TEST::SetUp();
        ASSERT_EQ(MakeTempFileName("/tmp", "brevanta_wordlog", logPath), 1);
        OpenWordContextPopup(kWordPopupNone, nullptr);
    }
    void TearDown() override
    {
        // The popup is closed and its choice dropped before the base class tears down, because
        // both may point to concepts or analyses of this test. The typed text is emptied so that
        // the next test does not start with it.
        OpenWordContextPopup(kWordPopupNone, nullptr);
        GetWordPopupState().chosen = nullptr;
        GetWordPopupState().meaning.text[0] = 0;
        std::remove(logPath);
        MEMORY_UI_TEST::TearDown();
    }

    // The log appends: it is emptied before each frame, and kept, so that
    // the name stays reserved for this test (another test program running
    // at the same time is handed names from the same counter).
    void EmptyLog()
    {
        if (std::FILE* file = std::fopen(logPath, "wb"))
            std::fclose(file);
    }
    // One frame of the body in the test window, its texts logged.
    std::string LoggedFrame(const std::function<void()>& body)
    {
        EmptyLog();
        WindowFrame([&] {
            // Logging starts inside the window, once the body is about to draw, and has to be
            // finished in the same frame: finishing closes the file, so that FileBytes then reads
            // the complete text.
            ImGui::LogToFile(-1, logPath);
            body();
            ImGui::LogFinish();
        });
        return FileBytes(logPath);
    }
    // One frame of the popups' host window, its texts logged.
    std::string PopupFrame()
    {
        EmptyLog();
        // Frame is used instead of WindowFrame because the context menu opens a window of its own,
        // named "Context menu".
        Frame([&] {
            ImGui::LogToFile(-1, logPath);
            DrawWordContextMenu(viewer);
            ImGui::LogFinish();
        });
        return FileBytes(logPath);
    }
    // Presses and releases the mouse over the item of the window, found by
    // moving the mouse over the window until the item is hovered.
    void Click(const char* windowName, const char* label, const std::function<void()>& frame)
    {
        ClickIn(windowName, label, nullptr, frame);
    }
    // The same for an item drawn inside the identifier scope of a panel
    // (its site and the object it shows) of the viewer's context.
    void ClickScoped(const char* label, int32_t site, const void* object)
    {
        ClickIn("ViewerTest", label, [&](ImGuiWindow* window) {
            // The seed has to repeat the panel's own scope, the object's key plus the site number,
            // since the UI library hashes a label on top of the scope it is drawn in. The caller
            // sets scopedFrame first; calling it while empty would throw.
            return window->GetID(static_cast<int>(ScopeKeyOf(object) + static_cast<uint32_t>(site)));
        }, [&] { scopedFrame(); });
    }
    // Draws through the given function and clicks the item whose identifier is the label's hash,
    // in the window's scope or in the one that scope returns. A failed ASSERT in here leaves this
    // helper alone: the calling test goes on to its next line.
    void ClickIn(const char* windowName, const char* label, const std::function<ImGuiID(ImGuiWindow*)>& scope,
                 const std::function<void()>& frame)
    {
        // One frame is drawn first, as the window is unknown to the library until it has been
        // drawn once.
        frame();
        ImGuiWindow* window = ImGui::FindWindowByName(windowName);
        ASSERT_NE(window, nullptr) << windowName;
        const ImGuiID id = scope ? ImHashStr(label, 0, scope(window)) : window->GetID(label);
        bool found = false;
        ImVec2 at;
        // The search goes over the window in steps of 4 by 3 pixels and draws one frame for each
        // point, so an item smaller than a step can be missed. Both loops test found before moving
        // on, which leaves the hovered point in at.
        for (float y = window->Pos.y + 1.0f; y < window->Pos.y + window->Size.y && !found; y += 3.0f)
            for (float x = window->Pos.x + 1.0f; x < window->Pos.x + window->Size.x && !found; x += 4.0f) {
                at = ImVec2(x, y);
                SetMouse(at, 0, false);
                frame();
                found = ctx->HoveredId == id;
            }
        ASSERT_TRUE(found) << label << " not found in " << windowName;
        // Press and release take a frame each: a button of the library reacts, by default, to a
        // release over the item that was pressed.
        SetMouse(at, 0, true);
        frame();
        SetMouse(at, 0, false);
        frame();
        // This position is the library's way of saying that there is no mouse, so that later
        // frames hover nothing.
        SetMouse(ImVec2(-FLT_MAX, -FLT_MAX), 0, false);
    }
    // The editors' French texts are written with one byte per letter, while the log holds UTF-8.
    // Expected texts take the same conversion as the drawn ones: the byte E9 becomes C3 A9.
    static std::string Utf8(const char* ansi) { return UiText(ansi); }

    // The frame that ClickScoped draws.
    std::function<void()> scopedFrame;

    char logPath[kTempNameCapacity] = {};
};

} // namespace

TEST_F(WordEditors, TheFoldedEditorShowsTheCategoriesOrNoType)
{
    bool expanded = false;
    // The line shows categories and nothing else. A gender alone is not one, so bGenderF gives "
    // No type...", while the same gender beside bNoun does not.
    struct {
        WORD_FLAGS_t mask;
        bool noType;
    } cases[] = {
        {{}, true},
        {bFigure, false}, // the category text, which is empty
        {bNoun.Or(bGenderF), false},
        {bGenderF, true}, // no category
    };
    for (const auto& c : cases) {
        // The editor gets a pointer and may write through it, so it works on a copy, which is
        // compared with the case's mask afterwards.
        WORD_FLAGS_t mask = c.mask;
        const std::string text = LoggedFrame([&] { DrawWordTypeEditor(&mask, &expanded, memory.get(), 0); });
        EXPECT_NE(text.find("WordType :"), std::string::npos) << text;
        EXPECT_EQ(text.find(" No type...") != std::string::npos, c.noType) << "[" << text << "]";
        if (!c.noType)
            EXPECT_NE(text.find(WORD_FLAGS_t::ToText(c.mask, 0)), std::string::npos) << text;
        EXPECT_EQ(mask.Bits(), c.mask.Bits()) << "folded, nothing changes";
    }
}

TEST_F(WordEditors, TheCheckBoxesEditTheMaskAndNormaliseIt)
{
    // Room for the 41 boxes.
    ImGui::GetIO().DisplaySize = ImVec2(800.0f, 2000.0f);
    WORD_FLAGS_t mask = bNoun;
    bool expanded = false;
    bool changed = false;
    // The boxes alone (the normalisation is tested below).
    auto frame = [&] {
        Frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(400.0f, 1900.0f));
            ImGui::Begin("ViewerTest", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            // The call stands on the left of the || so that the editor is drawn in every frame; on
            // the right it would be skipped once changed is true. The results are gathered because
            // a click takes many frames and the edit is reported in just one of them.
            changed = DrawWordTypeEditor(&mask, &expanded, memory.get(), kWordTypeKeepUnnormalised) || changed;
            ImGui::End();
        });
    };
    char expander[64];
    // The identifier holds the address of the mask, so all the frames have to edit this same
    // variable.
    std::snprintf(expander, sizeof expander, "##bf%p", static_cast<void*>(&mask));
    Click("ViewerTest", expander, frame);
    ASSERT_TRUE(expanded);
    EXPECT_FALSE(changed);
    // All 41 boxes are drawn: the texts logged name every label.
    const std::string text = LoggedFrame([&] { DrawWordTypeEditor(&mask, &expanded, memory.get(), 0); });
    for (const WORD_FLAG_LABEL& flag : kWordFlagLabels)
        EXPECT_NE(text.find(flag.label), std::string::npos) << flag.label;

    // The clicks work on one mask, one after the other: it starts as bNoun, gains bVerb, loses
    // bNoun and gains bGenderF. Normalising is off here, so no other bit moves between the clicks.
    struct {
        const char* label;
        WORD_FLAGS_t bit;
        bool on;
    } clicks[] = {{"bVerb", bVerb, true}, {"bNoun", bNoun, false}, {"bGenderF", bGenderF, true}};
    for (const auto& c : clicks) {
        char id[64];
        // The library hashes a label from its "###" on, so the visible name before it does not
        // count; the address and the name after it keep the boxes apart.
        std::snprintf(id, sizeof id, "%s###%p%s", c.label, static_cast<void*>(&mask), c.label);
        changed = false;
        Click("ViewerTest", id, frame);
        EXPECT_TRUE(changed) << c.label;
        EXPECT_EQ(mask.Shares(c.bit), c.on) << c.label;
    }
}

TEST_F(WordEditors, NormalisationUnlessAsked)
{
    bool expanded = true;
    const WORD_FLAGS_t edited = bNoun.Or(bPresentInd).Or(bPastPart);
    WORD_FLAGS_t normalised = edited;
    WORD_FLAGS_t::Normalise(&normalised);
    // If the normalisation left this mask alone, the two halves of the test would give the same
    // bits and prove nothing.
    ASSERT_NE(normalised.Bits(), edited.Bits()) << "a mask the normalisation changes";
    WORD_FLAGS_t mask = edited;
    WindowFrame([&] { DrawWordTypeEditor(&mask, &expanded, memory.get(), 0); });
    EXPECT_EQ(mask.Bits(), normalised.Bits());
    // The first frame wrote the normalised mask back, so the edited one is set again before the
    // flag is tried.
    mask = edited;
    WindowFrame([&] { DrawWordTypeEditor(&mask, &expanded, memory.get(), kWordTypeKeepUnnormalised); });
    EXPECT_EQ(mask.Bits(), edited.Bits());
}

TEST_F(WordEditors, AReadOnlyMemoryCannotUnfoldTheEditor)
{
    memory->internalFlags |= kMemoryNoLock;
    WORD_FLAGS_t mask = bNoun;
    bool expanded = false;
    auto frame = [&] { WindowFrame([&] { DrawWordTypeEditor(&mask, &expanded, memory.get(), 0); }); };
    frame();
    ImGuiWindow* window = ImGui::FindWindowByName("ViewerTest");
    ASSERT_NE(window, nullptr);
    // Where the box would be clicked, nothing happens.
    const float side = ImGui::GetFrameHeight();
    // The point is worked out from the layout, half a frame height inside the padding, because the
    // search by hovering would fail the test if a read-only memory has no such box to find.
    const ImVec2 box(window->Pos.x + ImGui::GetStyle().WindowPadding.x + side / 2, window->Pos.y + ImGui::GetStyle().WindowPadding.y + side / 2);
    SetMouse(box, 0, true);
    frame();
    SetMouse(box, 0, false);
    frame();
    EXPECT_FALSE(expanded);
    // The same click on a memory that may be written unfolds it.
    memory->internalFlags &= ~kMemoryNoLock;
    // This second click also proves the point: if it missed the box, the check on the read-only
    // memory would pass for the wrong reason.
    SetMouse(box, 0, true);
    frame();
    SetMouse(box, 0, false);
    frame();
    EXPECT_TRUE(expanded);
}

TEST_F(WordEditors, DeletingThePrefixMovesItIntoTheRootWhichOKCreates)
{
    MEMORY* m = memory.get();
    WORD_PREFIX* re = WORD_PREFIX::CreateNew(m, "re");
    WORD_ROOT* chant = WORD_ROOT::CreateNew(m, "chant", bVerb.Or(bGroup1));
    // The suffix has a bit that belongs to suffixes. The root made from it later must get the rest
    // of this mask without that bit.
    WORD_SUFFIX* ons = WORD_SUFFIX::CreateNew(m, "ons", bVerb.Or(kVerbGroupSuffixBit).Or(bGroup1).Or(bPresentInd).Or(bPers1P));
    // The popup edits this analysis in place, so it has to live until the popup closes. It has
    // pieces and a text but no form: the form is made by the validation.
    WORD_ANALYSIS_t analysis;
    std::snprintf(analysis.szText, sizeof analysis.szText, "rechantons");
    analysis.pPrefix = re;
    analysis.pRoot = chant;
    analysis.pSuffix = ons;
    OpenWordContextPopup(kWordPopupEdit, &analysis);
    // The popup's text fields are filled from the analysis when it is drawn, so they are read
    // after this frame.
    std::string text = PopupFrame();
    WORD_POPUP_STATE& s = GetWordPopupState();
    EXPECT_NE(text.find("Edition du mot \"rechantons\""), std::string::npos) << text;
    EXPECT_STREQ(s.prefix, "re");
    EXPECT_STREQ(s.root, "chant");
    EXPECT_STREQ(s.suffix, "ons");
    EXPECT_EQ(text.find("Valider"), std::string::npos) << "every piece exists: no note";

    auto frame = [&] { PopupFrame(); };
    // The prefix is emptied and its text put in front of the root's: "re" and "chant" give
    // "rechant", so the whole word stays "rechantons". No root has that text yet, which brings the
    // note that validating will create it.
    Click("Context menu", " X ##Prefix", frame);
    EXPECT_EQ(analysis.pPrefix, nullptr);
    EXPECT_STREQ(s.prefix, "");
    EXPECT_STREQ(s.root, "rechant");
    text = PopupFrame();
    EXPECT_NE(text.find(Utf8("Valider cr\xE9" "era la racine \"rechant\"")), std::string::npos) << text;

    // A read-only memory cannot validate.
    m->internalFlags |= kMemoryNoLock;
    Click("Context menu", " OK ", frame);
    // Nothing may have been made, and the popup has to stay open with the edits in it, so that the
    // same click can work once the memory is writable.
    EXPECT_EQ(LEXICON::FindSnippetByKey(m, Crc32("rechant", -1, 0), WORD_SNIPPET::kRoot), nullptr);
    EXPECT_EQ(s.kind, kWordPopupEdit);
    m->internalFlags &= ~kMemoryNoLock;

    // One click does the whole validation: it makes the missing root, puts it into the analysis,
    // keeps the suffix, makes the form and closes the popup.
    Click("Context menu", " OK ", frame);
    auto* made = static_cast<WORD_ROOT*>(LEXICON::FindSnippetByKey(m, Crc32("rechant", -1, 0), WORD_SNIPPET::kRoot));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Type.Bits(), ons->Type.Without(kVerbGroupSuffixBit).Bits()) << "the suffix's mask, less bit 14";
    EXPECT_EQ(analysis.pRoot, made);
    EXPECT_EQ(analysis.pSuffix, ons);
    EXPECT_EQ(s.kind, kWordPopupNone) << "validated, the popup closes";
    ASSERT_NE(analysis.pForm, nullptr);
    EXPECT_STREQ(analysis.pForm->szText, "rechantons");
}

TEST_F(WordEditors, ATextNoPieceHasGivesAYellowNote)
{
    MEMORY* m = memory.get();
    WORD_SUFFIX::CreateNew(m, "s", bNoun);
    struct {
        // The three validators share one signature. They return 1, with a note, for a text that no
        // piece of their kind has; a known text or an empty one gives 0 and no note.
        int32_t (*validate)(MEMORY*, const char*, const char*);
        const char* text;
        const char* label;
        int32_t expected;
    } cases[] = {
        {ValidateSuffixText, "s", "le suffix", 0},
        {ValidateSuffixText, "eux", "le suffix", 1},
        {ValidatePrefixText, "anti", "le pr\xE9" "fix", 1},
        {ValidateRootText, "", "la racine", 0},
    };
    for (const auto& c : cases) {
        // The value -1 is none of the validators' answers, so a frame that did not run the body
        // cannot be taken for a 0.
        int32_t result = -1;
        const std::string text = LoggedFrame([&] { result = c.validate(m, c.text, c.label); });
        EXPECT_EQ(result, c.expected) << c.text;
        const std::string note = Utf8((std::string("Valider cr\xE9" "era ") + c.label + " \"" + c.text + "\"").c_str());
        EXPECT_EQ(text.find(note) != std::string::npos, c.expected == 1) << c.text << ": [" << text << "] [" << note << "]";
    }
}

TEST_F(WordEditors, AMeaningChosenOrMadeFromItsName)
{
    ASSERT_EQ(LoadText(memory.get(), ReadFileText(BaseDumpFile())), 1);
    MakeViewer();
    MEMORY* m = memory.get();
    CONCEPT* word = m->CreateConcept(m->FindConceptByName("word"), "word:bidule", 0x200, 1.0f);
    ASSERT_NE(word, nullptr);
    CONCEPT* thing = m->CreateConcept(nullptr, "test chose", 0, 1.0f);
    ASSERT_NE(thing, nullptr);
    WORD_POPUP_STATE& s = GetWordPopupState();
    OpenWordContextPopup(kWordPopupMeaning, word);

    // A choice whose name the text no longer gives is refused in red.
    s.chosen = thing;
    // The choice and the text now disagree, as when a concept was picked and the text typed over.
    // The popup refuses and offers no button to add, since it could not tell which of the two is
    // wanted.
    std::snprintf(s.meaning.text, sizeof s.meaning.text, "autre chose");
    std::string text = PopupFrame();
    EXPECT_NE(text.find(Utf8("Ajouter un sens \xE0")), std::string::npos) << text;
    EXPECT_NE(text.find("Ce nom est interdit"), std::string::npos) << text;
    // The search minds capitals, so it finds the button for a chosen concept and not the "ajouter
    // le sens" inside the label of the creating button.
    EXPECT_EQ(text.find("Ajouter le sens"), std::string::npos) << "[" << text << "]";

    // The chosen concept named by the text: "Ajouter le sens".
    std::snprintf(s.meaning.text, sizeof s.meaning.text, "test chose");
    text = PopupFrame();
    EXPECT_EQ(text.find("Ce nom est interdit"), std::string::npos) << text;
    EXPECT_NE(text.find("Ajouter le sens"), std::string::npos) << text;

    // No choice: a concept is made with the typed name and becomes a meaning.
    s.chosen = nullptr;
    // No concept is chosen and none has this name, so the popup offers to make one.
    std::snprintf(s.meaning.text, sizeof s.meaning.text, "nouveau sens");
    auto frame = [&] { PopupFrame(); };
    Click("Context menu", Utf8("Cr\xE9" "er et ajouter le sens").c_str(), frame);
    CONCEPT* made = m->FindConceptByName("nouveau sens");
    ASSERT_NE(made, nullptr);
    MEANING_PAIR pair;
    // A relation in the entry shows that the new concept really became a meaning of the word;
    // finding it by name proves just that it was made.
    EXPECT_NE(FindMeaning(&pair, word, made)->entry->relation, nullptr);
    EXPECT_EQ(s.kind, kWordPopupNone);
    EXPECT_STREQ(s.meaning.text, "");
}

//-------------------------------------------------------------------------
// Word pieces and word forms in their description windows
//-------------------------------------------------------------------------

namespace {

std::string EditBoxOf(const WORD_SNIPPET* piece)
{
    // The address of the piece makes the identifier, so it has to be the very piece that the
    // editor draws.
    char id[48];
    std::snprintf(id, sizeof id, "##EditOn%p", static_cast<const void*>(piece));
    return id;
}

} // namespace

TEST_F(WordEditors, ASnippetSwitchedOnAndOffWithoutTypingIsUnchanged)
{
    MEMORY* m = memory.get();
    WORD_ROOT* chant = WORD_ROOT::CreateNew(m, "chant", bVerb);
    ASSERT_NE(chant, nullptr);
    scopedFrame = [&] { LoggedFrame([&] { DrawSnippetEditor(chant); }); };
    EXPECT_NE(LoggedFrame([&] { DrawSnippetEditor(chant); }).find("Snippet : chant"), std::string::npos);

    // The first click copies the piece's text into the edit buffer and turns editing on; the
    // second one ends it and writes the buffer back.
    ClickScoped(EditBoxOf(chant).c_str(), kSiteSnippet, chant);
    EXPECT_EQ(chant->bEditing, 1);
    EXPECT_STREQ(SnippetEditBuffer(), "chant");
    EXPECT_EQ(LoggedFrame([&] { DrawSnippetEditor(chant); }).find("Snippet : "), std::string::npos)
        << "while editing the text is an input";

    ClickScoped(EditBoxOf(chant).c_str(), kSiteSnippet, chant);
    EXPECT_EQ(chant->bEditing, 0);
    EXPECT_STREQ(chant->szText, "chant");
    // Writing back the same text must leave the key and the index as they were: the root is still
    // found by the CRC of "chant" and stands at place 0 of its bucket.
    EXPECT_EQ(chant->uTextId, Crc32("chant", -1, 0));
    EXPECT_EQ(LEXICON::FindSnippetByKey(m, Crc32("chant", -1, 0), WORD_SNIPPET::kRoot), chant);
    EXPECT_EQ(m->wordIndexes[WORD_SNIPPET::kRoot].buckets[5].IndexOf(chant), 0);
}

TEST_F(WordEditors, ATakenSnippetTextIsRefusedAndAFreeOneRenames)
{
    struct CASE {
        const char* typed;
        bool warned;
        const char* textAfter;
    };
    const CASE cases[] = {
        {"lanc", true, "chant"},  // another root has it
        {"chant", false, "chant"}, // its own text
        {"re", false, "re"},      // a prefix has it: another kind
        {"jet", false, "jet"},
    };
    const std::string warning = Utf8("Ce snippet existe d\xE9j\xE0");
    for (const CASE& c : cases) {
        MEMORY* m = memory.get();
        WORD_ROOT* chant = WORD_ROOT::CreateNew(m, "chant", bVerb);
        WORD_ROOT* lanc = WORD_ROOT::CreateNew(m, "lanc", bVerb);
        // The memory is shared by the four cases. The prefix stays in it from the first turn on,
        // so it is made once, whereas the two roots are made and destroyed in every turn.
        if (!LEXICON::FindSnippetByKey(m, Crc32("re", -1, 0), WORD_SNIPPET::kPrefix))
            WORD_PREFIX::CreateNew(m, "re");
        ASSERT_TRUE(chant && lanc) << c.typed;
        scopedFrame = [&] { LoggedFrame([&] { DrawSnippetEditor(chant); }); };
        ClickScoped(EditBoxOf(chant).c_str(), kSiteSnippet, chant);
        ASSERT_EQ(chant->bEditing, 1) << c.typed;
        // Writing into the buffer stands for typing. The size counts the ending zero beside the
        // kTextMax characters.
        std::snprintf(SnippetEditBuffer(), WORD_SNIPPET::kTextMax + 1, "%s", c.typed);
        // The warning is due while the text is still being edited, before the second click tries
        // to apply it.
        const std::string text = LoggedFrame([&] { DrawSnippetEditor(chant); });
        EXPECT_EQ(text.find(warning) != std::string::npos, c.warned) << c.typed << ": " << text;

        ClickScoped(EditBoxOf(chant).c_str(), kSiteSnippet, chant);
        EXPECT_STREQ(chant->szText, c.textAfter) << c.typed;
        // The index has to follow the name: after "jet" the root is found under the key of "jet",
        // and after the refused "lanc" it is still under "chant", while lanc keeps its own key.
        EXPECT_EQ(LEXICON::FindSnippetByKey(m, Crc32(c.textAfter, -1, 0), WORD_SNIPPET::kRoot), chant) << c.typed;
        EXPECT_EQ(LEXICON::FindSnippetByKey(m, Crc32("lanc", -1, 0), WORD_SNIPPET::kRoot), lanc) << c.typed;
        EXPECT_NE(LoggedFrame([&] { DrawSnippetEditor(chant); }).find(std::string("Snippet : ") + c.textAfter),
                  std::string::npos)
            << c.typed;
        // Both roots go before the next turn makes roots with the same texts; a renamed root left
        // behind would also still hold "re" or "jet".
        WORD_SNIPPET::Destroy(chant);
        WORD_SNIPPET::Destroy(lanc);
    }
}

TEST_F(WordEditors, AFormWhoseRootChangesMovesBetweenTheRootsLists)
{
    MEMORY* m = memory.get();
    WORD_ROOT* chant = WORD_ROOT::CreateNew(m, "chant", bVerb.Or(bGroup1));
    WORD_ROOT* lanc = WORD_ROOT::CreateNew(m, "lanc", bVerb.Or(bGroup1));
    WORD_SUFFIX* ons = WORD_SUFFIX::CreateNew(m, "ons", bVerb.Or(bPers1P));
    ASSERT_TRUE(chant && lanc && ons);
    const WORD_KEY key("chantons");
    // Making the form also enters it in the list of its root, which is where the test takes it
    // from.
    ASSERT_NE(LEXICON::CreateForm(&key, nullptr, chant, "", ons, bVerb.Or(bPers1P), 0), nullptr);
    ASSERT_EQ(chant->aForms.count, 1);
    ASSERT_EQ(lanc->aForms.count, 0);
    ASSOCIATION* form = chant->aForms[0];
    const uint64_t mask = form->Type.Bits();
    EXPECT_NE(LoggedFrame([&] { DrawSnippetEditor(lanc); }).find("Pas d'associations!"), std::string::npos);

    ImGui::GetIO().DisplaySize = ImVec2(800.0f, 1000.0f);
    scopedFrame = [&] { LoggedFrame([&] { DrawAssociations(form); }); };
    char box[64];
    // The check box's identifier joins the address of the flags and the name of the flag it
    // switches.
    std::snprintf(box, sizeof box, "##%p%s", static_cast<void*>(&form->uFlags), "bEditContent");
    ClickScoped(box, kSiteWordForm, form);
    ASSERT_TRUE(form->uFlags & ASSOCIATION::kEditContent);
    WORD_POPUP_STATE& s = GetWordPopupState();
    EXPECT_STREQ(s.root, "chant") << "the popup's fields come from the form";
    EXPECT_STREQ(s.suffix, "ons");
    EXPECT_FALSE(s.opening);

    // This root already exists, so validating has nothing to create: it moves the form that is
    // being edited.
    std::snprintf(s.root, sizeof s.root, "lanc");
    ClickScoped(" OK ", kSiteWordForm, form);
    EXPECT_FALSE(form->uFlags & ASSOCIATION::kEditContent) << "the edition ends with the popup";
    EXPECT_EQ(form->pRoot, lanc);
    EXPECT_EQ(form->pSuffix, ons);
    EXPECT_EQ(form->Type.Bits(), mask) << "the form's mask is kept";
    // The form's pRoot and the roots' lists have to agree. The form leaves the old list and enters
    // the new one once, since a form left in both would be shown under a root that it no longer
    // has.
    EXPECT_EQ(chant->aForms.count, 0);
    ASSERT_EQ(lanc->aForms.count, 1);
    EXPECT_EQ(lanc->aForms[0], form);
    EXPECT_NE(LoggedFrame([&] { DrawSnippetEditor(chant); }).find("Pas d'associations!"), std::string::npos);
    EXPECT_EQ(LoggedFrame([&] { DrawSnippetEditor(lanc); }).find("Pas d'associations!"), std::string::npos);
}

TEST_F(WordEditors, TheViewerReachesTheLexiconThroughItsHooks)
{
    MEMORY* m = memory.get();
    WORD_ROOT* chant = WORD_ROOT::CreateNew(m, "chant", bVerb);
    WORD_SUFFIX* ons = WORD_SUFFIX::CreateNew(m, "ons", bVerb);
    const WORD_KEY key("chantons");
    ASSOCIATION* form = LEXICON::CreateForm(&key, nullptr, chant, "", ons, bVerb, 0);
    WORD_TYPE* type = WORD_TYPE::Create(m, bNoun);
    ASSERT_TRUE(chant && ons && form && type);
    InstallDisplayCallbacks(nullptr);
    struct CASE {
        INTERFACEABLE* element;
        STATIC_TYPE type;
        const char* shown;
    };
    const CASE cases[] = {
        {chant, ST_WORD_ROOT, "Type : Root"},
        {ons, ST_WORD_SUFFIX, "Type : Suffix"},
        {form, ST_ASSOCIATION, "Association : "},
        {type, ST_WORD_TYPE, "WordType :"},
    };
    // The first turn runs with the hooks installed and the second without them, on the same
    // elements, so any difference in the texts comes from the hooks.
    for (int32_t installed = 1; installed >= 0; --installed) {
        if (!installed)
            RemoveLexiconHooks();
        for (const CASE& c : cases) {
            TYPE_DESC* desc = StaticType(c.type);
            // The type's display callback stays in place when the lexicon's hooks are removed; it
            // then shows none of the expected texts.
            ASSERT_NE(desc->displayHook, nullptr) << c.shown;
            const std::string text = LoggedFrame([&] { desc->displayHook(c.element); });
            EXPECT_EQ(text.find(c.shown) != std::string::npos, installed == 1)
                << c.shown << " installed " << installed << ": [" << text << "]";
        }
        // The memory window draws the word popup's window at every frame.
        WORD_ANALYSIS_t analysis;
        // The analysis lasts for one turn of the loop, so the popup that points to it is closed
        // before the turn ends.
        analysis.TakeForm(form);
        OpenWordContextPopup(kWordPopupEdit, &analysis);
        Draw();
        ImGuiWindow* host = ImGui::FindWindowByName("Context menu");
        // A window once drawn stays known to the library, so in the second turn finding it by name
        // proves nothing. It counts as drawn if its last active frame is the current one.
        EXPECT_EQ(host && host->LastFrameActive == ImGui::GetFrameCount(), installed == 1) << installed;
        OpenWordContextPopup(kWordPopupNone, nullptr);
    }
    // The hooks are shared by the whole program, and later tests need them.
    InstallLexiconHooks();
}

TEST_F(WordEditors, CtrlDeletesAnAffixsConceptAndTheLastTakesItsPlace)
{
    MEMORY* m = memory.get();
    WORD_SUFFIX* ons = WORD_SUFFIX::CreateNew(m, "ons", bVerb);
    ASSERT_NE(ons, nullptr);
    EXPECT_NE(LoggedFrame([&] { DrawSnippetEditor(ons); }).find(Utf8("N'est associ\xE9 \xE0 aucun concept...")),
              std::string::npos);
    CONCEPT* concepts[3];
    for (int32_t i = 0; i < 3; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "test suffix meaning %d", i);
        concepts[i] = m->CreateConcept(nullptr, name, 0, 1.0f);
        ASSERT_NE(concepts[i], nullptr);
        *ons->aConcepts.Push() = concepts[i];
    }
    EXPECT_EQ(LoggedFrame([&] { DrawSnippetEditor(ons); }).find("X "), std::string::npos) << "no Ctrl, no delete";

    // The key is held during the whole search and click, because the delete buttons are drawn only
    // in frames where Ctrl is down.
    ImGui::GetIO().KeyCtrl = true;
    const int32_t first = 0;
    // Each row has an identifier scope of its own, hashed from the bytes of its index inside the
    // panel's scope. The index must therefore be an int32_t here too: another width would give
    // another hash.
    ClickIn("ViewerTest", "X", [&](ImGuiWindow* window) {
        const ImGuiID scope = window->GetID(static_cast<int>(ScopeKeyOf(ons) + static_cast<uint32_t>(kSiteSnippet)));
        return ImHashData(&first, sizeof first, scope);
    }, [&] { LoggedFrame([&] { DrawSnippetEditor(ons); }); });
    ImGui::GetIO().KeyCtrl = false;
    // Deleting does not keep the order. The list 0, 1, 2 loses its first entry, the last one moves
    // into the gap, and 2, 1 remain.
    ASSERT_EQ(ons->aConcepts.count, 2);
    EXPECT_EQ(ons->aConcepts[0], concepts[2]) << "the last one takes the first's place";
    EXPECT_EQ(ons->aConcepts[1], concepts[1]);
}

TEST_F(WordEditors, ACopiedMemoryShowsPiecesAndFormsWithoutEditing)
{
    MEMORY* m = memory.get();
    WORD_ROOT* chant = WORD_ROOT::CreateNew(m, "chant", bVerb);
    const WORD_KEY key("chante");
    ASSOCIATION* form = LEXICON::CreateForm(&key, nullptr, chant, "e", nullptr, bVerb, 0);
    ASSERT_TRUE(chant && form);
    // Both editing flags are set by hand, because a read-only memory must ignore an edition that
    // is already under way and not merely refuse to start one.
    chant->bEditing = 1;
    form->uFlags |= ASSOCIATION::kEditContent;
    struct CASE {
        bool copied;
        bool editionShown; // the form's edition popup
    };
    // Copied, the piece shows its text rather than its input.
    const CASE cases[] = {{false, true}, {true, false}};
    for (const CASE& c : cases) {
        if (c.copied)
            m->internalFlags |= kMemoryNoLock;
        const std::string piece = LoggedFrame([&] { DrawSnippetEditor(chant); });
        // The piece's text and its input exclude each other: a writable memory draws the input, a
        // copied one falls back to "Snippet : chant" although bEditing is still 1.
        EXPECT_EQ(piece.find("Snippet : chant") != std::string::npos, c.copied) << c.copied << ": " << piece;
        const std::string shown = LoggedFrame([&] { DrawAssociations(form); });
        EXPECT_EQ(shown.find("Edition du mot") != std::string::npos, c.editionShown) << c.copied << ": " << shown;
        m->internalFlags &= ~kMemoryNoLock;
    }
    // Drawing in either state has to leave the text of the root and the root of the form as they
    // were.
    EXPECT_STREQ(chant->szText, "chant");
    EXPECT_EQ(form->pRoot, chant);
}
