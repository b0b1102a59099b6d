// Display output: the whole display drawn into any context as it is laid out on the screen,
// its picture on the clipboard, in image files and on printed pages. The dialog pane is
// drawn as a picture of its pixels, the graphs as vectors.
#include <QDockWidget>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>

#include <cmath>

#include "base/shell/ShellMessages.h"
#include "platform/Clipboard.h"
#include "zelgraph/dialog/ScriptDialog.h"
#include "zelgraph/display/DisplayModalScope.h"
#include "zelgraph/display/SPDisplayFrame.h"
#include "zelgraph/display/UserPromptLater.h"
#include "zelgraph/draw/DrawSupport.h"
#include "zelgraph/draw/GdiDC.h"
#include "zelgraph/draw/PngWriter.h"
#include "zelgraph/draw/PrintSetup.h"
#include "zelgraph/objects/GraphObject.h"
#include "zelgraph/window/ImageFileSave.h"
#include "zelgraph/window/PrintTexts.h"
#include "zelgraph/window/RequestTicket.h"
#include "zelgraph/window/SPGraph.h"

namespace qor {

namespace {

// Rounds halves upwards on both sides of zero: 2.5 gives 3, -2.5 gives -2.
int Round(double value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

// The right and bottom edges lie one past the last pixel: x 10 with width 5 gives right 15, where
// QRect::right() would say 14.
RECT ToRect(const QRect& r)
{
    return RECT { r.x(), r.y(), r.x() + r.width(), r.y() + r.height() };
}

} // namespace

// The frame's area without a visible menu bar. QRect::bottom() is the last row inside the bar,
// hence the + 1: a bar on rows 0 to 20 puts the top at 21.
QRect CSPDisplayFrame::GetClientRect() const
{
    QRect client = rect();
    if (m_menuBar && !m_menuBar->isHidden() && menuWidget() == m_menuBar)
        client.setTop(m_menuBar->geometry().bottom() + 1);
    return client;
}

// Paints in the order background, dialog pane, graphs. Each part is mapped from the client area to
// target, so the same code serves the metafile, the clipboard picture and the raster file.
void CSPDisplayFrame::RenderToDC(CGdiDC& dc, const RECT& target, int colorMode) const
{
    // In the other colour modes nothing is filled, and whatever the context held stays visible
    // between the parts.
    if (colorMode == 0 || colorMode == kColorModePrint)
        dc.FillRect(target, static_cast<COLORREF>(m_pSettings->m_crBack1[colorMode]));
    RenderDialogPane(dc, target);
    if (!HasGraphCells())
        return;
    const SDisplayLayout& layout = *m_pLayout;
    for (int cell = 0; cell < layout.m_nCells; ++cell) {
        // A single cell's graph answers for either place; it is drawn once.
        const int places = layout.m_cells[static_cast<std::size_t>(cell)].m_nKind == LAYOUTCELL_PAIR ? 2 : 1;
        for (int place = 0; place < places; ++place)
            RenderGraph(dynamic_cast<const CSPGraph*>(GetLayoutCellGraph(layout, cell, place)), dc, target,
                colorMode);
    }
}

// Null when the dialog is not shown, is hidden or floats. A docked pane is preferred to a dialog
// that is the central widget.
QWidget* CSPDisplayFrame::GetShownDialogPane() const
{
    if (!m_bDialogShown)
        return nullptr;
    // Docked beside the graphs; a floating pane is a window of its own, outside the client area.
    if (m_pDialogPane && !m_pDialogPane->isHidden() && !m_pDialogPane->isFloating()
        && m_pDialogPane->widget())
        return m_pDialogPane;
    // Without graphs the dialog itself fills the frame.
    QWidget* dialog = m_pDialog ? m_pDialog->GetWindow() : nullptr;
    if (dialog && centralWidget() == dialog && !dialog->isHidden())
        return dialog;
    return nullptr;
}

void CSPDisplayFrame::RenderDialogPane(CGdiDC& dc, const RECT& target) const
{
    QWidget* pane = GetShownDialogPane();
    const QRect client = GetClientRect();
    if (!pane || client.isEmpty())
        return;
    // mapTo answers in frame coordinates; taking off the client's corner moves the origin below
    // the menu bar. With a bar 21 pixels high, a pane at y 21 is placed at 0.
    const QRect place(pane->mapTo(this, QPoint(0, 0)) - client.topLeft(), pane->size());
    if (place.isEmpty())
        return;
    QImage pixels(place.size(), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled before the pane draws over it.
    pixels.fill(pane->palette().color(QPalette::Window));
    pane->render(&pixels, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    RECT mapped;
    MapRect(mapped, ToRect(place), RECT { 0, 0, client.width(), client.height() }, target);
    if (mapped.right <= mapped.left || mapped.bottom <= mapped.top)
        return;
    // The picture has the pane's own pixel size; any scaling to the target happens in this call.
    dc.Painter().drawImage(
        QRect(mapped.left, mapped.top, mapped.right - mapped.left, mapped.bottom - mapped.top), pixels);
}

// A null graph is skipped, so RenderToDC can pass the result of its cast for an empty place
// unchecked.
void CSPDisplayFrame::RenderGraph(const CSPGraph* graph, CGdiDC& dc, const RECT& target, int colorMode) const
{
    const QRect client = GetClientRect();
    if (!graph || client.isEmpty())
        return;
    const QRect place(graph->mapTo(this, QPoint(0, 0)) - client.topLeft(), graph->size());
    if (place.isEmpty())
        return;
    RECT mapped;
    MapRect(mapped, ToRect(place), RECT { 0, 0, client.width(), client.height() }, target);
    graph->RenderToDC(dc, mapped, colorMode);
}

// Null when the client area is empty.
std::unique_ptr<CGdiMetafile> CSPDisplayFrame::CreateMetafile(int colorMode) const
{
    const QRect client = GetClientRect();
    if (client.isEmpty())
        return nullptr;
    const int w = client.width();
    const int h = client.height();
    auto metafile = std::make_unique<CGdiMetafile>(w, h);
    {
        // The inner block ends the context before the metafile is handed out. A client area of 800
        // by 600 is drawn into 8000 by 6000 units.
        CGdiDC dc(*metafile);
        // Ten logical units per pixel of the frame.
        RenderToDC(dc, RECT { 0, 0, w * 10, h * 10 }, colorMode);
    }
    return metafile;
}

// True once every graph reports ready, and at once for a display without graph cells.
bool CSPDisplayFrame::PrepareOutput()
{
    if (!HasGraphCells())
        return true;
    bool ready = true;
    // Every graph is asked, so that all their calculations run at the same time.
    const SDisplayLayout& layout = *m_pLayout;
    for (int cell = 0; cell < layout.m_nCells; ++cell) {
        const int places = layout.m_cells[static_cast<std::size_t>(cell)].m_nKind == LAYOUTCELL_PAIR ? 2 : 1;
        // The call stands left of &&: the other way round, the first graph that is not ready would
        // keep the later ones from being asked.
        for (int place = 0; place < places; ++place)
            if (auto* graph = dynamic_cast<CSPGraph*>(GetLayoutCellGraph(layout, cell, place)))
                ready = graph->PrepareOutput() && ready;
    }
    return ready;
}

// Offers one picture in two formats with a single SetData. The PNG is drawn afresh through
// RenderToDC and not converted from the metafile.
bool CSPDisplayFrame::CopyToClipboard(int colorMode) const
{
    const std::unique_ptr<CGdiMetafile> metafile = CreateMetafile(colorMode);
    if (!metafile)
        return false;
    const int w = metafile->GetWidth();
    const int h = metafile->GetHeight();
    const QByteArray emf = MetafileToEmf(*metafile, w, h);
    const QByteArray png = EncodePng(RenderFrameImage(
        SIZE { w, h }, w, h, [&](CGdiDC& dc, const RECT& target) { RenderToDC(dc, target, colorMode); }));
    if (png.isEmpty())
        return false;
    return ClipboardService::Instance().SetData(
        { { "image/x-emf", emf.toStdString() }, { "image/png", png.toStdString() } });
}

// Answers 1 for a written file and 0 for a failure, with the cause in reason. The file kind picks
// the way: a PDF goes through the printer code, a raster file is drawn directly, other kinds go
// through a metafile.
int CSPDisplayFrame::SaveImage(
    const std::wstring& fileName, int colorMode, int option, const RECT& rect, std::wstring* reason) const
{
    std::wstring why;
    const int result = [&] {
        if (GetImageFileKind(fileName, option) == ImageFileKind::Pdf) {
            // Here an empty text means success, while the two savers below report it with 0; all
            // three are turned into the 1 or 0 of this method.
            why = PrintToPdfFile(
                fileName, [&](QPrinter& printer) { return PrintMetafile(printer, colorMode); });
            return why.empty() ? 1 : 0;
        }
        const QRect client = GetClientRect();
        if (client.isEmpty()) {
            why = L"the picture is empty";
            return 0;
        }
        if (GetImageFileKind(fileName, option) == ImageFileKind::Raster)
            return SaveRenderedImage(
                       SIZE { client.width(), client.height() }, rect, fileName,
                       [&](CGdiDC& dc, const RECT& target) { RenderToDC(dc, target, colorMode); }, &why)
                    == 0
                ? 1
                : 0;
        // Not null here, as the empty client area was ruled out above.
        const std::unique_ptr<CGdiMetafile> metafile = CreateMetafile(colorMode);
        return SaveMetafileAsImage(*metafile, fileName, option, rect, &why) == 0 ? 1 : 0;
    }();
    // Written on success too, so a text left from an earlier call does not survive.
    if (reason)
        *reason = why;
    return result;
}

bool CSPDisplayFrame::PrintMetafile(QPrinter& printer, int colorMode) const
{
    CGdiDC dc(printer);
    PrintPageHeader(dc, printer, FormatPrintTitle());
    RECT r;
    {
        // The lock covers only the reading of the shared setup; the drawing below runs without it.
        std::lock_guard lock(GetPrintSetupLock());
        r = GetPrintRect(*GetPrintSetup(), &printer);
    }
    const std::unique_ptr<CGdiMetafile> metafile = CreateMetafile(colorMode);
    if (!metafile || r.IsEmpty())
        return false;
    // The page rectangle in millimetres as the printer's pixels.
    const double px = printer.logicalDpiX() / 25.4;
    const double py = printer.logicalDpiY() / 25.4;
    // At 254 dpi a millimetre is 10 pixels, so a left edge of 20 mm lands on pixel 200. Both axes
    // are scaled by their own resolution.
    dc.PlayMetafile(
        *metafile, RECT { Round(r.left * px), Round(r.top * py), Round(r.right * px), Round(r.bottom * py) });
    return true;
}

void CSPDisplayFrame::OnCopy(SDisplayCopy& r, CRequestTicket&)
{
    CopyToClipboard(r.colorMode);
}

void CSPDisplayFrame::OnSaveImage(SDisplaySaveImage& r, CRequestTicket&)
{
    const std::wstring name = r.fileName;
    const QRect client = GetClientRect();
    std::wstring reason;
    // The rectangle passed is the whole client area, its origin at 0, 0.
    r.result = SaveImage(
        name, r.colorMode, r.imageOption, RECT { 0, 0, client.width(), client.height() }, &reason);
    if (!r.result)
        ReportSaveFailure(this, name, reason);
}

void CSPDisplayFrame::OnPrint(SDisplayPrint& r, CRequestTicket& ticket)
{
    // Copied first: once the ticket is signalled the shell goes on, and r must not be read any
    // more.
    const int colorMode = r.colorMode;
    // The shell goes on while the printer works.
    ticket.Signal();
    // Requests that arrive meanwhile wait until the page is done.
    const CDisplayModalScope modal(this);
    QPointer<CSPDisplayFrame> self(this);
    // Tells the shell that the print has ended. The prompt below may be answered after the frame
    // has gone, so the frame is held by a QPointer.
    const auto stopped = [self] {
        if (self)
            self->NotifyShell(self->Sender(), UWM_UNIT_STOP, 0, nullptr);
    };
    std::unique_ptr<QPrinter> printer = CreatePrinterDC(CopyPrintSetup());
    if (!printer) {
        // The stop notice waits for the answer to this prompt, while this handler returns at once
        // and ends its modal scope.
        PostUserPromptLater(this, PromptRequest { kNoPrinterText, L"", PromptButtons::Ok, PromptIcon::None },
            [stopped](PromptAnswer) { stopped(); });
        return;
    }
    printer->setDocName(QString::fromWCharArray(kPrintDocumentName));
    PrintMetafile(*printer, colorMode);
    // The printer is released before the shell hears of the end.
    printer.reset();
    stopped();
}

} // namespace qor
