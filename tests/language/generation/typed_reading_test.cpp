// Tests of what typed everyday sentences are understood as, on the memory
// the program starts from the base dump: who does what to whom, and the
// speech act (a statement stays a statement).
#include "typed_readings.h"

#include <gtest/gtest.h>

namespace {

struct EXPECTED_READING {
    const char* text; // UTF-8
    const char* act;
    const char* subject;
    const char* action;
    const char* object;
};

void ExpectReadings(const EXPECTED_READING* cases, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const EXPECTED_READING& c = cases[i];
        DIALOG_MEMORY m("TypedReading");
        const TYPED_READING seen = ReadTyped(m, c.text);
        EXPECT_EQ(seen.act, c.act) << c.text << "\n" << seen.made;
        EXPECT_EQ(seen.subject, c.subject) << c.text << "\n" << seen.made;
        EXPECT_EQ(seen.action, c.action) << c.text << "\n" << seen.made;
        if (c.object)
            EXPECT_EQ(seen.object, c.object) << c.text << "\n" << seen.made;
    }
}

} // namespace

TEST(TypedReading, ADeterminerAndItsNounAreTheSubject)
{
    const EXPECTED_READING cases[] = {
        {"Le gar\xC3\xA7on mange une pomme.", "informAction", "boy", "eatAction", "apple"},
        {"La fille mange une pomme.", "informAction", "girl", "eatAction", "apple"},
        {"Les enfants mangent une pomme.", "informAction", "child", "eatAction", "apple"},
        {"L'enfant mange une pomme.", "informAction", "child", "eatAction", "apple"},
        {"Le chat boit de l'eau.", "informAction", "cat", "drinkAction", "water"},
        {"Le gar\xC3\xA7on mange.", "informAction", "boy", "eatAction", nullptr},
        // The same words after the verb are its object.
        {"Pierre regarde le gar\xC3\xA7on.", "informAction", "personPierre", "watchAction", "boy"},
        // Alone before the verb, la is the object pronoun: Pierre stays the
        // subject.
        {"Pierre la regarde.", "informAction", "personPierre", "watchAction", nullptr},
    };
    ExpectReadings(cases, sizeof cases / sizeof cases[0]);
}
