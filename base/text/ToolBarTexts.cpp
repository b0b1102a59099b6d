/*
 * Looks up toolbar button texts in a constant table and hands out an entry's id, name and tip.
 * LoadToolBarString fetches the raw text, ToolbarButtonEntry::Load cuts it into lines, and the
 * lookups by index, by name and by command id go through Load. The lookups by index and by name
 * turn the choice of button or picture set into a start id and count upward from it. Their output
 * arguments are written only after an entry has loaded, so a failed lookup leaves the caller's
 * values as they were.
 */
#include "base/text/ToolBarTexts.h"

#include <array>
#include <limits>

#include "base/number/SimpleEval.h"
#include "base/text/TextUtils.h"

namespace qor {

namespace {

// The id is stored with the text, so a row is found by its id and not by its position. The
// numbering is what matters: the name search steps from id to id and ends at the first one without
// a row.
struct StringTableRow {
    int id;
    const wchar_t* text;
};

// Line 1 is the status-bar prompt (unused), line 2 the tip, lines 3 to 7 are empty and
// line 8 is the name by which scripts choose the button.
constexpr StringTableRow kStringTable[] = {
    { 4001, L"\nplay from cursor\n\n\n\n\n\nplay" },
    { 4002, L"\nforward wind\n\n\n\n\n\nffwd" },
    { 4003, L"\nstop playback\n\n\n\n\n\nstop" },
    { 4004, L"\nrewind\n\n\n\n\n\nrw" },
    { 4005, L"\nplay all\n\n\n\n\n\nplayAll" },
    { 4006, L"\nDataset\n\n\n\n\n\nDataset" },
    { 4007, L"\nSave\n\n\n\n\n\nSave" },
    { 4008, L"\nOpen\n\n\n\n\n\nOpen" },
    { 4009, L"\nNew\n\n\n\n\n\nNew" },
    { 4010, L"\nCut\n\n\n\n\n\nCut" },
    { 4011, L"\nCopy\n\n\n\n\n\nCopy" },
    { 4012, L"\nPaste\n\n\n\n\n\nPaste" },
    { 4013, L"\nPrint\n\n\n\n\n\nPrint" },
    { 4014, L"\nFind\n\n\n\n\n\nFind" },
    { 4015, L"\nEdit script\n\n\n\n\n\nScriptEdit" },
    { 4016, L"\nTest script\n\n\n\n\n\nScriptTest" },
    { 4017, L"\nRun script\n\n\n\n\n\nScriptRun" },
    { 4018, L"\nRun\n\n\n\n\n\nRun" },
    { 4019, L"\nSetup\n\n\n\n\n\nSetup" },
    { 4020, L"\nNext\n\n\n\n\n\nNext" },
    { 4021, L"\nRefresh\n\n\n\n\n\nRefresh" },
    { 4022, L"\nPlay\n\n\n\n\n\nPlaySound" },
    { 4023, L"\nStop\n\n\n\n\n\nStopSound" },
    { 4024, L"\nRecord\n\n\n\n\n\nRecordSound" },
    { 4025, L"\nForward To End\n\n\n\n\n\nForwardToEnd" },
    { 4026, L"\nFast Forward\n\n\n\n\n\nFast Forward" },
    { 4027, L"\nRewind\n\n\n\n\n\nRewind" },
    { 4028, L"\nRewind To Start\n\n\n\n\n\nRewindToStart" },
    { 4029, L"\nForward\n\n\n\n\n\nForward" },
    { 4030, L"\nPrevious\n\n\n\n\n\nPrevious" },
    { 4031, L"\nPause\n\n\n\n\n\nPauseSound" },
    { 4032, L"\nAttribute\n\n\n\n\n\nAttribute" },
    { 4033, L"\nEdit\n\n\n\n\n\nEdit" },
    { 4034, L"\nToolbox\n\n\n\n\n\nToolbox" },
    { 4035, L"\nplay\n\n\n\n\n\nKARVO_Play" },
    { 4036, L"\nplay signal after right cursor\n\n\n\n\n\nKARVO_PlayCursor2Right" },
    { 4037, L"\nplay signal befor left cursor\n\n\n\n\n\nKARVO_PlayLeft2Cursor" },
    { 4038, L"\nplay selected signal\n\n\n\n\n\nKARVO_PlaySelected" },
    { 4039, L"\nplay selected signal\n\n\n\n\n\nKARVO_PlayViewed" },
    { 4040, L"\nzoom\n\n\n\n\n\nKARVO_Zoom" },
    { 4041, L"\nzoom in around left cursor\n\n\n\n\n\nKARVO_ZoomInLCursor" },
    { 4042, L"\nzoom in around right cursor\n\n\n\n\n\nKARVO_ZoomInRCursor" },
    { 4043, L"\nzoom in cursor range\n\n\n\n\n\nKARVO_ZoomInCursors" },
    { 4044, L"\nzoom out around left cursor\n\n\n\n\n\nKARVO_ZoomOutLCursor" },
    { 4045, L"\nzoom out around right cursor\n\n\n\n\n\nKARVO_ZoomOutRCursor" },
    { 4046, L"\nzoom out cursor range\n\n\n\n\n\nKARVO_ZoomOutCursors" },
    { 4047, L"\nzoom between cursors\n\n\n\n\n\nKARVO_ZoomCursors" },
    { 4048, L"\nreset zoom\n\n\n\n\n\nKARVO_ZoomReset" },
    { 4049, L"\nscroll to left\n\n\n\n\n\nKARVO_LScroll" },
    { 4050, L"\nscroll to right\n\n\n\n\n\nKARVO_RScroll" },
    { 4051, L"\nshow in 2nd view\n\n\n\n\n\nKARVO_View2nd" },
    { 4052, L"\nview all\n\n\n\n\n\nKARVO_ViewAll" },
    { 4053, L"\ncursor control\n\n\n\n\n\nKARVO_Cursors" },
    { 4054, L"\ncreate segment\n\n\n\n\n\nKARVO_Enter" },
    { 4055, L"\nset cursors to segment\n\n\n\n\n\nKARVO_Cursors2Segment" },
    { 4056, L"\nset segment to cursors\n\n\n\n\n\nKARVO_Segment2Cursors" },
    { 4057, L"\nflip left cursor around right\n\n\n\n\n\nKARVO_LCursorFlip" },
    { 4058, L"\nflip right cursor around left\n\n\n\n\n\nKARVO_RCursorFlip" },
    { 4059, L"\nmove left cursor left\n\n\n\n\n\nKARVO_LCursorLeft1" },
    { 4060, L"\nmove left cursor left (fast)\n\n\n\n\n\nKARVO_LCursorLeft2" },
    { 4061, L"\nmove left cursor right\n\n\n\n\n\nKARVO_LCursorRight1" },
    { 4062, L"\nmove left cursor right (fast)\n\n\n\n\n\nKARVO_LCursorRight2" },
    { 4063, L"\nmove right cursor left\n\n\n\n\n\nKARVO_RCursorLeft1" },
    { 4064, L"\nmove right cursor left (fast)\n\n\n\n\n\nKARVO_RCursorLeft2" },
    { 4065, L"\nmove right cursor right\n\n\n\n\n\nKARVO_RCursorRight1" },
    { 4066, L"\nmove right cursor right (fast)\n\n\n\n\n\nKARVO_RCursorRight2" },
    { 4201, L"\nLab\n\n\n\n\n\nLogoLab" },
    { 4202, L"\nQOR\n\n\n\n\n\nLogoQOR" },
    { 4203, L"\nOkay\n\n\n\n\n\nOkay" },
    { 4204, L"\nWarning\n\n\n\n\n\nWarning" },
    { 4205, L"\nError\n\n\n\n\n\nError" },
    { 4206, L"\n[dB]\n\n\n\n\n\nPPMScale" },
    { 4207, L"\nTeam\n\n\n\n\n\nLogoTeam" },
};

// Eight lines mean seven line feeds in a table text. A text with fewer is refused by Load, which
// keeps the fixed subscripts 1 and 7 there valid.
constexpr std::size_t kEntryLines = 8;

// Index 0 of either set maps to this id, so the sets share all lookup code and differ only in
// where they start.
int FirstId(bool buttonSet)
{
    return buttonSet ? kToolBarFirstId : kPictureFirstId;
}

} // namespace

// A linear scan by id. When no row matches, text keeps its old content.
bool LoadToolBarString(int id, std::wstring& text)
{
    for (const StringTableRow& row : kStringTable) {
        if (row.id == id) {
            text = row.text;
            return true;
        }
    }
    return false;
}

// Cuts the text at its line feeds. "\nCut\n\n\n\n\n\nCut" has seven, so lines[0] is empty,
// lines[1] is "Cut", lines[2] to lines[6] are empty and lines[7] is "Cut". A failed load leaves
// name and tip as they were, with only loaded reset.
bool ToolbarButtonEntry::Load()
{
    loaded = false;
    std::wstring text;
    if (!LoadToolBarString(id, text))
        return false;
    // At most eight lines: the eighth runs to the end of the text.
    std::array<std::wstring_view, kEntryLines> lines;
    // The views in rest and lines point into the local text, which therefore must stay unchanged
    // until tip and name have been copied from them.
    std::wstring_view rest(text);
    std::size_t count = 0;
    // Stops after seven cuts at the latest, which leaves a place in the array for the remainder
    // stored after the loop.
    while (count + 1 < kEntryLines) {
        const std::size_t feed = rest.find(L'\n');
        if (feed == std::wstring_view::npos)
            break;
        lines[count++] = rest.substr(0, feed);
        rest.remove_prefix(feed + 1);
    }
    lines[count++] = rest;
    if (count < kEntryLines)
        return false;
    // Assigning a view to a string member copies the characters, so the entry stays valid after
    // the local text is gone.
    tip = lines[1];
    name = lines[7];
    loaded = true;
    return true;
}

// Button index 0 is id 4001 and index 65 is id 4066; index 66 gives 4067, which has no row, so
// Load fails and the result is false.
bool GetToolbarButtonByIndex(int index, bool buttonSet, int& id, std::wstring& name, std::wstring& tip)
{
    // An index whose id would lie past the int range names no entry; the sum must not wrap.
    if (index < 0 || index > std::numeric_limits<int>::max() - FirstId(buttonSet))
        return false;
    ToolbarButtonEntry entry(FirstId(buttonSet) + index);
    if (!entry.Load())
        return false;
    id = entry.id;
    name = std::move(entry.name);
    tip = std::move(entry.tip);
    return true;
}

bool FindToolbarButtonText(
    std::wstring_view text, bool buttonSet, int& id, std::wstring& name, std::wstring& tip)
{
    // Every name begins with the empty text, so without this test an empty search would return the
    // first entry of the set.
    if (text.empty())
        return false;
    // Once the text evaluates as an integer, the index decides alone: an index without an entry
    // returns false and the names are not tried.
    int index = 0;
    if (EvaluateInteger(text, index))
        return GetToolbarButtonByIndex(index, buttonSet, id, name, tip);
    // One entry object is reloaded under rising ids until Load fails. For buttons that happens at
    // 4067, before the picture ids are reached. The first match wins, so "re" finds "Refresh"
    // (4021) and not "RecordSound" (4024) or "Rewind" (4027).
    for (ToolbarButtonEntry entry(FirstId(buttonSet)); entry.Load(); ++entry.id) {
        if (StartsWithNoCase(entry.name, text)) {
            id = entry.id;
            name = std::move(entry.name);
            tip = std::move(entry.tip);
            return true;
        }
    }
    return false;
}

// For callers that need only the id; name and tip go into local strings and are dropped.
bool FindToolbarButton(std::wstring_view text, bool buttonSet, int& id)
{
    std::wstring name, tip;
    return FindToolbarButtonText(text, buttonSet, id, name, tip);
}

// Adds to what text already holds and does not replace it. Picture ids work as well as button ids,
// and an id above 4000 without an entry, such as 4067, adds nothing.
void AppendToolBarCommandName(int id, std::wstring& text)
{
    if (id <= 4000)
        return;
    ToolbarButtonEntry entry(id);
    if (entry.Load())
        text += entry.name;
}

} // namespace qor
