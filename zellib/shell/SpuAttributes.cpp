// Attribute queries of SPU items: the unit's state, step counts, definition, ports and last
// error, read through the unit's own operations, and the one-line description.
#include <array>

#include "platform/WideFormat.h"
#include "zellib/base/KeywordTables.h"
#include "zellib/base/SimpleEval.h"
#include "zellib/shell/ItemAttributes.h"
#include "zellib/shell/Shell.h"
#include "zellib/shell/ShellEnv.h"
#include "zellib/spu/SPUnit.h"
#include "zellib/spu/SPUnitCode.h"

namespace qor {

namespace {

using Words = std::span<const std::wstring>;

// Holds references and a view only, so it must not outlive the GetSpuAttribute call that fills it.
// The first word is the attribute keyword, the second an optional port index.
struct SSpuQuery {
    CShell& shell;
    const CSPUnit& unit;
    Words words;
};

const wchar_t* Flag(bool on)
{
    return on ? L"1" : L"0";
}

std::wstring DefinitionName(const SSpuQuery& q)
{
    const CSPUnitCode* code = q.unit.GetDefinition();
    if (!code)
        return {};
    CShellEnv& env = *q.shell.GetEnv();
    // The environment's lock is held while the name is looked up and copied into the result.
    const CriticalSectionLock hold(env.GetLock());
    return env.GetSpuName(code);
}

// OUTPUTS and INPUTS: all names, each followed by a blank, or the name of port n + 1.
std::wstring PortNames(const SSpuQuery& q, int count, bool (CSPUnit::*name)(int, std::wstring&) const)
{
    std::wstring text;
    std::wstring port;
    if (q.words.size() > 1) {
        int n = 0;
        // Scripts count ports from 0, the unit from 1: with three ports, "0" reads port 1 and "2"
        // reads port 3, while "3" or a text that is no integer gives the empty text.
        if (EvaluateInteger(q.words[1], n) && n >= 0 && n < count && (q.unit.*name)(n + 1, port))
            text = port;
        return text;
    }
    for (int i = 1; i <= count; ++i) {
        // Ports without a name are skipped, and the blank after the last name stays.
        if ((q.unit.*name)(i, port))
            text += port + L' ';
    }
    return text;
}

std::wstring LastError(const SSpuQuery& q)
{
    std::wstring text;
    // Whatever a failed call left in text is dropped, because DescribeSpu takes a non-empty result
    // as an error to show.
    if (!q.unit.GetLastError(text))
        text.clear();
    return text;
}

using SpuAttribute = std::wstring (*)(const SSpuQuery& q);

// By keyword index: MODE ... LASTERROR.
constexpr std::array<SpuAttribute, 14> kSpuAttributes = {
    [](const SSpuQuery& q) {
        std::wstring name;
        q.unit.GetStateName(name);
        return name;
    },
    [](const SSpuQuery& q) { return FormatW(L"%d", q.unit.GetStepCount(0)); },
    [](const SSpuQuery& q) { return FormatW(L"%d", q.unit.GetStepCount(1)); },
    DefinitionName,
    [](const SSpuQuery& q) { return FormatW(L"%d", q.unit.GetOutputCount()); },
    [](const SSpuQuery& q) { return PortNames(q, q.unit.GetOutputCount(), &CSPUnit::GetOutputName); },
    [](const SSpuQuery& q) { return std::wstring(Flag(q.unit.HasThread())); },
    [](const SSpuQuery& q) { return std::wstring(Flag(q.unit.IsStopRequested())); },
    [](const SSpuQuery& q) { return std::wstring(Flag(q.unit.IsFreeRunning())); },
    [](const SSpuQuery& q) { return std::wstring(Flag(q.unit.HasLastError())); },
    LastError,
    [](const SSpuQuery& q) { return FormatW(L"%d", q.unit.GetInputCount()); },
    [](const SSpuQuery& q) { return PortNames(q, q.unit.GetInputCount(), &CSPUnit::GetInputName); },
    LastError,
};

void DescribeSpu(const SSpuQuery& q, std::wstring& text)
{
    const auto yesNo = [](bool on) { return on ? L"yes" : L"no"; };
    std::wstring mode;
    q.unit.GetStateName(mode);
    // The temporary string from DefinitionName lives until the end of this full expression, so its
    // c_str() stays valid throughout the FormatW call.
    text = FormatW(L"code=%s, mode=%s, step=%d, max-step=%d, thread=%s, done=%s, master=%s",
        DefinitionName(q).c_str(), mode.c_str(), q.unit.GetStepCount(0), q.unit.GetStepCount(1),
        yesNo(q.unit.HasThread()), yesNo(q.unit.IsStopRequested()), yesNo(q.unit.IsFreeRunning()));
    const std::wstring error = LastError(q);
    if (!error.empty())
        text += FormatW(L", emsg=%s", error.c_str());
}

} // namespace

void CShell::GetSpuAttribute(std::wstring& text, const std::span<const std::wstring>* words, CSPUnit& unit)
{
    text.clear();
    const SSpuQuery query { *this, unit, words ? *words : Words() };
    // Without words the caller gets the one-line description; with words there must be at least
    // one, since the first is read unchecked below.
    if (!words) {
        DescribeSpu(query, text);
        return;
    }
    const int keyword = FindAttributeKeyword((*words)[0], GetKeywordTable(KeywordTableId::SpuAttributes), true);
    // The keyword's index selects the array entry directly, so both tables must keep the same
    // order, and a new keyword needs its function at the same place. An unknown keyword, or an
    // index past the array, leaves the text empty.
    if (keyword >= 0 && static_cast<std::size_t>(keyword) < kSpuAttributes.size())
        text = kSpuAttributes[static_cast<std::size_t>(keyword)](query);
}

} // namespace qor
