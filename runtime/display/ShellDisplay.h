// The request proxy of a display window (CSPDisplay). Each operation is one or two typed
// requests (DisplayRequestTypes.h says what each carries and answers). Reads without a request
// (placement, the cells) come from the display's snapshot.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "runtime/display/DisplayServices.h"
#include "runtime/display/DisplaySettings.h"
#include "runtime/display/ShellDisplayItem.h"

namespace qor {

class CGraphWindow;
class CShellTable;

class CShellDisplay : public CShellDisplayItem {
public:
    // display may be null: the proxy is then detached.
    explicit CShellDisplay(CSPDisplay* display);
    // Ends the edits begun through this proxy, committing them when the commit flag is set.
    ~CShellDisplay() override;

    bool IsAttached() const override { return m_pWnd != nullptr; }
    CSPDisplay* GetDisplay() const { return m_pWnd; }
    // The display's snapshot; an empty one (no window) when detached.
    SDisplaySnapshot GetSnapshot() const;

    // Makes a graph in place (0 or 1) of cell, with the creation flags; gives it inputCount
    // Y inputs and the create option. The new graph, or null (also when its inputs could not be
    // made; the graph is then deleted again).
    CGraphWindow* CreateGraph(int inputCount, int createOption, int cell, int place, int creationFlags);
    void DeleteGraph(CGraphWindow* graph);

    // The display's editable copies, fetched once per proxy; null when detached.
    SDisplayLayout* BeginLayoutEdit();
    SDisplaySettings* BeginSettingsEdit();
    // As BeginLayoutEdit; with a copy the edits of this proxy are committed at its end.
    SDisplayLayout* ChangeLayout();
    // Ends the layout and then the settings edit begun here (commit: apply them); 1, or 0
    // when detached.
    int EndEdits(bool commit);

    // The normal position from words 1 to 4 (x, y, width, height); a word that is missing or
    // does not evaluate keeps the current value, and so does a width or height below 20.
    // Nothing without words.
    void SetPlacement(std::span<const tARGV_EX> words);
    // With set the normal position becomes placement; without, placement receives it.
    void AccessPlacement(SDisplayPlacement& placement, bool set);
    void Center();
    // Window state 0 NOWINDOW, 1 HIDDEN (both hide), 2 VISIBLE, 3 ENABLED (both show; 1 and 3
    // enable the window); foreground 1 brings it to the foreground. Nothing for another state.
    void Show(int windowState, int foreground);
    // Show state 0 MINIMIZED, 1 RESTORED, 2 MAXIMIZED, 3 SHOW; nothing for another.
    void SetShowState(int state);
    // With a graph it becomes the active one; the active graph then, or null.
    CGraphWindow* ActivateGraph(CGraphWindow* graph);

    void AddToolBar(int id, const std::wstring& title, std::span<const int> commandIds);
    void DeleteToolBar(int id);
    void ShowToolBar(int id, bool visible);
    void SetToolBarButton(int commandId, int enable, int check, int checkStyle);

    // A menu-bar popup of the words' texts, or of column 0 of a table's entries.
    void AddPopup(const std::wstring& title, std::span<const tARGV_EX> words);
    void AddPopupFromTable(const std::wstring& title, CShellTable& table);
    void DeletePopups();
    void SetPopupItems(std::span<const tARGV_EX> words, std::span<const tARGV_EX> options);

    // The display to the clipboard, a printer or an image file (CShellDisplayItem::CopyPrintSave).
    int CopyPrintSave(std::span<const tARGV_EX> words, std::span<const tARGV_EX> options);

    // Force 1 applies the state even to a visible dialog (showing it first); states 0 new,
    // 1 hidden, 2 shown and disabled, 3 shown and enabled. The handler's answer; 0 detached.
    int SetDialogState(int force, int state);

    // Sets the window title while the caller waits; false when detached or the window is gone.
    bool SetWindowTitle(const std::wstring& title);

protected:
    bool PostToTarget(unsigned message, SGuiRequest& request) override;
    const void* GetTargetWnd() const override { return m_pWnd; }
    CItemObject* GetTargetObject() const override;

private:
    CSPDisplay* m_pWnd;
    SDisplayLayout* m_pLayoutEdit = nullptr;
    SDisplaySettings* m_pSettingsEdit = nullptr;
};

} // namespace qor
