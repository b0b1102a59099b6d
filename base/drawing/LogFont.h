// A font request in the form the graph and dialog windows keep and store: height, weight,
// style flags, character set and a face name of at most 31 characters. The windows turn it
// into a QFont; the core only fills it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qor {

inline constexpr std::uint8_t kDefaultCharSet = 1;
inline constexpr int kFontWeightNormal = 400;
inline constexpr int kFontWeightMedium = 500;
inline constexpr int kFontWeightBold = 700;
inline constexpr std::size_t kFaceNameSize = 32; // characters of the face field, terminator included

struct LogFont {
    int height = 0;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 0; // 0 leaves the choice to the font
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::uint8_t charSet = 0;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    std::array<wchar_t, kFaceNameSize> faceName {}; // terminated

    std::wstring_view GetFaceName() const;
    bool operator==(const LogFont&) const = default;
};

// Fills font with the height, weight 700 when bold (else 0), italic and underline as given,
// the default character set and the face name; every other field is 0. A face name that does
// not fit is cut to 31 characters.
void MakeLogFont(
    LogFont& font, int height, std::wstring_view faceName, bool bold, bool italic, bool underline);

} // namespace qor
