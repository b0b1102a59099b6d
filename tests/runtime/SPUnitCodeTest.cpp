// The SPU definition parser: what a section's head and body declare, and the text of every
// refusal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/shell/IdList.h"
#include "base/text/MsgString.h"
#include "base/text/TextUtils.h"
#include "runtime/spu/SPUnitCode.h"

namespace qor::test {
namespace {

struct SBuilt {
    bool ok = false;
    std::wstring error;
};

// Builds a definition from its head ("SPU name words...") and body lines.
SBuilt Build(CSPUnitCode& code, const std::wstring& head, const std::vector<std::wstring>& body)
{
    std::wstring marked = head;
    MarkQuotes(marked, false);
    std::vector<tARGV_EX> words;
    SplitArguments(marked, words);
    CIdList lines(true);
    lines.Add((L"[" + head + L"]").c_str(), nullptr, 0);
    std::uint32_t number = 1;
    for (const std::wstring& line : body)
        lines.Add(line.c_str(), nullptr, number++);
    // Another section head follows, so the body has to end there and not at the end of the list.
    lines.Add(L"[MACRO next]", nullptr, number);
    CMsgString log;
    SBuilt built;
    built.ok = code.Build(words, lines.GetAt(0), nullptr, log);
    built.error = log.Text();
    return built;
}

TEST(SPUnitCodeTest, HeadAndBodyDeclareInputsOutputsAndElements)
{
    CSPUnitCode code;
    // IN has no default and G has 2; Z gets its source in the head, Y in the body. The element
    // unused is declared but never wired.
    const SBuilt built = Build(code, L"SPU Chain IN G=2 OUT Y Z=s.Y",
        { L"gn = Gain", L"s = SUB", L"unused = ADD", L"", L"gn $IN $G", L"s B=1 A=gn.Y", L"Y = gn.Y" });
    ASSERT_TRUE(built.ok) << built.error;
    EXPECT_EQ(code.GetInputCount(), 2);
    EXPECT_EQ(code.GetOutputCount(), 2);
    EXPECT_STREQ(code.GetInputName(2, true), L"G");
    // True asks for the name and false for the default, which is null for IN.
    EXPECT_STREQ(code.GetInputName(2, false), L"2");
    EXPECT_EQ(code.GetInputName(1, false), nullptr);
    // Numbers count from 1, names match in either case, and 0 means not found: IN is an input and
    // no output.
    EXPECT_EQ(code.FindInput(L"g"), 2);
    EXPECT_EQ(code.FindOutput(L"z"), 2);
    EXPECT_EQ(code.FindOutput(L"IN"), 0);
    // Declared elements keep their own numbering, in order of declaration, so unused is found as 3
    // although just two are wired.
    EXPECT_EQ(code.FindElement(L"unused"), 3);
    EXPECT_STREQ(code.GetElementType(2, false), L"SUB");
    std::wstring_view element;
    std::wstring_view output;
    ASSERT_TRUE(code.GetOutputSource(2, element, output));
    EXPECT_EQ(element, L"s");
    EXPECT_EQ(output, L"Y");
    // Only wired elements are circuit elements, in wiring order.
    ASSERT_EQ(code.GetElementCount(), 2);
    EXPECT_STREQ(code.GetElementName(1), L"gn");
    EXPECT_FALSE(code.IsNamedConnection(1));
    // Connections are stored as texts that each end in a null, with one more null after the last.
    // The explicit lengths are needed to compare past the first null: $IN and $G take 4 + 3
    // characters, then come the closing null and the literal's own, 9 in all.
    EXPECT_EQ(std::wstring(code.GetElementConnections(1), 9), std::wstring(L"$IN\0$G\0\0", 9));
    EXPECT_TRUE(code.IsNamedConnection(2));
    // Named connections alternate input name and source, in the order written. In the literal,
    // \000 is the null and the 1 after it is the value, as an octal escape takes at most three
    // digits.
    EXPECT_EQ(std::wstring(code.GetElementConnections(2), 12), std::wstring(L"B\0001\0A\0gn.Y\0\0", 12));
    EXPECT_STREQ(code.GetTypeName(), L"SPU");
}

TEST(SPUnitCodeTest, ABodyAssignmentSetsTheDefaultOfAnInputWithoutRegardToCase)
{
    CSPUnitCode code;
    ASSERT_TRUE(Build(code, L"SPU D x OUT y", { L"X = 0.5", L"e = ADD", L"e $x 1", L"y = e.Y" }).ok);
    EXPECT_STREQ(code.GetInputName(1, false), L"0.5");
}

TEST(SPUnitCodeTest, AHeadWithoutOutputsIsValid)
{
    CSPUnitCode code;
    // The line with e alone wires the element without connections; it counts as used, and its
    // connections read as null.
    ASSERT_TRUE(Build(code, L"SPU D a b", { L"e = ADD", L"e" }).ok);
    EXPECT_EQ(code.GetOutputCount(), 0);
    EXPECT_EQ(code.GetElementConnections(1), nullptr);
}

struct SRefusal {
    const wchar_t* head;
    std::vector<std::wstring> body;
    const wchar_t* error;
};

TEST(SPUnitCodeTest, RefusalsAndTheirTexts)
{
    // The first rows put a fault in the head over a body that is valid by itself. Messages are
    // compared whole, and an assignment is shown without the spaces it had: x = is reported as x=.
    const SRefusal cases[] = {
        { L"SPU D =1", { L"e = ADD", L"e" }, L"invalid definition of input #1" },
        { L"SPU D a OUT =x", { L"e = ADD", L"e" }, L"invalid definition of output #1" },
        { L"SPU D a b=", { L"e = ADD", L"e" }, L"invalid empty assignment of input #2" },
        { L"SPU D a A", { L"e = ADD", L"e" }, L"input A already defined" },
        { L"SPU D a OUT a", { L"e = ADD", L"e" }, L"output a already defined" },
        { L"SPU D a OUT=b", { L"e = ADD", L"e" }, L"invalid use of keyword OUT=b" },
        { L"SPU D a", { L"e = ADD", L"x =", L"e" }, L"invalid assignment: x=" },
        { L"SPU D a", { L"= ADD" }, L"invalid assignment: =ADD" },
        { L"SPU D a=1", { L"a = 2" }, L"default value already assigned to input a" },
        { L"SPU D OUT y=e.Y", { L"e = ADD", L"e", L"y = e.Y" }, L"output y already assigned" },
        { L"SPU D a", { L"e = ADD", L"E = SUB" }, L"element E already defined" },
        { L"SPU D a", { L"f 1 2" }, L"invalid use of undefined local element f" },
        { L"SPU D a", { L"e = ADD", L"e 1", L"e 2" }, L"local element e already used/connected" },
        { L"SPU D a", { L"e = ADD", L"e A=1 2" },
            L"connecting local element e: mixing ordered/named connection styles is not allowed" },
        { L"SPU D a", { L"e = ADD", L"e 1 B=2" },
            L"connecting local element e: mixing ordered/named connection styles is not allowed" },
        { L"SPU D a", { L"e = ADD", L"e A=1 B=" }, L"connecting local element e: invalid input assignment" },
        // A single word left of the equals sign assigns, also to a declared element.
        { L"SPU D a", { L"e = ADD", L"e =1" }, L"element e already defined" },
        { L"SPU D a", { L"e = ADD" }, L"no circuit element used!" },
        { L"SPU D a OUT y", { L"e = ADD", L"e" }, L"output y not assigned" },
        { L"SPU D a OUT y=e", { L"e = ADD", L"e" },
            L"invalid assignment of output y - missing local element output" },
        { L"SPU D a OUT y=e.", { L"e = ADD", L"e" },
            L"invalid assignment of output y - missing local element output" },
        { L"SPU D a OUT y=.Y", { L"e = ADD", L"e" },
            L"invalid assignment of output y - missing/undefined local element" },
        { L"SPU D a OUT y=f.Y", { L"e = ADD", L"e" },
            L"invalid assignment of output y - missing/undefined local element" },
    };
    for (const SRefusal& refusal : cases) {
        CSPUnitCode code;
        const SBuilt built = Build(code, refusal.head, refusal.body);
        EXPECT_FALSE(built.ok) << refusal.head;
        EXPECT_EQ(built.error, refusal.error) << refusal.head;
        // A refused definition must leave nothing half built: a sum of 0 means no inputs, outputs
        // or elements, even for rows that fail in the last body line.
        EXPECT_EQ(code.GetInputCount() + code.GetOutputCount() + code.GetElementCount(), 0) << refusal.head;
    }
}

} // namespace
} // namespace qor::test
