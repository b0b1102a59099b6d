/*
 * Keeps one process-wide list of font names behind a mutex. The setter cleans its own copy before
 * taking the lock, and readers copy names out under it, so no caller holds a reference into a list
 * that may be replaced.
 */
#include "base/drawing/InstalledFonts.h"

#include <algorithm>
#include <mutex>

namespace qor {

namespace {

struct FontList {
    std::mutex lock;
    std::vector<std::wstring> names;
};

FontList& InstalledFontNames()
{
    static FontList list;
    return list;
}

} // namespace

void SetInstalledFontNames(std::vector<std::wstring> names)
{
    std::erase_if(names, [](const std::wstring& name) { return name.starts_with(L'@'); });
    // Sorting must come first, because std::unique removes only adjacent duplicates.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    FontList& list = InstalledFontNames();
    const std::lock_guard guard(list.lock);
    list.names = std::move(names);
}

std::vector<std::wstring> GetInstalledFontNames()
{
    FontList& list = InstalledFontNames();
    const std::lock_guard guard(list.lock);
    return list.names;
}

int GetInstalledFontCount()
{
    FontList& list = InstalledFontNames();
    const std::lock_guard guard(list.lock);
    return static_cast<int>(list.names.size());
}

bool GetInstalledFontName(int index, std::wstring& name)
{
    FontList& list = InstalledFontNames();
    const std::lock_guard guard(list.lock);
    // Checked under the same lock as the read, since the list may have shrunk after a caller asked
    // for the count.
    if (index < 0 || index >= static_cast<int>(list.names.size()))
        return false;
    name = list.names[static_cast<std::size_t>(index)];
    return true;
}

} // namespace qor
