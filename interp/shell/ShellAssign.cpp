// Assignments of statement results (target := value) to instance members, item parts, whole
// items and variables, and the number items that carry numeric results between statements.
#include <algorithm>
#include <memory>
#include <new>
#include <optional>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/number/qorNumber.h"
#include "base/number/qorNumberSources.h"
#include "base/text/KeywordTables.h"
#include "interp/shell/MarkedNames.h"
#include "interp/shell/Shell.h"
#include "platform/WideFormat.h"
#include "runtime/items/ItemKind.h"
#include "runtime/items/NumberItem.h"
#include "runtime/items/ShellFile.h"
#include "runtime/items/ShellTable.h"
#include "runtime/items/ShellValue.h"
#include "runtime/spu/SPOut.h"

namespace qor {

namespace {

bool IsSourceKind(int kind)
{
    return kind == ITEM_TABLE || kind == ITEM_VALUE || kind == ITEM_NUMBER || ReadsNumbers(kind);
}

CShellTable* TableOf(const SIdNode* node)
{
    return ItemCast<CShellTable>(node);
}

qorNumber* NumberOf(const SIdNode* node)
{
    return ItemNumberOf(node);
}

CShellValue* ValueOf(const SIdNode* node)
{
    return ItemCast<CShellValue>(node);
}

// The whole VALUE item := the numbers an item reads (a WAVE item's samples). They are read
// under the value's lock into the numbers the value holds, so that reading a signal of the
// same size again fills the same pages instead of holding the old and the new numbers at
// once. A read refused before it begins leaves the value as it was; one that fails part way
// (the stream refuses, memory runs out) leaves it empty.
int ReadWholeValue(CShellValue& value, const SIdNode& source)
{
    // The column copy kept for slices of the old numbers is stale from here on.
    value.GetSharedColumn().numbers.reset();
    CSPData* data = value.LockData(false);
    if (!data)
        return kNotExecuted;
    std::unique_ptr<qorNumber> numbers = data->TakeNumeric();
    const bool hadNumbers = numbers != nullptr;
    int code = 0;
    try {
        if (!numbers)
            numbers = std::make_unique<qorNumber>();
        code = ReadItemNumbers(source, *numbers);
    } catch (const std::bad_alloc&) {
        code = kAssignmentFailed;
    }
    const bool held = numbers && numbers->IsValid() && data->SetNumeric(std::move(numbers)) != SPDATA_EMPTY;
    // Consumers hear of a new value, and of numbers lost to a read that failed part way.
    value.UnlockData(code == 0 ? held : hadNumbers && !held);
    if (code != 0)
        return code;
    return held ? 0 : kInvalidArgument;
}

// The whole VALUE item := a port's data, a table's or a number item's numbers, or the text
// (a number when it reads as one). A number item is released after the assignment, so its
// numbers are handed over, not copied; the numbers they replace go to replaced.
int AssignWholeValue(CShellValue& value, const CSPData* port, SIdNode* valueItem, std::wstring_view text,
    std::unique_ptr<qorNumber>& replaced)
{
    const int sourceKind = valueItem ? ItemKindOf(valueItem->value) : 0;
    qorNumber number;
    if (!port && sourceKind == ITEM_TABLE) {
        if (!ReadSourceNumbers({ .item = valueItem, .text = text }, number))
            return kInvalidArgument;
    } else if (!port && sourceKind == ITEM_NUMBER) {
        number = std::move(*NumberOf(valueItem));
    } else if (!port && ReadsNumbers(sourceKind)) {
        return ReadWholeValue(value, *valueItem);
    }
    CSPData* data = value.LockData(false);
    if (!data)
        return kNotExecuted;
    bool done = false;
    if (port) {
        done = data->Assign(port) == port->GetType();
    } else if (sourceKind == ITEM_NUMBER) {
        // The value held no lock of a reader when the port's lock was granted, so the numbers
        // it held are nobody's after the exchange.
        replaced = std::make_unique<qorNumber>(std::move(number));
        done = data->ExchangeNumeric(replaced) != SPDATA_EMPTY;
        if (!done)
            replaced.reset();
    } else if (sourceKind == ITEM_TABLE || ReadsNumbers(sourceKind)) {
        auto owned = std::make_unique<qorNumber>(std::move(number));
        done = data->SetNumeric(std::move(owned)) != SPDATA_EMPTY;
    } else if (double scalar = 0; EvaluateDouble(text, scalar)) {
        done = data->SetNumber(scalar) != SPDATA_EMPTY;
    } else {
        done = data->SetString(text) != SPDATA_EMPTY;
    }
    value.UnlockData(done);
    return done ? 0 : kInvalidArgument;
}

// A part of a VALUE item := the source, addressed by the index list.
int AssignValuePart(CShellValue& value, std::span<const std::wstring> parts, const CSPData* port,
    SIdNode* valueItem, std::wstring_view text)
{
    const int sourceKind = valueItem ? ItemKindOf(valueItem->value) : 0;
    if (port)
        return value.AssignFromData(parts, port, true);
    if (sourceKind == ITEM_NUMBER)
        return value.AssignNumeric(parts, *NumberOf(valueItem), true);
    if (ReadsNumbers(sourceKind)) {
        qorNumber samples;
        if (const int code = ReadItemNumbers(*valueItem, samples); code != 0)
            return code;
        return value.AssignNumeric(parts, samples, true);
    }
    if (sourceKind == ITEM_TABLE)
        return value.AssignFromTable(parts, *TableOf(valueItem), true);
    const std::wstring copy(text);
    return value.AssignString(parts, copy.c_str(), true);
}

// FILE items: the change mark (CHANGED), and the records of a binary data file written by
// the program (DATA, with an optional first record).
int AssignFilePart(CShellFile& file, std::span<const std::wstring> parts, const CSPData* port,
    SIdNode* valueItem, std::wstring_view text)
{
    constexpr int kChangedAttribute = 15;
    constexpr int kDataAttribute = 0;
    if (parts.empty())
        return kAssignmentFailed;
    CShellItemLock hold(file);
    if (FindAttributeKeyword(parts[0], GetKeywordTable(KeywordTableId::FileAttributes), true)
        == kChangedAttribute) {
        int value = 0;
        if (!EvaluateInteger(text, value))
            return kAssignmentFailed;
        if (value != 0)
            file.SetChanged();
        else
            file.ClearChanged();
        return 0;
    }
    if (!file.IsKind(CShellFile::KIND_GDX)
        || FindAttributeKeyword(parts[0], GetKeywordTable(KeywordTableId::BinaryFileAttributes), true)
            != kDataAttribute)
        return kAssignmentFailed;
    int first = -1;
    if (parts.size() >= 2 && parts[1] != L"*" && !EvaluateInteger(parts[1], first))
        return kAssignmentFailed;
    qorNumber number;
    const int sourceKind = valueItem ? ItemKindOf(valueItem->value) : 0;
    const bool numbers = port || sourceKind == ITEM_NUMBER || sourceKind == ITEM_TABLE
        ? ReadSourceNumbers({ .port = port, .item = valueItem, .text = text }, number)
        : number.Parse(text);
    if (!numbers || !number.IsValid())
        return kAssignmentFailed;
    return file.GetDataFile().WriteRecordsFrom(number, first) ? 0 : kIncompatibleTypes;
}

// A bracket marker left in a name that is not an item part is written as the bracket. A name
// without one (nearly all) is used as it is; otherwise the copy is made in buffer.
std::wstring_view UnmarkBrackets(std::wstring_view text, std::wstring& buffer)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] != kMarkOpenBracket && text[i] != kMarkCloseBracket)
        ++i;
    if (i == text.size())
        return text;
    buffer.assign(text);
    for (wchar_t& c : buffer) {
        if (c == kMarkOpenBracket)
            c = L'[';
        else if (c == kMarkCloseBracket)
            c = L']';
    }
    return buffer;
}

} // namespace

int CShell::AssignResult(std::wstring_view target, std::wstring_view value)
{
    // The item the value names, and whether it can be the source of an item assignment. A
    // port the value names is a source when no consumer waits on it; a VALUE item's output
    // is never synchronised, so it is read whatever its consumers.
    SIdNode* named = value.empty() ? nullptr : FindItemNode(value, ITEM_ANY);
    int portKind = 0;
    // A port is named by an item name, with a part after a dot: a value without a dot that
    // names no item names no port either.
    const bool mayNamePort = named || std::find(value.begin(), value.end(), L'.') != value.end();
    CSPOut* const namedPort = mayNamePort ? GetInputPort(value, &portKind) : nullptr;
    CSPOut* port = namedPort;
    if (port && portKind != ITEM_VALUE && port->CountConsumers(false) != 0)
        port = nullptr;
    SIdNode* source = !port && named && IsSourceKind(ItemKindOf(named->value)) ? named : nullptr;
    const bool numeric = source && ItemKindOf(source->value) == ITEM_NUMBER;
    CSPData portData;
    if (port)
        CopyOutputData(*port, portData);
    const CSPData* portSource = port ? &portData : nullptr;

    int code = 0;
    const std::size_t delimiter = FindDelimiter(target);
    const wchar_t first = delimiter == std::wstring_view::npos ? 0 : target[delimiter];
    SIdNode* item = nullptr;
    // The index parts of an item part, in storage kept from statement to statement.
    std::optional<CStatementScratchPool::CLease> scratch;
    if (first == kMarkOpenBracket)
        scratch.emplace(m_scratch);
    std::vector<std::wstring> noParts;
    std::vector<std::wstring>& parts = scratch ? (*scratch)->parts : noParts;
    std::size_t close = 0;
    if (first == L'.') {
        SetVariable(target, value, true);
    } else if (first == kMarkOpenBracket
        && (item = FindItemNode(target.substr(0, delimiter), ITEM_ANY)) != nullptr
        && ParseIndexList(target, delimiter, parts, close)) {
        const bool whole = (parts.empty() || parts[0] == L"*") && (parts.size() < 2 || parts[1] == L"*");
        code = whole ? AssignToItem(item, source, value, portSource)
                     : AssignToItemPart(item, parts, source, value, portSource);
    } else if (first == 0 && (item = FindItemNode(target, ITEM_ANY)) != nullptr) {
        code = AssignToItem(item, source, value, portSource);
    } else {
        // Bracket markers are delimiters: a name without any delimiter has none.
        std::wstring nameBuffer;
        const std::wstring_view name = first == 0 ? target : UnmarkBrackets(target, nameBuffer);
        if (numeric) {
            std::wstring text;
            NumberItemToText(source, text);
            SetVariable(name, text);
        } else if (namedPort && portKind == ITEM_SPU) {
            // A variable holds the data of an SPU's output as text, as EVAL reads it whatever
            // its consumers.
            if (!port)
                CopyOutputData(*namedPort, portData);
            AssignPortData(target, name, portData);
        } else {
            // The item outlives the statement: a variable now refers to it.
            if (named)
                SetItemWord(*named, named->value & ~ITEM_LOCAL);
            SetVariable(name, value);
        }
    }
    if (code != 0)
        SetReturnCode(code);
    return code;
}

void CShell::AssignPortData(std::wstring_view target, std::wstring_view name, const CSPData& data)
{
    // Numbers become a number item, which is assigned in turn: one number is its text,
    // several a temporary table. A port without numbers gives its text, or the empty text.
    qorNumber number;
    std::wstring numbers;
    if (number.FromTaggedValue(data, -1, -1) && AddNumberItem(numbers, std::move(number))) {
        if (m_debug && m_debug->IsObserving())
            m_debug->TraceIfActive(FormatW(L"%ls := %ls", std::wstring(target).c_str(), numbers.c_str()));
        AssignResult(target, numbers);
        return;
    }
    const wchar_t* text = data.GetString();
    SetVariable(name, text ? text : L"");
}

int CShell::AssignToItem(SIdNode* target, SIdNode* valueItem, std::wstring_view text, const CSPData* port)
{
    if (valueItem == target)
        return kAssignToItself;
    switch (ItemKindOf(target->value)) {
    case ITEM_TABLE:
        return ReplaceTableItem(target, valueItem, text, port);
    case ITEM_VALUE: {
        CShellValue& item = *ValueOf(target);
        if (port && GetInputPort(text) == &item.GetOutput())
            return kAssignToItself;
        std::unique_ptr<qorNumber> replaced;
        const int code = AssignWholeValue(item, port, valueItem, text, replaced);
        KeepSpareNumbers(std::move(replaced));
        if (valueItem && ItemKindOf(valueItem->value) == ITEM_NUMBER)
            ReleaseLevelItems(nullptr, false, valueItem, nullptr, false);
        return code;
    }
    default: {
        // Kinds with a row assign through it; the number item they read from goes afterwards.
        const SItemKind* row = FindItemKind(ItemKindOf(target->value));
        if (!row || !row->assign)
            return 0;
        const int code = row->assign(*this, *target, SAssignSource { port, valueItem, text });
        if (valueItem && ItemKindOf(valueItem->value) == ITEM_NUMBER)
            ReleaseLevelItems(nullptr, false, valueItem, nullptr, false);
        return code;
    }
    }
}

int CShell::ReplaceTableItem(SIdNode* target, SIdNode* valueItem, std::wstring_view text, const CSPData* port)
{
    CShellTable* old = TableOf(target);
    CShellTable::STextSettings formats;
    {
        CShellTableLock hold(*old);
        formats = old->GetFormats();
    }
    const int sourceKind = valueItem ? ItemKindOf(valueItem->value) : 0;
    CShellTablePtr table;
    if (port) {
        table = CShellTable::CShellTableFromItem(this, *port, false, L"X", 0, -1);
    } else if (sourceKind == ITEM_TABLE) {
        table = CShellTable::CShellTableFromTable(this, *TableOf(valueItem), 2, false, L"", 0, 0);
    } else if (sourceKind == ITEM_NUMBER) {
        const qorNumber& number = *NumberOf(valueItem);
        table = CShellTable::CShellTableFromData(this, number, false, L"X", number.GetRows() + 2, -1);
        ReleaseLevelItems(nullptr, false, valueItem, nullptr, false);
    } else if (ReadsNumbers(sourceKind)) {
        qorNumber samples;
        if (const int code = ReadItemNumbers(*valueItem, samples); code != 0)
            return code;
        table = CShellTable::CShellTableFromData(this, samples, false, L"X", samples.GetRows() + 2, -1);
    } else if (double number = 0; EvaluateDouble(text, number)) {
        qorNumber scalar(1, 1);
        scalar.SetAll(number);
        table = CShellTable::CShellTableFromData(this, scalar, false, L"X", 0, -1);
    } else {
        table.reset(new CShellTable(this, 1, 0, 50, 50));
        int entry = 0;
        if (!table->AppendEntries(&entry, 1))
            return kCannotGrow;
        if (!table->SetCell(entry, 0, text))
            return kCannotAddEntry;
    }
    if (!table)
        return kOutOfMemory;
    table->SetFormats(-1, formats.listSeparator, formats.valueSeparator, L"", L"");
    const std::wstring name(target->Name());
    const std::uint32_t flags = target->value & (ITEM_LOCAL | ITEM_TEMPORARY);
    int code = 0;
    if (!ReleaseLevelItems(&code, false, target, nullptr, false))
        return code;
    AddTableItem(name, table.release(), flags);
    return 0;
}

int CShell::AssignToItemPart(SIdNode* target, std::span<const std::wstring> parts, SIdNode* valueItem,
    std::wstring_view text, const CSPData* port)
{
    const int sourceKind = valueItem ? ItemKindOf(valueItem->value) : 0;
    int code = 0;
    switch (ItemKindOf(target->value)) {
    case ITEM_TABLE: {
        CShellTable& table = *TableOf(target);
        CShellTableLock hold(table);
        if (port) {
            // Port data without numbers goes in as the value's text.
            code = table.AssignFromData(parts, *port);
            if (code == kTypeMismatch)
                code = table.AssignText(parts, text);
        } else if (sourceKind == ITEM_NUMBER) {
            code = table.AssignVector(parts, *NumberOf(valueItem));
        } else if (sourceKind == ITEM_TABLE) {
            code = table.AssignFromTable(parts, *TableOf(valueItem));
        } else if (qorNumber samples; ReadsNumbers(sourceKind) && ReadItemNumbers(*valueItem, samples) == 0) {
            code = table.AssignVector(parts, samples);
        } else {
            // Text, and an item whose numbers cannot be read, go in as the value's text.
            code = table.AssignText(parts, text);
        }
        break;
    }
    case ITEM_VALUE:
        code = AssignValuePart(*ValueOf(target), parts, port, valueItem, text);
        break;
    case ITEM_INSTANCE: {
        std::wstring_view member = parts.empty() ? std::wstring_view() : std::wstring_view(parts[0]);
        if (!member.empty() && member.front() == L'&')
            member.remove_prefix(1);
        auto* instance = ItemCast<CShellInstance>(target);
        if (sourceKind == ITEM_NUMBER) {
            std::wstring number;
            NumberItemToText(valueItem, number);
            instance->GetMembers().Set(member, number);
            return 0;
        }
        instance->GetMembers().Set(member, text);
        return 0;
    }
    case ITEM_FILE:
        code = AssignFilePart(*ItemCast<CShellFile>(target), parts, port, valueItem, text);
        break;
    default: {
        // Kinds with a row assign through it; parts of other kinds cannot be written.
        const SItemKind* row = FindItemKind(ItemKindOf(target->value));
        code = row && row->assignPart
            ? row->assignPart(*this, *target, parts, SAssignSource { port, valueItem, text })
            : kAssignmentFailed;
        break;
    }
    }
    if (sourceKind == ITEM_NUMBER)
        ReleaseLevelItems(nullptr, false, valueItem, nullptr, false);
    return code;
}

SIdNode* CShell::AddTableItem(std::wstring_view name, CShellTable* table, std::uint32_t flags)
{
    return AddItem(name, table, MakeItemWord(ITEM_TABLE, m_depth, flags));
}

bool CShell::NumberItemToText(SIdNode* node, std::wstring& text)
{
    if (!node || ItemKindOf(node->value) != ITEM_NUMBER)
        return false;
    const qorNumber* number = NumberOf(node);
    text.clear();
    if (number && number->IsScalar()) {
        AppendNumberW(text, number->GetValue(0, 0));
    } else if (number && number->IsValid()) {
        CShellTablePtr table
            = CShellTable::CShellTableFromData(this, *number, false, L"X", number->GetRows() + 2, -1);
        std::wstring name;
        if (table && MakeItemName(nullptr, name, ITEM_TABLE)) {
            AddTableItem(name, table.release(), ITEM_TEMPORARY);
            text = name;
        }
    }
    ReleaseLevelItems(nullptr, false, node, nullptr, false);
    return true;
}

void CShell::KeepSpareNumbers(std::unique_ptr<qorNumber> numbers)
{
    if (numbers && numbers->IsValid() && !numbers->IsScalar())
        m_spareNumbers = std::move(numbers);
}

std::unique_ptr<qorNumber> CShell::TakeSpareNumbers()
{
    return std::move(m_spareNumbers);
}

bool CShell::AddNumberItem(std::wstring& name, qorNumber&& number)
{
    if (!number.IsValid())
        return false;
    if (!MakeItemName(nullptr, name, ITEM_NUMBER))
        return false;
    auto owned = std::make_unique<CNumberItem>(std::move(number));
    if (!AddItem(name, owned.get(), MakeItemWord(ITEM_NUMBER, m_depth, ITEM_TEMPORARY)))
        return false;
    owned.release();
    return true;
}

} // namespace qor
