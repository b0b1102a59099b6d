// CGOCursorWnd: the plot area of one pane. A graph object window that also carries the pane's
// ranges and views, and owns the pane's interactive objects: cursor pair and play cursor (when
// the cursor classes are installed), selections, meta segments and the view frame (a meta
// segment marking the view while the pane shows its whole range). It paints them in a fixed
// order over a back buffer kept until the next resize. Used on the display's thread only.
#pragma once

#include <array>
#include <QImage>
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
inline constexpr int kFunctionIncomplete = 1;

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

    virtual void GetViewFrame(double& xMin, double& xMax, double& yMin, double& yMax, double& zMin, double& zMax);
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
    CCursor* GetPlayCursor() const { return m_playCursor.get(); }
    // The points of a polygon selection being drawn (drawn inverted over the plot).
    std::vector<POINT>& PolygonPoints() { return m_polygon; }

    void Render(CGdiDC& dc, const RECT& rect, int colorMode) override;
    // Whether the back buffer exists (kept between paints until a resize).
    bool HasBackBuffer() const { return !m_backBuffer.isNull(); }

protected:
    // The keyboard modifiers held now.
    virtual Qt::KeyboardModifiers HeldModifiers() const;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Objects, meta segments, selections and cursors into dc; false when an object's drawing
    // is not complete yet.
    bool PaintLayers(CGdiDC& dc, const RECT& client, const RECT& clip);
    void DrawCursors(CGdiDC& dc, const RECT& client);
    template <class F>
    void ForEachPaneObject(F&& f, bool withViewFrame);
    CSelection* FindSelection(const std::wstring& name) const;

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
    std::array<int, 3> m_selectionCursors {Qt::PointingHandCursor, Qt::PointingHandCursor, Qt::ArrowCursor};
    int m_cursorOption = 0;
    bool m_paneOption = false;
    int m_keyMode = 0;
    LogFont m_paneFont {};
    bool m_spectrogramPane = false;
    bool m_waterfallPane = false;
    QImage m_backBuffer;
    int m_textCellWidth = 0;
    int m_textCellHeight = 0;
    // Guards view-frame mode changes against the frame's own calls; one per pane.
    bool m_inSetMode = false;
};

} // namespace qor
