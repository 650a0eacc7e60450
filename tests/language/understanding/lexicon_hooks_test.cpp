// Tests of the lexicon as the memory reaches it through its hook tables: the
// repair passes (grammar masks, infixes, self-referring and unused roots,
// forms without word concept), the table importer (a word form's concept and
// mask), and the hooks' removal.
#include "lexicon_fixture.h"

#include "language/understanding/lexicon_hooks.h"
#include "memory/engine/repair_passes.h"
#include "memory/engine/table_import.h"
#include "memory/model/concept.h"
#include "memory/model/memory_services.h"

#include <gtest/gtest.h>

namespace {

} // namespace

// Builds small lexicons, writes damage straight into their fields, then runs the memory's own
// entry points (repair passes, import hooks) and checks the lexicon records they changed. These
// entry points reach the lexicon through hook tables that the fixture fills before the first test.
// The last test empties the tables, so it must fill them again for whatever runs after it.
TEST(LexiconRepair, FixGrammarWorksOnTheLexiconsRecords)
{
    LEXICON_MEMORY m;
    WORD_ROOT* appel = m.Root("appel", bVerb.Or(bGroup1));
    WORD_SUFFIX* ent = m.Suffix("ent", bVerb.Or(bPresentInd).Or(bPers3P));
    ASSOCIATION* appellent = m.Form("appellent", nullptr, appel, ent, bVerb.Or(bPresentInd).Or(bPers3P));
    // "appel" + "ent" gives 8 letters and the text has 9: the second l belongs to neither piece,
    // and the pass has to find it as the infix.
    ASSERT_STREQ(appellent->szInfix, "");
    // A form whose mask lost its categories is given one from its pieces.
    WORD_ROOT* chat = m.Root("chat", bNoun.Or(bGenderM));
    ASSOCIATION* chat_ = m.Form("chat", nullptr, chat, nullptr, bNoun);
    // Written after the form is made: the gender alone is left, and the category must come from
    // the root, a noun.
    chat_->Type = bGenderM;
    // A root that names itself as its parent.
    WORD_ROOT* self = m.Root("self");
    // Both directions are set by hand, as the pass has to clear the parent and the entry in the
    // root's own list.
    self->pParent = self;
    *self->aDerived.Push() = self;
    // Extras that no piece keeps.
    WORD_PREFIX* re = m.Prefix("re");
    re->Type = WordBit(12).Or(bNoun);

    MemoryFix::FixGrammar(&m.memory);
    EXPECT_STREQ(appellent->szInfix, "l") << "the infix from the text";
    EXPECT_EQ(appellent->nInfixLen, 1);
    EXPECT_TRUE(chat_->Type.Shares(bNoun)) << "the mask from the analysis of its pieces";
    EXPECT_EQ(self->pParent, nullptr);
    EXPECT_EQ(self->aDerived.count, 0);
    EXPECT_EQ(re->Type.Bits(), bNoun.Bits()) << "bit 12 cleared";
    EXPECT_TRUE(ent->Type.HasAll(bVerb.Or(bPresentInd).Or(bPers3P))) << "the ending takes the form's mask";
}

TEST(LexiconRepair, UnusedRootsAndFormsWithoutConceptGo)
{
    LEXICON_MEMORY m;
    WORD_ROOT* unused = m.Root("zzz");
    WORD_ROOT* parent = m.Root("ven");
    WORD_ROOT* derived = m.Root("vien");
    WORD_ROOT::SetParent(parent, derived);
    WORD_ROOT* used = m.Root("chat");
    ASSOCIATION* lone = m.Form("chat", nullptr, used, nullptr, bNoun);
    ASSOCIATION* word = m.Form("chats", nullptr, used, nullptr, bNoun.Or(bQtyMul));
    // Only "chats" gets a word concept; "chat" on the same root has none and is the form to go.
    INTERFACEABLE::CLUSTER::Add(INTERFACEABLE::GetCluster(Concept(&m.memory, "word:chats")), word);
    (void)unused;
    (void)lone;
    MemoryFix::SuppressUnusedGrammarItems(&m.memory);
    // ven and vien have no form but are kept by their parent link; "chat" is kept by its remaining
    // form.
    EXPECT_EQ(m.Count(ST_WORD_ROOT), 3) << "only the root with no form, no family";
    EXPECT_NE(LEXICON::FindSnippetByKey(&m.memory, WORD_KEY("ven").uTextId, WORD_SNIPPET::kRoot), nullptr);
    EXPECT_NE(LEXICON::FindSnippetByKey(&m.memory, WORD_KEY("vien").uTextId, WORD_SNIPPET::kRoot), nullptr);
    ASSERT_EQ(m.Count(ST_ASSOCIATION), 1) << "the form without word concept";
    // The removed form must also leave its root's list, or the root would keep a pointer to it.
    EXPECT_EQ(used->aForms.count, 1);
    EXPECT_EQ(used->aForms[0], word);
}

TEST(LexiconTableImport, WordFormsAndTheirMasks)
{
    LEXICON_MEMORY m;
    WORD_ROOT* root = m.Root("chat", bNoun);
    ASSOCIATION* form = m.Form("chat", nullptr, root, nullptr, bNoun);
    CONCEPT* word = Concept(&m.memory, "word:chat");
    INTERFACEABLE::CLUSTER::Add(INTERFACEABLE::GetCluster(word), form);
    const TABLE_IMPORT_HOOKS& hooks = GetTableImportHooks();
    // The hooks are called directly below, so a missing one must end the test here.
    ASSERT_TRUE(hooks.findAssociationConcept && hooks.getWordMask && hooks.setWordMask && hooks.normaliseWordMask);
    EXPECT_EQ(hooks.findAssociationConcept(&m.memory, form->uTextId, "chat"), word);
    EXPECT_EQ(hooks.findAssociationConcept(&m.memory, WORD_KEY("chien").uTextId, "chien"), nullptr);
    EXPECT_EQ(hooks.getWordMask(word), bNoun.Bits());
    // The mask is set through the concept but has to land on the form in its cluster.
    hooks.setWordMask(word, bNoun.Or(bGenderF).Bits());
    EXPECT_EQ(form->Type.Bits(), bNoun.Or(bGenderF).Bits());
    // A tense does not go with a noun and is dropped, and a noun without gender becomes masculine.
    EXPECT_EQ(hooks.normaliseWordMask(bNoun.Or(bPresentInd).Bits()), bNoun.Or(bGenderM).Bits());
    CONCEPT* plain = Concept(&m.memory, "plain");
    EXPECT_EQ(hooks.getWordMask(plain), 0u);
    // This concept has no word form to take the mask; the call only has to return.
    hooks.setWordMask(plain, 1);
}

TEST(LexiconHooks, RemovedAndInstalledAgain)
{
    RemoveLexiconHooks();
    // Read into one value while the tables are empty; the check waits until they are filled again.
    const bool emptied = !GetDumpLexiconHooks()->parseSnippet && !GetWordFormHooks().formDestroyed &&
                         !GetMemoryServices().initConjugation && !MemoryFix::GetMemoryFixLexiconHooks().text &&
                         !GetTableImportHooks().getWordMask;
    InstallLexiconHooks();
    // Installing twice in a row must leave the same working tables as once.
    InstallLexiconHooks();
    EXPECT_TRUE(emptied);
    EXPECT_NE(GetDumpLexiconHooks()->writeForm, nullptr);
    EXPECT_NE(GetWordFormHooks().setRootParent, nullptr);
    EXPECT_NE(GetMemoryServices().initConjugation, nullptr);
    EXPECT_NE(StaticType(ST_ASSOCIATION)->dumpReadHook, nullptr);
}
