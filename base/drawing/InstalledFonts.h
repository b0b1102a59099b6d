// The names of the installed fonts, collected once at start-up by the application (which
// alone may ask the window system) and read afterwards by font descriptions and the FONTS
// list of the constants. Any thread.
#pragma once

#include <string>
#include <vector>

namespace qor {

// Replaces the list: names beginning with "@" (vertical fonts) are left out, the rest sorted
// by code unit with adjacent duplicates removed.
void SetInstalledFontNames(std::vector<std::wstring> names);

// The list in its stored order.
std::vector<std::wstring> GetInstalledFontNames();
int GetInstalledFontCount();
// The name at index (from 0); false outside the list.
bool GetInstalledFontName(int index, std::wstring& name);

} // namespace qor
