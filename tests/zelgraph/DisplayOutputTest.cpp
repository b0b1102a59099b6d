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

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "base/PrintSetup.h"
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

} // namespace
} // namespace qor::test
