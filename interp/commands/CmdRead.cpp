// READ, READVAR, READSTR and READTAB: the text of a file line, a variable, a word or a table
// entry, cell or field definition, split over a pattern of target variables and literal
// separators. PARSECELLMESSAGE lives in CmdParseCell.cpp.
#include "interp/commands/CmdRead.h"

#include <algorithm>
#include <string>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "interp/shell/Shell.h"
#include "platform/WideFormat.h"
#include "runtime/items/ShellFile.h"
#include "runtime/items/ShellTable.h"

namespace qor {

namespace {

constexpr wchar_t kDefaultSeparator = L'`';
constexpr const wchar_t* kReadVariable = L"#READ";

bool IsQuoted(const tARGV_EX& word)
{
    return !word.IsPlain();
}

std::wstring TrimBlankChars(std::wstring_view text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlankChar(text[first]))
        ++first;
    while (last > first && IsBlankChar(text[last - 1]))
        --last;
    return std::wstring(text.substr(first, last - first));
}

// A cursor in the text being split.
class CTextSplitter {
public:
    CTextSplitter(std::wstring_view text, const SReadOptions& options)
        : m_text(text)
        , m_options(options)
    {
    }

    bool AtEnd() const { return m_pos >= m_text.size(); }
    std::wstring_view Rest() const { return AtEnd() ? std::wstring_view() : m_text.substr(m_pos); }

    // One word: with a separator character past any run of it, up to and past the next one;
    // otherwise past blank characters, up to the next blank character.
    std::wstring TakeWord()
    {
        const wchar_t separator = m_options.separator;
        while (!AtEnd() && (separator ? m_text[m_pos] == separator : IsBlankChar(m_text[m_pos])))
            ++m_pos;
        std::wstring word;
        while (!AtEnd()) {
            if (TakeEscaped(word))
                continue;
            const wchar_t c = m_text[m_pos];
            if (separator ? c == separator : IsBlankChar(c)) {
                if (separator)
                    ++m_pos;
                break;
            }
            word += c;
            ++m_pos;
        }
        return word;
    }

    // The characters up to the next occurrence of literal; the cursor moves past it. Without
    // an occurrence the rest of the text.
    std::wstring TakeUntil(std::wstring_view literal)
    {
        std::wstring value;
        while (!AtEnd()) {
            if (TakeEscaped(value))
                continue;
            if (MatchesAt(literal)) {
                m_pos += literal.size();
                break;
            }
            value += m_text[m_pos++];
        }
        return value;
    }

    // Moves past the next occurrence of literal; false when there is none.
    bool SkipPast(std::wstring_view literal)
    {
        std::size_t pos = m_pos;
        while (pos < m_text.size()) {
            if (m_options.escape && m_text[pos] == m_options.escape) {
                pos += 2;
                continue;
            }
            if (MatchesAt(literal, pos)) {
                m_pos = pos + literal.size();
                return true;
            }
            ++pos;
        }
        if (m_options.escape)
            m_pos = m_text.size();
        return false;
    }

private:
    // An escape character makes the one after it part of the value.
    bool TakeEscaped(std::wstring& value)
    {
        if (!m_options.escape || m_text[m_pos] != m_options.escape)
            return false;
        ++m_pos;
        if (!AtEnd())
            value += m_text[m_pos++];
        return true;
    }

    bool MatchesAt(std::wstring_view literal) const { return MatchesAt(literal, m_pos); }
    bool MatchesAt(std::wstring_view literal, std::size_t pos) const
    {
        if (literal.empty() || m_text.size() - pos < literal.size())
            return false;
        for (std::size_t i = 0; i < literal.size(); ++i)
            if (UpperChar(m_text[pos + i]) != UpperChar(literal[i]))
                return false;
        return true;
    }

    std::wstring_view m_text;
    const SReadOptions& m_options;
    std::size_t m_pos = 0;
};

// The text a quoted target stands for: an empty one is one blank.
std::wstring_view LiteralOf(const tARGV_EX& word)
{
    return word.text.empty() ? std::wstring_view(L" ") : std::wstring_view(word.text);
}

SReadOptions ReadOptionsOf(std::span<const tARGV_EX> optv)
{
    SReadOptions options;
    options.whole = HasOption(optv, L"nN");
    options.keepBlanks = HasOption(optv, L"tT");
    options.clear = HasOption(optv, L"dD");
    if (const tARGV_EX* r = FindOption(optv, L"rR"))
        options.separator = r->text.empty() ? kDefaultSeparator : r->text.front();
    if (const tARGV_EX* e = FindOption(optv, L"eE"))
        options.escape = e->text.empty() ? kDefaultSeparator : e->text.front();
    return options;
}

// The text of a READTAB source and the position of the first target.
int ReadTableText(CShell& shell, const SCommandCall& call, std::wstring& text, std::size_t& targets)
{
    auto* item = FindItem<CShellTable>(shell, call.argv[0].text);
    if (!item)
        return kBadArgument1;
    CShellTable& table = *item;
    CShellTableLock hold(table);

    if (HasOption(call.optv, L"cC")) {
        const int field = table.FindFieldText(call.argv[1].text);
        if (field < 0 || !table.GetFieldDefText(field, text))
            return kNoSuchField;
        targets = 2;
        return 0;
    }

    // An index equal to the entry count passes: there is no entry, so its text is empty and
    // it has no cell.
    int index = 0;
    if (!EvaluateInteger(call.argv[1].text, index) || index < 0 || index > table.GetNumEntries())
        return kBadArgument2;
    int entry = 0;
    const bool exists = table.MapIndex(entry, index);
    if (!HasOption(call.optv, L"fF")) {
        if (exists)
            table.GetEntryText(entry, text);
        targets = 2;
        return 0;
    }
    if (call.argc() < 4)
        return kTooFewArguments;
    const int field = table.FindFieldText(call.argv[2].text);
    if (field < 0 || !exists || !table.GetText(entry, field, text))
        return kNoSuchField;
    targets = 3;
    return 0;
}

// The text to split and the position of the first target word.
int ReadSourceText(CShell& shell, const SCommandCall& call, std::wstring& text, std::size_t& targets)
{
    targets = 1;
    switch (call.variant) {
    case kReadFileVariant: {
        auto* file = FindItem<CShellFile>(shell, call.argv[0].text);
        if (!file)
            return kBadArgument1;
        file->Lock();
        const bool read = file->ReadLine(text);
        file->Unlock();
        return read ? 0 : kLoadFailed;
    }
    case kReadVarVariant:
        text = shell.GetVariable(call.argv[0].text);
        return 0;
    case kReadStrVariant:
        text = call.argv[0].text;
        return 0;
    default:
        return ReadTableText(shell, call, text, targets);
    }
}

} // namespace

int SplitIntoVariables(
    CShell& shell, std::wstring_view text, std::span<const tARGV_EX> targets, const SReadOptions& options)
{
    if (options.whole) {
        if (targets.empty())
            return kTooFewArguments;
        if (targets.size() > 1)
            return kTooManyArguments;
        shell.SetVariable(kReadVariable, L"1");
        shell.SetVariable(targets[0].text, text);
        return 0;
    }
    if (options.clear)
        for (const tARGV_EX& target : targets)
            if (!IsQuoted(target))
                shell.SetVariable(target.text, L"");

    auto finish
        = [&](const std::wstring& value) { return options.keepBlanks ? value : TrimBlankChars(value); };
    int count = 0;
    CTextSplitter splitter(text, options);
    for (std::size_t i = 0; i < targets.size() && !splitter.AtEnd();) {
        const tARGV_EX& target = targets[i];
        const bool last = i + 1 == targets.size();
        if (IsQuoted(target)) {
            if (last || !splitter.SkipPast(LiteralOf(target)))
                break;
            ++i;
            continue;
        }
        if (last) {
            shell.SetVariable(target.text, finish(std::wstring(splitter.Rest())));
            ++count;
            break;
        }
        const tARGV_EX& next = targets[i + 1];
        if (IsQuoted(next)) {
            const std::wstring value = finish(splitter.TakeUntil(LiteralOf(next)));
            if (!value.empty())
                shell.SetVariable(target.text, value);
            ++count;
            i += 2;
        } else {
            shell.SetVariable(target.text, finish(splitter.TakeWord()));
            ++count;
            ++i;
        }
    }
    shell.SetVariable(kReadVariable, DecimalW(count));
    return 0;
}

int CmdRead(CShell& shell, SCommandCall& call)
{
    call.result.clear();
    if (call.variant == kParseCellVariant)
        return ParseCellMessage(shell, call);
    const int soft = HasOption(call.optv, L"sS?") ? kWarningBit : 0;
    if (call.argv.empty())
        return kTooFewArguments | soft;

    std::wstring text;
    std::size_t first = 1;
    if (const int code = ReadSourceText(shell, call, text, first))
        return code | soft;
    const std::span<const tARGV_EX> targets = call.argv.subspan(std::min(first, call.argv.size()));
    if (const int code = SplitIntoVariables(shell, text, targets, ReadOptionsOf(call.optv)))
        return code | soft;
    call.result = shell.GetVariable(kReadVariable);
    return 0;
}

} // namespace qor
