// The hand-writing forms driven with the mouse: OK makes the relation of
// three known names (the fourth end empty) with the form's truth and empties
// the form; unknown names are offered for creation ("Oui" makes them, the
// relation follows on the next frame; "Non" forgets every resolved end); a
// link that is no action warns without blocking; the concept form waits for
// a parent and gives a nameless concept its parent's name.
#include "language/generation/relation_forms.h"

#include "panel_ui_test.h"

#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "shell/ui/gui_backend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The doubled backslashes stand for one each, so the text looked for begins and ends with /!\. It
// must equal the form's own wording, or the tests that expect the warning fail.
const char* const kNotActionWarning = "/!\\Le lien de la relation n'est pas une action /!\\";

// Keeps one form over several frames, as the confirmation needs, and drives it through simulated
// clicks. The four concepts are made afresh for each test.
class RelationFormTest : public PANEL_UI_TEST {
protected:
    void SetUp() override
    {
        PANEL_UI_TEST::SetUp();
        MEMORY_LOCK lock(memory);
        cat = memory->CreateConcept(nullptr, "formChat", 0, 1.0f);
        eats = memory->CreateConcept(nullptr, "formMangerAction", 0, 1.0f);
        // Set by hand because the concept has no parent to take it from. The other three stay
        // without the flag, which lets formCuisine serve as a link that is no action.
        eats->conceptFlags |= kConceptAction;
        mouse = memory->CreateConcept(nullptr, "formSouris", 0, 1.0f);
        kitchen = memory->CreateConcept(nullptr, "formCuisine", 0, 1.0f);
    }

    // Writes the text only and leaves picked alone, so the form has to resolve the name itself.
    // Ends 0 to 3 become S, L, T and P of the relation; a text too long for the buffer is cut.
    void Type(int32_t end, const char* text)
    {
        std::snprintf(form.ends[end].text, sizeof form.ends[end].text, "%s", text);
    }

    // One frame of the form; made holds what it returned.
    void FormFrame() { made = DrawCreateRelationForm(&form, &viewer->context); }
    // Unlike FormFrame, keeps the last relation returned: a click takes several frames, and a
    // later frame returning null would otherwise erase it. Tests that press OK more than once must
    // therefore clear made themselves.
    std::function<void()> FormBody()
    {
        return [this] {
            if (RELATION* relation = DrawCreateRelationForm(&form, &viewer->context))
                made = relation;
        };
    }

    bool PressOk()
    {
        // ImGui hashes the whole label, spaces and the hidden part after ## included, so it must
        // match the form's label exactly.
        const ImGuiID ok = IdInTestWindow(" OK ##OKTicket", &form);
        return ClickWidget(ok, ImRect(0.0f, 0.0f, 800.0f, 40.0f), FormBody());
    }

    bool PressInConfirmation(const char* button)
    {
        // A new window takes its size on its second frame.
        LockedFrame(FormBody());
        // The literal is cut after \xE9 because the "e" that follows is a hex digit and would be
        // read into the escape.
        ImGuiWindow* window = ImGui::FindWindowByName(UiText("Cr\xE9" "er la relation?"));
        // No window means no question was asked; the caller's ASSERT then reports it.
        if (!window)
            return false;
        // The button's ID is taken from the confirmation window, since ImGui seeds widget IDs with
        // the window they are in.
        return ClickWidget(window->GetID(button), window->Rect(), FormBody());
    }

    // Walks the relations attached to s and compares S, L and T only, so a match may have any
    // fourth end or truth. Gives null if there is none.
    RELATION* Find(CONCEPT* s, CONCEPT* l, CONCEPT* t)
    {
        for (COMPLETE_RELATION* end : s->relationEnds)
            if (end && end->relation && end->relation->data.S == s && end->relation->data.L == l &&
                end->relation->data.T == t)
                return end->relation;
        return nullptr;
    }

    RELATION_FORM_STATE form;
    RELATION* made = nullptr;
    CONCEPT* cat = nullptr;
    CONCEPT* eats = nullptr;
    CONCEPT* mouse = nullptr;
    CONCEPT* kitchen = nullptr;
};

} // namespace

TEST_F(RelationFormTest, ThreeKnownNamesMakeTheRelationWithTheFormsTruth)
{
    const struct {
        float truth;
        const char* fourth;
    } cases[] = {{1.0f, ""}, {0.5f, ""}, {-0.25f, "formCuisine"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "truth " << c.truth << ", fourth '" << c.fourth << "'");
        // FormBody does not clear it, so the previous row's relation would pass for this one's.
        made = nullptr;
        form.truth = c.truth;
        Type(0, "formChat");
        Type(1, "formMangerAction");
        Type(2, "formSouris");
        Type(3, c.fourth);
        ASSERT_TRUE(PressOk()) << "the OK button shows once the first three names are typed";
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->data.S, cat);
        EXPECT_EQ(made->data.L, eats);
        EXPECT_EQ(made->data.T, mouse);
        // An empty fourth name must leave P null, not block the relation; "formCuisine" must give
        // kitchen.
        EXPECT_EQ(made->data.P, c.fourth[0] ? kitchen : nullptr);
        EXPECT_FLOAT_EQ(made->data.fTruth, c.truth);
        for (const CONCEPT_SEARCH_STATE& end : form.ends) {
            EXPECT_STREQ(end.text, "");
            EXPECT_EQ(end.picked, nullptr);
        }
        EXPECT_EQ(form.requested, 0);
        EXPECT_EQ(form.confirming, 0);
        // FormFrame stores null too, so made tells whether this extra frame created a second
        // relation.
        LockedFrame([&] { FormFrame(); });
        EXPECT_EQ(made, nullptr) << "one relation per OK";
    }
}

TEST_F(RelationFormTest, NoOkButtonUntilTheFirstThreeNamesAreTyped)
{
    // Three names are typed, but the link is not among them: the optional fourth does not make up
    // for it.
    Type(0, "formChat");
    Type(2, "formSouris");
    Type(3, "formCuisine");
    const ImGuiID ok = IdInTestWindow(" OK ##OKTicket", &form);
    // A negative x is how FindWidget tells that the button was not met anywhere in the area.
    EXPECT_LT(FindWidget(ok, ImRect(0.0f, 0.0f, 800.0f, 40.0f), FormBody()).x, 0.0f);
    EXPECT_EQ(made, nullptr);
}

TEST_F(RelationFormTest, AnUnknownLinkIsMadeOnOuiAndTheRelationFollowsOnTheNextFrame)
{
    Type(0, "formChat");
    Type(1, "formChasse");
    Type(2, "formSouris");
    ASSERT_TRUE(PressOk());
    EXPECT_EQ(form.confirming, 1);
    EXPECT_EQ(made, nullptr);
    // One more frame draws the question, so that its text is in the log. The log is UTF-8, hence
    // two bytes for each accented letter.
    LockedFrame(FormBody());
    EXPECT_NE(logged.find("Le concept formChasse sera lui aussi cr\xC3\xA9\xC3\xA9"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("formChat sera"), std::string::npos) << "known names are not offered: " << logged;

    ASSERT_TRUE(PressInConfirmation("Oui"));
    CONCEPT* chase = memory->FindConceptByName("formChasse");
    ASSERT_NE(chase, nullptr) << "Oui makes the missing concept";
    EXPECT_EQ(INTERFACEABLE::GetInstanceLevel(chase), 1);
    EXPECT_EQ(CONCEPT::HasParent(chase), 0) << "without parent";
    EXPECT_EQ(made, nullptr) << "no relation in the frame of Oui";
    EXPECT_EQ(Find(cat, chase, mouse), nullptr);

    // The request outlives the click: this frame finds formChasse by its typed name and completes
    // the relation without a second OK.
    LockedFrame(FormBody());
    ASSERT_NE(made, nullptr) << "the frame after Oui makes the relation";
    EXPECT_EQ(made, Find(cat, chase, mouse));
    EXPECT_NE(logged.find(kNotActionWarning), std::string::npos)
        << "the new link is no action: the warning shows, the relation is made: " << logged;
}

TEST_F(RelationFormTest, NonForgetsTheResolvedEndsAndMakesNothing)
{
    Type(0, "formChat");
    Type(1, "formMangerAction");
    Type(2, "formSouris");
    Type(3, "formNullePart");
    ASSERT_TRUE(PressOk());
    EXPECT_EQ(form.confirming, 1) << "a fourth name that matches nothing is asked about too";
    EXPECT_EQ(made, nullptr) << "even though the fourth end is optional";
    ASSERT_TRUE(PressInConfirmation("Non"));
    for (const CONCEPT_SEARCH_STATE& end : form.ends)
        EXPECT_EQ(end.picked, nullptr);
    EXPECT_EQ(form.confirming, 0);
    EXPECT_EQ(form.requested, 1) << "still asked for, waiting for resolvable names";
    // The request is still pending, so these frames give the form the chance to retry. It must
    // neither create formNullePart nor settle for the three known ends.
    for (int frame = 0; frame < 3; ++frame)
        LockedFrame(FormBody());
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(memory->FindConceptByName("formNullePart"), nullptr);
    EXPECT_EQ(Find(cat, eats, mouse), nullptr);
    EXPECT_STREQ(form.ends[3].text, "formNullePart") << "the typed names stay";
}

TEST_F(RelationFormTest, TheWarningShowsOnlyForALinkThatIsNoAction)
{
    const struct {
        const char* link;
        bool warned;
    } cases[] = {{"formMangerAction", false}, {"formCuisine", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        // Picks the link directly, with no text typed and no OK, which shows that the warning
        // depends on the link alone. The row without warning comes first, so no earlier warning
        // can be in the log.
        form.ends[1].picked = memory->FindConceptByName(c.link);
        LockedFrame(FormBody());
        EXPECT_EQ(logged.find(kNotActionWarning) != std::string::npos, c.warned) << logged;
    }
}

TEST_F(RelationFormTest, TheConceptFormWaitsForAParentAndAnEmptyNameTakesTheParents)
{
    CONCEPT_FORM_STATE conceptForm;
    CONCEPT* created = nullptr;
    auto body = [&] {
        if (CONCEPT* c = DrawCreateConceptForm(&conceptForm, &viewer->context))
            created = c;
    };
    const ImGuiID create = IdInTestWindow(UiText("Cr\xE9" "er##Concept"), &conceptForm);
    const ImRect area(0.0f, 0.0f, 400.0f, 80.0f);
    // A name alone is not enough: the parent is still empty here.
    std::snprintf(conceptForm.name, sizeof conceptForm.name, "%s", "formMinou");
    EXPECT_LT(FindWidget(create, area, body).x, 0.0f) << "no button without a parent";
    EXPECT_EQ(created, nullptr);

    // The second row leaves the name empty under the parent formChat. That name already belongs to
    // cat, so the new concept is called formChat plus a suffix, and only the beginning is
    // compared.
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {{"formMinou", "formMinou"}, {"", "formChat"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        created = nullptr;
        std::snprintf(conceptForm.name, sizeof conceptForm.name, "%s", c.name);
        std::snprintf(conceptForm.parent.text, sizeof conceptForm.parent.text, "%s", "formChat");
        // Text and pick are both filled again for each row, because a successful creation empties
        // them, as checked at the end of the loop.
        conceptForm.parent.picked = cat;
        ASSERT_TRUE(ClickWidget(create, area, body));
        ASSERT_NE(created, nullptr);
        // A name already taken gets the clash suffix "(%x)".
        EXPECT_EQ(std::string(INTERFACEABLE::GetName(created)).rfind(c.expected, 0), 0u)
            << INTERFACEABLE::GetName(created);
        EXPECT_TRUE(CONCEPT::IsA(created, cat));
        EXPECT_EQ(INTERFACEABLE::GetInstanceLevel(created), 1);
        EXPECT_STREQ(conceptForm.name, "");
        EXPECT_EQ(conceptForm.parent.picked, nullptr);
        EXPECT_STREQ(conceptForm.parent.text, "");
    }
}
