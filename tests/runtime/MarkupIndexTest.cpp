// The element index kept in place by attribute edits and inserted elements must equal the
// index a fresh parse of the text gives; undo marks take edits back exactly.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "runtime/items/ExtMarkup.h"

namespace qor {
namespace {

// Every element's tag, text, parent, first child and next sibling, as a fresh parse sees them.
void ExpectSameIndex(const CMarkup& doc)
{
    CMarkup fresh;
    ASSERT_TRUE(fresh.SetDoc(doc.GetDoc()));
    ASSERT_EQ(doc.GetElementCount(), fresh.GetElementCount());
    // Number 0 is the parent of the top-level elements and is no element itself, so the loop
    // starts there, runs up to the count inclusive, and compares nothing but the first child for
    // 0.
    for (int e = 0; e <= doc.GetElementCount(); ++e) {
        EXPECT_EQ(doc.FirstChild(e), fresh.FirstChild(e)) << e;
        if (e == 0)
            continue;
        EXPECT_EQ(doc.TagOf(e), fresh.TagOf(e)) << e;
        EXPECT_EQ(doc.GetSubDoc(e), fresh.GetSubDoc(e)) << e;
        EXPECT_EQ(doc.ParentOf(e), fresh.ParentOf(e)) << e;
        EXPECT_EQ(doc.NextSibling(e), fresh.NextSibling(e)) << e;
    }
}

TEST(MarkupIndexTest, RandomEditsKeepTheIndexOfAFreshParse)
{
    CMarkup doc;
    ASSERT_TRUE(doc.SetDoc(L"<?xml version=\"1.0\"?>\n<root a=\"1\">\n  <x/>\n  <!-- note -->\n</root>\n"));
    // A fixed seed gives the same edits in each run, so a failing step can be reached again.
    std::mt19937 random(7);
    for (int step = 0; step < 400; ++step) {
        const int count = doc.GetElementCount();
        // Elements are numbered from 1: with a count of 3, the remainders 0 to 2 pick elements 1
        // to 3. The count must not be 0 here.
        const int element = 1 + static_cast<int>(random() % static_cast<unsigned>(count));
        doc.SetPos({ doc.ParentOf(element), element, 0 });
        switch (random() % 5) {
        case 0:
            doc.SetAttrib(L"k" + std::to_wstring(random() % 3), std::to_wstring(step));
            break;
        case 1:
            doc.RemoveAttrib(L"k" + std::to_wstring(random() % 3));
            break;
        case 2:
            ASSERT_TRUE(
                doc.AddElem(L"e" + std::to_wstring(step % 4), {}, random() % 2 ? CMarkup::ADD_BEFORE : 0));
            break;
        case 3:
            ASSERT_TRUE(doc.AddSubDoc(
                L"<s n=\"" + std::to_wstring(step) + L"\"><t/><t>x</t></s>", CMarkup::ADD_CHILD));
            break;
        default:
            // Elements directly under number 0 stay, which keeps the count above 0 for the next
            // step's remainder.
            if (doc.ParentOf(element) != 0)
                doc.RemoveElem();
            break;
        }
        ExpectSameIndex(doc);
        // An assertion inside the helper returns from the helper only, so the loop has to stop
        // itself at the first bad step.
        if (HasFailure())
            return;
    }
}

TEST(MarkupIndexTest, QuotesInValuesKeepTheTagWhole)
{
    CMarkup doc;
    ASSERT_TRUE(doc.SetDoc(L"<r><e a='1'/></r>"));
    doc.FindElem(L"r/e");
    EXPECT_TRUE(doc.SetAttrib(L"a", L"it's"));
    EXPECT_EQ(doc.GetAttrib(L"a"), L"it's");
    EXPECT_TRUE(doc.SetAttrib(L"b", L"x\"y"));
    EXPECT_EQ(doc.GetAttrib(L"b"), L"x\"y");
    ExpectSameIndex(doc);
}

TEST(MarkupIndexTest, NestingBeyondTheLimitIsRefused)
{
    std::wstring deep;
    for (int i = 0; i < 2001; ++i)
        deep += L"<a>";
    for (int i = 0; i < 2001; ++i)
        deep += L"</a>";
    CMarkup doc;
    EXPECT_FALSE(doc.SetDoc(deep));
    // A single element with 4001 differently named attributes, x0 to x4000, is refused as well,
    // although nothing is nested.
    std::wstring many = L"<a";
    for (int i = 0; i < 4001; ++i)
        many += L" x" + std::to_wstring(i) + L"=\"1\"";
    EXPECT_FALSE(doc.SetDoc(many + L"/>"));
}

TEST(MarkupIndexTest, AnUndoMarkTakesEditsBackAndNestedMarksKeepTheirOwn)
{
    CExtMarkup doc(false);
    const std::wstring text = L"<r><a k=\"1\"/><b/></r>";
    ASSERT_TRUE(doc.SetDoc(text));
    doc.FindElem(L"r/a");
    doc.SavePos(L"p");
    auto outer = doc.MarkUndo();
    doc.SetAttrib(L"k", L"2");
    doc.AddElem(L"c", {}, 0);
    // The state with both outer edits in it: rolling back the inner mark must stop here and not go
    // on to the original text.
    const std::wstring afterOuter = doc.GetDoc();
    {
        auto inner = doc.MarkUndo();
        doc.RemoveElem();
        doc.SetAttrib(L"z", L"9");
        doc.RollBack(std::move(inner), true);
    }
    EXPECT_EQ(doc.GetDoc(), afterOuter);
    doc.RollBack(std::move(outer), true);
    EXPECT_EQ(doc.GetDoc(), text);
    // The position was saved before the mark, and must still lead to a once the edits are gone.
    EXPECT_TRUE(doc.RestorePos(L"p"));
    EXPECT_EQ(doc.GetTagName(), L"a");
    ExpectSameIndex(doc);
    // A copy put back inside a mark leaves the mark's journal consistent.
    auto mark = doc.MarkUndo();
    // k goes 1, 3, 4, back to 3 with the copy, and the roll-back must then still find its way to
    // 1.
    doc.SetAttrib(L"k", L"3");
    auto copy = doc.Clone();
    doc.SetAttrib(L"k", L"4");
    doc.RestoreFrom(std::move(copy), true);
    doc.RollBack(std::move(mark), true);
    EXPECT_EQ(doc.GetDoc(), text);
}

} // namespace
} // namespace qor
