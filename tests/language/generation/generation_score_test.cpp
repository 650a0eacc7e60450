// Tests of the score of a generated sentence against a reference, on the
// memory of the generated base dump: the reference's meanings are read in
// order, and the first one the generated sentence says (itself or a kind of
// it) gives the score.
#include "generation_fixture.h"

#include "language/generation/generation_score.h"

#include <gtest/gtest.h>

namespace {
struct GenerationScore : GENERATION_TEST {};
} // namespace

TEST_F(GenerationScore, TheFirstReferenceMeaningSaidGivesTheScore)
{
    struct {
        const char* generated;
        const char* reference;
        float expected;
    } cases[] = {
        {"Le chat mange une pomme.", "Le chat mange une pomme.", 1.0f},
        {"Le chat mange.", "Le chat mange une pomme.", 1.0f},
        {"Pierre mange une pomme.", "Le chat mange une pomme.", 0.5f},   // the second meaning
        {"Pierre boit une pomme.", "Le chat mange une pomme.", 1.0f / 3}, // the third
        {"Le chat dort.", "Une nourriture.", 0.0f},
        {"Une pomme.", "Une nourriture.", 1.0f},  // apple is a kind of food
        {"Une nourriture.", "Une pomme.", 0.0f},  // food is no kind of apple
        {"", "Le chat mange une pomme.", 0.0f},
        {"Le chat mange une pomme.", "", 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ScoreGeneratedSentence(m.memory, c.generated, c.reference), c.expected)
            << c.generated << " | " << c.reference;
}
