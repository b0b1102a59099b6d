// CGOCursorWnd: the plot area of one pane. A graph object window that also carries the pane's
// ranges and views, and owns the pane's interactive objects: cursor pair and play cursor (when
// the cursor classes are installed), selections, meta segments and the view frame (a meta
// segment marking the view while the pane shows its whole range). It paints them in a fixed
// order over a back buffer kept until the next resize. Used on the display's thread only.
#pragma once

#include <QImage>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zelgraph/objects/GraphClasses.h"
#include "zelgraph/objects/MetaSegment.h"
#include "zelgraph/objects/Selection.h"
#include "zelgraph/window/GOWnd.h"

namespace qor {

class CShellTable;

inline constexpr std::uint32_t UWM_GRAPH_DATA_DRAWN = 0x1027;
inline constexpr std::uint32_t UWM_SHELL_DATASETLOADED_EVENT = 0x1027;

// Messages a pane sends its graph (wParam 0 and lParam the pane window unless noted).
inline constexpr std::uint32_t UWM_GRAPH_SELECTION_CHANGED = 0x1028; // wParam pane, payload name
inline constexpr std::uint32_t UWM_GRAPH_SELECTION_ACTIVATE = 0x1029; // wParam pane, payload name
inline constexpr std::uint32_t UWM_GRAPH_SELECTION_DEACTIVATE = 0x102A; // wParam pane, payload "%s %d"
inline constexpr std::uint32_t UWM_GRAPH_PANE_ACTIVATED = 0x104A;
inline constexpr std::uint32_t UWM_GRAPH_CURSOR_MOVED = 0x104B;
inline constexpr std::uint32_t UWM_GRAPH_NEXT_PANE = 0x104C; // sent
inline constexpr std::uint32_t UWM_GRAPH_PREVIOUS_PANE = 0x104D; // sent
inline constexpr std::uint32_t UWM_GRAPH_META_SEGMENT_MODIFIED = 0x1057; // lParam the segment
inline constexpr std::uint32_t UWM_GRAPH_META_SEGMENTS_REPORT = 0x1058; // lParam 0
inline constexpr std::uint32_t UWM_GRAPH_META_SEGMENTS_DEACTIVATE = 0x1059; // lParam 0
inline constexpr std::uint32_t UWM_GRAPH_META_SEGMENT_ACTIVATE = 0x105A;
inline constexpr std::uint32_t UWM_GRAPH_META_SEGMENT_ACTIVATE_ADD = 0x105B;
inline constexpr std::uint32_t UWM_GRAPH_META_SEGMENT_DEACTIVATE = 0x105C;
inline constexpr std::uint32_t UWM_GRAPH_META_SEGMENT_DBLCLK = 0x105D;
inline constexpr std::uint32_t UWM_GRAPH_META_SEGMENT_REPORT_INDEX = 0x105E;
inline constexpr std::uint32_t UWM_GRAPH_VIEW_CHANGED = 0x1065; // sent, lParam the pane number
inline constexpr std::uint32_t UWM_GRAPH_NEXT_FUNCTION = 0x1099; // sent
inline constexpr std::uint32_t UWM_GRAPH_PREVIOUS_FUNCTION = 0x109A; // sent

// Hover codes and drag states of the pane's mouse handling.
inline constexpr int HOVER_NOTHING = 0;
inline constexpr int HOVER_CURSOR = 1;
inline constexpr int HOVER_META_SEGMENT = 2;
inline constexpr int HOVER_SELECTION = 4;
inline constexpr int HOVER_ACTIVE_SELECTION = 8;
inline constexpr int DRAG_NONE = 0;
inline constexpr int DRAG_CURSOR = 1;
inline constexpr int DRAG_META_SEGMENT = 2;

class CToolTipWnd;

// The polygon-drawing mouse cursor (resource 248) among the selection cursors.
inline constexpr int kPolygonSelectionCursor = 248;

class CGOCursorWnd : public CGOWnd, public CCoordinateObject {
public:
    CGOCursorWnd(CSPGraph* graph, bool zoomable, bool cursorPlacement = false);
    ~CGOCursorWnd() override;

    void SetPaneNumber(int number) { m_paneNumber = number; }
    int GetPaneNumber() const override { return m_paneNumber; }
    int GetTextCellHeight() const override { return m_textCellHeight; }

    bool SetOrientation(int degrees);
    int GetOrientation() const { return m_orientation; }
    bool SetMirroring(unsigned bits);
    unsigned GetMirroring() const { return m_mirroring; }

    // Coordinate operations carried to every object of the pane.
    int SetMode(int mode) override;
    void SetRange(int axes, double minimum, double maximum) override;
    void SetView(int axes, double viewMin, double viewMax, double rangeMin, double rangeMax) override;
    void SetViewOnly(int axes, double viewMin, double viewMax) override;

    virtual void GetViewFrame(
        double& xMin, double& xMax, double& yMin, double& yMax, double& zMin, double& zMax);
    virtual void SetViewFrame(double xMin, double xMax, double yMax, double yMin);
    CMetaSegment& GetViewFrameSegment() { return *m_viewFrame; }

    // Selections. Modes: 0 not selecting, 1 a selection is active, 2 move it with the mouse,
    // 4 draw a polygon for it. Any non-zero request takes the mode from the keys held (Shift
    // alone 2, Ctrl alone 4, else 1) and loads the mode's three selection cursors.
    virtual bool SetSelectionMode(int mode);
    // The mouse cursors for elsewhere, over another selection and over the active selection:
    // Qt cursor shapes, or kPolygonSelectionCursor.
    const std::array<int, 3>& GetSelectionCursors() const { return m_selectionCursors; }
    virtual int GetSelectionMode() const { return m_selectionMode; }
    virtual bool IsSelecting() const { return m_selectionMode != 0; }
    virtual CSelection* GetActiveSelection() const { return m_activeSelection; }
    virtual bool MoveSelectionToTail(const std::wstring& name);
    virtual bool MoveSelectionToHead(const std::wstring& name);
    void SetSelection(SSPSelectionSettings& settings);
    bool GetSelectionSettings(SSPSelectionSettings& settings) const;
    bool HasSelection(const std::wstring& name) const { return FindSelection(name) != nullptr; }
    bool ActivateSelection(const std::wstring& name);
    bool DeactivateSelection(const std::wstring& name);
    bool DeleteSelections(const std::wstring& selector, const std::wstring& name);
    bool ListSelections(CShellTable* table) const;
    const std::vector<std::unique_ptr<CSelection>>& GetSelections() const { return m_selections; }

    // Meta segments.
    void SetMetaSegment(const SMetaSegmentInfo& info, int paneIndex, bool update);
    CMetaSegment* FindMetaSegment(const std::wstring& id) const;
    void ActivateMetaSegment(const std::wstring& id);
    void DeactivateMetaSegment(const std::wstring& id);
    void DeleteMetaSegment(const std::wstring& id);
    void DeleteAllMetaSegments();
    void SetMetaSegmentRect(const std::wstring& id, double xMin, double xMax, double yMax, double yMin);
    const std::vector<std::unique_ptr<CMetaSegment>>& GetMetaSegments() const { return m_metaSegments; }
    void ShowMetaSegments(bool shown) { m_metaSegmentsShown = shown; }

    // Settings the pane's mouse, keys and read-out follow.
    void SetCursorOption(int option) { m_cursorOption = option; }
    int GetCursorOption() const { return m_cursorOption; }
    void SetPaneOption(bool option) { m_paneOption = option; }
    bool GetPaneOption() const { return m_paneOption; }
    void SetKeyMode(int mode) { m_keyMode = mode; }
    int GetKeyMode() const { return m_keyMode; }
    void SetPaneFont(const LogFont& font) { m_paneFont = font; }
    const LogFont& GetPaneFont() const { return m_paneFont; }

    // Whether a spectrogram or a waterfall is shown in the pane (set by the apply pass).
    void SetSpectrogramPane(bool on) { m_spectrogramPane = on; }
    bool IsSpectrogramPane() const { return m_spectrogramPane; }
    void SetWaterfallPane(bool on) { m_waterfallPane = on; }
    bool IsWaterfallPane() const { return m_waterfallPane; }

    CCursorPair* GetCursorPair() const { return m_cursorPair.get(); }
    // A scratch context for the cursor pair's pixel operations; the pane repaints after.
    bool WithPairContext(const std::function<bool(CGdiDC&)>& operation);
    CCursor* GetPlayCursor() const { return m_playCursor.get(); }
    // The points of a polygon selection being drawn (drawn inverted over the plot).
    std::vector<POINT>& PolygonPoints() { return m_polygon; }

    // Cursor keys and the read-out (GOCursorWndCursors.cpp). Each key operation ends by
    // posting UWM_GRAPH_CURSOR_MOVED, unless it found no cursor to move.
    void MoveCursorX(int d);
    void MoveCursorY(int d);
    void MoveCursorToRightEdge();
    void MoveCursorToLeftEdge();
    void MirrorOtherCursor();
    void SwitchSelectedCursor();
    void ChangeCursorFunction(bool next);
    // Moves cursors 1 and 2 to the data x of the leader pair's cursors 1 and 2, each keeping
    // its own y (the panes of a graph share the x axis); whether one of them moved.
    bool FollowCursors(const CCursorPair& leader);
    // Shows the read-out of the cursor at (or, from a drag, the selected one) beside the
    // mouse point (client pixels).
    void UpdateCursorReadout(int x, int y, bool fromDrag);
    // Null destroys the tool tip's window; a window is hidden. The pane's neighbours repaint.
    void HideReadout(QWidget* window);
    void SetReadoutEnabled(bool on) { m_readoutEnabled = on; }
    bool IsReadoutEnabled() const { return m_readoutEnabled; }
    void SetPowersOfTenX(bool on) { m_powersOfTenX = on; }
    void SetToolTipFont(const LogFont& font) { m_toolTipFont = font; }
    const std::wstring& GetReadoutText() const { return m_readoutText; }
    CToolTipWnd* GetToolTip() const { return m_toolTip.get(); }
    // Decimals of a read-out value: −floor(log10(span / pixels)), at least 2.
    static int ReadoutDecimals(double minimum, double maximum, int pixels);
    // The read-out text of a cursor kind (empty for kind 6 and unknown kinds).
    static std::wstring FormatReadout(int kind, double x, int xDecimals, const std::wstring& xUnit, double y,
        int yDecimals, const std::wstring& yUnit);
    // A tip rectangle (screen) moved to the mouse's other side where it would pass the work
    // area of a monitor at the virtual screen's right (bottom) edge.
    static RECT PlaceTip(RECT tip, const RECT& monitor, const RECT& workArea, const RECT& virtualScreen);

    // Mouse and keys (GOCursorWndInput.cpp): the handlers Qt's events reach, with MK_ key
    // flags and virtual-key codes.
    void OnMouseMove(int keyFlags, POINT point);
    void OnLButtonDown(int keyFlags, POINT point);
    void OnLButtonUp(int keyFlags, POINT point);
    void OnLButtonDblClk(int keyFlags, POINT point);
    // True when the pane handled the key (it is not passed on to the graph).
    bool OnKeyDown(int key, int repeat, int flags);
    void OnKeyUp(int key, int flags);
    void OnModifierKey(int key, LPARAM lParam);
    void UpdateMouseCursor();
    bool HitTestSelections(const RECT& client, POINT point, int keyFlags);
    bool IsOverActiveSelection(POINT point) const;
    bool HitTestMetaSegments(const RECT& client, POINT point, int keyFlags);
    void FinishPolygon(CSelection* selection);
    void DragMetaSegments(int dx, int dy, const RECT& client, int hit);
    void ShowMetaSegmentTip(POINT point);
    void GotoNextPane();
    void GotoPreviousPane();
    void EnableCursorPlacement(bool on) { m_cursorPlacement = on; }
    int GetHoverCode() const { return m_hoverCode; }
    int GetDragState() const { return m_dragState; }
    // The mouse cursor chosen last: a Qt cursor shape, kPolygonSelectionCursor or a meta-segment
    // cursor code + 1000.
    int GetMouseCursorCode() const { return m_mouseCursorCode; }

    void Render(CGdiDC& dc, const RECT& rect, int colorMode) override;
    // Before the pane is rendered for output: whether every visible function is ready for it
    // (CFunction::PrepareOutput, over the client rectangle, whether or not the screen shows
    // the pane), starting the calculations still missing. Never waits for a worker.
    bool PrepareOutput();
    // Objects and anything else asking for a repaint: painted again in full.
    void InvalidateRect(const RECT* rect, bool erase) override;
    // Cursors asking for their bands: painted from the layer picture where nothing else asked.
    void InvalidateRegion(const CGdiRegion& region, bool erase) override;
    // The pane's own repaints (an empty region: the whole pane).
    void RepaintLayers(const QRegion& region = QRegion());
    // Pixels painted again as they are (nothing under the cursors changed there).
    void RefreshPixels(const QRegion& region);
    // Whether the back buffer exists (kept between paints until a resize).
    bool HasBackBuffer() const { return !m_backBuffer.isNull(); }
    // The back buffer as the last paint left it.
    const QImage& GetBackBuffer() const { return m_backBuffer; }

protected:
    // The keyboard modifiers held now.
    virtual Qt::KeyboardModifiers HeldModifiers() const;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    // The left button is down now (the pane's own drag state aside).
    virtual bool IsLeftButtonDown() const;
    // The mouse position in client pixels.
    virtual POINT MousePosition() const;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Objects, meta segments, selections and cursors into dc; false when an object's drawing
    // is not complete yet.
    bool PaintLayers(CGdiDC& dc, const RECT& client, const RECT& clip, bool withCursors = true);
    // The cursors go on top of everything else (not while selecting, nor in view-frame mode).
    bool CursorsOnTop() const;
    // Paints the back buffer for a paint of region: from the layer picture and the cursors
    // when only cursors moved there, else everything in the region.
    bool PaintBackBuffer(const QRegion& region, const RECT& client);
    void DrawCursors(CGdiDC& dc, const RECT& client);
    template <class F> void ForEachPaneObject(F&& f, bool withViewFrame);
    CSelection* FindSelection(const std::wstring& name) const;
    // Posts to the graph; false without one.
    bool PostToGraph(std::uint32_t message, WPARAM wParam, LPARAM lParam);
    bool PostTextToGraph(std::uint32_t message, WPARAM wParam, std::wstring text);
    LRESULT SendToGraph(std::uint32_t message, WPARAM wParam, LPARAM lParam);
    LPARAM Self() const { return reinterpret_cast<LPARAM>(this); }
    void NotifyCursorShell(unsigned eventId, int index);
    // The moving cursor: the first of cursor 1 and 2 switched on and selected, or null.
    CCursor* MovingCursor() const;
    void ShowTip(const std::wstring& text, POINT point, bool flipAtScreenEdge);
    void InvalidateLineRegion(POINT a, POINT b);
    void PickLimitingSegment(int check, CMetaSegment* segment, CMetaSegment*& kept, const RECT& client) const;
    void ClampDragDelta(int check, CMetaSegment* segment, int& d, const RECT& client) const;

    int m_paneNumber = 0;
    std::unique_ptr<CCursorPair> m_cursorPair;
    std::unique_ptr<CCursor> m_playCursor;
    int m_savedCursorSwitches = -1;
    bool m_metaSegmentsShown = true;
    std::vector<std::unique_ptr<CMetaSegment>> m_metaSegments;
    std::unique_ptr<CMetaSegment> m_viewFrame;
    std::vector<std::unique_ptr<CSelection>> m_selections;
    std::wstring m_hoverSelection;
    CSelection* m_activeSelection = nullptr;
    int m_hoverCode = 0;
    std::vector<POINT> m_polygon;
    bool m_cursorPlacement = false;
    int m_orientation = 0;
    unsigned m_mirroring = 0;
    int m_selectionMode = 0;
    std::array<int, 3> m_selectionCursors { Qt::PointingHandCursor, Qt::PointingHandCursor, Qt::ArrowCursor };
    int m_cursorOption = 0;
    bool m_paneOption = false;
    int m_keyMode = 0;
    LogFont m_paneFont {};
    bool m_spectrogramPane = false;
    bool m_waterfallPane = false;
    QImage m_backBuffer;
    // Everything under the cursors as last painted (valid once painted whole), and what asked
    // for a repaint since the last paint: cursor bands and pixels refreshed as they are, or
    // anything else.
    QImage m_layers;
    bool m_layersValid = false;
    QRegion m_cursorDirty;
    QRegion m_layersDirty;
    int m_textCellWidth = 0;
    int m_textCellHeight = 0;
    // Guards view-frame mode changes against the frame's own calls; one per pane.
    bool m_inSetMode = false;

    // Mouse and read-out state.
    int m_dragState = DRAG_NONE;
    POINT m_previousPoint {};
    POINT m_currentPoint {};
    POINT m_pressPoint {};
    bool m_cursorPlacedByClick = false;
    int m_metaHitCode = 0;
    int m_metaMouseCursor = 0;
    int m_mouseCursorCode = Qt::ArrowCursor;
    bool m_readoutEnabled = true;
    bool m_powersOfTenX = false;
    std::wstring m_readoutText;
    std::wstring m_tipText;
    std::unique_ptr<CToolTipWnd> m_toolTip;
    LogFont m_toolTipFont {};
    // The modifiers of the Qt event being handled (the keys held as the event saw them).
    Qt::KeyboardModifiers m_eventModifiers;
    bool m_haveEventModifiers = false;
};

} // namespace qor
