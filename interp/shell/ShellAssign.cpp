// Assignments of statement results (target := value) to instance members, item parts, whole
// items and variables, and the number items that carry numeric results between statements.
#include <algorithm>
#include <cmath>
#include <optional>

#include "base/ErrorCodes.h"
#include "base/KeywordTables.h"
#include "base/SimpleEval.h"
#include "base/qorNumber.h"
#include "base/qorNumberSources.h"
#include "interp/shell/ItemAttributes.h"
#include "interp/shell/MarkedNames.h"
#include "interp/shell/Shell.h"
#include "platform/WideFormat.h"
#include "runtime/items/NumberItem.h"
#include "runtime/items/ShellFile.h"
#include "runtime/items/ShellTable.h"
#include "runtime/items/ShellValue.h"
#include "runtime/spu/SPOut.h"
#include "sound/SFIO.h"
#include "sound/ShellWave.h"

namespace qor {

namespace {

bool IsSourceKind(int kind)
{
    return kind == ITEM_TABLE || kind == ITEM_WAVE || kind == ITEM_VALUE || kind == ITEM_NUMBER;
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

CShellWave* WaveOf(const SIdNode* node)
{
    return ItemCast<CShellWave>(node);
}

bool IsWave(const SIdNode* node)
{
    return node && ItemKindOf(node->value) == ITEM_WAVE;
}

// Every channel of a WAVE item's whole signal, one column a channel: 0, 63 when the item has
// no stream, 174 when its signal cannot be read (fewer than two frames, a failed read).
int ReadWholeSignal(const SIdNode* node, qorNumber& number)
{
    CShellWave& wave = *WaveOf(node);
    if (!wave.GetSFIO())
        return kNoDataStream;
    return number.ReadSignal(wave, 0, 0, 0) ? 0 : kAssignmentFailed;
}

// The numbers of a port, a number item or a TABLE item as a whole; false for other sources
// and for sources that hold none.
bool NumbersOf(const CSPData* port, SIdNode* valueItem, qorNumber& number)
{
    const int sourceKind = valueItem ? ItemKindOf(valueItem->value) : 0;
    if (port)
        return number.FromTaggedValue(*port, -1, -1);
    if (sourceKind == ITEM_NUMBER)
        return number.Copy(*NumberOf(valueItem));
    if (sourceKind == ITEM_TABLE) {
        CShellTable& table = *TableOf(valueItem);
        CShellTableLock hold(table);
        CShellTableNumbers cells(table);
        return number.FromTable(cells, -1, -1);
    }
    return false;
}

// The samples a WAVE item's signal is written from: the numbers of a port, a number item, a
// TABLE item or another WAVE item's whole signal.
bool SignalSource(const CSPData* port, SIdNode* valueItem, qorNumber& number)
{
    if (!port && IsWave(valueItem))
        return ReadWholeSignal(valueItem, number) == 0;
    return NumbersOf(port, valueItem, number) && number.IsValid();
}

// The gain or rate of a PLAYGAIN or PLAYSRATE assignment: a number item's scalar or the text
// read as a number.
bool SourceScalar(SIdNode* valueItem, std::wstring_view text, double& value)
{
    if (valueItem && ItemKindOf(valueItem->value) == ITEM_NUMBER) {
        const qorNumber& number = *NumberOf(valueItem);
        if (!number.IsScalar())
            return false;
        value = number.GetValue(0, 0);
        return true;
    }
    return EvaluateDouble(text, value);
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
        if (!NumbersOf(nullptr, valueItem, number))
            return kInvalidArgument;
    } else if (!port && sourceKind == ITEM_NUMBER) {
        number = std::move(*NumberOf(valueItem));
    } else if (!port && sourceKind == ITEM_WAVE) {
        if (const int code = ReadWholeSignal(valueItem, number); code != 0)
            return code;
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
    } else if (sourceKind == ITEM_TABLE || sourceKind == ITEM_WAVE) {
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
    if (sourceKind == ITEM_WAVE) {
        qorNumber samples;
        if (const int code = ReadWholeSignal(valueItem, samples); code != 0)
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
        ? NumbersOf(port, valueItem, number)
        : number.Parse(text);
    if (!numbers || !number.IsValid())
        return kAssignmentFailed;
    return file.GetDataFile().WriteRecordsFrom(number, first) ? 0 : kIncompatibleTypes;
}

// Part k of an index list as a whole number: "*" or a missing part is 0.
bool PartInteger(std::span<const std::wstring> parts, std::size_t k, int& value)
{
    value = 0;
    return k >= parts.size() || parts[k] == L"*" || EvaluateInteger(parts[k], value);
}

// w[!SIGNAL,start,count] := source: the first count rows of the source's numbers (all rows
// for 0) into the signal from frame start on.
int WriteSignalPart(
    CShellWave& wave, std::span<const std::wstring> parts, const CSPData* port, SIdNode* valueItem)
{
    int start = 0;
    int count = 0;
    qorNumber number;
    if (!PartInteger(parts, 1, start) || !PartInteger(parts, 2, count) || count < 0
        || !SignalSource(port, valueItem, number))
        return kAssignmentFailed;
    if (count > 0 && count < number.GetRows()) {
        // One row is never written (as WriteSignal refuses a value of one row).
        if (count < 2)
            return kIncompatibleTypes;
        qorNumber head(count, number.GetCols());
        if (!head.IsValid())
            return kOutOfMemory;
        for (int c = 0; c < number.GetCols(); ++c)
            std::copy_n(number.GetColumnData(c), count, head.GetColumnData(c));
        number = std::move(head);
    }
    int error = 0;
    return number.WriteSignal(wave, error, 0, start) ? 0 : kIncompatibleTypes;
}

// WAVE items: the samples (SIGNAL), the play gain (PLAYGAIN) and the rate the stream is
// played and recorded at (PLAYSRATE).
int AssignWavePart(CShellWave& wave, std::span<const std::wstring> parts, const CSPData* port,
    SIdNode* valueItem, std::wstring_view text)
{
    constexpr int kSignalAttribute = 14;
    constexpr int kPlayGainAttribute = 15;
    constexpr int kPlayRateAttribute = 16;
    if (parts.empty())
        return kAssignmentFailed;
    double number = 0;
    switch (FindAttributeKeyword(parts[0], GetKeywordTable(KeywordTableId::WaveAttributes), true)) {
    case kSignalAttribute:
        return WriteSignalPart(wave, parts, port, valueItem);
    case kPlayGainAttribute:
        if (!SourceScalar(valueItem, text, number))
            return kBadGain;
        wave.SetPlayGain(static_cast<float>(number));
        return 0;
    case kPlayRateAttribute: {
        CSFIO* stream = wave.GetSFIO();
        if (!stream)
            return kNoDataStream;
        // A rate must be a positive number the stream takes as it is.
        if (!SourceScalar(valueItem, text, number) || !(number > 0) || !std::isfinite(number)
            || stream->SetDeviceRate(number) != number)
            return kBadSampleRate;
        return 0;
    }
    default:
        return kAssignmentFailed;
    }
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
                named->value &= ~ITEM_LOCAL;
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
    case ITEM_WAVE: {
        qorNumber number;
        int code = 0;
        if (!SignalSource(port, valueItem, number))
            code = kBadWaveSource;
        else
            number.WriteSignal(*WaveOf(target), code, 0, 0); // code: the writer's on failure
        if (valueItem && ItemKindOf(valueItem->value) == ITEM_NUMBER)
            ReleaseLevelItems(nullptr, false, valueItem, nullptr, false);
        return code;
    }
    default:
        return 0;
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
    } else if (sourceKind == ITEM_WAVE) {
        qorNumber samples;
        if (const int code = ReadWholeSignal(valueItem, samples); code != 0)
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
        } else if (qorNumber samples; sourceKind == ITEM_WAVE && ReadWholeSignal(valueItem, samples) == 0) {
            code = table.AssignVector(parts, samples);
        } else {
            // Text, and a WAVE item whose samples cannot be read, go in as the value's text.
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
    case ITEM_WAVE:
        code = AssignWavePart(*WaveOf(target), parts, port, valueItem, text);
        break;
    default:
        // Parts of other kinds cannot be written here.
        code = kAssignmentFailed;
        break;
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
