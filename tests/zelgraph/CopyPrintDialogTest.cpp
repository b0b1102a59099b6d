// The Copy/Print dialog of a graph's context menu: every text whole in its control and every
// control inside its group, width and height keeping their aspect ratio, the area's sizes, the
// choices kept for the next dialog, saving through the file dialog by the extension chosen,
// the preview window and its Esc, and the display's modal scope while the dialog is open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>

#include "base/drawing/PrintSetup.h"
#include "tests/support/ScratchFolder.h"
#include "tests/zelgraph/DisplayTestSupport.h"
#include "zelgraph/window/SPGraph.h"
#include "zelgraph/window/SPGraphCopyPrintDlg.h"
#include "zelgraph/window/SPGraphPreviewWnd.h"
#include "zelgraph/window/SPGraphPrintDlg.h"

namespace qor::test {
namespace {

// Returns at most count bytes. A shorter file gives a shorter string and one that cannot be opened
// gives an empty one, because gcount() tells how much was really read; callers can therefore check
// the size to learn whether the file was written.
std::string Head(const std::string& path, std::size_t count)
{
    std::ifstream file(path, std::ios::binary);
    std::string bytes(count, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
}

// Runs step on the GUI thread as soon as a modal widget of type T is up (inside its loop) and,
// when given, ready says it is.
template <class T> void WhenModal(std::function<void(T&)> step, std::function<bool(T&)> ready = {})
{
    // Polling is needed because the call that opens a modal dialog does not return until it
    // closes, so the step has to be armed beforehand and run from the dialog's own event loop. The
    // timer has no parent and disposes of itself once it fires.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, step, ready] {
        // Null both when nothing is modal and when the modal widget is of another type; either way
        // the next tick tries again.
        auto* shown = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (!shown || (ready && !ready(*shown)))
            return;
        // Stopped before the step runs, since a step that pumps events would otherwise be entered
        // again by the next tick. Deletion is deferred because this code runs inside the timer's
        // own signal, and the closure being executed belongs to that connection.
        timer->stop();
        timer->deleteLater();
        step(*shown);
    });
    timer->start();
}

// The print setup is shared by the whole process, so the fixture copies it on construction and
// puts it back on destruction. Tests can then change the choices freely without affecting the ones
// that run after them.
class CopyPrintDialogTest : public testing::Test {
protected:
    CopyPrintDialogTest()
        : saved(CopyPrintSetup())
    {
    }
    ~CopyPrintDialogTest() override
    {
        std::lock_guard lock(GetPrintSetupLock());
        *GetPrintSetup() = saved;
    }
    // Sets the choices a new dialog opens with. As the tests show, command 1 is print and 2 is
    // save, area 0 is the graph and 1 the display, and colors 0 is as is and 1 for printer. It
    // takes the setup lock itself, so callers release theirs first.
    static void SetChoices(int command, int area, int colors)
    {
        std::lock_guard lock(GetPrintSetupLock());
        SPrintSetup& setup = *GetPrintSetup();
        setup.options[0] = command;
        setup.options[1] = area;
        setup.options[2] = colors;
    }
    // Searches at any depth, so controls inside a group are found from the dialog. The result is
    // null when no child has both the name and the type.
    template <class T> static T* Child(QWidget& dialog, const char* name)
    {
        return dialog.findChild<T*>(QString::fromLatin1(name));
    }
    // The edit must exist, as the pointer is not checked. Text that is not a number reads as 0.
    static int Number(QWidget& dialog, const char* name)
    {
        return Child<QLineEdit>(dialog, name)->text().toInt();
    }
    std::wstring Path(const char* name) const { return std::filesystem::path(folder.Name(name)).wstring(); }

    CScratchFolder folder { "copyprint" };
    SPrintSetup saved;
};

// A control's rectangle in the dialog's coordinates.
QRect RectIn(const QWidget& dialog, const QWidget& control)
{
    // The dialog must be an ancestor of the control for mapTo. A control's own geometry is
    // relative to its direct parent, so without the mapping a control in a group could not be
    // compared with one on the dialog.
    return { control.mapTo(&dialog, QPoint(0, 0)), control.size() };
}

// The width a control needs for its text as shown (the mnemonic's & is not drawn), with the
// indicator and its spacing for check boxes and radio buttons.
int NeededWidth(const QWidget& control, const QString& text)
{
    QString shown = text;
    // Drops each & that is not followed by another, so "Pre&view..." measures as "Preview..." and
    // a doubled && counts as the single & that is drawn.
    shown.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    const int advance = QFontMetrics(control.font()).horizontalAdvance(shown);
    const QStyle& style = *control.style();
    if (qobject_cast<const QCheckBox*>(&control))
        return advance + style.pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &control)
            + style.pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &control);
    if (qobject_cast<const QRadioButton*>(&control))
        return advance + style.pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, &control)
            + style.pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, &control);
    // The margin is counted once for each side of the text.
    if (qobject_cast<const QPushButton*>(&control))
        return advance + 2 * style.pixelMetric(QStyle::PM_ButtonMargin, nullptr, &control);
    return advance;
}

QString TextOf(const QWidget& control)
{
    // QAbstractButton covers push buttons, check boxes and radio buttons alike. Edits match none
    // of the casts and give an empty string.
    if (auto* button = qobject_cast<const QAbstractButton*>(&control))
        return button->text();
    if (auto* label = qobject_cast<const QLabel*>(&control))
        return label->text();
    if (auto* box = qobject_cast<const QGroupBox*>(&control))
        return box->title();
    return {};
}

// Measures the dialog as it is laid out on screen: each text must fit its control, each control
// must lie within its group or the dialog, and no two unrelated controls may overlap. The fonts
// and style in use supply the sizes, so no pixel numbers are written down here.
TEST_F(CopyPrintDialogTest, EveryTextIsWholeAndEveryControlInsideItsGroup)
{
    // The dialog's controls, their texts and the group each lies in.
    struct SControl {
        const char* name;
        const char* text; // null: an edit
        const char* group; // null: on the dialog itself
    };
    const SControl controls[] = {
        { "command group", "Command", nullptr },
        { "copy", "&Copy", "command group" },
        { "print", "&Print", "command group" },
        { "save", "&Save", "command group" },
        { "area group", "Area", nullptr },
        { "area graph", "&Graph", "area group" },
        { "area display", "&Display", "area group" },
        { "colors group", "Colors", nullptr },
        { "as is", "&As Is", "colors group" },
        { "for printer", "&For Printer", "colors group" },
        { "dimensions group", "Dimensions", nullptr },
        { "width label", "&Width (pixels)", "dimensions group" },
        { "width", nullptr, "dimensions group" },
        { "height label", "&Height (pixels)", "dimensions group" },
        { "height", nullptr, "dimensions group" },
        { "keep aspect", "&Maintain aspect ratio", "dimensions group" },
        { "ok", "&OK", nullptr },
        { "preview", "Pre&view...", nullptr },
        { "cancel", "&Cancel", nullptr },
    };
    SetChoices(1, 0, 1);
    CSPGraph graph;
    graph.resize(400, 300);
    CSPGraphCopyPrintSelectDlg dialog(graph, nullptr);
    dialog.show();
    // Visibility and final positions can only be relied on once the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    for (const SControl& c : controls) {
        SCOPED_TRACE(c.name);
        const QWidget* control = Child<QWidget>(dialog, c.name);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->isVisible());
        const QRect rect = RectIn(dialog, *control);
        if (c.text) {
            EXPECT_EQ(TextOf(*control), QString::fromLatin1(c.text));
            EXPECT_LE(NeededWidth(*control, TextOf(*control)), control->width());
            EXPECT_LE(QFontMetrics(control->font()).height(), control->height());
        }
        // Inside its group's frame, below the title; else inside the dialog.
        QRect frame = dialog.rect();
        if (c.group) {
            const QWidget* group = Child<QWidget>(dialog, c.group);
            ASSERT_NE(group, nullptr);
            // contentsRect() is relative to the group itself, so it is moved by the group's
            // position in the dialog before the comparison.
            frame = group->contentsRect().translated(RectIn(dialog, *group).topLeft());
        }
        EXPECT_TRUE(frame.contains(rect))
            << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height() << " outside "
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        // Nothing lies over it but its own group.
        for (const SControl& other : controls) {
            // Left out are the control itself, the group it lies in and, when it is a group, its
            // own members. Names are compared as string_view because comparing the pointers would
            // not compare the text.
            if (&other == &c || (c.group && std::string_view(c.group) == other.name)
                || (other.group && std::string_view(other.group) == c.name))
                continue;
            const QWidget* overlapping = Child<QWidget>(dialog, other.name);
            ASSERT_NE(overlapping, nullptr);
            EXPECT_FALSE(rect.intersects(RectIn(dialog, *overlapping))) << "overlapped by " << other.name;
        }
    }
}

// The graph's 400 × 300 sets a ratio of 4 to 3. Width 200 gives 200 × 3 / 4 = 150, and height 60
// gives 60 × 4 / 3 = 80.
TEST_F(CopyPrintDialogTest, WidthAndHeightKeepTheirRatioUntilUnchecked)
{
    SetChoices(1, 0, 1);
    CSPGraph graph;
    graph.resize(400, 300);
    CSPGraphCopyPrintSelectDlg dialog(graph, nullptr);
    EXPECT_EQ(Number(dialog, "width"), 400);
    EXPECT_EQ(Number(dialog, "height"), 300);
    EXPECT_TRUE(Child<QCheckBox>(dialog, "keep aspect")->isChecked());

    // setText emits textChanged, as typing does, though not textEdited.
    Child<QLineEdit>(dialog, "width")->setText(QStringLiteral("200"));
    EXPECT_EQ(Number(dialog, "height"), 150);
    EXPECT_EQ(dialog.GetWidth(), 200);
    EXPECT_EQ(dialog.GetHeight(), 150);
    // The height typed follows the same ratio back.
    Child<QLineEdit>(dialog, "height")->setText(QStringLiteral("60"));
    EXPECT_EQ(Number(dialog, "width"), 80);

    Child<QCheckBox>(dialog, "keep aspect")->setChecked(false);
    // With the ratio released the width stays at 80, where a kept ratio would have made it 133.
    Child<QLineEdit>(dialog, "height")->setText(QStringLiteral("100"));
    EXPECT_EQ(Number(dialog, "width"), 80);
    EXPECT_EQ(dialog.GetHeight(), 100);

    // The area of a graph without a display is 100 × 100.
    Child<QRadioButton>(dialog, "area display")->click();
    EXPECT_EQ(Number(dialog, "width"), 100);
    EXPECT_EQ(Number(dialog, "height"), 100);
    Child<QRadioButton>(dialog, "area graph")->click();
    EXPECT_EQ(Number(dialog, "width"), 400);
    EXPECT_EQ(Number(dialog, "height"), 300);
}

TEST_F(CopyPrintDialogTest, TheNextDialogOpensWithTheLastChoices)
{
    SetChoices(1, 1, 1);
    CSPGraph graph;
    graph.resize(300, 200);
    {
        CSPGraphCopyPrintSelectDlg dialog(graph, nullptr);
        EXPECT_TRUE(Child<QRadioButton>(dialog, "print")->isChecked());
        EXPECT_TRUE(Child<QRadioButton>(dialog, "area display")->isChecked());
        EXPECT_TRUE(Child<QRadioButton>(dialog, "for printer")->isChecked());
        Child<QRadioButton>(dialog, "save")->click();
        Child<QRadioButton>(dialog, "area graph")->click();
        Child<QRadioButton>(dialog, "as is")->click();
        // Save is chosen, yet no file dialog has to be answered here: accepting the dialog only
        // ends it and stores the choices.
        dialog.accept();
    }
    const SPrintSetup setup = CopyPrintSetup();
    EXPECT_EQ(setup.options[0], 2);
    EXPECT_EQ(setup.options[1], 0);
    EXPECT_EQ(setup.options[2], 0);
    // Built after the first dialog is gone, so its checked buttons can only come from the shared
    // setup.
    CSPGraphCopyPrintSelectDlg next(graph, nullptr);
    EXPECT_TRUE(Child<QRadioButton>(next, "save")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(next, "area graph")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(next, "as is")->isChecked());
    // A cancelled dialog keeps what was there.
    Child<QRadioButton>(next, "copy")->click();
    next.reject();
    EXPECT_EQ(CopyPrintSetup().options[0], 2);
}

// Follows the preview from opening to Esc. The dialog is disabled while the preview is up and must
// be enabled again once it has gone, or the user could not continue.
TEST_F(CopyPrintDialogTest, EscClosesThePreviewAndGivesTheDialogBack)
{
    SetChoices(0, 0, 0);
    CSPGraph graph;
    graph.Create(L"graph", RECT { 0, 0, 320, 200 }, nullptr, 1);
    ASSERT_EQ(graph.size(), QSize(320, 200));
    CSPGraphCopyPrintSelectDlg dialog(graph, nullptr);
    dialog.show();
    // Half of 320, so the kept ratio makes the height 100 and the preview must open at 160 × 100.
    Child<QLineEdit>(dialog, "width")->setText(QStringLiteral("160"));
    dialog.OnPreview();
    // A QPointer turns null when the window is deleted, which is how the test sees that the
    // preview has closed.
    QPointer<CSPGraphPreviewWnd> preview = dialog.GetPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isWindow());
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("QOr Graphic Print Preview"));
    EXPECT_EQ(preview->size(), QSize(160, 100));
    EXPECT_FALSE(dialog.isEnabled());
    EXPECT_TRUE(preview->isEnabled());
    // The graph's picture in screen colours, stretched over the window: the frame's black
    // background where the graph has nothing else.
    const QImage shown = preview->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(160, 100));
    // The two samples lie two pixels in from opposite corners, (2, 2) and (157, 97) of 160 × 100,
    // so a picture that did not fill the window would show at the second.
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(0, 0, 0));
    EXPECT_EQ(shown.pixelColor(157, 97), QColor(0, 0, 0));

    QTest::keyClick(preview, Qt::Key_A);
    // Lets a close or deferred deletion take effect, if the key had caused one; without it the
    // check would pass too early.
    CDisplayWorld::Pump();
    ASSERT_FALSE(preview.isNull()) << "other keys do nothing";
    QTest::keyClick(preview, Qt::Key_Escape);
    EXPECT_TRUE(CDisplayWorld::PumpUntil([&] { return preview.isNull(); }));
    EXPECT_TRUE(dialog.isEnabled());
}

// Adds a display holding one graph, both made by script commands as a running program would make
// them. A failed assertion in SetUp keeps the test body from running, so the tests can use graph
// without checking it.
class CopyPrintCommandTest : public CopyPrintDialogTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(world.Run(L"NEW DISPLAY d Demo 1\nNEW GRAPH g 1 d 0\nd VISIBLE * 10 10 400 300"), L"0");
        graph = world.Find<CSPGraph>(QStringLiteral("graph00"));
        ASSERT_NE(graph, nullptr);
    }
    // Runs the command, choosing save in the dialog and the file name in the file dialog.
    void SaveAs(const std::wstring& name)
    {
        SetChoices(2, 0, 0);
        // The steps are armed from the outside in: this one waits for the Copy/Print dialog, and
        // from inside it the next is armed for the file dialog before accept lets the command go
        // on.
        WhenModal<CSPGraphCopyPrintSelectDlg>([name](CSPGraphCopyPrintSelectDlg& dialog) {
            // The file dialog takes the name once its folder model has caught up.
            WhenModal<QFileDialog>(
                [](QFileDialog& files) { static_cast<QDialog&>(files).done(QDialog::Accepted); },
                [name](QFileDialog& files) {
                    // Typed into its name field, in the folder of the name.
                    const QFileInfo wanted(QString::fromStdWString(name));
                    // Runs again on each tick until the selection matches, so folder and name are
                    // simply set anew while the dialog is still loading.
                    files.setDirectory(wanted.absolutePath());
                    // The object name that Qt's own widget-based file dialog gives its name field.
                    // Without that field the selection never matches and the step keeps waiting.
                    if (auto* edit = files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                        edit->setText(wanted.fileName());
                    // value(0) gives an empty string for an empty list, where indexing would be
                    // invalid.
                    return files.selectedFiles().value(0) == wanted.absoluteFilePath();
                });
            dialog.accept();
        });
        graph->OnCopyPrintCommand();
    }

    // Destroyed before the base fixture's members and destructor body, so the display is gone
    // before the setup is restored and the scratch folder goes.
    CDisplayWorld world;
    // Found by object name in SetUp and not owned here.
    CSPGraph* graph = nullptr;
};

TEST_F(CopyPrintCommandTest, SavingTakesTheFormatFromTheExtension)
{
    SaveAs(Path("x.EMF"));
    // An enhanced metafile starts with its header record, of type 1 in little-endian order, and
    // carries the signature " EMF" at offset 40, so 40 + 4 = 44 bytes are enough to recognise it.
    const std::string emf = Head(folder.Name("x.EMF"), 44);
    ASSERT_EQ(emf.size(), 44u);
    EXPECT_EQ(emf[0], '\x01');
    EXPECT_EQ(emf.substr(40, 4), " EMF");

    SaveAs(Path("x.tif"));
    const std::string tif = Head(folder.Name("x.tif"), 4);
    // TIFF allows either byte order, each with its own mark. The length is passed because the
    // marks contain a zero byte, at which a plain C string would end.
    EXPECT_TRUE(tif == std::string("II*\0", 4) || tif == std::string("MM\0*", 4)) << tif;
    const QImage image(QString::fromStdWString(Path("x.tif")));
    EXPECT_EQ(image.size(), graph->size());

    struct {
        const wchar_t* name;
        int option;
    } const cases[] = { { L"a.emf", 0 }, { L"a.BMP", 1 }, { L"a.png", 2 }, { L"a.Jpg", 3 }, { L"a.gif", 4 },
        { L"a.tif", 1 } };
    // Upper and lower case count alike. ".tif" shares option 1 with ".BMP", so the option alone
    // does not tell these two apart.
    for (const auto& c : cases)
        EXPECT_EQ(ImageOptionOfFileName(c.name), c.option) << c.name;
}

// Returns what the command writes to standard output, or an empty string if the pipe cannot be
// opened. The exit status is not looked at, so a failing tool shows only in the missing text that
// the caller searches for. Lines longer than the buffer arrive in pieces and are joined again.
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

TEST_F(CopyPrintCommandTest, TheContextMenuOpensTheDialog)
{
    SetChoices(0, 0, 0);
    graph->ShowContextMenu(graph->mapToGlobal(QPoint(20, 20)));
    ASSERT_NE(graph->GetContextMenu(), nullptr);
    // Copy/Print is expected to be the menu's last entry; its command number is checked before it
    // is triggered.
    QAction* copyPrint = graph->GetContextMenu()->actions().back();
    ASSERT_EQ(copyPrint->data().toInt(), 32774);
    bool shown = false;
    WhenModal<CSPGraphCopyPrintSelectDlg>([&shown](CSPGraphCopyPrintSelectDlg& dialog) {
        shown = dialog.windowTitle() == QStringLiteral("Copy/Print");
        dialog.reject();
    });
    copyPrint->trigger();
    // Pumping covers a dialog that opens only after trigger() has returned. The flag is set only
    // if the title matched, so a wrong title fails here as well.
    EXPECT_TRUE(CDisplayWorld::PumpUntil([&] { return shown; }));
}

TEST_F(CopyPrintCommandTest, PrintingTheDisplayFromTheDialogWritesItsPage)
{
    {
        std::lock_guard lock(GetPrintSetupLock());
        // The printer name is a file path, and the page is looked for in that file below. The
        // inner block releases the lock before SetChoices takes it.
        GetPrintSetup()->printerName = Path("dialog.pdf");
    }
    SetChoices(1, 1, 1);
    bool chosen = false;
    WhenModal<CSPGraphCopyPrintSelectDlg>([&chosen](CSPGraphCopyPrintSelectDlg& dialog) {
        // Armed before the first dialog is accepted, since the print dialog follows within the
        // same command. The flag proves that it really appeared.
        WhenModal<CSPGraphPrintDlg>([&chosen](CSPGraphPrintDlg& printDialog) {
            chosen = true;
            printDialog.accept();
        });
        dialog.accept();
    });
    graph->OnCopyPrintCommand();
    EXPECT_TRUE(chosen);
    const std::string info = RunProgram("pdfinfo '" + folder.Name("dialog.pdf") + "'");
    // The newline in the search makes the title end there, so a longer title would not pass.
    EXPECT_NE(info.find("QOr Graphics Print\n"), std::string::npos) << info;
    const std::string text = RunProgram("pdftotext '" + folder.Name("dialog.pdf") + "' -");
    // "Demo" is the title given to the display in SetUp, so finding it shows that the display was
    // printed and not the graph alone.
    EXPECT_NE(text.find("Demo printed"), std::string::npos) << text;
}

// While the dialog is open, requests to its own display must be held back and those to another
// display must go through. Once it closes, the held request is answered.
TEST_F(CopyPrintCommandTest, RequestsToTheDialogsDisplayWaitOthersAreAnswered)
{
    ASSERT_EQ(world.Run(L"NEW DISPLAY d2 Other 1\nNEW GRAPH g2 1 d2 0\nd2 VISIBLE * 450 10 300 200"), L"0");
    CSPDisplayFrame* d1 = world.Find<CSPDisplayFrame>(QStringLiteral("display_d"));
    ASSERT_NE(d1, nullptr);
    // The answer is written into this record, so it has to outlive the request; its result is read
    // only after the event is set.
    SDisplayCreateDialogItem create { nullptr, -1 };
    SGuiRequest first;
    first.Carry(create);
    bool otherAnswered = false;
    bool firstWaited = false;
    WhenModal<CSPGraphCopyPrintSelectDlg>([&](CSPGraphCopyPrintSelectDlg& dialog) {
        // Cleared before posting, so that a set event later can only mean this request was
        // answered.
        first.m_event.Reset();
        // Without an item record the create request answers 1.
        d1->PostRequest(UWM_DISPLAY_CREATE_DIALOG_ITEM, first);
        // A script's request to the other display is answered while the dialog is open.
        otherAnswered
            = world.Run(L"d2 Title 1 * * Changed") == L"0" && world.Run(L"d2 Print CLIPBOARD") == L"0";
        // Gives the first display a chance to answer, so that an event still unset means the
        // request is being held and not merely unprocessed.
        CDisplayWorld::Pump();
        firstWaited = !first.m_event.IsSet();
        dialog.reject();
    });
    graph->OnCopyPrintCommand();
    EXPECT_TRUE(otherAnswered);
    EXPECT_TRUE(firstWaited);
    // The same request, not posted again, is answered once the dialog has closed.
    EXPECT_TRUE(CDisplayWorld::PumpUntil([&] { return first.m_event.IsSet(); }));
    EXPECT_EQ(create.result, 1);
}

} // namespace
} // namespace qor::test
