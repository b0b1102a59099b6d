/*
 * Reads a font description in two stages: ParseFontSpec splits it at its first two colons into
 * face, size and style letters, and ParseFont scales the result into a LogFont. For example,
 * "Arial:12:bi" gives size 12, weight 700 and italic, then height 120.
 */
#include "base/drawing/FontDescription.h"

#include <algorithm>
#include <limits>

#include "base/drawing/InstalledFonts.h"
#include "base/number/SimpleEval.h"
#include "base/text/TextUtils.h"

namespace qor {

namespace {

struct StyleLetter {
    wchar_t letter;
    int weight; // 0: not a weight
    bool italic;
    bool underline;
};

constexpr StyleLetter kStyleLetters[] = {
    { L'B', kFontWeightBold, false, false },
    { L'M', kFontWeightMedium, false, false },
    { L'N', kFontWeightNormal, false, false },
    { L'I', 0, true, false },
    { L'U', 0, false, true },
};

std::wstring ReadFace(std::wstring_view text)
{
    std::wstring face(text);
    TrimBlanks(face);
    if (face.empty() || face.find_first_of(L"*?") != std::wstring::npos)
        return {};
    // Starts outside the list of fonts. Text that is no integer, or an index beyond the list, is
    // kept as a literal face name.
    int index = -1;
    std::wstring installed;
    if (EvaluateInteger(face, index) && GetInstalledFontName(index, installed))
        return installed;
    return face;
}

} // namespace

bool ParseFontSpec(std::wstring_view description, FontSpec& spec)
{
    // The reset comes before parsing, so spec loses its old values even when the result is false.
    spec = FontSpec {};
    const std::size_t firstColon = description.find(L':');
    spec.face = ReadFace(description.substr(0, firstColon));
    if (firstColon == std::wstring_view::npos)
        return !spec.face.empty();

    const std::wstring_view rest = description.substr(firstColon + 1);
    const std::size_t secondColon = rest.find(L':');
    std::wstring size(rest.substr(0, secondColon));
    TrimBlanks(size);
    if (!size.empty())
        EvaluateInteger(size, spec.size);

    if (secondColon != std::wstring_view::npos) {
        for (wchar_t c : rest.substr(secondColon + 1)) {
            for (const StyleLetter& style : kStyleLetters) {
                if (UpperChar(c) != style.letter)
                    continue;
                // The last weight letter wins, so "BN" ends at 400, while italic and underline
                // only accumulate. Unknown letters are ignored.
                if (style.weight)
                    spec.weight = style.weight;
                spec.italic = spec.italic || style.italic;
                spec.underline = spec.underline || style.underline;
            }
        }
    }
    return !spec.face.empty();
}

bool ParseFont(std::wstring_view description, LogFont& font)
{
    FontSpec spec;
    if (!ParseFontSpec(description, spec))
        return false;
    // Multiplied in long long, since a size of 300000000 would overflow int; the result is clamped
    // to 2147483647.
    const long long height = std::clamp(static_cast<long long>(spec.size) * 10,
        static_cast<long long>(std::numeric_limits<int>::min()),
        static_cast<long long>(std::numeric_limits<int>::max()));
    // LogFont gets only bold or not, so M (500) comes out as 700.
    MakeLogFont(font, static_cast<int>(height), spec.face, spec.weight != kFontWeightNormal, spec.italic,
        spec.underline);
    return true;
}

} // namespace qor
