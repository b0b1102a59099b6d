/*
 * Turns the words and options of dialog commands into request records and sends them to the
 * display that holds the dialog. Detached proxies send nothing and answer with a neutral value or
 * kNoSuchControl. Requests often point at locals or at the caller's words, which is sound only
 * because sending waits for the handler. SetItems does the widest job: it sends fonts first, then
 * one request whose packed word names the items and the mode.
 */
#include "runtime/display/ShellDialog.h"

#include <algorithm>
#include <vector>

#include "base/codes/ErrorCode.h"
#include "base/drawing/FontDescription.h"
#include "base/number/SimpleEval.h"
#include "base/text/ToolBarTexts.h"
#include "runtime/display/DisplayParsers.h"
#include "runtime/display/DisplayRequestTypes.h"
#include "runtime/display/DisplayServices.h"

namespace qor {

namespace {

constexpr int kNoPlacementMode = 0;

bool IsStar(const tARGV_EX& word)
{
    return word.text == L"*";
}

} // namespace

// Item 5 with count 3 and mode 1 packs to 0x1003005: 5 in the low bits, 3 shifted by 12, 1 shifted
// by 24.
std::uint32_t PackDialogItems(int id, int count, int mode)
{
    const std::uint32_t item = id < 0 ? kAllDialogItems : static_cast<std::uint32_t>(id) & 0xFFF;
    // Unclamped, a count of 4096 would reach bit 24 and read back as mode 1.
    const std::uint32_t n = static_cast<std::uint32_t>(std::clamp(count, 1, kMaxDialogItemCount));
    return item | (n << 12) | ((static_cast<std::uint32_t>(mode) & 0x3) << 24);
}

// A packed negative id comes back as 0xFFF, not as the number that went in.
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

// The attachment test comes first because m_pDisplay is null for a detached proxy.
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
    return Send(SDisplayCreateDialogItem { &copy }) == 0;
}

void CShellDialog::AddPopup(const std::wstring* title, std::span<const tARGV_EX> words)
{
    if (!IsAttached())
        return;
    std::vector<std::wstring> items;
    items.reserve(words.size());
    for (const tARGV_EX& word : words)
        items.push_back(word.text);
    Send(SDisplayAddDialogPopup { &items, title });
}

void CShellDialog::AddPopupFromTable(const std::wstring* title, CShellTable& table)
{
    if (!IsAttached())
        return;
    // The table is locked while it is read, not while the request waits.
    const std::vector<std::wstring> items = ReadPopupTable(table);
    Send(SDisplayAddDialogPopup { &items, title });
}

void CShellDialog::SetPopupItems(std::span<const tARGV_EX> words, std::span<const tARGV_EX> options)
{
    if (!IsAttached())
        return;
    const SPopupItemStates states = ReadPopupItemStates(words, options);
    // One request goes out per item number, all with the same enable and check values.
    for (const int item : states.items)
        Send(SDisplaySetDialogPopupItem { item, states.enable, states.check });
}

void CShellDialog::DeletePopups()
{
    if (IsAttached())
        Send(SDisplayDeleteDialogPopups {});
}

void CShellDialog::SetContextMenu(const tARGV_EX* word)
{
    if (!IsAttached())
        return;
    // The number is tried first, so a popup whose name evaluates as an integer is reached by its
    // index only. Without a word the request keeps its defaults.
    int index = 0;
    SDisplaySetDialogContextMenu request;
    if (word && EvaluateInteger(word->text, index)) {
        request.index = index;
    } else if (word) {
        request.byName = true;
        request.name = &word->text;
    }
    Send(request);
}

int CShellDialog::SetItemState(
    int id, int count, int state, int direction, const std::wstring* text, int mode)
{
    // An id beyond the item ids names no item; packed, it would name another.
    if (!IsAttached() || id > kMaxDialogItemId)
        return 0;
    // Every placement number and both colours are kept.
    SDisplaySetDialogItems request;
    request.items = PackDialogItems(id, count, mode);
    request.state = state;
    request.text = text;
    request.direction = direction;
    return Send(request);
}

// Direction 0 is the reading direction, the same value option R gives in SetItems; a negative id
// becomes the all-items word when packed.
int CShellDialog::RefreshItem(int id)
{
    return SetItemState(id, 1, 0, 0, nullptr, kNoPlacementMode);
}

int CShellDialog::SetItems(
    int id, int state, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options)
{
    if (!IsAttached() || id > kMaxDialogItemId)
        return 0;
    int count = 1;
    // A count that does not evaluate or is below 1 leaves 1 item; 5000 is cut to 4095.
    if (const tARGV_EX* n = FindOption(options, L"Nn")) {
        int value = 0;
        if (EvaluateInteger(n->text, value) && value >= 1)
            count = std::min(value, kMaxDialogItemCount);
    }
    // Fonts go out before the item request, so a relayout asked for by mode 1 or 2 comes after
    // them. A font request carries a single id, hence the loop; a negative id is passed on once,
    // whatever the count.
    if (words.size() > 1 && !IsStar(words[1])) {
        if (id >= 0 && count > 1) {
            for (int i = 0; i < count; ++i)
                SetItemFont(words[1], id + i);
        } else {
            SetItemFont(words[1], id);
        }
    }
    // Declared at this level because the request points at it until Send returns. An empty word
    // still counts as a text, while a star or a missing word sends null.
    std::wstring text;
    const bool hasText = !words.empty() && !IsStar(words[0]);
    if (hasText)
        text = words[0].text;
    // Stays -1 when neither R nor W is given, which is distinct from R's 0.
    int direction = -1;
    if (const tARGV_EX* rw = FindOption(options, L"RrWw"))
        direction = (rw->marker == L'W' || rw->marker == L'w') ? 1 : 0;
    // Case matters for L and l, and the first match wins: L before l before S.
    int mode = kNoPlacementMode;
    if (FindOption(options, L"L"))
        mode = 1;
    else if (FindOption(options, L"l"))
        mode = 2;
    else if (FindOption(options, L"Ss"))
        mode = 3;

    SDisplaySetDialogItems r;
    r.items = PackDialogItems(id, count, mode);
    r.state = state;
    r.text = hasText ? &text : nullptr;
    r.direction = direction;
    if (mode > kNoPlacementMode) {
        // Words 2 to 5 fill top, left, width and height in that order. With 5, -1 and 40 from word
        // 2 on, top becomes 5 and width 40, while left and height keep their defaults.
        double* const placement[] = { &r.top, &r.left, &r.width, &r.height };
        for (std::size_t k = 0; k < 4; ++k) {
            double given = 0;
            if (words.size() > k + 2 && EvaluateDouble(words[k + 2].text, given) && given >= 0)
                *placement[k] = given;
        }
    } else {
        int* const flags[] = { &r.textColorFlag, &r.backColorFlag };
        COLORREF* const colors[] = { &r.textColor, &r.backColor };
        // Words 2 and 3 are the text and background colours. A star or a missing word leaves the
        // flag at its default, so that colour is kept; a word that is no colour sends flag 0,
        // which changes the setting.
        for (std::size_t k = 0; k < 2; ++k) {
            if (words.size() > k + 2 && !IsStar(words[k + 2])) {
                COLORREF color = 0;
                const bool parsed = ParseColorValue(words[k + 2].text, color);
                *flags[k] = parsed ? 1 : 0;
                *colors[k] = color;
            }
        }
    }
    return Send(r);
}

void CShellDialog::SetItemBitmap(int id, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options)
{
    if (!IsAttached() || words.empty() || IsStar(words[0]))
        return;
    const bool buttonSet = FindOption(options, L"Bb") != nullptr;
    SDisplaySetDialogItemBitmap r;
    r.id = id;
    // Artwork is looked up first, so a bitmap file whose name matches a button is not reached; the
    // B option picks the set that is searched.
    if (!FindToolbarButton(words[0].text, buttonSet, r.artwork)) {
        r.byName = true;
        r.file = &words[0].text;
    }
    if (words.size() > 1)
        r.tip = &words[1].text;
    Send(r);
}

void CShellDialog::SetFocusItem(int id)
{
    if (!IsAttached())
        return;
    Send(SDisplaySetDialogFocus { id });
}

int CShellDialog::GetFocusItem()
{
    if (!IsAttached())
        return -1;
    // The handler's answer comes back inside the request, so it must be a named object that is
    // read after Send.
    SDisplayGetDialogFocus request;
    Send(request);
    return request.focus;
}

void CShellDialog::SetItemFont(const tARGV_EX& word, int id)
{
    if (!IsAttached())
        return;
    // A word that does not parse as a font sends nothing, so the present font stays.
    LogFont font;
    if (!ParseFont(word.text, font))
        return;
    Send(SDisplaySetDialogFont { id, &font });
}

void CShellDialog::SetLayout(std::span<const tARGV_EX> words)
{
    if (!IsAttached())
        return;
    // The font is sent even when no margins follow.
    if (!words.empty())
        SetItemFont(words[0], -1);
    if (words.size() < 2)
        return;
    SDisplaySetDialogLayout request;
    double* const margins[] = { &request.left, &request.top, &request.right, &request.bottom };
    // Words 1 to 4 become left, top, right and bottom. With only 2 and 3 given, left is 2, top is
    // 3, and right and bottom go out as -1, which keeps them. The cast through float rounds each
    // margin to single precision.
    for (std::size_t k = 1; k <= 4; ++k) {
        double value = -1.0;
        if (k < words.size() && !EvaluateDouble(words[k].text, value))
            value = -1.0;
        *margins[k - 1] = static_cast<double>(static_cast<float>(value));
    }
    Send(request);
}

bool CShellDialog::ConnectItem(int id, CSPOut* source, int flag)
{
    if (!IsAttached())
        return false;
    return Send(SDisplayConnectDialogItem { id, source, flag }) == 0;
}

// Negative ids are refused before the mask, which would turn -1 into 0xFFF. Only the low byte of
// flag is sent: 0x101 arrives as 1.
int CShellDialog::StartListEdit(int id, int row, int column, int flag)
{
    if (!IsAttached() || id < 0)
        return kNoSuchControl;
    return Send(SDisplayStartListEdit { id & 0xFFF, row, column, flag & 0xFF });
}

int CShellDialog::SendEditCommand(int id, int command, int argument)
{
    if (!IsAttached() || id < 0)
        return kNoSuchControl;
    return Send(SDisplayEditCommand { id & 0xFFF, command, argument });
}

} // namespace qor
