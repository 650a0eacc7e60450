// son, sa, ses and leur name a third one: said by je, tu, nous or vous of
// something, they never make the speaker or the listener its owner ("Je lis
// son livre" is not my book). The sentence names no other owner, so the
// reading owns nothing to anyone; a subject of the third person still owns
// what its possessive opens.
#include "everyday_readings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ThirdPersonPossessors, NameNeitherTheSpeakerNorTheListener)
{
    struct {
        const char* sentenceUtf8;
        const char* owner; // "" when no possession may be made
    } cases[] = {
        {"Je lis son livre.", ""},
        {"Tu cherches sa clé.", ""},
        {"Nous cherchons son chat.", ""},
        {"Vous vendez leur maison.", ""},
        {"Pierre lit son livre.", "personPierre"},
    };
    FRESH_MEMORIES fresh(std::vector<std::string>{"ThirdPersonPossessors"});
    for (const auto& c : cases) {
        ROW_FIELDS seen;
        ASSERT_TRUE(fresh.RunOrFail(
            [&](const std::vector<DIALOG_MEMORY*>& m) {
                READINGS_ROW row;
                row.sentence = c.sentenceUtf8;
                return ReadingRowFields(*m[0], row);
            },
            &seen, c.sentenceUtf8));
        // Every relation made, one a line: subject|action|target|fourth (the
        // reading's fields after RF_READING: act, its four ends, truth, time,
        // place, place link, goal asked, acts, act names, relations).
        constexpr size_t kRelationsField = RF_READING + 12;
        std::string owners;
        const std::string& made = seen[kRelationsField];
        for (size_t start = 0; start < made.size();) {
            const size_t end = made.find('\n', start);
            const std::string line = made.substr(start, end - start);
            const size_t bar = line.find('|');
            if (bar != std::string::npos && line.compare(bar + 1, 10, "ownAction|") == 0)
                owners += line.substr(0, bar) + " ";
            start = end == std::string::npos ? made.size() : end + 1;
        }
        EXPECT_EQ(owners, *c.owner ? std::string(c.owner) + " " : std::string()) << c.sentenceUtf8;
    }
}

} // namespace
