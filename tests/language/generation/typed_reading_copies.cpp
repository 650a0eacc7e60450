// Typed readings made in copies of the process (see typed_reading_copies.h).
#include "typed_reading_copies.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Flattens a reading into exactly 15 text fields, which TakeReadingFields reads back by position,
// so a field added or moved here must change there too. ReadTypedInCopy uses the pair to carry
// readings out of a copied process, laid end to end with the caller's own fields after them.
void AppendReadingFields(const TYPED_READING& reading, ROW_FIELDS* fields)
{
    ROW_FIELDS made;
    for (const TYPED_READING::MADE& r : reading.relations)
        made.insert(made.end(), {r.subject, r.action, r.object, r.fourth, FloatField(r.truth)});
    // The two lists are packed into one field each, so the count stays 15 however many acts or
    // relations there are.
    fields->insert(fields->end(),
                   {reading.act, reading.subject, reading.action, reading.object, reading.fourth,
                    FloatField(reading.truth), reading.time, reading.place, reading.placeLink, reading.goalAsked,
                    reading.countAsked, std::to_string(reading.acts), PackRowFields(reading.actNames),
                    PackRowFields(made), reading.made});
}

bool TakeReadingFields(const ROW_FIELDS& fields, size_t* at, TYPED_READING* reading)
{
    constexpr size_t kFields = 15;
    if (fields.size() < *at + kFields)
        return false;
    const std::string* f = &fields[*at];
    ROW_FIELDS made;
    // Relations come in fives: 10 texts make two relations, 11 are refused. A refusal leaves *at
    // unmoved, though actNames may already be overwritten.
    if (!UnpackRowFields(f[12], &reading->actNames) || !UnpackRowFields(f[13], &made) || made.size() % 5 != 0)
        return false;
    reading->act = f[0];
    reading->subject = f[1];
    reading->action = f[2];
    reading->object = f[3];
    reading->fourth = f[4];
    reading->truth = FieldFloat(f[5]);
    reading->time = f[6];
    reading->place = f[7];
    reading->placeLink = f[8];
    reading->goalAsked = f[9];
    reading->countAsked = f[10];
    reading->acts = std::atoi(f[11].c_str());
    // The caller reuses one TYPED_READING for every sentence; without the clear, relations would
    // pile up from one to the next.
    reading->relations.clear();
    for (size_t i = 0; i < made.size(); i += 5)
        reading->relations.push_back({made[i], made[i + 1], made[i + 2], made[i + 3], FieldFloat(made[i + 4])});
    reading->made = f[14];
    reading->counted = nullptr;
    reading->reading = nullptr;
    reading->actLink = nullptr;
    *at += kFields;
    return true;
}

READ_IN_COPY ReadTypedInCopy(FRESH_MEMORIES& fresh, const std::vector<const char*>& utf8,
                             const AFTER_READINGS& after)
{
    std::string texts;
    for (const char* text : utf8)
        texts += std::string(texts.empty() ? "" : " ") + text;
    READ_IN_COPY out;
    ROW_FIELDS fields;
    const bool ran = fresh.RunOrFail(
        [&](const std::vector<DIALOG_MEMORY*>& memories) {
            std::vector<TYPED_READING> readings;
            for (const char* text : utf8)
                readings.push_back(ReadTyped(*memories[0], text));
            ROW_FIELDS back;
            for (const TYPED_READING& reading : readings)
                AppendReadingFields(reading, &back);
            // Runs inside the copy, while the readings' memory pointers still hold.
            if (after) {
                const ROW_FIELDS computed = after(*memories[0], readings);
                back.insert(back.end(), computed.begin(), computed.end());
            }
            return back;
        },
        &fields, texts);
    size_t at = 0;
    TYPED_READING reading;
    // The size bound keeps the caller's own fields from being taken for another reading.
    while (ran && out.readings.size() < utf8.size() && TakeReadingFields(fields, &at, &reading))
        out.readings.push_back(reading);
    if (out.readings.size() < utf8.size()) {
        if (ran)
            ADD_FAILURE() << texts << ": the row's copy of the process gave back too few readings";
        // All or nothing: partial readings are dropped, but there is still one per sentence, so
        // callers may index readings without checking.
        out.readings.assign(utf8.size(), TYPED_READING{});
        for (TYPED_READING& failed : out.readings)
            failed.made = "no reading came back from the row's copy of the process";
        return out;
    }
    // With two sentences at is 30 here, so fields[30] becomes after[0].
    out.after.assign(fields.begin() + static_cast<std::ptrdiff_t>(at), fields.end());
    return out;
}
