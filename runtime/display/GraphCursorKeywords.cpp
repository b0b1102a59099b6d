// The GRAPH keywords of the two cursors and the play cursor, the context menu's script items
// and copying, printing and saving the graph.
#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/text/KeywordTables.h"
#include "base/text/OnOffValue.h"
#include "runtime/display/GraphCall.h"
#include "runtime/display/ShellGraph.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ShellTable.h"

namespace qor::graphcmd {

namespace {

// The index of a word of a keyword table (or its number); -1 for none or a keep mark.
int ReadWord(const SGraphCall& c, int k, KeywordTableId table)
{
    return c.Given(k) ? GetKeywordTable(table).FindOrIndex(c.Arg(k), 0, true) : -1;
}

// An on/off word of argument k into field; a keep mark or another word keeps it.
template <class T> void ReadSwitch(const SGraphCall& c, int k, T& field)
{
    int on = -1;
    ParseOnOffValue(c.Arg(k), on);
    if (on >= 0)
        field = static_cast<T>(on);
}

// Options N and C of the popup keywords: the context menu's "Copy/Print..." item left out (N)
// or shown (C); both together are refused.
int ApplyCopyPrintOption(const SGraphCall& c)
{
    const bool leaveOut = c.Has(L"Nn");
    const bool show = c.Has(L"Cc");
    if (leaveOut && show)
        return kIncompatibleOptions;
    bool previous = false;
    if (leaveOut || show)
        c.proxy.SetNoCopyPrintItem(leaveOut, previous);
    return 0;
}

} // namespace

int CursorMode(const SGraphCall& c)
{
    // Range mode words "Range", "View", "None" as the modes they stand for.
    constexpr int kRangeModeOfWord[] = { 1, 2, 0 };
    SSPGraphSettings& e = c.edit;
    switch (ReadWord(c, 1, KeywordTableId::CursorEnableModes)) {
    case 0:
        e.cursor1Shown = e.cursor2Shown = 0;
        break;
    case 1:
        e.cursor1Shown = 1;
        e.cursor2Shown = 0;
        break;
    case 2:
        e.cursor1Shown = 0;
        e.cursor2Shown = 1;
        break;
    case 3:
        e.cursor1Shown = e.cursor2Shown = 1;
        break;
    default:
        break;
    }
    if (const int kind = ReadWord(c, 2, KeywordTableId::CursorKinds); kind >= 0)
        e.cursorPairMode = kind;
    ReadSwitch(c, 3, e.cursorFlag);
    int function = 0;
    if (c.Given(4) && ReadInteger(c.Arg(4), function) && function >= -1)
        e.cursorFunction = function;
    ReadSwitch(c, 5, e.coupledCursors);
    ReadSwitch(c, 6, e.cursorPairOption);
    ReadColor(c.Arg(7), c.Of(e.cursorColor));
    ReadColor(c.Arg(8), c.Of(e.cursorSecondColor));
    if (const int range = ReadWord(c, 9, KeywordTableId::CursorRangeModes); range >= 0 && range <= 2)
        e.cursorStyle = kRangeModeOfWord[range];
    ReadSwitch(c, 10, e.paneCursorOption);
    // The read-out mode of the letters G, S and B.
    int letter = -1;
    if (FindOptionIndex(c.options, L"GgSsBb", &letter))
        e.paneKeyMode = std::array<int, 3> { 0, 2, 1 }[static_cast<std::size_t>(letter / 2)];
    return 0;
}

int CursorPosition(const SGraphCall& c)
{
    if (c.Count() < 2)
        return kTooFewArguments;
    int cursor = 0;
    if (!ReadInteger(c.Arg(1), cursor) || (cursor != 1 && cursor != 2))
        return kBadArgument1;
    double x = 0;
    double y = 0;
    if (!ReadNumber(c.Arg(2), x))
        return kBadArgument2;
    if (c.Count() >= 3 && !ReadNumber(c.Arg(3), y))
        return kBadArgument2;
    // S selects and wins over D, which deselects; neither keeps the selection.
    const int activation = c.Has(L"Ss") ? 1 : c.Has(L"Dd") ? -1 : 0;
    c.proxy.SetCursorPosition(cursor, x, y, activation);
    return 0;
}

int PlayCursor(const SGraphCall& c)
{
    SSPGraphSettings& e = c.edit;
    int on = -1;
    ParseOnOffValue(c.Arg(1), on);
    double x = 0;
    double y = 0;
    if (!ReadNumber(c.Arg(2), x))
        x = 0;
    if (!ReadNumber(c.Arg(3), y))
        y = 0;
    if (const int style = ReadWord(c, 4, KeywordTableId::PlayCursorStyles); style >= 0)
        e.playCursorStyle = style;
    ReadSwitch(c, 5, e.playCursorFollowsY);
    ReadColor(c.Arg(6), e.playCursorColor);
    // The graph keeps the position in single precision.
    if (on == 1)
        c.proxy.SetPlayCursor(static_cast<float>(x), static_cast<float>(y));
    else if (on == 0)
        c.proxy.HidePlayCursor();
    return 0;
}

int AddPopup(const SGraphCall& c)
{
    if (c.Count() < 1)
        return kTooFewArguments;
    if (const int code = ApplyCopyPrintOption(c))
        return code;
    if (c.Has(L"Tt")) {
        auto* table = FindItem<CShellTable>(c.host, c.Arg(1));
        if (!table)
            return kNoSuchItem;
        c.proxy.AddPopupFromTable(*table);
        return 0;
    }
    c.proxy.AddPopup(c.ArgsFrom(1));
    return 0;
}

int SetPopup(const SGraphCall& c)
{
    c.proxy.SetPopupItems(c.ArgsFrom(1), c.options);
    return 0;
}

int DelPopup(const SGraphCall& c)
{
    if (const int code = ApplyCopyPrintOption(c))
        return code;
    c.proxy.ClearPopup();
    return 0;
}

int Print(const SGraphCall& c)
{
    c.noCommit = true;
    return c.proxy.CopyPrintSave(c.ArgsFrom(1), c.options) ? 0 : kGraphPrintFailed;
}

} // namespace qor::graphcmd
