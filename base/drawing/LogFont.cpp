/*
 * Fills a font request and reads its face name back, relying on a zero-filled, fixed-size name
 * field.
 */
#include "base/drawing/LogFont.h"

#include <algorithm>

namespace qor {

std::wstring_view LogFont::GetFaceName() const
{
    const auto end = std::find(faceName.begin(), faceName.end(), L'\0');
    return std::wstring_view(faceName.data(), static_cast<std::size_t>(end - faceName.begin()));
}

void MakeLogFont(
    LogFont& font, int height, std::wstring_view faceName, bool bold, bool italic, bool underline)
{
    font = LogFont {};
    font.height = height;
    font.weight = bold ? kFontWeightBold : 0;
    font.italic = italic;
    font.underline = underline;
    font.charSet = kDefaultCharSet;
    // Leaves the last element for the terminator, which the reset above has already set to zero.
    const std::size_t length = std::min(faceName.size(), kFaceNameSize - 1);
    std::copy_n(faceName.begin(), length, font.faceName.begin());
}

} // namespace qor
