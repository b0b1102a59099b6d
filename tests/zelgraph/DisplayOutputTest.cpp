// A whole display copied, printed and saved by the DISPLAY keyword Print: a display "Demo" with
// a graph showing a constant signal and a dialog docked on its left. The pictures are checked
// by what they must show: their size, the dialog's background and text where the dialog is,
// the plot's background with the waveform on the row where the constant maps, the printer
// colours; the metafile by the published record layout; the printout by its text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <fcntl.h>

#include "base/drawing/PrintSetup.h"
#include "platform/File.h"
#include "platform/UserPrompt.h"
#include "runtime/spu/AtomRegistry.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/support/ScratchFolder.h"
#include "tests/zelgraph/DisplayTestSupport.h"
#include "zelatom/AtomPrototypes.h"
#include "zelgraph/dialog/ScriptDialog.h"
#include "zelgraph/draw/GdiDC.h"
#include "zelgraph/window/SPGraph.h"

namespace qor::test {
namespace {

// An SPU whose output passes on its input: 100 samples of 0.3 every step (off the grid
// lines, which lie at multiples of 0.5).
constexpr const wchar_t* kPass = L"[SPU Pass X OUT out]\n"
                                 L"a = ADD\n"
                                 L"a $X 0\n"
                                 L"out = a.Y\n";
constexpr double kConstant = 0.3;

std::string RunProgram(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
    }
    return output;
}

// The row of a value by the mapping rule of rows: with h = height − 1,
// round-to-nearest-even(−v × h ÷ (hi − lo)) + trunc(h × lo ÷ (hi − lo) + height − 1).
int MapRow(double v, double lo, double hi, int height)
{
    const double h = height - 1;
    return static_cast<int>(std::nearbyint(-v * h / (hi - lo)) + std::trunc(h * lo / (hi - lo) + height - 1));
}

// A word of a PDF page with its box in points, as poppler's pdftotext -bbox reads it.
struct SPdfWord {
    std::string text;
    QRectF box;
};

std::vector<SPdfWord> PdfWords(const std::string& pdf)
{
    const std::string xml = RunProgram("pdftotext -bbox '" + pdf + "' - 2>/dev/null");
    const std::regex word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<SPdfWord> words;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), word); it != std::sregex_iterator(); ++it)
        words.push_back({ (*it)[5],
            QRectF(QPointF(std::stod((*it)[1]), std::stod((*it)[2])),
                QPointF(std::stod((*it)[3]), std::stod((*it)[4]))) });
    return words;
}

// The first page of a PDF rendered by poppler's pdftoppm at 72 dpi (a pixel a point).
QImage PdfPageAt72Dpi(const std::string& pdf)
{
    const std::string stem = pdf + ".page";
    RunProgram("pdftoppm -r 72 -singlefile '" + pdf + "' '" + stem + "' 2>/dev/null");
    return QImage(QString::fromStdString(stem + ".ppm")).convertToFormat(QImage::Format_RGB32);
}

// The printable rectangle of an A4 landscape page (297 x 210 mm) with the print setup's
// defaults, a 1 cm header and 1 cm margins: 10 to 287 by 20 to 200 mm, in points.
QRectF DefaultPrintRectPoints()
{
    constexpr double pt = 72 / 25.4;
    return QRectF(QPointF(10 * pt, 20 * pt), QPointF(287 * pt, 200 * pt));
}

// A rectangle of an area of the given size laid onto the page rectangle in proportion.
QRectF MapOntoPage(const QRect& place, QSize area, const QRectF& page)
{
    const double sx = page.width() / area.width();
    const double sy = page.height() / area.height();
    return QRectF(page.left() + place.left() * sx, page.top() + place.top() * sy, place.width() * sx,
        place.height() * sy);
}

// Printed in screen colours, the plot's black background fills more than this share of the
// graph's place on the page.
constexpr double kPlotShare = 0.5;

class DisplayOutputTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        AtomPrototypeRegistry().Clear();
        RegisterAtomPrototypes(AtomPrototypeRegistry());
    }
    static void TearDownTestSuite() { AtomPrototypeRegistry().Clear(); }

    DisplayOutputTest()
        : env("TMPDIR", folder.Name("").c_str())
        , saved(CopyPrintSetup())
    {
    }
    ~DisplayOutputTest() override
    {
        std::lock_guard lock(GetPrintSetupLock());
        *GetPrintSetup() = saved;
    }

    void SetUp() override
    {
        ASSERT_TRUE(world.Load(kPass));
        ASSERT_EQ(world.Run(L"NEW DISPLAY d Demo 1 /D=L\n"
                            L"NEW GRAPH g 1 d 0\n"
                            L"NEW MENU m d\n"
                            L"m 1 STATIC 1 1 Hello\n"
                            L"d VISIBLE * 10 10 500 300\n"
                            L"m ENABLED\n"
                            L"NEW VALUE v\n"
                            L"v OUTPUT /V 100 0.3\n"
                            L"NEW SPU s Pass v\n"
                            L"g Y 0 s.out Waveform 1 1000 /A"),
            L"0");
        ASSERT_EQ(world.Run(L"s RUN 10"), L"0");
        ASSERT_TRUE(world.WaitForEvent(L"GRAPH g DATASETLOADED*"));
        frame = world.Find<CSPDisplayFrame>(QStringLiteral("display_d"));
        graph = world.Find<CSPGraph>(QStringLiteral("graph00"));
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(graph, nullptr);
        ASSERT_NE(frame->GetScriptDialog(), nullptr);
        dialog = frame->GetScriptDialog()->GetWindow();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(CDisplayWorld::PumpUntil([this] { return dialog->isVisible() && graph->isVisible(); }));
        // Drawn once, so that every worker has finished.
        ASSERT_FALSE(world.Grab(QStringLiteral("graph00")).isNull());
    }

    std::wstring Path(const char* name) const { return std::filesystem::path(folder.Name(name)).wstring(); }
    int Run(const std::wstring& line) { return std::stoi(world.Run(line)); }
    // A widget's rectangle in the display's client area.
    QRect InClient(const QWidget* widget) const
    {
        return QRect(widget->mapTo(frame, QPoint(0, 0)) - frame->GetClientRect().topLeft(), widget->size());
    }

    // The pane's plot rectangle shows the background with the waveform along the row of the
    // constant (within a pixel: the picture is replayed from tenths of pixels).
    void ExpectWaveformRow(const QImage& image, QColor background, QColor line)
    {
        const QRect plot = InClient(graph->GetPlotArea(0));
        ASSERT_GT(plot.height(), 20);
        const auto& y = graph->GetSettings()->axes[1];
        const int row = plot.top() + MapRow(kConstant, y.viewMin, y.viewMax, plot.height());
        const auto lineAt = [&](int x) {
            for (int r = row - 1; r <= row + 1; ++r)
                if (image.pixelColor(x, r) == line)
                    return true;
            return false;
        };
        int onLine = 0;
        for (int x = plot.left() + 2; x < plot.right() - 2; ++x)
            onLine += lineAt(x) ? 1 : 0;
        EXPECT_GT(onLine, (plot.width() - 4) * 9 / 10) << "row " << row;
        // Away from the row and the grid lines the plot is its background.
        const int x = plot.left() + plot.width() / 8;
        for (double v : { 0.75, -0.25, -0.75 }) {
            const int quiet = plot.top() + MapRow(v, y.viewMin, y.viewMax, plot.height());
            EXPECT_EQ(image.pixelColor(x, quiet), background) << "row of " << v;
        }
    }

    CScratchFolder folder { "displayoutput" };
    ScopedEnv env;
    SPrintSetup saved;
    CDisplayWorld world;
    CSPDisplayFrame* frame = nullptr;
    CSPGraph* graph = nullptr;
    QWidget* dialog = nullptr;
};

TEST_F(DisplayOutputTest, APngShowsTheDialogAndTheGraphWhereTheyAre)
{
    ASSERT_EQ(Run(L"d Print '" + Path("out.png") + L"' /G /S"), 0);
    const QImage image(QString::fromStdWString(Path("out.png")), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), frame->GetClientRect().size());

    // The dialog: its background, with the static's text on it.
    const QRect box = InClient(dialog);
    ASSERT_TRUE(QRect(QPoint(0, 0), image.size()).contains(box));
    const QColor face = dialog->palette().color(QPalette::Window);
    EXPECT_EQ(image.pixelColor(box.right() - 2, box.bottom() - 2), face);
    const QWidget* label = frame->GetScriptDialog()->GetWindow()->findChild<QWidget*>(QStringLiteral("1001"));
    const QRect text = label ? QRect(label->mapTo(dialog, QPoint(0, 0)) + box.topLeft(), label->size()) : box;
    ASSERT_NE(label, nullptr);
    int inked = 0;
    for (int yy = text.top(); yy <= text.bottom(); ++yy)
        for (int xx = text.left(); xx <= text.right(); ++xx)
            inked += image.pixelColor(xx, yy) != face ? 1 : 0;
    EXPECT_GT(inked, 20);
    // Beside the static there is no ink.
    for (int yy = text.bottom() + 4; yy < box.bottom(); yy += 7)
        EXPECT_EQ(image.pixelColor(box.left() + box.width() / 2, yy), face) << yy;

    // The graph: screen colours, black plot and white waveform.
    ExpectWaveformRow(image, QColor(0, 0, 0), QColor(255, 255, 255));

    // Printer colours: white plot, black waveform.
    ASSERT_EQ(Run(L"d Print '" + Path("print.png") + L"' /P"), 0);
    const QImage printed(QString::fromStdWString(Path("print.png")), "PNG");
    ASSERT_FALSE(printed.isNull());
    ExpectWaveformRow(printed, QColor(255, 255, 255), QColor(0, 0, 0));
    EXPECT_EQ(CopyPrintSetup().options[2], 1);
    EXPECT_EQ(CopyPrintSetup().options[3], 2);
}

TEST_F(DisplayOutputTest, ADisplayWithoutGraphsShowsItsDialog)
{
    ASSERT_EQ(world.Run(L"NEW DISPLAY f Form 0 /S=D /D=A\n"
                        L"NEW MENU n f\n"
                        L"n 1 STATIC 1 1 Alone\n"
                        L"n ENABLED\n"),
        L"0");
    CSPDisplayFrame* form = world.Find<CSPDisplayFrame>(QStringLiteral("display_f"));
    ASSERT_NE(form, nullptr);
    QWidget* formDialog = form->GetScriptDialog()->GetWindow();
    ASSERT_NE(formDialog, nullptr);
    ASSERT_TRUE(CDisplayWorld::PumpUntil([&] { return formDialog->isVisible(); }));
    ASSERT_EQ(Run(L"f Print '" + Path("form.png") + L"' /G"), 0);
    const QImage image(QString::fromStdWString(Path("form.png")), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), form->GetClientRect().size());
    const QWidget* label = formDialog->findChild<QWidget*>(QStringLiteral("1001"));
    ASSERT_NE(label, nullptr);
    const QRect text(label->mapTo(form, QPoint(0, 0)) - form->GetClientRect().topLeft(), label->size());
    const QColor face = formDialog->palette().color(QPalette::Window);
    int inked = 0;
    for (int yy = text.top(); yy <= text.bottom(); ++yy)
        for (int xx = text.left(); xx <= text.right(); ++xx)
            inked += image.pixelColor(xx, yy) != face ? 1 : 0;
    EXPECT_GT(inked, 20);
    // The dialog covers the display's background.
    EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() - 3), face);
}

TEST_F(DisplayOutputTest, AMetafileFollowsTheRecordLayoutAndTheClipboardGetsBothFormats)
{
    ASSERT_EQ(Run(L"d Print '" + Path("out.emf") + L"' /E"), 0);
    const QSize client = frame->GetClientRect().size();
    const std::string walker
        = QFileInfo(QStringLiteral(QOR_TEST_FONTS_CONF)).dir().filePath("emf_walker.py").toStdString();
    const std::string report = RunProgram("python3 '" + walker + "' '" + folder.Name("out.emf") + "' "
        + std::to_string(client.width()) + " " + std::to_string(client.height()));
    ASSERT_EQ(report.substr(0, 3), "OK\n") << report;
    // The y scale's tick labels are among the texts.
    std::istringstream lines(report);
    std::set<std::string> texts;
    for (std::string line; std::getline(lines, line);)
        texts.insert(line);
    for (const char* label : { "0.5", "0.0", "-0.5", "10" })
        EXPECT_EQ(texts.count(label), 1u) << label << "\n" << report;

    QApplication::clipboard()->clear();
    ASSERT_EQ(Run(L"d Print CLIPBOARD"), 0);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data(QStringLiteral("image/x-emf")).mid(40, 4), QByteArray(" EMF"));
    const QImage png = QImage::fromData(data->data(QStringLiteral("image/png")), "PNG");
    EXPECT_EQ(png.size(), client);
}

// A tone of amplitude 0.5 (1 s at 16 kHz, some periods to every pixel's column) shown whole
// and copied right after it came, by the display and by the graph: in the clipboard's PNG, the
// plot shows the waveform as two flat lines in the screen's white on the rows of +0.5 and -0.5
// (the mapping rule of rows), across the plot, and nothing white between or around them. A
// picture replayed from tenths of pixels would give each pixel's column only part of a period
// and smear the envelope between the lines.
TEST_F(DisplayOutputTest, TheClipboardsPngShowsAToneAsTwoFlatLines)
{
    ASSERT_EQ(Run(L"NEW VALUE t\n"
                  L"t := EVAL Fill(16000, 0, 1 / 16000)\n"
                  L"NEW VALUE tone\n"
                  L"g YScale -1 1 * Level /A"),
        0);
    const QColor white(255, 255, 255);
    struct SCopy {
        const wchar_t* command;
        // The copied window, whose pixels the PNG has.
        const QWidget* window;
    };
    const SCopy copies[] = { { L"d Print CLIPBOARD /S", frame }, { L"g Print CLIPBOARD /S", graph } };
    for (const int hz : { 1000, 3000 }) {
        ASSERT_EQ(Run(L"tone := EVAL 0.5 * Sin(2 * Pi * " + std::to_wstring(hz) + L" * t)"), 0);
        const std::wstring unit = L"u" + std::to_wstring(hz);
        ASSERT_EQ(Run(L"NEW SPU " + unit + L" Pass tone"), 0);
        ASSERT_EQ(Run(L"g Y 0 " + unit + L".out Waveform 1 16000 /A"), 0);
        ASSERT_EQ(Run(unit + L" RUN 1"), 0);
        ASSERT_TRUE(world.WaitForEvent(L"GRAPH g DATASETLOADED*"));
        for (const SCopy& copy : copies) {
            SCOPED_TRACE(
                testing::Message() << hz << " Hz, " << QString::fromWCharArray(copy.command).toStdString());
            QApplication::clipboard()->clear();
            ASSERT_EQ(Run(copy.command), 0);
            const QMimeData* data = QApplication::clipboard()->mimeData();
            ASSERT_NE(data, nullptr);
            const QImage png = QImage::fromData(data->data(QStringLiteral("image/png")), "PNG");
            ASSERT_FALSE(png.isNull());
            const QSize size = copy.window == frame ? frame->GetClientRect().size() : graph->size();
            ASSERT_EQ(png.size(), size);
            const QWidget* area = graph->GetPlotArea(0);
            const QRect plot = copy.window == frame ? InClient(area)
                                                    : QRect(area->mapTo(graph, QPoint(0, 0)), area->size());
            ASSERT_GT(plot.height(), 40);
            const int rows[] = { plot.top() + MapRow(0.5, -1, 1, plot.height()),
                plot.top() + MapRow(-0.5, -1, 1, plot.height()) };
            int stray = 0;
            int onLines[2] = { 0, 0 };
            // Clear of the plot's edges, where the pane's frame and ticks lie.
            const int margin = 10;
            for (int x = plot.left() + margin; x <= plot.right() - margin; ++x) {
                bool on[2] = { false, false };
                for (int y = plot.top() + margin; y <= plot.bottom() - margin; ++y) {
                    if (png.pixelColor(x, y) != white)
                        continue;
                    if (std::abs(y - rows[0]) <= 1)
                        on[0] = true;
                    else if (std::abs(y - rows[1]) <= 1)
                        on[1] = true;
                    else
                        ++stray;
                }
                onLines[0] += on[0] ? 1 : 0;
                onLines[1] += on[1] ? 1 : 0;
            }
            const int columns = plot.width() - 2 * margin;
            EXPECT_EQ(stray, 0) << "white pixels away from the rows " << rows[0] << " and " << rows[1];
            EXPECT_GE(onLines[0], columns * 95 / 100) << "the line of +0.5 on row " << rows[0];
            EXPECT_GE(onLines[1], columns * 95 / 100) << "the line of -0.5 on row " << rows[1];
        }
    }
}

// A save asked while a function's lock is held elsewhere, as a worker holds it while it
// calculates the function's image, waits for it without holding up the GUI thread: the GUI
// thread goes on (a timer of it fires) while the lock is held, and the save is answered, with
// the waveform drawn, once the lock is let go.
TEST_F(DisplayOutputTest, ASaveWaitsForABusyFunctionWithoutHoldingUpTheGuiThread)
{
    CFunction* function = graph->FindFunction(L"Y0");
    ASSERT_NE(function, nullptr);
    std::mutex lock;
    std::condition_variable changed;
    bool held = false;
    bool guiWentOn = false;
    bool sawGuiGoOn = false;
    std::thread holder([&] {
        std::unique_lock functionLock(function->GetFunctionLock());
        std::unique_lock state(lock);
        held = true;
        changed.notify_all();
        // Let go once the GUI thread has gone on, or after a time that a blocked one never
        // makes up for.
        sawGuiGoOn = changed.wait_for(state, std::chrono::seconds(5), [&] { return guiWentOn; });
    });
    {
        std::unique_lock state(lock);
        changed.wait(state, [&] { return held; });
    }
    QTimer::singleShot(50, [&] {
        std::lock_guard state(lock);
        guiWentOn = true;
        changed.notify_all();
    });
    const int rc = Run(L"d Print '" + Path("busy.png") + L"' /G /S");
    holder.join();
    EXPECT_TRUE(sawGuiGoOn);
    ASSERT_EQ(rc, 0);
    const QImage image(QString::fromStdWString(Path("busy.png")), "PNG");
    ASSERT_FALSE(image.isNull());
    ExpectWaveformRow(image, QColor(0, 0, 0), QColor(255, 255, 255));
}

TEST_F(DisplayOutputTest, PrintingWritesThePdfAndReportsStopPrintedOrNot)
{
    {
        std::lock_guard lock(GetPrintSetupLock());
        GetPrintSetup()->printerName.clear();
    }
    // Quoted: a word beginning with "/" is an option.
    ASSERT_EQ(Run(L"PRINTSETTINGS * * * * * * * * * * * * '" + Path("out.pdf") + L"'"), 0);
    EXPECT_EQ(CopyPrintSetup().printerName, Path("out.pdf"));
    ASSERT_EQ(Run(L"d Print PRINTER /P"), 0);
    EXPECT_EQ(world.WaitForEvent(L"DISPLAY d STOP*"), L"DISPLAY d STOP 0");
    const std::string text = RunProgram("pdftotext '" + folder.Name("out.pdf") + "' -");
    EXPECT_NE(text.find("Demo printed"), std::string::npos) << text;

    HeadlessPrompt prompt;
    UserPrompt* previous = UserPrompt::Install(&prompt);
    {
        std::lock_guard lock(GetPrintSetupLock());
        GetPrintSetup()->printerName = L"no printer of this name";
    }
    ASSERT_EQ(Run(L"d Print PRINTER"), 0);
    EXPECT_EQ(world.WaitForEvent(L"DISPLAY d STOP*"), L"DISPLAY d STOP 0");
    UserPrompt::Install(previous);
    EXPECT_EQ(prompt.AskedCount(), 1);
    EXPECT_EQ(prompt.LastRequest().text, L"Could not open default printer");
}

TEST_F(DisplayOutputTest, PrintedPagesHoldTheGraphWithItsScalesAndTitles)
{
    ASSERT_EQ(Run(L"g XScale 0 1000 ms Time /A"), 0);
    ASSERT_EQ(Run(L"g YScale -1 1 V Level /A"), 0);
    world.Settle();
    ASSERT_FALSE(world.Grab(QStringLiteral("graph00")).isNull());
    const QRectF page = DefaultPrintRectPoints();
    struct Case {
        const char* file;
        std::wstring line; // %s: the PDF's path
        const wchar_t* stop; // the event that ends a print, or null for a save
        bool wholeDisplay;
    };
    const Case cases[] = {
        { "display.pdf", L"d Print PRINTER /S", L"DISPLAY d STOP*", true },
        { "display-saved.pdf", L"d Print '%s' /S /G", nullptr, true },
        { "graph.pdf", L"g Print PRINTER /S", L"GRAPH g STOP*", false },
        { "graph-saved.pdf", L"g Print '%s' /S /B", nullptr, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::wstring pdf = Path(c.file);
        std::wstring line = c.line;
        if (const std::size_t at = line.find(L"%s"); at != std::wstring::npos) {
            line.replace(at, 2, pdf);
        } else {
            ASSERT_EQ(Run(L"PRINTSETTINGS * * * * * * * * * * * * '" + pdf + L"'"), 0);
        }
        ASSERT_EQ(Run(line), 0);
        if (c.stop) {
            EXPECT_NE(world.WaitForEvent(c.stop), std::nullopt);
        }
        const std::string file = folder.Name(c.file);
        ASSERT_TRUE(std::filesystem::exists(file));

        // The graph's place on the page: the page rectangle itself, or the graph's share of
        // the display's client area laid onto it.
        const QSize client = frame->GetClientRect().size();
        const QRectF place = c.wholeDisplay ? MapOntoPage(InClient(graph), client, page) : page;
        const QRectF near = place.adjusted(-2, -2, 2, 2);
        // The axes' titles and tick labels are words inside it.
        const std::vector<SPdfWord> words = PdfWords(file);
        for (const char* expected : { "Time", "Level", "0.5", "0.0", "-0.5" }) {
            const auto found = std::find_if(
                words.begin(), words.end(), [&](const SPdfWord& w) { return w.text == expected; });
            ASSERT_NE(found, words.end()) << expected;
            EXPECT_TRUE(near.contains(found->box)) << expected;
        }

        // Below the header, ink only within the page rectangle; within the graph's place the
        // black plot of the screen colours covers most of it.
        const QImage image = PdfPageAt72Dpi(file);
        ASSERT_EQ(image.size(), QSize(842, 595));
        const auto inked = [&image](int x, int y) { return qGray(image.pixel(x, y)) < 100; };
        int outside = 0, inPlace = 0, placeArea = 0;
        for (int y = 30; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QPointF centre(x + 0.5, y + 0.5);
                if (place.contains(centre)) {
                    ++placeArea;
                    inPlace += inked(x, y);
                } else if (inked(x, y) && !page.adjusted(-1.5, -1.5, 1.5, 1.5).contains(centre))
                    ++outside;
            }
        EXPECT_EQ(outside, 0);
        ASSERT_GT(placeArea, 0);
        EXPECT_GT(static_cast<double>(inPlace) / placeArea, kPlotShare) << inPlace << " of " << placeArea;
    }
}

TEST_F(DisplayOutputTest, SavesThatWriteNothingAnswerTheCodeAndSayWhy)
{
    HeadlessPrompt prompt;
    UserPrompt* previous = UserPrompt::Install(&prompt);
    struct Case {
        const wchar_t* item;
        const char* file;
        const wchar_t* options;
        int code;
        std::wstring reason;
    };
    const Case cases[] = {
        { L"g", "none/g.png", L"/G", 376, L"the folder does not exist" },
        { L"d", "none/d.png", L"/G", 379, L"the folder does not exist" },
        { L"g", "none/g.emf", L"/E", 376, L"the folder does not exist" },
        { L"d", "none/d.emf", L"/B", 379, L"the folder does not exist" },
        { L"g", "none/g.pdf", L"/B", 376, L"the folder does not exist" },
        { L"d", "none/d.pdf", L"/G", 379, L"the folder does not exist" },
        { L"g", "g.xyz", L"/G", 376, L"no image format has the extension \"xyz\"" },
        { L"d", "d.xyz", L"/B", 379, L"no image format has the extension \"xyz\"" },
        { L"d", "noextension", L"/G", 379, L"the name has no extension that names an image format" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const int asked = prompt.AskedCount();
        EXPECT_EQ(Run(std::wstring(c.item) + L" Print '" + Path(c.file) + L"' " + c.options), c.code);
        ASSERT_TRUE(CDisplayWorld::PumpUntil([&] { return prompt.AskedCount() > asked; }));
        EXPECT_EQ(prompt.LastRequest().text, L"Could not save \"" + Path(c.file) + L"\": " + c.reason + L".");
        EXPECT_FALSE(std::filesystem::exists(folder.Name(c.file)));
    }
    UserPrompt::Install(previous);
}

// Every picture file is created with the mode the umask leaves of read and write for all, a
// GIF as a PNG, from the display and from the graph alike.
TEST_F(DisplayOutputTest, AGifGetsTheFileModeOfEveryOtherPicture)
{
    struct Case {
        mode_t umask;
        const wchar_t* item;
        const char* file;
        mode_t mode;
    };
    const Case cases[] = {
        { 022, L"d", "d22.png", 0644 },
        { 022, L"d", "d22.gif", 0644 },
        { 022, L"g", "g22.png", 0644 },
        { 022, L"g", "g22.gif", 0644 },
        { 002, L"d", "d02.gif", 0664 },
        { 002, L"g", "g02.gif", 0664 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const mode_t previous = ::umask(c.umask);
        const int rc = Run(std::wstring(c.item) + L" Print '" + Path(c.file) + L"' /G");
        ::umask(previous);
        ASSERT_EQ(rc, 0);
        struct stat info { };
        ASSERT_EQ(::stat(folder.Name(c.file).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode) << std::oct << (info.st_mode & 07777);
        EXPECT_FALSE(QImage(QString::fromStdWString(Path(c.file))).isNull());
    }
}

TEST_F(DisplayOutputTest, APictureFileHeldLockedKeepsItsBytes)
{
    HeadlessPrompt prompt;
    UserPrompt* previous = UserPrompt::Install(&prompt);
    struct Case {
        const wchar_t* item;
        const char* file;
        const wchar_t* options;
        int code;
    };
    const Case cases[] = {
        { L"g", "g.png", L"/G", 376 },
        { L"d", "d.png", L"/G", 379 },
        { L"g", "g.gif", L"/G", 376 },
        { L"d", "d.bmp", L"/G", 379 },
        { L"g", "g.emf", L"/E", 376 },
        { L"d", "d.pdf", L"/G", 379 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        folder.Write(c.file, "<held/>");
        // Locked as an exclusive XML document locks its file.
        CFile holder;
        ASSERT_EQ(holder.Open(Path(c.file), O_RDWR), 0);
        ASSERT_TRUE(holder.Lock(true));
        const int asked = prompt.AskedCount();
        EXPECT_EQ(Run(std::wstring(c.item) + L" Print '" + Path(c.file) + L"' " + c.options), c.code);
        ASSERT_TRUE(CDisplayWorld::PumpUntil([&] { return prompt.AskedCount() > asked; }));
        EXPECT_EQ(prompt.LastRequest().text,
            L"Could not save \"" + Path(c.file) + L"\": another program or item holds the file locked.");
        EXPECT_EQ(folder.Read(c.file), "<held/>");
    }
    UserPrompt::Install(previous);
}

TEST_F(DisplayOutputTest, AnEmfNameSavesTheMetafileWhateverTheImageOption)
{
    const std::string walker
        = QFileInfo(QStringLiteral(QOR_TEST_FONTS_CONF)).dir().filePath("emf_walker.py").toStdString();
    struct Case {
        const wchar_t* item;
        const char* file;
        const wchar_t* options;
        QSize size;
    };
    const Case cases[] = {
        { L"g", "g.emf", L"/G", graph->size() },
        { L"d", "d.EMF", L"/B", frame->GetClientRect().size() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(Run(std::wstring(c.item) + L" Print '" + Path(c.file) + L"' " + c.options), 0);
        const std::string report = RunProgram("python3 '" + walker + "' '" + folder.Name(c.file) + "' "
            + std::to_string(c.size.width()) + " " + std::to_string(c.size.height()));
        ASSERT_EQ(report.substr(0, 3), "OK\n") << report;
        for (const char* label : { "\n0.5\n", "\n-0.5\n" })
            EXPECT_NE(report.find(label), std::string::npos) << label << report;
    }
}

// Segments and markers in red, stacked in rows, over an x range zoomed from 0 … 10 to 2 … 5
// (y −1 … 1): a segment from −5 to 20 alone; then ONE from 1 to 4 and TWO from 3 to 6, each
// with its bar and end marks, and a marker near the left edge (x 2.05, y −0.4) whose text
// stands left of it. In every picture (a PNG of the display and of the graph, the clipboard's
// PNG of both, a printout of both) nothing red lies outside the pane's plot area, as the
// pane's window bounds them on the screen, though bars, marks and text reach beyond it.
// Within it the bars run where the pixel rule puts their ends,
// px(v) = L + floor((v − 2) ÷ 3 × (R − L − 1) + 0.5), up to the plot's edges; the texts are
// centred over the visible part of their bar; the marker's cross shows its right arm.
TEST_F(DisplayOutputTest, SegmentsAndMarkersStayInsideThePlotAreaOfEveryPicture)
{
    ASSERT_EQ(Run(L"g XScale 0 10 s Time /A"), 0);
    ASSERT_EQ(Run(L"g YScale -1 1 V Level /A"), 0);
    ASSERT_EQ(Run(L"g Markers On On * 255:0:0 /A"), 0);
    const auto reddish
        = [](QRgb c) { return qRed(c) > 60 && qRed(c) > 2 * qGreen(c) && qRed(c) > 2 * qBlue(c); };
    const auto red = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; };

    // A picture with the plot area's rectangle in it; a printout is read at 72 dpi, where
    // a pixel may be shared with the plot's edge.
    struct SPicture {
        QImage image;
        QRect plot;
        bool printed = false;
    };
    enum class EOutput { File, Clipboard, Printer };
    struct SOutput {
        const char* name;
        const wchar_t* item;
        EOutput kind;
    };
    const SOutput outputs[] = {
        { "display.png", L"d", EOutput::File },
        { "graph.png", L"g", EOutput::File },
        { "display clipboard", L"d", EOutput::Clipboard },
        { "graph clipboard", L"g", EOutput::Clipboard },
        { "graph.pdf", L"g", EOutput::Printer },
        { "display.pdf", L"d", EOutput::Printer },
    };
    const QWidget* area = graph->GetPlotArea(0);
    const auto take = [&](const SOutput& o, SPicture& picture) {
        const bool whole = std::wstring(o.item) == L"d";
        const QRect plot = whole ? InClient(area) : QRect(area->mapTo(graph, QPoint(0, 0)), area->size());
        picture.plot = plot;
        if (o.kind == EOutput::File) {
            ASSERT_EQ(Run(std::wstring(o.item) + L" Print '" + Path(o.name) + L"' /G /S"), 0);
            picture.image
                = QImage(QString::fromStdWString(Path(o.name)), "PNG").convertToFormat(QImage::Format_RGB32);
        } else if (o.kind == EOutput::Clipboard) {
            QApplication::clipboard()->clear();
            ASSERT_EQ(Run(std::wstring(o.item) + L" Print CLIPBOARD /S"), 0);
            const QMimeData* data = QApplication::clipboard()->mimeData();
            ASSERT_NE(data, nullptr);
            picture.image = QImage::fromData(data->data(QStringLiteral("image/png")), "PNG")
                                .convertToFormat(QImage::Format_RGB32);
        } else {
            std::filesystem::remove(folder.Name(o.name));
            ASSERT_EQ(Run(L"PRINTSETTINGS * * * * * * * * * * * * '" + Path(o.name) + L"'"), 0);
            ASSERT_EQ(Run(std::wstring(o.item) + L" Print PRINTER /S"), 0);
            ASSERT_NE(world.WaitForEvent(whole ? L"DISPLAY d STOP*" : L"GRAPH g STOP*"), std::nullopt);
            picture.image = PdfPageAt72Dpi(folder.Name(o.name));
            const QRectF page = DefaultPrintRectPoints();
            const QRectF place = whole ? MapOntoPage(plot, frame->GetClientRect().size(), page)
                                       : MapOntoPage(plot, graph->size(), page);
            picture.plot = place.toAlignedRect();
            picture.printed = true;
        }
        ASSERT_FALSE(picture.image.isNull());
    };
    // Red pixels outside the plot area (a printout's edge pixels count as inside).
    const auto outside = [&](const SPicture& p) {
        const QRect inside = p.printed ? p.plot.adjusted(-1, -1, 1, 1) : p.plot;
        int n = 0;
        for (int y = 0; y < p.image.height(); ++y)
            for (int x = 0; x < p.image.width(); ++x)
                if (!inside.contains(x, y) && reddish(p.image.pixel(x, y)))
                    ++n;
        return n;
    };
    const auto redAt = [&](const SPicture& p, int x, int y) { return red(p.image.pixel(x, y)); };
    // The row inside the plot whose red run starts at column from and reaches column to
    // (within a pixel each), with no red for some pixels beyond either end; -1 without one.
    const auto barRow = [&](const SPicture& p, int from, int to) {
        const QRect& r = p.plot;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            bool run = true;
            for (int x = from + 1; x < to && run; ++x)
                run = redAt(p, x, y);
            if (!run)
                continue;
            bool clear = true;
            for (int x = to + 2; x <= std::min(to + 6, r.right()) && clear; ++x)
                clear = !redAt(p, x, y);
            for (int x = std::max(from - 6, r.left()); x <= from - 2 && clear; ++x)
                clear = !redAt(p, x, y);
            if (clear)
                return y;
        }
        return -1;
    };
    // The middle column of the red ink in the rows above a bar (texts stand on their bar),
    // between two columns.
    const auto textCentre = [&](const SPicture& p, int row, int from, int to) {
        int lo = to, hi = from;
        for (int y = std::max(p.plot.top(), row - 20); y < row - 1; ++y)
            for (int x = from; x <= to; ++x)
                if (redAt(p, x, y)) {
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
        return (lo + hi) / 2.0;
    };

    struct SCase {
        const char* name;
        const wchar_t* marks;
    };
    const SCase cases[] = {
        { "wide", L"g AddMarker WIDE -5 20 0 /H /V" },
        { "zoomed",
            L"g AddMarker ONE 1 4 0 /H /V\ng AddMarker TWO 3 6 0 /H /V\ng AddMarker EDGE 2.05 -0.4 /L" },
    };
    for (const SCase& c : cases) {
        ASSERT_EQ(Run(L"g XScale 0 10 s Time /A"), 0);
        ASSERT_EQ(Run(L"g DelMarker\n" + std::wstring(c.marks)), 0);
        ASSERT_EQ(Run(L"g XScale 2 5 s Time /A"), 0);
        world.Settle();
        ASSERT_FALSE(world.Grab(QStringLiteral("graph00")).isNull());
        for (const SOutput& o : outputs) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << o.name);
            SPicture p;
            take(o, p);
            if (HasFatalFailure())
                return;
            EXPECT_EQ(outside(p), 0) << "red pixels outside the plot area " << p.plot.left() << ".."
                                     << p.plot.right() << " x " << p.plot.top() << ".." << p.plot.bottom();
            if (p.printed) {
                int in = 0;
                for (int y = p.plot.top(); y <= p.plot.bottom(); ++y)
                    for (int x = p.plot.left(); x <= p.plot.right(); ++x)
                        in += reddish(p.image.pixel(x, y)) ? 1 : 0;
                EXPECT_GT(in, p.plot.width()) << "the bars across the plot";
                continue;
            }
            const int L = p.plot.left();
            const int R = p.plot.left() + p.plot.width();
            const auto px
                = [&](double v) { return L + static_cast<int>(std::floor((v - 2) / 3 * (R - L - 1) + 0.5)); };
            if (std::string(c.name) == "wide") {
                const int row = barRow(p, L, R - 1);
                ASSERT_GE(row, 0) << "a bar across the whole plot";
                EXPECT_NEAR(textCentre(p, row, L, R - 1), (L + R - 1) / 2.0, 3) << "WIDE";
                continue;
            }
            const int one = barRow(p, L, px(4));
            const int two = barRow(p, px(3), R - 1);
            ASSERT_GE(one, 0) << "ONE's bar from the plot's left edge to " << px(4);
            ASSERT_GE(two, 0) << "TWO's bar from " << px(3) << " to the plot's right edge";
            EXPECT_NEAR(textCentre(p, one, L, px(4) - 2), (L + px(4)) / 2.0, 3) << "ONE";
            // The marker's cross, a few pixels inside the left edge: its left arm from the edge on.
            const int py = p.plot.top() + p.plot.height() - 1
                - static_cast<int>(std::floor(0.3 * (p.plot.height() - 1) + 0.5));
            int cross = 0;
            for (int y = py - 1; y <= py + 1; ++y)
                for (int x = L; x <= L + 3; ++x)
                    cross += redAt(p, x, y) ? 1 : 0;
            EXPECT_GE(cross, 4) << "the marker's cross at row " << py;
        }
    }
}

} // namespace
} // namespace qor::test
