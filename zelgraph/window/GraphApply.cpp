// The apply pass of a graph: the current settings carried into its windows and objects, in a
// fixed order, touching only what the change mask names.
#include "zelgraph/window/SPGraph.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "runtime/display/DisplayServices.h"
#include "zelgraph/functions/Spectrogram.h"
#include "zelgraph/functions/Waterfall.h"

namespace qor {

namespace {
// Indexed like SSPGraphSettings::axes, so a loop over 0 to 2 can test an axis mask and pick the
// settings with the same number.
constexpr int kAxisBits[3] = { kAxisX, kAxisY, kAxisZ };

// Axis 0 (x), 1 (y) or 2 (z) of a rotated position code.
int AxisOfCode(int code)
{
    // Codes 2 and 8 give y, 16 and 32 give z; every other value falls through to x.
    return (code == 2 || code == 8) ? 1 : (code == 16 || code == 32) ? 2 : 0;
}

// Takes unrotated and rotated codes alike: the scale and label passes hand it the object's own
// side, the grid test the rotated one.
bool IsZCode(int code)
{
    return code == 16 || code == 32;
}
} // namespace

// Returns true once the change has been attempted, even if setpriority refuses it, so the caller
// does not try again on each pass. False means that the current niceness could not be read, and a
// later pass may retry.
bool RaiseThreadPriorityForRealTimeSpectrogram()
{
    const long id = syscall(SYS_gettid);
    std::fprintf(stderr,
        "Setting thread priority for thread (id: %ld) to 'above normal' for real-time spectrogram\n", id);
    // Above normal: one step of niceness below the thread's current one; refused without the
    // right to raise priorities, which leaves the thread as it was.
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(id));
    // A niceness of -1 is a valid answer of getpriority, so only errno, cleared beforehand, can
    // tell a failure.
    if (errno != 0)
        return false;
    // A lower niceness is a higher priority: 0 becomes -1. On Linux a thread id given here changes
    // that thread alone.
    setpriority(PRIO_PROCESS, static_cast<id_t>(id), current - 1);
    return true;
}

// The one place that chooses between the full range (overview) and the zoomed view. Tick layout,
// scales, labels and grids all ask it, so their limits agree within a pass.
void CSPGraph::ShownPair(int axis, double& minimum, double& maximum) const
{
    const SAxisSettings& a = m_settings->axes[axis];
    minimum = m_settings->overview ? a.rangeMin : a.viewMin;
    maximum = m_settings->overview ? a.rangeMax : a.viewMax;
}

void CSPGraph::SetObjectRotation(CGraphObject& object) const
{
    object.SetOrientation(m_settings->orientation);
    object.SetMirroring(static_cast<unsigned>(m_settings->mirroring));
}

// Hands over the view and the full range together, whichever is shown; the callers that need to
// switch between them do so through SetMode. Axes missing from the mask keep what the object had.
void CSPGraph::SetObjectView(CCoordinateObject& object, int axes) const
{
    for (int axis = 0; axis < 3; ++axis) {
        if (!(axes & kAxisBits[axis]))
            continue;
        const SAxisSettings& a = m_settings->axes[axis];
        object.SetView(kAxisBits[axis], a.viewMin, a.viewMax, a.rangeMin, a.rangeMax);
    }
}

// The order matters. Ticks are computed first because scales, labels and grids read them, and bits
// are added to the change mask only ahead of the steps that test them here. Functions are placed
// in their panes before the panes get their own settings. Without settings the pass does nothing,
// and the helpers below rely on that check, since they use m_settings untested.
void CSPGraph::ApplySettings()
{
    if (!m_settings)
        return;
    SSPGraphSettings& s = *m_settings;
    // Panes new to the set have never been given the settings: the pass then carries
    // everything a pane shows (frame, scales, labels, grids, marks, cursors) into every pane.
    if (s.IsChanged(kChangePaneSet))
        s.m_changeMask |= kChangeBackground | kChangeLabels | kChangeScales | kChangeGrids | kChangeSegments
            | kChangeMarkers | kChangePanes;
    if (s.IsChanged(kChangeCoordinates)) {
        for (int axis = 0; axis < 3; ++axis) {
            double minimum = 0, maximum = 0, origin = 0, step = 0;
            ShownPair(axis, minimum, maximum);
            // Without a usable layout the axis keeps its earlier origin and step.
            if (ComputeTickLayout(minimum, maximum, 5, origin, step) > 0) {
                s.axes[axis].tickOrigin = origin;
                s.axes[axis].tickStep = step;
            }
        }
    }
    // Read before SetLabelWidthGroup takes the new number, because the entry to erase lies in the
    // group being left.
    const int oldGroup = m_labelWidthGroup;
    if (SetLabelWidthGroup(s.labelWidthGroup))
        m_labelGroupChanged = true;
    // Moving from group 2 to group 3 erases this graph's entry in group 2; if group 3 has no entry
    // under m_name, the label bit is added so that ApplyToLabels runs and writes one. Numbers
    // below 1 mean no group.
    if (CSPDisplay* display = GetDisplay()) {
        // A graph leaving a group takes its texts with it; one that has none in its group yet
        // has its labels record theirs below, even when nothing else about them changed.
        if (oldGroup >= 1 && oldGroup != s.labelWidthGroup)
            display->GetLabelGroup(oldGroup).entries.erase(m_name);
        if (s.labelWidthGroup >= 1 && !display->GetLabelGroup(s.labelWidthGroup).entries.contains(m_name))
            s.m_changeMask |= kChangeLabels;
    }
    const COLORREF frame = static_cast<COLORREF>(s.frameBackground[0]);
    const COLORREF framePrint = static_cast<COLORREF>(s.frameBackground[1]);
    if (s.IsChanged(kChangeBackground)) {
        Redraw(true);
        for (int i = 0; i < kMaxPanes; ++i) {
            if (!PaneInMask(i))
                continue;
            for (int w = 0; w < PW_COUNT; ++w) {
                // The two activation strips of the active pane keep the activation colour on the
                // screen; in print they get the frame colour like the other windows.
                const bool strip = w == PW_LEFT_ACTIVATE || w == PW_RIGHT_ACTIVATE;
                m_paneWindows[w][i]->SetScreenBackground(
                    strip && i == m_activePane ? m_activationColor : frame);
                m_paneWindows[w][i]->SetPrintBackground(framePrint);
            }
        }
        for (auto& window : m_graphWindows) {
            window->SetScreenBackground(frame);
            window->SetPrintBackground(framePrint);
        }
    }
    // Not tied to the change mask: each pass sets the plot colours of the panes in the pane mask.
    for (int i = 0; i < kMaxPanes; ++i) {
        if (!PaneInMask(i))
            continue;
        m_plotAreas[i]->SetScreenBackground(static_cast<COLORREF>(s.plotBackground[0]));
        m_plotAreas[i]->SetPrintBackground(static_cast<COLORREF>(s.plotBackground[1]));
    }

    // Title: a change of its line count needs a new layout.
    m_title->SetVisible(s.titleShown);
    if (s.titleShown) {
        m_title->SetFont(s.titleFont);
        m_title->SetColors(static_cast<COLORREF>(s.titleColor[0]), static_cast<COLORREF>(s.titleColor[1]));
    }
    // SetText stands on the left of the && so that a hidden title receives its text too; only a
    // shown one asks for a new layout.
    if (m_title->SetText(s.titleText) && s.titleShown)
        s.m_changeMask |= kChangeLayout;

    // Axis titles: turned by 90 or 270 degrees, x and y exchange their texts.
    const bool turned = s.orientation % 180 != 0;
    // At 90 degrees 90 % 180 is 90, so title 0 takes text 1 and title 1 takes text 0. At 180 the
    // remainder is 0 and both keep their own. The z text never moves.
    const int textOf[3] = { turned ? 1 : 0, turned ? 0 : 1, 2 };
    for (int axis = 0; axis < 3; ++axis) {
        CText& title = *m_axisTitles[axis];
        const bool shown = s.titlePositions[axis] != 0;
        title.SetVisible(shown ? 1 : 0);
        if (!shown)
            continue;
        title.SetText(s.titleTexts[textOf[axis]]);
        title.SetFont(s.axisTitleFont);
        title.SetColors(
            static_cast<COLORREF>(s.axisTitleColor[0]), static_cast<COLORREF>(s.axisTitleColor[1]));
    }

    // The x labels belong to the graph and not to one pane, so the pane mask does not apply to
    // them.
    for (auto& labels : m_xLabels)
        ApplyToLabels(*labels);
    for (int i = 0; i < kMaxPanes; ++i) {
        if (!PaneInMask(i))
            continue;
        for (auto& labels : m_paneLabels)
            ApplyToLabels(*labels[i]);
        for (auto& scales : m_scales)
            ApplyToScale(*scales[i]);
        for (auto& grids : m_grids)
            ApplyToGrid(*grids[i]);
        ApplyToSegments(*m_segments[i]);
        ApplyToMarkers(*m_markers[i]);
    }
    BindCursors();
    ApplyFunctions();
    for (int i = 0; i < kMaxPanes; ++i) {
        if (!PaneInMask(i))
            continue;
        // Comes after ApplyFunctions, which has by now refilled the pane's object list and set its
        // spectrogram and waterfall flags.
        ApplyToPane(*m_plotAreas[i]);
        if (s.IsChanged(kChangeOrientation))
            m_plotAreas[i]->InvalidateWindow(true);
    }
}

// Keeps m_boundDataSets in step with what each cursor pair is bound to, so both must change
// together. An index of -1 releases the pairs of all panes in the mask; any other index touches
// only the pane of that function, and one out of range changes nothing.
void CSPGraph::BindCursors()
{
    const SSPGraphSettings& s = *m_settings;
    const int index = s.cursorFunction;
    if (index == -1) {
        for (int i = 0; i < kMaxPanes; ++i)
            if (CCursorPair* pair = m_plotAreas[i]->GetCursorPair(); pair && PaneInMask(i)) {
                pair->Reset();
                pair->Unbind();
                m_boundDataSets[static_cast<std::size_t>(i)] = nullptr;
            }
        return;
    }
    // The same index is used for the data set and for the parameter record, so the two lists must
    // run in the same order.
    if (index < 0 || index >= static_cast<int>(m_dataSets.size())
        || index >= static_cast<int>(s.functionParams.size()))
        return;
    CDataSet& dataSet = *m_dataSets[static_cast<std::size_t>(index)];
    // The record's pane is a 1-based pane number, as everywhere else.
    const int pane = s.functionParams[static_cast<std::size_t>(index)]->pane - 1;
    // Pane 1 gives index 0. A function in no pane, stored as 0, gives -1, which PaneInMask has to
    // refuse before m_plotAreas is indexed.
    if (!PaneInMask(pane))
        return;
    CCursorPair* pair = m_plotAreas[pane]->GetCursorPair();
    if (!pair)
        return;
    pair->Reset();
    // Only an indexed data set is bound; for any other the pair is released and the stored pointer
    // cleared, so no earlier data set stays attached.
    if (dataSet.IsIndexed()) {
        pair->Bind(dataSet);
        m_boundDataSets[static_cast<std::size_t>(pane)] = &dataSet;
    } else {
        pair->Unbind();
        m_boundDataSets[static_cast<std::size_t>(pane)] = nullptr;
    }
}

// Rebuilds the panes' function lists from nothing on each pass: flags cleared, functions taken out
// of every plot area, then added again in the order of the records. Later records therefore draw
// on top, and a function without a record ends up in no pane.
void CSPGraph::ApplyFunctions()
{
    SSPGraphSettings& s = *m_settings;
    for (int i = 0; i < kMaxPanes; ++i)
        if (PaneInMask(i)) {
            m_plotAreas[i]->SetSpectrogramPane(false);
            m_plotAreas[i]->SetWaterfallPane(false);
        }
    // Must be finished before any function is added again: RemoveObject clears the owner that
    // AddObject sets, and AddObject does not look for duplicates.
    for (auto& function : m_functions)
        for (auto& plot : m_plotAreas)
            if (plot->HasObject(function.get()))
                plot->RemoveObject(function.get(), false);
    for (const auto& params : s.functionParams) {
        SSPFunctionParams& p = *params;
        // Taken once, so that ApplyFunctionParams and the repaint below act on the same answer.
        const bool changed = p.IsChanged(kChangeAny);
        CFunction* function = FindFunction(p.name);
        CDataSet* dataSet = FindDataSet(p.name);
        if (!function)
            continue;
        // Hidden until a pane is found. With a pane number outside 1 to kMaxPanes the function
        // still receives its settings but stays hidden and in no list.
        function->SetVisible(0);
        if (s.IsChanged(kChangeCoordinates)) {
            SetObjectRotation(*function);
            SetObjectView(*function, kAxisX | kAxisY | kAxisZ);
            function->SetMode(s.overview ? 1 : 0);
            if (dataSet) {
                SetObjectView(*dataSet, kAxisX | kAxisY | kAxisZ);
                dataSet->SetMode(s.overview ? 1 : 0);
            }
        }
        ApplyFunctionParams(p, *function, dataSet, changed);
        if (p.pane >= 1 && p.pane <= kMaxPanes) {
            m_plotAreas[p.pane - 1]->AddObject(function, true);
            function->SetVisible(1);
        }
        // Done after AddObject, when the function has its owner again.
        if (changed)
            function->Invalidate(true);
    }
}

// Spectrograms take a path of their own and return early; the other types share the second half.
// The pane pointer is null when the function is in no pane, so each use of it is tested.
void CSPGraph::ApplyFunctionParams(SSPFunctionParams& p, CFunction& function, CDataSet* dataSet, bool changed)
{
    SSPGraphSettings& s = *m_settings;
    const int type = p.GetTypeId();
    CGOCursorWnd* pane = p.pane >= 1 && p.pane <= kMaxPanes ? m_plotAreas[p.pane - 1].get() : nullptr;
    if (type == kFunctionSpectrogram) {
        if (changed || s.IsChanged(kChangeCoordinates)) {
            // The cast is unchecked and relies on the type id: a record that reports
            // kFunctionSpectrogram must be an SSPSpectrogramParams.
            auto& spec = static_cast<SSPSpectrogramParams&>(p);
            if (CSpecPalette* palette = function.GetPalette()) {
                // A count of -3 becomes 0, and one above kPaletteSize is cut to kPaletteSize.
                const int count = std::clamp(spec.colorCount, 0, kPaletteSize);
                palette->SetColors(spec.screenPalette.data(), spec.printPalette.data(), count);
                // The colours span the z view, in overview mode too, which is why a change of
                // coordinates alone also brings the code here.
                palette->SetValueRange(s.axes[2].viewMin, s.axes[2].viewMax);
                function.TakePalette(*palette);
            }
            if (dataSet)
                dataSet->SetRealTime(p.realTime);
            if (p.realTime && !m_priorityRaised) {
                // Once for good, best effort: the whole display thread paints real-time images.
                m_priorityRaised = RaiseThreadPriorityForRealTimeSpectrogram();
            }
            function.ApplyParams(p);
            if (dataSet)
                dataSet->SetSourceItem(p.sourceItem.Get(), p.dataSetFlag);
            // The flag counts for one pass: it goes along with the source item above and is then
            // dropped, even when there is no data set to take it.
            p.dataSetFlag = false;
        }
        // Outside the change test because the legend style belongs to the graph: it can change
        // while the function's own record does not.
        const SSpecLegendStyle legend { s.legendShown != 0, s.legendFont,
            static_cast<COLORREF>(s.legendColor[0]), static_cast<COLORREF>(s.legendColor[1]) };
        // SetLegend runs before the pane is tested, so a spectrogram without a pane still learns
        // its style. A repaint needs both a true result and a pane.
        if (auto* spectrogram = dynamic_cast<CSpectrogram*>(&function);
            spectrogram && spectrogram->SetLegend(legend) && pane)
            pane->InvalidateWindow(true);
        // Set again on each pass, because ApplyFunctions has just cleared it.
        if (pane)
            pane->SetSpectrogramPane(true);
        return;
    }
    // A change of coordinates needs nothing here, as ApplyFunctions has already handed over the
    // view, mode and rotation.
    if (changed) {
        function.ApplyParams(p);
        // The waveform's data set takes its own record's wrap switch.
        if (dataSet)
            dataSet->ApplyParams(p);
        // x/y and scatter data sets have no real-time mode.
        if (dataSet && type != kFunctionXY && type != kFunctionScatter)
            dataSet->SetRealTime(p.realTime);
    }
    // Runs whether or not the record changed, since what it passes on are the graph's settings.
    if (type == kFunctionWaterfall)
        if (auto* waterfall = dynamic_cast<C3DSpectrogram*>(&function))
            waterfall->ApplyGraphSettings(s);
    if (type == kFunctionWaterfall && pane)
        pane->SetWaterfallPane(true);
}

// Two codes are in play: the scale's own side decides whether it is shown and how a z scale
// points, while the rotated side decides which axis supplies range and ticks.
void CSPGraph::ApplyToScale(CScale& scale)
{
    SSPGraphSettings& s = *m_settings;
    if (!s.IsChanged(kChangeScales | kChangeCoordinates))
        return;
    const int code = scale.GetSide();
    const int rotated = RotatePosition(s.orientation, code);
    if (!IsElementShown(ELEMENT_SCALE, code)) {
        // A hidden scale gets nothing more, and the mask test above returns before SetVisible(1).
        // Showing it again therefore needs kChangeScales or kChangeCoordinates in the mask.
        scale.SetVisible(0);
        return;
    }
    scale.SetVisible(1);
    scale.SetTickLengths(s.majorTickLength, s.minorTickLength);
    scale.SetPen(s.scalePen, static_cast<COLORREF>(s.scalePrintColor));
    SetObjectRotation(scale);
    // A depth step of 0 counts as not negative and gives direction 9.
    if (IsZCode(code))
        scale.SetDefaultDirection(s.depthStepX < 0 ? 10 : 9);
    const int axis = AxisOfCode(rotated);
    double minimum = 0, maximum = 0;
    ShownPair(axis, minimum, maximum);
    scale.SetMinorSubdivisions(s.minorDivisions[axis]);
    // Uses the tick origin and step that ApplySettings worked out earlier in this pass, or those
    // of an earlier pass if the coordinates did not change.
    scale.SetRangeAndTicks(minimum, maximum, s.axes[axis].tickOrigin, s.axes[axis].tickStep,
        s.majorTicks[axis], s.minorTicks[axis]);
}

// Works like ApplyToScale, except that the rotated axis also decides visibility: a label position
// of 0 for that axis hides the labels.
void CSPGraph::ApplyToLabels(CLabel& labels)
{
    SSPGraphSettings& s = *m_settings;
    if (!s.IsChanged(kChangeLabels | kChangeCoordinates))
        return;
    const int code = labels.GetSide();
    const int rotated = RotatePosition(s.orientation, code);
    const int axis = AxisOfCode(rotated);
    if (s.labelPositions[axis] == 0) {
        labels.SetVisible(0);
        return;
    }
    labels.SetVisible(1);
    labels.SetFont(s.labelFont);
    labels.SetColors(static_cast<COLORREF>(s.labelColor[0]), static_cast<COLORREF>(s.labelColor[1]));
    SetObjectRotation(labels);
    if (IsZCode(code)) {
        const bool inverted = s.axes[2].inverted;
        // With a step of 0 or more the direction is 9, or 6 when z is inverted; with a negative
        // step it is 10, or 5 when inverted. The upright values match those of the z scale.
        labels.SetDefaultDirection(s.depthStepX >= 0 ? (inverted ? 6 : 9) : (inverted ? 5 : 10));
    }
    labels.SetUnit(s.unitShown[axis] ? s.units[axis] : std::wstring());
    labels.SetNumberFormat(s.axes[axis].numberFormat);
    double minimum = 0, maximum = 0;
    ShownPair(axis, minimum, maximum);
    labels.SetTicks(minimum, maximum, s.axes[axis].tickOrigin, s.axes[axis].tickStep, s.labels[axis]);
    if (s.labelWidthGroup >= 1)
        if (CSPDisplay* display = GetDisplay()) {
            // A reference into the group's entry for this graph, filed under the rotated side, so
            // the assignment below updates the group itself.
            std::wstring& stored
                = FindLabelGroupEntry(display->GetLabelGroup(s.labelWidthGroup), m_name)[rotated];
            std::wstring longest = labels.GetLongestText();
            // Asked for once font, unit, number format and ticks are set, so it reflects this
            // pass. If "100" is stored and "1000" is now the longest, the entry is replaced and
            // the group marked as changed; an equal text leaves the mark alone.
            if (stored != longest) {
                stored = std::move(longest);
                m_labelGroupChanged = true;
            }
        }
}

// Rotated sides 2 and 8 need mask bit 1. The other sides need bit 2 or bit 8, as 0xA is 2 | 8, and
// z sides have no grid at all.
bool CSPGraph::IsGridShown(const CGrid& grid) const
{
    const int rotated = RotatePosition(m_settings->orientation, grid.GetSide());
    if (rotated == 2 || rotated == 8)
        return (m_settings->gridMask & 1) != 0;
    return !IsZCode(rotated) && (m_settings->gridMask & 0xA) != 0;
}

void CSPGraph::ApplyToGrid(CGrid& grid)
{
    SSPGraphSettings& s = *m_settings;
    if (!s.IsChanged(kChangeGrids | kChangeCoordinates))
        return;
    const bool shown = IsGridShown(grid);
    grid.SetVisible(shown ? 1 : 0);
    if (!shown)
        return;
    const int rotated = RotatePosition(s.orientation, grid.GetSide());
    // Starts as x and becomes y for sides 2 and 8; z cannot occur, because IsGridShown has already
    // turned those sides away.
    int axis = 0;
    if (rotated == 2 || rotated == 8) {
        axis = 1;
        grid.SetDefaultDirection(1);
        // A mask of 5 (1 | 4) gives 0x10 | 0x20 = 0x30 here. For the x grid below, a mask of 8
        // gives 0x20 alone.
        grid.SetFlags(((s.gridMask & 1) ? 0x10 : 0) | ((s.gridMask & 4) ? 0x20 : 0));
    } else {
        grid.SetDefaultDirection(8);
        grid.SetFlags(((s.gridMask & 2) ? 0x10 : 0) | ((s.gridMask & 8) ? 0x20 : 0));
    }
    grid.SetPen(s.gridPen, static_cast<COLORREF>(s.gridPrintColor));
    SetObjectRotation(grid);
    double minimum = 0, maximum = 0;
    ShownPair(axis, minimum, maximum);
    grid.SetRangeAndTicks(minimum, maximum, s.axes[axis].tickOrigin, s.axes[axis].tickStep,
        s.gridMajorTicks[axis], s.gridMinorTicks[axis]);
}

// Hidden segments return before the view is set, so they keep old limits until a pass that shows
// them.
void CSPGraph::ApplyToSegments(CSegments& segments)
{
    SSPGraphSettings& s = *m_settings;
    if (!s.IsChanged(kChangeSegments | kChangeCoordinates))
        return;
    segments.SetVisible(s.segmentsShown);
    if (!s.segmentsShown)
        return;
    SetObjectView(segments, kAxisX | kAxisY);
    segments.SetPlacementMode(s.segmentOption);
    segments.SetFont(s.segmentFont);
    segments.SetColor(static_cast<COLORREF>(s.segmentColor[0]));
    segments.SetPrintColor(static_cast<COLORREF>(s.segmentColor[1]));
    SetObjectRotation(segments);
}

void CSPGraph::ApplyToMarkers(CMarkers& markers)
{
    SSPGraphSettings& s = *m_settings;
    if (!s.IsChanged(kChangeMarkers | kChangeCoordinates))
        return;
    markers.SetVisible(s.markersShown);
    if (!s.markersShown)
        return;
    markers.SetFont(s.markerFont);
    markers.SetColor(static_cast<COLORREF>(s.markerColor[0]));
    markers.SetPrintColor(static_cast<COLORREF>(s.markerColor[1]));
    // Markers get only the x and y views; no z limits are passed to them.
    SetObjectView(markers, kAxisX | kAxisY);
}

// Cursor pair, play cursor and single cursors may each be absent, so each is tested. The view and
// mode at the end tell the pane which part of the axes it shows.
void CSPGraph::ApplyToPane(CGOCursorWnd& pane)
{
    SSPGraphSettings& s = *m_settings;
    if (!s.IsChanged(kChangePanes | kChangeCoordinates))
        return;
    if (CCursorPair* pair = pane.GetCursorPair()) {
        pair->SetCursorsEnabled(s.cursor1Shown != 0, s.cursor2Shown != 0);
        pair->SetPairMode(s.cursorPairMode);
        // The second cursor switch joins the cursors, the third draws them inverting (XOR).
        pair->SetConnected(s.cursorPairOption != 0);
        pair->SetXorDrawing(s.cursorFlag);
        // The cursor range mode: 0 free, 1 kept in the range, 2 kept in the view.
        pair->SetLimitMode(s.cursorStyle);
        // Read-out alignment: 8 (y upright) or 4, plus 1 (x upright) or 2.
        const int alignment = (s.axes[1].inverted ? 4 : 8) + (s.axes[0].inverted ? 2 : 1);
        // Cursors are numbered from 1 within a pair.
        for (int n : { 1, 2 }) {
            CCursor* cursor = pair->GetCursor(n);
            if (!cursor)
                continue;
            cursor->SetColors(
                static_cast<COLORREF>(s.cursorColor[0]), static_cast<COLORREF>(s.cursorSecondColor[0]));
            cursor->SetPrintColors(
                static_cast<COLORREF>(s.cursorColor[1]), static_cast<COLORREF>(s.cursorSecondColor[1]));
            cursor->SetUnits(
                s.unitShown[0] ? s.units[0] : std::wstring(), s.unitShown[1] ? s.units[1] : std::wstring());
            // With y inverted and x upright this is 4 + 1 = 5; with both upright it is 8 + 1 = 9.
            cursor->SetAlignment(alignment);
        }
    }
    pane.SetCursorOption(s.paneCursorOption);
    if (CCursor* play = pane.GetPlayCursor()) {
        play->SetStyle(s.playCursorStyle);
        // The play cursor has a single colour, which fills both places.
        play->SetColors(static_cast<COLORREF>(s.playCursorColor), static_cast<COLORREF>(s.playCursorColor));
        play->SetXorDrawing(s.cursorFlag);
    }
    pane.SetPaneOption(s.paneOption);
    SetObjectView(pane, kAxisX | kAxisY | kAxisZ);
    pane.SetMode(s.overview ? 1 : 0);
    pane.SetScreenBackground(static_cast<COLORREF>(s.plotBackground[0]));
    pane.SetPrintBackground(static_cast<COLORREF>(s.plotBackground[1]));
    pane.SetKeyMode(s.paneKeyMode);
    pane.SetPaneFont(s.paneFont);
    pane.SetOrientation(s.orientation);
    pane.SetMirroring(static_cast<unsigned>(s.mirroring));
    if (s.IsChanged(kChangeSelection)) {
        // Cleared in the shared settings and not in a copy, so the name is empty for the panes
        // that follow and remains so after the pass.
        s.selection.name.clear();
        pane.SetSelection(s.selection);
    }
}

} // namespace qor
