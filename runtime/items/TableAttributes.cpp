// Attribute queries of TABLE items: the table's settings and sizes by keyword, its entries,
// cells, tags and field settings by index, and the one-line description. The table is
// locked for the whole query.
#include "runtime/items/TableAttributes.h"

#include <iterator>
#include <memory>

#include "base/number/SimpleEval.h"
#include "base/number/qorNumber.h"
#include "base/text/KeywordTables.h"
#include "platform/WideFormat.h"
#include "runtime/items/ItemAttributes.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ItemKind.h"
#include "runtime/items/NumberItem.h"
#include "runtime/items/ShellTable.h"

namespace qor {

namespace {

using Words = std::span<const std::wstring>;

// Indexes of the words that address one entry or field.
constexpr int kEntryTagged = 0;
constexpr int kEntryEditable = 1;
constexpr int kEntryUserDefault = 2;

struct STableQuery {
    CItemHost& host;
    CShellTable& table;
    Words words;
};

using TableAttribute = void (*)(const STableQuery& query, std::wstring& text);

std::wstring Flag(bool on)
{
    return on ? L"1" : L"0";
}

std::wstring Number(long long value)
{
    return FormatW(L"%lld", value);
}

// The second word, for the attributes that take an argument.
const std::wstring* Argument(const STableQuery& query, std::size_t index = 1)
{
    return query.words.size() > index ? &query.words[index] : nullptr;
}

void ReadFields(const STableQuery& query, std::wstring& text)
{
    const std::wstring* fieldWord = Argument(query);
    if (!fieldWord) {
        text = Number(query.table.GetNumFields(false));
        return;
    }
    const int field = query.table.FindField(*fieldWord);
    if (field < 0)
        return;
    if (const std::wstring* setting = Argument(query, 2))
        query.table.GetFieldSetting(field, *setting, text);
    else
        query.table.GetFieldDefText(field, text);
}

void ReadUndefinedFields(const STableQuery& query, std::wstring& text, bool firstOnly)
{
    int count = 0;
    for (int field = 0; field < query.table.GetNumFields(false); ++field) {
        if (query.table.GetField(field))
            continue;
        if (firstOnly) {
            text = Number(field);
            return;
        }
        ++count;
    }
    text = Number(firstOnly ? -1 : count);
}

std::wstring FormatOrDefault(const std::wstring& format, const wchar_t* fallback)
{
    return format.empty() ? std::wstring(fallback) : format;
}

// The keyword attributes, in the order of the TABLE attribute keywords.
const TableAttribute kTableAttributes[] = {
    // IO
    [](const STableQuery& q, std::wstring& t) { t = Flag(q.table.GetFormats().io); },
    // LSEP
    [](const STableQuery& q, std::wstring& t) { t = q.table.GetFormats().listSeparator; },
    // VSEP
    [](const STableQuery& q, std::wstring& t) { t = q.table.GetFormats().valueSeparator; },
    // NUMFORMAT
    [](const STableQuery& q, std::wstring& t) {
        t = FormatOrDefault(q.table.GetFormats().numberFormat, L"%g");
    },
    // INTFORMAT
    [](const STableQuery& q, std::wstring& t) {
        t = FormatOrDefault(q.table.GetFormats().integerFormat, L"%d");
    },
    // EXTENDED
    [](const STableQuery& q, std::wstring& t) { t = Flag(q.table.IsExtended()); },
    // DIRECTORY
    [](const STableQuery& q, std::wstring& t) { t = Flag(q.table.IsDirectory()); },
    // PARAMETER
    [](const STableQuery& q, std::wstring& t) { t = Flag(q.table.IsParameter()); },
    // SHELL
    [](const STableQuery& q, std::wstring& t) { t = FormatOwningShell(q.table); },
    // RANGED
    [](const STableQuery& q, std::wstring& t) { t = Flag(q.table.IsRanged()); },
    // FIELDS
    ReadFields,
    // USERS
    [](const STableQuery& q, std::wstring& t) { t = Number(q.table.GetShareCount()); },
    // NROW
    [](const STableQuery& q, std::wstring& t) { t = Number(q.table.GetNumEntries()); },
    // NCOL
    [](const STableQuery& q, std::wstring& t) { t = Number(q.table.GetNumFields(false)); },
    // STARTSZ
    [](const STableQuery& q, std::wstring& t) { t = Number(q.table.GetStartSize()); },
    // CHUNKSZ
    [](const STableQuery& q, std::wstring& t) { t = Number(q.table.GetChunkSize()); },
    // MEMORY
    [](const STableQuery& q, std::wstring& t) {
        t = FormatW(L"%lld %lld", q.table.GetMemorySize(true), q.table.GetMemorySize(false));
    },
    // SORT
    [](const STableQuery& q, std::wstring& t) { t = q.table.GetSortDescription(); },
    // HASFIELD
    [](const STableQuery& q, std::wstring& t) {
        const std::wstring* field = Argument(q);
        t = Flag(!field || q.table.FindField(*field) >= 0);
    },
    // ICOLUNDEFINED
    [](const STableQuery& q, std::wstring& t) { ReadUndefinedFields(q, t, true); },
    // NCOLUNDEFINED
    [](const STableQuery& q, std::wstring& t) { ReadUndefinedFields(q, t, false); },
    // TAGGED
    [](const STableQuery& q, std::wstring& t) { t = Number(q.table.CountEntries(true)); },
};
static_assert(std::size(kTableAttributes) == 22, "one row per TABLE attribute keyword");

// The entry index of an addressable index written as a number; false when the word is no
// number or the index addresses no entry.
bool MapIndexWord(const CShellTable& table, const std::wstring& word, int& entry)
{
    int index = 0;
    return EvaluateInteger(word, index) && table.MapIndex(entry, index);
}

int EntryKeyword(const std::wstring& word)
{
    return FindAttributeKeyword(word, GetKeywordTable(KeywordTableId::TableEntryAttributes), false);
}

// The name of a new number item holding the table's numbers (row, field: -1 for all).
void ReadNumberItem(const STableQuery& query, int row, int field, std::wstring& text)
{
    std::wstring name;
    if (AddNumberItemFromTable(query.host, name, query.table, row, field))
        text = std::move(name);
}

// A plain table: an entry's only cell, or its tag.
void ReadPlainEntry(const STableQuery& query, std::wstring& text)
{
    int entry = 0;
    if (!MapIndexWord(query.table, query.words[0], entry))
        return;
    if (query.words.size() == 1)
        query.table.GetText(entry, 0, text);
    else if (EntryKeyword(query.words[1]) == kEntryTagged)
        text = Flag(query.table.IsTagged(entry));
}

// An extended table read by entries: one word names an entry (or "*" the whole table), two
// words a cell, a tag, a field flag or a row or column as a number item.
void ReadExtendedEntry(const STableQuery& query, std::wstring& text)
{
    const CShellTable& table = query.table;
    const std::wstring& first = query.words[0];
    int entry = 0;
    if (query.words.size() == 1) {
        if (first == L"*") {
            ReadNumberItem(query, -1, -1, text);
        } else if (MapIndexWord(table, first, entry)) {
            if (table.GetMode() & CShellTable::MODE_RAW_TEXT)
                table.GetEntryText(entry, text);
            else
                table.FormatEntry(entry, text);
        }
        return;
    }
    const std::wstring& second = query.words[1];
    const int flagWord = EntryKeyword(first);
    if (flagWord == kEntryEditable || flagWord == kEntryUserDefault) {
        const CTField* field = table.GetField(table.FindField(second));
        if (field)
            text = Flag(field->flags & (flagWord == kEntryEditable ? TFIELD_EDITABLE : TFIELD_VUSERDEFAULT));
        return;
    }
    if (first == L"*") {
        if (second == L"*") {
            ReadNumberItem(query, -1, -1, text);
        } else if (const int field = table.FindField(second); field >= 0) {
            ReadNumberItem(query, -1, field, text);
        }
        return;
    }
    int index = 0;
    if (!EvaluateInteger(first, index) || !table.MapIndex(entry, index))
        return;
    if (second == L"*")
        ReadNumberItem(query, index, -1, text);
    else if (EntryKeyword(second) == kEntryTagged)
        text = Flag(table.IsTagged(entry));
    else if (const int field = table.FindField(second); field >= 0)
        table.GetText(entry, field, text);
}

void DescribeTable(const CShellTable& table, std::wstring& text)
{
    const wchar_t* visible = table.IsRanged() ? L"tagged" : L"all";
    if (!table.IsExtended()) {
        text = FormatW(L"type=simple, size=%d, visible=%s", table.CountEntries(false), visible);
        return;
    }
    const wchar_t* type = table.IsDirectory() ? L"directory"
        : table.IsParameter()                 ? L"parameter"
                                              : L"extended";
    text = FormatW(L"type=%s, fields=%d, size=%d, visible=%s", type, table.GetNumFields(false),
        table.CountEntries(false), visible);
}

} // namespace

void GetTableAttribute(
    CItemHost& host, std::wstring& text, const std::span<const std::wstring>* words, CShellTable& table)
{
    text.clear();
    CShellTableLock hold(table);
    if (!words) {
        DescribeTable(table, text);
        return;
    }
    if (words->empty())
        return;
    const STableQuery query { host, table, *words };
    const int keyword
        = FindAttributeKeyword(query.words[0], GetKeywordTable(KeywordTableId::TableAttributes), false);
    if (keyword >= 0) {
        kTableAttributes[keyword](query, text);
    } else if (table.IsPlain()) {
        ReadPlainEntry(query, text);
    } else if (table.GetMode() & CShellTable::MODE_CELLS) {
        ReadExtendedEntry(query, text);
    } else if (const int field = table.FindField(query.words[0]); field >= 0) {
        // Read by fields, the word names a field.
        table.GetFieldDefText(field, text);
    }
}

bool AddNumberItemFromTable(CItemHost& host, std::wstring& name, CShellTable& table, int row, int field)
{
    if (row < 0) {
        // A whole column or the whole table: shared with the table's own view, which it
        // keeps until it changes.
        std::shared_ptr<const qorNumber> shared;
        {
            CShellTableLock hold(table);
            shared = field < 0 ? table.GetNumbers() : table.GetColumnNumbers(field);
        }
        return shared && shared->IsValid() && AddSharedNumberItem(host, name, std::move(shared));
    }
    qorNumber number;
    {
        CShellTableLock hold(table);
        const CShellTableNumbers numbers(table);
        if (!number.FromTable(numbers, row, field))
            return false;
    }
    return host.AddNumberItem(name, std::move(number));
}

} // namespace qor
