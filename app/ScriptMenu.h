// The menu bar that scripts define for the main window: popups are collected (title and
// item texts) and then built into the window's menu bar in one go. Items get command ids
// from 1100 on, counted across all popups; a choice is reported as popup index * 100 + item
// index (both from 0, separators not counted). GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QMenu;
class QMenuBar;

namespace qor {

class CScriptMenu {
public:
    static constexpr int kFirstCommandId = 1100;
    static constexpr int kLastCommandId = 1199;
    static constexpr const wchar_t* kSeparator = L"*";

    // bar: the window's menu bar, shown only while the menu is built. onChoice receives
    // the command id of a chosen item.
    CScriptMenu(QMenuBar* bar, std::function<void(int commandId)> onChoice);

    // Ignored while the menu is built and for fewer than two texts; otherwise the first
    // text is the popup's title and the others are its items ("*" a separator).
    void AddPopup(std::vector<std::wstring> texts);
    // Builds the menu bar when it is not built and at least one popup exists.
    void Build();
    // Forgets all popups and removes a built menu.
    void Clear();
    bool IsBuilt() const { return m_built; }
    int GetPopupCount() const { return static_cast<int>(m_popups.size()); }

    // The data reported for a command id (popup * 100 + item), or -1 when the built menu
    // has no item with that id.
    int FindCommand(int commandId) const;

private:
    struct SPopup {
        std::wstring title;
        std::vector<std::wstring> items;
    };
    struct SCommand {
        int id;
        int data;
    };

    QMenuBar* m_bar;
    std::function<void(int)> m_onChoice;
    std::vector<SPopup> m_popups;
    std::vector<SCommand> m_commands;
    std::vector<QMenu*> m_menus; // owned by the bar; deleted when the menu is cleared
    bool m_built = false;
};

} // namespace qor
