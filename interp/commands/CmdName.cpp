// NAME (checks or repairs a name of one of the name kinds), UNIQUE (a file name that is not
// yet taken in a folder) and PWD (the current folder). The current folder belongs to the
// whole process, so every shell shares it: UNIQUE and PWD change and read it under the
// process-wide current-folder lock.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <unordered_set>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/text/FilePaths.h"
#include "base/text/KeywordTables.h"
#include "base/text/TextUtils.h"
#include "interp/commands/CommandHandlers.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/WideFormat.h"

namespace qor {

namespace {

constexpr int kNameUnc = 5;

const std::wstring* Word(const SCommandCall& call, int index)
{
    return index < call.argc() ? &call.argv[static_cast<std::size_t>(index)].text : nullptr;
}

bool IsDefault(const std::wstring* word)
{
    return !word || *word == L"*";
}

// An integer argument: the default for "*" or a missing word; the evaluator's code (else
// fallback) for a word that does not evaluate.
int IntegerArgument(const std::wstring* word, int defaultValue, int fallback, int& value)
{
    value = defaultValue;
    if (IsDefault(word))
        return 0;
    int code = 0;
    if (!EvaluateInteger(*word, value, &code))
        return code != 0 ? code : fallback;
    return 0;
}

// ---- UNIQUE --------------------------------------------------------------------------------

struct SUniqueRequest {
    std::wstring extension = L"*";
    bool random = true;
    int digits = 8;
    long start = 0;
};

// The names in the current folder as far as a candidate can collide with them: the whole
// name for an extension, the part before the first point for "*" (any extension, or none).
class CFolderNames {
public:
    CFolderNames(const std::filesystem::path& folder, bool anyExtension)
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            std::wstring name = FromUtf8(entry.path().filename().string());
            if (anyExtension)
                name = name.substr(0, name.find(L'.'));
            m_names.insert(std::move(name));
        }
    }
    bool Contains(const std::wstring& candidate) const { return m_names.contains(candidate); }

private:
    std::unordered_set<std::wstring> m_names;
};

std::uint32_t RandomCandidate(std::uint32_t mask)
{
    thread_local std::mt19937 generator { std::random_device {}() };
    const std::uint32_t high = generator() & 0xFFFFu;
    const std::uint32_t low = generator() & 0xFFFFu;
    return ((high << 16) | low) & mask;
}

int FindUniqueName(const SUniqueRequest& request, std::wstring& result)
{
    const std::filesystem::path folder = ToFileSystemPath(CurrentFolder());
    const bool anyExtension = request.extension == L"*";
    const CFolderNames taken(folder, anyExtension);
    const std::wstring suffix = anyExtension ? std::wstring() : L"." + request.extension;
    auto isFree = [&](const std::wstring& number) { return !taken.Contains(number + suffix); };

    if (request.random) {
        const std::uint32_t mask = request.digits >= 8 ? 0xFFFFFFFFu : (1u << (4 * request.digits)) - 1u;
        // Every candidate may be taken: give up after a number of draws that finds one of the
        // last free names with near certainty, instead of drawing for ever.
        const std::uint64_t space = std::uint64_t(mask) + 1;
        const std::uint64_t tries = std::min<std::uint64_t>(space * 8, 1u << 20);
        for (std::uint64_t k = 0; k < tries; ++k) {
            const std::wstring number
                = FormatW(L"%0*lX", request.digits, static_cast<unsigned long>(RandomCandidate(mask)));
            if (isFree(number)) {
                result = number;
                return 0;
            }
        }
        return kTooManyTempFiles;
    }
    long limit = 1;
    for (int d = 0; d < request.digits; ++d)
        limit *= 10;
    for (long n = request.start; n < limit - 1; ++n) {
        const std::wstring number = FormatW(L"%0*ld", request.digits, n);
        if (isFree(number)) {
            result = number;
            return 0;
        }
    }
    return kTooManyTempFiles;
}

int ParseUniqueRequest(const SCommandCall& call, SUniqueRequest& request)
{
    if (!IsDefault(Word(call, 1)))
        request.extension = *Word(call, 1);
    int random = 1;
    if (const int code = IntegerArgument(Word(call, 2), 1, kBadArgument3, random))
        return code;
    request.random = random != 0;
    if (const int code = IntegerArgument(Word(call, 3), 8, kBadArgument4, request.digits))
        return code;
    if (request.digits < 1 || request.digits > 8)
        return kBadArgument4;
    if (!request.random) {
        int start = 0;
        if (const int code = IntegerArgument(Word(call, 4), 0, kBadArgument5, start))
            return code;
        long limit = 1;
        for (int d = 0; d < request.digits; ++d)
            limit *= 10;
        if (start < 0 || start >= limit - 1)
            return kBadArgument5;
        request.start = start;
    }
    return 0;
}

} // namespace

int CmdName(CShell&, SCommandCall& call)
{
    call.result.clear();
    if (call.argc() < 1)
        return kTooFewArguments;
    int kind = 0;
    if (!IsDefault(Word(call, 1))) {
        kind = GetKeywordTable(KeywordTableId::NameTypes).FindOrIndex(*Word(call, 1), 0, true);
        if (kind < 0)
            return kBadArgument2;
    }
    const bool repair = Word(call, 2) && *Word(call, 2) == L"1";
    std::wstring name = call.argv[0].text;
    if (kind == kNameUnc) {
        GetUniversalName(name, call.result, repair);
        return 0;
    }
    if (ValidateName(name, kind, repair))
        call.result = std::move(name);
    return 0;
}

int CmdUnique(CShell&, SCommandCall& call)
{
    call.result.clear();
    SUniqueRequest request;
    if (const int code = ParseUniqueRequest(call, request))
        return code;
    const CurrentFolderLock hold(CurrentFolderMutex());
    if (!IsDefault(Word(call, 0))) {
        std::wstring native;
        if (ScriptPathToNative(*Word(call, 0), native) != 0 || !ChangeCurrentFolder(native))
            return kBadArgument1;
    }
    return FindUniqueName(request, call.result);
}

int CmdPwd(CShell&, SCommandCall& call)
{
    call.result.clear();
    const CurrentFolderLock hold(CurrentFolderMutex());
    if (call.argc() > 0) {
        std::wstring native;
        if (ScriptPathToNative(call.argv[0].text, native) != 0 || !ChangeCurrentFolder(native))
            return kNoSuchDirectory;
    }
    call.result = CurrentFolder();
    if (call.result.size() > 1 && call.result.back() == L'/')
        call.result.pop_back();
    return 0;
}

} // namespace qor
