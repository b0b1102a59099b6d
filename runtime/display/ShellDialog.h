// The request proxy of a script dialog (CSPDialog). Dialog requests are display requests
// addressed to the dialog's display, never to the dialog itself (DisplayRequestTypes.h says
// what each carries and answers); the proxy is detached (sends nothing) when the dialog or
// its display is missing.
//
// Threads: a proxy is used by the one shell thread that made it, for one command.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/text/TextUtils.h"
#include "runtime/display/DialogItemInfo.h"
#include "runtime/display/ShellDisplayItem.h"

namespace qor {

class CShellTable;
class CSPDialog;
class CSPDisplay;
class CSPOut;

// The packed item word of SET_DIALOG_ITEMS: bits 0 to 11 the item id (0xFFF all items; a
// negative id is sent as 0xFFF), bits 12 to 23 the number of consecutive ids (1 to 4095),
// bits 24 and 25 the mode (0 no placement, the colours; 1 placement and relayout;
// 2 placement and relayout of the visible items; 3 placement only).
inline constexpr int kAllDialogItems = 0xFFF;
inline constexpr int kMaxDialogItemCount = 4095;
std::uint32_t PackDialogItems(int id, int count, int mode);
struct SDialogItemsWord {
    int id;
    int count;
    int mode;
};
SDialogItemsWord UnpackDialogItems(std::uint32_t word);

class CShellDialog : public CShellDisplayItem {
public:
    // dialog may be null; the display is taken from the dialog.
    explicit CShellDialog(CSPDialog* dialog);

    bool IsAttached() const override { return m_pWnd && m_pDisplay; }
    CSPDialog* GetDialog() const { return m_pWnd; }
    CSPDisplay* GetDisplay() const { return m_pDisplay; }

    // True when the dialog recorded the item.
    bool CreateItem(const SDialogItemInfo& info);

    // Dialog popups from words, or from column 0 of a table's entries.
    void AddPopup(const std::wstring* title, std::span<const tARGV_EX> words);
    void AddPopupFromTable(const std::wstring* title, CShellTable& table);
    // Options D/E and U/C over the item numbers of the words.
    void SetPopupItems(std::span<const tARGV_EX> words, std::span<const tARGV_EX> options);
    void DeletePopups();
    // A word that evaluates as an integer names the popup by index, another by name; no word
    // (null) popup 0.
    void SetContextMenu(const tARGV_EX* word);

    // State, text, direction and mode for count items from id; with mode above 0 every
    // placement number is kept (-1), else both colours are.
    int SetItemState(int id, int count, int state, int direction, const std::wstring* text, int mode);
    // Reads the control back into its variable (a negative id: every control).
    int RefreshItem(int id);
    // The item form of the MENU command: words are text, font, then four placement numbers
    // (options L, l, S) or two colours; options N (count), R/W (direction).
    int SetItems(int id, int state, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options);
    // Word 1 an artwork name or number (option B: the button set, else the picture set) or a
    // bitmap file, word 2 the tool tip.
    void SetItemBitmap(int id, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options);
    void SetFocusItem(int id);
    // The focused item id, -1 none or detached.
    int GetFocusItem();
    // Only when the word describes a font; id -1 is the dialog font.
    void SetItemFont(const tARGV_EX& word, int id);
    // Word 1 the dialog font, words 2 to 5 the margins (a word that is missing or does not
    // evaluate keeps its margin).
    void SetLayout(std::span<const tARGV_EX> words);
    // True when connected.
    bool ConnectItem(int id, CSPOut* source, int flag);
    // The handler's code; 187 detached or for a negative id.
    int StartListEdit(int id, int row, int column, int flag);
    int SendEditCommand(int id, int command, int argument);

protected:
    bool PostToTarget(unsigned message, SGuiRequest& request) override;
    const void* GetTargetWnd() const override { return m_pDisplay; }

private:
    CSPDialog* m_pWnd;
    CSPDisplay* m_pDisplay;
};

} // namespace qor
