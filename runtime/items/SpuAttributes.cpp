// Attribute queries of SPU items: the unit's state, counters, definition, ports and last
// error, and the one-line description. They read the unit's own state; nothing is changed.
#include "runtime/items/SpuAttributes.h"

#include <iterator>

#include "base/number/SimpleEval.h"
#include "base/text/KeywordTables.h"
#include "platform/WideFormat.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ItemKind.h"
#include "runtime/spu/SPUnit.h"
#include "runtime/spu/SPUnitCode.h"

namespace qor {

namespace {

using Words = std::span<const std::wstring>;

// What one query works on, passed to each attribute function. It holds references only and lives
// no longer than the GetSpuAttribute call. words[0] is the attribute keyword and words[1], where
// given, a port number; words is empty for a description.
struct SSpuQuery {
    const CItemHost& host;
    const CSPUnit& unit;
    Words words;
};

using SpuAttribute = void (*)(const SSpuQuery& query, std::wstring& text);

const wchar_t* Flag(bool on)
{
    return on ? L"1" : L"0";
}

// A unit without a definition gives an empty name.
std::wstring DefinitionName(const SSpuQuery& query)
{
    const CSPUnitCode* code = query.unit.GetDefinition();
    return code ? query.host.GetSpuName(code) : std::wstring();
}

// All names, each followed by a blank; with a number n, the name of port n + 1.
template <class GetName>
void PortNames(const SSpuQuery& query, int count, GetName getName, std::wstring& text)
{
    std::wstring name;
    if (query.words.size() >= 2) {
        int n = -1;
        // The word counts ports from 0 while getName counts from 1, so "0" asks for port 1. A word
        // that is no integer or is out of range leaves text as it was, which is empty because
        // GetSpuAttribute cleared it.
        if (EvaluateInteger(query.words[1], n) && n >= 0 && n < count && getName(n + 1, name))
            text = name;
        return;
    }
    // Ports whose name cannot be read are skipped. Two outputs a and b give "a b " with the
    // closing blank.
    for (int i = 1; i <= count; ++i)
        if (getName(i, name))
            text += name + L' ';
}

// By keyword index: MODE NRUN MAXRUN CODE NOUTPUT OUTPUTS THREAD DONE MASTER FAILED EMSG
// NINPUT INPUTS LASTERROR.
const SpuAttribute kSpuAttributes[] = {
    [](const SSpuQuery& q, std::wstring& text) { q.unit.GetStateName(text); },
    [](const SSpuQuery& q, std::wstring& text) { text = FormatW(L"%d", q.unit.GetStepCount(0)); },
    [](const SSpuQuery& q, std::wstring& text) { text = FormatW(L"%d", q.unit.GetStepCount(1)); },
    [](const SSpuQuery& q, std::wstring& text) { text = DefinitionName(q); },
    [](const SSpuQuery& q, std::wstring& text) { text = FormatW(L"%d", q.unit.GetOutputCount()); },
    [](const SSpuQuery& q, std::wstring& text) {
        PortNames(
            q, q.unit.GetOutputCount(),
            [&q](int n, std::wstring& name) { return q.unit.GetOutputName(n, name); }, text);
    },
    [](const SSpuQuery& q, std::wstring& text) { text = Flag(q.unit.HasThread()); },
    [](const SSpuQuery& q, std::wstring& text) { text = Flag(q.unit.IsStopRequested()); },
    [](const SSpuQuery& q, std::wstring& text) { text = Flag(q.unit.IsFreeRunning()); },
    [](const SSpuQuery& q, std::wstring& text) { text = Flag(q.unit.HasLastError()); },
    [](const SSpuQuery& q, std::wstring& text) { q.unit.GetLastError(text); },
    [](const SSpuQuery& q, std::wstring& text) { text = FormatW(L"%d", q.unit.GetInputCount()); },
    [](const SSpuQuery& q, std::wstring& text) {
        PortNames(
            q, q.unit.GetInputCount(),
            [&q](int n, std::wstring& name) { return q.unit.GetInputName(n, name); }, text);
    },
    [](const SSpuQuery& q, std::wstring& text) { q.unit.GetLastError(text); },
};

const wchar_t* YesNo(bool on)
{
    return on ? L"yes" : L"no";
}

void DescribeSpu(const SSpuQuery& query, std::wstring& text)
{
    std::wstring mode;
    query.unit.GetStateName(mode);
    // The temporary string from DefinitionName lives until the end of this whole statement, so its
    // c_str() stays valid during the formatting.
    text = FormatW(L"code=%s, mode=%s, step=%d, max-step=%d, thread=%s, done=%s, master=%s",
        DefinitionName(query).c_str(), mode.c_str(), query.unit.GetStepCount(0), query.unit.GetStepCount(1),
        YesNo(query.unit.HasThread()), YesNo(query.unit.IsStopRequested()),
        YesNo(query.unit.IsFreeRunning()));
    std::wstring error;
    // The error part is added only when the unit reports one, so a description without emsg means
    // that GetLastError returned false.
    if (query.unit.GetLastError(error))
        text += FormatW(L", emsg=%s", error.c_str());
}

} // namespace

void GetSpuAttribute(const CItemHost& host, std::wstring& text, const std::span<const std::wstring>* words,
    const CSPUnit& unit)
{
    text.clear();
    // An empty list is not the same as null words: it gives no text, while null asks for the
    // description. This return also protects the read of words[0] below.
    if (words && words->empty())
        return;
    const SSpuQuery query { host, unit, words ? *words : Words() };
    if (!words) {
        DescribeSpu(query, text);
        return;
    }
    const int keyword
        = FindAttributeKeyword(query.words[0], GetKeywordTable(KeywordTableId::SpuAttributes), true);
    // The keyword's position in its table selects the function, so both tables must keep the same
    // order. The upper bound stops a keyword table longer than kSpuAttributes from reading past
    // its end; such a keyword gives empty text.
    if (keyword >= 0 && keyword < static_cast<int>(std::size(kSpuAttributes)))
        kSpuAttributes[keyword](query, text);
}

} // namespace qor
