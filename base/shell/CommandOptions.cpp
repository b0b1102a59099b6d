// Slash options of a command line: parsing them out of the words and finding them.
#include "base/text/TextUtils.h"

#include <algorithm>

namespace qor {

// Takes the options out of the command words and offers lookups over the resulting list.
// ParseOptions cuts each plain word at its first slash, so "file/s" leaves the argument "file" and
// the option s. The lookups then match an option's marker against a string of accepted letters.
int ParseOptions(std::vector<tARGV_EX>& words, std::vector<tARGV_EX>& options)
{
    constexpr auto npos = std::wstring::npos;
    options.clear();
    bool slashFound = false;
    bool optionsEnded = false;
    // Options past kMaxOptions are dropped, but their text still leaves the words.
    auto record = [&options](wchar_t letter, std::wstring value) {
        if (options.size() < static_cast<std::size_t>(kMaxOptions))
            options.push_back({ letter, std::move(value) });
    };

    for (tARGV_EX& word : words) {
        if (optionsEnded)
            break;
        if (!word.IsPlain())
            continue;
        std::wstring& text = word.text;
        const std::size_t cut = text.find(L'/');
        if (cut == npos)
            continue;
        slashFound = true;
        // Each pass starts at a slash; only the character after it names the option.
        for (std::size_t slash = cut; slash != npos && slash + 1 < text.size();) {
            const wchar_t letter = text[slash + 1];
            // "/-" ends option parsing: this word is still cut at its first slash, and later words
            // keep their slashes.
            if (letter == L'-') {
                optionsEnded = true;
                break;
            }
            // An equals sign before the next slash gives the option the whole rest of the word:
            // "/a/b=x/y" yields a without a value and b with "x/y".
            const std::size_t nextSlash = text.find(L'/', slash + 2);
            const std::size_t equals = text.find(L'=', slash + 2);
            if (equals != npos && (nextSlash == npos || equals < nextSlash)) {
                record(letter, text.substr(equals + 1));
                break;
            }
            record(letter, std::wstring());
            slash = nextSlash;
        }
        text.erase(cut);
    }

    if (slashFound) {
        // Words that held only options are now empty and must not count as arguments.
        std::erase_if(words, [](const tARGV_EX& w) { return w.IsPlain() && w.text.empty(); });
    }
    return static_cast<int>(options.size());
}

// The first option in list order that matches wins, whatever the order of letters; index receives
// its position in letters, or -1.
const tARGV_EX* FindOptionIndex(std::span<const tARGV_EX> options, std::wstring_view letters, int* index)
{
    for (const tARGV_EX& option : options) {
        const std::size_t at = letters.find(option.marker);
        if (at != std::wstring_view::npos) {
            if (index)
                *index = static_cast<int>(at);
            return &option;
        }
    }
    if (index)
        *index = -1;
    return nullptr;
}

const tARGV_EX* FindOption(std::span<const tARGV_EX> options, std::wstring_view letters)
{
    return FindOptionIndex(options, letters, nullptr);
}

bool HasOption(std::span<const tARGV_EX> options, std::wstring_view letters)
{
    return FindOption(options, letters) != nullptr;
}

bool AreOptionsAllowed(std::span<const tARGV_EX> options, std::wstring_view letters)
{
    return std::all_of(options.begin(), options.end(), [letters](const tARGV_EX& option) {
        // "?" passes for every command, even when its letters do not list it.
        return option.marker == L'?' || letters.find(option.marker) != std::wstring_view::npos;
    });
}

} // namespace qor
