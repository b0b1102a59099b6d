// The GRAPH keyword Selection: a selection's polygon read into or written from a parameter
// table, its settings from a table of parameters, the graph's selections listed, and
// selections deleted, activated and deactivated. Tables are read under their lock and released
// before a request is sent; a table is written only after the graph has answered.
#include <string>
#include <vector>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/text/KeywordTables.h"
#include "runtime/display/DisplayParsers.h"
#include "runtime/display/GraphCall.h"
#include "runtime/display/ShellGraph.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ShellTable.h"

namespace qor::graphcmd {

namespace {

// The values are the indices that Selection switches on, so their order is tied to the words of
// GraphSubOperations; moving one here without the same change in that table sends a word to
// another operation.
enum ESelectionOperation {
    SEL_GET,
    SEL_SET,
    SEL_SETTINGS,
    SEL_LIST,
    SEL_DELETE,
    SEL_ACTIVATE,
    SEL_DEACTIVATE
};

// Change codes of the selection record that Settings and Set report.
constexpr std::uint32_t kChangeSelectionText = 0x800;
// One code for both colours: Settings passes it for activecolor and for inactivecolor.
constexpr std::uint32_t kChangeSelectionColors = 0x80;
constexpr std::uint32_t kChangeSelectionPanes = 0x1000;
constexpr std::uint32_t kChangeSelectionTransparency = 0x2000;
// Two bits, 0x400 and 0x001. Set adds them to the mask by hand because it assigns the polygon
// directly, without SetInt or SetString.
constexpr std::uint32_t kChangeSelectionPolygon = 0x401;

// The table of a polygon: a parameter table of at least two fields (x and y).
bool IsPolygonTable(const CShellTable& table)
{
    // Get and Set address x and y by position, as fields 0 and 1, so the field count is enough and
    // the names are not looked at.
    return table.IsParameter() && table.GetNumFields(false) >= 2;
}

// Arg(1) is the operation word, Arg(2) the selection's name and Arg(3) the table. The error code's
// number is two higher: Arg(3) is reported as kBadArgument5.
int Get(const SGraphCall& c)
{
    if (c.Count() < 3)
        return kTooFewArguments;
    auto* table = FindItem<CShellTable>(c.host, c.Arg(3));
    if (!table || !IsPolygonTable(*table))
        return kBadArgument5;
    // An unknown name leaves the polygon empty.
    SSPSelectionSettings settings;
    settings.name = std::wstring(c.Arg(2));
    c.proxy.GetSelection(settings);
    if (settings.name.empty())
        settings.world = {};
    CShellItemLock hold(*table);
    table->TagEntries(-1);
    for (int j = 0; j < settings.world.GetCount(); ++j) {
        int entry = 0;
        // A failed append keeps the points written so far: when the third one fails, two are in
        // the table and the caller gets kCannotGrow.
        if (!table->AppendEntries(&entry, 1))
            return kCannotGrow;
        table->SetNumber(entry, 0, settings.world.x[static_cast<std::size_t>(j)]);
        table->SetNumber(entry, 1, settings.world.y[static_cast<std::size_t>(j)]);
    }
    return 0;
}

// Replaces only the polygon of a selection the graph already has; its other settings are fetched
// and sent back. A new name starts from c.edit.selection, which Settings fills when its table has
// no id.
int Set(const SGraphCall& c)
{
    if (c.Count() < 3)
        return kTooFewArguments;
    auto* table = FindItem<CShellTable>(c.host, c.Arg(3));
    if (!table)
        return kBadArgument5;
    SWorldSelection polygon;
    {
        CShellItemLock hold(*table);
        if (!IsPolygonTable(*table))
            return kBadArgument5;
        for (int entry = -1; table->NextEntry(entry);) {
            // Reset for each entry, so a cell that GetNumber leaves unwritten gives 0 and not the
            // previous point's value. Both are pushed each time, which keeps x and y equally long,
            // as Get's shared index needs.
            double x = 0;
            double y = 0;
            table->GetNumber(entry, 0, x);
            table->GetNumber(entry, 1, y);
            polygon.x.push_back(x);
            polygon.y.push_back(y);
        }
    }
    const std::wstring name(c.Arg(2));
    SSPSelectionSettings settings = c.edit.selection;
    settings.name = name;
    // A separate record for the lookup: the graph clears the name when no pane has the selection,
    // and settings must keep its name for SetSelection.
    SSPSelectionSettings stored;
    stored.name = name;
    if (c.proxy.GetSelection(stored) && !stored.name.empty())
        settings = stored;
    // Must follow the lookup, since settings = stored would overwrite the new polygon and its
    // change bits.
    settings.world = std::move(polygon);
    settings.m_changeMask |= kChangeSelectionPolygon;
    settings.originPane = 0;
    c.proxy.SetSelection(settings);
    return 0;
}

// A row of a settings table: its parameter and its "string" cell.
struct SSettingsRow {
    std::wstring parameter;
    std::wstring text;
};

// Edits one of two targets: the selection named by an "id" row, fetched from the graph and sent
// back, or c.edit.selection when there is no such row or its text is empty.
int Settings(const SGraphCall& c)
{
    if (c.Count() < 2)
        return kTooFewArguments;
    auto* table = FindItem<CShellTable>(c.host, c.Arg(2));
    if (!table)
        return kBadArgument4;
    // The rows are collected before one is applied, because the id row that decides the target may
    // stand anywhere in the table.
    std::vector<SSettingsRow> rows;
    std::wstring name;
    {
        CShellItemLock hold(*table);
        const int parameter = table->FindField(L"parameter");
        const int text = table->FindField(L"string");
        // All four fields must exist, though only "parameter" and "string" are read below.
        if (parameter < 0 || table->FindField(L"number") < 0 || table->FindField(L"integer") < 0 || text < 0)
            return kBadArgument4;
        for (int entry = -1; table->NextEntry(entry);) {
            SSettingsRow row;
            table->GetText(entry, parameter, row.parameter);
            table->GetText(entry, text, row.text);
            // With several id rows the last one counts. The text is copied before the row is moved
            // into the list.
            if (EqualNoCase(row.parameter, L"id"))
                name = row.text;
            rows.push_back(std::move(row));
        }
    }
    SSPSelectionSettings named;
    SSPSelectionSettings* target = &c.edit.selection;
    if (!name.empty()) {
        named.name = name;
        c.proxy.GetSelection(named);
        if (named.name.empty())
            return kBadArgument4;
        target = &named;
    }
    SSPSelectionSettings& s = *target;
    for (const SSettingsRow& row : rows) {
        COLORREF color = 0;
        int value = 0;
        // The case numbers are positions in this word list: "splitters" stands at index 3, so case
        // 3 sets paneMask. A new word belongs at the end, with its own case.
        switch (FindWordIndex(
            row.parameter, { L"text", L"activecolor", L"inactivecolor", L"splitters", L"transparency" }, 0)) {
        case 0:
            s.SetString(s.text, row.text, kChangeSelectionText);
            break;
        case 1:
            // A text that is no colour leaves the setting as it was and raises no error; the
            // integer rows below do the same.
            if (ParseColorValue(row.text, color))
                s.SetInt(s.activeColor, static_cast<int>(color), kChangeSelectionColors);
            break;
        case 2:
            if (ParseColorValue(row.text, color))
                s.SetInt(s.selColor, static_cast<int>(color), kChangeSelectionColors);
            break;
        case 3:
            if (ReadInteger(row.text, value))
                s.SetInt(s.paneMask, value, kChangeSelectionPanes);
            break;
        case 4:
            if (ReadInteger(row.text, value))
                s.SetInt(s.transparency, value, kChangeSelectionTransparency);
            break;
        default:
            break;
        }
    }
    // The named record is a local copy, so it has to be sent here; c.edit.selection has not been
    // changed on this path.
    if (target == &named) {
        c.proxy.SetSelection(named);
        c.noCommit = true;
    }
    return 0;
}

// Takes no lock itself: the graph writes the table while it handles the request.
int List(const SGraphCall& c)
{
    auto* table = c.Count() >= 2 ? FindItem<CShellTable>(c.host, c.Arg(2)) : nullptr;
    if (!table)
        return kBadArgument5;
    c.proxy.ListMetaSegments(*table);
    return 0;
}

} // namespace

int Selection(const SGraphCall& c)
{
    if (c.Count() < 1)
        return kTooFewArguments;
    switch (GetKeywordTable(KeywordTableId::GraphSubOperations).FindOrIndex(c.Arg(1), 0, true)) {
    case SEL_GET:
        return Get(c);
    case SEL_SET:
        return Set(c);
    case SEL_SETTINGS:
        return Settings(c);
    case SEL_LIST:
        return List(c);
    case SEL_DELETE:
        c.proxy.DeleteSelections(std::wstring(c.Arg(2)), std::wstring(c.Arg(3)));
        return 0;
    case SEL_ACTIVATE:
        // "Activate name Off" does the same as Deactivate; another third word, or none, activates.
        if (c.Count() >= 3 && EqualNoCase(c.Arg(3), L"Off"))
            c.proxy.DeactivateSelection(std::wstring(c.Arg(2)));
        else
            c.proxy.ActivateSelection(std::wstring(c.Arg(2)));
        return 0;
    case SEL_DEACTIVATE:
        c.proxy.DeactivateSelection(std::wstring(c.Arg(2)));
        return 0;
    default:
        return kBadArgument3;
    }
}

} // namespace qor::graphcmd
