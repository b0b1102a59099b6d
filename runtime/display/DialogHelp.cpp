/*
 * Holds the help texts of the MENU item kind as constant tables and hands them out as read-only
 * views, one for the sub-commands and one for the attribute queries, next to a single record for
 * NEW. A row pairs a keyword and a one-line description with up to three texts in fixed order: the
 * form of the line, its words and options, and its codes, the last two with one entry per line.
 * Rows carry no index of their own, so a row added, removed or moved here without the same change
 * in the keyword table puts later texts under the wrong word.
 */
#include "runtime/display/DialogHelp.h"

#include <array>

namespace qor {

namespace {

// clang-format off
// In the order of the MENU sub-command keywords.
constexpr std::array<SWordHelp, 8> kCommands = { {
    { L"TITLE", L"Sets the title of the dialog's window.",
        { L"m TITLE text",
          L"text: the new title; * or nothing clears it",
          L"109: the item's dialog or its display is gone" } },
    { L"LAYOUT", L"Sets the dialog font and the margins around the dialog's items.",
        { L"m LAYOUT font left top right bottom",
          L"font: the dialog font as face:size:style (style letters B, M, N, I, U); * or no face keeps it\n"
          L"left[units]: the left margin in layout units; -1, a missing word or one that is no number keeps it\n"
          L"top[units]: the top margin, as left\n"
          L"right[units]: the right margin, as left\n"
          L"bottom[units]: the bottom margin, as left",
          L"109: the item's dialog or its display is gone" } },
    { L"ADDPOPUP", L"Adds a pop-up menu of the dialog (with /X), else of the display's menu bar.",
        { L"m ADDPOPUP title item... /X /T",
          L"title: the title of the pop-up menu\n"
          L"item: the texts of its entries, one word each; with /T the name of a TABLE item instead\n"
          L"/X: the pop-up belongs to the dialog; without it all words go to the DISPLAY command of the dialog's "
          L"display\n"
          L"/T: the entries are column 0 of each entry of the TABLE item named by the fourth word",
          L"2: with /X, no word after the title\n"
          L"67: with /X and /T, the fourth word names no TABLE item\n"
          L"109: the item's dialog or its display is gone" } },
    { L"SETPOPUP", L"Enables, disables, checks or unchecks entries of the dialog's pop-up menus (with /X).",
        { L"m SETPOPUP number... /X /D /E /U /C",
          L"number: the numbers of the pop-up entries; words that are no integer are skipped\n"
          L"/X: the dialog's pop-ups; without it all words go to the DISPLAY command of the dialog's display\n"
          L"/D: disables the entries\n"
          L"/E: enables the entries\n"
          L"/U: unchecks the entries\n"
          L"/C: checks the entries; without any of /D, /E, /U and /C nothing changes",
          L"109: the item's dialog or its display is gone" } },
    { L"DELPOPUP", L"Deletes every pop-up menu of the dialog (with /X).",
        { L"m DELPOPUP /X",
          L"/X: the dialog's pop-ups; without it all words go to the DISPLAY command of the dialog's display",
          L"109: the item's dialog or its display is gone" } },
    { L"DELETEPOPUP", L"The same as DELPOPUP.",
        { L"m DELETEPOPUP /X",
          L"/X: the dialog's pop-ups; without it all words go to the DISPLAY command of the dialog's display",
          L"109: the item's dialog or its display is gone" } },
    { L"CONTEXTMENU", L"Shows one of the dialog's pop-up menus as a context menu.",
        { L"m CONTEXTMENU popup",
          L"popup=0: the pop-up by its index (a word that is an integer) or else by its title",
          L"109: the item's dialog or its display is gone" } },
    { L"FOCUS", L"Gives the keyboard focus to the dialog.",
        { L"m FOCUS", nullptr, L"109: the item's dialog or its display is gone" } },
} };

// In the order of the MENU attribute keywords. Every query gives an empty text while the
// dialog's display has no window.
constexpr std::array<SWordHelp, 14> kAttributes = { {
    { L"MODE", L"The state of the dialog: NOWINDOW, HIDDEN, VISIBLE (shown, disabled) or ENABLED.",
        { L"m[!MODE]" } },
    { L"STYLE", L"How the display's window is shown: MINIMIZED, RESTORED, MAXIMIZED or SHOW.",
        { L"m[!STYLE]" } },
    { L"WINDOW", L"The normal position and size of the display's window: x y width height in screen pixels.",
        { L"m[!WINDOW]" } },
    { L"TITLE", L"The title of the display's window; * when it has none.",
        { L"m[!TITLE]" } },
    { L"BACKGROUNDCOLOR", L"Always *.",
        { L"m[!BACKGROUNDCOLOR]" } },
    { L"CONTROLS", L"The highest item id defined in the dialog plus 1.",
        { L"m[!CONTROLS]" } },
    { L"PARENT", L"Always *.",
        { L"m[!PARENT]" } },
    { L"DISPLAY", L"The name of the dialog's DISPLAY item; * when no item of the shell holds the display.",
        { L"m[!DISPLAY]" } },
    { L"DIALOGMODE", L"The same as MODE.",
        { L"m[!DIALOGMODE]" } },
    { L"DIALOGONLY", L"1 when the display is a dialog frame or has no graphs, else 0.",
        { L"m[!DIALOGONLY]" } },
    { L"FOCUS", L"The id of the item that has the keyboard focus; -1 when no widget of the display has had it.",
        { L"m[!FOCUS]" } },
    { L"NFREE", L"255 less the control windows (items and labels) the dialog holds.",
        { L"m[!NFREE]" } },
    { L"FOREGROUND", L"1 while the display's window is the foreground window, else 0.",
        { L"m[!FOREGROUND]" } },
    { L"EDITING", L"1 while a cell editor of a LISTVIEW item is open, 0 when none is, * for another item.",
        { L"m[!EDITING,id]", L"id: the item id of a LISTVIEW item; * is the answer when it is missing" } },
} };
// clang-format on

} // namespace

// clang-format off
const SArgumentHelp kDialogNewHelp {
    L"NEW MENU name display /I /u /U /g /G /s /S",
    L"display: the DISPLAY item whose dialog the new item works on; the dialog's items are then defined with "
    L"lines name id KIND x y text variable ... (see the dialog item kinds)\n"
    L"/I: accepted as the soft call of NEW; the codes of this kind keep no warning bit\n"
    L"/u: the new item is protected: DELETE refuses it and the end of a macro keeps it\n"
    L"/U: the shell's items (number items aside) are guarded as with /u until the new item is released\n"
    L"/g: the new item is temporary: released when the macro that made it ends, unless it is the result\n"
    L"/G: the same as /g\n"
    L"/s: accepted; NEW of this kind reads nothing of it\n"
    L"/S: the same as /s",
    L"2: the display word is missing\n"
    L"5: /U while an item of the shell already guards or is guarded\n"
    L"66: display names no DISPLAY item\n"
    L"109: the display has no dialog\n"
    L"426: an option other than I, u, U, g, G, s and S" };
// clang-format on

std::span<const SWordHelp> DialogCommandHelp()
{
    // The array turns into a span over its eight rows without a copy. It has static storage, so
    // the view and the text pointers in it stay valid after the return, and a caller may keep
    // them. A position in the span is the sub-command's place in its keyword list: 0 is TITLE, 4
    // is DELPOPUP and 5 its twin DELETEPOPUP, which has a full row of its own so that the later
    // positions hold.
    return kCommands;
}

// Works like DialogCommandHelp, but over the queries, and the two spans can't stand in for each
// other: TITLE and FOCUS occur in both, at 0 and 7 among the sub-commands and at 3 and 10 here,
// with other meanings. Rows here give no codes, and only EDITING explains an argument; the others
// stop after the form. Whoever prints a row must therefore allow for absent texts, as also for the
// sub-command FOCUS, whose null keeps its codes in third place.
std::span<const SWordHelp> DialogAttributeHelp()
{
    // The span's length is the array's declared size, 14, not a count of the filled rows. A
    // fifteenth row without a larger size does not compile, but a larger size without its row
    // does, and callers would then get an empty last row.
    return kAttributes;
}

} // namespace qor
