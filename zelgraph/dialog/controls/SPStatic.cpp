// The static control: its text or bitmap, its own painting and the numbers of its input.
#include "zelgraph/dialog/controls/SPStatic.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cwctype>
#include <vector>

#include "platform/WideFormat.h"
#include "runtime/spu/SPIn.h"

namespace qor {

namespace {

// Reads up to three digits; false for more.
bool SkipDigits(std::wstring_view text, std::size_t& i)
{
    std::size_t count = 0;
    while (i < text.size() && std::iswdigit(static_cast<wint_t>(text[i]))) {
        ++i;
        ++count;
    }
    // No digits at all pass too, which is what makes width and precision optional.
    return count <= 3;
}

// Tabs stand every eight average character widths.
constexpr int kTabChars = 8;

} // namespace

// Decides whether a text from a variable may be handed to a printf-style call with a single
// double; other conversions, or a second one, would read arguments that aren't passed. "%5.2lf V"
// passes, while "%d", "%*f" and a plain "100%%" don't.
bool IsNumberFormat(std::wstring_view format)
{
    int conversions = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%')
            continue;
        ++i;
        // The loop's own increment steps over the second percent sign, so the pair doesn't count
        // as a conversion.
        if (i < format.size() && format[i] == L'%')
            continue;
        while (i < format.size() && std::wstring_view(L"-+ #0").find(format[i]) != std::wstring_view::npos)
            ++i;
        if (!SkipDigits(format, i))
            return false;
        if (i < format.size() && format[i] == L'.') {
            ++i;
            if (!SkipDigits(format, i))
                return false;
        }
        if (i < format.size() && format[i] == L'l')
            ++i;
        // A percent sign at the very end of the text runs out of characters and fails here.
        if (i >= format.size() || std::wstring_view(L"feEgG").find(format[i]) == std::wstring_view::npos)
            return false;
        ++conversions;
    }
    return conversions == 1;
}

std::wstring FormatStaticNumber(std::wstring_view format, double value)
{
    if (!IsNumberFormat(format))
        return NumberW(value);
    // A view need not end in a null character, which the formatting call relies on, hence the
    // copy. An empty format has no conversion and was already handled above.
    const std::wstring text(format);
    return FormatW(text.c_str(), value);
}

CSPStatic::CSPStatic(
    QWidget* parent, CCtrlHost& host, std::wstring variable, int flags, Qt::Alignment alignment)
    : CSPCtrlWindow(parent, host, std::move(variable))
    , m_nFlags(flags)
    , m_alignment(alignment)
{
}

int CSPStatic::Put()
{
    std::wstring text;
    // Once an input's numbers are shown, the variable is read as their format, so its text must
    // not replace the number.
    if (IsBound() && !m_bInputShown && ReadVariable(text))
        SetText(text);
    return 0;
}

void CSPStatic::SetText(const std::wstring& text)
{
    // Kept even while a bitmap is painted, so that a null pixmap brings back the latest text.
    m_strText = text;
    update();
}

bool CSPStatic::SetBitmap(const QPixmap& bitmap, const QString& toolTip)
{
    m_bitmap = bitmap;
    setToolTip(toolTip);
    update();
    return true;
}

void CSPStatic::OnInputNumber(double value)
{
    std::wstring format;
    if (IsBound()) {
        m_bInputShown = true;
        // Read again for each number, so a changed format applies from the next one on. With
        // "%.1lf dB" the value 2.54 shows as "2.5 dB".
        ReadVariable(format);
    }
    std::wstring text = FormatStaticNumber(format, value);
    // An input may repeat the same number; comparing the formatted text spares the repaint.
    if (text != m_strText)
        SetText(text);
}

void CSPStatic::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect client = rect();
    if (!m_bitmap.isNull()) {
        if (m_nFlags & STATIC_STRETCH_BITMAP) {
            painter.drawPixmap(client, m_bitmap);
            return;
        }
        painter.fillRect(client, palette().window());
        // A bitmap as wide as the client or wider starts at the left edge, so only its right side
        // is cut off.
        const int x = m_bitmap.width() < client.width() ? (client.width() - m_bitmap.width()) / 2 : 0;
        painter.drawPixmap(x, 0, m_bitmap);
        return;
    }
    painter.fillRect(client, palette().window());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    const QFontMetrics metrics(font());

    // Word-wrapped lines (a word wider than the client stays whole on its line).
    // Line ends break lines, as a line separator does for the layout.
    QString text = QString::fromStdWString(m_strText);
    // The pair has to go first; replaced one by one, its two characters would give an extra empty
    // line.
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(u'\n', QChar::LineSeparator);
    text.replace(u'\r', QChar::LineSeparator);
    QTextOption option(m_alignment);
    option.setWrapMode(QTextOption::WordWrap);
    option.setTabStopDistance(kTabChars * metrics.averageCharWidth());
    // The layout serves only to find where lines break. It is never drawn: each line is cut out of
    // the text and painted below, which leaves room for the ellipses.
    QTextLayout layout(text, font());
    layout.setTextOption(option);
    layout.beginLayout();
    struct SLine {
        int start;
        int length;
    };
    std::vector<SLine> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the start and length are read, since it decides how much
        // text the line takes.
        line.setLineWidth(client.width());
        lines.push_back({ line.textStart(), line.textLength() });
    }
    layout.endLayout();

    const int lineHeight = metrics.lineSpacing();
    const int total = static_cast<int>(lines.size()) * lineHeight;
    int top = 0;
    if ((m_nFlags & STATIC_CENTER_VERTICALLY) && total < client.height())
        top = (client.height() - total) / 2;
    // The lines that fit; the last shown one ends with an ellipsis when text is cut off.
    std::size_t shown = lines.size();
    // Only whole lines count: five lines of 16 in a height of 50 need 80, so three are shown. At
    // least one is painted even in a client lower than a line.
    if (total > client.height())
        shown = std::max<std::size_t>(1, static_cast<std::size_t>(client.height() / lineHeight));
    for (std::size_t i = 0; i < shown; ++i) {
        QString part = text.mid(lines[i].start, lines[i].length);
        while (!part.isEmpty() && part.back() == QChar::LineSeparator)
            part.chop(1);
        // The ellipsis is added even if the line itself would fit, because it stands for the lines
        // left out; elidedText then shortens the result to the width.
        if (i + 1 == shown && shown < lines.size())
            part = metrics.elidedText(part + QChar(0x2026), Qt::ElideRight, client.width());
        // Tabs are drawn expanded, so the width is measured the same way.
        const int width = metrics.horizontalAdvance(part);
        if (width > client.width()) {
            // A text with a slash or backslash is shortened in the middle, which keeps the start
            // of a path and its file name visible.
            const bool path = part.contains(u'/') || part.contains(u'\\');
            part = metrics.elidedText(part, path ? Qt::ElideMiddle : Qt::ElideRight, client.width());
        }
        const QRect box(0, top + static_cast<int>(i) * lineHeight, client.width(), lineHeight);
        painter.drawText(box, static_cast<int>(m_alignment | Qt::AlignTop | Qt::TextExpandTabs), part);
    }
}

} // namespace qor
