// The spin button: range and position from shell variables, arrows drawn by the style.
#include "zelgraph/dialog/controls/SPSpinButtonCtrl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cwchar>

#include "base/number/SimpleEval.h"
#include "base/shell/ShellMessages.h"
#include "platform/WideFormat.h"

namespace qor {

namespace {
// Keeps an integer position that stands for minimum plus position times step, and converts to and
// from the variable's number only in Put and Get. Mouse presses and the repeat timer both go
// through Step, which limits the position, repaints and tells the host. The arrow held down is
// shared by the mouse handlers, the timer and the painting; 0 means that none is held.
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 100;
constexpr double kMaxSteps = 1e9;
} // namespace

CSPSpinButtonCtrl::CSPSpinButtonCtrl(
    QWidget* parent, CCtrlHost& host, std::wstring variable, std::wstring rangeVariable, bool horizontal)
    : CSPCtrlWindow(parent, host, std::move(variable))
    , m_strRangeVariable(std::move(rangeVariable))
    , m_bHorizontal(horizontal)
{
    QObject::connect(&m_repeat, &QTimer::timeout, this, [this] {
        // The first timeout comes after the longer delay that mousePressEvent starts the timer
        // with; from then on the shorter interval applies until the next press.
        m_repeat.setInterval(kRepeatIntervalMs);
        Step(m_nHeldArrow);
    });
}

int CSPSpinButtonCtrl::Put()
{
    if (!IsBound())
        return 0;
    std::wstring range;
    if (!m_strRangeVariable.empty() && ReadVariable(m_strRangeVariable, range))
        std::swscanf(range.c_str(), L"%lg%lg%lg", &m_dMin, &m_dMax, &m_dStep);
    // More steps than an int counts make no range (nor do NaNs).
    const double steps = (m_dMax - m_dMin) / m_dStep;
    if (m_dMax > m_dMin && m_dStep > 0 && steps < kMaxSteps) {
        int n = static_cast<int>(steps);
        // A remainder gets a step of its own: 0 to 10 by 3 truncates to 3 steps, which reach only
        // 9, so n becomes 4. Get cuts the resulting 12 back to 10.
        if (m_dMax > n * m_dStep + m_dMin)
            ++n;
        m_nSteps = n;
        m_nUpper = std::max(n, 2);
        m_nPosition = std::min(m_nPosition, m_nUpper);
    }
    std::wstring text;
    double value = 0;
    if (m_dStep > 0 && ReadVariable(text) && EvaluateDouble(text, value)) {
        const double position = (value - m_dMin) / m_dStep + 0.5;
        // The 0.5 added above makes the truncation round to the nearest: with 0 to 10 by 3, a
        // value of 8 gives 3.17 and position 3. The negated comparison sends NaN to 0 as well, and
        // the minimum is taken before the cast so that a huge value still fits an int.
        m_nPosition
            = !(position >= 1) ? 0 : static_cast<int>(std::min(position, static_cast<double>(m_nSteps)));
        update();
    }
    return 0;
}

int CSPSpinButtonCtrl::Get()
{
    if (!IsBound())
        return 0;
    // The cap also covers an upper limit raised to 2: with 0 to 1 by 1, position 2 still writes 1.
    WriteVariable(NumberW(std::min(m_nPosition * m_dStep + m_dMin, m_dMax)));
    return 0;
}

void CSPSpinButtonCtrl::Step(int delta)
{
    const int position = std::clamp(m_nPosition + delta, 0, m_nUpper);
    if (position == m_nPosition)
        return;
    // Stored before the host is told, so that a Get made while it handles the event writes the new
    // value. At a limit the method has already returned and nothing is reported.
    m_nPosition = position;
    update();
    Host().OnControlEvent(UWM_SHELL_UPDATE, GetControlId(), nullptr);
}

int CSPSpinButtonCtrl::ArrowAt(QPoint point) const
{
    if (m_bHorizontal)
        return point.x() >= width() / 2 ? 1 : -1;
    // The halves must match the boxes in paintEvent; with an odd height both give the extra row to
    // the lower arrow.
    return point.y() < height() / 2 ? 1 : -1;
}

void CSPSpinButtonCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    m_nHeldArrow = ArrowAt(event->position().toPoint());
    Step(m_nHeldArrow);
    // Starting with the long delay also replaces the short interval left by an earlier hold.
    m_repeat.start(kRepeatDelayMs);
}

void CSPSpinButtonCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    // A release without a press that began on an arrow reports nothing. After such a press the
    // event is sent even if the position never moved, so a click that steps gives two.
    if (event->button() != Qt::LeftButton || m_nHeldArrow == 0)
        return;
    m_repeat.stop();
    m_nHeldArrow = 0;
    update();
    // The end of a scroll, as the bar reports it.
    Host().OnControlEvent(UWM_SHELL_UPDATE, GetControlId(), nullptr);
}

void CSPSpinButtonCtrl::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    QRect up;
    QRect down;
    if (m_bHorizontal) {
        down = QRect(0, 0, width() / 2, height());
        up = QRect(width() / 2, 0, width() - width() / 2, height());
    } else {
        up = QRect(0, 0, width(), height() / 2);
        down = QRect(0, height() / 2, width(), height() - height() / 2);
    }
    const auto drawArrow = [&](const QRect& box, int arrow, QStyle::PrimitiveElement element) {
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = box;
        button.state |= m_nHeldArrow == arrow ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, &painter, this);
        QStyleOption option;
        option.initFrom(this);
        option.rect = box.adjusted(2, 2, -2, -2);
        // An arrow that can't move the position any further is drawn disabled, though its button
        // panel isn't.
        const bool enabled = arrow > 0 ? m_nPosition < m_nUpper : m_nPosition > 0;
        if (!enabled || !isEnabled())
            option.state &= ~QStyle::State_Enabled;
        style()->drawPrimitive(element, &option, &painter, this);
    };
    drawArrow(up, 1, m_bHorizontal ? QStyle::PE_IndicatorArrowRight : QStyle::PE_IndicatorSpinUp);
    drawArrow(down, -1, m_bHorizontal ? QStyle::PE_IndicatorArrowLeft : QStyle::PE_IndicatorSpinDown);
}

} // namespace qor
