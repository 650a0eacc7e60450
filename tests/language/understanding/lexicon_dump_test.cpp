// Tests of the lexicon's dump records: the pieces' "Sni" records and cluster
// fields byte for byte, the word forms' fields with their source list, the
// word types' masks, fields read in any order, records the reader passes
// over, and a lexicon that comes back whole: the same bytes after a save and
// a load, links to accented sources, forms without word concept, parents and
// affix concepts.
#include "lexicon_fixture.h"

#include "core/crc32.h"
#include "core/json_reader.h"
#include "language/understanding/lexicon_dump.h"
#include "language/understanding/lexicon_hooks.h"
#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/dump_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Builds small lexicons in a locked memory and checks either the exact dump text they give or what
// comes back when that text is read. The record tests look at single records through PieceRecord,
// FormFields and WriteDumpFields, with ids set by hand so that the expected bytes can be spelled
// out. The round-trip tests go through DumpText and LoadText, from SAMPLE_LEXICON or from sections
// wrapped by DumpWith, and load into a second memory so that nothing found there can come from the
// first. Loading pieces and forms needs the lexicon's hooks, which the last test takes out and
// puts back.
std::string PieceRecord(WORD_SNIPPET* piece)
{
    DUMP_RECORD record;
    WORD_SNIPPET::FormatDump(piece, &record);
    return record.c_str();
}

std::string FormFields(ASSOCIATION* form)
{
    char buffer[1024];
    const int32_t n = LEXICON::WriteFormFields(form, buffer, sizeof buffer);
    // A negative count means the fields did not fit. It becomes a text that no record can equal,
    // so the comparison fails readably instead of turning -1 into a huge size_t.
    return n < 0 ? "<no room>" : std::string(buffer, static_cast<size_t>(n));
}

// The cast to unsigned comes after the widening to 64 bits, so a negative value is coded as its
// sign-extended form: -1 is coded as 2^64 - 1.
std::string Base91(int64_t value)
{
    char buffer[kDumpValueMax];
    DumpWriteBase91(buffer, static_cast<uint64_t>(value));
    return buffer;
}

// An integer value as the dump writes it: decimal up to 99999, else the code.
std::string Int(int64_t value)
{
    // The comparison is unsigned on purpose: a negative value becomes a huge one and takes the
    // code, not a decimal with a minus sign. 99999 gives "99999", 100000 already gives the code.
    return static_cast<uint64_t>(value) <= 99999 ? std::to_string(value) : Base91(value);
}

// A concept with a registered id and a name.
// The dump text with one section's records replaced.
std::string DumpWith(const std::string& sni, const std::string& clu)
{
    // The records bring their own separators: a caller ends each one with a comma, or passes ""
    // for an empty section.
    return "{Cfg:[],\nMemU:[],\nSni:[" + sni + "],\nCon:[],\nRel:[],\nClu:[" + clu + "],\n}";
}

} // namespace

TEST(LexiconDumpRecords, PieceRecordsByteForByte)
{
    LEXICON_MEMORY m;
    WORD_PREFIX* en = WORD_PREFIX::Create(&m.memory, "en", {}, 66);
    ASSERT_NE(en, nullptr);
    EXPECT_EQ(PieceRecord(en), "{T:1,I:66,s:\"en\"}") << "no mask, no field";

    WORD_SUFFIX* eur = WORD_SUFFIX::Create(&m.memory, "eur", bNoun.Or(bGenderM), 7);
    *eur->aConcepts.Push() = Concept(&m.memory, "a");
    *eur->aConcepts.Push() = Concept(&m.memory, "b");
    // The c list names a concept by the name id of its cluster, not by the concept's own id, so
    // these two are set to values the expected text can show.
    eur->aConcepts[0]->cluster->nameId = 12;
    eur->aConcepts[1]->cluster->nameId = 34;
    EXPECT_EQ(PieceRecord(eur), "{T:2,I:7,s:\"eur\",ST:" + Base91(static_cast<int64_t>(bNoun.Or(bGenderM).Bits())) +
                                    ",c:[12,34,]}");

    WORD_ROOT* parent = WORD_ROOT::Create(&m.memory, "ven", bVerb, 3);
    WORD_ROOT* root = WORD_ROOT::Create(&m.memory, "vien", bVerb, 4);
    // The parent comes first, the derived root second. Only the derived root's record is checked
    // below, since it is the one that carries the link, as po.
    WORD_ROOT::SetParent(parent, root);
    // The po field holds the parent's text id, not its piece id 3; 5 stands in for the checksum to
    // keep the expected text short.
    parent->uTextId = 5;
    EXPECT_EQ(PieceRecord(root), "{T:0,I:4,s:\"vien\",ST:2,po:5}");
    parent->uTextId = 0x80000001u;
    // 0x80000001 read as int32_t is -2147483647; widened to 64 bits it is 0xFFFFFFFF80000001, and
    // that is the value coded. A reader has to cut it back to 32 bits to get the text id.
    EXPECT_EQ(PieceRecord(root), "{T:0,I:4,s:\"vien\",ST:2,po:" + Base91(static_cast<int32_t>(0x80000001u)) + "}")
        << "a text id with its top bit set is written as a negative number";
    // Undoes the hand-set values: this is the id that the text "ven" gives.
    parent->uTextId = Crc32("ven", -1, 0);

    // A piece without text is bare: it names its update record.
    WORD_ROOT* bare = WORD_ROOT::Create(&m.memory, nullptr, {}, 9);
    // The update record's id is not chosen by the test, so the expected text takes it from the
    // piece and lets Int pick decimal or code.
    EXPECT_EQ(PieceRecord(bare), "{T:0,I:9,s:\"\",U:" + Int(bare->currentUpdate->id) + "}");
}

TEST(LexiconDumpRecords, ClusterFieldsOfPiecesFormsAndTypes)
{
    LEXICON_MEMORY m;
    WORD_PREFIX* re = WORD_PREFIX::Create(&m.memory, "re", {}, 2);
    WORD_ROOT* lanc = WORD_ROOT::Create(&m.memory, "lanc", bVerb, 5);
    WORD_SUFFIX* er = WORD_SUFFIX::Create(&m.memory, "er", bVerb, 8);
    char buffer[128];
    // The same key means two things: in a piece's cluster fields ST is the kind (0 for a root, 2
    // for a suffix), while in its "Sni" record ST is the mask and the kind is T.
    ASSERT_GT(lanc->WriteDumpFields(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "ST:0,Id:5,");
    // The fields take 10 characters and the buffer has 8. The writer answers -1 and not a length,
    // so a caller must test the sign before using the count.
    EXPECT_EQ(lanc->WriteDumpFields(buffer, 8), -1) << "no room: the writer asks for more";

    ASSOCIATION* relancer = m.Form("relancer", re, lanc, er, bVerb.Or(bInfinitive));
    EXPECT_EQ(FormFields(relancer), "P:2,R:5,S:8,t:" + Base91(static_cast<int64_t>(bVerb.Or(bInfinitive).Bits())) +
                                        ",W:\"relancer\",");
    ASSOCIATION* relance = m.Form("relance", re, lanc, nullptr, bNoun.Or(bGenderF), "e");
    // The source comes first, the target second: relance gets relancer in its source list, and
    // only the target's record carries the O field.
    ASSOCIATION::Link(relancer, relance);
    EXPECT_EQ(FormFields(relance), "P:2,R:5,i:\"e\",t:" + Int(static_cast<int64_t>(relance->Type.Bits())) +
                                       ",W:\"relance\",,O:[" + Int(relancer->uTextId) + "]")
        << "a prefix, no suffix, one source: P R i t W, then the source's text id after a second comma";
    ASSOCIATION* lone = m.Form("lanc", nullptr, lanc, nullptr, bNoun);
    EXPECT_EQ(FormFields(lone), "R:5,t:" + Int(static_cast<int64_t>(lone->Type.Bits())) + ",W:\"lanc\",")
        << "no source, no list";
    EXPECT_EQ(relance->WriteDumpFields(buffer, 16), -1);

    // The mask needs 33 bits, so a writer or a cast that kept only 32 would give another code.
    WORD_TYPE* type = WORD_TYPE::Create(&m.memory, WORD_FLAGS_t::FromBits(0x123456789ull));
    ASSERT_GT(type->WriteDumpFields(buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), "Bf:" + Base91(0x123456789ll) + ",");
}

TEST(LexiconDumpRecords, FieldsAreReadInAnyOrder)
{
    LEXICON_MEMORY m;
    WORD_ROOT* lanc = WORD_ROOT::Create(&m.memory, "lanc", bVerb, 5);
    WORD_SUFFIX* er = WORD_SUFFIX::Create(&m.memory, "er", bVerb, 8);
    // Id 5 is the root's and 8 the suffix's, and ST says in which kind to look: ST:1 with Id:5
    // finds nothing although a root has that id. With ST:2,Id:5,Id:8 the second id wins, which
    // gives the suffix.
    struct {
        const char* name;
        const char* fields;
        INTERFACEABLE* expected;
    } cases[] = {
        {"as written", "{ST:0,Id:5}", lanc},
        {"id first", "{Id:5,ST:0}", lanc},
        {"a suffix", "{Id:8,ST:2}", er},
        {"the last of a key given twice", "{ST:2,Id:5,Id:8}", er},
        {"another kind", "{ST:1,Id:5}", nullptr},
        {"an unknown kind", "{ST:7,Id:5}", nullptr},
        {"no such id", "{ST:0,Id:99}", nullptr},
    };
    for (const auto& c : cases) {
        JSON_DOC doc(c.fields, std::strlen(c.fields));
        doc.Parse();
        // The root value is only used once the parse has answered 1, hence an assertion that ends
        // the test here.
        ASSERT_EQ(doc.result, 1) << c.name;
        EXPECT_EQ(WORD_SNIPPET::ParseClusterFields(&m.memory, &doc.root), c.expected) << c.name;
    }
    // A form's fields in another order, with an unknown key.
    const char* form = "{W:\"lancer\",zz:3,t:2,S:8,R:5}";
    JSON_DOC doc(form, std::strlen(form));
    doc.Parse();
    // The cast keeps a null result null, so the assertion below still catches a form that was not
    // made.
    auto* lancer = static_cast<ASSOCIATION*>(LEXICON::ParseFormFields(&m.memory, &doc.root));
    ASSERT_NE(lancer, nullptr);
    EXPECT_EQ(lancer->pRoot, lanc);
    EXPECT_EQ(lancer->pSuffix, er);
    EXPECT_STREQ(lancer->szText, "lancer");
    EXPECT_EQ(lancer->Type.Bits(), bVerb.Bits());
}

TEST(LexiconDumpRecords, RecordsTheReaderPassesOver)
{
    LEXICON_MEMORY m;
    const std::string text = DumpWith("{T:7,I:1,s:\"x\"},\n{I:2,s:\"nokind\"},\n{T:0,I:3},\n"
                                      "{T:0,I:4,s:\"abcdefghijklmnop\"},\n{T:0,I:5,s:\"kept\",ST:1,ST:2},\n",
                                      "");
    // The load answers 1 although four of the five records are dropped: a record that cannot be
    // used is skipped alone, and the one after it, id 5, is still read.
    ASSERT_EQ(LoadText(&m.memory, text), 1);
    EXPECT_EQ(m.Count(ST_WORD_ROOT), 1) << "unknown kind, no kind, no text, a text too long";
    auto* kept = static_cast<WORD_ROOT*>(LEXICON::FindSnippetById(&m.memory, 5, WORD_SNIPPET::kRoot));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Type.Bits(), 2u) << "the last value of a key given twice";
    ASSERT_NE(kept->cluster, nullptr) << "a piece no cluster record took gets its named cluster";
    EXPECT_STREQ(kept->cluster->name.c_str(), "kept");
}

TEST(LexiconDumpRecords, AWordTypeKeepsALargeMask)
{
    LEXICON_MEMORY m;
    CONCEPT* noun = Concept(&m.memory, "noun");
    WORD_TYPE* type = WORD_TYPE::Create(&m.memory, bNoun.Or(bGenderF).Or(bFigure));
    // The type has to share a concept's cluster: after the load the test finds the concept by name
    // and reaches the type from it.
    INTERFACEABLE::Attach(noun, type, 0);
    LEXICON_MEMORY loaded;
    ASSERT_EQ(LoadText(&loaded.memory, DumpText(&m.memory)), 1);
    CONCEPT* again = loaded.memory.FindConceptByName("noun");
    ASSERT_NE(again, nullptr);
    WORD_TYPE* read = WORD_TYPE::GetInterface(again);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Type.Bits(), bNoun.Or(bGenderF).Or(bFigure).Bits());
    // No description was set; what comes back must be an empty text, as a null pointer would fail
    // this comparison.
    EXPECT_STREQ(read->GetDescription(), "");
}

//-------------------------------------------------------------------------
// A lexicon saved and loaded
//-------------------------------------------------------------------------

namespace {

// A small lexicon with every kind of record and link.
struct SAMPLE_LEXICON : LEXICON_MEMORY {
    // Members are initialised in the order they stand, after the base's memory and lock. Pieces
    // must stay above the forms built on them: a form moved above its root would be given a
    // pointer not yet set.
    CONCEPT* agent = Concept(&memory, "agent");
    WORD_PREFIX* re = Prefix("re");
    WORD_ROOT* ven = Root("ven", bVerb.Or(bGroup3));
    WORD_ROOT* vien = Root("vien", bVerb);
    WORD_ROOT* not_ = Root("not", bVerb.Or(bNoun));
    WORD_SUFFIX* ir = Suffix("ir", bVerb.Or(bInfinitive).Or(bGroup3));
    WORD_SUFFIX* eur = Suffix("eur", bNoun.Or(bGenderM));
    WORD_SUFFIX* eAcute = Suffix("\xE9", bVerb.Or(bPastPart));
    ASSOCIATION* venir = Form("venir", nullptr, ven, ir, bVerb.Or(bInfinitive).Or(bGroup3));
    ASSOCIATION* revenir = Form("revenir", re, ven, ir, bVerb.Or(bInfinitive));
    // The ending "s" is given as an infix, with no suffix piece: the text is "vien" + "s".
    ASSOCIATION* viens = Form("viens", nullptr, vien, nullptr, bVerb.Or(bPers1), "s");
    ASSOCIATION* note = Form("not\xE9", nullptr, not_, eAcute, bVerb.Or(bPastPart));
    ASSOCIATION* noter = Form("Noter", nullptr, not_, nullptr, bVerb.Or(bInfinitive), "er");
    ASSOCIATION* notes = Form("notes", nullptr, not_, nullptr, bNoun.Or(bQtyMul), "es");

    SAMPLE_LEXICON()
    {
        WORD_ROOT::SetParent(ven, vien);
        // The links make two chains, venir to viens and Noter to noté to notes, so noté is both a
        // target and a source.
        ASSOCIATION::Link(venir, viens);
        ASSOCIATION::Link(note, notes); // an accented source
        ASSOCIATION::Link(noter, note); // a capitalised one
        *eur->aConcepts.Push() = agent;
        // One form is a word concept's: it shares the concept's cluster.
        CONCEPT* word = Concept(&memory, "word:venir");
        // Only venir joins a concept's cluster, so the sample holds both cases the loader must
        // tell apart: a form within a concept and a form on its own.
        INTERFACEABLE::CLUSTER::Add(INTERFACEABLE::GetCluster(word), venir);
    }
};

// Looks up by the text id that WORD_KEY computes, which keeps capitals apart: "ferme" and "Ferme"
// are found as two forms. The result is null when no form has the text.
ASSOCIATION* FormOf(MEMORY* memory, const char* text)
{
    return LEXICON::FindFormByText(memory, WORD_KEY(text).uTextId);
}

} // namespace

TEST(LexiconDumpRoundTrip, SaveLoadSaveGivesTheSameBytes)
{
    SAMPLE_LEXICON sample;
    const std::string first = DumpText(&sample.memory);
    LEXICON_MEMORY loaded;
    ASSERT_EQ(LoadText(&loaded.memory, first), 1);
    EXPECT_EQ(DumpText(&loaded.memory), first);
    // Equal bytes would not show a record that both dumps leave out; the counts compare the
    // memories themselves.
    EXPECT_EQ(loaded.Count(ST_ASSOCIATION), sample.Count(ST_ASSOCIATION));
    EXPECT_EQ(loaded.Count(ST_WORD_ROOT), sample.Count(ST_WORD_ROOT));
    EXPECT_EQ(loaded.Count(ST_WORD_SUFFIX), sample.Count(ST_WORD_SUFFIX));
    EXPECT_EQ(loaded.Count(ST_WORD_PREFIX), sample.Count(ST_WORD_PREFIX));
}

TEST(LexiconDumpRoundTrip, PiecesFormsAndLinksComeBack)
{
    SAMPLE_LEXICON sample;
    LEXICON_MEMORY loaded;
    ASSERT_EQ(LoadText(&loaded.memory, DumpText(&sample.memory)), 1);
    MEMORY* memory = &loaded.memory;

    ASSOCIATION* revenir = FormOf(memory, "revenir");
    ASSERT_NE(revenir, nullptr);
    ASSERT_NE(revenir->pPrefix, nullptr);
    EXPECT_STREQ(revenir->pPrefix->szText, "re");
    EXPECT_STREQ(revenir->pRoot->szText, "ven");
    EXPECT_STREQ(revenir->pSuffix->szText, "ir");
    EXPECT_EQ(revenir->Type.Bits(), sample.revenir->Type.Bits());
    // The root must list the form as well: the record names only the pieces, so this back link is
    // rebuilt by the load.
    EXPECT_GE(revenir->pRoot->aForms.IndexOf(revenir), 0);

    ASSOCIATION* viens = FormOf(memory, "viens");
    ASSERT_NE(viens, nullptr);
    EXPECT_STREQ(viens->szInfix, "s");
    EXPECT_EQ(viens->nInfixLen, 1);
    ASSERT_EQ(viens->aSources.count, 1);
    EXPECT_EQ(viens->aSources[0], FormOf(memory, "venir"));
    EXPECT_EQ(FormOf(memory, "venir")->aTargets.IndexOf(viens), 0) << "the targets are the inverse";
    // Comparing pointers also shows that the two forms share a single "ven", not a copy for each
    // record.
    EXPECT_EQ(viens->pRoot->pParent, revenir->pRoot) << "the root's parent";
    EXPECT_EQ(revenir->pRoot->aDerived.IndexOf(viens->pRoot), 0);

    // Links to an accented and to a capitalised source survive the reload.
    ASSOCIATION* note = FormOf(memory, "not\xE9");
    ASSOCIATION* notes = FormOf(memory, "notes");
    ASSOCIATION* noter = FormOf(memory, "Noter");
    ASSERT_TRUE(note && notes && noter);
    ASSERT_EQ(notes->aSources.count, 1);
    EXPECT_EQ(notes->aSources[0], note);
    ASSERT_EQ(note->aSources.count, 1);
    EXPECT_EQ(note->aSources[0], noter);
    EXPECT_EQ(note->uFlags, ASSOCIATION::kAccentedEnding);

    // The affix's concept, by its name.
    auto* eur = static_cast<WORD_AFFIX*>(LEXICON::FindSnippetByKey(memory, Crc32("eur", -1, 0), WORD_SNIPPET::kSuffix));
    ASSERT_NE(eur, nullptr);
    ASSERT_EQ(eur->aConcepts.count, 1);
    EXPECT_EQ(eur->aConcepts[0], memory->FindConceptByName("agent"));

    // A form without word concept came back in its own named cluster; the
    // word concept's form in the concept's.
    ASSERT_NE(viens->cluster, nullptr);
    EXPECT_STREQ(viens->cluster->name.c_str(), "viens");
    EXPECT_EQ(AsConcept(FormOf(memory, "venir")), memory->FindConceptByName("word:venir"));
}

TEST(LexiconDumpRoundTrip, FormsWithTheSamePiecesStayApart)
{
    // Two forms of one root, same pieces, different texts and masks: each
    // record is its own form, with its own mask.
    LEXICON_MEMORY m;
    WORD_ROOT* ferm = m.Root("ferm", bVerb.Or(bNoun));
    WORD_SUFFIX* e = m.Suffix("e");
    ASSOCIATION* noun = m.Form("ferme", nullptr, ferm, e, bNoun.Or(bGenderF));
    // Root, suffix and infix are those of "ferme"; only the text and the mask differ, so a loader
    // that matched forms by their pieces would merge the two.
    ASSOCIATION* capital = m.Form("Ferme", nullptr, ferm, e, bPropername);
    LEXICON_MEMORY loaded;
    ASSERT_EQ(LoadText(&loaded.memory, DumpText(&m.memory)), 1);
    ASSOCIATION* a = FormOf(&loaded.memory, "ferme");
    ASSOCIATION* b = FormOf(&loaded.memory, "Ferme");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Type.Bits(), noun->Type.Bits());
    EXPECT_EQ(b->Type.Bits(), capital->Type.Bits());
    EXPECT_NE(a->cluster, b->cluster);
}

TEST(LexiconDumpRoundTrip, OlderDumpsNamedSourcesByKeyId)
{
    // Sources written by key id, as older dumps did: a plain lower-case
    // source is found, an accented one through the key id too.
    const std::string clusters =
        "{N:\"note\",I:1,D:[{T:" + std::to_string(StaticType(ST_ASSOCIATION)->id) + ",R:0,S:1,t:2,W:\"not\xE9\"}]},\n"
        "{N:\"notes\",I:2,D:[{T:" + std::to_string(StaticType(ST_ASSOCIATION)->id) +
        ",R:0,t:1,i:\"es\",W:\"notes\",,O:[" + Int(Crc32("note", -1, 0)) + "]}]},\n";
    LEXICON_MEMORY m;
    // Ids 0 and 1 are what R:0 and S:1 name in the form records. No form is written "note", so the
    // O value cannot match a text id and has to be found as a key id, which noté shares.
    ASSERT_EQ(LoadText(&m.memory, DumpWith("{T:0,I:0,s:\"not\"},\n{T:2,I:1,s:\"\xE9\"},\n", clusters)), 1);
    ASSOCIATION* note = FormOf(&m.memory, "not\xE9");
    ASSOCIATION* notes = FormOf(&m.memory, "notes");
    ASSERT_TRUE(note && notes);
    ASSERT_EQ(notes->aSources.count, 1) << "the key id \"note\" finds the accented form";
    EXPECT_EQ(notes->aSources[0], note);
}

TEST(LexiconDumpRoundTrip, AFormWithoutRootTakesOneFromItsText)
{
    LEXICON_MEMORY m;
    const std::string type = std::to_string(StaticType(ST_ASSOCIATION)->id);
    const std::string clusters = "{N:\"relancer\",I:1,D:[{T:" + type + ",P:0,S:1,t:2,W:\"relancer\"}]},\n"
                                 "{N:\"relance\",I:2,D:[{T:" + type + ",P:0,t:1,W:\"relance\"}]},\n";
    // Neither form record has an R field. "relancer" loses "re" and "er" and leaves "lanc";
    // "relance" names no suffix, loses only "re" and leaves "lance", hence two roots in the end.
    ASSERT_EQ(LoadText(&m.memory, DumpWith("{T:1,I:0,s:\"re\"},\n{T:2,I:1,s:\"er\"},\n", clusters)), 1);
    ASSOCIATION* relancer = FormOf(&m.memory, "relancer");
    ASSOCIATION* relance = FormOf(&m.memory, "relance");
    ASSERT_TRUE(relancer && relance);
    EXPECT_STREQ(relancer->pRoot->szText, "lanc") << "past the prefix, up to the suffix";
    EXPECT_STREQ(relance->pRoot->szText, "lance");
    EXPECT_EQ(relancer->pRoot->Type.Bits(), 2u) << "a new root takes the form's mask";
    EXPECT_EQ(m.Count(ST_WORD_ROOT), 2);
}

TEST(LexiconDumpRoundTrip, TheLexiconIsReadPastWithoutItsHooks)
{
    SAMPLE_LEXICON sample;
    const std::string text = DumpText(&sample.memory);
    // Removed only after the dump text is made, so that the text holds the full lexicon and the
    // reading alone goes without hooks.
    RemoveLexiconHooks();
    LEXICON_MEMORY loaded;
    const int32_t read = LoadText(&loaded.memory, text);
    const int32_t roots = loaded.Count(ST_WORD_ROOT);
    const int32_t forms = loaded.Count(ST_ASSOCIATION);
    // The results are kept in locals and the hooks put back before the first check, so that a
    // failure cannot leave later tests without them.
    InstallLexiconHooks();
    EXPECT_EQ(read, 1);
    EXPECT_EQ(roots, 0);
    EXPECT_EQ(forms, 0);
    EXPECT_NE(loaded.memory.FindConceptByName("agent"), nullptr) << "the rest of the dump is read";
}
