// Relaxed JSON reader: the grammar, numbers and escapes, failures, nesting
// limits, look-ups by key identifier, line numbers and documents from files.
#include "core/json_reader.h"

#include "core/crc32.h"
#include "core/log.h"
#include "core/text_encoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// A node tree as one line: objects {k=v ...}, arrays [v ...], integers and
// booleans as numbers, doubles as d<%g>, texts quoted with control and
// non-ASCII bytes as escapes, null as null.
std::string Render(const JSON_NODE* node)
{
    std::string out;
    if (node->flags & (kJsonObject | kJsonArray)) {
        bool object = node->flags & kJsonObject;
        out += object ? '{' : '[';
        JSON_CHILDREN children = JSON_NODE::GetChildren(node);
        for (int32_t i = 0; i < children.count; ++i) {
            const JSON_NODE* child = &children.first[i];
            if (i)
                out += ' ';
            if (object)
                out += std::string(child->key) + '=';
            out += Render(child);
        }
        out += object ? '}' : ']';
        return out;
    }
    char buffer[64];
    if (node->flags & kJsonInteger) {
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(node->value.integer));
        return buffer;
    }
    if (node->flags & kJsonDouble) {
        std::snprintf(buffer, sizeof buffer, "d%g", node->value.real);
        return buffer;
    }
    if (node->flags & kJsonNull)
        return "null";
    if (node->flags & kJsonText) {
        out += '"';
        for (int32_t i = 0; i < node->value.text.length; ++i) {
            unsigned char c = static_cast<unsigned char>(node->value.text.chars[i]);
            if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else if (c == '\t')
                out += "\\t";
            else if (c < 0x20 || c >= 0x7F) {
                std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
                out += buffer;
            } else
                out += static_cast<char>(c);
        }
        return out + '"';
    }
    return "?";
}

// The rendering of a parsed text, or "FAIL".
std::string Parse(const std::string& text)
{
    JSON_DOC doc(text.data(), text.size());
    return doc.result ? Render(&doc.root) : "FAIL";
}

std::string Nested(int depth, const char* open, const char* close, const char* inner = "")
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += open;
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}

struct JSON_TEST_FILE {
    std::string path;
    explicit JSON_TEST_FILE(const std::string& content)
    {
        char name[] = "/tmp/json_reader_test_XXXXXX";
        int fd = mkstemp(name);
        path = name;
        if (fd >= 0) {
            ssize_t written = write(fd, content.data(), content.size());
            (void)written;
            close(fd);
        }
    }
    ~JSON_TEST_FILE() { std::remove(path.c_str()); }
};

TEST(JsonReader, RelaxedGrammar)
{
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"{a:1, b:'x', c:true}", "{a=1 b=\"x\" c=1}"},
        {"{\"Bools\":3}", "{Bools=3}"},
        {"{}", "{}"},
        {"[]", "[]"},
        {"{a:{},b:[]}", "{a={} b=[]}"},
        // Bare values run to the end of the line, blanks and brackets included.
        {"{a: hello world \n}", "{a=\"hello world\"}"},
        {"{a: x [1, 2] }\n}", "{a=\"x [1, 2] }\"}"},
        {"{my key : 1}", "{my key=1}"},
        {"{a:\n  5\n}", "{a=5}"},
        // Commas are optional, trailing or doubled.
        {"[1,2,3]", "[1 2 3]"},
        {"[1,2,3,]", "[1 2 3]"},
        {"[1\n2\n3\n]", "[1 2 3]"},
        {"{,a:1,,b:2,}", "{a=1 b=2}"},
        {"{a:1\nb:2\n}", "{a=1 b=2}"},
        {"{}\n,", "{}"},
        // Comments, on their own line and after a value.
        {"# head\n{\n# c\n// d\na:1 # tail\nb:2 // tail\n}\n// end", "{a=1 b=2}"},
        {"{Type:2                  // Type : 0=NO_PROXY\r\n}", "{Type=2}"},
        // A number followed on its line by more than a comment is text.
        {"[1 2\n]", "[\"1 2\"]"},
        {"[5/3\n]", "[\"5/3\"]"},
        {"[1e5 x\n]", "[\"1e5 x\"]"},
        {"[1.2.3\n]", "[\"1.2.3\"]"},
        {"[-\n]", "[\"-\"]"},
        {"[1e\n]", "[\"1e\"]"},
        {"[0x\n]", "[\"0x\"]"},
        {"[0x1Fzz\n]", "[\"0x1Fzz\"]"},
        {"[-0x10\n]", "[\"-0x10\"]"},
        // Keywords end at a comma, a line end, a bracket or a comment.
        {"[true, false, null]", "[1 0 null]"},
        {"[true\nfalse\nnull\n]", "[1 0 null]"},
        {"{a:true # yes\n}", "{a=1}"},
        {"[true2\n]", "[\"true2\"]"},
        {"{a:true x\n}", "{a=\"true x\"}"},
        {"{a:nullable\n}", "{a=\"nullable\"}"},
        {"{a:\"true\"}", "{a=\"true\"}"},
        // Quoted texts.
        {"{\"k\":\"v\", 'x' : 'y'}", "{k=\"v\" x=\"y\"}"},
        {"{a:\"\"}", "{a=\"\"}"},
        {"{a:'', b:'x'}", "{a=\"\" b=\"x\"}"},
        {"{a:'He said \"hi\"'}", "{a=\"He said \"hi\"\"}"},
        {"{a:'''two\nlines''' b:1}", "{a=\"two\\nlines\" b=1}"},
        {"{a:'it\\'s'}", "{a=\"it's\"}"},
        {"{a:\"x\" b:\"y\"}", "{a=\"x\" b=\"y\"}"},
        {"{a:\"# not a comment // nor this\"}", "{a=\"# not a comment // nor this\"}"},
        // CR LF line ends stay out of bare values.
        {"{a: x \r\nb:1\r\n}\r\n", "{a=\"x\" b=1}"},
        // Nesting and roots of either kind.
        {"{a:{b:[1,{c:2}]}}", "{a={b=[1 {c=2}]}}"},
        {"[{t:1},{t:2}]", "[{t=1} {t=2}]"},
        {"[[1,2],[3],[]]", "[[1 2] [3] []]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text), c.expected) << "text: " << c.text;
}

TEST(JsonReader, Escapes)
{
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"[\"\\\\ \\n \\r \\t\"]", "[\"\\ \\n \\r \\t\"]"},
        {"[\"\\q\\/\\\"\\'\"]", "[\"q/\"'\"]"},
        {"[\"\\u0041\\u00e9\\u00E9\"]", "[\"A\\xE9\\xE9\"]"},
        {"[\"\\u20AC\\u0178\\u2122\"]", "[\"\\x80\\x9F\\x99\"]"}, // punctuation of 0x80-0x9F
        {"[\"\\u0081\\u009D\"]", "[\"\\x81\\x9D\"]"}, // the unassigned bytes stand for themselves
        {"[\"\\u0101\\u0080\\uD800\"]", "[\"\\x1A\\x1A\\x1A\"]"}, // not in the code page
        {"[\"\\u000A\\u0063\"]", "[\"\\nc\"]"},
        {"[\"\\u00e9t\\u00e9\"]", "[\"\\xE9t\\xE9\"]"},
        {"['a\\'b']", "[\"a'b\"]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text), c.expected) << "text: " << c.text;
}

// The first text of a one-text array read with flags, as its bytes, or
// "FAIL"; a check-only parse of the same text must count the same length.
std::string FirstText(const std::string& text, uint32_t flags)
{
    JSON_DOC doc;
    doc.SetText(text.data(), text.size());
    doc.parser.flags = flags;
    if (!doc.Parse())
        return "FAIL";
    const JSON_NODE* node = JSON_NODE::GetChildren(&doc.root).first;
    std::string copy = text;
    JSON_PARSER checker(copy.data(), flags);
    checker.checkOnly = true;
    JSON_NODE root;
    EXPECT_EQ(checker.ParseRoot(&root), 1) << text;
    EXPECT_EQ(JSON_NODE::GetChildren(&root).first->value.text.length, node->value.text.length) << text;
    return std::string(node->value.text.chars, static_cast<size_t>(node->value.text.length));
}

// A \u escape becomes the Windows-1252 byte of its character in a
// Windows-1252 text, and its UTF-8 bytes in a UTF-8 one, so that the readers
// that convert every text from UTF-8 get the character back.
TEST(JsonReader, EscapesFollowTheTextsEncoding)
{
    struct Case {
        const char* text;
        const char* ansi; // read as Windows-1252
        const char* utf8; // read as UTF-8
        const char* converted; // utf8 through Utf8ToAnsi; null: not asked
    } cases[] = {
        {"[\"Apr\\u00e8s.\"]", "Apr\xE8s.", "Apr\xC3\xA8s.", "Apr\xE8s."},
        {"[\"\\u20ac 5\"]", "\x80 5", "\xE2\x82\xAC 5", "\x80 5"}, // the euro is 0x80 in the code page
        {"[\"\\u0041\\u007F\"]", "A\x7F", "A\x7F", "A\x7F"},
        {"[\"\\u07FF\\u0800\\uFFFF\"]", "\x1A\x1A\x1A", "\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF", nullptr},
        // A surrogate pair is one character in either encoding; the code
        // page cannot hold it, so it reads as one unconvertible character,
        // as its UTF-8 bytes do once converted.
        {"[\"\\uD83D\\uDE00!\"]", "\x1A!", "\xF0\x9F\x98\x80!", "\x1A!"},
        {"[\"\\udbff\\udfff\"]", "\x1A", "\xF4\x8F\xBF\xBF", "\x1A"},
        {"[\"a\\ud800\\udc00b\\uD83D\\uDE00\\u00e9\"]", "a\x1A" "b\x1A\xE9", "a\xF0\x90\x80\x80" "b\xF0\x9F\x98\x80\xC3\xA9",
         "a\x1A" "b\x1A\xE9"},
        // A surrogate alone, or a high one not followed by a low one.
        {"[\"\\uDE00x\\uD83Dy\"]", "\x1Ax\x1Ay", "\x1Ax\x1Ay", "\x1Ax\x1Ay"},
        {"[\"\\uD83D\\u0041\\uD83D\\\\u\"]", "\x1A" "A\x1A\\u", "\x1A" "A\x1A\\u", "\x1A" "A\x1A\\u"},
        // Not in the code page: unconvertible there, its UTF-8 bytes here.
        {"[\"\\u0101\\u4E2D\"]", "\x1A\x1A", "\xC4\x81\xE4\xB8\xAD", nullptr},
        // Failures do not depend on the encoding.
        {"[\"\\uD83D\\u0000\"]", "FAIL", "FAIL", nullptr},
        {"[\"\\uD83D\\uDE0\"]", "FAIL", "FAIL", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirstText(c.text, 0), c.ansi) << "text: " << c.text;
        const std::string utf8 = FirstText(c.text, JSON_PARSER::kTextsUtf8);
        EXPECT_EQ(utf8, c.utf8) << "text: " << c.text;
        if (c.converted) {
            EXPECT_STREQ(Utf8ToAnsiScratch(utf8.c_str()), c.converted) << "text: " << c.text;
        }
    }
}

TEST(JsonReader, Numbers)
{
    struct Case {
        const char* token;
        uint16_t flags;
        int64_t integer;
        double real;
    } cases[] = {
        {"0", kJsonInteger, 0, 0},
        {"-12", kJsonInteger, -12, 0},
        {"+5", kJsonInteger, 5, 0},
        {"0x1F", kJsonInteger, 31, 0},
        {"0X1f", kJsonInteger, 31, 0},
        {"0xFFFFFFFFFFFFFFFF", kJsonInteger, -1, 0},
        {"9223372036854775807", kJsonInteger, INT64_MAX, 0},
        {"-9223372036854775808", kJsonInteger, INT64_MIN, 0},
        {"1.5e3", kJsonDouble, 0, 1500},
        {"1e-3", kJsonDouble, 0, 0.001},
        {"1E2", kJsonDouble, 0, 100},
        {"2.5", kJsonDouble, 0, 2.5},
        {"-0.25", kJsonDouble, 0, -0.25},
        {"-.5", kJsonDouble, 0, -0.5},
        {"1.", kJsonDouble, 0, 1},
        {"0.1", kJsonDouble, 0, 0.1},
        {"1e+06", kJsonDouble, 0, 1e6},
        {"3.40282e+38", kJsonDouble, 0, 3.40282e38}, // FLT_MAX as %g writes it
        {"1.4013e-45", kJsonDouble, 0, 1.4013e-45},
        {"1e-400", kJsonDouble, 0, 0},
        {"0e99999", kJsonDouble, 0, 0},
        // Fraction digits past 64 bits are dropped, not wrapped.
        {"0.12345678901234567890123456789", kJsonDouble, 0, 0.12345678901234567890123456789},
    };
    for (const Case& c : cases) {
        std::string text = std::string("[") + c.token + "]";
        JSON_DOC doc(text.data(), text.size());
        ASSERT_EQ(doc.result, 1) << c.token;
        const JSON_NODE* node = JSON_NODE::GetChildren(&doc.root).first;
        ASSERT_NE(node, nullptr) << c.token;
        EXPECT_EQ(node->flags, c.flags) << c.token;
        if (c.flags == kJsonInteger) {
            EXPECT_EQ(node->value.integer, c.integer) << c.token;
        } else {
            EXPECT_NEAR(node->value.real, c.real, std::fabs(c.real) * 1e-15) << c.token;
        }
    }
}

// Numbers that do not fit are read as text rather than wrapped to another value.
TEST(JsonReader, OverlongNumbersAreText)
{
    const char* tokens[] = {
        "9223372036854775808",
        "18446744073709551615",
        "-9223372036854775809",
        "123456789012345678901234567890",
        "99999999999999999999.5",
        "0x10000000000000000",
        "1e400",
        "-1.5e99999",
    };
    for (const char* token : tokens) {
        std::string text = std::string("{v:") + token + "\n}";
        EXPECT_EQ(Parse(text), std::string("{v=\"") + token + "\"}") << token;
    }
}

// The common bare keys and integers take a short path: what it reads, and
// each token just past its edges (which the general path reads), come out as
// the grammar says, in a check as in a parse.
TEST(JsonReader, PlainKeysAndIntegersAtTheirEdges)
{
    struct {
        const char* text;
        const char* rendered;
    } cases[] = {
        {"{a1_B:999999999999999999,b:1}", "{a1_B=999999999999999999 b=1}"}, // 18 digits
        {"{v:1234567890123456789,w:2}", "{v=1234567890123456789 w=2}"},      // 19 digits
        {"{v:9223372036854775808,w:2}", "FAIL"},                              // text to the line end
        {"{v:007}", "{v=7}"},
        {"{v:12\n}", "{v=12}"},
        {"{v:12\r\nw:3}", "{v=12 w=3}"},
        {"{v:12 ,w:3}", "{v=12 w=3}"},
        {"{v:5#note\n}", "{v=5}"},
        {"{v:5//note\n}", "{v=5}"},
        {"{v:12ab\n}", "{v=\"12ab\"}"},
        {"{v:0x1F,w:2}", "{v=31 w=2}"},
        {"{v:1.5,w:2}", "{v=d1.5 w=2}"},
        {"{v:-3,w:2}", "{v=-3 w=2}"},
        {"{a-b:1}", "{a-b=1}"},
        {"{ab :1}", "{ab=1}"},
        {"{\xE9t\xE9:1}", "{\xE9t\xE9=1}"},
        {"{:1}", "{=1}"},
        {"{ab\ncd:1}", "{ab\ncd=1}"},
        {"{ab}", "FAIL"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parse(c.text), c.rendered) << c.text;
        std::string copy = c.text;
        JSON_PARSER parser(copy.data());
        parser.checkOnly = true;
        JSON_NODE root;
        EXPECT_EQ(parser.ParseRoot(&root) == 1, std::string(c.rendered) != "FAIL") << c.text;
        EXPECT_EQ(copy, c.text) << c.text;
    }
    // A bare key over a line end counts its line: the next key is on line 2.
    std::string text = "{ab\ncd:1,\nef:2}";
    JSON_DOC doc(text.data(), text.size());
    ASSERT_EQ(doc.result, 1);
    JSON_CHILDREN children = JSON_NODE::GetChildren(&doc.root);
    ASSERT_EQ(children.count, 2);
    EXPECT_EQ(children.first[0].Line(), 0u);
    EXPECT_EQ(children.first[1].Line(), 2u);
    EXPECT_EQ(children.first[1].KeyLength(), 2u);
}

// The common numbers with a point or a minus sign take the short path too:
// each token, read there when a comma follows at once, comes out bit for
// bit as the general path reads it when a blank stands before the comma,
// at the 18-digit edge and past it.
TEST(JsonReader, PlainFractionsReadAsTheGeneralPathDoes)
{
    const char* tokens[] = {
        "0.0",
        "-0.0",
        "-0",
        "5.",
        "-5.",
        "0.1",
        "-0.25",
        "3.14159",
        "007.50",
        "12345678.9",
        "123456789012.345678",  // 18 digits
        "1234567890123.456789", // 19 digits
        "0.000000000000000001",
        "0.1234567890123456789012",
        "-999999999999999999",  // 18 digits
        "-9223372036854775808", // 19 digits
        "999999999999999999.5",
        "2.5e3",
    };
    for (const char* token : tokens) {
        std::string shortPath = std::string("[") + token + ",]";
        std::string generalPath = std::string("[") + token + " ,]";
        JSON_DOC a(shortPath.data(), shortPath.size());
        JSON_DOC b(generalPath.data(), generalPath.size());
        ASSERT_EQ(a.result, 1) << token;
        ASSERT_EQ(b.result, 1) << token;
        const JSON_NODE* x = JSON_NODE::GetChildren(&a.root).first;
        const JSON_NODE* y = JSON_NODE::GetChildren(&b.root).first;
        EXPECT_EQ(x->flags, y->flags) << token;
        EXPECT_EQ(x->value.integer, y->value.integer) << token; // the double's bits too
    }
    // The sign of a negative zero survives; a fraction is a double, never an integer.
    EXPECT_EQ(Parse("[-0.0,1.5,-7,-2.5]"), "[d-0 d1.5 -7 d-2.5]");
    std::string zero = "[-0.0,]";
    JSON_DOC doc(zero.data(), zero.size());
    ASSERT_EQ(doc.result, 1);
    EXPECT_TRUE(std::signbit(JSON_NODE::GetChildren(&doc.root).first->value.real));
    // Not numbers after all: read as text to the line end, or failing as before.
    struct {
        const char* text;
        const char* rendered;
    } cases[] = {
        {"{v:-\n}", "{v=\"-\"}"},         {"{v:1.2.3\n}", "{v=\"1.2.3\"}"}, {"{v:-1.5x\n}", "{v=\"-1.5x\"}"},
        {"{v:5.e\n}", "{v=\"5.e\"}"},     {"{v:1.5/2\n}", "{v=\"1.5/2\"}"}, {"{v:-.5,w:1}", "{v=d-0.5 w=1}"},
        {"{v:+2.5,w:1}", "{v=d2.5 w=1}"}, {"{v:-1.5}", "{v=d-1.5}"},       {"{v:-1.5", "FAIL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.text), c.rendered) << c.text;
}

// Quoted texts and the keywords true and false are read without the general
// scalar path: texts whose plain start is followed by an escape, a line end
// or the other quote, keywords at the edges of what ends them.
TEST(JsonReader, QuotedTextsAndKeywordsAtTheirEdges)
{
    struct {
        const char* text;
        const char* rendered;
        uint32_t lastLine; // of the last member
    } cases[] = {
        {"{\"a\":\"plain\",\"b\":1}", "{a=\"plain\" b=1}", 0},
        {"{\"a\":\"ab\\ncd\\u0041\\\\\",b:1}", "{a=\"ab\\ncdA\\\" b=1}", 0},
        {"{\"a\":\"ab\ncd\",b:1}", "{a=\"ab\\ncd\" b=1}", 1},
        {"{\"a\":\"ab\r\ncd\",b:1}", "{a=\"ab\\r\\ncd\" b=1}", 1},
        {"{\"a\":\"it's\",b:'say \"hi\"'}", "{a=\"it's\" b=\"say \"hi\"\"}", 0},
        {"{'''k''':'''x\"y''',b:''}", "{k=\"x\"y\" b=\"\"}", 0},
        {"{\"k\" :1,\"j\"\n:2}", "{k=1 j=2}", 0},
        {"{\"k\"x:1}", "FAIL", 0},
        {"{\"unended:1}", "FAIL", 0},
        {"{a:true,b:false,c:1}", "{a=1 b=0 c=1}", 0},
        {"{a:true ,b:false\t}", "{a=1 b=0}", 0},
        {"{a:true#c\nb:false//c\n}", "{a=1 b=0}", 1},
        {"{a:truex\nb:falsely\n}", "{a=\"truex\" b=\"falsely\"}", 1},
        {"{a:true x\nb:fals\n}", "{a=\"true x\" b=\"fals\"}", 1},
        {"{a:[true],b:0}", "{a=[1] b=0}", 0},
        {"[false", "FAIL", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parse(c.text), c.rendered) << c.text;
        std::string copy = c.text;
        JSON_DOC doc(copy.data(), copy.size());
        if (!doc.result)
            continue;
        JSON_CHILDREN members = JSON_NODE::GetChildren(&doc.root);
        ASSERT_GT(members.count, 0) << c.text;
        EXPECT_EQ(members.first[members.count - 1].Line(), c.lastLine) << c.text;
    }
}

// A text of a megabyte or more sizes its levels: a level that outgrows its
// slice goes at once to a block of a node per 8 bytes of text, and past that
// it still grows, its nodes all kept.
TEST(JsonReader, LevelsOfALargeTextAreSizedToIt)
{
    // Rows of three cells: level 1 outgrows its slice and stays within the
    // sized block until a last row of single digits outgrows that too.
    std::string text = "[";
    const int rows = 40000;
    for (int r = 0; r < rows; ++r)
        text += "[" + std::to_string(r) + "," + std::to_string(r * 2) + ",\"" + std::to_string(r * 3) + "\"],";
    const int32_t digits = 1 << 19;
    text += "[";
    for (int32_t i = 0; i < digits; ++i) {
        text += static_cast<char>('0' + i % 10);
        text += ',';
    }
    text += "]]";
    ASSERT_GE(text.size(), JSON_LEVELS::kSizedText);
    JSON_DOC doc(text.data(), text.size());
    ASSERT_EQ(doc.result, 1);
    const int32_t sized = static_cast<int32_t>(text.size() / JSON_LEVELS::kBytesPerSizedNode);
    EXPECT_EQ(doc.parser.levels.sizedNodes, sized);
    const JSON_LEVEL& cells = doc.parser.levels.levels[1];
    ASSERT_EQ(cells.count, rows * 3 + digits);
    EXPECT_GT(cells.count, sized);
    EXPECT_EQ(cells.owned, 2);
    EXPECT_GE(cells.capacity, cells.count);
    JSON_CHILDREN rowNodes = JSON_NODE::GetChildren(&doc.root);
    ASSERT_EQ(rowNodes.count, rows + 1);
    for (int r = 0; r < rows; ++r) {
        JSON_CHILDREN row = JSON_NODE::GetChildren(&rowNodes.first[r]);
        ASSERT_EQ(row.count, 3) << "row " << r;
        EXPECT_EQ(row.first[0].value.integer, r) << "row " << r;
        EXPECT_EQ(row.first[1].value.integer, r * 2) << "row " << r;
        EXPECT_STREQ(row.first[2].value.text.chars, std::to_string(r * 3).c_str()) << "row " << r;
        EXPECT_EQ(row.first[2].parent, r) << "row " << r;
    }
    JSON_CHILDREN last = JSON_NODE::GetChildren(&rowNodes.first[rows]);
    ASSERT_EQ(last.count, digits);
    for (int32_t i = 0; i < last.count; ++i)
        ASSERT_EQ(last.first[i].value.integer, i % 10) << i;

    // A short text keeps the doubling levels.
    std::string small = "[[1,2],[3]]";
    JSON_DOC shortDoc(small.data(), small.size());
    ASSERT_EQ(shortDoc.result, 1);
    EXPECT_EQ(shortDoc.parser.levels.sizedNodes, 0);
}

TEST(JsonReader, MalformedInputsFail)
{
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"blanks only", "  \n\t, "},
        {"comment only", "# nothing\n"},
        {"bare root", "x"},
        {"number root", "1"},
        {"text root", "\"text\""},
        {"open object", "{"},
        {"open array", "["},
        {"object cut after value", "{a:1"},
        {"object cut after key", "{a:"},
        {"object cut in key", "{a"},
        {"quoted key without colon", "{\"a\" 1}"},
        {"quoted key cut", "{\"a\""},
        {"array cut", "[1,2"},
        {"array cut after nested", "[[1]"},
        {"bare value without line end", "{a: hello}"},
        {"bare value at the end", "[x"},
        {"unterminated double quote", "{a:\"abc}"},
        {"unterminated apostrophe", "{a:'abc}"},
        {"unterminated triple quote", "{a:'''abc}"},
        {"backslash at the end", "[\"abc\\"},
        {"short unicode escape", "[\"\\u12\"]"},
        {"bad unicode digit", "[\"\\u12G4\"]"},
        {"unicode escape cut", "[\"\\u00"},
        {"escaped NUL", "[\"a\\u0000b\"]"},
        {"comment eats the closing brace", "{a:1 # }"},
        {"comment eats the closing bracket", "[1 // ]"},
        {"trailing text", "{} x"},
        {"two roots", "{}{}"},
        {"extra closing bracket", "[]]"},
        {"extra closing brace", "{a:1}}"},
        {"wrong closing bracket", "{]"},
        {"array closed by a brace", "[}"},
        {"NUL after the root", std::string("{a:1}\0", 6)},
        {"NUL inside", std::string("{a:\0 1}", 7)},
        {"NUL inside a text", std::string("{a:\"x\0y\"}", 9)},
        {"byte-order mark", "\xEF\xBB\xBF{}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text), "FAIL") << c.name;

    JSON_DOC none(nullptr, 0);
    EXPECT_EQ(none.result, 0);
}

TEST(JsonReader, NestingLimit)
{
    // The root and 255 containers below it put their children in levels
    // 0-255: 256 nested containers parse, 257 do not.
    struct Case {
        const char* open;
        const char* close;
        const char* innermost;
    } cases[] = {{"[", "]", "[]"}, {"[", "]", "[1]"}, {"{a:", "}", "{}"}, {"{a:", "}", "{b:'x'}"}, {"[", "]", "{}"}};
    for (const Case& c : cases) {
        std::string deepest = Nested(JSON_LEVELS::kLevelCount - 1, c.open, c.close, c.innermost);
        std::string tooDeep = Nested(JSON_LEVELS::kLevelCount, c.open, c.close, c.innermost);
        JSON_DOC ok(deepest.data(), deepest.size());
        EXPECT_EQ(ok.result, 1) << c.open << c.innermost << " x256";
        EXPECT_EQ(ok.parser.levels.highest, c.innermost[1] == ']' || c.innermost[1] == '}' ? 254 : 255) << c.innermost;
        JSON_DOC deep(tooDeep.data(), tooDeep.size());
        EXPECT_EQ(deep.result, 0) << c.open << c.innermost << " x257";
    }
    EXPECT_EQ(Parse(Nested(100000, "[", "]")), "FAIL");
    EXPECT_EQ(Parse(Nested(100000, "{a:", "}", "{}")), "FAIL");
}

// Levels 0-15 use slices of the shared block; level 16 gets an allocation of its own.
TEST(JsonReader, SeventeenLevelsUseAnOwnLevel)
{
    std::string text = Nested(17, "[", "]", "7");
    JSON_DOC doc(text.data(), text.size());
    ASSERT_EQ(doc.result, 1);
    const JSON_LEVELS& levels = doc.parser.levels;
    EXPECT_EQ(levels.highest, 16);
    EXPECT_EQ(levels.current, -1);
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(levels.levels[i].owned, 0) << "level " << i;
        EXPECT_EQ(levels.levels[i].count, 1) << "level " << i;
    }
    EXPECT_EQ(levels.levels[16].owned, 1);
    ASSERT_EQ(levels.levels[16].count, 1);
    EXPECT_EQ(levels.levels[16].nodes[0].value.integer, 7);
    EXPECT_EQ(levels.levels[16].nodes[0].level, 16);
}

// More than 1024 nodes in a level: the slice moves to its own storage and
// later grows again, while the level above keeps its children in order.
TEST(JsonReader, LevelsGrowPastTheirSlice)
{
    const int rows = 700;
    std::string text = "[";
    for (int r = 0; r < rows; ++r)
        text += "[" + std::to_string(r) + "," + std::to_string(r * 2) + "," + std::to_string(r * 3) + "],";
    text += "]";
    JSON_DOC doc(text.data(), text.size());
    ASSERT_EQ(doc.result, 1);
    EXPECT_EQ(doc.parser.levels.levels[1].count, rows * 3);
    EXPECT_EQ(doc.parser.levels.levels[1].owned, 1);
    EXPECT_GE(doc.parser.levels.levels[1].capacity, rows * 3);
    JSON_CHILDREN rowNodes = JSON_NODE::GetChildren(&doc.root);
    ASSERT_EQ(rowNodes.count, rows);
    for (int r = 0; r < rows; ++r) {
        JSON_CHILDREN cells = JSON_NODE::GetChildren(&rowNodes.first[r]);
        ASSERT_EQ(cells.count, 3) << "row " << r;
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(cells.first[c].value.integer, r * (c + 1)) << "row " << r << " cell " << c;
            EXPECT_EQ(cells.first[c].parent, r) << "row " << r << " cell " << c;
        }
    }
}

TEST(JsonReader, NodeLinks)
{
    std::string text = "[[1,2],[3],{k:[4]}]";
    JSON_DOC doc(text.data(), text.size());
    ASSERT_EQ(doc.result, 1);
    EXPECT_EQ(doc.root.flags, kJsonRoot | kJsonArray);
    EXPECT_EQ(doc.root.level, -1);
    EXPECT_EQ(doc.root.parent, -1);
    struct Case {
        int32_t level;
        int32_t index;
        uint16_t flags;
        int32_t parent;
        int32_t firstChild;
        int32_t childCount;
    } cases[] = {
        {0, 0, kJsonArray, 0, 0, 2},   {0, 1, kJsonArray, 0, 2, 1},  {0, 2, kJsonObject, 0, 3, 1},
        {1, 0, kJsonInteger, 0, 0, 0}, {1, 1, kJsonInteger, 0, 0, 0}, {1, 2, kJsonInteger, 1, 0, 0},
        {1, 3, kJsonArray, 2, 0, 1},   {2, 0, kJsonInteger, 3, 0, 0},
    };
    for (const Case& c : cases) {
        const JSON_NODE& node = doc.parser.levels.levels[c.level].nodes[c.index];
        EXPECT_EQ(node.flags, c.flags) << c.level << "/" << c.index;
        EXPECT_EQ(node.level, c.level) << c.level << "/" << c.index;
        EXPECT_EQ(node.parent, c.parent) << c.level << "/" << c.index;
        EXPECT_EQ(node.childCount, c.childCount) << c.level << "/" << c.index;
        if (c.childCount) {
            EXPECT_EQ(node.firstChild, c.firstChild) << c.level << "/" << c.index;
        }
        EXPECT_EQ(node.parser, &doc.parser) << c.level << "/" << c.index;
    }
}

TEST(JsonReader, FindChildByKeyId)
{
    std::string text = "{Bools:3, accumulations:[{t:1}], b:1, b:2, 'quoted key':4, \"\xE9t\xE9\":5}";
    JSON_DOC doc(text.data(), text.size());
    ASSERT_EQ(doc.result, 1);
    struct Case {
        uint32_t keyId;
        int64_t expected; // -1: not found
    } cases[] = {
        {0xC49B9351u, 3}, // "Bools"
        {Crc32("b"), 1}, // the first of two
        {Crc32("quoted key"), 4},
        {Crc32("\xE9t\xE9"), 5},
        {Crc32("B"), -1},
        {Crc32("missing"), -1},
    };
    for (const Case& c : cases) {
        const JSON_NODE* node = JSON_NODE::FindChild(&doc.root, c.keyId);
        if (c.expected < 0) {
            EXPECT_EQ(node, nullptr) << std::hex << c.keyId;
        } else if (node) {
            EXPECT_EQ(node->value.integer, c.expected) << std::hex << c.keyId;
        } else {
            ADD_FAILURE() << "not found: " << std::hex << c.keyId;
        }
    }
    const JSON_NODE* accumulations = JSON_NODE::FindChild(&doc.root, 0xA72C5219u);
    ASSERT_NE(accumulations, nullptr);
    const JSON_NODE* item = JSON_NODE::GetChildren(accumulations).first;
    ASSERT_NE(item, nullptr);
    const JSON_NODE* t = JSON_NODE::FindChild(item, 0x856A5AA8u);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->value.integer, 1);
    EXPECT_EQ(JSON_NODE::FindChild(nullptr, 0xC49B9351u), nullptr);
    EXPECT_EQ(JSON_NODE::FindChild(t, 0), nullptr); // a scalar has no children
    EXPECT_EQ(JSON_NODE::GetChildren(nullptr).count, 0);
}

TEST(JsonReader, KeysAndKeyLengths)
{
    std::string longKey(300, 'k');
    std::string text = "{a:1, \"abc\":2, '  spaced ':3, bare key  :4, " + longKey + ":5}";
    JSON_DOC doc(text.data(), text.size());
    ASSERT_EQ(doc.result, 1);
    struct Case {
        std::string key;
        uint32_t shownLength;
    } cases[] = {{"a", 1}, {"abc", 3}, {"  spaced ", 9}, {"bare key", 8}, {longKey, 255}};
    JSON_CHILDREN children = JSON_NODE::GetChildren(&doc.root);
    ASSERT_EQ(children.count, 5);
    for (int i = 0; i < children.count; ++i) {
        const JSON_NODE& node = children.first[i];
        const Case& c = cases[i];
        EXPECT_EQ(std::string(node.key), c.key) << i;
        EXPECT_EQ(node.KeyLength(), c.shownLength) << c.key;
        EXPECT_EQ(node.keyId, Crc32(c.key.data(), static_cast<int32_t>(c.key.size()))) << c.key;
    }
}

TEST(JsonReader, LineNumbers)
{
    const char* text = "# header comment\r\n"   // line 0
                       "{\r\n"                   // 1
                       "  a: 1,\r\n"             // 2
                       "  // a comment\n"        // 3
                       "  b: bare text   \n"     // 4
                       "  c: '''one\n"           // 5
                       "two''', d: \"x\\\ny\"\n" // 6, 7
                       "  e: [\n"                // 8
                       "    10,\r"               // 9
                       "    20\n"                // 10
                       "  ]\n"                   // 11
                       "  f\n"                   // 12
                       "  g: 5\n"                // 13: the key f\n  g runs over a line
                       "  h: true\n"             // 14
                       "}\n";
    JSON_DOC doc(text, std::strlen(text));
    ASSERT_EQ(doc.result, 1);
    struct Case {
        const char* path; // key of the root's member, or member/index
        uint32_t line;
    } cases[] = {{"a", 2}, {"b", 4}, {"c", 5}, {"d", 6}, {"e", 8}, {"e/0", 9}, {"e/1", 10}, {"f\n  g", 12}, {"h", 14}};
    for (const Case& c : cases) {
        std::string path = c.path;
        size_t slash = path.find('/');
        const JSON_NODE* node = JSON_NODE::FindChild(&doc.root, Crc32(path.substr(0, slash).c_str()));
        ASSERT_NE(node, nullptr) << c.path;
        if (slash != std::string::npos) {
            JSON_CHILDREN items = JSON_NODE::GetChildren(node);
            int index = std::stoi(path.substr(slash + 1));
            ASSERT_LT(index, items.count) << c.path;
            node = &items.first[index];
        }
        EXPECT_EQ(node->Line(), c.line) << c.path;
    }
    EXPECT_EQ(Render(&doc.root), "{a=1 b=\"bare text\" c=\"one\\ntwo\" d=\"x\\ny\" e=[10 20] f\n  g=5 h=1}");
}

TEST(JsonReader, GetNumber)
{
    std::string text = "{i:-7, big:0x100000005, d:2.5, t:true, f:false, n:null, s:'3.25', w:word\n}";
    JSON_DOC doc(text.data(), text.size());
    ASSERT_EQ(doc.result, 1);
    struct Case {
        const char* key;
        bool allowText;
        double expected;
    } cases[] = {
        {"i", false, -7},     {"big", false, 4294967301.0}, // 0x100000005, the whole integer
        {"d", false, 2.5},    {"t", false, 1},    {"f", false, 0},    {"n", true, 0},
        {"s", false, 0},      {"s", true, 3.25},  {"w", true, 0},
    };
    for (const Case& c : cases) {
        const JSON_NODE* node = JSON_NODE::FindChild(&doc.root, Crc32(c.key));
        ASSERT_NE(node, nullptr) << c.key;
        EXPECT_EQ(JSON_NODE::GetNumber(node, c.allowText), c.expected) << c.key << " allowText " << c.allowText;
    }
    EXPECT_EQ(JSON_NODE::GetNumber(nullptr, true), 0);
}

// A whole number past 32 bits keeps its value: a vote cache's time of
// 6092428839 is not 1797461543 (its low 32 bits).
TEST(JsonReader, GetNumberKeepsIntegersPast32Bits)
{
    std::string text = "{t:6092428839, r:4294967296, n:-9007199254740992, w:4294967396}";
    JSON_DOC doc(text.data(), text.size());
    ASSERT_EQ(doc.result, 1);
    EXPECT_EQ(JSON_NODE::GetNumber(JSON_NODE::FindChild(&doc.root, Crc32("t")), false), 6092428839.0);
    EXPECT_EQ(JSON_NODE::GetNumber(JSON_NODE::FindChild(&doc.root, Crc32("r")), false), 4294967296.0);
    EXPECT_EQ(JSON_NODE::GetNumber(JSON_NODE::FindChild(&doc.root, Crc32("n")), false), -9007199254740992.0);
    EXPECT_EQ(JSON_NODE::GetNumber(JSON_NODE::FindChild(&doc.root, Crc32("w")), false), 4294967396.0);
}

// The one place a number becomes a 32-bit integer: what int32 cannot hold
// is no number, as "nan" and "1e999" (read as texts) are none.
TEST(JsonReader, GetInt32TakesOnlyWhatInt32Holds)
{
    std::string text = "{a:2147483647, b:-2147483648, c:2147483648, d:-2147483649, e:6092428839, f:4294967296,"
                       " g:2.9, h:-2.9, i:2e9, j:2147483648.0, k:-2147483648.5, l:1e10,"
                       " o:'12', p:true, q:null, r:4294967396\n m:nan\n n:1e999\n}";
    JSON_DOC doc(text.data(), text.size());
    ASSERT_EQ(doc.result, 1);
    struct Case {
        const char* key;
        bool held;
        int32_t expected;
    } cases[] = {
        {"a", true, 2147483647}, {"b", true, INT32_MIN}, {"c", false, 0}, {"d", false, 0},
        {"e", false, 0},          {"f", false, 0},        {"g", true, 2}, {"h", true, -2},
        {"i", true, 2000000000},  {"j", false, 0},        {"k", true, INT32_MIN},
        {"l", false, 0},          {"m", false, 0},        {"n", false, 0},
        {"o", false, 0},          {"p", true, 1},         {"q", false, 0}, {"r", false, 0},
    };
    for (const Case& c : cases) {
        const JSON_NODE* node = JSON_NODE::FindChild(&doc.root, Crc32(c.key));
        ASSERT_NE(node, nullptr) << c.key;
        int32_t value = 77;
        EXPECT_EQ(JSON_NODE::GetInt32(node, &value), c.held) << c.key;
        EXPECT_EQ(value, c.held ? c.expected : 77) << c.key << ": none leaves the field as it was";
    }
    int32_t value = 77;
    EXPECT_FALSE(JSON_NODE::GetInt32(nullptr, &value));
}

// The shapes of the program's own files.
TEST(JsonReader, ProgramFileShapes)
{
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    } cases[] = {
        {"vote cache",
         "{\n\t\"accumulations\":[\n\t\t{\n\t\t\t\"t\":1700000000,\n\t\t\t\"b\":1,\n\t\t\t\"r\":2,\n"
         "\t\t\t\"avg\":0.53125,\n\t\t\t\"n\":\"Borda 5\",\n\t\t\t\"pts\":[100,52.5,1e+06,],\n\t\t},\n\t],\n}\n",
         "{accumulations=[{t=1700000000 b=1 r=2 avg=d0.53125 n=\"Borda 5\" pts=[100 d52.5 d1e+06]}]}"},
        {"memory dump", "{Cfg:[{t:5,p:3}\n],\nMemU:[{u:1,i:2,t:1700000000,T:\"\"},\n],\nCon:[{I:7,F:\"!#}\",D:[]},\n],\n}",
         "{Cfg=[{t=5 p=3}] MemU=[{u=1 i=2 t=1700000000 T=\"\"}] Con=[{I=7 F=\"!#}\" D=[]}]}"},
        {"proxy settings",
         "{\r\n\tAddress:\"10.0.0.1\"\r\n\tPort:8080\r\n"
         "\tType:2                  // Type : 0=NO_PROXY, 1=AUTO_PROXY, 2=CONNECT_PROXY\r\n"
         "\tLogin:user name                  \r\n\tPassword:p@ss,word               \r\n}\r\n",
         "{Address=\"10.0.0.1\" Port=8080 Type=2 Login=\"user name\" Password=\"p@ss,word\"}"},
        {"lock reply", "{\"user\":0,\"pid\":-3}", "{user=0 pid=-3}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text), c.expected) << c.name;
}

TEST(JsonReader, DocumentFromFile)
{
    JSON_TEST_FILE file("{a:1\nb:'two'\n}\n");
    JSON_DOC doc(file.path.c_str());
    ASSERT_EQ(doc.result, 1);
    EXPECT_EQ(Render(&doc.root), "{a=1 b=\"two\"}");

    std::FILE* stream = std::fopen(file.path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(GetFileSize64(stream), 15u);
    EXPECT_EQ(std::ftell(stream), 0); // the size is read without moving the stream
    std::fclose(stream);
    EXPECT_EQ(GetFileSize64(nullptr), 0u);

    JSON_TEST_FILE bad("{a:1\n");
    EXPECT_EQ(JSON_DOC(bad.path.c_str()).result, 0);
    JSON_TEST_FILE empty("");
    EXPECT_EQ(JSON_DOC(empty.path.c_str()).result, 0);
    EXPECT_EQ(JSON_DOC("/nonexistent/json_reader_test.json").result, 0);
    EXPECT_EQ(JSON_DOC("/tmp").result, 0); // a directory opens but does not read
    EXPECT_EQ(JSON_DOC(static_cast<const char*>(nullptr)).result, 0);
}

TEST(JsonReader, DocumentTextIsCopiedAndParsedOnce)
{
    const char source[] = "{a:1}";
    JSON_DOC doc(source, 5);
    ASSERT_EQ(doc.result, 1);
    EXPECT_STREQ(source, "{a:1}"); // the caller's bytes are not changed
    // A second parse keeps the first result instead of reading the changed text.
    EXPECT_EQ(doc.Parse(), 1);
    EXPECT_EQ(Render(&doc.root), "{a=1}");

    doc.SetText("[2,3]", 5);
    EXPECT_EQ(doc.result, 0);
    EXPECT_EQ(JSON_NODE::GetChildren(&doc.root).count, 0); // no node of the old text
    EXPECT_EQ(doc.Parse(), 1);
    EXPECT_EQ(Render(&doc.root), "[2 3]");

    doc.SetText("{", 1);
    EXPECT_EQ(doc.Parse(), 0);

    JSON_DOC later;
    EXPECT_EQ(later.result, 0);
    EXPECT_EQ(later.Parse(), 0); // no text
}

// A parser on a caller's text, reused, and with keys hashed without case.
TEST(JsonReader, ParserOnCallerText)
{
    JSON_PARSER parser;
    JSON_NODE root;
    char first[] = "{user:12, pid:34}";
    parser.SetText(first);
    ASSERT_EQ(parser.ParseRoot(&root), 1);
    EXPECT_EQ(JSON_NODE::GetNumber(JSON_NODE::FindChild(&root, Crc32("pid")), false), 34);

    char second[] = "[5]";
    parser.SetText(second);
    ASSERT_EQ(parser.ParseRoot(&root), 1);
    EXPECT_EQ(Render(&root), "[5]");

    char cut[] = "[5";
    parser.SetText(cut);
    EXPECT_EQ(parser.ParseRoot(&root), 0);
    EXPECT_EQ(JSON_NODE::GetChildren(&root).count, 0);

    char mixed[] = "{Content-Length:7}";
    JSON_PARSER noCase(mixed, JSON_PARSER::kKeysNoCase);
    ASSERT_EQ(noCase.ParseRoot(&root), 1);
    EXPECT_NE(JSON_NODE::FindChild(&root, Crc32("CONTENT-LENGTH")), nullptr);
    EXPECT_EQ(JSON_NODE::FindChild(&root, Crc32("Content-Length")), nullptr);

    JSON_PARSER empty;
    EXPECT_EQ(empty.ParseRoot(&root), 0);
}

// A bound on the nodes of a parse: a text holding more does not parse, and
// stops at the bound whatever its size.
TEST(JsonReader, NodeLimit)
{
    const std::string million = "[" + [] {
        std::string values;
        for (int i = 0; i < 1000000; ++i)
            values += "1,";
        return values;
    }() + "]";
    struct {
        const char* name;
        std::string text;
        int32_t maxNodes;
        int parsed;
        int32_t nodeLimitHit;
    } cases[] = {
        {"no limit", "{a:[1,2,3],b:{c:4}}", 0, 1, 0},
        {"exactly at the limit", "{a:[1,2,3],b:{c:4}}", 6, 1, 0},
        {"one node over", "{a:[1,2,3],b:{c:4}}", 5, 0, 1},
        {"a million values, limit 100", million, 100, 0, 1},
        {"a failure before the limit", "{a:[1,2", 100, 0, 0},
    };
    for (const auto& c : cases) {
        JSON_DOC doc;
        doc.SetText(c.text.data(), c.text.size());
        doc.parser.maxNodes = c.maxNodes;
        EXPECT_EQ(doc.Parse(), c.parsed) << c.name;
        EXPECT_EQ(doc.parser.nodeLimitHit, c.nodeLimitHit) << c.name;
        if (c.maxNodes > 0) {
            EXPECT_LE(doc.parser.nodeCount, c.maxNodes) << c.name;
        }
    }
}

} // namespace

// A check-only parse answers as a parse of the same text would, and leaves
// every byte where a parse writes its NULs and undoes escapes.
TEST(JsonReader, CheckOnlyParseKeepsTheText)
{
    const std::string cases[] = {
        "{a:1,b:[2,3.5,-4e2],c:null,d:true,e:false}",
        "{bare key: a bare value\r\nnext: another\n}",
        "{\"q\":\"tab\\t, line\\n, return\\r, \\u00e9, \\\"quoted\\\"\"}",
        "{t:'''three ' apostrophes''', e:'', s:'one'}",
        "[\"raw\r\nline ends\", \"escaped \\\r\n line end\"]",
        "{a:1 # a comment\n b:2 // another\n}",
        "{a:\"abc}",
        "{a: hello}",
        "[\"\\u12G4\"]",
        "{a:1}}",
        "[[1]",
    };
    for (const std::string& text : cases) {
        std::string copy = text;
        JSON_PARSER parser(copy.data());
        parser.checkOnly = true;
        JSON_NODE root;
        const bool plain = Parse(text) != "FAIL";
        EXPECT_EQ(parser.ParseRoot(&root) == 1, plain) << text;
        EXPECT_EQ(copy, text) << text;
    }
}

// A sink shown the first two levels: the events in parse order, the nodes it
// takes gone from the tree with everything under them, the rest as a parse
// without a sink leaves it; a text that fails shows the sink nothing.
TEST(JsonReader, SinkTakesNodesAsTheyAreRead)
{
    struct RECORDING_SINK final : JSON_NODE_SINK {
        std::string events;
        std::string section;
        void Begin(const JSON_NODE* node) override
        {
            if (node->level == 0)
                section = node->key;
            events += "<" + std::to_string(node->level);
        }
        bool End(const JSON_NODE* node) override
        {
            events += " " + (node->key ? std::string(node->key) + "=" : std::string()) + Render(node) + ">";
            return node->level == 0 ? section == "gone" : section == "drop";
        }
    };
    struct {
        const char* name;
        std::string text;
        int32_t depth;
        int parsed;
        std::string events;
        std::string kept;
    } cases[] = {
        {"records and sections taken",
         "{keep:[1,{a:2}], drop:[{b:[3,4]},5], gone:{c:[6]}, last:{d:[7,{e:8}]}}", 1, 1,
         "<0<1 1><1 {a=2}> keep=[1 {a=2}]><0<1 {b=[3 4]}><1 5> drop=[]><0<1 c=[6]> gone={c=[6]}>"
         "<0<1 d=[7 {e=8}]> last={d=[7 {e=8}]}>",
         "{keep=[1 {a=2}] drop=[] last={d=[7 {e=8}]}}"},
        {"sections only", "{drop:[1,[2]], gone:[3], keep:{x:[4]}}", 0, 1,
         "<0 drop=[1 [2]]><0 gone=[3]><0 keep={x=[4]}>", "{drop=[1 [2]] keep={x=[4]}}"},
        {"a text that fails late", "{drop:[{b:1}], keep:[2}", 1, 0, "", "FAIL"},
    };
    for (const auto& c : cases) {
        RECORDING_SINK sink;
        sink.depth = c.depth;
        JSON_DOC doc;
        doc.SetText(c.text.data(), c.text.size());
        EXPECT_EQ(doc.Parse(&sink), c.parsed) << c.name;
        EXPECT_EQ(sink.events, c.events) << c.name;
        EXPECT_EQ(doc.result ? Render(&doc.root) : "FAIL", c.kept) << c.name;
        EXPECT_EQ(doc.parser.sink, nullptr) << c.name;
    }
}

// A sink may take a top-level container's value from the check and have the
// parse after it pass over its text: every node after it reads as in a full
// parse (keys, values, lines), the passed-over node as an empty container of
// its kind, and the node count is the same. A scalar is never passed over; a
// text that fails is never offered.
TEST(JsonReader, SinkPassesOverValuesTheCheckRead)
{
    struct PASSING_SINK final : JSON_NODE_SINK {
        bool pass = false;
        std::string events;
        std::string offered;
        void Begin(const JSON_NODE* node) override
        {
            events += "<" + std::to_string(node->level) + "@" + std::to_string(node->Line());
        }
        bool End(const JSON_NODE* node) override
        {
            events += " " + (node->key ? std::string(node->key) + "=" : std::string()) + Render(node) + ">";
            return false;
        }
        bool PassOver(const JSON_NODE* node) override
        {
            const bool skip = std::string(node->key ? node->key : "").rfind("skip", 0) == 0;
            if (skip)
                offered += std::string(node->key) + " ";
            return pass && skip;
        }
    };
    struct {
        const char* name;
        std::string text;
        int parsed;
        std::string offered;
    } cases[] = {
        {"array between sections", "{a:1,\nskip:[{x:1},\n{y:'''t\nu'''},\n],\nb:[2,\n3]}", 1, "skip "},
        {"object with comments and CR LF", "{skip:{k:v\r\n# c\r\n,m:[1]}\r\n// d\r\nb:bare\r\nc:4}", 1, "skip "},
        {"last section", "{a:[1],\nskip:[1,2,\n3]\n}", 1, "skip "},
        {"two passed over", "{skip1:[1],\nb:2,skip2:{c:[3,\n4]},\nd:5}", 1, "skip1 skip2 "},
        {"a scalar is parsed", "{skip:\"1\n2\",\nb:[3]}", 1, ""},
        {"a text that fails", "{skip:[1],\nb:[2}", 0, ""},
    };
    for (const auto& c : cases) {
        PASSING_SINK plain;
        plain.depth = 1;
        JSON_DOC plainDoc;
        plainDoc.SetText(c.text.data(), c.text.size());
        ASSERT_EQ(plainDoc.Parse(&plain), c.parsed) << c.name;

        PASSING_SINK passing;
        passing.depth = 1;
        passing.pass = true;
        JSON_DOC doc;
        doc.SetText(c.text.data(), c.text.size());
        EXPECT_EQ(doc.Parse(&passing), c.parsed) << c.name;
        EXPECT_EQ(passing.offered, c.offered) << c.name;
        EXPECT_EQ(doc.parser.nodeCount, plainDoc.parser.nodeCount) << c.name;
        EXPECT_TRUE(doc.parser.checkedEnds.empty()) << c.name;
        if (!c.parsed)
            continue;
        // Without the passed-over nodes' own events, both parses show the same.
        std::string expected = plain.events;
        std::string seen = passing.events;
        JSON_CHILDREN sections = JSON_NODE::GetChildren(&doc.root);
        JSON_CHILDREN plainSections = JSON_NODE::GetChildren(&plainDoc.root);
        ASSERT_EQ(sections.count, plainSections.count) << c.name;
        for (int32_t s = 0; s < sections.count; ++s) {
            const JSON_NODE* section = sections.first + s;
            const JSON_NODE* plainSection = plainSections.first + s;
            EXPECT_EQ(section->Line(), plainSection->Line()) << c.name;
            const std::string rendered = std::string(section->key) + "=" + Render(section);
            if (c.offered.find(std::string(section->key) + " ") == std::string::npos) {
                EXPECT_EQ(rendered, std::string(plainSection->key) + "=" + Render(plainSection)) << c.name;
                continue;
            }
            EXPECT_EQ(section->childCount, 0) << c.name;
            EXPECT_EQ(section->flags & (kJsonObject | kJsonArray), plainSection->flags & (kJsonObject | kJsonArray))
                << c.name;
            EXPECT_EQ(Render(section), (section->flags & kJsonObject) ? "{}" : "[]") << c.name;
            // The plain parse's events for this section, children included,
            // become the passed-over node's two.
            const std::string begin = "<0@" + std::to_string(plainSection->Line());
            const std::string end = " " + std::string(plainSection->key) + "=" + Render(plainSection) + ">";
            const size_t to = expected.find(end);
            ASSERT_NE(to, std::string::npos) << c.name;
            const size_t from = expected.rfind("<0@", to);
            ASSERT_EQ(expected.compare(from, begin.size(), begin), 0) << c.name;
            expected.replace(from, to + end.size() - from, begin + " " + rendered + ">");
        }
        EXPECT_EQ(seen, expected) << c.name;
    }
}

// A sink that takes a value from the check and reads nothing of its text may
// have that text given back: in a text of 4 MB or more (a block of the
// document's own) the whole pages inside the value read as zeros after the
// parse, while the values around it parse as in a full parse; a smaller
// text, and a call outside a pass over, keep every byte.
TEST(JsonReader, APassedOverValueOfALargeTextGivesItsPagesBack)
{
    struct RELEASING_SINK final : JSON_NODE_SINK {
        std::string kept;
        void Begin(const JSON_NODE*) override {}
        bool End(const JSON_NODE* node) override
        {
            if (node->level == 0)
                kept += std::string(node->key) + "=" + Render(node) + " ";
            return false;
        }
        bool PassOver(const JSON_NODE* node) override
        {
            if (std::string(node->key) != "skip")
                return false;
            node->parser->ReleasePassedValue();
            return true;
        }
    };
    struct {
        const char* name;
        size_t values; // in the passed-over array
        bool released;
    } cases[] = {{"6 MB text", 1000000, true}, {"60 kB text", 10000, false}};
    for (const auto& c : cases) {
        std::string text = "{a:[1],\nskip:[";
        const size_t valueStart = text.size() - 1;
        for (size_t i = 0; i < c.values; ++i)
            text += "12345,";
        text += "],\nb:[2,3]}";
        const size_t valueEnd = text.find("],\nb:") + 1;
        JSON_DOC doc;
        doc.SetText(text.data(), text.size());
        doc.parser.ReleasePassedValue(); // outside a parse: nothing
        RELEASING_SINK sink;
        sink.depth = 1;
        ASSERT_EQ(doc.Parse(&sink), 1) << c.name;
        EXPECT_EQ(sink.kept, "a=[1] skip=[] b=[2 3] ") << c.name;
        // The bytes from the first page boundary inside the value to the
        // last one inside it.
        const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        const uintptr_t start = reinterpret_cast<uintptr_t>(doc.text) + valueStart;
        const uintptr_t end = reinterpret_cast<uintptr_t>(doc.text) + valueEnd;
        const uintptr_t first = (start + page - 1) / page * page, last = end / page * page;
        ASSERT_LT(first, last) << c.name;
        size_t nonZero = 0;
        for (uintptr_t at = first; at < last; ++at)
            nonZero += *reinterpret_cast<const char*>(at) != 0;
        if (c.released)
            EXPECT_EQ(nonZero, 0u) << c.name << ": the value's whole pages are given back";
        else
            EXPECT_EQ(nonZero, last - first) << c.name << ": a small text keeps its bytes";
    }
}

namespace {

std::string g_readerLog;

void KeepReaderLog(const char* text)
{
    g_readerLog += text;
}

} // namespace

// A file read with a bound is refused past it, with a line naming the file;
// a file that was read but is no object is said damaged, one that was not
// read is not.
TEST(JsonReader, BoundedLoadsAndDamagedFilesAreLogged)
{
    const std::string path = ::testing::TempDir() + "bounded_" + std::to_string(getpid()) + ".json";
    const std::string text = "{a:\"" + std::string(94, 'x') + "\"}"; // 100 bytes
    ASSERT_EQ(text.size(), 100u);
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    struct {
        size_t bound;
        int parsed;
        bool logged;
    } cases[] = {{100, 1, false}, {99, 0, true}, {0, 0, true}};
    for (const auto& c : cases) {
        g_readerLog.clear();
        SetLogSink(KeepReaderLog);
        JSON_DOC doc;
        EXPECT_EQ(doc.LoadAndParse(path.c_str(), c.bound), c.parsed) << c.bound;
        EXPECT_EQ(IsReadJsonObject(doc, path.c_str()), c.parsed == 1) << c.bound;
        SetLogSink(nullptr);
        EXPECT_EQ(g_readerLog.find(path) != std::string::npos, c.logged) << c.bound << ": " << g_readerLog;
        if (c.logged) {
            EXPECT_NE(g_readerLog.find("larger than"), std::string::npos) << c.bound << ": " << g_readerLog;
        }
    }
    const struct {
        const char* text;
        const char* reason;
    } damaged[] = {{"{a:", "does not parse"}, {"[1]", "no object"}};
    for (const auto& d : damaged) {
        if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fputs(d.text, file);
            std::fclose(file);
        }
        g_readerLog.clear();
        SetLogSink(KeepReaderLog);
        JSON_DOC doc(path.c_str());
        EXPECT_FALSE(IsReadJsonObject(doc, path.c_str())) << d.text;
        SetLogSink(nullptr);
        EXPECT_NE(g_readerLog.find(path), std::string::npos) << d.text << ": " << g_readerLog;
        EXPECT_NE(g_readerLog.find(d.reason), std::string::npos) << d.text << ": " << g_readerLog;
    }
    std::remove(path.c_str());
    g_readerLog.clear();
    SetLogSink(KeepReaderLog);
    JSON_DOC missing(path.c_str());
    EXPECT_FALSE(IsReadJsonObject(missing, path.c_str()));
    SetLogSink(nullptr);
    EXPECT_EQ(g_readerLog, "") << "a missing file is no damage";
}
