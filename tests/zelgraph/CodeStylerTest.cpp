// The colours of script source: each byte's style by the rules of headers, labels, line and
// block comments, written out by hand per case.
#include <gtest/gtest.h>

#include <string>

#include "zelgraph/dialog/edit/CodeStyler.h"

namespace qor {
namespace {

// One letter per byte: N normal (5), L line comment (9), H header (16), B label (17), C block
// comment (18).
std::string Letters(std::string_view text, bool inComment)
{
    std::string out;
    for (const SStyleRun& run : StyleScriptSource(text, inComment)) {
        char letter = '?';
        switch (run.style) {
        case 5:
            letter = 'N';
            break;
        case 9:
            letter = 'L';
            break;
        case 16:
            letter = 'H';
            break;
        case 17:
            letter = 'B';
            break;
        case 18:
            letter = 'C';
            break;
        default:
            break;
        }
        out.append(static_cast<std::size_t>(run.length), letter);
    }
    return out;
}

TEST(CodeStylerTest, EachByteGetsTheStyleOfItsRule)
{
    const struct {
        const char* text;
        bool inComment;
        const char* styles;
    } cases[] = {
        { "[MACRO X]\r\n", false, "HHHHHHHHHNN" },
        { "  [S]", false, "NNHHH" },
        { "a [S]", false, "NNNNN" },
        { "lab: a // c", false, "BBBBNNNLLLL" },
        { " lab: x", false, "NNNNNNN" },
        { "a-b: x", false, "NNNNNN" },
        { "x = 1 // note\n", false, "NNNNNNLLLLLLLL" },
        { "a / b", false, "NNNNN" },
        { "a * b", false, "NNNNN" },
        { "/* x\r\ny */ z", false, "CCCCCCCCCCNN" },
        { "y */ z", true, "CCCCNN" },
        { "a /* b */ c", false, "NNCCCCCCCNN" },
        { "/* a\n\nb\n", false, "CCCCCCCC" },
        { "/* a * / b */", false, "CCCCCCCCCCCCC" },
        { "", false, "" },
        { "\xc3\xa4: x", false, "NNNNN" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Letters(c.text, c.inComment), c.styles) << c.text;
}

} // namespace
} // namespace qor
