/*
 * Builds a graph window with its panes, keeps its settings and hands on what arrives at it. The
 * constructor makes the window and drawable objects and links them; Create then makes the
 * settings, the child windows, an apply pass and a first layout, in that order, because the
 * children read their colours and the pane mask from the settings. A change of settings is made in
 * an edit record: BeginSettings fills it from the current settings, and EndSettings(true) copies
 * it back, applies it, then lays out and repaints where the changes ask for it. Notifications and
 * shell requests come in as window messages, which event() shares out among the handlers. The pane
 * mask in m_settings decides which of the eight panes take part.
 */
#include "zelgraph/window/SPGraph.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <algorithm>
#include <cwctype>
#include <new>
#include <unordered_set>
#include <utility>

#include "base/shell/ShellMessages.h"
#include "runtime/display/DisplayServices.h"
#include "runtime/display/GuiRequest.h"
#include "runtime/spu/SPIn.h"
#include "runtime/spu/SPOut.h"
#include "zelgraph/display/SPDisplayFrame.h"
#include "zelgraph/window/PictureWait.h"
#include "zelgraph/window/RequestTicket.h"

namespace qor {

namespace {
// A placeholder rectangle for child windows at creation; their real places come from Layout.
constexpr RECT kCreateRect { 10, 10, 20, 20 };
constexpr unsigned kAllFlags = GOWND_NO_BUFFER | GOWND_NO_ERASE | GOWND_TRANSPARENT;
// The label sides of the pane label objects and the sides of the six scales.
constexpr int kLabelSides[4] = { 2, 8, 16, 32 };
// Runs parallel to kLabelSides: entry k of both describes the label object m_paneLabels[k], so the
// two tables must change together.
constexpr PaneWindow kLabelWindows[4]
    = { PW_Y_LEFT_LABELS, PW_Y_RIGHT_LABELS, PW_Z_LEFT_LABELS, PW_Z_RIGHT_LABELS };
// Scale k draws for side kScaleSides[k] in window kScaleWindows[k], so k = 2 is side 1 in the top
// x window. The first index of m_scales follows this order too, which differs from the order of
// the PaneWindow values.
constexpr int kScaleSides[6] = { 2, 8, 1, 4, 16, 32 };
constexpr PaneWindow kScaleWindows[6] = { PW_Y_LEFT_SCALE, PW_Y_RIGHT_SCALE, PW_X_TOP_SCALE,
    PW_X_BOTTOM_SCALE, PW_Z_LEFT_SCALE, PW_Z_RIGHT_SCALE };
// The tick step 0.2 as the labelling objects keep it (single precision, widened).
const double kTickStep = static_cast<double>(0.2f);

// One row per PaneWindow value. The rows are found by index, so a value added to the enum needs
// its row at the same place.
struct PaneWindowSpec {
    // Holds one %d, which PaneName fills with the 1-based pane number.
    const wchar_t* format;
    unsigned flags;
};
// Names and drawing flags of the pane windows, indexed by PaneWindow.
constexpr PaneWindowSpec kPaneWindowSpecs[PW_COUNT] = {
    { L"y left title %d", 0 },
    { L"y right title %d", 0 },
    { L"z left title %d", kAllFlags },
    { L"z right title %d", kAllFlags },
    { L"y left labels %d", 0 },
    { L"y right labels %d", 0 },
    { L"z left labels %d", kAllFlags },
    { L"z right labels %d", kAllFlags },
    { L"x top scale %d", kAllFlags },
    { L"x bottom scale %d", kAllFlags },
    { L"y left scale %d", kAllFlags },
    { L"y right scale %d", kAllFlags },
    { L"z left scale %d", kAllFlags },
    { L"z right scale %d", kAllFlags },
    { L"left activate %d", 0 },
    { L"right activate %d", 0 },
};
// Creation order of the pane windows after the plot area.
constexpr PaneWindow kPaneCreationOrder[]
    = { PW_Y_LEFT_TITLE, PW_Y_RIGHT_TITLE, PW_Z_LEFT_TITLE, PW_Z_RIGHT_TITLE, PW_Z_LEFT_LABELS,
          PW_Y_LEFT_LABELS, PW_Y_RIGHT_LABELS, PW_Z_RIGHT_LABELS, PW_LEFT_ACTIVATE, PW_RIGHT_ACTIVATE,
          PW_Y_LEFT_SCALE, PW_Y_RIGHT_SCALE, PW_X_TOP_SCALE, PW_X_BOTTOM_SCALE };
// Indexed by GraphWindow, so the names must keep the order of that enum.
constexpr const wchar_t* kGraphWindowNames[GW_COUNT]
    = { L"title", L"x top title", L"x bottom title", L"x top labels", L"x bottom labels" };

// One quarter turn: map[k] is the side code that takes the place of the k-th of the codes 1, 2, 4
// and 8.
struct RotationRow {
    int angle;
    int map[4]; // codes 1, 2, 4, 8
};
// At 90 degrees code 1 becomes 8, 2 becomes 1, 4 becomes 2 and 8 becomes 4. The 270 row is the
// inverse of the 90 row (8 back to 1, and so on), and 180 swaps 1 with 4 and 2 with 8; an edit to
// one row must keep these relations.
constexpr RotationRow kRotations[]
    = { { 0, { 1, 2, 4, 8 } }, { 90, { 8, 1, 2, 4 } }, { 180, { 4, 8, 1, 2 } }, { 270, { 2, 4, 8, 1 } } };

// The sizes are compared first because this form of std::equal reads as many characters from b as
// a has. Folding goes character by character with towlower, which follows the C locale in force.
bool SameNoCase(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
        return std::towlower(x) == std::towlower(y);
    });
}

// The key under which SameNoCase finds a name alike.
std::wstring FoldedName(const std::wstring& name)
{
    // AddInputs relies on this using the same towlower folding as SameNoCase. If the two differed,
    // its set would accept names that FindInput takes for equal, or refuse names it tells apart.
    std::wstring folded(name.size(), L'\0');
    std::transform(name.begin(), name.end(), folded.begin(),
        [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return folded;
}

// The text with its terminator must fit into 64 characters. For example, the format "y left scale
// %d" with number 3 gives "y left scale 3".
std::wstring PaneName(const wchar_t* format, int number)
{
    wchar_t buffer[64];
    std::swprintf(buffer, 64, format, number);
    return buffer;
}

LogFont GraphFont()
{
    return DefaultGraphFont();
}
} // namespace

// ---- window classes ------------------------------------------------------------------------

const std::vector<GraphWindowClass>& RegisterGraphWindowClasses()
{
    // Built on the first call and shared by later ones, so the returned reference stays valid.
    // Kinds 0 to 5 match the six colours of DisplayClassIcon; −1 stands for no display kind.
    static const std::vector<GraphWindowClass> classes
        = { { L"GOWnd", -1 }, { L"defaultDisplay", 0 }, { L"qorDisplay", 1 }, { L"fileDisplay", 2 },
              { L"segmentDisplay", 3 }, { L"datasetDisplay", 4 }, { L"viewerDisplay", 5 } };
    return classes;
}

// Draws the same picture at 16 and 32 pixels, with its points derived from the size. At 16 the
// stroke runs from (2, 13) up to (8, 3) and down to (13, 11).
QIcon DisplayClassIcon(int displayKind)
{
    // One colour per display kind, with the kind's number drawn on it.
    static const QColor kColors[6]
        = { QColor(0x30, 0x60, 0xA0), QColor(0x20, 0x80, 0x40), QColor(0x90, 0x60, 0x20),
              QColor(0x80, 0x30, 0x80), QColor(0x20, 0x70, 0x80), QColor(0x60, 0x60, 0x60) };
    QIcon icon;
    for (int size : { 16, 32 }) {
        QPixmap pixmap(size, size);
        // The clamp keeps the index inside the table: kind −1 gets the first colour and kind 9 the
        // last.
        pixmap.fill(kColors[std::clamp(displayKind, 0, 5)]);
        QPainter painter(&pixmap);
        painter.setPen(Qt::white);
        // An outline of a one-pixel pen covers one pixel more than the given width, so size − 1
        // keeps the right and bottom edges inside the pixmap.
        painter.drawRect(0, 0, size - 1, size - 1);
        painter.drawLine(2, size - 3, size / 2, 3);
        painter.drawLine(size / 2, 3, size - 3, size - 5);
        icon.addPixmap(pixmap);
    }
    return icon;
}

// ---- construction ---------------------------------------------------------------------------

CSPGraph::CSPGraph(int flags)
    : m_noCopyPrint((flags & GRAPH_NO_COPY_PRINT) != 0)
    , m_stripsShown((flags & GRAPH_NO_ACTIVATION_STRIPS) ? 0 : 1)
    , m_zoomable((flags & GRAPH_NOT_ZOOMABLE) == 0)
    , m_paneOption((flags & GRAPH_NO_PANE_OPTION) == 0)
{
    // Without activation strips their width is 0, so GetStripWidth can be used without asking
    // whether they exist.
    m_stripWidth = m_stripsShown ? 2 : 0;
    // The first function tells the wait when it may end: the pictures are ready, or the display is
    // closing and there is no point in waiting on. The second hands a kept message to OnRequest,
    // the same handler event() uses for a request that need not wait.
    m_pictureWait = std::make_unique<CPictureWait>(
        *this, [this] { return IsDisplayClosing(GetDisplay()) || PrepareOutput(); },
        [this](Message& message) {
            if (CRequestTicket* ticket = CRequestTicket::Of(message))
                OnRequest(message.message, *ticket);
        });
    RegisterMessageWindow(this);
    // AddOutput appends, so back() is the new port. Its 20 values start as zeros, which gives a
    // reader a full vector before a cursor has moved.
    if (AddOutput(L"Cursors")) {
        if (CSPData* value = m_outputs.back().port->Lock()) {
            value->SetVectorFilled(20, 0.0);
            m_outputs.back().port->Unlock(false);
        }
    }
    for (int i = 0; i < kMaxPanes; ++i) {
        // The panes know their graph: through it they tell the script about the cursors.
        m_plotAreas[i] = std::make_unique<CGOCursorWnd>(this, m_zoomable, m_paneOption);
        // Panes are indexed from 0 in the arrays but numbered from 1 in names and messages;
        // ApplyViewFrame takes the number and subtracts 1 again.
        m_plotAreas[i]->SetPaneNumber(i + 1);
        for (auto& windows : m_paneWindows)
            windows[i] = std::make_unique<CGOWnd>(this);
    }
    for (auto& window : m_graphWindows)
        window = std::make_unique<CGOWnd>(nullptr);

    const LogFont font = GraphFont();
    m_title = std::make_unique<CText>(font, 0xFFFFFF, 0);
    m_title->SetText(L"sample title\r\nline 2");
    m_title->SetPlacement(20);
    m_graphWindows[GW_TITLE]->AddObject(m_title.get(), true);
    const wchar_t* titles[3] = { L"sample x title", L"sample y title", L"sample z title" };
    const int titleFlags[3] = { 16, 1, 0 };
    // There is one text object per axis, not one per window. The x title is added to the top and
    // bottom windows and the y and z titles to the windows of all eight panes, so a change of text
    // or font reaches every place at once.
    for (int a = 0; a < 3; ++a) {
        m_axisTitles[a] = std::make_unique<CText>(font, 0xFFFFFF, 0);
        m_axisTitles[a]->SetText(titles[a]);
        m_axisTitles[a]->SetPlacement(titleFlags[a]);
    }
    m_graphWindows[GW_X_TOP_TITLE]->AddObject(m_axisTitles[0].get(), true);
    m_graphWindows[GW_X_BOTTOM_TITLE]->AddObject(m_axisTitles[0].get(), true);
    for (int i = 0; i < kMaxPanes; ++i) {
        m_paneWindows[PW_Y_LEFT_TITLE][i]->AddObject(m_axisTitles[1].get(), true);
        m_paneWindows[PW_Y_RIGHT_TITLE][i]->AddObject(m_axisTitles[1].get(), true);
        m_paneWindows[PW_Z_LEFT_TITLE][i]->AddObject(m_axisTitles[2].get(), true);
        m_paneWindows[PW_Z_RIGHT_TITLE][i]->AddObject(m_axisTitles[2].get(), true);
        for (int k = 0; k < 4; ++k) {
            m_paneLabels[k][i]
                = std::make_unique<CLabel>(-1, 1, -1, kTickStep, font, 0xFFFFFF, 0, kLabelSides[k], L"");
            m_paneWindows[kLabelWindows[k]][i]->AddObject(m_paneLabels[k][i].get(), true);
        }
        for (int k = 0; k < 6; ++k) {
            m_scales[k][i] = std::make_unique<CScale>(
                -1, 1, -1, kTickStep, 2, kScaleSides[k], PS_SOLID, 0, 0xFFFFFF, 0, 5, 2);
            m_paneWindows[kScaleWindows[k]][i]->AddObject(m_scales[k][i].get(), true);
        }
        CGOCursorWnd& plot = *m_plotAreas[i];
        m_grids[0][i] = std::make_unique<CGrid>(-1, 1, -1, kTickStep, 4, PS_SOLID, 0, 0, 0, 0);
        m_grids[1][i] = std::make_unique<CGrid>(-1, 1, -1, kTickStep, 2, PS_SOLID, 0, 0, 0, 0);
        plot.AddObject(m_grids[0][i].get(), true);
        plot.AddObject(m_grids[1][i].get(), true);
        m_segments[i] = std::make_unique<CSegments>(-1, 1, -1, 1, font, 0x0000FF, 0, m_zoomable, 20);
        m_markers[i] = std::make_unique<CMarkers>(-1, 1, -1, 1, font, 0x0000FF, 0, m_zoomable, 10);
        plot.AddObject(m_segments[i].get(), true);
        plot.AddObject(m_markers[i].get(), true);
    }
    // Entry 0 is the top side with code 1 and entry 1 the bottom side with code 4, the two codes
    // ElementMask counts as the x axis.
    for (int k = 0; k < 2; ++k) {
        m_xLabels[k] = std::make_unique<CLabel>(-1, 1, -1, kTickStep, font, 0xFFFFFF, 0, k == 0 ? 1 : 4, L"");
        m_graphWindows[k == 0 ? GW_X_TOP_LABELS : GW_X_BOTTOM_LABELS]->AddObject(m_xLabels[k].get(), true);
    }
}

CSPGraph::~CSPGraph()
{
    // Comes first, so that the window is out of the message registry before the ports, windows and
    // objects its handlers use are taken down.
    UnregisterMessageWindow(this);
    // Outputs: their consumers are disconnected as each port goes.
    while (!m_outputs.empty())
        RemoveOutputEntry(std::size_t { 0 });
    m_metaSegments.clear();
    RemoveAllInputs();
    DetachBoundInputs();
    DestroyChildWindows();
    m_created = false;
    // The windows go here, while the drawables added to them still exist. Left to the implicit
    // destruction, members would go in reverse order of declaration, and the titles, labels,
    // scales and grids would be destroyed before the windows that refer to them.
    for (auto& plot : m_plotAreas)
        plot.reset();
    for (auto& windows : m_paneWindows)
        for (auto& window : windows)
            window.reset();
    for (auto& window : m_graphWindows)
        window.reset();
}

// Returns 0 when a child window could not be made, but the apply pass and the layout run in that
// case as well, and the windows made so far stay.
int CSPGraph::Create(const std::wstring& name, const RECT& rect, QWidget* parent, int /*id*/)
{
    // The graph and its plot areas start without a display, so one set before Create is dropped
    // and has to be set again afterwards.
    SetDisplay(nullptr);
    m_name = name;
    setObjectName(QString::fromStdWString(name));
    setParent(parent);
    setGeometry(ToQRect(rect));
    // From here IsWindowAlive answers true. resizeEvent also waits for the settings, so a resize
    // before they exist lays out nothing.
    m_created = true;
    CreateSettings();
    const bool children = CreateChildWindows();
    ApplySettings();
    // The child windows are made hidden; the first layout shows those the settings ask for.
    Layout(0);
    return children ? 1 : 0;
}

CSPDisplay* CSPGraph::GetDisplay() const
{
    // The lock covers the reading of the pointer, not the life of the display behind it.
    std::lock_guard lock(m_lock);
    return m_display;
}

void CSPGraph::SetDisplay(CSPDisplay* display)
{
    {
        // The inner block gives the lock back before the plot areas are told. m_lock is not
        // recursive, so a plot area that called GetDisplay in its SetDisplay would otherwise block
        // on its own thread.
        std::lock_guard lock(m_lock);
        m_display = display;
    }
    for (auto& plot : m_plotAreas)
        plot->SetDisplay(display);
}

bool CSPGraph::SetNoCopyPrintItem(bool flag)
{
    // Sets the flag and returns its former value in one atomic step, so that a caller can restore
    // it later.
    return m_noCopyPrint.exchange(flag);
}

// ---- inputs and outputs -------------------------------------------------------------------

int CSPGraph::FindInput(const std::wstring& name) const
{
    // The answer is a 1-based position with 0 for an unknown name. RemoveInputAt and GetInput
    // treat 0 as no input, so the result can be passed on unchecked.
    for (std::size_t i = 0; i < m_inputs.size(); ++i)
        if (SameNoCase(m_inputs[i].name, name))
            return static_cast<int>(i) + 1;
    return 0;
}

int CSPGraph::FindOutput(const std::wstring& name) const
{
    for (std::size_t i = 0; i < m_outputs.size(); ++i)
        if (SameNoCase(m_outputs[i].name, name))
            return static_cast<int>(i) + 1;
    return 0;
}

CSPIn* CSPGraph::GetInput(int position) const
{
    return position >= 1 && position <= GetInputCount() ? m_inputs[position - 1].port.get() : nullptr;
}

CSPOut* CSPGraph::GetOutput(int position) const
{
    return position >= 1 && position <= GetOutputCount() ? m_outputs[position - 1].port.get() : nullptr;
}

int CSPGraph::AddInput(const std::wstring& name)
{
    return AddInputs(1, &name);
}

int CSPGraph::AddInputs(int count, const std::wstring* names)
{
    // As AddInput for each name, with the names known so far kept in a set, so that a graph of
    // many inputs is made in time linear in their number. Memory that runs out makes none of
    // them: the request answers 0 and the graph keeps the inputs it had.
    const std::size_t before = m_inputs.size();
    // A duplicate lowers the result to 0 but does not stop the loop. With an input "A" present,
    // the names "a", "B", "b" add just "B" and return 0: "a" folds onto "A", and "b" onto the "B"
    // added a step before. A count of 0 or less adds nothing and returns 1.
    int result = 1;
    try {
        const std::size_t wanted = static_cast<std::size_t>(std::max(count, 0));
        std::unordered_set<std::wstring> known;
        known.reserve(before + wanted);
        for (const NamedInput& input : m_inputs)
            known.insert(FoldedName(input.name));
        m_inputs.reserve(before + wanted);
        for (int i = 0; i < count; ++i) {
            // The set also takes in the names of this call, which is how duplicates within the
            // list itself are found.
            if (!known.insert(FoldedName(names[i])).second) {
                result = 0;
                continue;
            }
            auto port = std::make_unique<CSPIn>();
            port->AttachToWindow(this);
            m_inputs.push_back({ names[i], std::move(port) });
        }
    } catch (const std::bad_alloc&) {
        // New inputs are appended, so cutting the list back to its old size removes exactly those
        // of this call. When the memory ran out before the first one, the range is empty.
        m_inputs.erase(m_inputs.begin() + static_cast<std::ptrdiff_t>(before), m_inputs.end());
        return 0;
    }
    return result;
}

int CSPGraph::RemoveInputEntry(std::size_t index)
{
    if (index >= m_inputs.size())
        return 0;
    // A synchronised input is first released from its producer, so that the producer does
    // not wait for it any more and the removal cannot be refused.
    CSPIn& port = *m_inputs[index].port;
    // Has to come before the erase, which destroys the port.
    if (port.IsSynchronized())
        port.Detach();
    // The address is kept because the reference to the port dangles after the erase. From then on
    // it serves as a key for finding queue entries and must not be dereferenced.
    const CSPIn* gone = &port;
    m_inputs.erase(m_inputs.begin() + static_cast<std::ptrdiff_t>(index));
    // After the input has gone (it queues nothing more): what it queued has no reader left.
    m_inputQueue.Forget(gone);
    return 1;
}

int CSPGraph::RemoveInputAt(int position)
{
    return position >= 1 ? RemoveInputEntry(static_cast<std::size_t>(position - 1)) : 0;
}

int CSPGraph::RemoveInput(const std::wstring& name)
{
    return RemoveInputAt(FindInput(name));
}

int CSPGraph::RemoveAllInputs()
{
    // One pass from the back, never a retry loop: no entry is moved by the removal of another, so
    // a graph of many inputs goes in linear time; an entry that cannot go stays and is reported.
    for (std::size_t index = m_inputs.size(); index-- > 0;)
        RemoveInputEntry(index);
    return m_inputs.empty() ? 1 : 0;
}

int CSPGraph::AddOutput(const std::wstring& name)
{
    // A name that differs from a present one just by case counts as taken, and the output already
    // there is left alone.
    if (FindOutput(name))
        return 0;
    m_outputs.push_back({ name, std::make_unique<CSPOut>() });
    return 1;
}

int CSPGraph::RemoveOutputEntry(std::size_t index)
{
    if (index >= m_outputs.size())
        return 0;
    // The output's destruction ends its synchronisation and disconnects every consumer.
    m_outputs.erase(m_outputs.begin() + static_cast<std::ptrdiff_t>(index));
    return 1;
}

// Looks the name up and goes through the overload that takes a port, which refuses while consumers
// remain. The overload that takes an index has no such check; the destructor uses it to remove
// outputs that are still connected.
int CSPGraph::RemoveOutput(const std::wstring& name)
{
    const int position = FindOutput(name);
    return position ? RemoveOutputEntry(GetOutput(position)) : 0;
}

// Finds the port by address, so a null or foreign pointer matches no entry and gives 0.
int CSPGraph::RemoveOutputEntry(const CSPOut* output)
{
    for (std::size_t i = 0; i < m_outputs.size(); ++i)
        if (m_outputs[i].port.get() == output)
            return output->CountConsumers(false) > 0 ? 0 : RemoveOutputEntry(i);
    return 0;
}

bool CSPGraph::PostInputMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // Here wParam carries the address of the input. The entry goes into the queue, and a message
    // is posted just when Push asks for one, so a burst of data does not flood the message loop.
    // With wParam 0 there is no input to queue for, and the message is posted as it is.
    if ((message == UWM_INPUT_TRANSFER || message == UWM_INPUT_DATA) && wParam != 0) {
        // Inputs call in from their notifications only while they are attached here.
        if (m_inputQueue.Push(*reinterpret_cast<CSPIn*>(wParam), message, lParam))
            PostWindowMessage(this, UWM_GRAPH_INPUTS_QUEUED, 0, 0);
        return true;
    }
    return PostWindowMessage(this, message, wParam, lParam);
}

bool CSPGraph::PostRequest(unsigned message, SGuiRequest& request)
{
    // A failed post leaves the ticket with the message, which answers 0 as it goes.
    Message msg { message, 0, 0, std::make_unique<CRequestTicket>(&request) };
    return PostWindowMessage(this, std::move(msg));
}

bool CSPGraph::event(QEvent* e)
{
    // Requests are recognised first, by the ticket they carry. When KeepUntilPictureReady returns
    // true it has kept the message for later, so the ticket must not be used here any more.
    // Messages without a ticket are offered to the input handler, then to the pane handler, and
    // what neither takes goes to QWidget.
    if (e->type() == CWindowMessageEvent::EventType()) {
        auto* m = static_cast<CWindowMessageEvent*>(e);
        if (CRequestTicket* ticket = CRequestTicket::Of(m->message)) {
            if (!KeepUntilPictureReady(m->message))
                OnRequest(m->message.message, *ticket);
            return true;
        }
        if (OnInputMessage(*m))
            return true;
        if (OnPaneMessage(m->message))
            return true;
    }
    return QWidget::event(e);
}

void CSPGraph::CoupleCursors(int pane)
{
    // The pane index is used before anything is checked, so the caller must pass 0 to 7. The
    // leading pane is left out of the loop below, and so are panes without a window.
    const CCursorPair* leader = m_plotAreas[pane]->GetCursorPair();
    if (!m_settings || m_settings->coupledCursors == 0 || !leader)
        return;
    for (int i = 0; i < kMaxPanes; ++i)
        if (i != pane && PaneInMask(i) && m_plotAreas[i]->IsWindow())
            m_plotAreas[i]->FollowCursors(*leader);
}

// Takes the view frame of one pane into the settings by a complete edit of its own, then moves the
// frames of the other panes. The z values are read because GetViewFrame delivers them, but they
// are not stored.
bool CSPGraph::ApplyViewFrame(int paneNumber)
{
    if (paneNumber < 1 || paneNumber > kMaxPanes || !PaneInMask(paneNumber - 1))
        return false;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0, z0 = 0, z1 = 0;
    m_plotAreas[paneNumber - 1]->GetViewFrame(x0, x1, y0, y1, z0, z1);
    // Written as negated comparisons so that a NaN limit, for which x0 < x1 is false, is refused
    // like an empty or reversed range.
    if (!(x0 < x1) || !(y0 < y1))
        return false; // a frame dragged to nothing leaves the view as it was
    const auto setView = [&](SSPGraphSettings& s) {
        s.axes[0].viewMin = x0;
        s.axes[0].viewMax = x1;
        s.axes[1].viewMin = y0;
        s.axes[1].viewMax = y1;
    };
    // An edit a script has open keeps its own fields but takes the new view, so its commit
    // does not put the old view back.
    std::unique_ptr<SSPGraphSettings> open = std::move(m_editable);
    // m_editable is empty at this point, so BeginSettings takes the spare record or a new one and
    // leaves the script's edit untouched. EndSettings then parks that record as the spare, which
    // frees m_editable for the script's edit to return.
    if (SSPGraphSettings* edit = BeginSettings()) {
        setView(*edit);
        EndSettings(true);
    }
    m_editable = std::move(open);
    if (m_editable)
        setView(*m_editable);
    // The other panes showing their whole ranges move their frames onto the new view.
    for (int i = 0; i < kMaxPanes; ++i) {
        CGOCursorWnd& area = *m_plotAreas[i];
        if (i != paneNumber - 1 && PaneInMask(i) && area.GetMode() == 1)
            area.SetViewFrame(x0, x1, y1, y0);
    }
    return true;
}

// ---- settings -------------------------------------------------------------------------------

void CSPGraph::CreateSettings()
{
    m_settings = std::make_unique<SSPGraphSettings>(m_zoomable);
    SetDefaultSettings();
}

void CSPGraph::SetDefaultSettings()
{
    if (m_settings)
        m_settings->SetDefaults();
}

// Returns a record filled from the current settings. An edit already open is overwritten in place:
// its uncommitted changes are lost, but its address stays the same. After a commit the record
// waits in m_spareEdit, and the next call hands it out again.
SSPGraphSettings* CSPGraph::BeginSettings()
{
    if (!m_settings)
        return m_editable.get();
    // A record once handed out as an edit stays allocated while the graph lives: a shell that
    // still holds it after another one committed writes into an edit, never into freed memory.
    std::unique_ptr<SSPGraphSettings> record = m_editable ? std::move(m_editable) : std::move(m_spareEdit);
    if (record)
        *record = SSPGraphSettings(m_zoomable, *m_settings);
    else
        record = std::make_unique<SSPGraphSettings>(m_zoomable, *m_settings);
    m_editable = std::move(record);
    return m_editable.get();
}

// Joins an open edit with its changes intact and starts a new one just when there is none; the
// copy mask is cleared for the new one alone.
SSPGraphSettings* CSPGraph::GetEditableSettings()
{
    if (!m_editable && BeginSettings())
        m_editable->m_copyMask = 0;
    return m_editable.get();
}

// Flag 0 loads the current settings into the open edit; another value stores the edit into the
// settings. Neither direction runs the apply pass, so the windows change with a later
// EndSettings(true) or ApplySettings.
void CSPGraph::ExchangeSettings(int flag)
{
    if (!m_editable || !m_settings)
        return;
    if (flag == 0)
        m_editable->Assign(*m_settings);
    else
        m_settings->Assign(*m_editable);
}

// Without commit the settings stay as they were and the edit stays open, to be refilled by the
// next BeginSettings. With commit the steps depend on their order: the apply pass needs the new
// values, and the layout comes before the repaint so that windows are painted at their new places.
void CSPGraph::EndSettings(bool commit)
{
    if (!commit)
        return;
    if (m_editable && m_settings)
        m_settings->Assign(*m_editable);
    ApplySettings();
    if (m_settings && m_settings->IsChanged(kChangeLayout, true))
        Layout(0);
    if (m_settings && m_settings->IsChanged(kChangeRedraw, true))
        Redraw(true);
    // The flag is cleared before the layouts run, so a change of label texts noted during them is
    // kept for the next commit.
    if (std::exchange(m_labelGroupChanged, false))
        RelayoutLabelGroup();
    if (m_editable) {
        // The kept record lets go of its function records (and the items they hold).
        m_editable->functionParams.clear();
        m_spareEdit = std::move(m_editable);
    }
}

void CSPGraph::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_created && m_settings)
        Layout(1);
}

void CSPGraph::Redraw(bool /*erase*/)
{
    update();
    // findChildren searches the whole tree below the graph, so windows nested deeper are reached
    // too. update() just schedules a paint, and several calls before the event loop runs are
    // merged.
    for (QWidget* child : findChildren<QWidget*>())
        child->update();
}

bool CSPGraph::SetLabelWidthGroup(int key)
{
    // The result tells the caller whether the key is new. Keys below 1, such as the initial −1,
    // keep the graph out of RelayoutLabelGroup.
    const bool changed = key != m_labelWidthGroup;
    m_labelWidthGroup = key;
    return changed;
}

void CSPGraph::RelayoutLabelGroup()
{
    // The group's widest labels may have changed for every member, this graph included.
    // The graph class has no meta-object of its own, so its members are told apart by type.
    for (QWidget* child : window()->findChildren<QWidget*>())
        if (auto* member = dynamic_cast<CSPGraph*>(child))
            if (member->m_labelWidthGroup >= 1 && member->GetDisplay() == GetDisplay())
                member->Layout(1);
}

// ---- child windows --------------------------------------------------------------------------

bool CSPGraph::PaneInMask(int index) const
{
    // The range test stands before the shift, so that a negative or too large index never reaches
    // it. With a pane mask of 5, index 2 gives 5 & 4 and is in, while index 1 gives 5 & 2 = 0 and
    // is out. Without settings no pane is in the mask.
    return m_settings && index >= 0 && index < kMaxPanes && (m_settings->paneMask & (1 << index)) != 0;
}

// Makes the graph-wide windows, then for each pane of the mask its plot area and small windows.
// The first failure stops further creation through ok; what was made until then stays until
// DestroyChildWindows.
bool CSPGraph::CreateChildWindows()
{
    if (!m_settings)
        return false;
    const SSPGraphSettings& s = *m_settings;
    const auto frame = [&s](int k) { return static_cast<COLORREF>(s.frameBackground[k]); };
    bool ok = true;
    for (int w = 0; w < GW_COUNT && ok; ++w)
        ok = m_graphWindows[w]->Create(kGraphWindowNames[w], 0, kCreateRect, frame(0), frame(1), this, 0)
            != 0;
    for (int i = 0; i < kMaxPanes; ++i) {
        if (!PaneInMask(i))
            continue;
        const int number = i + 1;
        // Stands before the test of ok, so the panes of the mask get their numbers even after a
        // window has failed.
        m_plotAreas[i]->SetPaneNumber(number);
        if (!ok)
            continue;
        ok = m_plotAreas[i]->Create(PaneName(L"splitter %d", number), 0, kCreateRect,
                 static_cast<COLORREF>(s.plotBackground[0]), static_cast<COLORREF>(s.plotBackground[1]), this,
                 0)
            != 0;
        std::vector<PaneWindow> order(std::begin(kPaneCreationOrder), std::end(kPaneCreationOrder));
        // The z scale windows are missing from the fixed order and are made just when the settings
        // place a z scale on some side.
        if (s.scalePositions[2] >= 1) {
            order.push_back(PW_Z_LEFT_SCALE);
            order.push_back(PW_Z_RIGHT_SCALE);
        }
        for (PaneWindow w : order) {
            if (!ok)
                break;
            const bool strip = w == PW_LEFT_ACTIVATE || w == PW_RIGHT_ACTIVATE;
            // The strips of the active pane start in the activation colour, so they look right
            // even when the pane was activated before its windows were made.
            const COLORREF screen = strip && i == m_activePane ? m_activationColor : frame(0);
            ok = m_paneWindows[w][i]->Create(PaneName(kPaneWindowSpecs[w].format, number),
                     kPaneWindowSpecs[w].flags, kCreateRect, screen, frame(1), this, 0)
                != 0;
        }
    }
    m_childrenCreated = ok;
    // Keeps the mask these windows were made for, since the settings' mask may change afterwards.
    m_createdMask = s.paneMask;
    return ok;
}

// Goes through all eight panes and not just those of the mask, because a pane may have left the
// mask since its windows were made.
void CSPGraph::DestroyChildWindows()
{
    for (auto& window : m_graphWindows)
        window->Destroy();
    for (int i = 0; i < kMaxPanes; ++i) {
        m_plotAreas[i]->Destroy();
        for (auto& windows : m_paneWindows)
            windows[i]->Destroy();
    }
    m_childrenCreated = false;
}

// ---- selections across panes ---------------------------------------------------------------

void CSPGraph::SetSelectionInPanes(const SSPSelectionSettings& settings)
{
    for (int i = 0; i < kMaxPanes; ++i) {
        if (!PaneInMask(i))
            continue;
        CGOCursorWnd& pane = *m_plotAreas[i];
        // An empty name changes what each pane holds and makes nothing.
        const bool holds = settings.name.empty() || pane.HasSelection(settings.name);
        if (!holds && !(settings.paneMask & (1 << i)))
            continue;
        // A fresh copy per pane, so that a change SetSelection makes to its record cannot reach
        // the next pane.
        SSPSelectionSettings copy = settings;
        pane.SetSelection(copy);
    }
}

bool CSPGraph::ListSelections(CShellTable* table) const
{
    // The first pane whose listing fails ends the loop with false. A graph without panes in its
    // mask has nothing to list and answers true.
    for (int i = 0; i < kMaxPanes; ++i)
        if (PaneInMask(i) && !m_plotAreas[i]->ListSelections(table))
            return false;
    return true;
}

// ---- active pane ----------------------------------------------------------------------------

void CSPGraph::ColorStrips()
{
    const COLORREF frame = m_settings ? static_cast<COLORREF>(m_settings->frameBackground[0]) : 0;
    for (int i = 0; i < kMaxPanes; ++i) {
        for (PaneWindow w : { PW_LEFT_ACTIVATE, PW_RIGHT_ACTIVATE }) {
            CGOWnd& strip = *m_paneWindows[w][i];
            // The colour is set for panes outside the mask too, so it is right when they come into
            // use; the repaint is asked for just the panes in the mask.
            strip.SetScreenBackground(i == m_activePane ? m_activationColor : frame);
            if (PaneInMask(i))
                strip.InvalidateWindow(true);
        }
    }
}

void CSPGraph::SetActivePane(int index)
{
    // Activating the active pane again gives it back the focus but reports nothing, so repeated
    // clicks send the shell no repeated events.
    if (index == m_activePane) {
        if (index >= 0 && PaneInMask(index) && m_plotAreas[index]->IsWindow())
            m_plotAreas[index]->setFocus();
        return;
    }
    // Stored before the frame, the focus and the shell are dealt with, so that code run by those
    // calls already reads the new pane from GetActivePane.
    m_activePane = index;
    if (CSPDisplayFrame* frame = CSPDisplayFrame::Of(this))
        frame->OnGraphStateChanged();
    // Index −1 deactivates: the frame is told and the strips are recoloured, but no pane takes the
    // focus and the shell gets no event.
    const bool report = index >= 0;
    if (report && PaneInMask(index) && m_plotAreas[index]->IsWindow())
        m_plotAreas[index]->setFocus();
    ColorStrips();
    if (report)
        if (CSPDisplay* display = GetDisplay())
            display->NotifyShell(EventSender(), UWM_SHELL_ACTIVE, 0, nullptr);
}

// The search stops at the first pane of the mask. When there is none the index stays −1, and the
// graph is deactivated.
void CSPGraph::ActivateFirstPane()
{
    int index = -1;
    for (int i = 0; i < kMaxPanes && index < 0; ++i)
        if (PaneInMask(i))
            index = i;
    SetActivePane(index);
}

void CSPGraph::ActivateLastPane()
{
    int index = -1;
    for (int i = kMaxPanes - 1; i >= 0 && index < 0; --i)
        if (PaneInMask(i))
            index = i;
    SetActivePane(index);
}

// Steps to the next higher pane of the mask. With mask 11 (panes 0, 1 and 3) and pane 1 active,
// index 2 is skipped and pane 3 activated; from pane 3, or with no active pane, the display is
// asked to move on to the next graph.
void CSPGraph::ActivateNextPane()
{
    if (m_activePane >= 0)
        for (int i = m_activePane + 1; i < kMaxPanes; ++i)
            if (PaneInMask(i)) {
                SetActivePane(i);
                return;
            }
    // Done before the display is asked: should its answer activate a pane of this same graph, a
    // later deactivation would undo that.
    SetActivePane(-1);
    if (CSPDisplay* display = GetDisplay())
        display->SendDisplayMessage(UWM_DISPLAY_FOCUS_NEXT_GRAPH, 0, reinterpret_cast<std::intptr_t>(this));
}

// The mirror of ActivateNextPane. With mask 11 and pane 3 active it goes to pane 1, and from pane
// 0 it leaves for the previous graph.
void CSPGraph::ActivatePreviousPane()
{
    if (m_activePane >= 0)
        for (int i = m_activePane - 1; i >= 0; --i)
            if (PaneInMask(i)) {
                SetActivePane(i);
                return;
            }
    SetActivePane(-1);
    if (CSPDisplay* display = GetDisplay())
        display->SendDisplayMessage(
            UWM_DISPLAY_FOCUS_PREVIOUS_GRAPH, 0, reinterpret_cast<std::intptr_t>(this));
}

// ---- element tests --------------------------------------------------------------------------

int CSPGraph::RotatePosition(int orientation, int code)
{
    // Codes 16 and 32 belong to the z axis, which a rotation leaves where it is, whatever the
    // orientation.
    if (code == 16 || code == 32)
        return code;
    // Takes single codes: a combination such as 3 has no column and gives 0, as does an
    // orientation other than 0, 90, 180 or 270.
    const int column = code == 1 ? 0 : code == 2 ? 1 : code == 4 ? 2 : code == 8 ? 3 : -1;
    if (column < 0)
        return 0;
    for (const RotationRow& row : kRotations)
        if (row.angle == orientation)
            return row.map[column];
    return 0;
}

int CSPGraph::ElementMask(int kind, int code) const
{
    if (!m_settings)
        return 0;
    const SSPGraphSettings& s = *m_settings;
    // Codes 1 and 4 are the sides of x, 2 and 8 those of y, 16 and 32 those of z. Code 0, which
    // RotatePosition returns for bad input, belongs to no axis and ends in mask 0.
    const int axis = (code == 1 || code == 4) ? 0
        : (code == 2 || code == 8)            ? 1
        : (code == 16 || code == 32)          ? 2
                                              : -1;
    if (axis < 0)
        return 0;
    switch (kind) {
    case ELEMENT_TITLE:
        return s.titlePositions[axis];
    case ELEMENT_SCALE:
        return s.scalePositions[axis];
    case ELEMENT_LABELS:
        return s.labelPositions[axis];
    case ELEMENT_GRID:
        // The grid bits are kept per axis, not per side, so a grid that is on answers with the
        // code itself. The caller's test against that code then succeeds for either side; z has no
        // grid.
        return axis == 2 ? 0 : (s.gridMask & (axis == 0 ? 0xA : 0x1)) ? code : 0;
    default:
        return 0;
    }
}

bool CSPGraph::IsElementShown(int kind, int code) const
{
    if (!m_settings)
        return false;
    // The code names a side of the window, while the masks are kept for the unrotated axes. At
    // orientation 90, side 2 becomes 1 and is looked up in the x mask: with a value of 5 there, 5
    // & 1 is not 0 and the element is shown.
    const int rotated = RotatePosition(m_settings->orientation, code);
    return (ElementMask(kind, rotated) & rotated) != 0;
}

} // namespace qor
