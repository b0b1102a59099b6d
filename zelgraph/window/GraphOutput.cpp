// Graph output: rendering into any context, recorded pictures, image files and printouts
// with a page header. Every output replays one recorded picture of the graph.
#include "zelgraph/window/SPGraph.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPrinter>
#include <cmath>

#include "platform/Clipboard.h"
#include "platform/UserPrompt.h"
#include "runtime/display/DisplayServices.h"
#include "zelgraph/draw/DrawSupport.h"
#include "zelgraph/draw/EmfWriter.h"
#include "zelgraph/draw/GdiDC.h"
#include "zelgraph/draw/GifWriter.h"
#include "zelgraph/draw/PngWriter.h"
#include "zelgraph/draw/PrintSetup.h"
#include "zelgraph/window/ImageFileSave.h"
#include "zelgraph/window/PrintTexts.h"

namespace qor {

namespace {

// Halves round upwards; used here to turn millimetres into device pixels.
int Round(double value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

// The header logo: a framed "Q" on white, drawn once.
const QImage& HeaderLogo()
{
    // The static local is initialised on the first call and shared by all later ones. Drawing its
    // text needs a running QGuiApplication, so the first call must come after that exists.
    static const QImage logo = [] {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0, 64, 128), 4));
        painter.drawRoundedRect(QRectF(3, 3, 58, 58), 8, 8);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(44);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, 64, 64), Qt::AlignCenter, QStringLiteral("Q"));
        return image;
    }();
    return logo;
}

// The target of a graph laid out in a metafile's logical frame of width × height pixels.
RECT FrameTarget(int width, int height)
{
    // Ten logical units per pixel let child rectangles fall on tenths of a pixel: a graph of 640 ×
    // 480 gets a target of 6400 × 4800.
    return RECT { 0, 0, width * 10, height * 10 };
}

// Writes an image file in the format of the file's extension; 0 on success, 1 on failure
// with the reason.
int WriteImageFile(const QImage& image, const QString& name, std::wstring& reason)
{
    // An empty text means the format can be written; otherwise it is the reason for the failure.
    reason = CheckRasterFormat(name.toStdWString());
    if (!reason.empty())
        return 1;
    // Only the last extension counts and its case does not, so "plot.v2.PNG" is written as png.
    const QByteArray format = QFileInfo(name).suffix().toLower().toLatin1();
    bool written = false;
    if (format == "gif")
        written = WriteGif(image, name);
    else if (format == "png")
        written = WritePng(image, name);
    else {
        // Stored as 24-bit pixels whatever the writer would choose for the drawing's format.
        const QImage rgb
            = image.format() == QImage::Format_RGB888 ? image : image.convertToFormat(QImage::Format_RGB888);
        // Qt's writer is given the name "jpeg" for the short extension.
        QImageWriter writer(name, format == "jpg" ? QByteArray("jpeg") : format);
        written = writer.write(rgb);
        if (!written)
            reason = writer.errorString().toStdWString();
    }
    // The GIF and PNG writers report only success or failure, so a general reason is filled in for
    // them.
    if (!written && reason.empty())
        reason = L"the file cannot be written";
    return written ? 0 : 1;
}

} // namespace

// Places a child by scaling its present geometry from the graph's client area to the target. In a
// graph 800 wide and a target 8000 wide, a child at 100 with width 200 lands at 1000 to 3000. A
// missing child or one without a window is skipped.
void CSPGraph::RenderChild(CGOWnd* child, CGdiDC& dc, const RECT& target, int colorMode) const
{
    if (!child || !child->IsWindow())
        return;
    const QRect g = child->geometry();
    const RECT from { 0, 0, width(), height() };
    const RECT rect { g.x(), g.y(), g.x() + g.width(), g.y() + g.height() };
    RECT mapped;
    MapRect(mapped, rect, from, target);
    child->Render(dc, mapped, colorMode);
}

// Paints the background and then the children in a fixed order, at the places the last Layout gave
// them. It does no layout itself, so the output keeps the proportions seen on screen, whatever the
// shape of the target.
void CSPGraph::RenderToDC(CGdiDC& dc, const RECT& target, int colorMode) const
{
    if (!m_settings)
        return;
    const SSPGraphSettings& s = *m_settings;
    // Index 1 holds the background for printing; every other colour mode uses index 0.
    dc.FillRect(target, static_cast<COLORREF>(s.frameBackground[colorMode == kColorModePrint ? 1 : 0]));
    const auto shown = [this](int kind, int code) { return IsElementShown(kind, code); };
    if (s.titleShown)
        RenderChild(m_graphWindows[GW_TITLE].get(), dc, target, colorMode);
    if (shown(ELEMENT_TITLE, 1))
        RenderChild(m_graphWindows[GW_X_TOP_TITLE].get(), dc, target, colorMode);
    if (shown(ELEMENT_TITLE, 4))
        RenderChild(m_graphWindows[GW_X_BOTTOM_TITLE].get(), dc, target, colorMode);
    if (shown(ELEMENT_LABELS, 1))
        RenderChild(m_graphWindows[GW_X_TOP_LABELS].get(), dc, target, colorMode);
    if (shown(ELEMENT_LABELS, 4))
        RenderChild(m_graphWindows[GW_X_BOTTOM_LABELS].get(), dc, target, colorMode);
    // The order of the steps is the order of painting. Labels and titles of the y axes come before
    // the plot area, and the scales after it, because inside ticks lie on top of the plot and
    // would otherwise be covered.
    struct Step {
        PaneWindow window; // PW_COUNT: the plot area
        int kind; // -1: always; -2: the raw z mask bit
        int code;
    };
    const Step steps[] = { { PW_Y_LEFT_LABELS, ELEMENT_LABELS, 2 }, { PW_Y_RIGHT_LABELS, ELEMENT_LABELS, 8 },
        { PW_Y_LEFT_TITLE, ELEMENT_TITLE, 2 }, { PW_Y_RIGHT_TITLE, ELEMENT_TITLE, 8 }, { PW_COUNT, -1, 0 },
        { PW_Z_LEFT_TITLE, -2, s.titlePositions[2] & 0x10 },
        { PW_Z_RIGHT_TITLE, -2, s.titlePositions[2] & 0x20 },
        { PW_Z_LEFT_LABELS, -2, s.labelPositions[2] & 0x10 },
        { PW_Z_RIGHT_LABELS, -2, s.labelPositions[2] & 0x20 },
        { PW_Z_LEFT_SCALE, -2, s.scalePositions[2] & 0x10 },
        { PW_Z_RIGHT_SCALE, -2, s.scalePositions[2] & 0x20 }, { PW_X_TOP_SCALE, ELEMENT_SCALE, 1 },
        { PW_X_BOTTOM_SCALE, ELEMENT_SCALE, 4 }, { PW_Y_LEFT_SCALE, ELEMENT_SCALE, 2 },
        { PW_Y_RIGHT_SCALE, ELEMENT_SCALE, 8 } };
    for (int i = 0; i < kMaxPanes; ++i) {
        if (!PaneInMask(i))
            continue;
        for (const Step& step : steps) {
            // The z steps test their mask bit alone and not whether the pane is a waterfall. In a
            // flat layout their windows have cells of zero size.
            const bool render
                = step.kind == -1 || (step.kind == -2 ? step.code != 0 : shown(step.kind, step.code));
            if (!render)
                continue;
            CGOWnd* window
                = step.window == PW_COUNT ? m_plotAreas[i].get() : m_paneWindows[step.window][i].get();
            RenderChild(window, dc, target, colorMode);
        }
    }
}

// Records the graph once, for replay at another size. Only the differences of the edges count:
// left and top do not crop or shift, and the whole graph fills the frame. An empty rectangle gives
// null, which callers must test or rule out beforehand.
std::unique_ptr<CGdiMetafile> CSPGraph::CreateMetafile(
    int colorMode, int left, int top, int right, int bottom) const
{
    if (right <= left || bottom <= top)
        return nullptr;
    auto metafile = std::make_unique<CGdiMetafile>(right - left, bottom - top);
    {
        // The context draws into the metafile, so it is closed before the metafile is handed over.
        CGdiDC dc(*metafile);
        RenderToDC(dc, FrameTarget(right - left, bottom - top), colorMode);
    }
    return metafile;
}

// Replays a recording into an EMF device that is width × height pixels large and returns the
// bytes. The inner block ends the drawing context before the data is read.
QByteArray MetafileToEmf(const CGdiMetafile& metafile, int width, int height)
{
    CEmfDevice device(width, height, ScreenMillimetresPerPixel(), L"QOr", L"Graphics Export");
    {
        CGdiDC dc(device);
        dc.PlayMetafile(metafile, RECT { 0, 0, width, height });
    }
    return device.Data();
}

// An empty size gives a null image, as does a failed allocation, so callers test isNull() once for
// both.
QImage MetafileToImage(const CGdiMetafile& metafile, int width, int height)
{
    QImage image = width > 0 && height > 0 ? MakeGdiImage(width, height) : QImage();
    if (image.isNull())
        return image;
    {
        CGdiDC dc(image);
        dc.PlayMetafile(metafile, RECT { 0, 0, width, height });
    }
    return image;
}

// Returns 0 on success and 1 on failure, the reverse of CSPGraph::SaveImage. Only the width and
// height of rect are used. If reason is given it is overwritten in every case, with an empty text
// on success.
int SaveMetafileAsImage(const CGdiMetafile& metafile, const std::wstring& fileName, int raster,
    const RECT& rect, std::wstring* reason)
{
    std::wstring why;
    const int result = [&] {
        const int w = rect.right - rect.left;
        const int h = rect.bottom - rect.top;
        const QString name = QString::fromStdWString(fileName);
        if (why = CheckImageFileFolder(fileName); !why.empty())
            return 1;
        if (GetImageFileKind(fileName, raster) == ImageFileKind::Metafile) {
            // The vector format: the option asks for it, or the extension names it.
            if (w <= 0 || h <= 0) {
                why = L"the picture is empty";
                return 1;
            }
            const QByteArray data = MetafileToEmf(metafile, w, h);
            QFile file(name);
            // Data may still sit in QFile's buffer after write(), so a full disk can show up only
            // at flush(). Both the byte count and the flush have to succeed.
            if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.flush()) {
                why = file.errorString().toStdWString();
                return 1;
            }
            return 0;
        }
        // Tested before rendering, so an unusable extension costs no drawing.
        if (why = CheckRasterFormat(fileName); !why.empty())
            return 1;
        const QImage image = MetafileToImage(metafile, w, h);
        if (image.isNull()) {
            // This failure is the one shown to the user here; the others are reported through the
            // reason alone.
            AskUser(L"Failed to create bitmap. Aborting save.", L"", PromptButtons::Ok, PromptIcon::Error);
            why = L"the bitmap cannot be made";
            return 1;
        }
        return WriteImageFile(image, name, why);
    }();
    if (reason)
        *reason = why;
    return result;
}

// Draws straight into an image whose size may differ from the graph's. A frame of 800 × 600 in an
// image of 1600 × 1200 is rendered to a target of 8000 × 6000 logical units, which the context
// maps onto the image's pixels. An empty frame or image gives a null image.
QImage RenderFrameImage(
    SIZE frame, int width, int height, const std::function<void(CGdiDC&, const RECT&)>& render)
{
    QImage image
        = width > 0 && height > 0 && frame.cx > 0 && frame.cy > 0 ? MakeGdiImage(width, height) : QImage();
    if (image.isNull())
        return image;
    {
        // Drawn at the image's own pixels, not replayed from a recording: what is laid out
        // per pixel (a waveform's columns) is laid out per pixel of the image.
        CGdiDC dc(image, frame, RECT { 0, 0, width, height });
        render(dc, FrameTarget(frame.cx, frame.cy));
    }
    return image;
}

// The raster counterpart of SaveMetafileAsImage, with the same 0 and 1 results. It takes a drawing
// callback in place of a recording, and the cheap tests of size, folder and format run before the
// callback is called.
int SaveRenderedImage(SIZE frame, const RECT& rect, const std::wstring& fileName,
    const std::function<void(CGdiDC&, const RECT&)>& render, std::wstring* reason)
{
    std::wstring why;
    const int result = [&] {
        const int w = rect.right - rect.left;
        const int h = rect.bottom - rect.top;
        if (w <= 0 || h <= 0 || frame.cx <= 0 || frame.cy <= 0) {
            why = L"the picture is empty";
            return 1;
        }
        if (why = CheckImageFileFolder(fileName); !why.empty())
            return 1;
        if (why = CheckRasterFormat(fileName); !why.empty())
            return 1;
        const QImage image = RenderFrameImage(frame, w, h, render);
        if (image.isNull()) {
            AskUser(L"Failed to create bitmap. Aborting save.", L"", PromptButtons::Ok, PromptIcon::Error);
            why = L"the bitmap cannot be made";
            return 1;
        }
        return WriteImageFile(image, QString::fromStdWString(fileName), why);
    }();
    if (reason)
        *reason = why;
    return result;
}

// Returns true only if each pane in use is ready, and also when none is in use. The call stands to
// the left of && on purpose: the other way round, the first pane that is not ready would keep the
// later ones from being asked.
bool CSPGraph::PrepareOutput()
{
    bool ready = true;
    // Every pane is asked, so that all their calculations run at the same time.
    for (int i = 0; i < kMaxPanes; ++i)
        if (PaneInUse(i))
            ready = m_plotAreas[static_cast<std::size_t>(i)]->PrepareOutput() && ready;
    return ready;
}

// Offers the graph at its window size in two forms: the EMF replays a recording, while the PNG is
// drawn anew at pixel resolution.
bool CSPGraph::CopyToClipboard(int colorMode) const
{
    const int w = width();
    const int h = height();
    const std::unique_ptr<CGdiMetafile> metafile = CreateMetafile(colorMode, 0, 0, w, h);
    if (!metafile)
        return false;
    const QByteArray emf = MetafileToEmf(*metafile, w, h);
    const QImage image = RenderFrameImage(
        SIZE { w, h }, w, h, [&](CGdiDC& dc, const RECT& target) { RenderToDC(dc, target, colorMode); });
    const QByteArray png = EncodePng(image);
    // Without a PNG nothing is put on the clipboard, not even the finished EMF.
    if (png.isEmpty())
        return false;
    // Both formats go in with one call, so neither replaces the other. toStdString() copies by
    // length, which keeps zero bytes in the binary data.
    return ClipboardService::Instance().SetData(
        { { "image/x-emf", emf.toStdString() }, { "image/png", png.toStdString() } });
}

// Returns 1 on success and 0 on failure, so the results of the helpers are turned round. The kind
// of file picks the path: PDF goes through Print, a metafile through a recording, and raster
// formats through direct drawing.
int CSPGraph::SaveImage(const std::wstring& fileName, int colorMode, int option, int left, int top, int right,
    int bottom, std::wstring* reason)
{
    std::wstring why;
    const int result = [&] {
        const ImageFileKind kind = GetImageFileKind(fileName, option);
        // PDF is handled before the size test because the page, not the given rectangle, sets its
        // size.
        if (kind == ImageFileKind::Pdf) {
            why = PrintToPdfFile(fileName, [&](QPrinter& printer) { return Print(printer, colorMode); });
            return why.empty() ? 1 : 0;
        }
        const int w = right - left;
        const int h = bottom - top;
        // This test also guards the metafile branch: CreateMetafile returns null for an empty
        // rectangle, and its result is dereferenced there without a further check.
        if (w <= 0 || h <= 0) {
            why = L"the picture is empty";
            return 0;
        }
        if (why = CheckImageFileFolder(fileName); !why.empty())
            return 0;
        if (kind == ImageFileKind::Metafile) {
            const RECT rect { left, top, right, bottom };
            const std::unique_ptr<CGdiMetafile> metafile
                = CreateMetafile(colorMode, left, top, right, bottom);
            // A writer that fails makes the save fail.
            return SaveMetafileAsImage(*metafile, fileName, option, rect, &why) == 0 ? 1 : 0;
        }
        // Only the size is passed on, so the image starts at 0, 0 wherever the rectangle lay.
        return SaveRenderedImage(
                   SIZE { w, h }, RECT { 0, 0, w, h }, fileName,
                   [&](CGdiDC& dc, const RECT& target) { RenderToDC(dc, target, colorMode); }, &why)
                == 0
            ? 1
            : 0;
    }();
    if (reason)
        *reason = why;
    return result;
}

// Draws logo, title and a rule across the top of the page. Lengths are converted from centimetres
// with the printer's resolution, separately for each axis, and the context is restored at the end
// so that its font and pen do not leak into the graph.
void PrintPageHeader(CGdiDC& dc, const QPrinter& printer, const std::wstring& title)
{
    double headerCm = 0;
    {
        // The shared print setup is locked just long enough to copy one value; drawing happens
        // without the lock.
        std::lock_guard lock(GetPrintSetupLock());
        headerCm = GetPrintSetup()->headerHeight;
    }
    dc.SaveDC();
    const double pxPerMmX = printer.logicalDpiX() / 25.4;
    const double pxPerMmY = printer.logicalDpiY() / 25.4;
    const QImage& logo = HeaderLogo();
    // The lowest 3 mm of the header stay free for the rule. A header of 1.3 cm at 600 dpi gives a
    // logo 236 pixels high.
    const int logoHeight = Round((headerCm - 0.3) * 10 * pxPerMmY);
    const int logoWidth = Round((headerCm - 0.3) * 10 * pxPerMmX * logo.width() / logo.height());
    LogFont font;
    MakeLogFont(font, 100, L"Arial Unicode MS", false, false, false);
    dc.SelectPointFont(font);
    const int pageWidth = printer.width();
    RECT text { logoWidth + Round(5 * pxPerMmX), 0, pageWidth, 0 };
    // DT_CALCRECT draws nothing: it returns the text height and sets the bottom of the rectangle,
    // which the real drawing below relies on.
    const int textHeight = dc.DrawText(title, text, DT_CALCRECT | DT_TOP | DT_LEFT);
    int logoY = 0;
    // Whichever of the two is lower gets centred on the other. A logo of 236 beside a text of 100
    // moves the text down by 68; beside a text of 300 the logo moves down by 32.
    if (logoHeight < textHeight)
        logoY = textHeight / 2 - logoHeight / 2;
    else {
        const int shift = logoHeight / 2 - textHeight / 2;
        text.top += shift;
        text.bottom += shift;
    }
    dc.Painter().drawImage(QRect(0, logoY, logoWidth, logoHeight), logo);
    dc.DrawText(title, text, DT_TOP | DT_LEFT);
    dc.SelectPen(LOGPEN { PS_SOLID, { 0, 0 }, 0 });
    // The rule runs through the middle of the free 3 mm. In the same example that is 307 - 35 =
    // 272, between the logo's end at 236 and the header's end at 307.
    const int ruleY = Round(headerCm * 10 * pxPerMmY) - Round(3 * pxPerMmY) / 2;
    dc.Line(0, ruleY, pageWidth, ruleY);
    dc.RestoreDC();
}

// Prints the header and then the graph on one page. False means that the setup leaves no room for
// the graph; the header has been drawn by then.
bool CSPGraph::Print(QPrinter& printer, int colorMode)
{
    std::wstring title = kPrintDocumentName;
    {
        // m_display is read under the lock and its title copied out, so the lock is not held while
        // printing. An empty title keeps the default document name.
        std::lock_guard lock(m_lock);
        if (m_display) {
            std::wstring shown = m_display->FormatPrintTitle();
            if (!shown.empty())
                title = std::move(shown);
        }
    }
    CGdiDC dc(printer);
    PrintPageHeader(dc, printer, title);
    RECT r;
    {
        std::lock_guard lock(GetPrintSetupLock());
        r = GetPrintRect(*GetPrintSetup(), &printer);
    }
    if (r.IsEmpty())
        return false;
    // The graph laid out at 0.1 mm per logical unit in the page's rectangle, painted as its
    // metafile would replay there; its fonts and measures keep their physical size.
    const double px = printer.logicalDpiX() / 25.4;
    const double py = printer.logicalDpiY() / 25.4;
    // Each edge is converted on its own, so the target's edges are at most half a pixel off.
    const RECT target { Round(r.left * px), Round(r.top * py), Round(r.right * px), Round(r.bottom * py) };
    {
        // The nested context makes one frame pixel a millimetre, and FrameTarget's factor of ten
        // then yields the tenths: 180 mm become 1800 logical units.
        CGdiDC frame(dc, SIZE { r.Width(), r.Height() }, target, kMillimetreFrameDpi);
        RenderToDC(frame, FrameTarget(r.Width(), r.Height()), colorMode);
    }
    return true;
}

} // namespace qor
