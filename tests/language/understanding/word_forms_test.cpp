// Tests of word forms as lexicon records: the links between forms (each list
// the inverse of the other, the roots joined, the verb groups carried), their
// removal, the similarity of two forms, merging, destruction with and without
// the memory's teardown, and the forms similar to a form.
#include "lexicon_fixture.h"

#include <gtest/gtest.h>

namespace {

// Members are initialised in the order they are declared, after the base, so the roots and the
// suffix must stay above the forms built from them. Only the first root, the suffix and the first
// form carry group 1; the second root and its form have none, which makes a group passed on by a
// link visible.
struct TWO_FORMS : LEXICON_MEMORY {
    WORD_ROOT* chant = Root("chant", bVerb.Or(bGroup1));
    WORD_ROOT* chanson = Root("chanson", bNoun);
    WORD_SUFFIX* er = Suffix("er", bVerb.Or(bInfinitive).Or(bGroup1));
    ASSOCIATION* chanter = Form("chanter", nullptr, chant, er, bVerb.Or(bInfinitive).Or(bGroup1));
    ASSOCIATION* chansons = Form("chansons", nullptr, chanson, nullptr, bNoun);
};

} // namespace

TEST(WordFormLinks, LinkAndUnlinkKeepTheListsInverse)
{
    TWO_FORMS f;
    ASSOCIATION* a = f.chanter;
    ASSOCIATION* b = f.chansons;
    // Linking a form to itself returns the form but adds no entry to either list.
    EXPECT_EQ(ASSOCIATION::Link(a, a), a);
    EXPECT_EQ(a->aSources.count + a->aTargets.count, 0) << "a form is not its own source";

    // Link returns the target, and the repeated call below has to find the existing entry instead
    // of adding a second one.
    EXPECT_EQ(ASSOCIATION::Link(a, b), b);
    ASSOCIATION::Link(a, b);
    ASSERT_EQ(b->aSources.count, 1) << "linked twice, listed once";
    ASSERT_EQ(a->aTargets.count, 1);
    EXPECT_EQ(b->aSources[0], a);
    EXPECT_EQ(a->aTargets[0], b);
    EXPECT_EQ(f.chanson->pParent, f.chant) << "the target's root derives from the source's";
    EXPECT_EQ(f.chant->aDerived.count, 1);
    EXPECT_TRUE(b->Type.Shares(bGroup1)) << "the target takes the verb group";
    EXPECT_TRUE(f.chanson->Type.Shares(bGroup1)) << "and so does its root";

    // Unlink takes the entry out of both lists but does not undo the other effects of Link. Code
    // that needs the roots separated or the group removed cannot rely on it.
    ASSOCIATION::Unlink(a, b);
    EXPECT_EQ(b->aSources.count, 0);
    EXPECT_EQ(a->aTargets.count, 0);
    EXPECT_EQ(f.chanson->pParent, f.chant) << "the roots stay joined";
    EXPECT_TRUE(b->Type.Shares(bGroup1)) << "the groups stay merged";
    // Unlinking a pair that is no longer linked, or passing a null source to either call, has to
    // return without harm.
    ASSOCIATION::Unlink(a, b);
    ASSOCIATION::Link(nullptr, b);
    ASSOCIATION::Unlink(nullptr, b);
}

// Removal does not keep the order. Sources 0, 1, 2 without source 0 become 2, 1, so an index kept
// across an Unlink may name another form, and a loop that removes entries while counting up can
// skip one.
TEST(WordFormLinks, RemovalMovesTheLastEntryIntoThePlace)
{
    LEXICON_MEMORY m;
    WORD_ROOT* root = m.Root("port");
    ASSOCIATION* target = m.Form("porte", nullptr, root, nullptr, bNoun);
    ASSOCIATION* sources[3];
    for (int i = 0; i < 3; ++i) {
        const char* texts[3] = {"port", "porter", "portes"};
        sources[i] = m.Form(texts[i], nullptr, root, nullptr, bNoun);
        ASSOCIATION::Link(sources[i], target);
    }
    ASSOCIATION::Unlink(sources[0], target);
    ASSERT_EQ(target->aSources.count, 2);
    EXPECT_EQ(target->aSources[0], sources[2]);
    EXPECT_EQ(target->aSources[1], sources[1]);
}

// The form stands in the middle of a chain, with a source and a target, so its destruction has to
// clean a list on each side. It must also leave its root, whose count falls from three to two, the
// article list and the text index.
TEST(WordFormLinks, DestroyingAFormLeavesEveryList)
{
    LEXICON_MEMORY m;
    WORD_ROOT* root = m.Root("chat");
    ASSOCIATION* source = m.Form("chat", nullptr, root, nullptr, bNoun);
    ASSOCIATION* form = m.Form("le", nullptr, root, nullptr, bArticle);
    ASSOCIATION* target = m.Form("chats", nullptr, root, nullptr, bNoun);
    ASSOCIATION::Link(source, form);
    ASSOCIATION::Link(form, target);
    ASSERT_EQ(m.memory.articles.count, 1);
    // Finding the form before the deletion shows that the null result afterwards comes from the
    // deletion.
    ASSERT_EQ(LEXICON::FindFormByText(&m.memory, form->uTextId), form);
    vMEMORY::DeleteElement(&m.memory, form, form->GetType());
    EXPECT_EQ(source->aTargets.count, 0);
    EXPECT_EQ(target->aSources.count, 0);
    EXPECT_EQ(root->aForms.count, 2);
    EXPECT_EQ(m.memory.articles.count, 0);
    // The key is built again from the text, because the destroyed form's uTextId may no longer be
    // read.
    EXPECT_EQ(LEXICON::FindFormByText(&m.memory, WORD_KEY("le").uTextId), nullptr)
        << "the form index does not hand out a destroyed form";
}

TEST(WordFormLinks, TeardownLeavesTheNeighboursAlone)
{
    LEXICON_MEMORY m;
    WORD_ROOT* root = m.Root("chat");
    ASSOCIATION* source = m.Form("chat", nullptr, root, nullptr, bNoun);
    ASSOCIATION* form = m.Form("un", nullptr, root, nullptr, bArticle);
    ASSOCIATION::Link(source, form);
    // Kept only to compare addresses; the object behind it is gone after the deletion.
    const void* gone = form;
    // While the memory is being emptied every form goes: none unlinks.
    m.memory.internalFlags |= kMemoryClearing;
    // With kMemoryClearing set, the deletion leaves the form's entries in the lists of its source
    // and its root. Those entries then dangle, so the flag is only for a memory whose forms all
    // go.
    vMEMORY::DeleteElement(&m.memory, form, form->GetType());
    m.memory.internalFlags &= ~kMemoryClearing;
    ASSERT_EQ(source->aTargets.count, 1);
    EXPECT_EQ(static_cast<const void*>(source->aTargets[0]), gone);
    EXPECT_EQ(root->aForms.count, 2) << "nor leaves its root";
    EXPECT_EQ(m.memory.articles.count, 0) << "the article list empties at once";
    // The stale entries are not read again: the memory is emptied now.
    source->aTargets.count = 0;
    // The search is for the pointer value alone, and the cast only gives back the type the list
    // holds. The entry has to go because the deletion did not remove it.
    root->aForms.RemoveAtSwap(root->aForms.IndexOf(static_cast<ASSOCIATION*>(const_cast<void*>(gone))));
}

// Prefix, root, suffix and infix each add a quarter when they are the same in both forms. A piece
// missing on both sides counts as the same: "jetlons" shares only the infix and the absent prefix
// with "appelle", which gives 0.5, while "rejetlons" has a prefix and drops to 0.25.
TEST(WordFormLinks, SimilarityCountsSharedPiecesAndInfix)
{
    LEXICON_MEMORY m;
    WORD_ROOT* appel = m.Root("appel");
    WORD_ROOT* jet = m.Root("jet");
    WORD_SUFFIX* e = m.Suffix("e");
    WORD_SUFFIX* ons = m.Suffix("ons");
    WORD_PREFIX* re = m.Prefix("re");
    // The last argument is the infix, the "l" that "appele" below lacks.
    ASSOCIATION* appelle = m.Form("appelle", nullptr, appel, e, bVerb, "l");
    struct {
        const char* name;
        ASSOCIATION* other;
        float expected;
    } cases[] = {
        {"itself", appelle, 1.0f},
        {"same pieces, other infix", m.Form("appele", nullptr, appel, e, bVerb), 0.75f},
        {"no piece in common, the same infix", m.Form("rejetlons", re, jet, ons, bVerb, "l"), 0.25f},
        {"no prefix either, the same infix", m.Form("jetlons", nullptr, jet, ons, bVerb, "l"), 0.5f},
        {"nothing in common", m.Form("rejetons", re, jet, ons, bVerb), 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(appelle->Similarity(c.other, 0), c.expected) << c.name;
    EXPECT_FLOAT_EQ(appelle->Similarity(jet, 0), 0.0f) << "a piece is no form";
}

TEST(WordFormLinks, MergeAndParentsLinkThroughTheClusters)
{
    LEXICON_MEMORY m;
    WORD_ROOT* root = m.Root("fin");
    ASSOCIATION* base = m.Form("fin", nullptr, root, nullptr, bNoun);
    ASSOCIATION* other = m.Form("fine", nullptr, root, nullptr, bNoun);
    ASSOCIATION* source = m.Form("finir", nullptr, root, nullptr, bVerb.Or(bInfinitive));
    ASSOCIATION* target = m.Form("fins", nullptr, root, nullptr, bNoun);
    ASSOCIATION::Link(source, other);
    ASSOCIATION::Link(other, target);
    // The merge gives this form the other's links on both sides: the source of the other becomes
    // its source, the target its target.
    base->MergeFrom(other);
    EXPECT_EQ(base->aSources.IndexOf(source), 0);
    EXPECT_EQ(base->aTargets.IndexOf(target), 0);
    EXPECT_EQ(other->aSources.count, 1) << "the other form's lists are left";

    // An inheritance found between the forms' entities links them; its removal unlinks.
    ASSOCIATION* child = m.Form("finale", nullptr, root, nullptr, bNoun);
    // The matched parent becomes a source of the child, so the direction of the link runs from
    // parent to child.
    child->OnParentMatched(base);
    EXPECT_GE(child->aSources.IndexOf(base), 0);
    child->OnParentDetached(base);
    EXPECT_LT(child->aSources.IndexOf(base), 0);
    // IndexOf is negative when the entry is absent. Both lists are checked, since a link removed
    // on one side only would leave them out of step.
    EXPECT_LT(base->aTargets.IndexOf(child), 0);
}

TEST(WordFormLinks, SimilarFormsAreSingularMasculineAndOfTheSameClass)
{
    LEXICON_MEMORY m;
    WORD_ROOT* parent = m.Root("grand");
    WORD_ROOT* root = m.Root("grandi", bVerb);
    // The parent comes first in this call. The join is needed for the search: the model is the
    // only form of its own root, and the infinitive is reached through the parent root.
    WORD_ROOT::SetParent(parent, root);
    WORD_SUFFIX* e = m.Suffix("e");
    WORD_SUFFIX* ir = m.Suffix("ir", bVerb.Or(bInfinitive).Or(bGroup2));
    ASSOCIATION* model = m.Form("grandissions", nullptr, root, nullptr, bVerb.Or(bPers1P));
    ASSOCIATION* plural = m.Form("grands", nullptr, parent, nullptr, bAdjective.Or(bQtyMul));
    ASSOCIATION* feminine = m.Form("grande", nullptr, parent, e, bAdjective.Or(bGenderF));
    ASSOCIATION* noun = m.Form("grandeur", nullptr, parent, nullptr, bNoun);
    ASSOCIATION* infinitive = m.Form("grandir", nullptr, parent, ir, bVerb.Or(bInfinitive));
    // A verb model takes only infinitives; plural-only and feminine-only forms never.
    int32_t cursor = 0;
    // The cursor holds the position between calls and starts at zero. The second call goes on
    // after the infinitive, finds no other match and returns null.
    EXPECT_EQ(ASSOCIATION::NextSimilar(model, &cursor, 0, 0), infinitive);
    EXPECT_EQ(ASSOCIATION::NextSimilar(model, &cursor, 0, 0), nullptr);

    ASSOCIATION* adjective = m.Form("grand", nullptr, parent, nullptr, bAdjective.Or(bGenderM).Or(bQtyOne));
    // Without the reset the search would resume where the verb's search ended, and the null below
    // would prove nothing.
    cursor = 0;
    // The form itself is singular, masculine and of the right class, so this null also shows that
    // a form is not offered as similar to itself.
    EXPECT_EQ(ASSOCIATION::NextSimilar(adjective, &cursor, 0, 0), nullptr)
        << "its own root's other forms are plural, feminine or of another class";
    // Each similar form becomes a source of the model. Here that is the infinitive alone, the same
    // answer NextSimilar gave.
    ASSOCIATION::LinkSimilar(model);
    EXPECT_EQ(model->aSources.count, 1);
    EXPECT_EQ(model->aSources[0], infinitive);
    (void)plural;
    (void)feminine;
    (void)noun;
}
