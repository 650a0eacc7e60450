// Relaxed JSON reader under libFuzzer: any input parses or is refused without
// a read or write outside the text, and a parsed tree keeps its invariants.
//
// The sanitizers catch the memory faults; the checks below abort on a tree
// that a caller could misread (a text whose length disagrees with its NUL, a
// child list that leaves its level, a key whose identifier is not its CRC).
// The same text parsed through a sink as UTF-8, and checked alone, answers
// the same.
#include "core/crc32.h"
#include "core/json_reader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool InsideText(const JSON_DOC& doc, const char* p)
{
    return p >= doc.text && p <= doc.text + doc.textLength;
}

double Sink(double value)
{
    static volatile double sink;
    sink = value;
    return sink;
}

void Walk(const JSON_DOC& doc, const JSON_NODE* node, int depth)
{
    Check(depth <= JSON_LEVELS::kLevelCount);
    Check(node->parser == &doc.parser);
    if (node->flags & kJsonText) {
        const char* chars = node->value.text.chars;
        int32_t length = node->value.text.length;
        Check(length >= 0 && InsideText(doc, chars) && InsideText(doc, chars + length));
        // No NUL inside a text: its C-string view and its length agree.
        Check(std::strlen(chars) == static_cast<size_t>(length));
        Sink(JSON_NODE::GetNumber(node, true));
    } else if (node->flags & kJsonDouble) {
        Check(node->value.real == node->value.real); // never NaN
    }
    Sink(JSON_NODE::GetNumber(node, false));
    if (node->key) {
        Check(InsideText(doc, node->key));
        size_t keyLength = std::strlen(node->key);
        Check(node->keyId == Crc32(node->key, static_cast<int32_t>(keyLength)));
        uint32_t shown = keyLength > JSON_NODE::kMaxKeyLength ? JSON_NODE::kMaxKeyLength : static_cast<uint32_t>(keyLength);
        Check(node->KeyLength() == shown);
    }
    JSON_CHILDREN children = JSON_NODE::GetChildren(node);
    Check(children.count == node->childCount);
    if (children.count > 0) {
        const JSON_LEVEL& level = doc.parser.levels.levels[node->level + 1];
        Check(children.first >= level.nodes && children.first + children.count <= level.nodes + level.count);
    }
    for (int32_t i = 0; i < children.count; ++i) {
        const JSON_NODE* child = &children.first[i];
        Check(child->level == node->level + 1);
        Check((child->key != nullptr) == ((node->flags & kJsonObject) != 0));
        // The first child with a key is the one FindChild answers.
        if (child->key) {
            const JSON_NODE* found = JSON_NODE::FindChild(node, child->keyId);
            Check(found != nullptr && found <= child && found->keyId == child->keyId);
        }
        Walk(doc, child, depth + 1);
    }
}

// Takes every other node it is shown: the kept ones must still make a tree
// whose lists lie inside their levels.
class ALTERNATE_SINK final : public JSON_NODE_SINK {
public:
    void Begin(const JSON_NODE*) override {}
    bool End(const JSON_NODE*) override { return (shown_++ & 1) != 0; }

private:
    int shown_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One document for every input, as the long-lived readers of replies use
    // it: its levels are reset and reused, which keeps a megabyte allocation
    // out of every run. Each text is still an exact-size copy, so a read past
    // its terminator is caught.
    static JSON_DOC doc;
    doc.SetText(reinterpret_cast<const char*>(data), size);
    if (doc.Parse()) {
        Check((doc.root.flags & (kJsonArray | kJsonObject)) != 0);
        Walk(doc, &doc.root, 0);
        // Parsing again keeps the first result.
        Check(doc.Parse() == 1);
    }

    // Through a sink, reading the text as UTF-8: the same answer, since the
    // encoding changes only what an escape becomes, never whether it parses.
    static JSON_DOC sunk;
    sunk.parser.flags = JSON_PARSER::kTextsUtf8;
    sunk.SetText(reinterpret_cast<const char*>(data), size);
    ALTERNATE_SINK sink;
    sink.depth = 1;
    Check(sunk.Parse(&sink) == doc.result);
    if (sunk.result)
        Walk(sunk, &sunk.root, 0);

    // A check alone answers as the parse did and leaves every byte.
    if (!std::memchr(data, 0, size)) {
        static JSON_PARSER checker;
        char* copy = static_cast<char*>(std::malloc(size + 1));
        std::memcpy(copy, data, size);
        copy[size] = 0;
        checker.SetText(copy);
        checker.checkOnly = true;
        JSON_NODE root;
        Check(checker.ParseRoot(&root) == doc.result);
        Check(std::memcmp(copy, data, size) == 0);
        std::free(copy);
    }
    return 0;
}
