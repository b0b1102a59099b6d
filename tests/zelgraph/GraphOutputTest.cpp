// Graph output: the printable rectangle, paper sizes, image files and a PDF printout read
// back with poppler's pdftotext.
#include "zelgraph/window/SPGraph.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPrinter>
#include <cstdio>
#include <gtest/gtest.h>
#include <regex>

#include "platform/Clipboard.h"
#include "tests/support/ScratchFolder.h"
#include "zelgraph/draw/EmfWriter.h"
#include "zelgraph/draw/PrintSetup.h"

namespace qor {
namespace {

// Commits a settings record that turns on the first pane, then runs the layout by hand. Layout
// comes after EndSettings because the committed pane mask says which panes there are to place.
std::unique_ptr<CSPGraph> MakeGraph()
{
    auto graph = std::make_unique<CSPGraph>(0);
    graph->Create(L"graph", RECT { 0, 0, 640, 480 }, nullptr, 1);
    SSPGraphSettings* s = graph->BeginSettings();
    s->paneMask = 1;
    graph->EndSettings(true);
    graph->Layout(0);
    return graph;
}

// The path of a file in a scratch folder, as Qt takes it.
QString QtPath(const test::CScratchFolder& dir, const QString& name)
{
    return QString::fromStdWString(dir.File(name.toStdString()));
}

// Works in millimetres on a 210 × 297 page. The left edge is the 10 margin and the top is header
// plus margin, 10 + 10 = 20; a full page ends at 210 − 10 = 200 and 297 − 10 = 287. The halves are
// taken of the 190 × 267 between the margins: 95, and 133.5 expected as 134. Custom extensions are
// added to the corner: 10 + 200 = 210 and 20 + 150 = 170. The unknown mode 9 gives the whole page
// below the header, without margins.
TEST(GraphOutputTest, PrintRectangleBySizeMode)
{
    struct Case {
        int mode;
        RECT expected;
    };
    // A4 portrait, header 1 cm, margins 1 cm, extensions 20 × 15 cm.
    const Case cases[]
        = { { PRINT_FULL_PAGE, { 10, 20, 200, 287 } }, { PRINT_HALF_PAGE, { 10, 20, 200, 134 } },
              { PRINT_QUARTER_PAGE, { 10, 20, 95, 134 } }, { PRINT_CUSTOM_WIDTH, { 10, 20, 210, 170 } },
              { PRINT_FULL_CUSTOM, { 10, 20, 210, 170 } }, { 9, { 0, 10, 210, 297 } } };
    for (const Case& c : cases) {
        // Header, margins and extensions come from the defaults of the setup, so a change of those
        // defaults shifts the expected numbers.
        SPrintSetup setup;
        setup.sizeMode = c.mode;
        const RECT r = GetPrintRect(setup, QSizeF(210, 297));
        EXPECT_EQ(r.left, c.expected.left) << c.mode;
        EXPECT_EQ(r.top, c.expected.top) << c.mode;
        EXPECT_EQ(r.right, c.expected.right) << c.mode;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.mode;
    }
}

TEST(GraphOutputTest, PaperSizes)
{
    // QSizeF compares with a tolerance, so the sizes need not match to the last bit.
    EXPECT_EQ(GetPaperSizeCm(9), QSizeF(21, 29.7));
    // An unknown paper code falls back to A4.
    EXPECT_EQ(GetPaperSizeCm(999), QSizeF(21, 29.7));
    // Code 256 takes the two extents passed with it, in tenths of a millimetre: 2100 becomes 21
    // cm.
    EXPECT_EQ(GetPaperSizeCm(256, 2100, 1480), QSizeF(21, 14.8));
    // 17 × 11 inches at 2.54 cm an inch; the next one is 8.5 × 13 inches.
    EXPECT_EQ(GetPaperSizeCm(4), QSizeF(43.18, 27.94));
    EXPECT_EQ(GetPaperSizeCm(41), QSizeF(21.59, 33.02));
}

// The side that the mode names is given and the other follows from the page's aspect ratio. Width
// 40 gives height 40 × 21 / 29.7 = 28.28. Width 80 would give 56.57, so the height stops at 50 and
// the width is worked back from it, 70.71. Height 45 would give a width of 63.64, so the width
// stops at 50 and the height becomes 35.35. The limit acts on the derived side: 70.71 stands, and
// in the full custom mode both values pass through unchanged.
TEST(GraphOutputTest, CustomExtensionsKeepTheAspectRatioWithinFiftyCentimetres)
{
    struct Case {
        int mode;
        PrintExtensions in;
        PrintExtensions out;
    };
    // Landscape A4: 29.7 × 21 cm.
    const Case cases[] = { { PRINT_CUSTOM_WIDTH, { 40, 0 }, { 40, 40 * 21 / 29.7f } },
        { PRINT_CUSTOM_WIDTH, { 80, 0 }, { 29.7f * 50 / 21, 50 } },
        { PRINT_CUSTOM_HEIGHT, { 0, 14 }, { 14 * 29.7f / 21, 14 } },
        { PRINT_CUSTOM_HEIGHT, { 0, 45 }, { 50, 21 * 50 / 29.7f } },
        { PRINT_FULL_CUSTOM, { 30, 45 }, { 30, 45 } } };
    for (const Case& c : cases) {
        const PrintExtensions e = CouplePrintExtensions(c.mode, c.in, 29.7f, 21);
        EXPECT_NEAR(e.width, c.out.width, 1e-4) << c.mode;
        EXPECT_NEAR(e.height, c.out.height, 1e-4) << c.mode;
    }
    std::wstring text;
    // The return value tells whether the text was replaced. Both 28.2828 and 28.281 come out as
    // 28.28 with two decimals, so the second call has nothing to write.
    EXPECT_TRUE(UpdateExtensionText(text, 28.2828f));
    EXPECT_EQ(text, L"28.28");
    EXPECT_FALSE(UpdateExtensionText(text, 28.281f)) << "the same text is not written again";
}

TEST(GraphOutputTest, RasterImagesDecodeAtTheRectangleSize)
{
    auto graph = MakeGraph();
    const test::CScratchFolder dir("graph");
    for (const char* ext : { "png", "jpg", "bmp", "gif" }) {
        const QString name = QtPath(dir, QStringLiteral("graph.") + ext);
        // With 1 as the third argument the extension picks the image format; the vector tests pass
        // 0 there and get a metafile. Right and bottom are exclusive: 330 − 10 = 320 and 260 − 20
        // = 240.
        EXPECT_NE(graph->SaveImage(name.toStdWString(), 0, 1, 10, 20, 330, 260), 0) << ext;
        QImageReader reader(name);
        // The size is asked for before decoding; the read that follows shows that the pixel data
        // is usable as well.
        EXPECT_EQ(reader.size(), QSize(320, 240)) << ext;
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << ext;
    }
}

// Both formats are lossless, so two saves of the same graph have to agree pixel for pixel. JPEG
// could not be compared this way.
TEST(GraphOutputTest, PngHoldsTheSamePixelsAsBmp)
{
    auto graph = MakeGraph();
    const test::CScratchFolder dir("graph");
    const QString png = QtPath(dir, "graph.png");
    const QString bmp = QtPath(dir, "graph.bmp");
    ASSERT_NE(graph->SaveImage(png.toStdWString(), 0, 1, 0, 0, 640, 480), 0);
    ASSERT_NE(graph->SaveImage(bmp.toStdWString(), 0, 1, 0, 0, 640, 480), 0);
    // QImage's comparison also looks at the pixel format, so both files are brought to the same
    // one first.
    const QImage a = QImage(png).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(bmp).convertToFormat(QImage::Format_RGB32);
    // Two null images compare equal, so without this check a pair of unreadable files would pass.
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a, b);
}

TEST(GraphOutputTest, VectorSaveWritesAnEnhancedMetafileWhateverTheExtension)
{
    auto graph = MakeGraph();
    const test::CScratchFolder dir("graph");
    // The walker script lies in the same folder as the fonts configuration whose path the build
    // passes in.
    const std::string walker
        = QFileInfo(QStringLiteral(QOR_TEST_FONTS_CONF)).dir().filePath("emf_walker.py").toStdString();
    // The second name ends in .png on purpose: the vector argument has to win over the extension.
    for (const char* name : { "graph.emf", "graph.png" }) {
        const QString path = QtPath(dir, name);
        ASSERT_NE(graph->SaveImage(path.toStdWString(), 0, 0, 10, 20, 330, 260), 0) << name;
        const std::string out
            = dir.Output("/usr/bin/python3 " + walker + " '" + path.toStdString() + "' 320 240");
        // Searching backwards from position 0 can match at the very start and nowhere else, so
        // this is a "starts with" test.
        ASSERT_EQ(out.rfind("OK\n", 0), 0u) << name << ": " << out;
        // The tick labels of the axes are texts of the file.
        for (const char* label : { "\n-0.5\n", "\n0.0\n", "\n0.5\n" })
            EXPECT_NE(out.find(label), std::string::npos) << label << out;
    }
}

// The clip regions a metafile file states, in order, as the record walker prints them.
std::vector<std::string> ClipLines(const std::string& walkerOutput)
{
    // Collects the text from each "CLIP " up to its line end. An empty region leaves just "CLIP "
    // with its trailing blank, which is kept, so it stays distinct from "CLIP none".
    std::vector<std::string> clips;
    std::size_t at = 0;
    while ((at = walkerOutput.find("CLIP ", at)) != std::string::npos) {
        const std::size_t end = walkerOutput.find('\n', at);
        clips.push_back(walkerOutput.substr(at, end - at));
        // If the last line has no newline, end is npos: substr takes the rest and the next find
        // returns npos, which ends the loop.
        at = end;
    }
    return clips;
}

// Writes the metafile into a scratch folder of its own and returns what the walker prints for it.
// Width and height are the picture size the walker is told to expect.
std::string WalkMetafile(const QByteArray& data, int width, int height)
{
    const test::CScratchFolder dir("clip");
    // This text does not begin with OK, so the caller's check fails and shows it as the reason.
    if (!dir.IsValid())
        return "cannot write";
    dir.Write("clip.emf", data.toStdString());
    const std::string walker
        = QFileInfo(QStringLiteral(QOR_TEST_FONTS_CONF)).dir().filePath("emf_walker.py").toStdString();
    return dir.Output(
        "/usr/bin/python3 " + walker + " clip.emf " + std::to_string(width) + " " + std::to_string(height));
}

// Clips are stated when something is drawn, not when they are set. Of the nine drawings the first
// has no clip and the third repeats the clip of the second, which leaves seven statements in the
// expected list.
TEST(GraphOutputTest, MetafileDrawingsKeepThePaintersClip)
{
    CEmfDevice device(200, 100, QSizeF(0.25, 0.25), L"QOr", L"Graphics Export");
    {
        // The inner block ends the painter before the device's data is read.
        QPainter p(&device);
        p.setPen(Qt::black);
        p.drawLine(0, 0, 199, 99); // unclipped: no region yet
        // Position and size become edges in the file: x 10 to 10 + 50 = 60, y 10 to 10 + 40 = 50,
        // so "CLIP 10 10 60 50".
        p.setClipRect(10, 10, 50, 40);
        p.drawRect(0, 0, 100, 100);
        p.drawLine(0, 0, 100, 100); // the same clip is stated once
        p.save();
        p.translate(5, 5);
        p.setClipRect(0, 0, 20, 20, Qt::IntersectClip); // device 5..25, within 10..60
        p.drawRect(0, 0, 100, 100);
        // Going back to the saved state brings back the wider clip, so the text after it needs
        // "CLIP 10 10 60 50" stated a second time.
        p.restore();
        p.drawText(20, 30, QStringLiteral("x"));
        // Turning clipping off has to be stated too, as "CLIP none"; otherwise the next rectangle
        // would still be cut. Turning it on again brings back the last region.
        p.setClipping(false);
        p.drawRect(0, 0, 10, 10);
        p.setClipping(true);
        p.drawRect(0, 0, 10, 10);
        // Two separate rectangles are written as one region, joined by a semicolon: 0 0 10 10 and
        // 100 50 120 80.
        p.setClipRegion(QRegion(0, 0, 10, 10) + QRegion(100, 50, 20, 30));
        p.drawRect(0, 0, 150, 90);
        p.setClipRect(300, 300, 10, 10, Qt::IntersectClip); // nothing left to draw in
        p.drawRect(0, 0, 150, 90);
    }
    const std::string out = WalkMetafile(device.Data(), 200, 100);
    ASSERT_EQ(out.rfind("OK\n", 0), 0u) << out;
    const std::vector<std::string> expected { "CLIP 10 10 60 50", "CLIP 10 10 25 25", "CLIP 10 10 60 50",
        "CLIP none", "CLIP 10 10 60 50", "CLIP 0 0 10 10;100 50 120 80", "CLIP " };
    EXPECT_EQ(ClipLines(out), expected) << out;
}

TEST(GraphOutputTest, MetaSegmentsOfAMetafileAreClippedToTheirPane)
{
    auto graph = MakeGraph();
    SSPGraphSettings* s = graph->BeginSettings();
    // With the range and the view both set to 0 to 100, the segment's world bounds of 50 to 90 and
    // 20 to 80 lie well inside the plot.
    for (int axis : { 0, 1 }) {
        s->axes[axis].rangeMin = s->axes[axis].viewMin = 0;
        s->axes[axis].rangeMax = s->axes[axis].viewMax = 100;
    }
    graph->EndSettings(true);
    SMetaSegmentInfo info;
    info.id = L"m";
    info.x0 = 50, info.x1 = 90, info.y0 = 80, info.y1 = 20;
    info.mode = MS_MODE_BUTTON;
    info.caption = L"segment";
    info.paneMask = 1;
    graph->SetMetaSegment(info);
    const test::CScratchFolder dir("graph");
    ASSERT_NE(graph->SaveImage(dir.File("graph.emf"), 0, 0, 0, 0, 640, 480), 0);
    const std::string out = WalkMetafile(QByteArray::fromStdString(dir.Read("graph.emf")), 640, 480);
    ASSERT_EQ(out.rfind("OK\n", 0), 0u) << out;
    EXPECT_NE(out.find("\nsegment\n"), std::string::npos) << out;
    // The segment is drawn under one rectangle: the plot area's place in the picture.
    const std::vector<std::string> clips = ClipLines(out);
    ASSERT_FALSE(clips.empty()) << out;
    const RECT client = graph->GetPlotArea(0)->GetClientRect();
    int l = 0, t = 0, r = 0, b = 0;
    // Four numbers must be read, so a first entry of "CLIP none" or an empty region fails here.
    ASSERT_EQ(std::sscanf(clips.front().c_str(), "CLIP %d %d %d %d", &l, &t, &r, &b), 4) << clips.front();
    // The clip has the size of the plot's client area but is offset in the picture, because the
    // plot does not start at the graph's corner; hence the checks for left and top above 0.
    EXPECT_EQ(r - l, client.right - client.left);
    EXPECT_EQ(b - t, client.bottom - client.top);
    EXPECT_GT(l, 0);
    EXPECT_GT(t, 0);
}

TEST(GraphOutputTest, ClipboardCopyOffersMetafileAndPng)
{
    auto graph = MakeGraph();
    // The checks read the data back from a clipboard held in memory, so the test needs that
    // implementation to be the active one.
    auto* clipboard = dynamic_cast<MemoryClipboard*>(&ClipboardService::Instance());
    ASSERT_NE(clipboard, nullptr);
    ASSERT_TRUE(graph->CopyToClipboard(0));
    std::string emf;
    std::string png;
    ASSERT_TRUE(clipboard->GetData("image/x-emf", emf));
    ASSERT_TRUE(clipboard->GetData("image/png", png));
    // An enhanced metafile header takes at least 88 bytes. The check also protects the reads at
    // offsets 0 and 40 that follow.
    ASSERT_GT(emf.size(), 88u);
    // A metafile begins with its header record, whose type is 1, and carries the signature " EMF"
    // at byte 40.
    EXPECT_EQ(emf[0], 1);
    EXPECT_EQ(emf.substr(40, 4), " EMF");
    QImage image;
    ASSERT_TRUE(
        image.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG"));
    EXPECT_EQ(image.size(), QSize(640, 480));
    // The clipboard service is shared by the whole process, so the copy is not left for other
    // tests.
    clipboard->Empty();
}

TEST(GraphOutputTest, FailedSavesReportZero)
{
    auto graph = MakeGraph();
    const test::CScratchFolder dir("graph");
    // A writer that cannot write (no such folder), an empty rectangle, an unknown format.
    EXPECT_EQ(graph->SaveImage(QtPath(dir, "missing/graph.png").toStdWString(), 0, 1, 0, 0, 100, 100), 0);
    // Left and right are both 50, so the rectangle has no width.
    EXPECT_EQ(graph->SaveImage(QtPath(dir, "graph.png").toStdWString(), 0, 1, 50, 50, 50, 80), 0);
    EXPECT_EQ(graph->SaveImage(QtPath(dir, "graph.xyz").toStdWString(), 0, 1, 0, 0, 100, 100), 0);
    // The refused save used this very name and must not leave a file behind.
    EXPECT_FALSE(QFile::exists(QtPath(dir, "graph.png")));
}

TEST(GraphOutputTest, PdfPrintoutHasTheDefaultTitleInTheHeaderBand)
{
    auto graph = MakeGraph();
    const test::CScratchFolder dir("graph");
    const QString pdf = QtPath(dir, "printout.pdf");
    SPrintSetup setup;
    // A PDF path as the printer name sends the printout into that file.
    setup.printerName = pdf.toStdWString();
    setup.orientation = 0;
    setup.sizeMode = PRINT_QUARTER_PAGE;
    {
        // Print takes no setup argument, so the shared setup is filled as well as the one given to
        // CreatePrinterDC. The block lets go of the lock before printing starts.
        std::lock_guard lock(GetPrintSetupLock());
        *GetPrintSetup() = setup;
    }
    std::unique_ptr<QPrinter> printer = CreatePrinterDC(setup);
    ASSERT_NE(printer, nullptr);
    const RECT r = GetPrintRect(setup, printer.get());
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 95);
    EXPECT_EQ(r.bottom, 134);
    EXPECT_TRUE(graph->Print(*printer, 1));
    printer.reset(); // ends the document
    // The words of the PDF with their boxes (points).
    const std::string words = dir.Output("pdftotext -bbox printout.pdf -");
    ASSERT_NE(words.find("QOr"), std::string::npos) << words;
    // Each title word lies within the 1 cm header band (28.35 pt).
    const std::regex word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(QOr|Graphics|Printout)</word>)re");
    int found = 0;
    for (auto it = std::sregex_iterator(words.begin(), words.end(), word); it != std::sregex_iterator();
         ++it) {
        // Group 4 is yMax, the lower edge of the word's box measured down from the top of the
        // page.
        EXPECT_LT(std::stod((*it)[4]), 28.35) << (*it)[5];
        ++found;
    }
    // All three title words must turn up; with no match the loop above would check nothing and
    // pass.
    EXPECT_EQ(found, 3);
    // Puts the shared setup back to its defaults for the tests that follow.
    std::lock_guard lock(GetPrintSetupLock());
    *GetPrintSetup() = SPrintSetup {};
}

// A page of a PDF rendered by poppler's pdftoppm at 72 dpi (one pixel a point), as RGB.
QImage PdfPageAt72Dpi(const test::CScratchFolder& dir, const std::string& pdf)
{
    // With -singlefile the output is named page.ppm, without a page number. If the tool fails, the
    // caller gets a null image, which its size check catches.
    dir.Output("pdftoppm -r 72 -singlefile '" + pdf + "' page 2>/dev/null");
    return QImage(QtPath(dir, "page.ppm")).convertToFormat(QImage::Format_RGB32);
}

TEST(GraphOutputTest, PdfPrintoutInksTheRuleAndOnlyThePrintRectangle)
{
    auto graph = MakeGraph();
    const test::CScratchFolder dir("print");
    const QString pdf = QtPath(dir, "printout.pdf");
    SPrintSetup setup;
    setup.printerName = pdf.toStdWString();
    setup.orientation = 0;
    setup.sizeMode = PRINT_QUARTER_PAGE; // 10, 20, 95, 134 mm on A4 portrait
    {
        std::lock_guard lock(GetPrintSetupLock());
        *GetPrintSetup() = setup;
    }
    {
        // The printer is destroyed at the end of this block, which finishes the PDF before it is
        // rendered below.
        std::unique_ptr<QPrinter> printer = CreatePrinterDC(setup);
        ASSERT_NE(printer, nullptr);
        EXPECT_TRUE(graph->Print(*printer, 1));
    }
    {
        std::lock_guard lock(GetPrintSetupLock());
        *GetPrintSetup() = SPrintSetup {};
    }
    const QImage page = PdfPageAt72Dpi(dir, "printout.pdf");
    // A4 in points: 210 × 72 / 25.4 = 595.3 and 297 × 72 / 25.4 = 841.9, one pixel each.
    ASSERT_EQ(page.size(), QSize(595, 842));
    // Counts mid-grey and darker, so that thin lines softened by antialiasing still register.
    auto inked = [&page](int x, int y) { return qGray(page.pixel(x, y)) < 160; };
    // The rule 1.5 mm above the 1 cm header's edge: 28.35 − 4.25 points.
    int ruleRow = -1;
    for (int y = 20; y < 28 && ruleRow < 0; ++y) {
        int count = 0;
        for (int x = 0; x < page.width(); ++x)
            count += inked(x, y);
        // More than nine tenths of the 595 pixels, that is 536 or more, must be dark. Title text
        // in the same rows cannot reach that, but a rule across the page does.
        if (count > page.width() * 9 / 10)
            ruleRow = y;
    }
    // If no row qualified, ruleRow is still −1 and fails here.
    EXPECT_NEAR(ruleRow, 24, 1);
    // Below the header only the rectangle 28.3 … 269.3 by 56.7 … 379.8 points holds ink.
    const double mm = 72 / 25.4;
    const QRectF rect(QPointF(10 * mm, 20 * mm), QPointF(95 * mm, 134 * mm));
    int inside = 0, outside = 0;
    // Starts at row 30, past the header band that ends at 28.35. A pixel is judged by its centre,
    // with 1.5 points of slack around the rectangle for the softened edges of the frame.
    for (int y = 30; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (inked(x, y))
                ++(rect.adjusted(-1.5, -1.5, 1.5, 1.5).contains(QPointF(x + 0.5, y + 0.5)) ? inside
                                                                                           : outside);
    EXPECT_EQ(outside, 0);
    // A blank page would also have no ink outside, so a minimum inside is required.
    EXPECT_GT(inside, 300) << "the graph's frame, ticks and labels";
}

// Prints the graph in colour mode 1 on a quarter of an A4 portrait page into a PDF file.
void PrintQuarterPageToPdf(CSPGraph& graph, const QString& pdf)
{
    SPrintSetup setup;
    setup.printerName = pdf.toStdWString();
    setup.orientation = 0;
    setup.sizeMode = PRINT_QUARTER_PAGE;
    {
        std::lock_guard lock(GetPrintSetupLock());
        *GetPrintSetup() = setup;
    }
    {
        std::unique_ptr<QPrinter> printer = CreatePrinterDC(setup);
        // A failed ASSERT leaves just this helper, not the test that called it; that test then
        // stops at its own check of the title height.
        ASSERT_NE(printer, nullptr);
        EXPECT_TRUE(graph.Print(*printer, 1));
    }
    std::lock_guard lock(GetPrintSetupLock());
    *GetPrintSetup() = SPrintSetup {};
}

TEST(GraphOutputTest, PrintedAxisLabelsKeepTheirPointSize)
{
    auto graph = MakeGraph();
    const test::CScratchFolder dir("print");
    PrintQuarterPageToPdf(*graph, QtPath(dir, "printout.pdf"));
    const std::string words = dir.Output("pdftotext -bbox printout.pdf -");
    // Word boxes in points: the header's title and the graph's tick labels are all in
    // 10-point fonts, the title painted straight on the page, the labels in the graph's
    // frame of millimetres.
    const std::regex word(
        R"re(<word xMin="[\d.]+" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)</word>)re");
    double titleHeight = 0;
    std::vector<double> labelHeights;
    for (auto it = std::sregex_iterator(words.begin(), words.end(), word); it != std::sregex_iterator();
         ++it) {
        // Group 2 is yMax and group 1 yMin, so the difference is the height of the word's box. A
        // label scaled wrongly between millimetres and points would show up here.
        const double height = std::stod((*it)[2]) - std::stod((*it)[1]);
        const std::string text = (*it)[3];
        if (text == "Graphics")
            titleHeight = height;
        else if (std::regex_match(text, std::regex(R"([-+]?[\d.]+)")))
            labelHeights.push_back(height);
    }
    ASSERT_GT(titleHeight, 0) << words;
    // A 10-point font's box is its ascent and descent: 10 to 13 points.
    EXPECT_GT(titleHeight, 10 * 0.9);
    EXPECT_LT(titleHeight, 10 * 1.35);
    ASSERT_FALSE(labelHeights.empty()) << words;
    // The fonts may differ a little, so a fifth either way is allowed: a title of 12 points admits
    // labels from 9.6 to 14.4.
    for (double height : labelHeights)
        EXPECT_NEAR(height, titleHeight, 0.2 * titleHeight) << words;
}

// The rows of an image (within the given columns) that hold a horizontal run of at least
// 20 pixels of the colour.
std::vector<int> RowsWithRuns(const QImage& image, const QRect& area, QRgb color)
{
    std::vector<int> rows;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int run = 0, longest = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            // The top byte is masked out, since RGB32 pixels carry 0xFF there and the colour
            // passed in does not. Any other colour resets the run to 0.
            run = (image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest >= 20)
            rows.push_back(y - area.top());
    }
    return rows;
}

// Takes the pane's own rendering as the reference and looks for the same bars in the saved
// picture.
TEST(GraphOutputTest, SavedImagesStackSegmentRowsAsTheScreenDoes)
{
    auto graph = MakeGraph();
    SSPGraphSettings* s = graph->BeginSettings();
    for (int axis : { 0, 1 }) {
        s->axes[axis].rangeMin = s->axes[axis].viewMin = 0;
        s->axes[axis].rangeMax = s->axes[axis].viewMax = 100;
    }
    s->segmentsShown = 1;
    s->segmentOption = 1; // stacked in rows
    // The value reads the same whether red or blue is the low byte, so it can be searched for in
    // the image without conversion.
    s->segmentColor[0] = 0xFF00FF; // magenta: no other object has it
    graph->EndSettings(true);
    // The bars 10–60, 20–70 and 30–80 overlap each other, so they have to be stacked in three
    // rows.
    auto& segments = graph->GetPaneSegments(0).GetSegments();
    for (auto [start, end] :
        { std::pair { 10.0, 60.0 }, std::pair { 20.0, 70.0 }, std::pair { 30.0, 80.0 } }) {
        auto segment = std::make_unique<SSegmentInfo>();
        segment->start = start;
        segment->end = end;
        segment->text = L"seg";
        segments.push_back(std::move(segment));
    }
    CGOCursorWnd* pane = graph->GetPlotArea(0);
    const QImage screen = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const std::vector<int> expected = RowsWithRuns(screen, screen.rect(), 0xFF00FF);
    // Three matching pixel rows for three bars means a bar is one row high here, so the saved rows
    // can be paired with these by index.
    ASSERT_EQ(expected.size(), 3u) << "one bar per row on the screen";
    const test::CScratchFolder dir("graph");
    ASSERT_NE(graph->SaveImage(dir.File("graph.png"), 0, 1, 0, 0, 640, 480), 0);
    const QImage saved = QImage(QtPath(dir, "graph.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(saved.size(), QSize(640, 480));
    // The picture holds the whole graph, so the search is confined to the pane's place in it.
    const std::vector<int> rows = RowsWithRuns(saved, pane->geometry(), 0xFF00FF);
    // Equal sizes are asserted first because the loop indexes both lists.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_NEAR(rows[i], expected[i], 1) << "row " << i;
}

} // namespace
} // namespace qor
