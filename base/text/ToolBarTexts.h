// The texts of the tool-bar commands compiled into the program's string table: for each
// command id an entry of eight lines separated by line feeds, line 2 the button's tip and
// line 8 its name (the other lines empty). Buttons are ids 4001 to 4066; a second set of
// pictures for dialog bitmap items starts at 4201. Read-only data; any thread.
#pragma once

#include <string>
#include <string_view>

namespace qor {

inline constexpr int kToolBarFirstId = 4001;
inline constexpr int kPictureFirstId = 4201;

// The string-table entry of id; false when there is none.
bool LoadToolBarString(int id, std::wstring& text);

// One loaded entry: its id, name and tip.
struct ToolbarButtonEntry {
    int id = 0;
    std::wstring name;
    std::wstring tip;
    bool loaded = false;

    ToolbarButtonEntry() = default;
    explicit ToolbarButtonEntry(int entryId)
        : id(entryId)
    {
    }
    // Loads the entry of id: false when there is none or it has fewer than eight lines.
    bool Load();
};

// The entry at index of the button set (buttonSet) or of the picture set.
bool GetToolbarButtonByIndex(int index, bool buttonSet, int& id, std::wstring& name, std::wstring& tip);

// A text that evaluates as an integer selects by index; any other text selects the first
// entry, in id order, whose name begins with the text without regard to case. False for an
// empty text or when nothing is found.
bool FindToolbarButtonText(
    std::wstring_view text, bool buttonSet, int& id, std::wstring& name, std::wstring& tip);
bool FindToolbarButton(std::wstring_view text, bool buttonSet, int& id);

// Appends the name of command id (above 4000) to text; nothing for another id.
void AppendToolBarCommandName(int id, std::wstring& text);

} // namespace qor
