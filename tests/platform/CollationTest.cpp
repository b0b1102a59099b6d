#include "platform/Collation.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace qor {
namespace {

int Sign(int value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

std::string Narrow(std::wstring_view text)
{
    return std::string(text.begin(), text.end());
}

TEST(CollationTest, GermanOrderWithAndWithoutCase)
{
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        bool caseSensitive;
        int expected;
    };
    const Case cases[] = {
        { L"Äpfel", L"Zebra", false, -1 }, // by code point Ä would come after Z
        { L"Apfel", L"Äpfel", false, -1 }, // the accent counts without case too
        { L"äpfel", L"Apfel", true, 1 }, { L"apfel", L"Apfel", false, 0 },
        { L"apfel", L"Apfel", true, -1 }, // lower case first
        { L"Öl", L"Ofen", false, 1 }, { L"Strasse", L"Straße", false, -1 },
        { L"Straße", L"Strasze", false, -1 }, // ß as ss
        { L"", L"a", true, -1 }, { L"b", L"B", false, 0 },
        { L"\U0001D11E", L"\U0001D11E", true, 0 }, // a character beyond 16 bits
    };
    for (bool caseSensitive : { false, true }) {
        const CCollator collator(caseSensitive);
        EXPECT_EQ(collator.IsCaseSensitive(), caseSensitive);
        for (const Case& c : cases) {
            if (c.caseSensitive != caseSensitive)
                continue;
            EXPECT_EQ(Sign(collator.Compare(c.a, c.b)), c.expected) << Narrow(c.a) << " " << Narrow(c.b);
            EXPECT_EQ(Sign(collator.Compare(c.b, c.a)), -c.expected) << Narrow(c.a) << " " << Narrow(c.b);
        }
    }
}

TEST(CollationTest, ProcessLocaleIsLeftAlone)
{
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const CCollator collator(true);
    collator.Compare(L"Ä", L"B");
    const std::vector<std::wstring_view> texts = { L"b", L"a" };
    collator.Ranks(texts);
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
}

TEST(CollationTest, RanksOfAShortList)
{
    const std::vector<std::wstring_view> texts = { L"Zebra", L"apfel", L"Äpfel", L"Apfel", L"zebra", L"" };
    // Without case: "" < {apfel, Apfel} < Äpfel < {Zebra, zebra}.
    EXPECT_EQ(CCollator(false).Ranks(texts), (std::vector<std::uint32_t> { 3, 1, 2, 1, 3, 0 }));
    // With case every text differs: "" < apfel < Apfel < Äpfel < zebra < Zebra.
    EXPECT_EQ(CCollator(true).Ranks(texts), (std::vector<std::uint32_t> { 5, 1, 3, 2, 4, 0 }));
    EXPECT_TRUE(CCollator(true).Ranks({}).empty());
}

// A list long enough to be ranked in runs on several threads: ranks must agree with Compare
// across the runs, and equal texts share a rank.
TEST(CollationTest, RanksOfALongListAgreeWithCompare)
{
    std::mt19937 random(7);
    const std::wstring letters = L"aAäÄbBoöOÖsßz";
    std::vector<std::wstring> words(70000);
    for (std::wstring& word : words) {
        word.resize(1 + random() % 4);
        for (wchar_t& c : word)
            c = letters[random() % letters.size()];
    }
    const std::vector<std::wstring_view> texts(words.begin(), words.end());
    for (bool caseSensitive : { false, true }) {
        const CCollator collator(caseSensitive);
        const std::vector<std::uint32_t> ranks = collator.Ranks(texts);
        ASSERT_EQ(ranks.size(), texts.size());
        for (int k = 0; k < 20000; ++k) {
            const std::size_t a = random() % texts.size();
            const std::size_t b = random() % texts.size();
            const int expected = Sign(collator.Compare(texts[a], texts[b]));
            const int got = ranks[a] < ranks[b] ? -1 : ranks[a] > ranks[b] ? 1 : 0;
            ASSERT_EQ(got, expected) << Narrow(texts[a]) << " " << Narrow(texts[b]);
        }
    }
}

} // namespace
} // namespace qor
