// Tests of the memory viewer's sentences: with relations shown as
// sentences, the concept window of a person on the generated base dump asks
// the generator for each of its relations (one per frame) and shows the
// French sentence of its relation; the sentence concept's text is read back
// through the viewer's hook.
#include "dialog_fixture.h"

#include "../../shell/ui_frames.h"
#include "language/generation/generated_sentence.h"
#include "language/generation/sentence_entry.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"
#include "memory_ui/concept_window.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/panel_hooks.h"
#include "shell/ui/gui_backend.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

class SentenceViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedHooks = MemoryUiPanelHooks();
        gui.reset(new GUI);
        ASSERT_TRUE(gui->CreateContext());
        gui->Setup(nullptr, nullptr);
        ImGui::SetCurrentContext(gui->context);
        PrepareUiFrames(ImVec2(900.0f, 700.0f));
        viewer.reset(new MEMORYGUI(m.memory, nullptr));
        viewer->context.ui = gui->context;
    }
    void TearDown() override
    {
        viewer.reset();
        gui.reset();
        ImGui::SetCurrentContext(nullptr);
        MemoryUiPanelHooks() = savedHooks;
    }

    // One frame of the concept window's body in a fixed window; the text drawn.
    std::string ConceptFrame(CONCEPT* node)
    {
        std::string text;
        ImGuiIO& io = ImGui::GetIO();
        io.ClipboardUserData = &text;
        io.SetClipboardTextFn = [](void* data, const char* written) { *static_cast<std::string*>(data) += written; };
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(880.0f, 680.0f));
        ImGui::Begin("SentenceViewerTest", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ImGui::LogToClipboard();
        DisplayConcept(node);
        ImGui::LogFinish();
        ImGui::End();
        ImGui::Render();
        io.SetClipboardTextFn = nullptr;
        io.ClipboardUserData = nullptr;
        return text;
    }
    // Opens the concept window's relation list of the node for the next frames.
    static void OpenRelationList(CONCEPT* node)
    {
        char header[64];
        std::snprintf(header, sizeof(header), "Infos (%d)###Infos%x", node->RelationEndCount() - 1,
                      static_cast<uint32_t>(ScopeKeyOf(node)));
        const ImGuiID seed = ImGui::FindWindowByName("SentenceViewerTest")->ID;
        const int scope = static_cast<int>(ScopeKeyOf(node) + static_cast<uint32_t>(kSiteConcept));
        const ImGuiID pushed = ImHashData(&scope, sizeof(scope), seed);
        ImGui::FindWindowByName("SentenceViewerTest")->StateStorage.SetInt(ImHashStr(header, 0, pushed), 1);
    }

    DIALOG_MEMORY m{"SentenceViewer"};
    MEMORY_UI_PANEL_HOOKS savedHooks;
    std::unique_ptr<GUI> gui;
    std::unique_ptr<MEMORYGUI> viewer;
};

} // namespace

TEST_F(SentenceViewer, TheConceptWindowShowsARelationAsItsSentence)
{
    InstallSentenceViewerHooks();
    ASSERT_NE(MemoryUiPanelHooks().generateSentence, nullptr);
    MEMORY_LOCK lock(m.memory);
    CONCEPT* pierre = m.Find("personPierre");
    ASSERT_NE(pierre, nullptr);
    RELATION* eating = CONCEPT::CreateRelation(pierre, m.Find("eatAction"),
                                               m.memory->CreateConcept(m.Find("apple"), nullptr, 0, 1.0f), nullptr,
                                               1.0f, 0);
    ASSERT_NE(eating, nullptr);
    viewer->showRelationsAsSentences = 1;
    ConceptFrame(pierre);
    OpenRelationList(pierre);
    // One sentence per frame: a bounded number of frames says every relation.
    std::string text;
    for (int frame = 0; frame < 32 && text.find("Pierre mange une pomme.") == std::string::npos; ++frame)
        text = ConceptFrame(pierre);
    EXPECT_NE(text.find("Pierre mange une pomme."), std::string::npos) << text;
    EXPECT_EQ(m.memory->GetBlockKind(), 2) << "a memory whose relations were said is not written back";

    // The sentence concept that means the relation reads back its text.
    CONCEPT* face = GetOrCreateRelationConcept(eating, nullptr);
    RELATION* meaning = nullptr;
    for (int32_t i = 0; i < face->RelationEndCount() && !meaning; ++i) {
        RELATION* r = face->relationEnds[i]->relation;
        if (r && r->data.T == face && m.memory->GetAccessConcept(AX_sentence) &&
            CONCEPT::IsA(CONCEPT::Cast(r->data.S), m.memory->GetAccessConcept(AX_sentence)))
            meaning = r;
    }
    ASSERT_NE(meaning, nullptr);
    const char* said = MemoryUiPanelHooks().generatedSentenceText(meaning->data.S);
    ASSERT_NE(said, nullptr);
    EXPECT_STREQ(said, "Pierre mange une pomme.");
    EXPECT_EQ(MemoryUiPanelHooks().generatedSentenceText(pierre), nullptr) << "no sentence on a plain concept";
}
