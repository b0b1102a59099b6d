// Our own pictures of the tool-bar commands and of the dialog picture set: simple glyphs drawn
// with QPainter on a transparent ground, one row per id.
#include <QPainter>
#include <QPainterPath>

#include <array>

#include "zelgraph/display/SPToolBar.h"

namespace qor {

namespace {

// The shape alone, kept apart from the colour so that several ids can share one drawing: 4001,
// 4018, 4022 and 4035 are all Play. A new value also needs a case in DrawGlyph, because the switch
// there has no default and the picture would stay fully transparent.
enum class Glyph {
    Play,
    FastForward,
    Stop,
    Rewind,
    PlayAll,
    Table,
    Save,
    Open,
    New,
    Cut,
    Copy,
    Paste,
    Print,
    Find,
    ScriptEdit,
    ScriptTest,
    ScriptRun,
    Gear,
    Next,
    Refresh,
    Record,
    ToEnd,
    ToStart,
    Previous,
    Pause,
    Letter,
    Pencil,
    Box,
    PlayRight,
    PlayLeft,
    PlaySelected,
    ZoomIn,
    ZoomOut,
    Zoom,
    ZoomReset,
    ScrollLeft,
    ScrollRight,
    SecondView,
    ViewAll,
    Cursors,
    Enter,
    CursorsToSegment,
    SegmentToCursors,
    FlipLeft,
    FlipRight,
    LeftCursorLeft,
    LeftCursorRight,
    RightCursorLeft,
    RightCursorRight,
};

// One table row ties a command id to a shape, its colour and a number whose meaning depends on the
// glyph: a character code for Letter, a bit mask of cursors for ZoomIn and ZoomOut, an arrow count
// for the cursor moves. Most glyphs ignore it.
struct SPictureRow {
    int id;
    Glyph glyph;
    QRgb colour;
    // For the fast variants of cursor moves and for letters.
    int variant;
};

// Written as 0xAARRGGBB. The leading FF is needed because the painter takes the alpha from the
// value too, so a colour without it would be drawn invisibly.
constexpr QRgb kGreen = 0xFF1E8C32;
constexpr QRgb kBlue = 0xFF2850B4;
constexpr QRgb kRed = 0xFFC82828;
constexpr QRgb kGrey = 0xFF505050;
constexpr QRgb kBrown = 0xFF8C6428;

// Searched from the top, so the first row with an id wins and a duplicate further down is never
// reached. Ids must stay below 4201, where the dialog pictures begin, and the id also decides the
// picture size: up to 4034 small, above that 24 × 24.
constexpr SPictureRow kPictures[] = {
    { 4001, Glyph::Play, kGreen, 0 },
    { 4002, Glyph::FastForward, kBlue, 0 },
    { 4003, Glyph::Stop, kGrey, 0 },
    { 4004, Glyph::Rewind, kBlue, 0 },
    { 4005, Glyph::PlayAll, kGreen, 0 },
    { 4006, Glyph::Table, kBlue, 0 },
    { 4007, Glyph::Save, kBlue, 0 },
    { 4008, Glyph::Open, kBrown, 0 },
    { 4009, Glyph::New, kGrey, 0 },
    { 4010, Glyph::Cut, kGrey, 0 },
    { 4011, Glyph::Copy, kGrey, 0 },
    { 4012, Glyph::Paste, kBrown, 0 },
    { 4013, Glyph::Print, kGrey, 0 },
    { 4014, Glyph::Find, kBlue, 0 },
    { 4015, Glyph::ScriptEdit, kBlue, 0 },
    { 4016, Glyph::ScriptTest, kGreen, 0 },
    { 4017, Glyph::ScriptRun, kGreen, 0 },
    { 4018, Glyph::Play, kBlue, 0 },
    { 4019, Glyph::Gear, kGrey, 0 },
    { 4020, Glyph::Next, kBlue, 0 },
    { 4021, Glyph::Refresh, kGreen, 0 },
    { 4022, Glyph::Play, kGreen, 0 },
    { 4023, Glyph::Stop, kRed, 0 },
    { 4024, Glyph::Record, kRed, 0 },
    { 4025, Glyph::ToEnd, kBlue, 0 },
    { 4026, Glyph::FastForward, kGreen, 0 },
    { 4027, Glyph::Rewind, kGreen, 0 },
    { 4028, Glyph::ToStart, kBlue, 0 },
    { 4029, Glyph::PlayRight, kBlue, 0 },
    { 4030, Glyph::Previous, kBlue, 0 },
    { 4031, Glyph::Pause, kGrey, 0 },
    { 4032, Glyph::Letter, kBlue, 'A' },
    { 4033, Glyph::Pencil, kBrown, 0 },
    { 4034, Glyph::Box, kBrown, 0 },
    { 4035, Glyph::Play, kGreen, 0 },
    { 4036, Glyph::PlayRight, kGreen, 0 },
    { 4037, Glyph::PlayLeft, kGreen, 0 },
    { 4038, Glyph::PlaySelected, kGreen, 0 },
    { 4039, Glyph::PlaySelected, kBlue, 0 },
    { 4040, Glyph::Zoom, kBlue, 0 },
    { 4041, Glyph::ZoomIn, kBlue, 1 },
    { 4042, Glyph::ZoomIn, kBlue, 2 },
    { 4043, Glyph::ZoomIn, kBlue, 3 },
    { 4044, Glyph::ZoomOut, kBlue, 1 },
    { 4045, Glyph::ZoomOut, kBlue, 2 },
    { 4046, Glyph::ZoomOut, kBlue, 3 },
    { 4047, Glyph::Zoom, kGreen, 3 },
    { 4048, Glyph::ZoomReset, kBlue, 0 },
    { 4049, Glyph::ScrollLeft, kBlue, 0 },
    { 4050, Glyph::ScrollRight, kBlue, 0 },
    { 4051, Glyph::SecondView, kBlue, 0 },
    { 4052, Glyph::ViewAll, kBlue, 0 },
    { 4053, Glyph::Cursors, kRed, 0 },
    { 4054, Glyph::Enter, kGreen, 0 },
    { 4055, Glyph::CursorsToSegment, kRed, 0 },
    { 4056, Glyph::SegmentToCursors, kRed, 0 },
    { 4057, Glyph::FlipLeft, kRed, 0 },
    { 4058, Glyph::FlipRight, kRed, 0 },
    { 4059, Glyph::LeftCursorLeft, kRed, 1 },
    { 4060, Glyph::LeftCursorLeft, kRed, 2 },
    { 4061, Glyph::LeftCursorRight, kRed, 1 },
    { 4062, Glyph::LeftCursorRight, kRed, 2 },
    { 4063, Glyph::RightCursorLeft, kRed, 1 },
    { 4064, Glyph::RightCursorLeft, kRed, 2 },
    { 4065, Glyph::RightCursorRight, kRed, 1 },
    { 4066, Glyph::RightCursorRight, kRed, 2 },
};

// A painter in a unit square of 16 × 16 steps over the pixmap.
class CGlyphPainter {
public:
    // Starts painting on the pixmap at once and keeps doing so until destroyed, so the pixmap must
    // outlive this object.
    CGlyphPainter(QPixmap& pixmap, QRgb colour)
        : m_painter(&pixmap)
        , m_colour(colour)
    {
        m_painter.setRenderHint(QPainter::Antialiasing);
        // Lets every glyph use the same coordinates whatever the size: a 24 × 24 pixmap scales by
        // 1.5 both ways, a 16 × 15 one by 1 and 0.9375. Pen widths scale as well, so the 1.2 pen
        // is 1.8 pixels wide at 24 × 24.
        m_painter.scale(pixmap.width() / 16.0, pixmap.height() / 16.0);
        m_painter.setPen(QPen(QColor::fromRgba(colour), 1.2));
        m_painter.setBrush(QColor::fromRgba(colour));
    }
    QPainter& P() { return m_painter; }
    // The upright side stands at x0 and the tip at x1, halfway between y0 and y1, so the order of
    // the two gives the direction: (4, 13) points right, (8.5, 2) points left.
    void Triangle(double x0, double x1, double y0 = 3, double y1 = 13)
    {
        QPainterPath path;
        path.moveTo(x0, y0);
        path.lineTo(x1, (y0 + y1) / 2);
        path.lineTo(x0, y1);
        path.closeSubpath();
        m_painter.drawPath(path);
    }
    void Bar(double x, double y0 = 3, double y1 = 13, double width = 2)
    {
        m_painter.drawRect(QRectF(x, y0, width, y1 - y0));
    }
    // The inside is filled with white and hides whatever was drawn there before, so callers draw
    // from back to front. Save and restore bring back the coloured brush for the solid shapes that
    // follow.
    void Outline(const QRectF& rect)
    {
        m_painter.save();
        m_painter.setBrush(Qt::white);
        m_painter.drawRect(rect);
        m_painter.restore();
    }
    void Line(double x0, double y0, double x1, double y1)
    {
        m_painter.drawLine(QPointF(x0, y0), QPointF(x1, y1));
    }
    // The head is two strokes running 3 steps back from the tip at x1. For (2, 14, 8) they end at
    // x = 11, at y 5 and 11; for (14, 2, 8) they end at x = 5.
    void Arrow(double x0, double x1, double y)
    {
        Line(x0, y, x1, y);
        const double head = x1 > x0 ? -3 : 3;
        Line(x1, y, x1 + head, y - 3);
        Line(x1, y, x1 + head, y + 3);
    }
    // A positive sign draws a plus in the lens, a negative one a minus and 0 leaves it empty. The
    // horizontal stroke serves both signs and the vertical one is added for plus. The handle needs
    // a thicker pen, so the pen is set back to 1.2 before the sign and for whatever the caller
    // draws next.
    void Magnifier(int sign)
    {
        m_painter.save();
        m_painter.setBrush(Qt::white);
        m_painter.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        m_painter.restore();
        m_painter.setPen(QPen(QColor::fromRgba(m_colour), 2.2));
        Line(9, 9, 14.5, 14.5);
        m_painter.setPen(QPen(QColor::fromRgba(m_colour), 1.2));
        if (sign != 0)
            Line(3.5, 6, 8.5, 6);
        if (sign > 0)
            Line(6, 3.5, 6, 8.5);
    }
    void Cursor(double x) { Line(x, 1, x, 15); }
    // The 12 pixels are counted before scaling, so a letter comes out 18 pixels high in a 24 × 24
    // picture. The font stays changed afterwards.
    void Text(const QString& text)
    {
        QFont font = m_painter.font();
        font.setPixelSize(12);
        font.setBold(true);
        m_painter.setFont(font);
        m_painter.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, text);
    }

private:
    QPainter m_painter;
    QRgb m_colour;
};

// The page behind New and the three script glyphs. It has to come first, since its white fill
// would cover the mark drawn on it.
void DrawPage(CGlyphPainter& g)
{
    g.Outline(QRectF(3, 1.5, 9, 13));
}

// Draws one row's shape with a painter already set to the row's colour. Within a case the order
// counts, as later shapes cover earlier ones. Cases may leave the pen or font changed, because
// each picture gets a painter of its own.
void DrawGlyph(CGlyphPainter& g, const SPictureRow& row)
{
    switch (row.glyph) {
    case Glyph::Play:
        g.Triangle(4, 13);
        break;
    case Glyph::FastForward:
        g.Triangle(2, 8.5);
        g.Triangle(8, 14.5);
        break;
    case Glyph::Stop:
        g.P().drawRect(QRectF(3.5, 3.5, 9, 9));
        break;
    case Glyph::Rewind:
        g.Triangle(8.5, 2);
        g.Triangle(14.5, 8);
        break;
    case Glyph::PlayAll:
        g.Bar(2);
        g.Triangle(6, 14);
        break;
    case Glyph::Table:
        g.Outline(QRectF(1.5, 2.5, 13, 11));
        g.Line(1.5, 6, 14.5, 6);
        g.Line(1.5, 10, 14.5, 10);
        g.Line(6, 2.5, 6, 13.5);
        break;
    case Glyph::Save:
        g.P().drawRect(QRectF(2, 2, 12, 12));
        g.Outline(QRectF(4.5, 2.5, 7, 4.5));
        break;
    case Glyph::Open:
        g.P().drawRect(QRectF(1.5, 5, 13, 8.5));
        g.P().drawRect(QRectF(1.5, 3, 5, 2));
        break;
    case Glyph::New:
        DrawPage(g);
        break;
    case Glyph::Cut:
        g.Line(4, 2, 11, 11);
        g.Line(12, 2, 5, 11);
        g.P().drawEllipse(QRectF(2, 10.5, 4, 4));
        g.P().drawEllipse(QRectF(10, 10.5, 4, 4));
        break;
    case Glyph::Copy:
        g.Outline(QRectF(1.5, 1.5, 8, 10));
        g.Outline(QRectF(6.5, 4.5, 8, 10));
        break;
    case Glyph::Paste:
        g.P().drawRect(QRectF(2, 2.5, 10, 12));
        g.Outline(QRectF(7, 6.5, 7.5, 8.5));
        break;
    case Glyph::Print:
        g.Outline(QRectF(4.5, 1.5, 7, 5));
        g.P().drawRect(QRectF(1.5, 6.5, 13, 6));
        g.Outline(QRectF(4.5, 10.5, 7, 4));
        break;
    case Glyph::Find:
        g.Magnifier(0);
        break;
    case Glyph::ScriptEdit:
        DrawPage(g);
        g.Line(9, 13, 14.5, 4);
        break;
    case Glyph::ScriptTest:
        DrawPage(g);
        g.Line(5, 8, 7.5, 11);
        g.Line(7.5, 11, 10.5, 5);
        break;
    case Glyph::ScriptRun:
        DrawPage(g);
        g.Triangle(6, 11, 5, 11);
        break;
    case Glyph::Gear:
        // Each comparison yields 0 or 1, so every pass moves one coordinate by 6.5 from the
        // centre: the spokes start at (14.5, 8), (1.5, 8), (8, 14.5) and (8, 1.5). The disc of
        // radius 4 drawn next covers their inner ends and leaves the teeth.
        for (int i = 0; i < 4; ++i)
            g.Line(8 + 6.5 * (i == 0) - 6.5 * (i == 1), 8 + 6.5 * (i == 2) - 6.5 * (i == 3), 8, 8);
        g.P().drawEllipse(QRectF(4, 4, 8, 8));
        break;
    case Glyph::Next:
        g.Arrow(2, 14, 8);
        break;
    case Glyph::Previous:
        g.Arrow(14, 2, 8);
        break;
    case Glyph::Refresh:
        g.P().save();
        g.P().setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // arc runs from 30° over 300° to 330°, leaving a 60° gap on the right.
        g.P().drawArc(QRectF(3, 3, 10, 10), 30 * 16, 300 * 16);
        g.P().restore();
        g.Triangle(10, 14, 1, 6);
        break;
    case Glyph::Record:
        g.P().drawEllipse(QRectF(3, 3, 10, 10));
        break;
    case Glyph::ToEnd:
        g.Triangle(3, 11);
        g.Bar(11.5);
        break;
    case Glyph::ToStart:
        g.Bar(2.5);
        g.Triangle(13, 5);
        break;
    case Glyph::Pause:
        g.Bar(4, 3, 13, 3);
        g.Bar(9, 3, 13, 3);
        break;
    case Glyph::Letter:
        g.Text(QString(QChar(row.variant)));
        break;
    case Glyph::Pencil:
        g.P().setPen(QPen(QColor::fromRgba(row.colour), 2.5));
        g.Line(3, 13, 13, 3);
        break;
    case Glyph::Box:
        g.P().drawRect(QRectF(1.5, 6, 13, 8));
        g.Outline(QRectF(5.5, 3, 5, 3));
        break;
    case Glyph::PlayRight:
        g.Cursor(3);
        g.Triangle(6, 14);
        break;
    case Glyph::PlayLeft:
        g.Triangle(2, 10);
        g.Cursor(13);
        break;
    case Glyph::PlaySelected:
        g.Cursor(2);
        g.Cursor(14);
        g.Triangle(5, 11, 4, 12);
        break;
    case Glyph::Zoom:
        // Here 3 only selects the plus sign, as for 4047, and adds no cursors, unlike the same
        // number in the ZoomIn and ZoomOut rows.
        g.Magnifier(row.variant == 3 ? 1 : 0);
        break;
    case Glyph::ZoomIn:
    case Glyph::ZoomOut:
        g.Magnifier(row.glyph == Glyph::ZoomIn ? 1 : -1);
        // Bit 1 puts a cursor at the left edge and bit 2 one at the right, so variant 3, as in
        // 4043 and 4046, shows both.
        if (row.variant & 1)
            g.Cursor(1.5);
        if (row.variant & 2)
            g.Cursor(14.5);
        break;
    case Glyph::ZoomReset:
        g.Magnifier(-1);
        g.Text(QStringLiteral("1"));
        break;
    case Glyph::ScrollLeft:
        g.Arrow(14, 2, 8);
        g.Cursor(15);
        break;
    case Glyph::ScrollRight:
        g.Arrow(2, 14, 8);
        g.Cursor(1);
        break;
    case Glyph::SecondView:
        g.Outline(QRectF(1.5, 1.5, 13, 5.5));
        g.P().drawRect(QRectF(1.5, 9, 13, 5.5));
        break;
    case Glyph::ViewAll:
        g.Outline(QRectF(1.5, 1.5, 13, 13));
        // Two opposite arrows over the same shaft make one line with a head at each end.
        g.Arrow(4, 12, 8);
        g.Arrow(12, 4, 8);
        break;
    case Glyph::Cursors:
        g.Cursor(5);
        g.Cursor(11);
        break;
    case Glyph::Enter:
        g.Outline(QRectF(4, 4, 8, 8));
        g.Cursor(4);
        g.Cursor(12);
        break;
    case Glyph::CursorsToSegment:
        g.Outline(QRectF(4, 9, 8, 5));
        g.Cursor(4);
        g.Cursor(12);
        g.Arrow(8, 8, 3);
        break;
    case Glyph::SegmentToCursors:
        g.Outline(QRectF(4, 2, 8, 5));
        g.Cursor(2);
        g.Cursor(14);
        break;
    case Glyph::FlipLeft:
        g.Cursor(10);
        g.Arrow(13, 2, 5);
        break;
    case Glyph::FlipRight:
        g.Cursor(6);
        g.Arrow(3, 14, 5);
        break;
    case Glyph::LeftCursorLeft:
    case Glyph::LeftCursorRight:
    case Glyph::RightCursorLeft:
    case Glyph::RightCursorRight: {
        const bool left = row.glyph == Glyph::LeftCursorLeft || row.glyph == Glyph::LeftCursorRight;
        const bool toLeft = row.glyph == Glyph::LeftCursorLeft || row.glyph == Glyph::RightCursorLeft;
        g.Cursor(left ? 5 : 11);
        // One arrow per step of the variant, each 8 long, 3 further along and 4 lower than the
        // last. Towards the left, variant 2 gives 15 to 7 at y = 8 and 12 to 4 at y = 12. A third
        // would lie on the bottom edge at y = 16, so variants should stay at 1 or 2.
        for (int i = 0; i < row.variant; ++i)
            g.Arrow(toLeft ? 15 - 3 * i : 1 + 3 * i, toLeft ? 7 - 3 * i : 9 + 3 * i, 8 + 4 * i);
        break;
    }
    }
}

// A new pixmap has undefined contents, so it must be filled before anything is painted; the
// transparent fill also gives it an alpha channel.
QPixmap Blank(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// The dialog pictures: 4203 okay, 4204 warning, 4205 error (32 × 32), 4206 a level scale in
// dB (552 × 21), 4201, 4202 and 4207 the logos of the lab, the program and the team.
QPixmap DialogPicture(int id)
{
    switch (id) {
    case 4203: {
        QPixmap pixmap = Blank(32, 32);
        // The glyph painter's 16 steps span 32 pixels here, so the coordinates below count double.
        CGlyphPainter g(pixmap, kGreen);
        g.P().drawEllipse(QRectF(1, 1, 14, 14));
        g.P().setPen(QPen(Qt::white, 2));
        g.Line(4.5, 8, 7, 11);
        g.Line(7, 11, 11.5, 4.5);
        return pixmap;
    }
    case 4204: {
        QPixmap pixmap = Blank(32, 32);
        CGlyphPainter g(pixmap, 0xFFE6B400);
        QPainterPath path;
        path.moveTo(8, 1);
        path.lineTo(15, 14.5);
        path.lineTo(1, 14.5);
        path.closeSubpath();
        g.P().drawPath(path);
        g.P().setPen(QPen(Qt::black, 1.6));
        g.Line(8, 5, 8, 10);
        // The dot of the exclamation mark: a line of only half a step, which the width and square
        // ends of the pen turn into a small block.
        g.Line(8, 12, 8, 12.5);
        return pixmap;
    }
    case 4205: {
        QPixmap pixmap = Blank(32, 32);
        CGlyphPainter g(pixmap, kRed);
        g.P().drawEllipse(QRectF(1, 1, 14, 14));
        g.P().setPen(QPen(Qt::white, 2));
        g.Line(5, 5, 11, 11);
        g.Line(11, 5, 5, 11);
        return pixmap;
    }
    case 4206: {
        // A level scale: ticks every 23 pixels with numbers from -60 to 0 dB.
        QPixmap pixmap(552, 21);
        pixmap.fill(Qt::white);
        // A plain painter without scaling, so the coordinates here are pixels.
        QPainter p(&pixmap);
        p.setPen(Qt::black);
        QFont font = p.font();
        font.setPixelSize(9);
        p.setFont(font);
        for (int i = 0; i <= 24; ++i) {
            const int x = 2 + i * 23;
            p.drawLine(x, 0, x, i % 2 == 0 ? 8 : 4);
            // Ticks are 2.5 dB apart and every fourth has a number, so the integer division comes
            // out even: i = 4 gives -50 and i = 20 gives -10, centred on its tick at x = 462.
            if (i % 4 == 0)
                p.drawText(QRect(x - 12, 9, 24, 12), Qt::AlignCenter, QString::number(-60 + i * 60 / 24));
        }
        return pixmap;
    }
    case 4201:
    case 4202:
    case 4207: {
        QPixmap pixmap = Blank(64, 32);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor::fromRgba(id == 4202 ? kBlue : kGreen));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0, 0, 64, 32), 6, 6);
        // Text is drawn with the pen, which was switched off to give the plate no border; without
        // this line the name would not appear.
        p.setPen(Qt::white);
        QFont font = p.font();
        font.setPixelSize(18);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRect(0, 0, 64, 32), Qt::AlignCenter,
            id == 4201       ? QStringLiteral("Lab")
                : id == 4202 ? QStringLiteral("QOR")
                             : QStringLiteral("Team"));
        return pixmap;
    }
    default:
        return {};
    }
}

} // namespace

// Makes the picture anew on each call, without a cache. Ids from 4201 up go straight to the dialog
// pictures and the rest are looked up in the table; an unknown id on either path gives a null
// pixmap, which callers can test with isNull.
QPixmap ToolBarPicture(int id)
{
    if (id >= 4201)
        return DialogPicture(id);
    for (const SPictureRow& row : kPictures) {
        if (row.id != id)
            continue;
        const bool small = id <= 4034;
        QPixmap pixmap = Blank(small ? 16 : 24, small ? 15 : 24);
        CGlyphPainter painter(pixmap, row.colour);
        DrawGlyph(painter, row);
        return pixmap;
    }
    return {};
}

} // namespace qor
