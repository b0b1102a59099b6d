/*
 * Checks how a graph window fills its background, draws its objects in list order, passes on size
 * changes and sends clicks to its parent, and who owns the payload of a posted message. A
 * recording object notes the colour mode, background colour and rectangles it is given, and a
 * recording parent collects messages, so both ends of a call can be compared. Objects are declared
 * before the window that shows them because the window holds plain pointers to them.
 */
#include "zelgraph/window/GOWnd.h"

#include <QApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <gtest/gtest.h>

namespace qor {
namespace {

// An object that fills its rectangle shrunk by 2 pixels and records what it was given.
class RecordingObject : public CGraphObject {
public:
    int OnDraw(CGdiDC& dc, const RECT& rect, int colorMode) override
    {
        // The values are noted before the fill, so they show what the window had set up by the
        // time it called the object. The margin of 2 pixels leaves the background visible at the
        // corners.
        modes.push_back(colorMode);
        bkColors.push_back(dc.GetBkColor());
        dc.FillRect(RECT { rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2 }, color);
        return 0;
    }
    void OnRectChanged(const RECT& rect) override { rects.push_back(rect); }
    COLORREF color = 0x0000FF;
    std::vector<int> modes;
    std::vector<COLORREF> bkColors;
    std::vector<RECT> rects;
};

// A parent window that records the messages sent and posted to it.
class RecordingWindow : public QWidget {
public:
    // Registration lasts exactly as long as the window, which is how a post to a deleted window
    // can be refused.
    RecordingWindow() { RegisterMessageWindow(this); }
    ~RecordingWindow() override { UnregisterMessageWindow(this); }
    bool event(QEvent* e) override
    {
        if (e->type() == CWindowMessageEvent::EventType()) {
            const auto* m = static_cast<CWindowMessageEvent*>(e);
            // The payload is not taken over; it stays in the event and is freed with it. Hence the
            // null in the record.
            messages.push_back({ m->message.message, m->message.wParam, m->message.lParam, nullptr });
            return true;
        }
        return QWidget::event(e);
    }
    std::vector<Message> messages;
};

QImage Rendered(CGOWnd& window, int colorMode)
{
    QImage image = MakeGdiImage(20, 20);
    // This colour and the background colour below occur nowhere else in the test, so a pixel or a
    // setting that Render left alone can be recognised.
    image.fill(QColor(1, 2, 3));
    CGdiDC dc(image);
    dc.SetBkColor(0x123456);
    window.Render(dc, RECT { 0, 0, 20, 20 }, colorMode);
    return image;
}

TEST(GOWndTest, RenderFillsAndSetsTheBackgroundByColourMode)
{
    // Mode 0 uses the screen background and mode 1 the print background. Mode 2 touches neither
    // the pixels nor the background colour, while a transparent window skips the fill but still
    // sets the colour.
    struct Case {
        unsigned flags;
        int mode;
        QColor corner;
        COLORREF bk;
    };
    // Screen background green (0x00FF00), print background white.
    for (const Case c : { Case { 0, 0, QColor(0, 255, 0), 0x00FF00 },
             Case { 0, 1, QColor(255, 255, 255), 0xFFFFFF }, Case { 0, 2, QColor(1, 2, 3), 0x123456 },
             Case { GOWND_TRANSPARENT, 1, QColor(1, 2, 3), 0xFFFFFF } }) {
        RecordingObject object; // objects outlive the windows that show them
        RecordingWindow parent;
        CGOWnd window(nullptr);
        window.Create(L"title", c.flags, RECT { 0, 0, 20, 20 }, 0x00FF00, 0xFFFFFF, &parent, 7);
        window.AddObject(&object, true);
        const QImage image = Rendered(window, c.mode);
        EXPECT_EQ(image.pixelColor(0, 0), c.corner) << c.flags << "/" << c.mode;
        EXPECT_EQ(image.pixelColor(10, 10), QColor(255, 0, 0));
        ASSERT_EQ(object.bkColors.size(), 1u);
        EXPECT_EQ(object.bkColors[0], c.bk);
        EXPECT_EQ(object.modes[0], c.mode);
    }
}

TEST(GOWndTest, ChildWindowsStartHiddenAndPaintTheirObjects)
{
    RecordingObject first, second;
    RecordingWindow parent;
    parent.resize(100, 100);
    CGOWnd window(nullptr);
    EXPECT_FALSE(window.IsWindow());
    window.Create(L"splitter 1", 0, RECT { 10, 10, 40, 30 }, 0x000000, 0xFFFFFF, &parent, 1);
    // The title becomes the Qt object name, by which the parent can find the window.
    EXPECT_EQ(parent.findChild<CGOWnd*>("splitter 1"), &window);
    EXPECT_TRUE(window.isHidden());
    second.color = 0x00FF00;
    window.AddObject(&first, true);
    window.AddObject(&second, true);
    EXPECT_EQ(first.GetOwner(), &window);
    window.SetVisible(true);
    EXPECT_FALSE(window.isHidden());
    const QImage image = window.grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 0, 0));
    // The window is 30 × 20, so (15, 10) lies inside both objects and shows the later one.
    EXPECT_EQ(image.pixelColor(15, 10), QColor(0, 255, 0)); // drawn last, on top
    window.RemoveObject(&second, false);
    EXPECT_FALSE(window.HasObject(&second));
    // Removal also clears the owner, so the object no longer points to a window that may go first.
    EXPECT_EQ(second.GetOwner(), nullptr);
    EXPECT_EQ(window.grab().toImage().pixelColor(15, 10), QColor(255, 0, 0));
}

TEST(GOWndTest, ResizeHandsEveryObjectTheNewRectangle)
{
    RecordingObject a, b;
    RecordingWindow parent;
    CGOWnd window(nullptr);
    window.Create(L"scale", 0, RECT { 0, 0, 10, 10 }, 0, 0xFFFFFF, &parent, 2);
    window.AddObject(&a, true);
    window.AddObject(&b, false);
    // False as the second argument puts the object at the front of the list, so it is drawn first
    // and lies lowest.
    EXPECT_EQ(window.GetObjects().front(), &b);
    window.resize(200, 80);
    // The window is not shown, so Qt would hold the event back; the test sends it itself.
    QResizeEvent resize(QSize(200, 80), QSize(10, 10));
    QApplication::sendEvent(&window, &resize);
    for (const RecordingObject* o : { &a, &b }) {
        ASSERT_FALSE(o->rects.empty());
        EXPECT_EQ(o->rects.back(), (RECT { 0, 0, 200, 80 }));
    }
}

TEST(GOWndTest, ClickReachesTheParentInChildCoordinates)
{
    RecordingWindow parent;
    parent.resize(300, 300);
    CGOWnd window(nullptr);
    window.Create(L"scale", 0, RECT { 120, 40, 200, 80 }, 0, 0xFFFFFF, &parent, 2);
    window.SetVisible(true);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 7), QPointF(125, 47), Qt::LeftButton,
        Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(&window, &press);
    ASSERT_EQ(parent.messages.size(), 1u);
    EXPECT_EQ(parent.messages[0].message, WM_LBUTTONDOWN);
    // The low word is x = 5 and the high word y = 7, relative to the window. In the parent's
    // coordinates, (125, 47), it would be 0x002F007D.
    EXPECT_EQ(parent.messages[0].lParam, 0x00070005);
    EXPECT_EQ(parent.messages[0].wParam, static_cast<WPARAM>(MK_LBUTTON | MK_CONTROL));
}

// Counts the living copies. A declared copy constructor suppresses the implicit move, so moves
// count as copies too and each object is matched by one destructor.
struct CountedText {
    static inline int alive = 0;
    CountedText() { ++alive; }
    CountedText(const CountedText&) { ++alive; }
    ~CountedText() { --alive; }
};

TEST(WindowMessageTest, PayloadsAreFreedWhenThePostFailsOrTheWindowDies)
{
    {
        auto* window = new RecordingWindow;
        EXPECT_TRUE(PostWindowMessage(window, MakeMessage(0x1027, 0, 0, CountedText())));
        // The temporaries are gone; the one copy left belongs to the queued event.
        EXPECT_EQ(CountedText::alive, 1);
        // Qt discards the events still queued for an object when it is destroyed, and the payload
        // goes with its event.
        delete window; // before the post was delivered
        EXPECT_EQ(CountedText::alive, 0);
        Message late = MakeMessage(0x1027, 0, 0, CountedText());
        // std::move is just a cast. The refused post takes nothing out of the message, so the
        // payload is freed at the end of this block.
        EXPECT_FALSE(PostWindowMessage(window, std::move(late)));
        EXPECT_NE(late.payload, nullptr); // still the caller's
    }
    EXPECT_EQ(CountedText::alive, 0);
    RecordingWindow window;
    EXPECT_TRUE(PostWindowMessage(&window, 0x101D, 3, 4));
    QCoreApplication::sendPostedEvents(&window);
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].wParam, 3u);
}

} // namespace
} // namespace qor
