// Tests of word pieces: their fields from a text (ids of the text as given,
// lowered text and key, letters), their entry (index by length, id, table
// key, named cluster), the searches of a piece inside a word, their removal,
// and the roots' parents and infinitives.
#include "lexicon_fixture.h"

#include "core/crc32.h"
#include "memory/model/concept.h"
#include "memory/model/element_create.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives the key the lookups expect: the CRC of the exact bytes, with no case folding, so Id("Re")
// and Id("re") are different keys. Passing lowered text here would make the capitalised lookups
// below fail.
uint32_t Id(const char* text)
{
    return Crc32(text, -1, 0);
}

// Builds the expected letter mask, bit 0 for 'a' up to bit 25 for 'z'. Order and repeats make no
// difference: "er" and "re" both give bits 4 and 17, 0x20010. The argument must hold lowercase a
// to z, since another character would shift by a wrong amount.
uint32_t LettersOf(const char* letters)
{
    uint32_t mask = 0;
    for (const char* p = letters; *p; ++p)
        mask |= 1u << (*p - 'a');
    return mask;
}

} // namespace

TEST(WordPieces, FieldsFromTheTextAsGiven)
{
    LEXICON_MEMORY m;
    // The capital matters: it makes the id of the given text differ from that of the lowered one,
    // so the checks below can tell which of the two the table uses.
    WORD_PREFIX* prefix = m.Prefix("Re");
    ASSERT_NE(prefix, nullptr);
    EXPECT_EQ(prefix->nKind, WORD_SNIPPET::kPrefix);
    EXPECT_STREQ(prefix->szText, "re");
    EXPECT_STREQ(prefix->szKey, "re");
    EXPECT_EQ(prefix->nLen, 2);
    EXPECT_EQ(prefix->uTextId, Id("Re"));
    EXPECT_EQ(prefix->uLetters, LettersOf("er"));
    EXPECT_EQ(LEXICON::FindSnippetByKey(&m.memory, Id("re"), WORD_SNIPPET::kPrefix), nullptr)
        << "found by the text as given, not the lowered one";
    EXPECT_EQ(LEXICON::FindSnippetByKey(&m.memory, Id("Re"), WORD_SNIPPET::kPrefix), prefix);
    // The key table is split by kind, so the same text id under kRoot finds nothing. A kind
    // outside the known range, 7 here or -1 below, gives null rather than reading past the tables.
    EXPECT_EQ(LEXICON::FindSnippetByKey(&m.memory, Id("Re"), WORD_SNIPPET::kRoot), nullptr) << "another kind";
    EXPECT_EQ(LEXICON::FindSnippetByKey(&m.memory, Id("Re"), 7), nullptr) << "no such kind";
    EXPECT_EQ(LEXICON::FindSnippetById(&m.memory, prefix->id, WORD_SNIPPET::kPrefix), prefix);
    EXPECT_EQ(LEXICON::FindSnippetById(&m.memory, prefix->id, -1), nullptr);
    // Its own cluster, named with the text as given.
    ASSERT_NE(prefix->cluster, nullptr);
    EXPECT_STREQ(prefix->cluster->name.c_str(), "Re");
    EXPECT_TRUE(prefix->cluster->HasSavedName());
    EXPECT_GE(prefix->cluster->clusterId, 0);
}

TEST(WordPieces, AccentedTextsFoldInTheKeyOnly)
{
    LEXICON_MEMORY m;
    // The bytes are single-byte accented letters. The 't' is not a hexadecimal digit, so it ends
    // the first escape and stands as a letter of its own.
    WORD_SUFFIX* suffix = m.Suffix("\xC9t\xE9", bVerb);
    ASSERT_NE(suffix, nullptr);
    EXPECT_STREQ(suffix->szText, "\xC9t\xE9") << "only A-Z are lowered";
    EXPECT_STREQ(suffix->szKey, "ete");
    // The mask comes from the folded key "ete", not from szText, whose accented bytes have no bit
    // among the 26 letters. The repeated e sets one bit.
    EXPECT_EQ(suffix->uLetters, LettersOf("et"));
    EXPECT_EQ(suffix->Type.Bits(), bVerb.Bits());
}

TEST(WordPieces, TextsOverFifteenCharactersAreRefused)
{
    LEXICON_MEMORY m;
    EXPECT_NE(m.Root("abcdefghijklmno"), nullptr) << "15 characters";
    EXPECT_EQ(m.Root("abcdefghijklmnop"), nullptr) << "16 characters";
    // The refused 16-character root leaves no element behind: the count covers just the
    // 15-character one created before it.
    EXPECT_EQ(m.Count(ST_WORD_ROOT), 1);
    WORD_ROOT* root = m.Root("court");
    // SetText reports the refusal by returning false, and the old text must still be whole
    // afterwards, so the length has to be checked before anything is written.
    EXPECT_FALSE(root->SetText("abcdefghijklmnop"));
    EXPECT_STREQ(root->szText, "court") << "a refused text changes nothing";
}

TEST(WordPieces, TheIndexMakesTheBucketsUpToTheLength)
{
    LEXICON_MEMORY m;
    WORD_INDEX* index = &m.memory.wordIndexes[WORD_SNIPPET::kRoot];
    // The index starts without buckets; the first piece filed makes them.
    EXPECT_EQ(index->buckets.count, 0);
    WORD_ROOT* root = m.Root("lance");
    // The length is used directly as the bucket number, so a five-letter root needs buckets 0 to
    // 5, six in all. The shorter ones exist but stay empty, and code that walks the buckets must
    // accept that.
    ASSERT_EQ(index->buckets.count, 6);
    for (int32_t n = 0; n < 5; ++n)
        EXPECT_EQ(index->buckets[n].count, 0) << "bucket " << n;
    ASSERT_EQ(index->buckets[5].count, 1);
    EXPECT_EQ(index->buckets[5][0], root);
    EXPECT_EQ(WORD_SNIPPET::GetIndex(root), index);
    // A shorter piece makes no bucket; the others are kept.
    m.Root("ab");
    EXPECT_EQ(index->buckets.count, 6);
    EXPECT_EQ(index->buckets[2].count, 1);
    // Each kind has its index.
    m.Suffix("er");
    // "er" has two letters, so the suffix index gets buckets 0 to 2, while the prefix index, with
    // no piece created, still has none.
    EXPECT_EQ(m.memory.wordIndexes[WORD_SNIPPET::kSuffix].buckets.count, 3);
    EXPECT_EQ(m.memory.wordIndexes[WORD_SNIPPET::kPrefix].buckets.count, 0);
}

TEST(WordPieces, RemovedPiecesLeaveIndexAndKey)
{
    LEXICON_MEMORY m;
    WORD_SUFFIX* a = m.Suffix("ons");
    WORD_SUFFIX* b = m.Suffix("ent");
    // A null text is accepted, unlike one that is too long: the piece exists with length 0 and is
    // filed in bucket 0.
    WORD_SUFFIX* empty = WORD_SUFFIX::Create(&m.memory, nullptr, {}, -1);
    ASSERT_TRUE(a && b && empty);
    EXPECT_EQ(empty->nLen, 0);
    EXPECT_EQ(empty->cluster, nullptr) << "no text, no name";
    // Held by reference, so the counts read after each Destroy show the index as it is then and
    // not as it was here.
    const DYN_ARRAY<DYN_ARRAY<WORD_SNIPPET*>>& buckets = m.memory.wordIndexes[WORD_SNIPPET::kSuffix].buckets;
    EXPECT_EQ(buckets[0].count, 1);
    // "ons" and "ent" share bucket 3, so this removal has to take out the right entry and close
    // the gap, leaving b at position 0. The pointer a must not be used after this call.
    WORD_SNIPPET::Destroy(a);
    EXPECT_EQ(buckets[3].count, 1);
    EXPECT_EQ(buckets[3][0], b);
    EXPECT_EQ(LEXICON::FindSnippetByKey(&m.memory, Id("ons"), WORD_SNIPPET::kSuffix), nullptr);
    EXPECT_EQ(LEXICON::FindSnippetByKey(&m.memory, Id("ent"), WORD_SNIPPET::kSuffix), b);
    WORD_SNIPPET::Destroy(empty);
    EXPECT_EQ(buckets[0].count, 0) << "a piece without text leaves bucket 0 too";
    // Three suffixes were created and two destroyed, so the elements themselves are gone from
    // memory and not just unfiled from the index.
    EXPECT_EQ(m.Count(ST_WORD_SUFFIX), 1);
}

TEST(WordPieces, RenameMovesThePieceToItsNewTextOnly)
{
    LEXICON_MEMORY m;
    WORD_ROOT* root = m.Root("zorgl", bNoun);
    // This prefix is used at the end of the test, where the root takes the same text.
    ASSERT_NE(m.Prefix("re"), nullptr);
    ASSERT_NE(root, nullptr);
    const DYN_ARRAY<DYN_ARRAY<WORD_SNIPPET*>>& buckets = m.memory.wordIndexes[WORD_SNIPPET::kRoot].buckets;
    // A rename has to touch everything derived from the text: lowered text, key, length, text id
    // and letter mask, then the bucket and the key table. Missing one would leave the piece
    // findable under the old text or unfindable under the new one.
    ASSERT_TRUE(WORD_SNIPPET::Rename(root, "Plouffe"));
    EXPECT_STREQ(root->szText, "plouffe");
    EXPECT_STREQ(root->szKey, "plouffe");
    EXPECT_EQ(root->nLen, 7);
    EXPECT_EQ(root->uTextId, Id("Plouffe"));
    // "plouffe" has two f's but the mask holds one bit per letter, so "ploufe" gives the same
    // value.
    EXPECT_EQ(root->uLetters, LettersOf("ploufe"));
    EXPECT_EQ(buckets[5].count, 0) << "the old length's bucket is left";
    ASSERT_EQ(buckets[7].count, 1);
    EXPECT_EQ(buckets[7][0], root);
    EXPECT_EQ(LEXICON::FindSnippetByKey(&m.memory, Id("zorgl"), WORD_SNIPPET::kRoot), nullptr);
    EXPECT_EQ(LEXICON::FindSnippetByKey(&m.memory, Id("Plouffe"), WORD_SNIPPET::kRoot), root);

    // Analysis finds the piece under its new text, and no longer under the old one.
    const int32_t roots = m.Count(ST_WORD_ROOT);
    WORD_ANALYSIS_t renamed;
    ASSERT_NE(WORD_ANALYSIS_t::Analyse(&renamed, &m.memory, "plouffe", 0), nullptr);
    EXPECT_EQ(renamed.pRoot, root);
    EXPECT_EQ(m.Count(ST_WORD_ROOT), roots);
    WORD_ANALYSIS_t old;
    // The result of this call is left unchecked: whatever the analysis makes of "zorgl", the one
    // requirement is that it does not come back to the renamed root.
    WORD_ANALYSIS_t::Analyse(&old, &m.memory, "zorgl", 0);
    EXPECT_NE(old.pRoot, root);

    // A text another kind has is free for this kind.
    EXPECT_TRUE(WORD_SNIPPET::Rename(root, "re"));
    EXPECT_EQ(LEXICON::FindSnippetByKey(&m.memory, Id("re"), WORD_SNIPPET::kRoot), root);
}

TEST(WordPieces, RefusedRenamesChangeNothing)
{
    struct CASE {
        const char* name;
        const char* text;
    };
    const CASE cases[] = {
        {"a text another root has", "lanc"},
        {"the piece's own text", "chant"},
        {"an empty text", ""},
        {"a text over fifteen characters", "abcdefghijklmnop"},
        {"no text", nullptr},
    };
    for (const CASE& c : cases) {
        // A fresh memory per case, so a rename that wrongly went through could not disturb the
        // cases after it.
        LEXICON_MEMORY m;
        WORD_ROOT* root = m.Root("chant", bVerb);
        WORD_ROOT* other = m.Root("lanc", bVerb);
        ASSERT_TRUE(root && other);
        EXPECT_FALSE(WORD_SNIPPET::Rename(root, c.text)) << c.name;
        EXPECT_STREQ(root->szText, "chant") << c.name;
        EXPECT_EQ(root->uTextId, Id("chant")) << c.name;
        // "chant" has five letters and "lanc" four, so the root is alone in bucket 5 and must
        // still be its first entry.
        EXPECT_EQ(m.memory.wordIndexes[WORD_SNIPPET::kRoot].buckets[5][0], root) << c.name;
        EXPECT_EQ(LEXICON::FindSnippetByKey(&m.memory, Id("chant"), WORD_SNIPPET::kRoot), root) << c.name;
        // The other root's key is checked too, because a refused rename to "lanc" could otherwise
        // have overwritten its entry in the table.
        EXPECT_EQ(LEXICON::FindSnippetByKey(&m.memory, Id("lanc"), WORD_SNIPPET::kRoot), other) << c.name;
    }
}

TEST(WordPieces, ARootIsCastFromItselfOrItsCluster)
{
    LEXICON_MEMORY m;
    WORD_ROOT* root = m.Root("chant", bVerb);
    WORD_PREFIX* prefix = m.Prefix("re");
    CONCEPT* withRoot = m.memory.CreateConcept(nullptr, "test root holder", 0, 1.0f);
    CONCEPT* without = m.memory.CreateConcept(nullptr, "test no root", 0, 1.0f);
    ASSERT_TRUE(root && prefix && withRoot && without);
    // Attaching puts the root in the concept's cluster, which is how Cast reaches it from the
    // concept. The second concept gets no such link and so gives null.
    INTERFACEABLE::Attach(withRoot, root, 0);
    struct CASE {
        const char* name;
        INTERFACEABLE* element;
        WORD_ROOT* expected;
    };
    const CASE cases[] = {
        {"the root", root, root},
        {"a concept of the root's cluster", withRoot, root},
        {"a concept without root", without, nullptr},
        {"a prefix", prefix, nullptr},
        {"nothing", nullptr, nullptr},
    };
    // Cast is expected to accept a null element and to refuse a prefix, although prefixes and
    // roots are both word pieces, so callers can pass any element and test the result.
    for (const CASE& c : cases)
        EXPECT_EQ(WORD_ROOT::Cast(c.element), c.expected) << c.name;
}

TEST(WordPieces, RequestedIdsAndTheirClashes)
{
    LEXICON_MEMORY m;
    WORD_ROOT* first = WORD_ROOT::Create(&m.memory, "chant", {}, 40);
    // The id passed to Create is a request. Asking for 40 twice still creates the second root,
    // under another id, so a caller that needs the id must read it back from the piece.
    WORD_ROOT* clash = WORD_ROOT::Create(&m.memory, "lanc", {}, 40);
    ASSERT_TRUE(first && clash);
    EXPECT_EQ(first->id, 40);
    EXPECT_NE(clash->id, 40) << "a taken id gives the next free one";
    EXPECT_EQ(LEXICON::FindSnippetById(&m.memory, 40, WORD_SNIPPET::kRoot), first);
}

TEST(WordPieces, ClearEmptiesTheTextFields)
{
    LEXICON_MEMORY m;
    WORD_ROOT* root = m.Root("chant", bVerb);
    root->Clear();
    // Clear also resets the kind to kUnfiled, so code that picks an index by nKind has to handle
    // that value.
    EXPECT_EQ(root->nKind, WORD_SNIPPET::kUnfiled);
    EXPECT_STREQ(root->szText, "");
    EXPECT_EQ(root->nLen, 0);
    EXPECT_EQ(root->uTextId, 0u);
}

//-------------------------------------------------------------------------
// Searches inside a word
//-------------------------------------------------------------------------

TEST(PieceSearch, RootsPrefixesAndTheLetterTest)
{
    LEXICON_MEMORY m;
    WORD_ROOT* lanc = m.Root("lanc");
    WORD_PREFIX* re = m.Prefix("re");
    WORD_PREFIX* dis = m.Prefix("dis");
    const WORD_KEY key("relancer");
    PIECE_MATCH match;
    // On success the search returns the record it was given, filled in. In "relancer" the root
    // "lanc" takes positions 2 to 5, and end is the position after the last letter, hence 6.
    ASSERT_EQ(MatchRootInWord(lanc, &key, &match, 0), &match);
    EXPECT_EQ(match.start, 2);
    EXPECT_EQ(match.end, 6);
    EXPECT_EQ(match.piece, lanc);
    PIECE_MATCH prefixMatch;
    // The last argument is where the prefix must stop. With the root starting at 2, "re" fits
    // exactly, ending at 2; with the limit 1 used at the end of this test it no longer fits.
    ASSERT_EQ(MatchPrefixInWord(re, &key, &prefixMatch, match.start), &prefixMatch);
    EXPECT_EQ(prefixMatch.start, 0);
    EXPECT_EQ(prefixMatch.end, 2);
    // "dis" shares no letter with "relancer": refused before any comparison,
    // and the record is cleared.
    prefixMatch.start = 9;
    EXPECT_EQ(MatchPrefixInWord(dis, &key, &prefixMatch, match.start), nullptr);
    EXPECT_EQ(prefixMatch.start, 0);
    EXPECT_EQ(prefixMatch.piece, nullptr);
    // A prefix only within its window.
    EXPECT_EQ(MatchPrefixInWord(re, &key, &prefixMatch, 1), nullptr);
}

// With trim 1 the root is searched without its last letter, and the word must then go on with
// something other than that letter. In "romans", "man" is found at 2 to 5 and followed by s, not
// g, so it matches; "ma" is too short to hold the three letters.
TEST(PieceSearch, TrimOneMatchesOnlyWhereTheLastLetterDiffers)
{
    LEXICON_MEMORY m;
    WORD_ROOT* root = m.Root("mang");
    struct {
        const char* word;
        int32_t trim;
        bool found;
        int32_t start;
        int32_t end;
    } cases[] = {
        {"mangeons", 0, true, 0, 4},
        {"mangeons", 1, false, 0, 0}, // all four letters match: not the trimmed root
        {"manions", 1, true, 0, 3},   // man + i: three letters, then a difference
        {"romans", 1, true, 2, 5},
        {"ma", 1, false, 0, 0},
    };
    for (const auto& c : cases) {
        const WORD_KEY key(c.word);
        PIECE_MATCH match;
        PIECE_MATCH* found = MatchRootInWord(root, &key, &match, c.trim);
        EXPECT_EQ(found != nullptr, c.found) << c.word << " trim " << c.trim;
        // The positions in the table mean something just for the cases expected to match, so they
        // are compared when both sides agree on a match.
        if (found && c.found) {
            EXPECT_EQ(match.start, c.start) << c.word;
            EXPECT_EQ(match.end, c.end) << c.word;
            EXPECT_EQ(match.Trim(), c.trim) << c.word;
        }
    }
}

// The suffix must cover what follows the root once the endings are set aside. "chatons" leaves
// "ons" after "chat"; without the plural s that is "on". "chatones" leaves "ones", and dropping s
// and then e gives "on" again, with both marks set.
TEST(PieceSearch, SuffixesSetThePluralAndFeminineAside)
{
    LEXICON_MEMORY m;
    WORD_ROOT* chat = m.Root("chat", bNoun);
    WORD_ROOT* chant = m.Root("chant", bVerb);
    WORD_SUFFIX* on = m.Suffix("on", bNoun);
    WORD_SUFFIX* ons = m.Suffix("ons", bVerb);
    WORD_SUFFIX* t = m.Suffix("t", bVerb);
    struct {
        const char* name;
        const char* word;
        WORD_ROOT* root;
        WORD_SUFFIX* suffix;
        bool found;
        uint8_t marks;
    } cases[] = {
        {"plural s set aside", "chatons", chat, on, true, PIECE_MATCH::kPluralSetAside},
        {"plural and feminine", "chatones", chat, on, true,
         PIECE_MATCH::kPluralSetAside | PIECE_MATCH::kFeminineSetAside},
        {"a suffix ending in s keeps it", "chantons", chant, ons, true, 0},
        {"verb root and verb suffix set nothing aside", "chantes", chant, t, false, 0},
        {"nothing after the root", "chats", chat, on, false, 0},
    };
    for (const auto& c : cases) {
        const WORD_KEY key(c.word);
        // The root is matched first because the suffix search takes its starting point from this
        // record: a suffix begins exactly where the root ends, at 4 for "chat".
        PIECE_MATCH rootMatch;
        ASSERT_NE(MatchRootInWord(c.root, &key, &rootMatch, 0), nullptr) << c.name;
        PIECE_MATCH match;
        PIECE_MATCH* found = MatchSuffixInWord(c.suffix, &key, &match, &rootMatch);
        EXPECT_EQ(found != nullptr, c.found) << c.name;
        if (found) {
            // The mask keeps the two low bits, which hold the plural and feminine marks, so other
            // flags in the record do not affect the comparison.
            EXPECT_EQ(match.flags & 0x3, c.marks) << c.name;
            EXPECT_EQ(match.start, rootMatch.end) << c.name;
            EXPECT_EQ(match.piece, c.suffix) << c.name;
        }
    }
}

TEST(PieceSearch, LengthBoundsFollowTheRootAndTheBuckets)
{
    LEXICON_MEMORY m;
    WORD_ROOT* lanc = m.Root("lanc");
    m.Prefix("re");
    m.Suffix("erions");
    const WORD_KEY key("relancer");
    PIECE_MATCH match;
    ASSERT_NE(MatchRootInWord(lanc, &key, &match, 0), nullptr);
    // Both bounds are exclusive, ready for a loop of the form n < bound, and are the smaller of
    // the room in the word plus one and the number of buckets. For suffixes, the word has 8
    // letters and the root ends at 6, so 2 + 1 = 3, well under the 7 buckets made by "erions".
    EXPECT_EQ(LEXICON::PrefixLengthBound(&match, &key), 3) << "the root starts at 2: lengths 0 to 2";
    EXPECT_EQ(LEXICON::SuffixLengthBound(&match, &key), 3) << "two letters after the root";
    // A root further in: the prefix buckets bound the lengths.
    WORD_ROOT* sider = m.Root("sider");
    const WORD_KEY longer("reconsiderer");
    ASSERT_NE(MatchRootInWord(sider, &longer, &match, 0), nullptr);
    EXPECT_EQ(match.start, 5);
    // The root's start alone would allow 5 + 1 = 6, but the longest prefix is "re", which made 3
    // buckets. A larger bound would index past the last bucket.
    EXPECT_EQ(LEXICON::PrefixLengthBound(&match, &longer), 3);
    EXPECT_EQ(LEXICON::SuffixLengthBound(&match, &longer), 3);
}

//-------------------------------------------------------------------------
// Roots: destruction, parents and infinitives
//-------------------------------------------------------------------------

TEST(WordRoots, DestroyingARootTakesItsFormsAndFreesItsFamily)
{
    LEXICON_MEMORY m;
    WORD_ROOT* parent = m.Root("pouv", bVerb);
    WORD_ROOT* root = m.Root("peu", bVerb);
    WORD_ROOT* child = m.Root("peuv", bVerb);
    // SetParent takes the parent first. The chain is pouv, then peu, then peuv, so the root
    // destroyed below has links on both sides to undo.
    WORD_ROOT::SetParent(parent, root);
    WORD_ROOT::SetParent(root, child);
    ASSOCIATION* a = m.Form("peux", nullptr, root, nullptr, bVerb);
    ASSOCIATION* b = m.Form("peut", nullptr, root, nullptr, bVerb);
    ASSOCIATION* other = m.Form("pouvoir", nullptr, parent, nullptr, bVerb.Or(bInfinitive));
    // Link takes the source first and the target second: this adds a to the targets of other, a
    // pointer that would dangle if destroying a did not remove it.
    ASSOCIATION::Link(other, a);
    ASSERT_EQ(m.Count(ST_ASSOCIATION), 3);
    WORD_SNIPPET::Destroy(root);
    EXPECT_EQ(m.Count(ST_ASSOCIATION), 1) << "its forms went with it";
    EXPECT_EQ(other->aTargets.count, 0) << "and left their neighbours";
    // The child is left without a parent; it is not handed on to the destroyed root's own parent.
    EXPECT_EQ(child->pParent, nullptr) << "a derived root keeps no pointer to it";
    EXPECT_EQ(parent->aDerived.count, 0) << "and it left its parent's list";
    (void)b;
}

TEST(WordRoots, SetParentKeepsTheDerivedListsExact)
{
    LEXICON_MEMORY m;
    WORD_ROOT* first = m.Root("ven", bVerb.Or(bGroup3));
    WORD_ROOT* second = m.Root("vien", bVerb);
    WORD_ROOT* root = m.Root("vienn", bNoun);
    WORD_ROOT::SetParent(first, root);
    // The repeated call is deliberate: setting the same parent again must not add a second entry
    // to aDerived, or a later removal could leave a stale one.
    WORD_ROOT::SetParent(first, root);
    EXPECT_EQ(first->aDerived.count, 1) << "once";
    EXPECT_TRUE(root->Type.Shares(bGroup3)) << "the parent's verb group";
    EXPECT_FALSE(root->Type.Shares(bVerb)) << "nothing else";
    // Changing parents has to update three places together: the child's pParent, the old parent's
    // list and the new parent's list.
    WORD_ROOT::SetParent(second, root);
    EXPECT_EQ(root->pParent, second);
    EXPECT_EQ(first->aDerived.count, 0) << "the former parent's list";
    EXPECT_EQ(second->aDerived.count, 1);
}

// The cursor is the caller's place in the walk: it starts at 0 and is passed unchanged from call
// to call until null comes back.
TEST(WordRoots, NextInfinitiveWalksTheFormsThenTheParents)
{
    LEXICON_MEMORY m;
    const WORD_FLAGS_t verb = bVerb;
    const WORD_FLAGS_t infinitive = bVerb.Or(bInfinitive);
    WORD_ROOT* lone = m.Root("seul");
    m.Form("seul", nullptr, lone, nullptr, bNoun);
    int32_t cursor = 0;
    EXPECT_EQ(WORD_ROOT::NextInfinitive(lone, &cursor), nullptr) << "no verb form, no parent";

    WORD_ROOT* parent = m.Root("ven");
    WORD_ROOT* root = m.Root("vien");
    WORD_ROOT::SetParent(parent, root);
    ASSOCIATION* venir = m.Form("venir", nullptr, parent, nullptr, infinitive);
    ASSOCIATION* venu = m.Form("venu", nullptr, parent, nullptr, verb);
    ASSOCIATION::Link(venir, venu);
    m.Form("viennois", nullptr, root, nullptr, bNoun);
    cursor = 0;
    EXPECT_EQ(WORD_ROOT::NextInfinitive(root, &cursor), venir) << "the parent's first form";
    // Positions run on from the root's forms to its parent's: viennois is 0, venir 1 and venu 2.
    // The noun was passed over, venir returned, and the cursor now stands on venu.
    EXPECT_EQ(cursor, 2);
    // The same infinitive can come back more than once, here through a second form, so a caller
    // that wants distinct results has to drop the repeats itself.
    EXPECT_EQ(WORD_ROOT::NextInfinitive(root, &cursor), venir) << "through venu's source";
    EXPECT_EQ(WORD_ROOT::NextInfinitive(root, &cursor), nullptr);

    // A verb form whose sources reach no infinitive ends the walk.
    WORD_ROOT* stuck = m.Root("tomb");
    m.Form("tombe", nullptr, stuck, nullptr, verb);
    m.Form("tomber", nullptr, stuck, nullptr, infinitive);
    cursor = 0;
    EXPECT_EQ(WORD_ROOT::NextInfinitive(stuck, &cursor), nullptr);
}

TEST(WordRoots, CyclesEndTheWalks)
{
    LEXICON_MEMORY m;
    WORD_ROOT* a = m.Root("aa");
    WORD_ROOT* b = m.Root("bb");
    WORD_ROOT::SetParent(a, b);
    WORD_ROOT::SetParent(b, a); // a cycle of parents, as a damaged dump may hold
    int32_t cursor = 0;
    // The roots have no forms yet, so the walk can do nothing but follow parents, from a to b and
    // back to a. It must notice this and return null instead of looping forever.
    EXPECT_EQ(WORD_ROOT::NextInfinitive(a, &cursor), nullptr);

    // Verb sources that come back on themselves.
    ASSOCIATION* x = m.Form("aax", nullptr, a, nullptr, bVerb);
    ASSOCIATION* y = m.Form("aay", nullptr, a, nullptr, bVerb);
    ASSOCIATION::Link(x, y);
    ASSOCIATION::Link(y, x);
    // The search goes from x to its source y and back to x, which it must recognise as already
    // visited.
    EXPECT_EQ(ASSOCIATION::FindInfinitive(x), nullptr);
    ASSOCIATION* z = m.Form("aaz", nullptr, a, nullptr, bVerb.Or(bInfinitive));
    // Now y has two sources, x and z. Meeting the visited x must end just that branch, so that z
    // is still tried.
    ASSOCIATION::Link(z, y);
    EXPECT_EQ(ASSOCIATION::FindInfinitive(x), z) << "depth first through y";
}

TEST(WordRoots, NonVerbSourcesAreNotEntered)
{
    LEXICON_MEMORY m;
    WORD_ROOT* root = m.Root("chant");
    ASSOCIATION* form = m.Form("chantons", nullptr, root, nullptr, bVerb);
    ASSOCIATION* noun = m.Form("chant", nullptr, root, nullptr, bNoun);
    ASSOCIATION* infinitive = m.Form("chanter", nullptr, root, nullptr, bNoun.Or(bInfinitive));
    // The chain runs from infinitive to noun to form. Searching back from form meets noun first,
    // and since that lacks bVerb the search stops there, one step short of the infinitive.
    ASSOCIATION::Link(noun, form);
    ASSOCIATION::Link(infinitive, noun);
    EXPECT_EQ(ASSOCIATION::FindInfinitive(form), nullptr);
    // The starting form is tested for bInfinitive before anything else, so it is returned even
    // though it carries no bVerb and has no sources.
    EXPECT_EQ(ASSOCIATION::FindInfinitive(infinitive), infinitive) << "the form itself";
    EXPECT_EQ(ASSOCIATION::FindInfinitive(nullptr), nullptr);
}
