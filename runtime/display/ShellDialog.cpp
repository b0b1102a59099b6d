#include "runtime/display/ShellDialog.h"

#include <algorithm>
#include <vector>

#include "base/ErrorCode.h"
#include "base/FontDescription.h"
#include "base/SimpleEval.h"
#include "base/ToolBarTexts.h"
#include "runtime/display/DisplayParsers.h"
#include "runtime/display/DisplayServices.h"

namespace qor {

namespace {

constexpr int kNoPlacementMode = 0;

bool IsStar(const tARGV_EX& word)
{
    return word.text == L"*";
}

} // namespace

std::uint32_t PackDialogItems(int id, int count, int mode)
{
    const std::uint32_t item = id < 0 ? kAllDialogItems : static_cast<std::uint32_t>(id) & 0xFFF;
    const std::uint32_t n = static_cast<std::uint32_t>(std::clamp(count, 1, kMaxDialogItemCount));
    return item | (n << 12) | ((static_cast<std::uint32_t>(mode) & 0x3) << 24);
}

SDialogItemsWord UnpackDialogItems(std::uint32_t word)
{
    return { static_cast<int>(word & 0xFFF), static_cast<int>((word >> 12) & 0xFFF),
        static_cast<int>((word >> 24) & 0x3) };
}

CShellDialog::CShellDialog(CSPDialog* dialog)
    : m_pWnd(dialog)
    , m_pDisplay(dialog ? dialog->GetDisplay() : nullptr)
{
}

bool CShellDialog::PostToTarget(unsigned message, SGuiRequest& request)
{
    return IsAttached() && m_pDisplay->PostRequest(message, request);
}

bool CShellDialog::CreateItem(const SDialogItemInfo& info)
{
    if (!IsAttached())
        return false;
    // The handler reads the record while this proxy waits.
    const SDialogItemInfo copy = info;
    Request().Arg(1).SetPointer(const_cast<SDialogItemInfo*>(&copy));
    return SendRequest(UWM_DISPLAY_CREATE_DIALOG_ITEM) == 0;
}

void CShellDialog::AddPopup(const std::wstring* title, std::span<const tARGV_EX> words)
{
    if (IsAttached())
        AddPopupFromArgs(UWM_DISPLAY_ADD_DIALOG_POPUP, title, words);
}

void CShellDialog::AddPopupFromTable(const std::wstring* title, CShellTable& table)
{
    if (IsAttached())
        AddPopupFromTableRows(UWM_DISPLAY_ADD_DIALOG_POPUP, title, table);
}

void CShellDialog::SetPopupItems(std::span<const tARGV_EX> words, std::span<const tARGV_EX> options)
{
    if (IsAttached())
        SetPopupItemStates(UWM_DISPLAY_SET_DIALOG_POPUP_ITEM, words, options);
}

void CShellDialog::DeletePopups()
{
    if (IsAttached())
        SendRequest(UWM_DISPLAY_DELETE_DIALOG_POPUPS);
}

void CShellDialog::SetContextMenu(const tARGV_EX* word)
{
    if (!IsAttached())
        return;
    int index = 0;
    std::wstring name;
    if (!word) {
        Request().Arg(1).SetInt(0);
        Request().Arg(2).SetInt(0);
    } else if (EvaluateInteger(word->text, index)) {
        Request().Arg(1).SetInt(0);
        Request().Arg(2).SetInt(index);
    } else {
        name = word->text;
        Request().Arg(1).SetInt(1);
        Request().Arg(2).SetPointer(&name);
    }
    SendRequest(UWM_DISPLAY_SET_DIALOG_CONTEXT_MENU);
}

std::intptr_t CShellDialog::SetItemState(
    int id, int count, int state, int direction, const std::wstring* text, int mode)
{
    // An id beyond the item ids names no item; packed, it would name another.
    if (!IsAttached() || id > kMaxDialogItemId)
        return 0;
    SGuiRequest& r = Request();
    r.Arg(1).SetInt(PackDialogItems(id, count, mode));
    r.Arg(2).SetInt(state);
    r.Arg(3).SetPointer(const_cast<std::wstring*>(text));
    r.Arg(4).SetInt(direction);
    if (mode > kNoPlacementMode) {
        for (int n = 5; n <= 8; ++n)
            r.Arg(n).SetDouble(-1.0);
    } else {
        r.Arg(5).SetInt(-1);
        r.Arg(7).SetInt(-1);
    }
    return SendRequest(UWM_DISPLAY_SET_DIALOG_ITEMS);
}

std::intptr_t CShellDialog::RefreshItem(int id)
{
    return SetItemState(id, 1, 0, 0, nullptr, kNoPlacementMode);
}

int CShellDialog::SetItems(
    int id, int state, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options)
{
    if (!IsAttached() || id > kMaxDialogItemId)
        return 0;
    int count = 1;
    if (const tARGV_EX* n = FindOption(options, L"Nn")) {
        int value = 0;
        if (EvaluateInteger(n->text, value) && value >= 1)
            count = std::min(value, kMaxDialogItemCount);
    }
    if (words.size() > 1 && !IsStar(words[1])) {
        if (id >= 0 && count > 1) {
            for (int i = 0; i < count; ++i)
                SetItemFont(words[1], id + i);
        } else {
            SetItemFont(words[1], id);
        }
    }
    std::wstring text;
    const bool hasText = !words.empty() && !IsStar(words[0]);
    if (hasText)
        text = words[0].text;
    int direction = -1;
    if (const tARGV_EX* rw = FindOption(options, L"RrWw"))
        direction = (rw->marker == L'W' || rw->marker == L'w') ? 1 : 0;
    int mode = kNoPlacementMode;
    if (FindOption(options, L"L"))
        mode = 1;
    else if (FindOption(options, L"l"))
        mode = 2;
    else if (FindOption(options, L"Ss"))
        mode = 3;

    SGuiRequest& r = Request();
    r.Arg(1).SetInt(PackDialogItems(id, count, mode));
    r.Arg(2).SetInt(state);
    r.Arg(3).SetPointer(hasText ? &text : nullptr);
    r.Arg(4).SetInt(direction);
    if (mode > kNoPlacementMode) {
        for (std::size_t k = 0; k < 4; ++k) {
            double value = -1.0;
            double given = 0;
            if (words.size() > k + 2 && EvaluateDouble(words[k + 2].text, given) && given >= 0)
                value = given;
            r.Arg(static_cast<int>(k) + 5).SetDouble(value);
        }
    } else {
        for (std::size_t k = 0; k < 2; ++k) {
            const int flagSlot = 5 + 2 * static_cast<int>(k);
            if (words.size() > k + 2 && !IsStar(words[k + 2])) {
                COLORREF color = 0;
                const bool parsed = ParseColorValue(words[k + 2].text, color);
                r.Arg(flagSlot).SetInt(parsed ? 1 : 0);
                r.Arg(flagSlot + 1).SetInt(static_cast<std::int64_t>(color));
            } else {
                r.Arg(flagSlot).SetInt(-1);
                r.Arg(flagSlot + 1).SetInt(0);
            }
        }
    }
    return static_cast<int>(SendRequest(UWM_DISPLAY_SET_DIALOG_ITEMS));
}

void CShellDialog::SetItemBitmap(int id, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options)
{
    if (!IsAttached() || words.empty() || IsStar(words[0]))
        return;
    const bool buttonSet = FindOption(options, L"Bb") != nullptr;
    std::wstring file;
    std::wstring tip;
    SGuiRequest& r = Request();
    r.Arg(1).SetInt(id);
    int artwork = 0;
    if (FindToolbarButton(words[0].text, buttonSet, artwork)) {
        r.Arg(2).SetInt(0);
        r.Arg(3).SetInt(artwork);
    } else {
        file = words[0].text;
        r.Arg(2).SetInt(1);
        r.Arg(3).SetPointer(&file);
    }
    if (words.size() > 1) {
        tip = words[1].text;
        r.Arg(4).SetPointer(&tip);
    } else {
        r.Arg(4).SetPointer(nullptr);
    }
    SendRequest(UWM_DISPLAY_SET_DIALOG_ITEM_BITMAP);
}

void CShellDialog::SetFocusItem(int id)
{
    if (!IsAttached())
        return;
    Request().Arg(1).SetInt(id);
    SendRequest(UWM_DISPLAY_SET_DIALOG_FOCUS);
}

int CShellDialog::GetFocusItem()
{
    if (!IsAttached())
        return -1;
    Request().Arg(1).SetInt(-1);
    SendRequest(UWM_DISPLAY_GET_DIALOG_FOCUS);
    return Request().Arg(1).Int();
}

void CShellDialog::SetItemFont(const tARGV_EX& word, int id)
{
    if (!IsAttached())
        return;
    LogFont font;
    if (!ParseFont(word.text, font))
        return;
    Request().Arg(1).SetInt(id);
    Request().Arg(2).SetPointer(&font);
    SendRequest(UWM_DISPLAY_SET_DIALOG_FONT);
}

void CShellDialog::SetLayout(std::span<const tARGV_EX> words)
{
    if (!IsAttached())
        return;
    if (!words.empty())
        SetItemFont(words[0], -1);
    if (words.size() < 2)
        return;
    for (std::size_t k = 1; k <= 4; ++k) {
        double value = -1.0;
        if (k < words.size() && !EvaluateDouble(words[k].text, value))
            value = -1.0;
        Request().Arg(static_cast<int>(k)).SetDouble(static_cast<double>(static_cast<float>(value)));
    }
    SendRequest(UWM_DISPLAY_SET_DIALOG_LAYOUT);
}

bool CShellDialog::ConnectItem(int id, CSPOut* source, int flag)
{
    if (!IsAttached())
        return false;
    Request().Arg(1).SetInt(id);
    Request().Arg(2).SetPointer(source);
    Request().Arg(3).SetInt(flag);
    return SendRequest(UWM_DISPLAY_CONNECT_DIALOG_ITEM) == 0;
}

int CShellDialog::StartListEdit(int id, int row, int column, int flag)
{
    if (!IsAttached() || id < 0)
        return kNoSuchControl;
    Request().Arg(1).SetInt(id & 0xFFF);
    Request().Arg(2).SetInt(row);
    Request().Arg(3).SetInt(column);
    Request().Arg(4).SetInt(flag & 0xFF);
    return static_cast<int>(SendRequest(UWM_DISPLAY_START_LIST_EDIT));
}

int CShellDialog::SendEditCommand(int id, int command, int argument)
{
    if (!IsAttached() || id < 0)
        return kNoSuchControl;
    Request().Arg(1).SetInt(id & 0xFFF);
    Request().Arg(2).SetInt(command);
    Request().Arg(3).SetInt(argument);
    Request().Arg(4).SetInt(0);
    return static_cast<int>(SendRequest(UWM_DISPLAY_EDIT_COMMAND));
}

} // namespace qor
