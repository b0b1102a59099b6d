// WORD, TOKEN, WORDS and KEYWORD: picking, counting and matching argument words.
#include "interp/commands/CmdText.h"

#include <string>
#include <vector>

#include "base/number/SimpleEval.h"
#include "platform/WideFormat.h"

namespace qor {

namespace {

// Token n of text cut at any of the delimiter characters (runs count as one, leading ones
// are skipped); empty when n is negative or there are fewer tokens.
std::wstring FindToken(const std::wstring& text, const std::wstring& delimiters, int n)
{
    if (n < 0)
        return {};
    std::size_t begin = text.find_first_not_of(delimiters);
    // With the delimiter , the text a,,b has begin 0 for index 0 and begin 3 for index 1, because
    // the second search skips the whole run; token 1 is b.
    for (int index = 0; begin != std::wstring::npos; ++index) {
        const std::size_t end = text.find_first_of(delimiters, begin);
        if (index == n)
            return text.substr(begin, end == std::wstring::npos ? std::wstring::npos : end - begin);
        begin = end == std::wstring::npos ? end : text.find_first_not_of(delimiters, end);
    }
    return {};
}

} // namespace

int CmdWord(CShell&, SCommandCall& call)
{
    if (call.argv.empty())
        return 2;
    const bool token = call.variant == kTokenVariant;
    const bool soft = token && HasOption(call.optv, L"sS");
    int n = 0;
    // A word that is no integer is an error only for TOKEN with /S; otherwise the result stays as
    // it was and the code is 0.
    if (!EvaluateInteger(call.argv[0].text, n))
        return soft ? 64 : 0;

    const std::span<const tARGV_EX> words = call.argv.subspan(1);
    const tARGV_EX* delimiters = token ? FindOption(call.optv, L"dD") : nullptr;
    // An empty /D counts as no /D. In this branch a missing token gives an empty text and code 0,
    // even with /S.
    if (delimiters && !delimiters->text.empty()) {
        call.result = FindToken(JoinArguments(words, true), delimiters->text, n);
        return 0;
    }
    // n is compared as a signed number, and the test for n < 0 has to come before the cast to an
    // index below.
    if (n < 0 || n >= static_cast<int>(words.size()))
        return soft ? 260 : 0;
    call.result = words[static_cast<std::size_t>(n)].text;
    return 0;
}

int CmdWords(CShell&, SCommandCall& call)
{
    call.result = DecimalW(call.argc());
    return 0;
}

int CmdKeyword(CShell&, SCommandCall& call)
{
    // Set first, so that the early return for a missing list or an empty word already reports no
    // match.
    call.result = L"-1";
    if (call.argv.size() < 2 || call.argv[0].text.empty())
        return 0;
    const std::wstring& word = call.argv[0].text;
    const std::span<const tARGV_EX> list = call.argv.subspan(1);

    int found = -1;
    if (!HasOption(call.optv, L"fF")) {
        found = FindKeywordInRecords(word, list, 0);
    } else {
        // The entries are borrowed pointers into the argument texts, which outlive this call; the
        // vector only has to live until the search is done.
        std::vector<const wchar_t*> entries;
        entries.reserve(list.size());
        for (const tARGV_EX& entry : list)
            entries.push_back(entry.text.c_str());
        const int mode = HasOption(call.optv, L"cC") ? 1 : 0;
        found = FindWordIndex(word, KeywordList(entries.data(), entries.size()), mode);
    }
    call.result = DecimalW(found);
    return 0;
}

} // namespace qor
