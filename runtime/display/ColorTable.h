// The colour table of the DISPLAY, GRAPH and MENU commands: 141 colours, named in index
// order by the Colors keyword table (base/text/KeywordTables.h). Read-only data; any thread.
#pragma once

#include "base/drawing/GdiTypes.h"

namespace qor {

inline constexpr int kColorTableSize = 141;

// The colour at index (0 to kColorTableSize - 1) as red + green * 256 + blue * 65536; false
// for another index.
bool GetColorTableValue(int index, COLORREF& color);

} // namespace qor
