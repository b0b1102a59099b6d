// Document-type models of XML items: model lines, inheritance, attribute definitions as
// text, and the descriptions the XML views ask for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/items/ExtMarkup.h"
#include "runtime/items/ShellFile.h"
#include "runtime/items/XmlDocType.h"

namespace qor {
namespace {

// Splits at each blank. Two blanks in a row give an empty word between them, while a single blank
// at the end adds none.
std::vector<std::wstring> Words(std::wstring_view line)
{
    std::vector<std::wstring> words;
    std::size_t start = 0;
    while (start < line.size()) {
        // Without a further blank, find gives npos; the minimum turns that into the line's end, so
        // the last word is taken whole and start then passes the end and stops the loop.
        const std::size_t end = std::min(line.find(L' ', start), line.size());
        words.emplace_back(line.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// Each test gets a new XML file, locked from SetUp to TearDown, and builds its model by passing
// lines to Line one at a time.
class XmlDocTypeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        int code = 0;
        m_file.reset(new CShellFile(nullptr, CShellFile::KIND_XML, L"", code));
        m_file->Lock();
    }
    void TearDown() override { m_file->Unlock(); }
    bool Line(std::wstring_view line) { return m_file->DTDAddText(Words(line)); }

    CShellFilePtr m_file;
};

TEST_F(XmlDocTypeTest, AttributeDefinitionsAsText)
{
    struct SCase {
        const wchar_t* line;
        const wchar_t* text;
    };
    // The flags no, yes and all come back as 0, 1 and 2, so "yes all" in the first row reads "1
    // 2"; a star as first flag reads 0. A number with one bound gets a star for the other.
    const SCase cases[] = {
        { L"attribute n yes all * integer 1 5", L"n 1 2 * Integer 1 5" },
        { L"attribute x no no 0.5 number -1", L"x 0 0 0.5 Number -1 *" },
        { L"attribute s * yes * string yes no", L"s 0 1 * String 1 0" },
        { L"attribute v no yes B valuelist a b", L"v 0 1 B ValueList a b" },
    };
    ASSERT_TRUE(Line(L"element e"));
    for (const SCase& c : cases)
        EXPECT_TRUE(Line(c.line)) << c.line;
    ASSERT_TRUE(Line(L"root e"));
    ASSERT_TRUE(Line(L"name m"));
    ASSERT_TRUE(Line(L"close"));
    for (const SCase& c : cases) {
        std::wstring text;
        const std::wstring name = Words(c.line)[1];
        ASSERT_TRUE(
            m_file->XMLDescribeAttributes(std::vector<std::wstring> { L"!XDTATTRIBUTES", L"e", name }, text));
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(XmlDocTypeTest, ARequiredAttributeIsInheritedUnlessTheTypeDefinesItsOwn)
{
    ASSERT_TRUE(Line(L"element base"));
    ASSERT_TRUE(Line(L"attribute id yes yes * string"));
    ASSERT_TRUE(Line(L"element t base"));
    ASSERT_TRUE(Line(L"element u base"));
    // Differs from the line of base in its first flag only, the one that makes the attribute
    // required.
    ASSERT_TRUE(Line(L"attribute id no yes * string"));
    ASSERT_TRUE(Line(L"root base"));
    ASSERT_TRUE(Line(L"name m"));
    ASSERT_TRUE(Line(L"close"));
    // The first close completed the model, so another one has nothing to end and is refused.
    EXPECT_FALSE(Line(L"close"));
    CExtMarkup& doc = *m_file->GetDocument();
    ASSERT_TRUE(doc.SetDoc(L"<base><t/><t id=\"1\"/><u/></base>"));
    // In document order: the first t lacks the id it inherits as required and fails, the second t
    // has it, and u passes without one because its own definition replaces the inherited one.
    const bool expected[] = { false, true, true };
    doc.FindElem(L"base");
    doc.IntoElem();
    for (const bool valid : expected) {
        // Without a name this moves on to the next sibling, so the expected values must follow the
        // order of the children.
        ASSERT_TRUE(doc.FindElem());
        EXPECT_EQ(m_file->DTDCheckCurrentAttributes(true, true), valid)
            << doc.GetSubDoc(doc.GetPos().current).c_str();
    }
}

TEST_F(XmlDocTypeTest, ViewsGetTheDisplayFlagAndTheDescription)
{
    // Must come before the first model line, because it asks for the flag of a file that has no
    // model yet.
    EXPECT_EQ(m_file->DTDGetElementFlag(nullptr), 1) << "no model";
    ASSERT_TRUE(Line(L"element e * * * text yes yes yes"));
    ASSERT_TRUE(Line(L"attribute hidden no no * string"));
    ASSERT_TRUE(Line(L"attribute shown no all * string"));
    ASSERT_TRUE(Line(L"element quiet * * * text no no"));
    ASSERT_TRUE(Line(L"root e"));
    ASSERT_TRUE(Line(L"name m"));
    ASSERT_TRUE(Line(L"close"));
    CExtMarkup& doc = *m_file->GetDocument();
    // Covers an attribute with display flag no, one with all, and one the model does not define;
    // free is an element without a model line.
    ASSERT_TRUE(doc.SetDoc(L"<e hidden=\"h\" shown=\"s\" other=\"o\"><quiet a=\"1\"/><free b=\"2\"/></e>"));
    doc.FindElem(L"e");
    std::wstring text;
    EXPECT_TRUE(m_file->DTDDescribeCurrent(text));
    // hidden is left out, shown appears with name and value, and the undefined attribute adds just
    // the o.
    EXPECT_EQ(text, L"e shown=\"s\" o");
    const std::wstring quiet = L"quiet";
    EXPECT_EQ(m_file->DTDGetElementFlag(&quiet), 0);
    doc.IntoElem();
    doc.FindElem(L"free");
    EXPECT_TRUE(m_file->DTDDescribeCurrent(text));
    // An element the model does not know shows its attribute with name and value, unlike the
    // undefined attribute of the known element e.
    EXPECT_EQ(text, L"free b=\"2\"");
}

} // namespace
} // namespace qor
