// The verbs of the base lexicon (see verb_lexicon.h).
//
// Index of this file:
// [SECTION] Statistics
// [SECTION] Verbs and their expected forms
// [SECTION] Infinitives
// [SECTION] Mending a form
// [SECTION] Building
//
// A mend is kept only when the form it is for comes out right and no form
// of the verbs sharing the root that came out right before comes out wrong:
// derived roots are shared by every verb of their root, and a stored form
// answers every request whose bits it holds.
//
// A verb's forms depend only on its infinitive (its stored forms), its root
// and that root's derived roots: the wrong slots of a root's verbs are kept
// until a mend of that root is kept, and a trial derived root changes only
// the slots whose stem it newly carries (the conjugation takes the first
// derived root that carries the asked tense and person), so only those are
// conjugated again.
#include "verb_lexicon.h"

#include "core/crc32.h"
#include "core/key_text.h"
#include "language/understanding/conjugation.h"
#include "language/understanding/ending_tables.h"
#include "language/understanding/word_analysis.h"
#include "memory/model/static_types.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

//-------------------------------------------------------------------------
// [SECTION] Statistics
//-------------------------------------------------------------------------

std::string VERB_LEXICON_STATS::Text() const
{
    std::string text = "template verbs left-out unaided derived-roots stored-forms unmended\n";
    char line[256];
    auto add = [&](const std::string& name, const VERB_TEMPLATE_STATS& s) {
        std::snprintf(line, sizeof line, "%s %d %d %d %d %d %d\n", name.c_str(), s.verbs, s.leftOut, s.unaided,
                      s.derivedRoots, s.storedForms, s.unmended);
        text += line;
    };
    for (const auto& [name, stats] : perTemplate)
        add(name, stats);
    add("total", total);
    return text;
}

//-------------------------------------------------------------------------
// [SECTION] Verbs and their expected forms
//-------------------------------------------------------------------------

namespace {

constexpr int32_t kClassCount = 7;
// In the order the splits are tried: the first of equally good ones wins.
constexpr const char* kClassTexts[kClassCount] = {"er", "ir", "re", "tre", "oir", "dre", "r"};

using SLOT_BITS = uint64_t; // bit s: slot s comes out wrong

struct VERB {
    const VERBISTE_VERB* source = nullptr;
    std::string text; // the infinitive, Windows-1252
    std::vector<std::string> expected[kVerbSlotCount];
    VERB_TEMPLATE_STATS* stats = nullptr;
    ASSOCIATION* infinitive = nullptr;
    std::vector<ASSOCIATION*> stored;
    bool aided = false;
};

bool Expected(const VERB& verb, int32_t slot, const char* text)
{
    const std::vector<std::string>& forms = verb.expected[slot];
    return forms.empty() || std::find(forms.begin(), forms.end(), text) != forms.end();
}

bool SlotWrong(ASSOCIATION* infinitive, const VERB& verb, int32_t slot)
{
    char written[ASSOCIATION::kTextMax + 1] = {};
    LEXICON::Conjugate(infinitive, VerbSlotMask(slot), written, static_cast<int32_t>(sizeof written));
    return !Expected(verb, slot, written);
}

SLOT_BITS WrongSlots(ASSOCIATION* infinitive, const VERB& verb)
{
    SLOT_BITS wrong = 0;
    for (int32_t slot = 0; slot < kVerbSlotCount; ++slot)
        if (SlotWrong(infinitive, verb, slot))
            wrong |= SLOT_BITS{1} << slot;
    return wrong;
}

// How many slots come out wrong, counted up to limit at most.
int32_t CountWrongSlots(ASSOCIATION* infinitive, const VERB& verb, int32_t limit)
{
    int32_t wrong = 0;
    for (int32_t slot = 0; slot < kVerbSlotCount && wrong < limit; ++slot)
        wrong += SlotWrong(infinitive, verb, slot) ? 1 : 0;
    return wrong;
}

// The slots whose stem a derived root of this type may stand for: those
// whose tense and person bits it holds all of, as the conjugation chooses.
SLOT_BITS SlotsOfStem(WORD_FLAGS_t type)
{
    const WORD_FLAGS_t stemBits = TENSE_MASK.Or(bPastPart).Or(bPresentPart).Or(PERSONS);
    SLOT_BITS slots = 0;
    for (int32_t slot = 0; slot < kVerbSlotCount; ++slot)
        if (type.HasAll(VerbSlotMask(slot).And(stemBits)))
            slots |= SLOT_BITS{1} << slot;
    return slots;
}

int32_t Group(const VERB& verb, const VERBISTE& verbiste)
{
    const std::string& name = verbiste.templates[static_cast<size_t>(verb.source->templateIndex)].name;
    if (name == "fin:ir")
        return 2;
    const size_t n = verb.text.size();
    return n >= 2 && verb.text.compare(n - 2, 2, "er") == 0 && verb.text != "aller" ? 1 : 3;
}

WORD_FLAGS_t GroupBit(int32_t group)
{
    return group == 1 ? bGroup1 : group == 2 ? bGroup2 : bGroup3;
}

//-------------------------------------------------------------------------
// [SECTION] Infinitives
//-------------------------------------------------------------------------

class VERB_BUILDER {
public:
    VERB_BUILDER(MEMORY* memory, const VERBISTE& verbiste) : memory_(memory), verbiste_(verbiste)
    {
        for (int32_t c = 0; c < kClassCount; ++c)
            classes_[c] = static_cast<WORD_SUFFIX*>(
                LEXICON::FindSnippetByKey(memory, Crc32(kClassTexts[c], -1, 0), WORD_SNIPPET::kSuffix));
        CollectEndings();
    }

    VERB_LEXICON_STATS Build();

private:
    // The mask of a verb's root: the verb's group, and every tense and person
    // so that the analysis may try them all on a word of this root.
    static WORD_FLAGS_t RootMask(int32_t group) { return bVerb.Or(GroupBit(group)).Or(TENSES).Or(PERSONS); }

    // The root a verb may stand on: the existing root of another verb,
    // else a new one (a core word's root is not shared); null when the text
    // is another verb's derived root or too long.
    WORD_ROOT* RootFor(const std::string& text, bool create, bool* isNew)
    {
        *isNew = false;
        if (text.empty() || text.size() > static_cast<size_t>(WORD_SNIPPET::kTextMax))
            return nullptr;
        auto* existing =
            static_cast<WORD_ROOT*>(LEXICON::FindSnippetByKey(memory_, Crc32(text.c_str(), -1, 0), WORD_SNIPPET::kRoot));
        if (existing && existing->pParent)
            return nullptr;
        if (existing && verbsOfRoot_.count(existing))
            return existing;
        if (!create)
            return nullptr;
        *isNew = true;
        return WORD_ROOT::CreateNew(memory_, text.c_str(), {});
    }

    // How many forms of the verb come out wrong on the split root + class,
    // without touching the lexicon (a shared root is used as it is); counted
    // up to limit at most.
    int32_t TrialDifferences(const VERB& verb, const std::string& rootText, WORD_SUFFIX* cls, int32_t group,
                             int32_t limit)
    {
        bool isNew = false;
        WORD_ROOT* shared = RootFor(rootText, false, &isNew);
        auto* existing =
            static_cast<WORD_ROOT*>(LEXICON::FindSnippetByKey(memory_, Crc32(rootText.c_str(), -1, 0), WORD_SNIPPET::kRoot));
        if (existing && !shared && existing->pParent)
            return -1;
        WORD_ROOT scratch(nullptr, rootText.c_str(), RootMask(group));
        WORD_ROOT* root = shared ? shared : &scratch;
        const WORD_FLAGS_t saved = root->Type;
        root->Type = root->Type.Or(RootMask(group));
        ASSOCIATION trial(nullptr);
        trial.pRoot = root;
        trial.pSuffix = cls;
        trial.Type = bVerb.Or(bInfinitive).Or(GroupBit(group));
        std::snprintf(trial.szText, sizeof trial.szText, "%s", verb.text.c_str());
        NormaliseKeyText(trial.szText, trial.szKey, true);
        const int32_t wrong = CountWrongSlots(&trial, verb, limit);
        root->Type = saved;
        trial.pRoot = nullptr;
        trial.pSuffix = nullptr;
        return wrong;
    }

    bool MakeInfinitive(VERB* verb)
    {
        const int32_t group = Group(*verb, verbiste_);
        int32_t best = -1, bestDifferences = kVerbSlotCount + 1;
        // The first split with no wrong form cannot be bettered.
        for (int32_t c = 0; c < kClassCount && bestDifferences > 0; ++c) {
            const size_t n = std::strlen(kClassTexts[c]);
            if (!classes_[c] || verb->text.size() <= n || verb->text.compare(verb->text.size() - n, n, kClassTexts[c]) != 0)
                continue;
            const std::string rootText = verb->text.substr(0, verb->text.size() - n);
            if (rootText.size() > static_cast<size_t>(WORD_SNIPPET::kTextMax))
                continue;
            const int32_t differences = TrialDifferences(*verb, rootText, classes_[c], group, bestDifferences);
            if (differences >= 0 && differences < bestDifferences) {
                best = c;
                bestDifferences = differences;
            }
        }
        if (best < 0)
            return false;
        bool isNew = false;
        const std::string rootText = verb->text.substr(0, verb->text.size() - std::strlen(kClassTexts[best]));
        WORD_ROOT* root = RootFor(rootText, true, &isNew);
        if (!root)
            return false;
        root->Type = root->Type.Or(RootMask(group));
        const WORD_KEY key(verb->text.c_str());
        verb->infinitive = LEXICON::CreateForm(&key, nullptr, root, "", classes_[best],
                                               bVerb.Or(bInfinitive).Or(GroupBit(group)), 0);
        if (!verb->infinitive)
            return false;
        // The slots verbiste leaves empty (a defective verb's) conjugate to nothing.
        for (int32_t slot = 0; slot < kVerbSlotCount; ++slot)
            if (verb->expected[slot].empty())
                verb->infinitive->uMissingSlots |= uint64_t{1} << slot;
        verbsOfRoot_[root].push_back(verb);
        return true;
    }

    //-------------------------------------------------------------------------
    // [SECTION] Mending a form
    //-------------------------------------------------------------------------

    // Every table ending, longest first, then none.
    void CollectEndings()
    {
        std::set<std::string> texts;
        if (TYPE_TABLE* tables = memory_->GetTableFor(StaticType(ST_ENDING_TAB)))
            for (void* element : tables->elements) {
                auto* table = static_cast<ENDING_TAB*>(element);
                for (int32_t p = 0; p < kPersonCount; ++p) {
                    if (table->apEndings[p])
                        texts.insert(table->apEndings[p]->szText);
                    if (table->apAltEndings[p])
                        texts.insert(table->apAltEndings[p]->szText);
                }
            }
        endings_.assign(texts.begin(), texts.end());
        std::stable_sort(endings_.begin(), endings_.end(),
                         [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
        endings_.push_back("");
    }

    // The wrong slots of every verb of the root, in the verbs' order, as the
    // lexicon stands (kept from the last time they were found).
    const std::vector<SLOT_BITS>& RootWrongSlots(WORD_ROOT* root)
    {
        auto known = wrongOfRoot_.find(root);
        if (known != wrongOfRoot_.end())
            return known->second;
        std::vector<SLOT_BITS>& wrong = wrongOfRoot_[root];
        for (VERB* verb : verbsOfRoot_[root])
            wrong.push_back(WrongSlots(verb->infinitive, *verb));
        return wrong;
    }

    // The same after a change that only the given slots may feel.
    std::vector<SLOT_BITS> RootWrongSlotsAfter(WORD_ROOT* root, const std::vector<SLOT_BITS>& before, SLOT_BITS slots)
    {
        std::vector<SLOT_BITS> after = before;
        const std::vector<VERB*>& sharing = verbsOfRoot_[root];
        for (size_t v = 0; v < sharing.size(); ++v)
            for (int32_t slot = 0; slot < kVerbSlotCount; ++slot) {
                const SLOT_BITS bit = SLOT_BITS{1} << slot;
                if (!(slots & bit))
                    continue;
                after[v] &= ~bit;
                if (SlotWrong(sharing[v]->infinitive, *sharing[v], slot))
                    after[v] |= bit;
            }
        return after;
    }

    // The slot is now right and nothing right before went wrong.
    static bool Mended(const std::vector<SLOT_BITS>& before, const std::vector<SLOT_BITS>& after, size_t self,
                       int32_t slot)
    {
        for (size_t v = 0; v < before.size(); ++v)
            if (after[v] & ~before[v])
                return false;
        return !(after[self] & (SLOT_BITS{1} << slot));
    }

    bool MendWithRoot(VERB* verb, int32_t slot, const std::vector<SLOT_BITS>& before, size_t self)
    {
        WORD_ROOT* root = verb->infinitive->pRoot;
        const WORD_FLAGS_t bits = bVerb.Or(VerbSlotMask(slot));
        for (const std::string& ending : endings_) {
            for (const std::string& form : verb->expected[slot]) {
                if (form.size() <= ending.size() || form.compare(form.size() - ending.size(), ending.size(), ending) != 0)
                    continue;
                const std::string stem = form.substr(0, form.size() - ending.size());
                // A stem that holds the root's text (finiss of fin) would
                // hide the root from the word analysis, which keeps the
                // longer of two nested roots: the form is stored instead.
                if (stem.size() > static_cast<size_t>(WORD_SNIPPET::kTextMax) ||
                    stem.find(root->szText) != std::string::npos)
                    continue;
                auto* derived = static_cast<WORD_ROOT*>(
                    LEXICON::FindSnippetByKey(memory_, Crc32(stem.c_str(), -1, 0), WORD_SNIPPET::kRoot));
                if (derived && derived->pParent != root)
                    continue;
                const bool made = !derived;
                WORD_FLAGS_t saved;
                if (made) {
                    derived = WORD_ROOT::CreateNew(memory_, stem.c_str(), bits);
                    if (!derived)
                        continue;
                    WORD_ROOT::SetParent(root, derived);
                } else {
                    saved = derived->Type;
                    derived->Type = derived->Type.Or(bits);
                }
                const SLOT_BITS felt = SlotsOfStem(derived->Type) & ~(made ? SLOT_BITS{0} : SlotsOfStem(saved));
                std::vector<SLOT_BITS> after = RootWrongSlotsAfter(root, before, felt);
                if (Mended(before, after, self, slot)) {
                    wrongOfRoot_[root] = std::move(after);
                    if (made)
                        verb->stats->derivedRoots += 1;
                    return true;
                }
                if (made)
                    WORD_SNIPPET::Destroy(derived);
                else
                    derived->Type = saved;
            }
        }
        return false;
    }

    // The stored form would answer, by the tense and person bits its mask
    // holds, a slot of the verb that writes another text.
    static bool AnswersAnotherSlot(const VERB& verb, const ASSOCIATION* form)
    {
        const WORD_FLAGS_t finite = TENSE_MASK.Or(PERSONS);
        for (int32_t slot = 0; slot < kVerbSlotCount; ++slot) {
            const WORD_FLAGS_t asked = VerbSlotMask(slot);
            if (asked.Shares(bPastPart.Or(bPresentPart)) || !form->Type.HasAll(asked.And(finite)))
                continue;
            if (!Expected(verb, slot, form->szText))
                return true;
        }
        return false;
    }

    // A typed word found as a stored form takes the stored form's mask
    // alone, so the form carries every slot of the verb that writes its
    // text (ouvrent: the present as well as the subjunctive the rules
    // missed). A mask is tenses by persons: a slot is added only when the
    // form then answers no slot of another text (ouvre of the imperative
    // cannot take the present's first person, or it would answer the
    // present's second) and no slot of the verb goes wrong by it.
    void WidenStoredForm(VERB* verb, ASSOCIATION* form)
    {
        const SLOT_BITS before = WrongSlots(verb->infinitive, *verb);
        for (int32_t slot = 0; slot < kVerbSlotCount; ++slot) {
            const std::vector<std::string>& forms = verb->expected[slot];
            if (form->Type.HasAll(VerbSlotMask(slot)) || std::find(forms.begin(), forms.end(), form->szText) == forms.end())
                continue;
            const WORD_FLAGS_t saved = form->Type;
            form->Type = form->Type.Or(VerbSlotMask(slot));
            if (AnswersAnotherSlot(*verb, form) || (WrongSlots(verb->infinitive, *verb) & ~before))
                form->Type = saved;
        }
    }

    // before: the verb's wrong slots as the lexicon stands.
    bool MendWithStoredForm(VERB* verb, int32_t slot, SLOT_BITS before)
    {
        ASSOCIATION* infinitive = verb->infinitive;
        const std::string& text = verb->expected[slot].front();
        auto mended = [&]() {
            const SLOT_BITS after = WrongSlots(infinitive, *verb);
            return !(after & ~before) && !(after & (SLOT_BITS{1} << slot));
        };
        // A form of the verb already stored with this text may answer this
        // slot too.
        for (ASSOCIATION* form : verb->stored) {
            if (text != form->szText)
                continue;
            const WORD_FLAGS_t saved = form->Type;
            form->Type = form->Type.Or(VerbSlotMask(slot));
            if (mended())
                return true;
            form->Type = saved;
        }
        // Another verb's infinitive keeps its text: the form index and the
        // dump's links find infinitives by their text.
        const WORD_KEY key(text.c_str());
        if (ASSOCIATION* same = LEXICON::FindFormByText(memory_, key.uTextId); same && same->Type.Shares(bInfinitive))
            return false;
        ASSOCIATION* form = LEXICON::CreateForm(&key, infinitive->pPrefix, infinitive->pRoot, "", nullptr,
                                                bVerb.Or(VerbSlotMask(slot)), 0);
        if (!form)
            return false;
        ASSOCIATION::Link(infinitive, form);
        verb->stored.push_back(form);
        verb->stats->storedForms += 1;
        if (!mended())
            return false;
        WidenStoredForm(verb, form);
        return true;
    }

    void Mend(VERB* verb)
    {
        WORD_ROOT* root = verb->infinitive->pRoot;
        std::vector<VERB*>& sharing = verbsOfRoot_[root];
        const size_t self = static_cast<size_t>(std::find(sharing.begin(), sharing.end(), verb) - sharing.begin());
        for (int32_t slot = 0; slot < kVerbSlotCount; ++slot) {
            if (verb->expected[slot].empty() || !(RootWrongSlots(root)[self] & (SLOT_BITS{1} << slot)))
                continue;
            verb->aided = true;
            if (report_) {
                char written[ASSOCIATION::kTextMax + 1] = {};
                LEXICON::Conjugate(verb->infinitive, VerbSlotMask(slot), written, static_cast<int32_t>(sizeof written));
                *report_ += verb->text + " " + VerbSlotName(slot) + ": " + written + " for " +
                            verb->expected[slot].front() + "\n";
            }
            const std::vector<SLOT_BITS> before = RootWrongSlots(root);
            if (MendWithRoot(verb, slot, before, self))
                continue;
            const bool stored = MendWithStoredForm(verb, slot, before[self]);
            // Whether kept or not, the verb may hold a new stored form.
            wrongOfRoot_.erase(root);
            if (!stored)
                verb->stats->unmended += 1;
        }
    }

public:
    std::string* report_ = nullptr;

private:
    MEMORY* memory_;
    const VERBISTE& verbiste_;
    WORD_SUFFIX* classes_[kClassCount] = {};
    std::vector<std::string> endings_;
    std::map<WORD_ROOT*, std::vector<VERB*>> verbsOfRoot_;
    std::map<WORD_ROOT*, std::vector<SLOT_BITS>> wrongOfRoot_;
};

//-------------------------------------------------------------------------
// [SECTION] Building
//-------------------------------------------------------------------------

VERB_LEXICON_STATS VERB_BUILDER::Build()
{
    VERB_LEXICON_STATS stats;
    std::vector<VERB> verbs(verbiste_.verbs.size());
    for (size_t i = 0; i < verbiste_.verbs.size(); ++i) {
        VERB& verb = verbs[i];
        verb.source = &verbiste_.verbs[i];
        verb.text = VERBISTE::Ansi(verb.source->infinitive);
        const std::string& name = verbiste_.templates[static_cast<size_t>(verb.source->templateIndex)].name;
        verb.stats = &stats.perTemplate[name];
        verb.stats->verbs += 1;
        for (int32_t slot = 0; slot < kVerbSlotCount; ++slot)
            verb.expected[slot] = verbiste_.Forms(*verb.source, slot);
        if (verb.text.empty() || verb.text.size() > ASSOCIATION::kTextMax || !MakeInfinitive(&verb)) {
            if (report_)
                *report_ += verb.text + ": left out\n";
            verb.stats->leftOut += 1;
        }
    }
    // Every infinitive stands on its root before any form is mended: a
    // derived root made for one verb (bray of braire) never takes the root
    // another verb needs (bray of brayer).
    for (VERB& verb : verbs) {
        if (!verb.infinitive)
            continue;
        Mend(&verb);
        if (!verb.aided)
            verb.stats->unaided += 1;
    }
    for (const auto& [name, s] : stats.perTemplate) {
        stats.total.verbs += s.verbs;
        stats.total.leftOut += s.leftOut;
        stats.total.unaided += s.unaided;
        stats.total.derivedRoots += s.derivedRoots;
        stats.total.storedForms += s.storedForms;
        stats.total.unmended += s.unmended;
    }
    return stats;
}

} // namespace

VERB_LEXICON_STATS BuildVerbLexicon(MEMORY* memory, const VERBISTE& verbiste, std::string* report)
{
    VERB_BUILDER builder(memory, verbiste);
    builder.report_ = report;
    return builder.Build();
}
