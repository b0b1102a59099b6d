#include "base/shell/ShellVar.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "base/shell/ShellMessages.h"
#include "base/text/MsgString.h"
#include "platform/WideFormat.h"
#include "tests/support/ShellFixture.h"

namespace qor {
namespace {

TEST(ShellVarTest, SetGetReplaceAndCaseInsensitiveNames)
{
    CShellVar vars;
    vars.Set(L"Name", L"first");
    EXPECT_EQ(vars.Get(L"NAME"), L"first");
    vars.Set(L"name", L"second");
    EXPECT_EQ(vars.Get(L"Name"), L"second");
    EXPECT_EQ(vars.GetCount(), 1);
    EXPECT_EQ(vars.Get(L"missing"), L"");
    EXPECT_EQ(vars.Get(L""), L"");
}

TEST(ShellVarTest, EmptyValueDeletesTheVariable)
{
    CShellVar vars;
    vars.Set(L"a", L"1");
    vars.Set(L"b", L"2");
    vars.Set(L"A", L"");
    EXPECT_FALSE(vars.Exists(L"a"));
    EXPECT_EQ(vars.Get(L"a"), L"");
    std::wstring names;
    vars.ListNames(names, 0);
    EXPECT_EQ(names, L"b");
    vars.Set(L"", L"ignored");
    EXPECT_EQ(vars.GetCount(), 1);
}

TEST(ShellVarTest, ListNamesInCreationOrderWithPrefix)
{
    CShellVar vars;
    vars.Set(L"zz", L"1");
    vars.Set(L"a", L"2");
    vars.Set(L"b", L"3");
    vars.Set(L"zz", L"4"); // replacing keeps the place

    struct Case {
        std::wstring start;
        wchar_t prefix;
        std::wstring expected;
    };
    const Case cases[] = {
        { L"", L'$', L"$zz $a $b" },
        { L"x", L'$', L"x $zz $a $b" },
        { L"", 0, L"zz a b" },
        { L"list:", 0, L"list: zz a b" },
    };
    for (const Case& c : cases) {
        std::wstring text = c.start;
        vars.ListNames(text, c.prefix);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(ShellVarTest, AppendToAddsTheValueOfAnExistingVariableOnly)
{
    CShellVar vars;
    vars.Set(L"Name", L"value");
    struct Case {
        const wchar_t* name;
        const wchar_t* expected;
    };
    const Case cases[] = { { L"name", L"start:value" }, { L"NAME", L"start:value" }, { L"other", L"start:" },
        { L"", L"start:" } };
    for (const Case& c : cases) {
        std::wstring out = L"start:";
        vars.AppendTo(c.name, out);
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

// The store remembers the variables it found last; removing, re-creating and renaming
// through case must never let it answer with a stale one.
TEST(ShellVarTest, RecentLookupsFollowRemovalsAndNewVariables)
{
    for (const bool synchronised : { true, false }) {
        CShellVar vars(synchronised);
        vars.Set(L"i", L"1");
        vars.Set(L"sum", L"2");
        EXPECT_EQ(vars.Get(L"i"), L"1");
        EXPECT_EQ(vars.Get(L"SUM"), L"2");
        vars.Set(L"i", L"");
        EXPECT_FALSE(vars.Exists(L"i"));
        EXPECT_EQ(vars.Get(L"I"), L"");
        vars.Set(L"j", L"3");
        vars.Set(L"I", L"4");
        EXPECT_EQ(vars.Get(L"i"), L"4");
        EXPECT_EQ(vars.Get(L"j"), L"3");
        EXPECT_EQ(vars.Get(L"sum"), L"2");
        vars.Set(L"Sum", L"");
        vars.Set(L"sum", L"5");
        EXPECT_EQ(vars.Get(L"sum"), L"5");
        std::wstring names;
        vars.ListNames(names, 0);
        EXPECT_EQ(names, L"j I sum");
        EXPECT_EQ(vars.GetCount(), 3);
    }
}

// A store emptied by Clear and filled again, as macro frames reuse their stores: nothing of
// the earlier variables shows through (names, values, lengths, order, the recent lookups).
TEST(ShellVarTest, ClearedStoreFilledAgainHoldsOnlyTheNewVariables)
{
    for (const bool synchronised : { true, false }) {
        CShellVar vars(synchronised);
        for (int round = 0; round < 3; ++round) {
            vars.Set(L"QARGC", L"2");
            vars.Set(L"longer_name_than_before", std::wstring(300, L'x'));
            vars.Set(L"a", L"first value of a");
            EXPECT_EQ(vars.Get(L"a"), L"first value of a");
            vars.Clear();
            EXPECT_EQ(vars.GetCount(), 0);
            EXPECT_FALSE(vars.Exists(L"a"));
            EXPECT_FALSE(vars.Exists(L"QARGC"));
            std::wstring names;
            vars.ListNames(names, 0);
            EXPECT_EQ(names, L"");
            vars.Set(L"b", L"1");
            vars.Set(L"QARGV", L"x y");
            vars.Set(L"ab", L"");
            EXPECT_EQ(vars.Get(L"b"), L"1");
            EXPECT_EQ(vars.Get(L"qargv"), L"x y");
            EXPECT_EQ(vars.Get(L"QARGC"), L"");
            vars.ListNames(names, L'#');
            EXPECT_EQ(names, L"#b #QARGV");
            vars.Clear();
        }
    }
}

// Names set again after Clear: the new frame's creation order and spelling count, never the
// earlier frame's, and a name left unset stays no variable for every query.
TEST(ShellVarTest, NamesSetAgainAfterClearFollowTheNewOrderAndSpelling)
{
    for (const bool synchronised : { true, false }) {
        CShellVar vars(synchronised);
        vars.Set(L"Alpha", L"1");
        vars.Set(L"beta", L"2");
        vars.Set(L"gamma", L"3");
        vars.Clear();
        vars.Set(L"gamma", L"30");
        vars.Set(L"ALPHA", L"10");
        vars.Set(L"beta", L""); // stays no variable
        vars.Set(L"delta", L"40");
        std::wstring names;
        vars.ListNames(names, 0);
        EXPECT_EQ(names, L"gamma ALPHA delta");
        EXPECT_EQ(vars.GetCount(), 3);
        EXPECT_FALSE(vars.Exists(L"beta"));
        std::wstring out;
        vars.AppendTo(L"beta", out);
        vars.AppendTo(L"alpha", out);
        EXPECT_EQ(out, L"10");
        std::wstring visited;
        vars.ForEach([&](std::wstring_view name, const std::wstring& value) {
            visited.append(name).append(L"=").append(value).append(L";");
        });
        EXPECT_EQ(visited, L"gamma=30;ALPHA=10;delta=40;");
        // Removing and setting again within the same fill keeps creation order too.
        vars.Set(L"gamma", L"");
        vars.Set(L"Gamma", L"31");
        names.clear();
        vars.ListNames(names, 0);
        EXPECT_EQ(names, L"ALPHA delta Gamma");
        EXPECT_EQ(vars.Get(L"beta"), L"");
        vars.Set(L"beta", L"20");
        EXPECT_EQ(vars.Get(L"BETA"), L"20");
        EXPECT_EQ(vars.GetCount(), 4);
    }
}

// Values written over the texts of earlier ones, longer, shorter and of the same length,
// before and after the store was emptied.
TEST(ShellVarTest, ValuesWrittenOverEarlierOnes)
{
    CShellVar vars(false);
    const std::wstring longText(300, L'y');
    for (const wchar_t* value : { L"abc", L"abcdef", L"xyzuvw", L"a", L"", L"bb" }) {
        vars.Set(L"v", value);
        EXPECT_EQ(vars.Get(L"v"), value);
    }
    vars.Set(L"v", longText);
    EXPECT_EQ(vars.Get(L"v"), longText);
    vars.Clear();
    EXPECT_EQ(vars.Get(L"v"), L"");
    vars.Set(L"v", L"q");
    EXPECT_EQ(vars.Get(L"v"), L"q");
    vars.Set(L"w", L"12345");
    vars.Clear();
    vars.Set(L"w", L"12");
    EXPECT_EQ(vars.Get(L"w"), L"12");
    EXPECT_EQ(vars.GetCount(), 1);
}

// Names set through fixed slots and values made only when first needed: every query sees
// what it would see had the values been set at once, and a value replaced, removed or
// cleared before it is read is never made.
TEST(ShellVarTest, FixedSlotsAndDeferredValues)
{
    struct CountingSource final : CDeferredValues {
        void MakeDeferredValue(std::uint32_t key, std::wstring& text) const override
        {
            ++made;
            text = L"made" + std::to_wstring(key);
        }
        mutable int made = 0;
    };
    CountingSource source;
    for (const bool synchronised : { true, false }) {
        CShellVar vars(synchronised);
        for (int round = 0; round < 3; ++round) {
            source.made = 0;
            vars.SetFixed(0, L"QARGC", L"2");
            vars.SetDeferred(1, L"QARGV", 1, &source);
            vars.SetDeferred(2, L"ARGV", 2, &source);
            vars.Set(L"a", L"x");
            std::wstring names;
            vars.ListNames(names, L'#');
            EXPECT_EQ(names, L"#QARGC #QARGV #ARGV #a");
            EXPECT_EQ(vars.GetCount(), 4);
            EXPECT_EQ(source.made, 0);
            EXPECT_EQ(vars.Get(L"argv"), L"made2");
            EXPECT_EQ(vars.Get(L"ARGV"), L"made2");
            EXPECT_EQ(source.made, 1);
            // Replaced before it was read: never made.
            vars.Set(L"QARGV", L"mine");
            EXPECT_EQ(vars.Get(L"QARGV"), L"mine");
            EXPECT_EQ(source.made, 1);
            // Removed, then set through its slot again: the newest variable.
            vars.Set(L"QARGC", L"");
            EXPECT_FALSE(vars.Exists(L"QARGC"));
            vars.SetFixed(0, L"QARGC", L"3");
            names.clear();
            vars.ListNames(names, 0);
            EXPECT_EQ(names, L"QARGV ARGV a QARGC");
            EXPECT_EQ(vars.Get(L"qargc"), L"3");
            vars.Clear();
            EXPECT_EQ(vars.GetCount(), 0);
            EXPECT_FALSE(vars.Exists(L"ARGV"));
        }
        // Deferred values cleared unread are never made; ForEach makes those it visits.
        source.made = 0;
        vars.SetDeferred(2, L"ARGV", 2, &source);
        vars.Clear();
        EXPECT_EQ(vars.Get(L"ARGV"), L"");
        EXPECT_EQ(source.made, 0);
        vars.SetDeferred(1, L"QARGV", 1, &source);
        std::wstring visited;
        vars.ForEach([&](std::wstring_view name, const std::wstring& value) {
            visited.append(name).append(L"=").append(value).append(L";");
        });
        EXPECT_EQ(visited, L"QARGV=made1;");
        // A store emptied for real forgets its slots' nodes and sets them anew.
        for (int i = 0; i < 100; ++i)
            vars.Set(L"v" + std::to_wstring(i), L"1");
        vars.Clear();
        vars.SetFixed(0, L"QARGC", L"1");
        vars.SetDeferred(2, L"ARGV", 2, &source);
        EXPECT_EQ(vars.GetCount(), 2);
        EXPECT_EQ(vars.Get(L"QARGC"), L"1");
        EXPECT_EQ(vars.Get(L"ARGV"), L"made2");
    }
}

// A whole number kept beside a variable's text (once read or written as a number) never
// outlives the text: every change of the text or of the node's state drops it, so that the
// next read gives the new text's number, or none.
TEST(ShellVarTest, KeptNumberIsDroppedByEveryChange)
{
    struct Source final : CDeferredValues {
        void MakeDeferredValue(std::uint32_t key, std::wstring& text) const override
        {
            text = std::to_wstring(key * 100);
        }
    };
    struct Case {
        const char* what;
        void (*change)(CShellVar& vars, const Source& source);
        bool isNumber;
        double number;
        const wchar_t* text;
    };
    const Case cases[] = {
        { "Set of a number's text", [](CShellVar& v, const Source&) { v.Set(L"n", L"12"); }, true, 12,
            L"12" },
        { "Set of the same length", [](CShellVar& v, const Source&) { v.Set(L"n", L"8"); }, true, 8, L"8" },
        { "Set of another text", [](CShellVar& v, const Source&) { v.Set(L"n", L"x"); }, false, 0, L"x" },
        { "Clear", [](CShellVar& v, const Source&) { v.Clear(); }, false, 0, L"" },
        { "Clear, then Set again",
            [](CShellVar& v, const Source&) {
                v.Clear();
                v.Set(L"N", L"-4");
            },
            true, -4, L"-4" },
        { "Clear, then Set of another text",
            [](CShellVar& v, const Source&) {
                v.Clear();
                v.Set(L"n", L"7a");
            },
            false, 0, L"7a" },
        { "SetFixed", [](CShellVar& v, const Source&) { v.SetFixed(0, L"n", L"33"); }, true, 33, L"33" },
        { "Clear, then SetFixed",
            [](CShellVar& v, const Source&) {
                v.Clear();
                v.SetFixed(0, L"n", L"5");
            },
            true, 5, L"5" },
        { "SetDeferred, read made", [](CShellVar& v, const Source& s) { v.SetDeferred(0, L"n", 9, &s); },
            true, 900, L"900" },
        { "Clear, then SetDeferred",
            [](CShellVar& v, const Source& s) {
                v.Clear();
                v.SetDeferred(0, L"n", 3, &s);
            },
            true, 300, L"300" },
        { "Delete", [](CShellVar& v, const Source&) { v.Set(L"n", L""); }, false, 0, L"" },
        { "Delete, then add again",
            [](CShellVar& v, const Source&) {
                v.Set(L"n", L"");
                v.Set(L"n", L"21");
            },
            true, 21, L"21" },
        { "SetWholeNumber", [](CShellVar& v, const Source&) { v.SetWholeNumber(L"n", -15); }, true, -15,
            L"-15" },
        { "SetWholeNumber of the lowest",
            [](CShellVar& v, const Source&) { v.SetWholeNumber(L"n", INT32_MIN); }, true, -2147483648.0,
            L"-2147483648" },
    };
    const Source source;
    for (const Case& c : cases) {
        // The number kept by a read of the text, or by a write of the number.
        for (const bool written : { false, true }) {
            SCOPED_TRACE(std::string(c.what) + (written ? " (written)" : " (read)"));
            CShellVar vars(false);
            vars.Set(L"other", L"1");
            if (written) {
                vars.SetWholeNumber(L"n", 7);
            } else {
                vars.SetFixed(0, L"n", L"7");
            }
            double value = 0;
            ASSERT_TRUE(vars.ReadShortInteger(L"n", value));
            ASSERT_EQ(value, 7);
            c.change(vars, source);
            value = 0;
            EXPECT_EQ(vars.ReadShortInteger(L"n", value), c.isNumber);
            if (c.isNumber) {
                EXPECT_EQ(value, c.number);
                // Read again, from the number kept now.
                value = 0;
                EXPECT_TRUE(vars.ReadShortInteger(L"n", value));
                EXPECT_EQ(value, c.number);
            }
            EXPECT_EQ(vars.Get(L"n"), c.text);
        }
    }
}

// A whole number written over a variable is its text for every reader of the store, however
// the reader comes to it, and for a change of the node after it.
TEST(ShellVarTest, WholeNumberWrittenIsTheTextForEveryReader)
{
    struct Source final : CDeferredValues {
        void MakeDeferredValue(std::uint32_t key, std::wstring& text) const override
        {
            text = L"d" + std::to_wstring(key);
        }
    };
    const Source source;
    struct Case {
        const char* what;
        std::int32_t number;
        const wchar_t* digits;
    };
    // The digits as "%d" prints them.
    const Case cases[] = {
        { "zero", 0, L"0" },
        { "one digit", 7, L"7" },
        { "negative", -42, L"-42" },
        { "largest", INT32_MAX, L"2147483647" },
        { "above the lowest", INT32_MIN + 1, L"-2147483647" },
        { "lowest", INT32_MIN, L"-2147483648" },
    };
    for (const Case& c : cases) {
        for (const bool synchronised : { true, false }) {
            SCOPED_TRACE(std::string(c.what) + (synchronised ? " (synchronised)" : ""));
            CShellVar vars(synchronised);
            vars.Set(L"a", L"first");
            vars.Set(L"n", L"a longer text than any number");
            vars.SetWholeNumber(L"n", 99);
            vars.SetWholeNumber(L"N", c.number);
            double value = 0;
            ASSERT_TRUE(vars.ReadShortInteger(L"n", value));
            EXPECT_EQ(value, static_cast<double>(c.number));
            EXPECT_TRUE(vars.Exists(L"n"));
            EXPECT_EQ(vars.GetCount(), 2);
            EXPECT_EQ(vars.Get(L"n"), c.digits);
            std::wstring appended = L"<";
            vars.AppendTo(L"N", appended);
            EXPECT_EQ(appended, std::wstring(L"<") + c.digits);
            std::wstring read;
            vars.ReadText(L"n", [&](const std::wstring& text) { read = text; });
            EXPECT_EQ(read, c.digits);

            // Not read as a text before ForEach or a change of the node.
            vars.SetWholeNumber(L"n", c.number);
            std::wstring visited;
            vars.ForEach([&](std::wstring_view name, const std::wstring& text) {
                visited.append(name).append(L"=").append(text).append(L";");
            });
            EXPECT_EQ(visited, std::wstring(L"a=first;n=") + c.digits + L";");
            vars.SetWholeNumber(L"n", c.number);
            vars.MakeDeferredValues();
            EXPECT_EQ(vars.Get(L"n"), c.digits);
            vars.SetWholeNumber(L"n", c.number);
            vars.Set(L"n", L"x");
            EXPECT_FALSE(vars.ReadShortInteger(L"n", value));
            EXPECT_EQ(vars.Get(L"n"), L"x");
            vars.SetWholeNumber(L"n", c.number);
            vars.Set(L"n", L"");
            EXPECT_FALSE(vars.Exists(L"n"));
            EXPECT_EQ(vars.GetCount(), 1);
            // Through a fixed slot: a deferred value replaces the number, the number a
            // deferred value, and neither outlives Clear.
            vars.SetFixed(0, L"n", L"1");
            vars.SetWholeNumber(L"n", c.number);
            vars.SetDeferred(0, L"n", 5, &source);
            EXPECT_EQ(vars.Get(L"n"), L"d5");
            vars.SetDeferred(0, L"n", 6, &source);
            vars.SetWholeNumber(L"n", c.number);
            EXPECT_EQ(vars.Get(L"n"), c.digits);
            vars.SetWholeNumber(L"n", c.number);
            vars.Clear();
            EXPECT_FALSE(vars.Exists(L"n"));
            EXPECT_FALSE(vars.ReadShortInteger(L"n", value));
            vars.SetWholeNumber(L"n", c.number);
            vars.SetWholeNumber(L"n", c.number);
            std::wstring names;
            vars.ListNames(names, 0);
            EXPECT_EQ(names, L"n");
            EXPECT_EQ(vars.Get(L"n"), c.digits);
        }
    }
}

// A store that held many names is emptied for real by Clear and still answers correctly.
TEST(ShellVarTest, ClearOfAStoreWithManyNames)
{
    CShellVar vars(false);
    for (int i = 0; i < 200; ++i)
        vars.Set(L"v" + std::to_wstring(i), std::to_wstring(i));
    EXPECT_EQ(vars.GetCount(), 200);
    vars.Clear();
    EXPECT_EQ(vars.GetCount(), 0);
    EXPECT_FALSE(vars.Exists(L"v7"));
    vars.Set(L"v7", L"seven");
    std::wstring names;
    vars.ListNames(names, 0);
    EXPECT_EQ(names, L"v7");
    EXPECT_EQ(vars.Get(L"V7"), L"seven");
}

TEST(ShellVarTest, ConcurrentWritersAndReadersSeeWholeValues)
{
    CShellVar vars;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&vars, t] {
            const std::wstring mine = FormatW(L"v%d", t);
            for (int i = 0; i < 2000; ++i) {
                vars.Set(L"shared", i % 2 ? L"odd-value" : L"even");
                vars.Set(mine, FormatW(L"%d", i));
                const std::wstring seen = vars.Get(L"shared");
                EXPECT_TRUE(seen == L"odd-value" || seen == L"even" || seen.empty());
                if (i % 3 == 0)
                    vars.Set(L"shared", L"");
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(vars.Get(FormatW(L"v%d", t)), L"1999");
}

TEST(MsgStringTest, PostWithoutTargetPostsNothing)
{
    CMsgString line;
    line.Format(L"%s %d", L"lines", 2);
    EXPECT_EQ(line.Post(), 0);
    EXPECT_EQ(line.PostClear(), 0);
}

TEST(MsgStringTest, PostSendsTheLineAndTheArgumentAndKeepsTheLine)
{
    test::CRecordingMainWindow window;
    CMsgString line;
    line.SetTarget(&window);
    line.Format(L"-- section #%d - ", 3);
    EXPECT_NE(line.Post(L"loaded"), 0);
    EXPECT_NE(line.Post(), 0);
    EXPECT_NE(line.PostClear(), 0);
    EXPECT_EQ(window.Lines(), (std::vector<std::wstring> { L"-- section #3 - loaded", L"-- section #3 - " }));
    EXPECT_EQ(window.ClearCount(), 1);
    EXPECT_EQ(line.Text(), L"-- section #3 - ");
}

} // namespace
} // namespace qor
