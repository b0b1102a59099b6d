// Attribute queries of VALUE items: the state of the value's ports and timer, its data and
// single elements (as texts or new number items), and the one-line description. The value's
// data is locked for the query.
#include "runtime/items/ValueAttributes.h"

#include <cstdint>
#include <iterator>
#include <memory>

#include "base/number/SimpleEval.h"
#include "base/number/qorNumber.h"
#include "base/text/KeywordTables.h"
#include "platform/WideFormat.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ItemKind.h"
#include "runtime/items/NumberItem.h"
#include "runtime/items/ShellValue.h"
#include "runtime/items/ValueTexts.h"

namespace qor {

namespace {

using Words = std::span<const std::wstring>;

// Holds the value's data lock for a scope, unless the caller already held it. The data is
// null when the output cannot be locked (it is synchronised with its consumers).
class CValueDataLock {
public:
    explicit CValueDataLock(CShellValue& value)
        : m_value(value)
        , m_heldBefore(value.IsDataLocked())
        , m_entriesBefore(value.GetOutput().GetEntryCount())
        , m_data(value.LockData(false))
    {
    }
    ~CValueDataLock()
    {
        if (!m_heldBefore)
            m_value.UnlockData(false);
    }
    CValueDataLock(const CValueDataLock&) = delete;
    CValueDataLock& operator=(const CValueDataLock&) = delete;

    const CSPData* Data() const { return m_data; }
    bool HoldsData() const { return m_data && !m_data->IsEmpty(); }
    // The output's entry count before this lock, when this lock was the only entry since:
    // then an equal count recorded under an earlier lock means nobody has had the value in
    // between. False when the lock was held before or another entry came first.
    bool EntriesBefore(std::uint64_t& entries) const
    {
        entries = m_entriesBefore;
        return m_data && !m_heldBefore && m_value.GetOutput().GetEntryCount() == m_entriesBefore + 1;
    }

private:
    CShellValue& m_value;
    const bool m_heldBefore;
    const std::uint64_t m_entriesBefore;
    const CSPData* const m_data;
};

struct SValueQuery {
    CItemHost& host;
    CShellValue& value;
    const CValueDataLock& lock;
    const CSPData* data; // null when it could not be locked
    Words words;
};

using ValueAttribute = void (*)(const SValueQuery& query, std::wstring& text);

std::wstring Number(long long value)
{
    return FormatW(L"%lld", value);
}

// 0 not connected, 1 connected, 2 connected, attached and synchronised.
int InputState(const CShellValue& value)
{
    const CSPIn& input = value.GetInput();
    if (!input.IsConnected())
        return 0;
    return input.IsAttached() && input.IsSynchronized() ? 2 : 1;
}

// 0 without attached consumers, 2 while the output is synchronised with them, else 1.
int OutputState(const CShellValue& value)
{
    const CSPOut& output = value.GetOutput();
    if (output.CountConsumers(true) == 0)
        return 0;
    return output.IsSynchronized() ? 2 : 1;
}

std::uint32_t MsSinceLastTick(const CShellValue& value)
{
    return value.GetElapsed(false) - value.GetElapsed(true);
}

void ReadData(const SValueQuery& query, std::wstring& text)
{
    if (query.words.size() < 2) {
        text = FormatItemValue(query.data);
        return;
    }
    const std::wstring_view column = query.words.size() > 2 ? std::wstring_view(query.words[2]) : L"0";
    GetItemElementText(query.data, query.words[1], column, text);
}

// The keyword attributes, in the order of the VALUE attribute keywords.
const ValueAttribute kValueAttributes[] = {
    // INPUT
    [](const SValueQuery& q, std::wstring& t) { t = Number(InputState(q.value)); },
    // OUTPUT
    [](const SValueQuery& q, std::wstring& t) { t = Number(OutputState(q.value)); },
    // TYPE
    [](const SValueQuery& q, std::wstring& t) { t = GetValueTypeName(q.data); },
    // DATA
    ReadData,
    // TIMER
    [](const SValueQuery& q, std::wstring& t) { t = q.value.IsTimerRunning() ? L"1" : L"0"; },
    // TIMEOUT: the timer's period
    [](const SValueQuery& q, std::wstring& t) { t = Number(q.value.GetInterval()); },
    // ELAPSED
    [](const SValueQuery& q, std::wstring& t) { t = Number(q.value.GetElapsed(false)); },
    // DIFFTIME
    [](const SValueQuery& q, std::wstring& t) { t = Number(MsSinceLastTick(q.value)); },
    // DATAONLY
    [](const SValueQuery& q, std::wstring& t) {
        t = q.data && !q.data->IsEmpty() && q.value.GetYFlag() ? L"1" : L"0";
    },
    // NROW
    [](const SValueQuery& q, std::wstring& t) { t = Number(q.data ? q.data->GetLength() : 0); },
    // NCOL
    [](const SValueQuery& q, std::wstring& t) { t = Number(q.data ? q.data->GetColumnCount() : 0); },
};
static_assert(std::size(kValueAttributes) == 11, "one row per VALUE attribute keyword");

// A whole column (col -1: the whole value) as a new number item that shares its numbers with
// the value: those of the previous such read of the same column when nobody has had the
// value since, else a new copy that the next read may share. A loop that takes a short run
// of a long column in every step thus copies the column once, not once a step. False when
// the item cannot be made.
bool AddSharedColumnItem(const SValueQuery& query, std::wstring& name, int col)
{
    std::uint64_t before = 0;
    if (!query.lock.EntriesBefore(before))
        return AddNumberItemFromValue(query.host, name, query.value, -1, col);
    CShellValue::SSharedColumn& shared = query.value.GetSharedColumn();
    if (!shared.numbers || shared.col != col || shared.entries != before) {
        auto number = std::make_shared<qorNumber>();
        if (!number->FromTaggedValue(*query.data, -1, col))
            return false;
        shared.numbers = std::move(number);
        shared.col = col;
    }
    shared.entries = query.value.GetOutput().GetEntryCount();
    return AddSharedNumberItem(query.host, name, shared.numbers);
}

// The numbers of a selection as a new number item, whose name is the text. One number is
// given as the item's text instead, as an assignment would give it: the name of an item
// that goes with the statement means nothing in a text that outlives it.
void ReadNumbers(const SValueQuery& query, int row, int col, std::wstring& text)
{
    std::wstring name;
    const bool made = row < 0 ? AddSharedColumnItem(query, name, col)
                              : AddNumberItemFromValue(query.host, name, query.value, row, col);
    if (!made)
        return;
    SIdNode* node = query.host.FindItemNode(name, ITEM_NUMBER);
    if (const qorNumber* number = ItemNumberViewOf(node); number && number->IsScalar())
        query.host.NumberItemToText(node, text);
    else
        text = std::move(name);
}

// Words that are no keyword address the elements of a value that holds data.
void ReadElements(const SValueQuery& query, std::wstring& text)
{
    const CSPData& data = *query.data;
    const std::wstring& first = query.words[0];
    const std::wstring* second = query.words.size() > 1 ? &query.words[1] : nullptr;
    switch (data.GetType()) {
    case SPDATA_NUMBER:
        text = FormatW(L"%.20lg", data.GetNumber());
        return;
    case SPDATA_STRING:
        if (first == L"*")
            text = data.GetString();
        else
            GetItemElementText(&data, first, second ? std::wstring_view(*second) : L"1", text);
        return;
    case SPDATA_VECTOR:
    case SPDATA_ARRAY:
        break;
    default:
        return;
    }
    // -1: all rows or all columns ("*"); an index below 0 addresses nothing.
    int row = -1;
    int col = -1;
    if (first != L"*" && (!EvaluateInteger(first, row) || row < 0))
        return;
    if (second && *second != L"*" && (!EvaluateInteger(*second, col) || col < 0))
        return;
    if (row >= 0 && col >= 0) {
        if (row < data.GetLength() && col < data.GetColumnCount())
            text = FormatW(L"%.20lg", data.GetElement(row, col));
        return;
    }
    ReadNumbers(query, row, col, text);
}

void DescribeValue(const SValueQuery& query, std::wstring& text)
{
    // By the states of InputState and OutputState.
    static const wchar_t* const kPortStates[] = { L"none", L"async", L"sync" };
    std::wstring timer = L"off";
    if (query.value.IsTimerRunning()) {
        timer = FormatW(L"on, tick=%dms, time=%dms", query.value.GetInterval(),
            static_cast<int>(MsSinceLastTick(query.value)));
    }
    text = FormatW(L"in=%s, out=%s, data=%s (%s), timer=%s", kPortStates[InputState(query.value)],
        kPortStates[OutputState(query.value)], GetValueTypeName(query.data).c_str(),
        FormatItemValue(query.data).c_str(), timer.c_str());
}

} // namespace

void GetValueAttribute(
    CItemHost& host, std::wstring& text, const std::span<const std::wstring>* words, CShellValue& value)
{
    text.clear();
    if (words && words->empty())
        return;
    const CValueDataLock lock(value);
    const SValueQuery query { host, value, lock, lock.Data(), words ? *words : Words() };
    if (!words) {
        DescribeValue(query, text);
        return;
    }
    const int keyword
        = FindAttributeKeyword(query.words[0], GetKeywordTable(KeywordTableId::ValueAttributes), false);
    if (keyword >= 0)
        kValueAttributes[keyword](query, text);
    else if (lock.HoldsData())
        ReadElements(query, text);
}

bool AddNumberItemFromValue(CItemHost& host, std::wstring& name, CShellValue& value, int row, int col)
{
    qorNumber number;
    {
        const CValueDataLock lock(value);
        if (!lock.Data() || !number.FromTaggedValue(*lock.Data(), row, col))
            return false;
    }
    return host.AddNumberItem(name, std::move(number));
}

int GetValueDataLength(CShellValue& value)
{
    const CValueDataLock lock(value);
    return lock.HoldsData() ? lock.Data()->GetLength() : 0;
}

bool AppendValueShortText(CShellValue& value, std::wstring& text)
{
    const CValueDataLock lock(value);
    if (!value.GetYFlag() || !lock.HoldsData())
        return false;
    text += FormatItemValue(lock.Data());
    return true;
}

} // namespace qor
