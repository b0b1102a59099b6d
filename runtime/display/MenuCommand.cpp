/*
 * Runs a menu command on a dialog, choosing the action by the second word. MenuCommand wraps the
 * dialog and its display in proxies, bundles them with words and options in an SMenuCall and hands
 * that to DialogState for a window state or a star, to KeywordForm for a keyword, or to ItemForm
 * for a number, which changes an item or defines a new one. What matches none of these goes to
 * DisplayCommand unchanged. The int results are error codes, with 0 for success.
 */
#include "runtime/display/MenuCommand.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <optional>
#include <string>
#include <vector>

#include "base/codes/ErrorCode.h"
#include "base/number/SimpleEval.h"
#include "base/text/KeywordTables.h"
#include "runtime/display/DialogItemInfo.h"
#include "runtime/display/DialogItemKinds.h"
#include "runtime/display/DisplayCommand.h"
#include "runtime/display/DisplayParsers.h"
#include "runtime/display/DisplayServices.h"
#include "runtime/display/ShellDialog.h"
#include "runtime/display/ShellDisplay.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ShellItem.h"
#include "runtime/items/ShellTable.h"

namespace qor {

namespace {

// The MENU keywords by index.
enum EMenuKeyword {
    // The values must follow the order of the MenuCommands table, since KeywordForm switches on
    // the index that its Find returns. An index beyond them ends in kBadArgument2.
    MENU_TITLE,
    MENU_LAYOUT,
    MENU_ADDPOPUP,
    MENU_SETPOPUP,
    MENU_DELPOPUP,
    MENU_DELETEPOPUP,
    MENU_CONTEXTMENU,
    MENU_FOCUS,
};

// The item attributes by index.
enum EItemAttribute {
    // Tied in the same way to the order of the MenuControlProperties table, for ItemAttribute.
    ITEMATTR_TITLE,
    ITEMATTR_BITMAP,
    ITEMATTR_FOCUS,
    ITEMATTR_INPUT,
};

// Holds only references and spans, so it must not outlive the MenuCommand call whose stack holds
// the proxies.
struct SMenuCall {
    CItemHost& host;
    std::span<const tARGV_EX> words;
    std::span<const tARGV_EX> options;
    CShellDialog& dialog;
    CShellDisplay& display;

    int WordCount() const { return static_cast<int>(words.size()); }
    // Word k counted from 1 (the item name); empty when missing.
    std::wstring_view Word(int k) const
    {
        return k >= 1 && k <= WordCount() ? std::wstring_view(words[static_cast<std::size_t>(k - 1)].text)
                                          : std::wstring_view();
    }
    // Word gives an empty view both for a missing word and for an empty one; this tells the two
    // apart.
    bool HasWord(int k) const { return k >= 1 && k <= WordCount(); }
    // The words from word k on.
    std::span<const tARGV_EX> From(int k) const
    {
        // k must be at least 1, as k - 1 is the offset. One past the end is fine: with three
        // words, From(4) is empty.
        return k <= WordCount() ? words.subspan(static_cast<std::size_t>(k - 1))
                                : std::span<const tARGV_EX>();
    }
    bool Has(std::wstring_view letters) const { return HasOption(options, letters); }
};

const CKeywordTable& Table(KeywordTableId id)
{
    return GetKeywordTable(id);
}

bool IsStar(std::wstring_view word)
{
    return word == L"*";
}

// A value that fits the template's signed 16-bit field of hundredths.
bool FitsTemplate(double units)
{
    // Only the upper bound is tested, so callers must have dealt with negative values first. The
    // fraction is dropped after scaling: 1.239 is compared as 123.
    return std::trunc(units * 100.0) <= kMaxDialogCoordinate;
}

// ---- Dialog state -----------------------------------------------------------------------

int DialogState(const SMenuCall& c, int state)
{
    // A state of -1 means that no state was named: a dialog inside a display then keeps its state
    // and only the options are applied.
    int result = 0;
    if (IsDialogOnly(c.display.GetSnapshot())) {
        // A hidden dialog is shown enabled; the window itself follows the DISPLAY command.
        c.display.SetDialogState(0, DIALOGSTATE_ENABLED);
        if (c.WordCount() >= 2) {
            result = DisplayCommand(c.host, c.words, c.options, c.display.GetDisplay());
        } else {
            // A call with the name alone gets a star as its second word, so DisplayCommand sees
            // the same words as for an explicit star.
            const tARGV_EX words[] = { c.words[0], { kPlainWord, L"*" } };
            result = DisplayCommand(c.host, words, c.options, c.display.GetDisplay());
        }
    } else if (state >= 0) {
        result = static_cast<int>(c.display.SetDialogState(1, state));
    }
    // The exchange's failure is reported unless the state already failed (the smaller of the
    // two would hide it: a state change answers 0).
    if (state != DIALOGSTATE_RESET && !c.options.empty()) {
        const int items = c.dialog.SetItems(-1, 0, {}, c.options);
        if (result == 0)
            result = items;
    }
    return result;
}

// ---- Keyword form -------------------------------------------------------------------------

int KeywordForm(const SMenuCall& c, int keyword)
{
    // Decides whose popups are meant. A popup case without the option breaks out of the switch to
    // the DisplayCommand call below it; every other path returns inside the switch, and a new case
    // must do so too or the display command would run as well.
    const bool dialogPopups = c.Has(L"Xx");
    switch (keyword) {
    case MENU_TITLE: {
        // A star and a missing title both set an empty title.
        const std::wstring_view title = c.Word(3);
        if (CSPDialog* dialog = c.dialog.GetDialog())
            dialog->SetWindowTitle(std::wstring(IsStar(title) ? std::wstring_view() : title));
        return 0;
    }
    case MENU_LAYOUT:
        c.dialog.SetLayout(c.From(3));
        return 0;
    case MENU_ADDPOPUP: {
        if (!dialogPopups)
            break;
        if (c.WordCount() < 4)
            return kTooFewArguments;
        const std::wstring title(c.Word(3));
        // With T the fourth word names a table that supplies the popup, and later words are not
        // read; otherwise the words from the fourth on are the popup's items.
        if (c.Has(L"Tt")) {
            auto* table = FindItem<CShellTable>(c.host, c.Word(4));
            if (!table)
                return kBadArgument4;
            c.dialog.AddPopupFromTable(&title, *table);
            return 0;
        }
        c.dialog.AddPopup(&title, c.From(4));
        return 0;
    }
    case MENU_SETPOPUP:
        if (!dialogPopups)
            break;
        c.dialog.SetPopupItems(c.From(3), c.options);
        return 0;
    case MENU_DELPOPUP:
    case MENU_DELETEPOPUP:
        if (!dialogPopups)
            break;
        c.dialog.DeletePopups();
        return 0;
    case MENU_CONTEXTMENU:
        // Index 2 is word 3, as words count from 1 and the span from 0. Null tells the dialog that
        // no menu was named.
        c.dialog.SetContextMenu(c.HasWord(3) ? &c.words[2] : nullptr);
        return 0;
    case MENU_FOCUS:
        c.dialog.SetFocusItem(-1);
        return 0;
    default:
        return kBadArgument2;
    }
    // Without X the popups are those of the display's menu bar.
    return DisplayCommand(c.host, c.words, c.options, c.display.GetDisplay());
}

// ---- Item definition ----------------------------------------------------------------------

// The anchor of a W value: two characters give the x/w and the y/h fields, four x, y, w, h.
bool ReadAnchor(std::wstring_view value, std::uint8_t& anchor)
{
    // Each rule takes two bits, so the four fields share one byte without touching each other.
    auto field = [](int rule, int shift) { return static_cast<std::uint8_t>((rule & 0x3) << shift); };
    anchor = 0;
    if (value.size() == 2) {
        // Lower case: half the growth, upper case: all of it.
        auto pair = [&](wchar_t ch, wchar_t pos, wchar_t size, int posShift, int sizeShift) {
            const wchar_t lower = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
            const int rule = std::iswupper(static_cast<wint_t>(ch)) ? 2 : 1;
            // The letter B sets both fields of its axis. For example "xH" puts 1 in the x field
            // and 2 in the height field, while "bB" gives 1 to x and width and 2 to y and height.
            // A letter that fits neither field leaves both at 0 and is not an error.
            if (lower == pos || lower == L'b')
                anchor |= field(rule, posShift);
            if (lower == size || lower == L'b')
                anchor |= field(rule, sizeShift);
        };
        pair(value[0], L'x', L'w', kAnchorShiftX, kAnchorShiftWidth);
        pair(value[1], L'y', L'h', kAnchorShiftY, kAnchorShiftHeight);
        return true;
    }
    if (value.size() == 4) {
        // Digits and letters are interchangeable here, and any other character means 0: "0F0H"
        // gives y the rule 2 and height the rule 1, and leaves x and width at 0.
        auto rule = [](wchar_t ch) {
            switch (ch) {
            case L'1':
            case L'H':
            case L'h':
                return 1;
            case L'2':
            case L'F':
            case L'f':
                return 2;
            case L'3':
            case L'A':
            case L'a':
                return 3;
            default:
                return 0;
            }
        };
        anchor = static_cast<std::uint8_t>(field(rule(value[0]), kAnchorShiftX)
            | field(rule(value[1]), kAnchorShiftY) | field(rule(value[2]), kAnchorShiftWidth)
            | field(rule(value[3]), kAnchorShiftHeight));
        return true;
    }
    // Any other length is refused, which ReadDefinition reports as kInvalidOption.
    return false;
}

// The kind's own options, once its bindings are there.
int ReadKindOptions(const SMenuCall& c, const SDialogKindTraits& kind, SDialogItemInfo& info)
{
    // The test reads info, so the names must be filled in before; that is why ReadDefinition calls
    // this last.
    if (!HasDialogItemBindings(info))
        return kControlNeedsVariable;
    if (!kind.readOptions)
        return 0;
    return kind.readOptions(SDialogOptionCall { c.host, c.words, c.options, info });
}

// A size word: 0 when missing, invalid or negative.
double ReadSize(std::wstring_view word)
{
    double value = 0;
    if (word.empty() || !EvaluateDouble(word, value) || value < 0)
        return 0;
    return value;
}

// Nullopt stands for a missing word or a star; an empty word that was given yields an empty string
// instead.
std::optional<std::wstring> ReadName(const SMenuCall& c, int k)
{
    if (!c.HasWord(k) || IsStar(c.Word(k)))
        return std::nullopt;
    return std::wstring(c.Word(k));
}

// The colour and its flag are set together, so a clear flag means that no usable colour was given.
// A star, a missing word and a colour that does not parse all leave info as it was, without an
// error.
void ReadColor(const SMenuCall& c, int k, COLORREF& color, std::uint32_t flag, SDialogItemInfo& info)
{
    if (!c.HasWord(k) || IsStar(c.Word(k)))
        return;
    COLORREF value = 0;
    if (ParseColorValue(c.Word(k), value)) {
        color = value;
        info.m_colorFlags |= flag;
    }
}

int ReadDefinition(const SMenuCall& c, int id, int kind, const SDialogKindTraits& row, SDialogItemInfo& info)
{
    // Name, id, kind, x and y are required; the words after them are optional, and a star skips a
    // name or a colour to reach a later word.
    if (c.WordCount() < 5)
        return kTooFewArguments;
    info.m_nId = id;
    info.m_nKind = kind;
    if (!EvaluateDouble(c.Word(4), info.m_x) || info.m_x < 0)
        return kBadArgument1;
    if (!EvaluateDouble(c.Word(5), info.m_y) || info.m_y < 0)
        return kBadArgument2;
    info.m_pszText = ReadName(c, 6);
    info.m_pVariable = ReadName(c, 7);
    info.m_cx = ReadSize(c.Word(8));
    info.m_cy = ReadSize(c.Word(9));
    info.m_pSource = ReadName(c, 10);
    ReadColor(c, 11, info.m_textColor, DIALOGCOLOR_TEXT, info);
    ReadColor(c, 12, info.m_backColor, DIALOGCOLOR_BACK, info);

    int placementIndex = -1;
    // The index counts letters in the string, two per place, so halving it selects the entry: R is
    // 2 and r is 3, both giving entry 1, DIALOGPLACE_RIGHT. The letter pairs and kPlaces must keep
    // the same order. Without such an option the place is left.
    FindOptionIndex(c.options, L"LlRrAaBb", &placementIndex);
    static constexpr std::uint32_t kPlaces[]
        = { DIALOGPLACE_LEFT, DIALOGPLACE_RIGHT, DIALOGPLACE_ABOVE, DIALOGPLACE_BELOW };
    info.m_placement = placementIndex >= 0 ? kPlaces[placementIndex / 2] : DIALOGPLACE_LEFT;
    if (c.Has(L"Cc"))
        info.m_placement |= DIALOGPLACE_CENTER;
    if (const tARGV_EX* w = FindOption(c.options, L"Ww")) {
        if (!ReadAnchor(w->text, info.m_anchor))
            return kInvalidOption;
    }
    return ReadKindOptions(c, row, info);
}

// Everything is read and checked into a local info before CreateItem is called, so a definition
// refused by these checks creates no item.
int DefineItem(const SMenuCall& c, int id, int kind)
{
    const SDialogKindTraits* row = GetDialogKindTraits(kind);
    if (!row)
        return kBadArgument3;
    SDialogItemInfo info;
    if (const int code = ReadDefinition(c, id, kind, *row, info))
        return code;
    // Positions and sizes that the template's 16-bit fields cannot hold would wrap.
    if (!FitsTemplate(info.m_x) || !FitsTemplate(info.m_y) || !FitsTemplate(info.m_cx)
        || !FitsTemplate(info.m_cy))
        return kCannotAddControl;
    if (!c.dialog.CreateItem(info))
        return kCannotAddControl;
    // The font is set by item id, so this has to follow the creation. Index 12 is word 13.
    if (c.HasWord(13))
        c.dialog.SetItemFont(c.words[12], id);
    return 0;
}

// ---- Item form ----------------------------------------------------------------------------

int StartEdit(const SMenuCall& c, int id)
{
    // Exactly five words are accepted: name, id, the edit keyword, column and row.
    if (c.WordCount() < 5)
        return kTooFewArguments;
    if (c.WordCount() > 5)
        return kTooManyArguments;
    int column = 0;
    if (!EvaluateInteger(c.Word(4), column) || column < 0)
        return kBadColumnExpression;
    int row = 0;
    if (!EvaluateInteger(c.Word(5), row) || row < 0)
        return kBadRowExpression;
    // The command names the column first, but this call takes the row first.
    return c.dialog.StartListEdit(id, row, column, c.Has(L"Ff") ? 1 : 0);
}

int ItemAttribute(const SMenuCall& c, int id, int attribute)
{
    switch (attribute) {
    case ITEMATTR_TITLE:
        return c.dialog.SetItems(id, 0, c.From(4), c.options);
    case ITEMATTR_BITMAP:
        c.dialog.SetItemBitmap(id, c.From(4), c.options);
        return 0;
    case ITEMATTR_FOCUS:
        c.dialog.SetFocusItem(id);
        return 0;
    case ITEMATTR_INPUT: {
        // Without a fourth word the source stays null and the item is connected to that null
        // source with flag 0.
        CSPOut* source = nullptr;
        int flag = 0;
        if (c.HasWord(4)) {
            // Starts as ITEM_ANY and is passed by address; its value after the call decides the
            // flag, 1 for ITEM_SPU and 0 for other kinds.
            int kind = ITEM_ANY;
            source = c.host.GetInputPort(c.Word(4), &kind);
            if (!source)
                return kBadArgument4;
            flag = kind == ITEM_SPU ? 1 : 0;
        }
        return c.dialog.ConnectItem(id, source, flag) ? 0 : kBadArgument4;
    }
    default:
        return kBadArgument3;
    }
}

int ItemForm(const SMenuCall& c, int id)
{
    // With just a name and an id, the options are the whole request, so at least one is needed.
    if (c.WordCount() == 2) {
        if (c.options.empty())
            return kTooFewArguments;
        return c.dialog.SetItems(id, 0, {}, c.options);
    }
    const std::wstring_view word = c.Word(3);
    // The tables are asked in a fixed order: states, edit keyword, attributes, item kinds. A word
    // found in two of them takes the earlier meaning, so a new kind keyword must not repeat a word
    // of the other three.
    if (const int state = Table(KeywordTableId::WindowStates).Find(word); state >= 0)
        return c.dialog.SetItems(id, state, c.From(4), c.options);
    if (Table(KeywordTableId::MenuStartEdit).Find(word) >= 0)
        return StartEdit(c, id);
    if (const int attribute = Table(KeywordTableId::MenuControlProperties).Find(word); attribute >= 0)
        return ItemAttribute(c, id, attribute);
    if (const int kind = DialogItemKindRegistry().FindKeyword(word); kind >= 0)
        return DefineItem(c, id, kind);
    return kBadArgument3;
}

} // namespace

int MenuCommand(
    CItemHost& host, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options, CSPDialog* dialog)
{
    CShellDialog dialogProxy(dialog);
    CShellDisplay displayProxy(dialogProxy.GetDisplay());
    // The test for empty words also protects DialogState, which reads the first word without a
    // check of its own.
    if (!dialogProxy.IsAttached() || !displayProxy.IsAttached() || words.empty())
        return kInvalidDialogItem;
    const SMenuCall c { host, words, options, dialogProxy, displayProxy };
    if (c.WordCount() < 2)
        return DialogState(c, -1);
    const std::wstring_view word = c.Word(2);
    if (const int state = Table(KeywordTableId::WindowStates).Find(word); state >= 0)
        return DialogState(c, state);
    if (IsStar(word))
        return DialogState(c, -1);
    if (const int keyword = Table(KeywordTableId::MenuCommands).Find(word); keyword >= 0)
        return KeywordForm(c, keyword);
    // Keywords have been tried before, so only other words are evaluated as a number. A negative
    // result is no item id: "-1" falls through to DisplayCommand.
    if (int id = 0; !word.empty() && EvaluateInteger(word, id) && id >= 0)
        return ItemForm(c, id);
    return DisplayCommand(host, words, options, displayProxy.GetDisplay());
}

} // namespace qor
