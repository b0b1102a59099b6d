// Every item kind's row says what the kind is: its keyword, its name prefix, its keyword tables
// and its help; and a kind is found by its keyword through the rows without regard to case.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "interp/commands/CoreItemKinds.h"
#include "ipc/IpcKinds.h"
#include "runtime/display/DisplayKind.h"
#include "runtime/items/ItemKind.h"
#include "sound/WaveKind.h"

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
// is shareable, and an owned kind's objects belong to the item list alone.
struct SKindCase {
    int kind;
    const wchar_t* keyword; // null: no keyword of its own
    const wchar_t* prefix;
    unsigned flags;
};

constexpr SKindCase kKinds[] = {
    { ITEM_TABLE, L"TABLE", L"T", kItemShared | kItemShareable },
    { ITEM_FILE, L"FILE", L"F", kItemShared | kItemShareable },
    { ITEM_MENU, L"MENU", L"M", 0 },
    { ITEM_VALUE, L"VALUE", L"V", kItemOwned },
    { ITEM_SPU, L"SPU", L"S", kItemOwned },
    { ITEM_DISPLAY, L"DISPLAY", L"D", 0 },
    { ITEM_GRAPH, L"GRAPH", L"G", 0 },
    { ITEM_WAVE, L"WAVE", L"W", kItemShared },
    { ITEM_INSTANCE, L"INSTANCE", L"I", kItemShared | kItemShareable },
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

TEST_F(ItemKindRowsTest, KindsOutsideTheItemKindsHaveNoRow)
{
    for (const int kind : { 0, 1, kLastItemKind + 1, -1 })
        EXPECT_EQ(m_registry.Find(kind), nullptr) << kind;
}

} // namespace
} // namespace qor
