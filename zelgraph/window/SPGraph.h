// CSPGraph: the window of one script graph. It owns up to eight panes stacked vertically,
// each a plot area and sixteen small child windows (axis titles, tick labels, scales and
// activation strips), five graph-wide windows (title and x axis), the drawable objects shown
// in them, its named signal inputs and outputs, and its settings records. It lives on the
// user-interface thread of its display; inputs notify it with posted window messages.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>

class QImage;
class QPrinter;
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/GraphWindow.h"
#include "runtime/display/settings/GraphSettings.h"
#include "runtime/spu/SPInTarget.h"
#include "zelgraph/objects/Labelling.h"
#include "zelgraph/objects/Scale.h"
#include "zelgraph/objects/Segments.h"
#include "zelgraph/objects/Text.h"
#include "zelgraph/window/GOCursorWnd.h"
#include "zelgraph/window/GraphInputQueue.h"

namespace qor {

class CSPIn;
class CSPOut;
class CSpecDataSet;
class CSpectrogram;
class CGdiMetafile;
class CWindowMessageEvent;
class CPictureWait;
class CRequestTicket;
struct SLabelGroup;

inline constexpr int kMaxPanes = 8;

// Posted by a graph to itself when its input queue has entries to drain (no arguments).
inline constexpr std::uint32_t UWM_GRAPH_INPUTS_QUEUED = 0x10F0;

// Creation flags.
inline constexpr int GRAPH_NOT_ZOOMABLE = 0x1;
inline constexpr int GRAPH_NO_PANE_OPTION = 0x2;
inline constexpr int GRAPH_NO_COPY_PRINT = 0x4;
inline constexpr int GRAPH_NO_ACTIVATION_STRIPS = 0x8;

// The sixteen windows of a pane, in order.
enum PaneWindow : int {
    PW_Y_LEFT_TITLE,
    PW_Y_RIGHT_TITLE,
    PW_Z_LEFT_TITLE,
    PW_Z_RIGHT_TITLE,
    PW_Y_LEFT_LABELS,
    PW_Y_RIGHT_LABELS,
    PW_Z_LEFT_LABELS,
    PW_Z_RIGHT_LABELS,
    PW_X_TOP_SCALE,
    PW_X_BOTTOM_SCALE,
    PW_Y_LEFT_SCALE,
    PW_Y_RIGHT_SCALE,
    PW_Z_LEFT_SCALE,
    PW_Z_RIGHT_SCALE,
    PW_LEFT_ACTIVATE,
    PW_RIGHT_ACTIVATE,
    PW_COUNT
};
// The graph-wide windows.
enum GraphWindow : int {
    GW_TITLE,
    GW_X_TOP_TITLE,
    GW_X_BOTTOM_TITLE,
    GW_X_TOP_LABELS,
    GW_X_BOTTOM_LABELS,
    GW_COUNT
};

// Element kinds of IsElementShown.
inline constexpr int ELEMENT_TITLE = 0;
inline constexpr int ELEMENT_SCALE = 1;
inline constexpr int ELEMENT_LABELS = 2;
inline constexpr int ELEMENT_GRID = 4;

// Registers the window classes of graphs and displays: their names and icons.
struct GraphWindowClass {
    const wchar_t* name;
    int displayKind;
};
const std::vector<GraphWindowClass>& RegisterGraphWindowClasses();
// Writes the debug line and makes one attempt to raise the calling thread's priority; the
// result says the attempt was made (it is never repeated).
bool RaiseThreadPriorityForRealTimeSpectrogram();
// The icon of a display kind (our own drawing), large (32) or small (16).
QIcon DisplayClassIcon(int displayKind);

class CSPGraph : public QWidget, public CSPInWindow, public CGraphWindow {
public:
    explicit CSPGraph(int flags = 0);
    ~CSPGraph() override;

    // Window, settings with defaults, child windows, first apply pass; 1 when every child
    // window was made.
    virtual int Create(const std::wstring& name, const RECT& rect, QWidget* parent, int id);

    CSPDisplay* GetDisplay() const;
    void SetDisplay(CSPDisplay* display);
    // Any thread (CGraphWindow): the context menu leaves out "Copy/Print..." while set.
    bool SetNoCopyPrintItem(bool flag) override;

    // Inputs and outputs (names compared without regard to case; positions 1-based).
    virtual int AddInput(const std::wstring& name);
    virtual int AddInputs(int count, const std::wstring* names);
    virtual int RemoveInputAt(int position);
    virtual int RemoveInput(const std::wstring& name);
    // 0 when every input went; an input is never refused for being synchronised: it is
    // released from its producer first.
    virtual int RemoveAllInputs();
    virtual int AddOutput(const std::wstring& name);
    // 0 when there is no such output or it still has consumers.
    virtual int RemoveOutput(const std::wstring& name);
    int RemoveOutputEntry(const CSPOut* output);
    CSPIn* GetInput(int position) const;
    int GetInputCount() const { return static_cast<int>(m_inputs.size()); }
    int FindInput(const std::wstring& name) const;
    CSPOut* GetOutput(int position) const;
    int GetOutputCount() const { return static_cast<int>(m_outputs.size()); }
    int FindOutput(const std::wstring& name) const;

    // Settings.
    virtual void CreateSettings();
    virtual void SetDefaultSettings();
    virtual SSPGraphSettings* BeginSettings();
    virtual void ExchangeSettings(int flag);
    virtual void EndSettings(bool commit);
    SSPGraphSettings* GetEditableSettings();
    SSPGraphSettings* GetSettings() const { return m_settings.get(); }
    // The apply pass: carries the current settings into windows and objects (GraphApply.cpp).
    virtual void ApplySettings();
    virtual void ApplyToScale(CScale& scale);
    virtual void ApplyToLabels(CLabel& labels);
    virtual void ApplyToGrid(CGrid& grid);
    // Whether the settings' grid bits show the grid, by the side it lies on in the orientation.
    bool IsGridShown(const CGrid& grid) const;
    virtual void ApplyToSegments(CSegments& segments);
    virtual void ApplyToMarkers(CMarkers& markers);
    virtual void ApplyToPane(CGOCursorWnd& pane);
    CText& GetTitle() { return *m_title; }
    CText& GetAxisTitle(int axis) { return *m_axisTitles[axis]; }
    CScale& GetScale(int k, int pane) { return *m_scales[k][pane]; }
    CGrid& GetGrid(int k, int pane) { return *m_grids[k][pane]; }
    CLabel& GetPaneLabels(int k, int pane) { return *m_paneLabels[k][pane]; }
    CSegments& GetPaneSegments(int pane) { return *m_segments[static_cast<std::size_t>(pane)]; }
    CMarkers& GetPaneMarkers(int pane) { return *m_markers[static_cast<std::size_t>(pane)]; }
    virtual void Layout(int flag);

    // Output (GraphOutput.cpp). The graph rendered into a target rectangle of any context in
    // colour mode 0 (screen) or 1 (print); a recorded picture of a rectangle of the graph
    // (null for an empty one); an image file of such a rectangle (option nonzero: raster by
    // the extension; ".emf" a metafile and ".pdf" the printed page whatever the option),
    // nonzero only when the file was written, else reason (when given) says why; a printed
    // page with header.
    void RenderToDC(CGdiDC& dc, const RECT& target, int colorMode) const;
    std::unique_ptr<CGdiMetafile> CreateMetafile(
        int colorMode, int left, int top, int right, int bottom) const;
    int SaveImage(const std::wstring& fileName, int colorMode, int option, int left, int top, int right,
        int bottom, std::wstring* reason = nullptr);
    // The whole graph onto the clipboard as an enhanced metafile and a PNG image drawn at its
    // own pixels; false when the graph is empty or the clipboard refused it.
    bool CopyToClipboard(int colorMode) const;
    // GUI thread: whether the functions of every pane shown are ready to be drawn for output
    // (CGOCursorWnd::PrepareOutput), queueing what is missing; never waits for a worker.
    bool PrepareOutput();
    bool Print(QPrinter& printer, int colorMode);
    // GUI thread: the context menu's "Copy/Print..." command (GraphCopyPrintCommand.cpp).
    void OnCopyPrintCommand();

    // Moves the cursors of a plot area to the next (previous) indexed data set shown in its
    // pane, wrapping around (GraphCursorOps.cpp).
    void NextFunction(CGOCursorWnd* plotArea) { StepFunction(plotArea, 1); }
    void PreviousFunction(CGOCursorWnd* plotArea) { StepFunction(plotArea, -1); }
    // Cursor n (1 or 2) of every pane with a window to the data position; mode 1 also
    // selects that cursor, any other mode but 0 deselects it. True when a cursor moved or a
    // selection changed (GraphCursorOps.cpp).
    bool SetCursorPosition(int n, double x, double y, int mode);
    // The cursor state of a pane's pair on the "Cursors" output (20 values); the pair's
    // pending event is read and reset. Nothing while the output is synchronised.
    void UpdateCursorOutput(CCursorPair& pair);
    // The play cursor of every pane with a window in the mask (−1 all) to the data position,
    // shown; its y is the middle of the pane's y view unless the settings let it follow y.
    // A play cursor already at that pixel stays as it is.
    void SetPlayCursor(double x, double y, int paneMask);
    void HidePlayCursor();
    // The x, y and z views into the current settings (only the any-change bit is raised, so
    // later apply passes keep the view the user chose).
    void SetViews(double xMin, double xMax, double yMin, double yMax, double zMin, double zMax);
    // The scale, z label and z title windows of a pane (index, −1 every pane of the mask)
    // repaint.
    void RefreshPaneScales(int index);

    // Script items of the context menu: "*" a separator, ">title" opens a submenu, "<" closes
    // it, any other text an item. Items are numbered from 0 counting items only.
    struct SMenuItemInfo {
        std::wstring text;
        int enabled = 1;
        int checked = 0;
    };
    // Replaces the items (none for null), each enabled and unchecked.
    void SetPopupItems(const std::vector<std::wstring>* texts);
    // Item number's states, −1 keeping one; a number past the last item changes nothing.
    void SetPopupItemState(int number, int enabled, int checked);
    const std::vector<SMenuItemInfo>& GetPopupItems() const { return m_popupItems; }
    // The script items of the context menu, a separator and "Copy/Print..." (unless that is
    // left out), shown at a global position without waiting for the choice; a chosen item
    // becomes the script's CMITEM event with its number. The menu shown last, or null.
    void ShowContextMenu(const QPoint& globalPosition);
    QMenu* GetContextMenu() const { return m_contextMenu.data(); }
    // While redraw is suspended (UWM_GRAPH_SUSPEND_REDRAW) the graph's windows do not paint.
    bool IsRedrawEnabled() const { return m_redrawEnabled; }

    // The data set the cursors of a pane (0-based index) are bound to, or null.
    CDataSet* GetBoundDataSet(int index) const
    {
        return index >= 0 && index < kMaxPanes ? m_boundDataSets[static_cast<std::size_t>(index)] : nullptr;
    }

    // Functions and data sets (GraphFunctions.cpp). A creator whose classes are not installed
    // adds nothing.
    void CreateFunctionOfType(int type, const std::wstring& name, CSPIn* first, CSPIn* second);
    void CreateXYFunction(const std::wstring& name, CSPIn* x, CSPIn* y)
    {
        CreateFunctionOfType(kFunctionXY, name, x, y);
    }
    void CreateParamFunction(const std::wstring& name, CSPIn* input)
    {
        CreateFunctionOfType(kFunctionParam, name, input, nullptr);
    }
    void CreateSpectrogram(const std::wstring& name, CSPIn* a, CSPIn* b)
    {
        CreateFunctionOfType(kFunctionSpectrogram, name, a, b);
    }
    void CreateWaveFunction(const std::wstring& name, CSPIn* input)
    {
        CreateFunctionOfType(kFunctionWave, name, input, nullptr);
    }
    void CreateScatterFunction(const std::wstring& name, CSPIn* x, CSPIn* y)
    {
        CreateFunctionOfType(kFunctionScatter, name, x, y);
    }
    void CreateWaterfall(const std::wstring& name, CSPIn* a, CSPIn* b)
    {
        CreateFunctionOfType(kFunctionWaterfall, name, a, b);
    }
    void MapInputToDataSet(CSPIn* input, CDataSet* dataSet);
    void UnmapDataSet(CDataSet* dataSet);
    void InitFunctionView(CFunction& function);
    void RemoveFunction(const std::wstring& name);
    int FindDataSetIndex(const CDataSet* dataSet) const;
    CFunction* FindFunction(const std::wstring& name) const;
    CDataSet* FindDataSet(const std::wstring& name) const;
    int GetFunctionCount() const { return static_cast<int>(m_functions.size()); }
    // The data sets an input feeds (empty when none).
    std::vector<CDataSet*> GetMappedDataSets(const CSPIn* input) const;

    // Selections across panes: a selection belongs to pane number p when bit p − 1 of its
    // pane mask is set. A record goes to every pane that holds its selection, so a mask that
    // leaves a pane out hides the selection there; only the panes of the mask make it anew.
    void SetSelectionInPanes(const SSPSelectionSettings& settings);
    bool ListSelections(CShellTable* table) const;

    // Meta segments (GraphPaneEvents.cpp): one record per name, each with its own pane mask.
    // A record of a known name is assigned from the new one and takes its pane mask (panes
    // that left the mask drop the segment); every pane in use and in the mask creates or
    // updates its segment.
    void SetMetaSegment(const SMetaSegmentInfo& record);
    int GetMetaSegmentCount() const { return static_cast<int>(m_metaSegments.size()); }
    const SMetaSegmentInfo* GetMetaSegmentRecord(int index) const
    {
        return index >= 0 && index < GetMetaSegmentCount()
            ? m_metaSegments[static_cast<std::size_t>(index)].get()
            : nullptr;
    }
    // The 0-based position of a record in the list, −1 when there is none of that name.
    int FindMetaSegmentIndex(const std::wstring& id) const;

    // Keys (GraphPaneEvents.cpp). A key the panes passed on becomes the script's KEY event
    // (key code, + 0x10000 with Ctrl, + 0x20000 with Shift) for the keys scripts see, and for
    // any key with Ctrl; true when the key was taken (the graph's display has a shell).
    bool OnKeyDown(int key, Qt::KeyboardModifiers held);
    // Ctrl going down (lParam not negative) or up, for every pane in the pane mask.
    void OnModifierKey(int key, LPARAM lParam);

    // Active pane (0-based index, −1 none); any thread may read it.
    int GetActivePane() const override { return m_activePane; }
    void SetActivePane(int index);
    void ActivateFirstPane();
    void ActivateLastPane();
    void ActivateNextPane();
    void ActivatePreviousPane();
    void DeactivatePanes() { SetActivePane(-1); }
    int GetStripWidth() const { return m_stripWidth; }

    static int RotatePosition(int orientation, int code);
    bool IsElementShown(int kind, int code) const;

    bool CreateChildWindows();
    void DestroyChildWindows();
    bool AreChildWindowsCreated() const { return m_childrenCreated; }
    bool SetLabelWidthGroup(int key);
    void Redraw(bool erase);
    // Lays out again the graphs of this graph's window that share label widths, after the
    // texts this graph gave its group changed.
    void RelayoutLabelGroup();

    CGOCursorWnd* GetPlotArea(int index) const { return m_plotAreas[index].get(); }
    CGOWnd* GetPaneWindow(PaneWindow kind, int index) const { return m_paneWindows[kind][index].get(); }
    CGOWnd* GetGraphWindow(GraphWindow kind) const { return m_graphWindows[kind].get(); }
    bool IsZoomable() const { return m_zoomable; }

    // CSPInWindow.
    bool IsWindowAlive() const override { return m_created; }
    // The producer's thread: an input's transfer and data notifications join the input
    // queue (a synchronised value as a copy, its producer released at once); the first entry
    // of an empty queue wakes the graph. Other messages are posted to the graph.
    bool PostInputMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam) override;
    // The queue between the producers and the graph's thread.
    const CGraphInputQueue& GetInputQueue() const { return m_inputQueue; }
    // CGraphWindow, any thread: queues a request of a shell for the graph's handler; false,
    // with the request answered 0, when the window is gone. Requests without a handler here
    // are answered "not supported".
    bool PostRequest(unsigned message, SGuiRequest& request) override;
    int GetCreateOption() const { return m_createOption; }
    // The key by which the shell knows the graph as the sender of its events: its item
    // object (the GRAPH item's), not the widget.
    const void* EventSender() const
    {
        return static_cast<const CItemObject*>(static_cast<const CGraphWindow*>(this));
    }

protected:
    bool event(QEvent* event) override;
    // A created graph with settings lays its windows out again for the new size (flag 1).
    void resizeEvent(QResizeEvent* event) override;
    // The input path (GraphInputs.cpp). UWM_INPUT_TRANSFER, UWM_INPUT_DATA (from one of the
    // graph's inputs), UWM_INPUT_ACTIVATE and the graph's own UWM_GRAPH_DATA_DRAWN and
    // UWM_GRAPH_INPUTS_QUEUED; false for other messages.
    bool OnInputMessage(CWindowMessageEvent& event);
    // Handles the queued entries in order for up to one frame interval, then lets the
    // repaint in and goes on with a new post while entries remain.
    void DrainInputQueue();
    // A producer starts (begin) or stops: the fed data sets switch to writing and prepare
    // by their function's record, or switch to reading, repaint and report DATASETLOADED.
    virtual void OnInputTransfer(CSPIn* input, bool begin);
    // The spectrogram of a data set when the input is its spectrum input, else null.
    CSpectrogram* SpectrogramFedBy(CSPIn* input, CDataSet& dataSet, const SSPFunctionParams& params) const;
    // New data at the input (wParam the input): appended to every data set it feeds, then
    // released for its producer. Nothing, and no release, once the input is disconnected.
    virtual void OnInputData(CSPIn* input, WPARAM wParam, LPARAM lParam);
    // A copy of a synchronised value of the input (its producer has gone on): appended to
    // every data set the input feeds.
    void OnInputValue(CSPIn* input, const CSPData& value);
    // A spectrogram's spectrum input begins or ends a transfer (GraphSpectrogram.cpp).
    void OnSpectrogramTransfer(
        CSpectrogram& spectrogram, const CSpecDataSet& spectra, const SSPFunctionParams& params, bool begin);
    // A waterfall's spectrum input begins or ends a transfer (GraphWaterfall.cpp).
    void OnWaterfallTransfer(CSPIn* input, CDataSet& dataSet, const SSPFunctionParams& params, bool begin);
    // The output's synchronised mode, switched on the graph's thread; its result.
    bool OnInputActivate(bool on, CSPOut* output);
    // The messages of the panes the graph acts on; false for others.
    bool OnPaneMessage(const Message& message);
    // A request of a shell: its handler, then the signal (GraphRequests.cpp).
    void OnRequest(unsigned message, CRequestTicket& ticket);
    // A request that draws the picture is kept while its images are not made; true when it
    // was kept (GraphRequests.cpp).
    bool KeepUntilPictureReady(Message& message);
    // The context menu at the mouse, or at the centre of the graph when the keyboard asks.
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A click on the graph (or one of its windows other than the plot areas) activates the
    // active pane again, pane 0 when there is none, and tells the display.
    void mousePressEvent(QMouseEvent* event) override;
    // The focus coming to the graph activates the active pane again (which takes it) and
    // tells the script with RESTORE.
    void focusInEvent(QFocusEvent* event) override;
    // The mouse coming over the graph lets every pane choose its mouse cursor again.
    void enterEvent(QEnterEvent* event) override;
    // The background in the settings' graph colour (black without settings).
    void paintEvent(QPaintEvent* event) override;
    // Keys on the graph itself: KEY for the keys above and, for a printable character, the
    // second KEY event with the character.
    void keyPressEvent(QKeyEvent* event) override;
    // The wheel (also over a pane, which passes it on) is WHEEL: the delta in the high word,
    // the MK_ key flags in the low word.
    void wheelEvent(QWheelEvent* event) override;
    // The keyboard modifiers held now (keys posted without their modifiers).
    virtual Qt::KeyboardModifiers HeldModifiers() const;

private:
    void RunCopyPrintCommand();
    friend struct SGraphRequests;
    // A click, from the graph or one of its windows: see mousePressEvent.
    void ReactivatePane();
    struct NamedInput {
        std::wstring name;
        std::unique_ptr<CSPIn> port;
    };
    struct NamedOutput {
        std::wstring name;
        std::unique_ptr<CSPOut> port;
    };
    // Coupled cursors: the other panes' cursors follow the x of the pane's cursors (0-based).
    void CoupleCursors(int pane);
    // The view frame of a pane (1-based number) becomes the graph's x and y view, in its record
    // and in every pane; false for a number that names no pane of the graph.
    bool ApplyViewFrame(int paneNumber);
    // Selection messages of the pane with that 1-based number (GraphPaneEvents.cpp).
    void OnSelectionMessage(std::uint32_t message, int paneNumber, const std::wstring& text);
    // Meta-segment messages; the segment is looked up among the panes' segments, so a
    // segment deleted while its message was queued is never touched.
    void OnMetaSegmentMessage(std::uint32_t message, LPARAM segment);
    CMetaSegment* FindPaneMetaSegment(LPARAM segment) const;
    // Activates or deactivates the record at index in every pane in use and in its mask and
    // tells the shell MSSELECT or MSDESELECT; nothing when it already is so.
    void SetMetaSegmentActive(std::size_t index, bool active);
    // An event for the shell of the graph's display, the graph as sender; 0 without one.
    int NotifyShell(unsigned eventId, long value, std::unique_ptr<std::wstring> text = nullptr) const;
    bool PaneInUse(int index) const
    {
        return PaneInMask(index) && m_plotAreas[static_cast<std::size_t>(index)]->IsWindow();
    }
    int RemoveInputEntry(std::size_t index);
    bool IsOwnInput(const CSPIn* input) const;
    // The appends of one value (the copy, or for null the value at the input) to the data
    // sets the input feeds, with the repaints they ask for. A value written unsynchronised
    // (alone: a VALUE item's, a graph output's) comes with no transfer around it, so there is
    // no end of one to wait for: it is drawn at once.
    void FeedDataSets(CSPIn* input, const CSPData* copy, bool alone);
    int RemoveOutputEntry(std::size_t index);
    bool PaneInMask(int index) const;
    int ElementMask(int kind, int code) const;
    void ColorStrips();
    // The range pair when the overview flag is set, else the view pair, of axis 0 x, 1 y, 2 z.
    void ShownPair(int axis, double& minimum, double& maximum) const;
    void SetObjectRotation(CGraphObject& object) const;
    void SetObjectView(CCoordinateObject& object, int axes) const;

    std::wstring m_name;
    mutable std::mutex m_lock; // the display pointer
    CSPDisplay* m_display = nullptr;
    std::vector<NamedInput> m_inputs;
    CGraphInputQueue m_inputQueue;
    std::vector<NamedOutput> m_outputs;
    int m_createOption = 0;
    std::unique_ptr<SSPGraphSettings> m_editable;
    // The edit record after its commit, taken again by the next edit.
    std::unique_ptr<SSPGraphSettings> m_spareEdit;
    std::unique_ptr<SSPGraphSettings> m_settings;
    std::atomic<bool> m_noCopyPrint = false;
    std::atomic<int> m_activePane = -1;
    int m_stripsShown = 1;
    int m_stripWidth = 2;
    COLORREF m_activationColor = 0x0000FF;
    bool m_childrenCreated = false;
    int m_createdMask = 0;
    bool m_created = false;
    bool m_zoomable = true;
    bool m_redrawEnabled = true;
    bool m_paneOption = true;
    int m_labelWidthGroup = -1;
    // The texts this graph keeps in a label-width group changed since the last layout.
    bool m_labelGroupChanged = false;

    std::array<std::unique_ptr<CGOCursorWnd>, kMaxPanes> m_plotAreas;
    std::array<std::array<std::unique_ptr<CGOWnd>, kMaxPanes>, PW_COUNT> m_paneWindows;
    std::array<std::unique_ptr<CGOWnd>, GW_COUNT> m_graphWindows;

    std::unique_ptr<CText> m_title;
    std::array<std::unique_ptr<CText>, 3> m_axisTitles;
    std::array<std::array<std::unique_ptr<CLabel>, kMaxPanes>, 4> m_paneLabels;
    std::array<std::array<std::unique_ptr<CScale>, kMaxPanes>, 6> m_scales;
    std::array<std::array<std::unique_ptr<CGrid>, kMaxPanes>, 2> m_grids;
    std::array<std::unique_ptr<CSegments>, kMaxPanes> m_segments;
    std::array<std::unique_ptr<CMarkers>, kMaxPanes> m_markers;
    std::array<std::unique_ptr<CLabel>, 2> m_xLabels;
    std::vector<std::unique_ptr<SMetaSegmentInfo>> m_metaSegments;
    std::vector<std::unique_ptr<CDataSet>> m_dataSets;
    std::vector<std::pair<CSPIn*, std::vector<CDataSet*>>> m_inputMap;
    std::vector<std::unique_ptr<CFunction>> m_functions;
    bool m_priorityRaised = false;
    void ApplyFunctions();
    // The type-dependent handoff of one function record to its function and data set.
    void ApplyFunctionParams(SSPFunctionParams& p, CFunction& function, CDataSet* dataSet, bool changed);
    void BindCursors();
    void StepFunction(CGOCursorWnd* plotArea, int step);
    std::array<CDataSet*, kMaxPanes> m_boundDataSets {};
    std::vector<SMenuItemInfo> m_popupItems;
    QPointer<QMenu> m_contextMenu;
    void RenderChild(CGOWnd* child, CGdiDC& dc, const RECT& target, int colorMode) const;

    // The layout pass (GraphLayout.cpp): cells in client pixels, [PW_COUNT] the plot area.
    struct LayoutMetrics;
    struct LayoutCells {
        std::array<std::array<RECT, PW_COUNT + 1>, kMaxPanes> pane {};
        std::array<RECT, GW_COUNT> graph {};
    };
    void MeasureLayout(LayoutMetrics& metrics) const;
    void SetLayoutVisibility();
    void ComputeFlatCells(const LayoutMetrics& metrics, const RECT& client, LayoutCells& cells) const;
    void ComputeWaterfallCells(const LayoutMetrics& metrics, const RECT& client, LayoutCells& cells) const;

    // Requests that draw the picture, kept until its images are made.
    std::unique_ptr<CPictureWait> m_pictureWait;
};

// Replays a picture into an image file of the rectangle's size, the format by the file's
// extension; 0 on success, 1 on failure with the reason in reason when given (a bitmap that
// cannot be made is also reported to the user). A raster flag of 0, or the extension ".emf",
// asks for the vector format.
int SaveMetafileAsImage(const CGdiMetafile& metafile, const std::wstring& fileName, int raster,
    const RECT& rect, std::wstring* reason = nullptr);
// Renders a picture laid out in a frame of frame's size (ten logical units per pixel, target
// (0, 0, 10 cx, 10 cy)) straight into a new image of width x height pixels, drawn at the
// image's own pixels; a null image when it cannot be made.
QImage RenderFrameImage(
    SIZE frame, int width, int height, const std::function<void(CGdiDC&, const RECT&)>& render);
// Renders a picture laid out in a frame of frame's size (RenderFrameImage) into an image of
// the rectangle's size and writes it in the format of the file's extension; 0 on success, 1
// on failure with the reason in reason when given (a bitmap that cannot be made is also
// reported to the user).
int SaveRenderedImage(SIZE frame, const RECT& rect, const std::wstring& fileName,
    const std::function<void(CGdiDC&, const RECT&)>& render, std::wstring* reason = nullptr);
// The image option a file name's extension chooses in the Copy/Print dialog's save: emf 0,
// bmp 1, png 2, jpg 3, gif 4 (case ignored); 1 for any other, a raster image in the format the
// extension names.
int ImageOptionOfFileName(const std::wstring& fileName);
// A picture replayed at width × height pixels as the bytes of an enhanced metafile (described
// "QOr", "Graphics Export") or as an image (null when it cannot be made).
QByteArray MetafileToEmf(const CGdiMetafile& metafile, int width, int height);
QImage MetafileToImage(const CGdiMetafile& metafile, int width, int height);
// The largest width and height of the texts stored under a position code by all graphs of a
// label-width group, measured with the context's font; 0 and 0 when there are none.
SIZE MeasureLabelGroupWidth(const SLabelGroup& group, int code, CGdiDC& dc);
// The page header of a printout: logo, title and a rule at the setup's header height.
void PrintPageHeader(CGdiDC& dc, const QPrinter& printer, const std::wstring& title);

} // namespace qor
