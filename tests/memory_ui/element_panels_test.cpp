// The description windows' panels: the cluster header and the members'
// displays in order, relation labels, the concept window, the comparison
// section, the memory information window, the time and emotion editors, the
// notes and links, and a memory copied by the process debugger shown
// read-only. What a frame draws is read back from the UI library's text log.
#include "memory_ui_fixture.h"

#include "core/crc32.h"
#include "core/exports.h"
#include "core/resource_blob.h"
#include "memory/engine/memory_load_save.h"
#include "memory/engine/relations/engine_types.h"
#include "memory/engine/structure/time_attachments.h"
#include "memory/model/core_types.h"
#include "memory/model/emotion.h"
#include "memory/model/memory_api.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"
#include "memory/model/riter.h"
#include "memory/model/static_types.h"
#include "memory_ui/attachment_editors.h"
#include "memory_ui/concept_comparison.h"
#include "memory_ui/concept_window.h"
#include "memory_ui/desc_window.h"
#include "memory_ui/element_display.h"
#include "memory_ui/graph_contents.h"
#include "memory_ui/memory_graph_window.h"
#include "memory_ui/memory_info.h"
#include "memory_ui/panel_hooks.h"
#include "memory_ui/relation_panels.h"
#include "memory_ui/viewer_types.h"
#include "platform/file_system.h"
#include "platform/open_with_desktop.h"
#include "platform/private_folder.h"
#include "shell/gl/png_image.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Gives a fixed value because the tests never look at what an actuator computes: they compare its
// address or check that a name was bound to it. The argument is unnamed since nothing reads it.
float TestActuator(RELATION*)
{
    return 1.0f;
}
// One function is exported under two names, so a search can return two entries while each name
// still resolves to the same address. The shared "Panel" part lets the listing test pick these out
// from whatever else the program exports.
BREVANTA_EXPORT_AS(Actuator_PanelWave, ACTUATOR_CALLBACK, &TestActuator);
BREVANTA_EXPORT_AS(Actuator_PanelNod, ACTUATOR_CALLBACK, &TestActuator);
// An export with an actuator's prefix but declared as data. It checks that the kind of an export
// decides, and not its name: it must be missing from the listing and must resolve to null.
const int32_t g_panelData = 7;
BREVANTA_EXPORT_AS(Actuator_PanelData, DATA, &g_panelData);

class ELEMENT_PANELS_TEST : public MEMORY_UI_TEST {
protected:
    void SetUp() override
    {
        // The base comes first because it prepares what the tests then use, such as the memory and
        // the viewer. The log path is made once per test; Logged empties and refills that same
        // file for each frame.
        MEMORY_UI_TEST::SetUp();
        InstallDisplayCallbacks(nullptr);
        ASSERT_EQ(MakeTempFileName("/tmp", "brevanta_panels_log", logPath), 1);
    }
    void TearDown() override
    {
        std::remove(logPath);
        // A non-empty path marks that UseTempUsersHeader was called, so a test that never asked
        // for the header leaves the path override alone. The override is dropped together with the
        // file, or later tests would still be sent to a removed path.
        if (usersHeader[0]) {
            std::remove(usersHeader);
            SetUsersHeaderPathOverride(nullptr);
        }
        MEMORY_UI_TEST::TearDown();
    }

    // The users header goes to a temporary file of the test, in a
    // developers' tree; its path, or null.
    const char* UseTempUsersHeader()
    {
        // The name is kept in a member and not a local because TearDown needs it to remove the
        // file. Callers must check for null before going on, since in that case neither override
        // has been set.
        if (MakeTempFileName("/tmp", "brevanta_users_h", usersHeader) != 1)
            return nullptr;
        SetUsersHeaderPathOverride(usersHeader);
        SetDevelopmentTreeOverride(1);
        return usersHeader;
    }

    // One frame with body inside a fixed window at (0, 0); the text drawn.
    std::string Logged(const std::function<void()>& body)
    {
        // Opening for writing empties the log first. The UI library appends to a log file, so
        // without this the text of earlier frames would stay in and a search for absent text would
        // find old output.
        std::fclose(std::fopen(logPath, "wb"));
        Frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(700.0f, 560.0f));
            ImGui::Begin("PanelTest", nullptr,
                         ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove);
            // The depth of -1 takes the library's default: while logging, tree nodes near the top
            // open by themselves, but collapsing headers stay shut. That is why tests set a header
            // open through OpenHeader before reading what lies under it.
            ImGui::LogToFile(-1, logPath);
            body();
            // Closes the log file, so the read after the frame sees the complete text. It has to
            // come before End, while the test window is still current.
            ImGui::LogFinish();
            ImGui::End();
        });
        std::ifstream in(logPath, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The UI identifier a panel gives label inside the scope of (site, key)
    // opened directly in the test window.
    static ImGuiID ScopedId(int32_t site, const void* object, const char* label)
    {
        // The window exists once it has been drawn, so a Logged call must come before this one;
        // otherwise the lookup gives null and is dereferenced here. This is why tests often draw a
        // first frame and ignore its text.
        const ImGuiID seed = ImGui::FindWindowByName("PanelTest")->ID;
        // Repeats by hand what the library does for an integer scope: the key and the site are
        // added as 32-bit values, the sum is hashed with the window's identifier as seed, and the
        // label is hashed with that result. Adding the numbers in another width or type would give
        // a different identifier.
        const int scope = static_cast<int>(ScopeKeyOf(object) + static_cast<uint32_t>(site));
        const ImGuiID pushed = ImHashData(&scope, sizeof(scope), seed);
        return ImHashStr(label, 0, pushed);
    }
    // Opens a collapsing header or tree node of a panel for the next frames.
    static void OpenHeader(int32_t site, const void* object, const char* label)
    {
        // Writes the open state where the library looks it up, 1 for open and 0 for closed. It
        // takes effect at the next draw, so callers draw another frame before reading text.
        ImGui::FindWindowByName("PanelTest")->StateStorage.SetInt(ScopedId(site, object, label), 1);
    }

    // Opens the concept window's relation list of node for the next frames.
    static void OpenRelationList(CONCEPT* node)
    {
        char header[64];
        // The library restarts the hash at "###", so the identifier depends on the node's key and
        // not on the count shown before it. A list opened while it reads "Infos (1)" thus stays
        // open when relations are added.
        std::snprintf(header, sizeof(header), "Infos (%d)###Infos%x", node->RelationEndCount() - 1,
                      static_cast<uint32_t>(ScopeKeyOf(node)));
        OpenHeader(kSiteConcept, node, header);
    }

    // The vertex colours of the last frame.
    static bool FrameUsesColour(uint32_t colour)
    {
        // Looks for the exact packed colour among the vertices, since the text log holds no
        // colours. A shade with another alpha does not match. The draw data can be null when
        // nothing has been rendered, which then reads as colour not used.
        ImDrawData* data = ImGui::GetDrawData();
        for (int i = 0; data && i < data->CmdListsCount; ++i)
            for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer)
                if (v.col == colour)
                    return true;
        return false;
    }

    // A mouse click at pos over the panel: hover, press, release.
    void Click(ImVec2 pos, const std::function<void()>& body)
    {
        // Three frames are needed: the first makes the item under the mouse the hovered one, the
        // second presses it, and the third releases it, which is when a button reports its click.
        // Pressing without the hover frame could miss the item.
        SetMouse(pos, 0, false);
        Logged(body);
        SetMouse(pos, 0, true);
        Logged(body);
        SetMouse(pos, 0, false);
        Logged(body);
    }
    // Where the item of id is: probed at points of the window until a frame
    // reports it hovered; false when none does.
    bool Locate(ImGuiID id, const std::function<void()>& body, ImVec2* at)
    {
        // Tries 92 rows of 50 points, so a failed search costs 4600 frames, and an item smaller
        // than 14 by 6 pixels may fall between the points. On success the mouse is left over the
        // item, which lets a caller press at once.
        for (float y = 6.0f; y < 556.0f; y += 6.0f) {
            for (float x = 10.0f; x < 700.0f; x += 14.0f) {
                SetMouse(ImVec2(x, y));
                Logged(body);
                // The hovered identifier is read from the library's internal state after the frame
                // has been drawn. Matching the identifier and not a position keeps the tests
                // independent of fonts and spacing.
                if (GImGui->HoveredId == id) {
                    *at = ImVec2(x, y);
                    return true;
                }
            }
        }
        return false;
    }

    // Ctrl held for the text inputs and the panels that read the modifier.
    void HoldCtrl(bool down)
    {
        // The library's modifier flag and the held-key list are two separate states. Both are set
        // and both are cleared here, so that a release does not leave one of them reporting Ctrl
        // as down.
        ImGui::GetIO().KeyCtrl = down;
        if (down)
            HoldKeys({kVkControl});
        else
            HoldKeys({});
    }

    // A new notes-and-links member of the concept's cluster.
    ILINK* LinksOf(CONCEPT* node)
    {
        ILINK* links = ILINK::Create(memory.get());
        if (links)
            INTERFACEABLE::Attach(node, links, 0);
        // A member shows up in a concept's description once it is attached to the concept's
        // cluster, so creation alone is not enough. A failed creation skips the attachment and
        // returns null, which callers assert against.
        return links;
    }

    // Short form for subject, link and target with full truth by default. A null result is passed
    // on unchecked, so tests that use the relation itself should check it.
    RELATION* Relation(CONCEPT* s, CONCEPT* l, CONCEPT* t, float truth = 1.0f)
    {
        return CONCEPT::CreateRelation(s, l, t, nullptr, truth, 0);
    }

    char logPath[kTempNameCapacity] = {};
    char usersHeader[kTempNameCapacity] = {};
};

//-------------------------------------------------------------------------
// Cluster header and description
//-------------------------------------------------------------------------

TEST_F(ELEMENT_PANELS_TEST, ClusterInputsKeepLevelAndWeightCoupled)
{
    CONCEPT* a = Concept("a");
    CONCEPT* b = Concept("b");
    CONCEPT* link = Concept("aime");
    RELATION* relation = Relation(a, link, b);
    ASSERT_NE(relation, nullptr);
    // For a concept the weight must stay above the level: typing level 12 over weight 10 lifts the
    // weight to 12 + 1 = 13, while level 5 leaves 10 alone. Typing weight 4.5 at level 6 truncates
    // to 4, giving level 4 - 1 = 3 and weight 4. For a relation the two are locked at one apart,
    // so level 3 pulls weight 10 down to 4.
    const struct {
        const char* name;
        bool withRelation;
        uint16_t level;
        float weight;
        bool typedLevel; // else a weight is typed
        float typed;
        uint16_t expectLevel;
        float expectWeight;
    } cases[] = {
        {"level 5 under weight 10 keeps the weight", false, 0, 10.0f, true, 5, 5, 10.0f},
        {"level 12 over weight 10 raises it to 13", false, 0, 10.0f, true, 12, 12, 13.0f},
        {"weight 0 at level 0 gives level 0, weight 1", false, 0, 3.0f, false, 0.0f, 0, 1.0f},
        {"weight above the level is kept", false, 2, 3.0f, false, 8.0f, 2, 8.0f},
        {"weight at or below the level moves the level", false, 6, 7.0f, false, 4.5f, 3, 4.0f},
        {"a relation's level always sets its weight", true, 0, 10.0f, true, 3, 3, 4.0f},
        {"a relation's weight always sets its level", true, 0, 1.0f, false, 7.0f, 6, 7.0f},
    };
    for (const auto& c : cases) {
        INTERFACEABLE::CLUSTER* cluster =
            c.withRelation ? INTERFACEABLE::GetCluster(relation) : INTERFACEABLE::GetCluster(a);
        ASSERT_NE(cluster, nullptr) << c.name;
        // Both fields are written directly before each case because the rows share two clusters; a
        // row would otherwise start from the result of the one before it.
        cluster->weight.level = c.level;
        cluster->weight.weight = c.weight;
        if (c.typedLevel)
            SetClusterLevelFromUser(cluster, static_cast<int32_t>(c.typed));
        else
            SetClusterWeightFromUser(cluster, c.typed);
        EXPECT_EQ(cluster->weight.level, c.expectLevel) << c.name;
        EXPECT_FLOAT_EQ(cluster->weight.weight, c.expectWeight) << c.name;
    }
}

// Builds a cluster with notes, a time and relations, then checks that the description's text runs
// in the order in which the members were attached. The relations are created last but are expected
// inside the concept window, so their place does not follow creation time.
TEST_F(ELEMENT_PANELS_TEST, ADescriptionShowsEveryMemberInMemberOrder)
{
    CONCEPT* node = Concept("maison");
    ILINK* links = LinksOf(node);
    ASSERT_NE(links, nullptr);
    links->AddLink()->text.Assign("https://example.org/maison", -1);
    ITIME* time = ITIME::Create(memory.get());
    ASSERT_NE(time, nullptr);
    INTERFACEABLE::Attach(node, time, 0);
    ITIME::SetTime(time, 1640995200); // 1 January 2022, 00:00 UTC
    // Two relations are needed because the relation list has no header for a single one.
    ASSERT_NE(Relation(node, Concept("abrite"), Concept("famille")), nullptr);
    ASSERT_NE(Relation(node, Concept("domine"), Concept("jardin")), nullptr);
    // Opening a description window gives the cluster one more member, the window itself. The
    // description walks the members, so this one must have no display hook, or the window would
    // try to draw itself inside its own content.
    IM_DESC_WINDOW* window = viewer->OpenDescWindow(node, 0, 0.0f, 0.0f);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(StaticType(ST_IM_DESC_WINDOW)->displayHook, nullptr) << "the window's own member draws nothing";

    const auto body = [&] { DrawDescription(node); };
    // This first frame creates the test window, which OpenRelationList needs in order to find the
    // window's identifier and state storage. The text is read from the second frame, when the list
    // is open.
    Logged(body);
    OpenRelationList(node);
    const std::string text = Logged(body);
    // The relations belong to the concept window: after its name, before
    // the next member's notes and links.
    const struct {
        const char* name;
        const char* marker;
    } order[] = {{"cluster header", "Merge Info: [Instance]"},
                 {"concept window", "Name:"},
                 {"relation list", "Infos ("},
                 {"first relation", "abrite"},
                 {"second relation", "domine"},
                 {"notes and links", "(Press CTRL to delete a NOTE or a LINK)"},
                 {"time editor", "ITime :"}};
    // Each search starts where the previous marker was found, so a marker that appears only
    // earlier in the text counts as missing. This turns a plain search into a check of order.
    size_t previous = 0;
    for (const auto& o : order) {
        const size_t at = text.find(o.marker, previous);
        ASSERT_NE(at, std::string::npos) << o.name << " after what precedes it: " << text;
        previous = at;
    }
}

//-------------------------------------------------------------------------
// Relation panels
//-------------------------------------------------------------------------

TEST_F(ELEMENT_PANELS_TEST, RelationLabelsShowTheirEndsAndValues)
{
    CONCEPT* subject = Concept("chat");
    CONCEPT* link = Concept("mange");
    CONCEPT* target = Concept("souris");
    MEMORY other;
    // A concept owned by a second memory. Its name must not appear in a label drawn for this
    // memory; the label must say DESTROYED in its place, just as for an end that was really
    // deleted.
    CONCEPT* foreign = other.CreateConcept(nullptr, "ailleurs", 0, 1.0f);
    RELATION* nested = Relation(subject, link, target);
    ASSERT_NE(nested, nullptr);

    // S is left at its default to stand for a missing subject. The label then prints NULL and the
    // link and stops, so the target "souris" must not appear even though T is set.
    RELATION_DATA_t leadingNull;
    leadingNull.L = link;
    leadingNull.T = target;
    RELATION_DATA_t foreignEnd;
    foreignEnd.S = subject;
    foreignEnd.L = link;
    foreignEnd.T = foreign;
    RELATION_DATA_t relationLink;
    relationLink.S = subject;
    // The link of a record may itself be a relation. Its label is then drawn within brackets
    // inside the outer one, which the last case and the check after the loop look for.
    relationLink.L = nested;
    relationLink.T = target;
    // A free-standing record still names an end destroyed since: its cell
    // stays in this memory's pool with the destroyed mark.
    CONCEPT* gone = Concept("disparu");
    RELATION_DATA_t destroyedEnd;
    destroyedEnd.S = subject;
    destroyedEnd.L = link;
    destroyedEnd.T = gone;
    memory->DeleteConcept(gone);
    ASSERT_TRUE(IsDestroyedElement(gone));
    const struct {
        const char* name;
        const RELATION_DATA_t* record;
        std::vector<std::string> shown;
        std::vector<std::string> hidden;
    } cases[] = {
        {"S null: NULL then L, T cut", &leadingNull, {"NULL", "mange"}, {"souris"}},
        {"an end of another memory", &foreignEnd, {"chat", "DESTROYED"}, {"ailleurs"}},
        {"an end destroyed in this memory", &destroyedEnd, {"chat", "mange", "DESTROYED"}, {"disparu"}},
        {"a link that is a relation", &relationLink, {"[", "]", "souris"}, {}},
    };
    for (const auto& c : cases) {
        const std::string text = Logged([&] { viewer->context.DrawRelationLabel(c.record, nullptr, 0); });
        for (const std::string& s : c.shown)
            EXPECT_NE(text.find(s), std::string::npos) << c.name << ": " << s << " in " << text;
        for (const std::string& s : c.hidden)
            EXPECT_EQ(text.find(s), std::string::npos) << c.name << ": " << s << " in " << text;
    }
    const std::string nestedText = Logged([&] { viewer->context.DrawRelationLabel(&relationLink, nullptr, 0); });
    // The opening bracket must be followed by the nested relation's own subject, and the closing
    // one must come after the nested version stamp. A bracket closed too early would place the
    // nested values in the outer label.
    const size_t open = nestedText.find("[ chat");
    EXPECT_NE(open, std::string::npos) << nestedText;
    EXPECT_LT(open, nestedText.find("[Mod = 1] ]")) << "the nested label is closed after its values: " << nestedText;
}

// Checks two things that a label adds to the names: the colour that tells positive truth from the
// rest, and the share of the subject's weight that an entry holds. Truth 0 belongs with the
// negative values, so the boundary itself is one of the cases.
TEST_F(ELEMENT_PANELS_TEST, TruthColourAndEntryRatio)
{
    CONCEPT* subject = Concept("chat");
    CONCEPT* link = Concept("dort");
    CONCEPT* target = Concept("panier");
    const struct {
        float truth;
        uint32_t colour;
        uint32_t other;
    } cases[] = {{0.0f, kNonPositiveTruthColour, kPositiveTruthColour},
                 {-0.5f, kNonPositiveTruthColour, kPositiveTruthColour},
                 {0.25f, kPositiveTruthColour, kNonPositiveTruthColour}};
    for (const auto& c : cases) {
        RELATION_DATA_t record;
        record.S = subject;
        record.L = link;
        record.T = target;
        record.fTruth = c.truth;
        // The returned text is dropped: the frame is drawn for its vertices. Checking that the
        // other colour is absent matters as much as finding the expected one, since a label drawn
        // in both would pass a single check.
        Logged([&] { viewer->context.DrawRelationLabel(&record, nullptr, 0); });
        EXPECT_TRUE(FrameUsesColour(c.colour)) << "truth " << c.truth;
        EXPECT_FALSE(FrameUsesColour(c.other)) << "truth " << c.truth;
    }
    RELATION* relation = Relation(subject, link, target);
    COMPLETE_RELATION* entry = CONCEPT::FirstRelationEnd(subject);
    ASSERT_NE(entry, nullptr);
    char ratio[32];
    // The expected text is built with the same ratio function and the same truncation as the label
    // should use, so a ratio of 0.337 reads {33%} and not {34%}. Rounding on either side would
    // make the two differ.
    std::snprintf(ratio, sizeof(ratio), "{%d%%}", static_cast<int32_t>(COMPLETE_RELATION::EndWeightRatio(entry) * 100.0f));
    const std::string text = Logged([&] { viewer->context.DrawRelationLabel(&relation->data, entry, 0); });
    EXPECT_NE(text.find(ratio), std::string::npos) << text;
    EXPECT_NE(text.find("[Mod = "), std::string::npos) << "a held record shows its version stamp: " << text;
}

// The pattern has four slots and only the first two are filled, so the two left at their default
// must read NONE. The truth follows as the last value, in its short form 0.5 without padding
// zeros.
TEST_F(ELEMENT_PANELS_TEST, PatternTextNamesEmptyEndsNone)
{
    CONCEPT* subject = Concept("chien");
    CONCEPT* link = Concept("court");
    BRACKET pattern;
    pattern.slots[0] = subject;
    pattern.slots[1] = link;
    pattern.truth = 0.5f;
    const std::string text = Logged([&] { DrawPatternText(ctx, &pattern); });
    EXPECT_NE(text.find("<chien, court, NONE, NONE, 0.5>"), std::string::npos) << text;
}

TEST_F(ELEMENT_PANELS_TEST, AltShowsTheStoredRelationOfAnInheritedView)
{
    CONCEPT* subject = Concept("oiseau");
    RELATION* relation = Relation(subject, Concept("vole"), Concept("ciel"));
    COMPLETE_RELATION* entry = CONCEPT::FirstRelationEnd(subject);
    ASSERT_NE(entry, nullptr);
    // The view an iterator presents: a free-standing copy.
    RELATION_DATA_t view = relation->data;
    // The copy takes over the flag that marks a record as held by a stored relation. It must be
    // cleared, or the panel would treat this free-standing view as the stored relation itself.
    view.flags &= ~kRelationHeld;
    // Alt alone is not enough: the stored relation is reached through the entry, so with Alt down
    // and a null entry the panel falls back to the view. Only Alt together with an entry gives the
    // stored relation's tag.
    const struct {
        bool alt;
        COMPLETE_RELATION* entry;
        const char* tag;
    } cases[] = {{false, entry, "[INFERENCE]"}, {true, entry, "[INHERITED CREL]"}, {true, nullptr, "[INFERENCE]"}};
    for (const auto& c : cases) {
        ImGui::GetIO().KeyAlt = c.alt;
        const std::string text = Logged([&] { viewer->context.DrawRelationDetails(&view, nullptr, c.entry); });
        EXPECT_NE(text.find(c.tag), std::string::npos) << c.tag << (c.alt ? " with Alt" : "") << ": " << text;
        EXPECT_NE(text.find("oiseau"), std::string::npos) << text;
    }
    // The modifier belongs to the library's input state and would otherwise stay down for whatever
    // is drawn next.
    ImGui::GetIO().KeyAlt = false;
}

// Sets up chat, which inherits from animal at truth 0.5, and a relation that animal holds. Walking
// chat's relations must reach it, and its details must then tell the single step that led there.
// The same record is checked as the walk's view and as the stored relation.
TEST_F(ELEMENT_PANELS_TEST, AnInheritedRelationSaysWhereItComesFrom)
{
    CONCEPT* cat = Concept("chat");
    CONCEPT* animal = Concept("animal");
    CONCEPT* isA = memory->FindConceptByName("inheriteAction");
    ASSERT_NE(isA, nullptr);
    isA->conceptFlags |= RITER_FILTERS[0]; // a link the default walk passes through
    RELATION* own = Relation(cat, Concept("dort"), Concept("panier"));
    Relation(cat, isA, animal, 0.5f);
    RELATION* inherited = Relation(animal, Concept("mange"), Concept("viande"));
    // The identifier of a label inside the detail tree's two scopes.
    auto detailId = [](const void* record, const void* entry, const char* label) {
        const ImGuiID window = ImGui::FindWindowByName("PanelTest")->ID;
        // Two scopes are nested here, one for the record and one for the record together with its
        // entry. The sums must match those of the panel exactly: any other term or order of
        // nesting opens a node that is never drawn.
        const int first = static_cast<int>(ScopeKeyOf(record) + kSiteRelationDetails);
        const int second = static_cast<int>(ScopeKeyOf(record) + ScopeKeyOf(entry) + kSiteRelationEntry);
        return ImHashStr(label, 0, ImHashData(&second, sizeof(second), ImHashData(&first, sizeof(first), window)));
    };
    auto open = [&](const void* record, const void* entry, const char* format, const void* key) {
        // The label carries an address after "##", which is part of the identifier but is not
        // shown. The key must therefore be the same pointer the panel prints, not just one that
        // leads to the same relation.
        char label[96];
        std::snprintf(label, sizeof(label), format, key);
        ImGui::FindWindowByName("PanelTest")->StateStorage.SetInt(detailId(record, entry, label), 1);
    };
    struct {
        const char* what;
        bool held; // the stored relation's own record, else the walk's view of it
    } cases[] = {{"the walk's view (the concept window's)", false}, {"the stored relation, its node open", true}};
    for (const auto& c : cases) {
        // A new iterator is made for each case because the walk below stops midway, and the place
        // where it stops is what the panel reads.
        RITER it(cat, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        COMPLETE_RELATION* entry = nullptr;
        std::string ownText;
        for (COMPLETE_RELATION* e = CONCEPT::NextRelation(cat, &it); e && e->relation; e = CONCEPT::NextRelation(cat, &it)) {
            // chat's own relation has to be drawn during the walk, while the iterator stands on
            // it, since the panel is given the iterator along with the entry. Drawn later, it
            // would be described with another relation's path.
            if (e->relation == own)
                ownText = Logged([&] { viewer->context.DrawRelationDetails(&own->data, nullptr, e, &it); });
            if (e->relation == inherited) {
                // Leaving the loop here keeps the iterator on the inherited relation. Its current
                // view and the path from chat to animal are read from it afterwards, so it must
                // not be advanced again.
                entry = e;
                break;
            }
        }
        ASSERT_NE(entry, nullptr) << "the walk from chat meets what animal does";
        EXPECT_EQ(ownText.find("Access data"), std::string::npos) << "chat's own relation: " << ownText;
        const RELATION_DATA_t* record = c.held ? &inherited->data : it.GetCurrentView();
        ASSERT_NE(record, nullptr);
        const auto body = [&] { viewer->context.DrawRelationDetails(record, nullptr, entry, &it); };
        Logged(body);
        if (c.held) {
            // The relation's node: a concept tree node keyed inside both scopes.
            const ImGuiID window = ImGui::FindWindowByName("PanelTest")->ID;
            const int first = static_cast<int>(ScopeKeyOf(record) + kSiteRelationDetails);
            const int second = static_cast<int>(ScopeKeyOf(record) + ScopeKeyOf(entry) + kSiteRelationEntry);
            // This node is keyed by a pointer-sized value and not by an integer, so the sum is
            // widened to a pointer and hashed over its full size. Hashing it as a 4-byte integer,
            // like the scopes, would give a different identifier on a 64-bit build.
            const void* key = reinterpret_cast<const void*>(static_cast<uintptr_t>(
                ScopeKeyOf(record) + ScopeKeyOf(entry) + ScopeKeyOf(inherited) + kSiteConceptTreeNode));
            const ImGuiID node = ImHashData(&key, sizeof(key), ImHashData(&second, sizeof(second),
                                                                          ImHashData(&first, sizeof(first), window)));
            ImGui::FindWindowByName("PanelTest")->StateStorage.SetInt(node, 1);
            Logged(body);
        }
        open(record, entry, "Access data##%p", entry);
        const std::string text = Logged(body);
        const size_t at = text.find("Access data");
        ASSERT_NE(at, std::string::npos) << c.what << ": " << text;
        // One step: from chat up to animal through the inheritance of truth 0.5.
        const std::string step = text.substr(at);
        // The labels cut the step into pieces, so each value is looked for only between its own
        // label and the next. "animal" must stand between From and Herit Link, for example;
        // finding it elsewhere in the text would prove nothing.
        const size_t from = step.find("From :");
        const size_t link = step.find("Herit Link :");
        const size_t truth = step.find("fTruth :");
        const size_t origin = step.find("pOrig :");
        ASSERT_NE(origin, std::string::npos) << c.what << ": " << step;
        EXPECT_TRUE(from < link && link < truth && truth < origin) << c.what << ": " << step;
        EXPECT_NE(step.substr(from, link - from).find("animal"), std::string::npos) << c.what << ": " << step;
        EXPECT_NE(step.substr(link, truth - link).find("inheriteAction"), std::string::npos) << c.what << ": " << step;
        // The truth shown is that of the inheritance, 0.5, and not the 1.0 of the relation that
        // animal holds. The two were given different values so that a mix-up is visible.
        EXPECT_NE(step.substr(truth, origin - truth).find("0.5 / "), std::string::npos) << c.what << ": " << step;
        const std::string source = step.substr(origin);
        EXPECT_TRUE(source.find("chat") < source.find("inheriteAction") &&
                    source.find("inheriteAction") < source.find("animal"))
            << c.what << ": pOrig is the inheritance <chat, inheriteAction, animal>: " << step;
        // Searching again from just past the first "From :" shows that the path has one step. chat
        // reaches animal directly, so a second step would mean that the path was extended or
        // printed twice.
        EXPECT_EQ(step.find("From :", from + 1), std::string::npos) << c.what << ": one step: " << step;
    }
}

// The relation starts without a concept face, so the button is offered. Making the face through
// GetOrCreateRelationConcept must remove the button at the next draw, since there is nothing left
// to turn into a concept.
TEST_F(ELEMENT_PANELS_TEST, TurnToConceptIsOfferedOnlyWithoutAConceptFace)
{
    RELATION* relation = Relation(Concept("a"), Concept("voit"), Concept("b"));
    ASSERT_EQ(CONCEPT::GetInterface(relation), nullptr);
    std::string text = Logged([&] { DisplayRelation(relation); });
    EXPECT_NE(text.find("[C]"), std::string::npos) << text;
    EXPECT_NE(text.find("Creation : "), std::string::npos) << text;
    ASSERT_NE(GetOrCreateRelationConcept(relation, nullptr), nullptr);
    text = Logged([&] { DisplayRelation(relation); });
    EXPECT_EQ(text.find("[C]"), std::string::npos) << "a relation with a concept face has no button: " << text;
}

TEST_F(ELEMENT_PANELS_TEST, CredalSliderSetsTheTruth)
{
    RELATION* relation = Relation(Concept("a"), Concept("voit"), Concept("b"), 0.5f);
    const auto body = [&] { DisplayRelation(relation); };
    Logged(body);
    // The slider sits under a collapsing header, which logging does not open. Without this line
    // the slider is never drawn and the search for it fails.
    OpenHeader(kSiteRelation, relation, "Credal info");
    char id[48];
    std::snprintf(id, sizeof(id), "##fTruth%p", static_cast<void*>(relation));
    ImVec2 at;
    ASSERT_TRUE(Locate(ScopedId(kSiteRelation, relation, id), body, &at));
    // Dragged far to the left: the slider stops at -1.
    SetMouse(at, 0, true);
    Logged(body);
    // The pressed slider keeps following the mouse outside the window. A position far left of its
    // track is clamped to the minimum, so the result does not depend on the width of the slider or
    // on where it was grabbed.
    SetMouse(ImVec2(-500.0f, at.y), 0, true);
    Logged(body);
    Logged(body);
    SetMouse(ImVec2(-500.0f, at.y), 0, false);
    Logged(body);
    EXPECT_FLOAT_EQ(relation->GetTruth(), -1.0f);
}

//-------------------------------------------------------------------------
// Concept window
//-------------------------------------------------------------------------

TEST_F(ELEMENT_PANELS_TEST, ConceptFlagsAreNamedInBitOrder)
{
    // Each set flag adds a blank, its name and a comma to "OVFlags : ", which explains the two
    // blanks before the first name. With no flag set the line ends right after the first blank,
    // and the first case checks for that line end.
    const struct {
        uint32_t flags;
        const char* text;
    } cases[] = {{0u, "OVFlags : \n"},
                 {0x1u | 0x20u, "OVFlags :  bWh, bAction,"},
                 {0x100u | 0x100000u | 0x8000u, "OVFlags :  bInheritance, IsMore, bSeenToday,"}};
    for (const auto& c : cases) {
        const std::string text = Logged([&] { DrawConceptFlags(ctx, c.flags); });
        EXPECT_NE(text.find(c.text), std::string::npos) << std::hex << c.flags << ": " << text;
    }
}

// The header's number is one less than the count of relation ends, and the list is left out when
// that number is 0. One relation therefore gives no header, and two give "Infos (1)".
TEST_F(ELEMENT_PANELS_TEST, TheRelationListNeedsMoreThanOneEntry)
{
    CONCEPT* node = Concept("arbre");
    Relation(node, Concept("a"), Concept("feuilles"));
    std::string text = Logged([&] { DisplayConcept(node); });
    EXPECT_EQ(text.find("Infos ("), std::string::npos) << text;
    Relation(node, Concept("porte"), Concept("fruits"));
    text = Logged([&] { DisplayConcept(node); });
    EXPECT_NE(text.find("Infos (1)"), std::string::npos) << text;
}

TEST_F(ELEMENT_PANELS_TEST, TheRawModeChordActsOnlyOverTheWindow)
{
    CONCEPT* node = Concept("pierre");
    const auto body = [&] { DisplayConcept(node); };
    // The order of the cases matters because they share one concept whose flag persists. The case
    // away from the window runs first and expects 0; after the other case the flag would already
    // be set. The first position lies outside the 700 by 560 test window.
    const struct {
        const char* name;
        ImVec2 mouse;
        uint32_t expect;
    } cases[] = {{"away from the window", ImVec2(750.0f, 590.0f), 0u}, {"over the window", ImVec2(200.0f, 200.0f), kConceptRawMode}};
    for (const auto& c : cases) {
        SetMouse(c.mouse);
        HoldKeys({});
        Logged(body);
        Logged(body);
        // The chord is held for one frame and then released. The idle frames before it let the
        // hover state settle with no keys down, so that the chord is seen as a new press over the
        // right place.
        HoldKeys({kVkControl, kVkShift, 'D'});
        Logged(body);
        HoldKeys({});
        Logged(body);
        // The interface data is fetched after drawing because the concept window attaches it to
        // the concept. The raw mode bit lives there, not in the concept's own flags.
        ICONCEPT_UIDATA* data = ICONCEPT_UIDATA::GetInterface(node);
        ASSERT_NE(data, nullptr) << c.name;
        EXPECT_EQ(data->uiFlags & kConceptRawMode, c.expect) << c.name;
    }
}

// Follows the list of closest concepts through its life: opening the header creates it, a new
// concept makes it stale, and closing the header removes it. While it exists it can be found as an
// interface of the concept.
TEST_F(ELEMENT_PANELS_TEST, ClosestConceptsLiveOnlyWhileShown)
{
    CONCEPT* node = Concept("lune");
    Concept("soleil");
    Concept("etoile");
    const auto body = [&] { DisplayConcept(node); };
    Logged(body);
    OpenHeader(kSiteConcept, node, "Closest concepts");
    std::string text = Logged(body);
    PROXIMITY_DATA* proximity = PROXIMITY_DATA::GetInterface(node);
    ASSERT_NE(proximity, nullptr) << text;
    EXPECT_EQ(proximity->pairs.count, proximity->conceptCount - 1) << "every other concept";
    EXPECT_NE(text.find("Re-calc"), std::string::npos);
    // A new concept changes the table: the list is made again.
    Concept("comete");
    Logged(body);
    // Reads through the pointer taken before the new concept was added, so the list must be
    // refilled in the same object and not replaced by another one. Both counts grow together and
    // must still differ by one, for the concept itself.
    EXPECT_EQ(proximity->pairs.count, proximity->conceptCount - 1);
    // The header is shut by writing 0 into its state, and the deletion happens in the next draw.
    // From then on the earlier proximity pointer must not be used, which is why the check looks
    // the interface up again.
    ImGui::FindWindowByName("PanelTest")->StateStorage.SetInt(ScopedId(kSiteConcept, node, "Closest concepts"), 0);
    Logged(body);
    EXPECT_EQ(PROXIMITY_DATA::GetInterface(node), nullptr) << "closing the header deletes the list";
}

// Calls the computation directly, without a panel. Neighbouring pairs are compared with "greater
// or equal", so concepts of equal similarity may come in either order. The first check on the
// count keeps the loops from passing on an empty list.
TEST_F(ELEMENT_PANELS_TEST, ClosestConceptsSortByDecreasingSimilarity)
{
    CONCEPT* node = Concept("rouge");
    for (const char* name : {"vert", "bleu", "jaune", "noir"})
        Concept(name);
    PROXIMITY_DATA* proximity = PROXIMITY_DATA::Create(viewer);
    ASSERT_NE(proximity, nullptr);
    ComputeClosestConcepts(proximity, node);
    ASSERT_GT(proximity->pairs.count, 0);
    for (int32_t i = 1; i < proximity->pairs.count; ++i)
        EXPECT_GE(proximity->pairs[i - 1].similarity, proximity->pairs[i].similarity) << i;
    for (const PROXIMITY_PAIR& pair : proximity->pairs)
        EXPECT_NE(pair.node, node) << "the concept itself is not listed";
    // The list was created in the viewer's memory and never attached to the concept, so no panel
    // will delete it. The test has to remove it from the memory it was created in.
    vMEMORY::DeleteElement(viewer, proximity, proximity->GetType());
}

// The generator hook is a plain function pointer and cannot carry state of its own, so the record
// of calls and the memory to build in are kept in globals. The test must set the memory and clear
// the list before the first frame.
std::vector<RELATION*> g_sentencesAsked;
MEMORY* g_sentenceMemory = nullptr;
// A generator that records its sentence as <sentence, meanAction, the
// relation's concept>, as the real one does.
void RecordSentence(CONCEPT*, RELATION* relation, CONCEPT*, CONCEPT*, uint32_t options)
{
    g_sentencesAsked.push_back(relation);
    EXPECT_EQ(options & 2048u, 2048u);
    // The sentence is tied to the relation through the relation's concept face, which is created
    // here if needed. That stored link is what marks a relation as done; without it the panel
    // would have no trace that a sentence exists.
    CONCEPT* face = GetOrCreateRelationConcept(relation, nullptr);
    CONCEPT* kind = g_sentenceMemory->GetAccessConcept(AX_sentence);
    CONCEPT* mean = g_sentenceMemory->GetAccessConcept(AX_meanAction);
    ASSERT_TRUE(face && kind && mean);
    CONCEPT* sentence = g_sentenceMemory->CreateConcept(kind, "phrase", 0, 1.0f);
    CONCEPT::CreateRelation(sentence, mean, face, nullptr, 1.0f, 0);
}
const char* SentenceText(INTERFACEABLE*)
{
    return "une phrase";
}

// Generation is spread out so that a long list does not stall one frame. With ten relations the
// count must be 1 after the first open frame, 10 after the tenth, and still 10 after the twelfth.
TEST_F(ELEMENT_PANELS_TEST, SentencesAreGeneratedOnePerFrame)
{
    CONCEPT* node = Concept("homme");
    for (int i = 0; i < 10; ++i) {
        char name[16];
        std::snprintf(name, sizeof(name), "lien%d", i);
        Relation(node, Concept(name), Concept("chose"));
    }
    viewer->showRelationsAsSentences = 1;
    MEMORY_UI_PANEL_HOOKS& hooks = MemoryUiPanelHooks();
    // The recorder asserts that the access concepts for sentence and meanAction are found, so both
    // are made before any frame can call it.
    Concept("sentence");
    Concept("meanAction");
    g_sentenceMemory = memory.get();
    // The hooks are shared by the whole program. They are saved here and put back at the end, so
    // that later tests do not run with the recorder.
    auto saved = hooks.generateSentence;
    auto savedText = hooks.generatedSentenceText;
    hooks.generateSentence = RecordSentence;
    hooks.generatedSentenceText = SentenceText;
    g_sentencesAsked.clear();
    const auto body = [&] { DisplayConcept(node); };
    Logged(body);
    // The list is closed during the frame before this line, so no sentence has been asked for yet.
    // The loop below can therefore expect exactly one call after its first frame.
    OpenRelationList(node);
    for (int frame = 1; frame <= 12; ++frame) {
        Logged(body);
        EXPECT_EQ(g_sentencesAsked.size(), static_cast<size_t>(std::min(frame, 10))) << "frame " << frame;
    }
    std::vector<RELATION*> distinct = g_sentencesAsked;
    // Sorting first is needed because std::unique removes only neighbours. If it then finds
    // nothing to remove, the ten calls were for ten different relations and none was asked for
    // twice.
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end()) << "each relation once";
    const std::string text = Logged(body);
    EXPECT_NE(text.find("une phrase"), std::string::npos) << text;
    hooks.generateSentence = saved;
    hooks.generatedSentenceText = savedText;
}

// Two letters list nothing, three are enough, and a match may lie inside the name, since the
// exports begin with "Actuator_". Typing "Pan" finds the two functions but not the data export,
// although its name matches as well.
TEST_F(ELEMENT_PANELS_TEST, ActuatorNamesReachOnlyActuatorExports)
{
    const struct {
        const char* typed;
        std::vector<std::string> listed;
    } cases[] = {{"Pa", {}}, {"Pan", {"Actuator_PanelWave", "Actuator_PanelNod"}}, {"PanelW", {"Actuator_PanelWave"}}};
    for (const auto& c : cases) {
        DYN_ARRAY<const char*> found;
        ListActuatorExports(c.typed, &found);
        std::vector<std::string> names;
        // Other actuators may be linked into the program, so the result is narrowed to those of
        // this file. Both lists are sorted before comparing because the order of the exports is
        // not part of what is checked.
        for (const char* name : found)
            if (std::strstr(name, "Panel"))
                names.push_back(name);
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected = c.listed;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected) << c.typed;
    }
    EXPECT_EQ(ResolveActuatorExport("Actuator_PanelWave"), reinterpret_cast<void*>(&TestActuator));
    EXPECT_EQ(ResolveActuatorExport("Actuator_PanelData"), nullptr) << "a data export is no actuator";
    EXPECT_EQ(ResolveActuatorExport("NoSuchExport"), nullptr);
}

// Goes through the actuator editor with three names: an actuator, a data export, and the name of a
// C library function that is no export of the program. Pressing OK closes the editor in each case,
// but only the first may leave an actuator on the concept.
TEST_F(ELEMENT_PANELS_TEST, OkBindsOnlyAnActuator)
{
    const struct {
        const char* name;
        bool bound;
    } cases[] = {{"Actuator_PanelWave", true}, {"Actuator_PanelData", false}, {"system", false}};
    for (const auto& c : cases) {
        CONCEPT* node = Concept(c.name, kConceptAction);
        // The viewer owns this record, and the panel deletes it and clears the pointer when OK is
        // pressed. It must therefore come from new, and a new one is needed for each case.
        viewer->actuatorEdit = new ACTUATOR_EDIT_RECORD;
        viewer->actuatorEdit->concept_ = node;
        std::snprintf(viewer->actuatorEdit->name, sizeof(viewer->actuatorEdit->name), "%s", c.name);
        viewer->actuatorEdit->resolved = ResolveActuatorExport(c.name);
        const auto body = [&] { DisplayConcept(node); };
        const std::string text = Logged(body);
        EXPECT_NE(text.find(c.bound ? "Valid Callback" : "Invalid Callback"), std::string::npos) << c.name;
        ImVec2 at;
        ASSERT_TRUE(Locate(ScopedId(kSiteConcept, node, "OK##Actuator"), body, &at)) << c.name;
        Click(at, body);
        EXPECT_EQ(viewer->actuatorEdit, nullptr) << c.name << ": the record is freed";
        ACTUATOR* actuator = ACTUATOR::GetInterface(node);
        EXPECT_EQ(actuator != nullptr, c.bound) << c.name;
        // Runs only when the click did not close the editor. It keeps a failed case from leaking
        // its record or leaving it for the next case to overwrite.
        if (viewer->actuatorEdit) {
            delete viewer->actuatorEdit;
            viewer->actuatorEdit = nullptr;
        }
    }
}

// User names are free text but become part of macro names, so characters that cannot stand in an
// identifier turn into underscores: "Jean Paul" gives IsJean_Paul. Keys are written in hexadecimal
// without a prefix, so 0x1a2b appears as 1a2b.
TEST_F(ELEMENT_PANELS_TEST, TheUsersHeaderWritesIdentifiers)
{
    const char* path = UseTempUsersHeader();
    ASSERT_NE(path, nullptr);
    USER* user = CreateUserElement(memory.get(), "Jean Paul", 0x1a2b);
    ASSERT_NE(user, nullptr);
    // A name full of punctuation, where each such character becomes one underscore. After "rm"
    // come a quote, a bracket, a semicolon and two slashes, hence the five underscores at the end
    // of the expected macro name.
    CreateUserElement(memory.get(), "x);system(\"rm\");//", 0x10);
    ASSERT_EQ(WriteUsersHeader(memory.get()), 1);
    const std::string header = FileBytes(path);
    EXPECT_NE(header.find("#define IsJean_Paul IsCurrentUser(1a2b)\n"), std::string::npos) << header;
    EXPECT_NE(header.find("#define Jean_Paul_ToDo() $Assert(!IsJean_Paul)\n"), std::string::npos) << header;
    EXPECT_NE(header.find("#define Jean_Paul_Assert(a) $Assert(!IsJean_Paul || a)\n"), std::string::npos);
    EXPECT_NE(header.find("#define Isx__system__rm_____ IsCurrentUser(10)\n"), std::string::npos) << header;
    EXPECT_EQ(header.find("system(\""), std::string::npos) << "no typed code reaches the header";
    EXPECT_NE(header.find("#ifndef NDEBUG\n\t#define IsCurrentUser(v) (TAV::GetUKey() == v)\n#else\n"),
              std::string::npos);
    SetDevelopmentTreeOverride(0);
    // The file is removed before the second call so that an empty result proves that nothing was
    // written. Otherwise the content of the first call would still be there.
    std::remove(path);
    EXPECT_EQ(WriteUsersHeader(memory.get()), 0) << "outside the developers' tree nothing is written";
    EXPECT_TRUE(FileBytes(path).empty());
}

// Renames a user through the text field as a person would, and checks what has to follow: the
// concept's name, the header on disk, the label in an open graph, and the lookup by name. The
// second case clears the name, which must be accepted like any other.
TEST_F(ELEMENT_PANELS_TEST, RenamingAUserRewritesTheHeaderAndAcceptsAnEmptyName)
{
    const char* path = UseTempUsersHeader();
    ASSERT_NE(path, nullptr);
    USER* user = CreateUserElement(memory.get(), "Marie", 0x77);
    CONCEPT* node = CONCEPT::GetInterface(user);
    ASSERT_NE(node, nullptr);
    const auto body = [&] { DisplayConcept(node); };
    // A memory graph that already shows the concept under its old name.
    DrawMemoryGraphWindow(viewer, node);
    ASSERT_EQ(viewer->memoryGraphs.count, 1);
    CONCEPT_GRAPH::DEMO_DATA* contents = viewer->memoryGraphs[0]->contents;
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(CONCEPT_GRAPH::DEMO_DATA::LabelText(contents, node), "Marie");
    const struct {
        const char* typed;
        const char* expectName;
        const char* expectLine;
    } cases[] = {{"Marie Claire", "Marie Claire", "#define IsMarie_Claire IsCurrentUser(77)\n"},
                 {"", "", "#define Is IsCurrentUser(77)\n"}};
    for (const auto& c : cases) {
        Logged(body);
        ICONCEPT_UIDATA* data = ICONCEPT_UIDATA::GetInterface(node);
        ASSERT_NE(data, nullptr);
        // The mode is switched on directly in the concept's interface data. That data is there
        // because the frame before has drawn the concept; the next frame then shows the input
        // field to click.
        data->uiFlags |= kConceptRenameMode;
        Logged(body);
        ImVec2 at;
        ASSERT_TRUE(Locate(ScopedId(kSiteConcept, node, "##Input"), body, &at)) << c.typed;
        Click(at, body);
        // Select all, type, Enter.
        ImGui::GetIO().KeyCtrl = true;
        HoldKeys({kVkControl, 'A'});
        Logged(body);
        // Ctrl is released before typing because the text input ignores plain characters while it
        // is held. Select all followed by back space empties the field, so the old name does not
        // end up in front of the new one.
        ImGui::GetIO().KeyCtrl = false;
        HoldKeys({8}); // back space
        Logged(body);
        HoldKeys({});
        for (const char* ch = c.typed; *ch; ++ch)
            ImGui::GetIO().AddInputCharacter(static_cast<unsigned char>(*ch));
        Logged(body);
        // Enter commits the name. It is pressed for one frame and released in the next, so that
        // the following case sees a fresh press and not a key still held.
        HoldKeys({13});
        Logged(body);
        HoldKeys({});
        Logged(body);
        EXPECT_STREQ(INTERFACEABLE::GetName(node), c.expectName) << c.typed;
        EXPECT_EQ(data->uiFlags & kConceptRenameMode, 0u) << c.typed;
        EXPECT_NE(FileBytes(path).find(c.expectLine), std::string::npos) << FileBytes(path);
        EXPECT_EQ(contents->rebuildRequested, 1) << c.typed << ": the graphs are rebuilt";
        EXPECT_EQ(CONCEPT_GRAPH::DEMO_DATA::LabelText(contents, node), c.expectName) << c.typed << ": the label follows";
        // Cleared by hand so that the next case has to raise the request again; a value left over
        // from the first rename would let the second pass for nothing.
        contents->rebuildRequested = 0;
        if (!c.expectName[0]) {
            // Concepts are found by the checksum of their name. After the change to an empty name
            // the old checksum must lead nowhere, or a search for the former name would still
            // return this concept.
            const uint32_t former = Crc32("Marie Claire");
            EXPECT_EQ(vMEMORY::FindByNameId(memory.get(), StaticType(ST_CONCEPT), &former), nullptr)
                << "the former name no longer finds the concept";
        }
    }
}

//-------------------------------------------------------------------------
// Comparison
//-------------------------------------------------------------------------

TEST_F(ELEMENT_PANELS_TEST, APickDroppedOnC2BecomesTheSecondOperandUntilReset)
{
    CONCEPT* node = Concept("grand");
    CONCEPT* picked = Concept("petit");
    COMPARISON_CONTEXT& c = memory->comparison;
    const auto body = [&] { DrawConceptComparison(node, viewer); };
    std::string text = Logged(body);
    EXPECT_NE(text.find("C2"), std::string::npos) << text;
    ImVec2 at;
    // The label is found by the part from "###" on, because the text before it changes from C2 to
    // the name of the chosen concept while the identifier stays the same.
    ASSERT_TRUE(Locate(ScopedId(kSiteComparison, node, "###C2"), body, &at));
    // Picked elsewhere, released over the button.
    viewer->pickedConcept = picked;
    SetMouse(at, 0, true);
    Logged(body);
    SetMouse(at, 0, false);
    text = Logged(body);
    EXPECT_EQ(c.chosenOperand, picked);
    text = Logged(body);
    EXPECT_NE(text.find("petit"), std::string::npos) << "the button shows its name: " << text;

    // An outcome is shown until "Reset".
    COMPARISON_HISTORY step{node, picked, nullptr, 1.0f, 2, 0, 0};
    *c.history.Push() = &step;
    c.outcomeShown = 1;
    OpenHeader(kSiteComparison, node, "Comparison History");
    text = Logged(body);
    EXPECT_NE(text.find("General Info"), std::string::npos) << text;
    ASSERT_TRUE(Locate(ScopedId(kSiteComparison, node, "Reset"), body, &at));
    Click(at, body);
    text = Logged(body);
    EXPECT_EQ(c.chosenOperand, nullptr);
    EXPECT_EQ(text.find("General Info"), std::string::npos) << "the history is hidden: " << text;
    EXPECT_EQ(text.find("petit"), std::string::npos) << "the button reads C2 again: " << text;
    c.history.count = 0;
}

// The outcome depends on the code and not on the kind of step: code 3 reads Failed, while 0 and 1
// read Succeeded. Each row also looks for the names its step should show, so a wrong row of the
// display's tables would be noticed.
TEST_F(ELEMENT_PANELS_TEST, AHistoryStepReadsFailedOnlyForResultThree)
{
    CONCEPT* node = Concept("chaud");
    CONCEPT* other = Concept("froid");
    COMPARISON_CONTEXT& c = memory->comparison;
    const struct {
        int32_t kind;
        int32_t code;
        std::vector<std::string> shown;
    } cases[] = {{2, 3, {"Failed", "TargetRole       : TARGET", "InterfaceableTest"}},
                 {3, 1, {"Succeeded", "TargetRole       : PACKET", "CommonInterfaceable"}},
                 {0, 0, {"Succeeded", "VerifyingExistingPath", "Target Concept"}}};
    for (const auto& k : cases) {
        COMPARISON_HISTORY step{node, other, nullptr, 1.0f, k.kind, 0, k.code};
        // Emptying the history puts each new step at index 0, the one that shownStep selects. It
        // also drops the pointer to the previous round's local, which no longer exists.
        c.history.count = 0;
        *c.history.Push() = &step;
        c.outcomeShown = 1;
        c.shownStep = 0;
        const auto body = [&] { DrawComparisonHistory(viewer); };
        Logged(body);
        // The history is drawn straight into the window here, with no panel scope around it, so
        // the window's own identifier for the label is used. ScopedId would give the one that
        // applies inside the comparison section.
        ImGui::FindWindowByName("PanelTest")->StateStorage.SetInt(ImGui::FindWindowByName("PanelTest")->GetID("Comparison History"), 1);
        const std::string text = Logged(body);
        for (const std::string& s : k.shown)
            EXPECT_NE(text.find(s), std::string::npos) << k.code << ": " << s << " in " << text;
        if (k.code != 3) {
            EXPECT_EQ(text.find("Failed"), std::string::npos) << text;
        }
    }
    c.history.count = 0;
}

//-------------------------------------------------------------------------
// Memory information
//-------------------------------------------------------------------------

TEST_F(ELEMENT_PANELS_TEST, MemoryInfoShowsStateAuthorsAndElements)
{
    memory->internalFlags &= ~kMemoryRunning;
    MEMORY_UPDATE* update = MEMORY_UPDATE::Create(memory.get());
    ASSERT_NE(update, nullptr);
    update->user = nullptr;
    update->id = 41;
    // Two elements of this update with neither name nor relation.
    ITIME* first = ITIME::Create(memory.get());
    ITIME* second = ITIME::Create(memory.get());
    ASSERT_TRUE(first && second);
    // The elements are assigned to the update by hand, which makes them part of what its node
    // lists. With no name and no relation they have nothing to show, so each should produce the
    // fallback line once.
    first->currentUpdate = update;
    second->currentUpdate = update;
    Frame([&] { DrawMemoryInfo(memory.get(), viewer); });
    ImGuiWindow* window = ImGui::FindWindowByName("Memory Info");
    ASSERT_NE(window, nullptr);
    // The same two-step identifier as in ScopedId, but seeded with the memory window, which the
    // frame above has just created. "Versions:" and the update's node lie in this one scope, and
    // both must be open for the elements to be drawn.
    const int key = static_cast<int>(ScopeKeyOf(memory.get()) + static_cast<uint32_t>(kSiteMemoryInfo));
    const ImGuiID scope = ImHashData(&key, sizeof(key), window->ID);
    window->StateStorage.SetInt(ImHashStr("Versions:", 0, scope), 1);
    char node[48];
    std::snprintf(node, sizeof(node), "##update%p", static_cast<void*>(update));
    window->StateStorage.SetInt(ImHashStr(node, 0, scope), 1);
    // The window is its own: its text is logged from inside it (the log
    // stops when the window ends).
    const auto logged = [&] {
        std::fclose(std::fopen(logPath, "wb"));
        // The panel opens the same window a second time, which the library treats as adding to it.
        // The panel's own End then finishes the log after its text has been written, so no call to
        // LogFinish is needed here.
        Frame([&] {
            ImGui::Begin("Memory Info");
            ImGui::LogToFile(-1, logPath);
            DrawMemoryInfo(memory.get(), viewer);
            ImGui::End();
        });
        std::ifstream in(logPath, std::ios::binary);
        std::stringstream t;
        t << in.rdbuf();
        return t.str();
    };
    std::string text = logged();
    EXPECT_NE(text.find("Brain STOP"), std::string::npos) << text;
    EXPECT_NE(text.find("Update[41]"), std::string::npos) << text;
    EXPECT_NE(text.find("par ???"), std::string::npos) << text;
    size_t count = 0;
    // Counts the occurrences by restarting one character after each hit. Exactly two are expected,
    // one per element; more would mean that an element is listed twice.
    for (size_t at = text.find("Nothing to display for this type"); at != std::string::npos;
         at = text.find("Nothing to display for this type", at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << text;
    ASSERT_NE(update->elementList, nullptr);
    EXPECT_EQ(update->elementList->count, 2);

    memory->internalFlags |= kMemoryRunning;
    // Editing a title needs a string to edit. The first frame in this mode must create an empty
    // one, so the count goes from 0 to 1, the single character being the closing zero.
    update->flags |= kUpdateTitleEdit;
    ASSERT_EQ(update->text.text.count, 0) << "no title yet";
    text = logged();
    EXPECT_NE(text.find("Brain RUNNING"), std::string::npos) << text;
    EXPECT_NE(text.find("Titre"), std::string::npos) << text;
    EXPECT_EQ(update->text.text.count, 1) << "an empty title on entering edit mode";
    EXPECT_STREQ(update->text.c_str(), "");
}

//-------------------------------------------------------------------------
// Time and emotions
//-------------------------------------------------------------------------

TEST_F(ELEMENT_PANELS_TEST, TheTimeEditorShowsADateOrAnInterval)
{
    CONCEPT* node = Concept("rendezvous");
    ITIME* time = ITIME::Create(memory.get());
    ASSERT_NE(time, nullptr);
    INTERFACEABLE::Attach(node, time, 0);
    ITIME::SetTime(time, 1642249800); // 15 January 2022, 12:30 UTC
    // The record keeps the calendar's stored forms: months from 0, years
    // since 1900; only the text adds 1 and 1900.
    EXPECT_EQ(time->calendar.dayOfMonth, 15);
    EXPECT_EQ(time->calendar.month, 0) << "January";
    EXPECT_EQ(time->calendar.years, 122) << "2022";
    EXPECT_EQ(time->calendar.hours, 12);
    EXPECT_EQ(time->calendar.minutes, 30);
    // A spread below 60 is shown as a single date, and from 60 on as an interval; the values 59
    // and 60 sit on either side of the change. The stored fields must be shown the same way in
    // both forms.
    const struct {
        int64_t variance;
        bool interval;
    } cases[] = {{0, false}, {59, false}, {60, true}, {3600, true}};
    for (const auto& c : cases) {
        time->p = c.variance;
        const std::string text = Logged([&] { DrawTimeEditor(time); });
        EXPECT_EQ(text.find("entre le ") != std::string::npos, c.interval) << c.variance << ": " << text;
        if (!c.interval) {
            EXPECT_NE(text.find("15/1/2022"), std::string::npos) << text;
        }
        EXPECT_NE(text.find("{ 15 } / { 0 } / { 122 }"), std::string::npos) << "the fields as stored: " << text;
    }
}

TEST_F(ELEMENT_PANELS_TEST, DateFieldsReadBackAsUtc)
{
    // Sets a zone that is one hour ahead of UTC in January. A conversion that used local time by
    // mistake would be off by 3600 seconds here, while on a machine running in UTC it would go
    // unnoticed.
    setenv("TZ", "Europe/Paris", 1);
    tzset();
    const struct {
        const char* name;
        int32_t minutes;
        int32_t hours;
        int64_t expect;
    } cases[] = {{"minute edited, hour kept", 45, 12, 1642250700},
                 {"hour edited", 30, 3, 1642217400},
                 {"minute past the hour carries", 75, 12, 1642252500}};
    for (const auto& c : cases) {
        ITIME* time = ITIME::Create(memory.get());
        ITIME::SetTime(time, 1642249800); // 12:30 UTC
        TIME_RECORD fields = time->calendar;
        fields.minutes = c.minutes;
        fields.hours = c.hours;
        ITIME::SetTime(time, UtcTimeOfFields(&fields));
        EXPECT_EQ(time->t, c.expect) << c.name;
        TIME_RECORD check;
        GmTimeRecord(&check, c.expect);
        // Compares with a calendar computed afresh from the expected time. This catches fields
        // that are stored as typed: after minute 75 the record must hold 13 and 15, not 12 and 75.
        EXPECT_EQ(time->calendar.hours, check.hours) << c.name;
        EXPECT_EQ(time->calendar.minutes, check.minutes) << c.name;
    }
    // Fields as the record stores them: month 0 is January, year 122 is 2022.
    TIME_RECORD january2022 = {0, 30, 12, 15, 0, 122, 0, 0, 0};
    EXPECT_EQ(UtcTimeOfFields(&january2022), 1642249800) << "15 January 2022, 12:30 UTC";
    TIME_RECORD before1970 = {0, 0, 0, 1, 0, 60, 0, 0, 0};
    EXPECT_EQ(UtcTimeOfFields(&before1970), -1) << "1960 is no time of the memory";
    // The zone is a setting of the whole process and tzset makes the library read it again, so it
    // is undone here for the tests that follow.
    unsetenv("TZ");
    tzset();
}

// A single cell is filled and the others keep their initial state, which must read INVALID and not
// pass for a measured zero. The filled cell shows its two numbers as mean and deviation with three
// decimals.
TEST_F(ELEMENT_PANELS_TEST, UnsetEmotionsReadInvalid)
{
    CONCEPT* node = Concept("joie");
    IEMOTION* emotion = IEMOTION::Create(memory.get());
    ASSERT_NE(emotion, nullptr);
    INTERFACEABLE::Attach(node, emotion, 0);
    emotion->cells[0][0] = {0.25f, 0.5f};
    const std::string text = Logged([&] { DrawEmotionalValues(emotion); });
    EXPECT_NE(text.find("M:0.250"), std::string::npos) << text;
    EXPECT_NE(text.find("SD:0.500"), std::string::npos) << text;
    EXPECT_NE(text.find("M:INVALID"), std::string::npos) << text;
    EXPECT_NE(text.find("ContextAvailability"), std::string::npos) << text;
}

//-------------------------------------------------------------------------
// Notes and links
//-------------------------------------------------------------------------

std::vector<std::string> g_openedLinks;
// Takes the place of starting a process and records the arguments instead. The bar after each
// argument makes their limits visible, so a text split in two or joined to the command would not
// match. The argument list ends with a null pointer.
bool SpyStarter(const char* const* argv)
{
    std::string line;
    for (const char* const* a = argv; *a; ++a)
        line += std::string(*a) + "|";
    g_openedLinks.push_back(line);
    return true;
}

TEST_F(ELEMENT_PANELS_TEST, ALockedLinkOpensOnlyAnAddressOrAFile)
{
    ILINK* links = LinksOf(Concept("site"));
    ASSERT_NE(links, nullptr);
    LINK_RECORD* entry = links->AddLink();
    // Bit 0x1 locks an entry and bit 0x2 makes it a note. The values used in these tests are
    // therefore 1 for a locked link, 2 for a note that can be edited, and 3 for a locked note.
    entry->flags = 0x1; // locked link
    const auto body = [&] { DrawLockAndNotes(links); };
    // An existing file whose name holds "http" in its middle, in a folder of
    // this test's own.
    char folder[kTempNameCapacity];
    ASSERT_TRUE(platform::MakePrivateTempFolder("brevanta_links_", folder, sizeof(folder)));
    const std::string file = std::string(folder) + "/notes_http_saved.txt";
    std::fclose(std::fopen(file.c_str(), "wb"));
    ASSERT_TRUE(platform::PathExists(file.c_str()));
    const platform::PROCESS_STARTER saved = platform::SetProcessStarter(SpyStarter);
    // An address has to begin the text, so one that follows other words does not count, and a path
    // that merely contains "http" must name an existing file. The last case is such a file, which
    // shows that it is opened as a file although its name holds those letters.
    const struct {
        std::string text;
        bool started;
    } cases[] = {{"https://example.org/a", true},
                 {"see http://x", false},
                 {"/no/such/file/http", false},
                 {file, true}};
    for (const auto& c : cases) {
        entry->text.Assign(c.text.c_str(), -1);
        g_openedLinks.clear();
        Logged(body);
        char id[48];
        std::snprintf(id, sizeof(id), "##link%p", static_cast<void*>(entry));
        ImVec2 at;
        const ImGuiID scope = ScopedId(kSiteNotes, links, id);
        // The link's text is the label of the selectable item, inside a scope named after the
        // entry. The identifier therefore changes with each case, and the text has to go through
        // the same UiText conversion as in the panel.
        const ImGuiID selectable = ImHashStr(UiText(c.text.c_str()), 0, scope);
        ASSERT_TRUE(Locate(selectable, body, &at)) << c.text;
        Click(at, body);
        ASSERT_EQ(g_openedLinks.size(), c.started ? 1u : 0u) << c.text;
        if (c.started) {
            EXPECT_EQ(g_openedLinks[0], "xdg-open|" + c.text + "|") << "one argument, the text itself";
        }
    }
    platform::SetProcessStarter(saved);
    // The file goes first because a directory can be removed only when it is empty. The real
    // process starter is back in place by now, so later tests are not affected by the spy.
    platform::RemoveFile(file.c_str());
    platform::RemoveDirectory(folder);
}

TEST_F(ELEMENT_PANELS_TEST, CtrlDeletingTheLastEntryRemovesTheHint)
{
    ILINK* links = LinksOf(Concept("carnet"));
    ASSERT_NE(links, nullptr);
    LINK_RECORD* entry = links->AddLink();
    entry->flags = 0x3; // locked note
    entry->text.Assign("a retenir", -1);
    const auto body = [&] { DrawLockAndNotes(links); };
    std::string text = Logged(body);
    EXPECT_NE(text.find("Note : a retenir"), std::string::npos) << text;
    EXPECT_NE(text.find("(Press CTRL to delete a NOTE or a LINK)"), std::string::npos);
    // Ctrl has to be down before the search, since the delete button belongs to that mode, and it
    // must stay down through the click.
    HoldCtrl(true);
    char id[48];
    std::snprintf(id, sizeof(id), "X##%p", static_cast<void*>(entry));
    ImVec2 at;
    ASSERT_TRUE(Locate(ScopedId(kSiteNotes, links, id), body, &at));
    Click(at, body);
    EXPECT_EQ(links->links.count, 0);
    // Released before the last frame so that a missing hint can be put down to the empty list and
    // not to the held key.
    HoldCtrl(false);
    text = Logged(body);
    EXPECT_EQ(text.find("(Press CTRL"), std::string::npos) << text;
}

// The characters all arrive in one frame, so the entry's text has to grow while the input field is
// still working through them. With 120 characters against 48 bytes, a buffer that did not grow
// would cut the note short.
TEST_F(ELEMENT_PANELS_TEST, TypingIntoANoteKeepsEveryCharacter)
{
    ILINK* links = LinksOf(Concept("brouillon"));
    ASSERT_NE(links, nullptr);
    LINK_RECORD* entry = links->AddLink();
    entry->flags = 0x2; // unlocked note: a text input
    const auto body = [&] { DrawLockAndNotes(links); };
    Logged(body);
    char id[48];
    std::snprintf(id, sizeof(id), "##%p", static_cast<void*>(entry));
    ImVec2 at;
    ASSERT_TRUE(Locate(ScopedId(kSiteNotes, links, id), body, &at));
    Click(at, body);
    const std::string typed(120, 'n'); // beyond a new entry's 48 bytes
    for (char ch : typed)
        ImGui::GetIO().AddInputCharacter(static_cast<unsigned char>(ch));
    Logged(body);
    EXPECT_EQ(std::string(entry->text.c_str()), typed);
    // The field writes into the buffer directly, so the stored length has to be brought up to date
    // afterwards. A stale count would leave the visible text right but its length wrong.
    EXPECT_EQ(entry->text.Length(), 120) << "the count follows the text";
}

//-------------------------------------------------------------------------
// A copied memory
//-------------------------------------------------------------------------

TEST_F(ELEMENT_PANELS_TEST, ACopiedMemoryShowsNoEditing)
{
    CONCEPT* node = Concept("copie", kConceptAction);
    Relation(node, Concept("a"), Concept("b"));
    Relation(node, Concept("c"), Concept("d"));
    const auto body = [&] { DrawDescription(node); };
    // The normal memory is drawn first to prove that these controls do appear for this concept;
    // their absence in the copy then means something. The flag set in the second round stays on
    // for the level check below.
    const struct {
        bool copied;
    } cases[] = {{false}, {true}};
    for (const auto& c : cases) {
        if (c.copied)
            memory->internalFlags |= kMemoryNoLock;
        const std::string text = Logged(body);
        for (const char* editing : {"Rename", "Add actuator", "Closest concepts", "[K]", "Show Action"})
            EXPECT_EQ(text.find(editing) != std::string::npos, !c.copied) << editing << (c.copied ? " copied" : "");
        EXPECT_NE(text.find("nMerge:"), std::string::npos);
    }
    // The level input does not take typed digits.
    INTERFACEABLE::CLUSTER* cluster = INTERFACEABLE::GetCluster(node);
    const uint16_t level = cluster->weight.level;
    char id[48];
    std::snprintf(id, sizeof(id), "##nmerge%p", static_cast<void*>(cluster));
    ImVec2 at;
    // An integer input with step buttons: its text field is the "" inside the label.
    ASSERT_TRUE(Locate(ImHashStr("", 0, ScopedId(kSiteCluster, cluster, id)), body, &at));
    Click(at, body);
    ImGui::GetIO().AddInputCharacter('9');
    HoldKeys({13});
    Logged(body);
    HoldKeys({});
    Logged(body);
    EXPECT_EQ(cluster->weight.level, level);
    // Lifts the copied state again so that the memory is handed to the teardown in its ordinary
    // mode.
    memory->internalFlags &= ~kMemoryNoLock;
}

//-------------------------------------------------------------------------
// Pictures
//-------------------------------------------------------------------------

TEST_F(ELEMENT_PANELS_TEST, TheButtonPicturesAreHeldAt64By64)
{
    for (uint32_t id : {kKernelIconResource, kRelationIconResource}) {
        size_t size = 0;
        const uint8_t* png = FindResourceBlob(kIconResourceType, id, &size);
        ASSERT_NE(png, nullptr) << id;
        // The decoded image is a separate allocation that the test must free. The compressed bytes
        // come from the program's own resources and are not released here.
        GX_IMAGE* image = DecodePngToDib(png, size, false);
        ASSERT_NE(image, nullptr) << id;
        EXPECT_EQ(image->width, 64) << id;
        EXPECT_EQ(image->height, 64) << id;
        FreeImage(image);
    }
}

} // namespace
