// Every item kind's row says what the kind is: its keyword, its name prefix, its keyword tables
// and its help; and a kind is found by its keyword through the rows without regard to case.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <string_view>

#include "base/text/KeywordTable.h"
#include "base/text/KeywordTables.h"
#include "interp/commands/CoreItemKinds.h"
#include "ipc/IpcKinds.h"
#include "runtime/display/DisplayKind.h"
#include "runtime/items/ItemKind.h"
#include "sound/wave/WaveKind.h"

namespace qor {
namespace {

class ItemKindRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RegisterCoreItemKinds(m_registry));
        ASSERT_TRUE(RegisterWaveKind(m_registry));
        ASSERT_TRUE(RegisterIpcItemKinds(m_registry));
        ASSERT_TRUE(RegisterDisplayKinds(m_registry));
    }

    CItemKindRegistry m_registry;
};

// The kinds, their NEW keywords and the prefixes of their automatic names as the language
// defines them; a shared kind's objects are counted shares, NEW /Z names them again when it
// is shareable, and an owned kind's objects belong to the item list alone. A dialog's events
// go to the debugger first, a VALUE item has at most one DATA event waiting, and an
// instance's name runs as a command.
struct SKindCase {
    int kind;
    const wchar_t* keyword; // null: no keyword of its own
    const wchar_t* prefix;
    unsigned flags;
};

constexpr SKindCase kKinds[] = {
    { ITEM_TABLE, L"TABLE", L"T", kItemShared | kItemShareable },
    { ITEM_FILE, L"FILE", L"F", kItemShared | kItemShareable },
    { ITEM_MENU, L"MENU", L"M", kItemDialogEvents },
    { ITEM_VALUE, L"VALUE", L"V", kItemOwned | kItemOneDataEvent },
    { ITEM_SPU, L"SPU", L"S", kItemOwned },
    { ITEM_DISPLAY, L"DISPLAY", L"D", 0 },
    { ITEM_GRAPH, L"GRAPH", L"G", 0 },
    { ITEM_WAVE, L"WAVE", L"W", kItemShared },
    { ITEM_INSTANCE, L"INSTANCE", L"I", kItemShared | kItemShareable | kItemRunsAsCommand },
    { ITEM_DDECONV, L"DDECONV", L"DDE", kItemShared },
    { ITEM_IP, L"IP", L"IP", kItemShared },
    { ITEM_DCOM, L"DCOM", L"DCOM", kItemShared },
    { ITEM_NUMBER, nullptr, L"N", kItemOwned },
};

TEST_F(ItemKindRowsTest, EveryKindHasItsKeywordPrefixAndFlags)
{
    for (const SKindCase& c : kKinds) {
        const SItemKind* row = m_registry.Find(c.kind);
        ASSERT_NE(row, nullptr) << c.kind;
        if (c.keyword) {
            ASSERT_NE(row->keyword, nullptr) << c.kind;
            EXPECT_EQ(std::wstring_view(row->keyword), c.keyword) << c.kind;
        } else {
            EXPECT_EQ(row->keyword, nullptr) << c.kind;
        }
        ASSERT_NE(row->namePrefix, nullptr) << c.kind;
        EXPECT_EQ(std::wstring_view(row->namePrefix), c.prefix) << c.kind;
        EXPECT_EQ(row->flags, c.flags) << c.kind;
    }
}

// A kind with a keyword has an item command, and with it its help and the keywords of its
// sub-commands; kinds without an item command have no help.
TEST_F(ItemKindRowsTest, EveryItemCommandHasItsHelp)
{
    int commands = 0;
    for (int kind = kFirstItemKind; kind <= kLastItemKind; ++kind) {
        const SItemKind* row = m_registry.Find(kind);
        ASSERT_NE(row, nullptr) << kind;
        if (row->keyword) {
            EXPECT_NE(row->command, nullptr) << kind;
        }
        if (!row->command) {
            EXPECT_EQ(row->help, nullptr) << kind;
            EXPECT_EQ(row->commands, KeywordTableId::Count) << kind;
            continue;
        }
        ++commands;
        ASSERT_NE(row->help, nullptr) << kind;
        EXPECT_GT(std::wstring(row->help).size(), 10u) << kind;
        ASSERT_NE(row->commands, KeywordTableId::Count) << kind;
        EXPECT_GT(GetKeywordTable(row->commands).GetCount(), 0) << kind;
        // Kinds that answer attribute queries have the keywords of them.
        if (row->attribute) {
            EXPECT_NE(row->attributes, KeywordTableId::Count) << kind;
        }
    }
    EXPECT_GT(commands, 0);
}

// Which kind a word names: the whole keyword (or MENU's second keyword DIALOG) in any case;
// no abbreviations (NEW's keyword table resolves those), no number items.
TEST_F(ItemKindRowsTest, KindIsFoundByItsKeywordInAnyCase)
{
    const struct {
        const wchar_t* word;
        int kind; // ITEM_ANY: none
    } cases[] = {
        { L"TABLE", ITEM_TABLE },
        { L"table", ITEM_TABLE },
        { L"File", ITEM_FILE },
        { L"menu", ITEM_MENU },
        { L"DIALOG", ITEM_MENU },
        { L"dialog", ITEM_MENU },
        { L"vAlUe", ITEM_VALUE },
        { L"spu", ITEM_SPU },
        { L"Display", ITEM_DISPLAY },
        { L"graph", ITEM_GRAPH },
        { L"wave", ITEM_WAVE },
        { L"Instance", ITEM_INSTANCE },
        { L"ddeconv", ITEM_DDECONV },
        { L"ip", ITEM_IP },
        { L"Dcom", ITEM_DCOM },
        { L"TAB", ITEM_ANY },
        { L"TABLES", ITEM_ANY },
        { L"DDE", ITEM_ANY },
        { L"NUMBER", ITEM_ANY },
        { L"N", ITEM_ANY },
        { L"", ITEM_ANY },
        { L"2", ITEM_ANY },
    };
    for (const auto& c : cases) {
        const SItemKind* row = m_registry.FindByKeyword(c.word);
        if (c.kind == ITEM_ANY) {
            EXPECT_EQ(row, nullptr) << std::wstring(c.word).size();
            continue;
        }
        ASSERT_NE(row, nullptr) << c.kind;
        EXPECT_EQ(row->kind, c.kind) << c.kind;
    }
}

// NEW's kind keywords are the rows': their keywords in kind order, then MENU's second keyword,
// as the language lists them (so that an index selects the same kind as before).
TEST_F(ItemKindRowsTest, NewsKindKeywordsAreTheRowsInTheLanguagesOrder)
{
    const wchar_t* const language[] = { L"TABLE", L"FILE", L"MENU", L"VALUE", L"SPU", L"DISPLAY", L"GRAPH",
        L"WAVE", L"INSTANCE", L"DDECONV", L"IP", L"DCOM", L"DIALOG" };
    for (const CKeywordTable* table :
        { &m_registry.Keywords(), &GetKeywordTable(KeywordTableId::NewKeywords) }) {
        ASSERT_EQ(table->GetCount(), static_cast<int>(std::size(language)));
        for (int i = 0; i < table->GetCount(); ++i)
            EXPECT_EQ(table->GetKeyword(i), language[i]) << i;
    }
}

// A kind is known to NEW by its row alone: a row's keyword and alias join NEW's keywords
// (abbreviations and indexes included), and a kind whose row goes leaves them.
TEST(ItemKindKeywordsTest, NewsKeywordsFollowTheRegisteredRows)
{
    // The process's rows come back whatever happens.
    struct SRestore {
        CItemKindRegistry saved { ItemKindRegistry() };
        ~SRestore() { ItemKindRegistry() = saved; }
    } restore;
    ItemKindRegistry().Clear();
    const CKeywordTable& none = GetKeywordTable(KeywordTableId::NewKeywords);
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(none.Find(L"TABLE"), -1);
    ASSERT_TRUE(ItemKindRegistry().Add({ .kind = ITEM_DCOM, .keyword = L"GADGET", .alias = L"WIDGET" }));
    ASSERT_TRUE(ItemKindRegistry().Add({ .kind = ITEM_FILE, .keyword = L"FOLDER" }));
    const CKeywordTable& kinds = GetKeywordTable(KeywordTableId::NewKeywords);
    const int count = kinds.GetCount();
    const std::wstring first(kinds.GetKeyword(0));
    const std::wstring second(kinds.GetKeyword(1));
    const std::wstring third(kinds.GetKeyword(2));
    const int gadget = kinds.Find(L"gad");
    const int widget = kinds.FindOrIndex(L"2", 0, true);
    const int table = kinds.Find(L"TABLE");
    ItemKindRegistry() = restore.saved;
    EXPECT_EQ(count, 3);
    EXPECT_EQ(first, L"FOLDER");
    EXPECT_EQ(second, L"GADGET");
    EXPECT_EQ(third, L"WIDGET");
    EXPECT_EQ(gadget, 1);
    EXPECT_EQ(widget, 2);
    EXPECT_EQ(table, -1);
    EXPECT_EQ(GetKeywordTable(KeywordTableId::NewKeywords).Find(L"TABLE"), 0);
}

TEST_F(ItemKindRowsTest, KindsOutsideTheItemKindsHaveNoRow)
{
    for (const int kind : { 0, 1, kLastItemKind + 1, -1 })
        EXPECT_EQ(m_registry.Find(kind), nullptr) << kind;
}

} // namespace
} // namespace qor
