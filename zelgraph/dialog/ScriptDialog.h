// CScriptDialog: the script dialog of one display, the CSPDialog that MENU items hold. The
// object lives as long as its display; scripts record its items while it has no window, the
// display's first show makes the window (a child QWidget, never a QDialog) from the records
// and lays it out in layout units of the dialog font, and a reset (dialog state 0) empties
// it in place, so the MENU items that hold it never point to freed memory.
//
// The dialog turns what the user does into shell events posted to the display's shell, with
// the dialog (as the CSPDialog the MENU item holds) as sender: its controls' events with item
// ids in place of control ids, OKAY and CANCEL for Enter and Esc, CMSTAT for context-menu
// requests, CMITEM for the choices of its popups, KEY and WHEEL.
//
// Threads: everything runs on the GUI thread of the display, called by the display's request
// handlers and key filter; GetDisplay from any thread.
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/SPDialog.h"
#include "runtime/spu/SPIn.h"
#include "zelgraph/dialog/SPDialogTemplate.h"
#include "zelgraph/dialog/controls/SPCtrl.h"

class QMenu;

namespace qor {

class CSPDisplayFrame;
class CScriptDialogWidget;

// Command ids of dialog popup items.
inline constexpr int kFirstDialogPopupCommand = 3000;
inline constexpr int kDialogPopupItems = 100;

class CScriptDialog final : public CSPDialog, public CCtrlHost {
public:
    explicit CScriptDialog(CSPDisplayFrame& display);
    ~CScriptDialog() override;
    CScriptDialog(const CScriptDialog&) = delete;
    CScriptDialog& operator=(const CScriptDialog&) = delete;

    // --- CSPDialog ---------------------------------------------------------------------------
    CSPDisplay* GetDisplay() const override;
    // Any thread but the GUI thread: the dialog window's text (and its pane's title).
    bool SetWindowTitle(std::wstring title) override;
    bool CreateItem(const SDialogItemInfo& info) override;
    void SetDialogFont(const LogFont& font) override;
    bool HasItem(int controlId) const override;
    int GetItemKind(int controlId) const override;
    POINT GetItemOffset(int controlId) const override;
    SIZE GetItemSize(int controlId) const override;
    void ModifyItemStyle(int controlId, std::uint32_t remove, std::uint32_t add) override;
    void SetItemAnchor(int controlId, std::uint8_t anchor) override;
    int SetItemColors(int controlId, int textFlag, COLORREF text, int backFlag, COLORREF back) override;
    void SetItemText(int controlId, const std::wstring& text) override;
    void ShowItem(int controlId, bool show, bool enable) override;
    int ExchangeItem(int controlId, bool put) override;
    int ExchangeAllItems(bool put) override;
    void SetItemFont(int controlId, const LogFont& font) override;
    void SetLayout(double left, double top, double right, double bottom) override;
    void SetItemPosition(
        int controlId, int labelId, double top, double left, double width, double height) override;
    void SetItemBitmap(int controlId, int resource, const std::wstring* toolTip) override;
    void SetItemBitmapByName(int controlId, const std::wstring& file, const std::wstring* toolTip) override;
    int SetFocusItem(int controlId) override;
    void Relayout(bool visibleOnly) override;
    int ConnectItem(int controlId, CSPOut* source, int flag) override;
    bool AddPopup(const std::wstring& name, const std::vector<std::wstring>& texts) override;
    int FindPopup(std::wstring_view name) const override;
    bool SetPopupItemState(int number, int enable, int check) override;
    bool ShowContextMenu(int index) override;
    void DeletePopups() override;
    void Reset() override;
    // Keys of the display's key filter without the widget: the focus widget's.
    bool HandleKeyDown(int key, int modifiers) override;
    bool HandleKeyUp(int key, int modifiers) override;

    // --- CCtrlHost ---------------------------------------------------------------------------
    bool GetShellVariable(const std::wstring& name, std::wstring& value) override;
    int SetShellVariable(const std::wstring& name, const std::wstring& value) override;
    CItemRef FindShellItem(const std::wstring& name, int kind) override;
    void OnControlStateChanged() override;
    void OnControlEvent(std::uint32_t shellMessage, long data, std::unique_ptr<std::wstring> text) override;

    // --- The window --------------------------------------------------------------------------
    // Makes the window (a child of parent) from the recorded items once per reset and lays it
    // out; false when it exists already.
    bool CreateFromTemplate(QWidget* parent);
    QWidget* GetWindow() const;
    bool HasWindow() const { return GetWindow() != nullptr; }
    // A key pressed (press) or released in target, a widget of the display: true when the
    // dialog took it.
    bool HandleKey(QWidget* target, bool press, int key, int modifiers);
    CSPCtrl* GetItem(int controlId) const;
    // The control whose widget is widget or holds it; null when none.
    CSPCtrl* FindControlOf(const QWidget* widget) const;
    // Pixels per hundredth of a unit across and down, of the dialog font.
    double GetUnitX() const;
    double GetUnitY() const;
    QFont GetDialogFont() const;
    int GetWindowCount() const { return m_nWindowCount; }
    int GetMaxItemId() const { return m_nMaxItemId; }
    // The control id that had the focus last, 0 none.
    int GetFocusId() const { return m_nFocusId; }
    // The item ids of the table lists with whether a cell editor of theirs is open.
    std::vector<std::pair<int, bool>> GetListEditStates() const;
    // The menu shown last (for tests); null when none.
    QMenu* GetContextMenu() const;

    // Called by the window.
    void OnOK();
    void OnCancel();
    void OnContextMenu(QWidget* child, QPoint globalPoint, bool fromKeyboard);
    void OnPopupCommand(int commandId);
    void OnWheel(int delta, int keyState);
    void OnSize(QSize size);
    void OnSetFocus();
    void OnFocusChanged(QWidget* now);

private:
    struct SItemRecord {
        SDialogItemInfo info;
        bool label = false;
        // A connection made before the show: it follows its source (and loses it when the
        // source goes) until the control made at the show connects to that source itself.
        std::unique_ptr<CSPIn> input;
    };
    struct SPopupItem {
        std::wstring text;
        int state = 1;
    };
    struct SPopup {
        std::wstring name;
        std::vector<SPopupItem> items;
    };

    void PostToShell(std::uint32_t message, long data, std::unique_ptr<std::wstring> text = nullptr);
    bool ComputeItemRect(const SDialogItemInfo& info, QRect& rect) const;
    bool CreateLabel(const SDialogItemInfo& info, QRect& item);
    void ApplyColors(int controlId);
    void ApplyBitmap(int controlId, const QPixmap& bitmap, const std::wstring& toolTip, bool loaded);
    SItemRecord* FindRecord(int itemId);
    // ConnectItem before the show, with the rules of CSPCtrl::ConnectInput.
    static bool ConnectRecord(SItemRecord& record, CSPOut* source);

    CSPDisplayFrame& m_display;
    std::unique_ptr<CSPDialogTemplate> m_pTemplate;
    std::vector<SItemRecord> m_records;
    // Control id → control (items and labels), while the window exists; the window owns them.
    std::map<int, CSPCtrl*> m_items;
    // The controls with their template items in control-id order (what relayouts walk), while
    // the window exists.
    std::vector<std::pair<CSPCtrl*, CDialogItemTemplate*>> m_placed;
    QPointer<CScriptDialogWidget> m_window;
    std::vector<SPopup> m_popups;
    QPointer<QMenu> m_contextMenu;
    int m_nContextPopup = 0;
    QPoint m_ptContext;
    int m_nWindowCount = 0;
    int m_margins[4] {};
    std::optional<QRect> m_designRect;
    int m_nMaxItemId = -1;
    int m_nFocusId = 0;
    std::optional<QFont> m_font;
};

} // namespace qor
