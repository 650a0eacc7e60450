// What a typed sentence is understood as (see typed_readings.h).
#include "typed_readings.h"

#include "core/text_encoding.h"
#include "language/generation/generation_lookups.h"
#include "language/generation/sentence_registration.h"
#include "language/understanding/recognition_context.h"
#include "memory/model/concept.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation.h"

namespace {

// Finds the first relation in the context whose subject is the given element and whose link is a
// kind of the given link. A null element or link matches nothing, so the result of a failed lookup
// can be passed straight in. The pointer returned leads into the context's own list and is good
// only as long as that list is unchanged.
const RELATION_DATA_t* MadeAbout(const TAL::CONTEXT* context, INTERFACEABLE* about, CONCEPT* link)
{
    for (const RELATION_DATA_t& r : context->relations)
        if (about && link && r.S == about && CONCEPT::Cast(r.L) && CONCEPT::IsA(CONCEPT::Cast(r.L), link))
            return &r;
    return nullptr;
}

// Goes one level deep: a relation end gives only its link's name, and the relation's own ends are
// not spelled out.
std::string EndName(INTERFACEABLE* end)
{
    if (RELATION* r = end ? RELATION::GetInterface(end) : nullptr)
        return "@" + BaseName(r->data.L);
    return BaseName(end);
}

} // namespace

std::string BaseName(INTERFACEABLE* element)
{
    // Each member of a pair "X/Y" loses its instance number too; an
    // instance of an instance (the action of a chain of verbs, "peut venir":
    // comeAction(344f)(3456)) loses both.
    const std::string name = NameOf(element);
    std::string out;
    size_t start = 0;
    for (;;) {
        const size_t slash = name.find('/', start);
        std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Cuts one trailing group per turn: "comeAction(344f)(3456)" becomes "comeAction(344f)",
        // then "comeAction", where no parenthesis is left. A part that opens with its parenthesis
        // is kept, so it is never cut to nothing.
        for (size_t open = part.rfind('('); open != std::string::npos && open > 0 && part.back() == ')';
             open = part.rfind('('))
            part.erase(open);
        out += part;
        if (slash == std::string::npos)
            break;
        out += '/';
        start = slash + 1;
    }
    return out;
}

TYPED_READING ReadTyped(DIALOG_MEMORY& m, const char* utf8)
{
    TYPED_READING out;
    const std::string text = Utf8ToAnsiScratch(utf8);
    RegisterDialogEventTAL(text.c_str(), m.user, m.agent);
    // Held until the return, since everything below reads relations through pointers into the
    // memory.
    MEMORY_LOCK lock(m.memory);
    const TAL::CONTEXT* context = TAL::GetContext(m.memory);
    const RELATION_DATA_t* act = nullptr;
    for (const RELATION_DATA_t& r : context->relations) {
        out.made += "<" + NameOf(r.S) + ", " + NameOf(r.L) + ", " + NameOf(r.T) + ", " + NameOf(r.P) + "> " +
                    std::to_string(r.fTruth) + "\n";
        // One entry for each context relation, in the same order: the place and time pass below
        // uses one index for both lists, so skipping an entry here would misalign them.
        out.relations.push_back({EndName(r.S), BaseName(r.L), EndName(r.T), EndName(r.P), r.fTruth});
        // A speech act runs from the user to the agent and has a relation as its fourth end. All
        // are counted and named, but only the first is read in detail.
        if (r.S == m.user && r.T == m.agent && r.P && RELATION::GetInterface(r.P)) {
            ++out.acts;
            out.actNames.push_back(BaseName(r.L));
            if (!act)
                act = &r;
        }
    }
    CONCEPT* geoPos = m.Find("geoPosAction");
    CONCEPT* position = m.Find("positionAction");
    CONCEPT* timePos = m.Find("timePosAction");
    for (const RELATION_DATA_t& placed : context->relations) {
        CONCEPT* link = CONCEPT::Cast(placed.L);
        RELATION* about = placed.S ? RELATION::GetInterface(placed.S) : nullptr;
        // Time is decided first, so a link that is also a kind of place fills the time only.
        const bool isTime = link && timePos && CONCEPT::IsA(link, timePos);
        if (!about || !link ||
            !(isTime || (geoPos && CONCEPT::IsA(link, geoPos)) || (position && CONCEPT::IsA(link, position))))
            continue;
        for (size_t i = 0; i < static_cast<size_t>(context->relations.count); ++i) {
            const RELATION_DATA_t& r = context->relations[i];
            std::string& end = isTime ? out.relations[i].time : out.relations[i].place;
            // Matched by subject, link and target, so every relation sharing those three gets the
            // place or time. The first one found stays.
            if (r.S == about->data.S && r.L == about->data.L && r.T == about->data.T && end.empty())
                end = BaseName(placed.T);
        }
    }
    // Without an act the fields of the reading keep their defaults, while the list of relations
    // made is already filled.
    if (!act)
        return out;
    out.act = BaseName(act->L);
    RELATION* reading = RELATION::GetInterface(act->P);
    if (!reading)
        return out;
    out.reading = reading;
    out.actLink = CONCEPT::Cast(act->L);
    out.subject = EndName(reading->data.S);
    out.action = BaseName(reading->data.L);
    out.object = EndName(reading->data.T);
    out.fourth = EndName(reading->data.P);
    out.truth = reading->GetTruth();
    // Here the time must be attached to the reading itself, not to a relation with equal ends as
    // in the pass above.
    if (const RELATION_DATA_t* time = MadeAbout(context, act->P, m.Find("timePosAction"))) {
        out.time = BaseName(time->T);
        out.hourCount = HourCountOf(m.memory, CONCEPT::Cast(time->T));
    }
    CONCEPT* result = m.Find("resultAction");
    // "WH:Result" passes the prefix test and loses its first three characters, leaving "Result".
    // With several matches the last one stays.
    for (const RELATION_DATA_t& r : context->relations)
        if (r.T == act->P && result && CONCEPT::Cast(r.L) && CONCEPT::IsA(CONCEPT::Cast(r.L), result) &&
            BaseName(r.S).rfind("WH:", 0) == 0)
            out.goalAsked = BaseName(r.S).substr(3);
    CONCEPT* attribute = m.Find("attributeAction");
    // Not tied to the reading: any attribute relation of the context counts, and the last match
    // stays.
    for (const RELATION_DATA_t& r : context->relations)
        if (attribute && CONCEPT::Cast(r.L) && CONCEPT::IsA(CONCEPT::Cast(r.L), attribute) &&
            BaseName(r.T) == "WH:numberResult") {
            out.countAsked = BaseName(r.S);
            out.counted = r.S;
        }
    const RELATION_DATA_t* place = MadeAbout(context, act->P, m.Find("geoPosAction"));
    // The second kind of place is tried only when the first finds nothing, so a geoPosAction
    // relation wins whatever their order in the context.
    if (!place)
        place = MadeAbout(context, act->P, m.Find("positionAction"));
    if (place) {
        out.place = BaseName(place->T);
        out.placeLink = BaseName(place->L);
    }
    return out;
}
