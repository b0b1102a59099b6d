// Font descriptions of scripts: "face:size:style", where the face may also be the index of
// an installed font, the size is an integer expression and the style holds the letters B
// (bold), M (medium), N (normal), I (italic) and U (underline) in any order and case.
#pragma once

#include <string>
#include <string_view>

#include "base/drawing/LogFont.h"

namespace qor {

struct FontSpec {
    std::wstring face; // empty: no face given
    int size = 0;
    int weight = kFontWeightNormal;
    bool italic = false;
    bool underline = false;
};

// Reads a description; true when it names a face. An empty face, or one containing "*" or
// "?", is no face; a face that evaluates to an integer n below the number of installed fonts
// stands for the n-th installed font name.
bool ParseFontSpec(std::wstring_view description, FontSpec& spec);

// A description as a font request: height = size * 10, bold for any weight but 400. False,
// with font unchanged, when the description names no face.
bool ParseFont(std::wstring_view description, LogFont& font);

} // namespace qor
