// The slider: range, ticks, position and selection from shell variables; scrolling as UPDATE.
#include "zelgraph/dialog/controls/SPSliderCtrl.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "base/codes/ErrorCode.h"
#include "base/shell/ShellMessages.h"
#include "platform/WideFormat.h"

namespace qor {

namespace {
// Maps the numbers of a shell variable onto a fixed grid of slider positions and back. Put reads
// range and value, derives the size of one position and stores ticks and selection as positions,
// so both conversions follow the range of the last successful Put. Scrolling reaches the host as
// an event, and Get writes the value of the current position or the two ends of the selection.
// Painting starts from the stored positions and turns them into pixels.
constexpr int kTickLength = 4;
} // namespace

CSPSliderCtrl::CSPSliderCtrl(QWidget* parent, CCtrlHost& host, std::wstring variable,
    std::wstring rangeVariable, bool vertical, ESliderTicks ticks, bool selection)
    : CSPCtrlWindow(parent, host, std::move(variable))
    , m_strRangeVariable(std::move(rangeVariable))
    , m_tickSide(ticks)
    , m_bSelection(selection)
{
    setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
    // Position 0 is at the top of a vertical slider; Up moves towards it.
    setInvertedAppearance(vertical);
    setInvertedControls(vertical);
    setRange(0, m_nPositions);
    setPageStep(m_nPositions / 5);
    setFocusPolicy(Qt::StrongFocus);
    // Every scroll step, and the end of a drag.
    connect(this, &QSlider::actionTriggered,
        [this](int) { Host().OnControlEvent(UWM_SHELL_UPDATE, GetControlId(), nullptr); });
    connect(this, &QSlider::sliderReleased,
        [this] { Host().OnControlEvent(UWM_SHELL_UPDATE, GetControlId(), nullptr); });
}

double CSPSliderCtrl::PositionToValue(int position) const
{
    const int p = std::clamp(position, 0, m_nPositions);
    // Position 0 is the maximum on a vertical slider. With a range of 0 to 50 one position is
    // worth 0.05, so position 200 means 10 on a horizontal slider and 40 on a vertical one.
    return orientation() == Qt::Vertical ? m_dMax - p * m_dUnit : m_dMin + p * m_dUnit;
}

int CSPSliderCtrl::ValueToPosition(double value) const
{
    const double v = std::clamp(value, m_dMin, m_dMax);
    const double p = orientation() == Qt::Vertical ? (m_dMax - v) / m_dUnit : (v - m_dMin) / m_dUnit;
    // The clamp keeps p from going below 0, so adding 0.5 and truncating rounds to the nearest
    // position: at 0.05 a position, 10.03 gives 200.6 and becomes 201.
    return static_cast<int>(p + 0.5);
}

int CSPSliderCtrl::Put()
{
    if (!IsBound())
        return 0;
    // The locals start from the current range because swscanf leaves the numbers it doesn't reach
    // untouched: "0 50" alone keeps the tick step in force.
    double low = m_dMin;
    double high = m_dMax;
    double tickStep = m_dTickStep;
    std::wstring range;
    if (!m_strRangeVariable.empty() && ReadVariable(m_strRangeVariable, range))
        std::swscanf(range.c_str(), L"%lg%lg%lg", &low, &high, &tickStep);
    // Checked before anything changes (NaN fails here too; a range too wide for a double has
    // no unit).
    if (!(low < high) || !std::isfinite(high - low))
        return kBadSliderValue;
    std::wstring text;
    double a = 0;
    double b = 0;
    const int read = ReadVariable(text) ? std::swscanf(text.c_str(), L"%lg%lg", &a, &b) : 0;
    if (read < 1)
        return kBadSliderValue;
    // A single number makes a selection of no length, for which no band is painted.
    if (read == 1)
        b = a;
    if (std::isnan(a) || std::isnan(b))
        return kBadSliderValue;

    m_dMin = low;
    m_dMax = high;
    m_dTickStep = tickStep;
    // Must follow the new limits and come before the ValueToPosition calls below, which divide by
    // it.
    m_dUnit = (m_dMax - m_dMin) / m_nPositions;
    m_ticks.clear();
    if (m_dTickStep > 0 && (m_dMax - m_dMin) / m_dTickStep <= m_nPositions) {
        // At most a tick per position and one on either side: a step below the values'
        // resolution leaves t where it is, and the count ends the loop.
        double t = std::trunc(m_dMin / m_dTickStep) * m_dTickStep;
        // The first multiple can lie at or below the minimum and is then skipped: 3 to 20 by 5
        // starts at 0 and keeps 5, 10 and 15. The ends stay out because paintEvent adds them.
        for (int k = 0; t < m_dMax && k <= m_nPositions + 2; ++k, t += m_dTickStep)
            if (t > m_dMin)
                m_ticks.push_back(ValueToPosition(t));
    }
    if (m_bSelection) {
        m_nSelStart = ValueToPosition(std::min(a, b));
        m_nSelEnd = ValueToPosition(std::max(a, b));
        // On a vertical slider larger values have smaller positions: over 0 to 1000, "200 600"
        // gives 800 and 400, swapped to 400 and 800. Get then writes the larger value first; Put
        // takes either order.
        if (m_nSelStart > m_nSelEnd)
            std::swap(m_nSelStart, m_nSelEnd);
    } else {
        setValue(ValueToPosition(a));
    }
    update();
    return 0;
}

int CSPSliderCtrl::Get()
{
    if (!IsBound())
        return 0;
    if (m_bSelection) {
        WriteVariable(FormatW(L"%.20lg %.20lg", PositionToValue(m_nSelStart), PositionToValue(m_nSelEnd)));
        return 0;
    }
    // Qt emits actionTriggered before the new position reaches value(), so a Get called from that
    // event has to read sliderPosition() to write the new one.
    WriteVariable(NumberW(PositionToValue(sliderPosition())));
    return 0;
}

int CSPSliderCtrl::PositionToPixel(int position) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    if (orientation() == Qt::Horizontal) {
        // The handle's centre travels the groove's length less one handle. With a groove 200 wide
        // starting at 0 and a handle of 10, position 500 of 1000 lies at 5 + 95 = 100.
        const int span = groove.width() - handle.width();
        return groove.x() + handle.width() / 2
            + QStyle::sliderPositionFromValue(minimum(), maximum(), position, span, option.upsideDown);
    }
    const int span = groove.height() - handle.height();
    return groove.y() + handle.height() / 2
        + QStyle::sliderPositionFromValue(minimum(), maximum(), position, span, option.upsideDown);
}

void CSPSliderCtrl::paintEvent(QPaintEvent* event)
{
    QSlider::paintEvent(event);
    QPainter painter(this);
    const bool horizontal = orientation() == Qt::Horizontal;
    if (m_bSelection && m_nSelEnd > m_nSelStart) {
        const int from = PositionToPixel(m_nSelStart);
        const int to = PositionToPixel(m_nSelEnd);
        const int thickness = 4;
        QRect band = horizontal
            ? QRect(std::min(from, to), height() / 2 - thickness / 2, std::abs(to - from), thickness)
            : QRect(width() / 2 - thickness / 2, std::min(from, to), thickness, std::abs(to - from));
        painter.fillRect(band, palette().color(QPalette::Highlight));
    }
    if (m_tickSide == ESliderTicks::None)
        return;
    painter.setPen(palette().color(QPalette::WindowText));
    // A copy, so that the two end marks don't get into what GetTicks returns.
    std::vector<int> ticks = m_ticks;
    ticks.push_back(0);
    ticks.push_back(m_nPositions);
    for (int position : ticks) {
        const int pixel = PositionToPixel(position);
        if (horizontal) {
            const int y = m_tickSide == ESliderTicks::Above ? 0 : height() - kTickLength;
            painter.drawLine(pixel, y, pixel, y + kTickLength - 1);
        } else {
            const int x = m_tickSide == ESliderTicks::Above ? 0 : width() - kTickLength;
            painter.drawLine(x, pixel, x + kTickLength - 1, pixel);
        }
    }
}

} // namespace qor
