// The progress bar: range and value from shell variables or an input, clicks as VALUE.
#include "zelgraph/dialog/controls/SPProgressCtrl.h"

#include <QMouseEvent>

#include <cwchar>

#include "base/number/SimpleEval.h"
#include "base/shell/ShellMessages.h"
#include "platform/WideFormat.h"

namespace qor {

CSPProgressCtrl::CSPProgressCtrl(
    QWidget* parent, CCtrlHost& host, std::wstring variable, std::wstring rangeVariable, bool vertical)
    : CSPCtrlWindow(parent, host, std::move(variable))
    , m_strRangeVariable(std::move(rangeVariable))
{
    // QProgressBar counts in integers, so the bar keeps this fixed scale and ValueToPosition maps
    // the real range onto it.
    setRange(0, kProgressPositions);
    setValue(0);
    setTextVisible(false);
    setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
}

// Callers make sure that the span is above 0. With minimum 20 and span 40 the value 30 has the
// share 0.25 and stands at 2500.
int CSPProgressCtrl::ValueToPosition(double value) const
{
    // A share that is no number (infinite ends) stands at 0.
    const double share = (value - m_dMin) / m_dSpan;
    // Written as a negation so that NaN, which fails every comparison, ends here and never reaches
    // the conversion to int.
    if (!(share > 0))
        return 0;
    if (share >= 1)
        return kProgressPositions;
    // Truncates, so a share of 0.99999 gives 9999 and the full bar is kept for the maximum.
    return static_cast<int>(share * kProgressPositions);
}

int CSPProgressCtrl::Put()
{
    if (!IsBound())
        return 0;
    std::wstring range;
    if (!m_strRangeVariable.empty() && ReadVariable(m_strRangeVariable, range)) {
        // The text holds the minimum and the maximum; the span is their difference. One
        // number sets the minimum and keeps the maximum.
        double low = 0;
        // Preset to the present maximum for a text with one number: from the range 0 to 100, "20"
        // gives minimum 20 and span 80, while "20 60" gives span 40.
        double high = m_dMin + m_dSpan;
        const int read = std::swscanf(range.c_str(), L"%lg%lg", &low, &high);
        if (read >= 1) {
            m_dMin = low;
            m_dSpan = high - low;
        }
    }
    std::wstring text;
    double value = 0;
    // A range such as "50 10" is stored with span -40, but the bar then stays where it is.
    if (m_dSpan > 0 && ReadVariable(text) && EvaluateDouble(text, value))
        setValue(ValueToPosition(value));
    return 0;
}

void CSPProgressCtrl::OnInputNumber(double value)
{
    // Uses the range of the last Put; an unbound bar keeps 0 to 100, since Put returns before it
    // reads a range.
    if (m_dSpan > 0)
        setValue(ValueToPosition(value));
}

void CSPProgressCtrl::mousePressEvent(QMouseEvent* event)
{
    QProgressBar::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    // Also ensures that width and height are not 0 in the divisions below.
    if (!rect().contains(point))
        return;
    double fraction = 0;
    // Widget y grows downwards, hence the subtraction: the top row gives exactly 1. At x 50 of a
    // width of 200 the fraction is 0.25, which in a range from 20 to 60 reports 30.
    if (orientation() == Qt::Vertical)
        fraction = static_cast<double>(height() - point.y()) / height();
    else
        fraction = static_cast<double>(point.x()) / width();
    // The base widget handler ignores a press, which would pass the click on to the parent.
    event->accept();
    const double value = m_dMin + m_dSpan * fraction;
    Host().OnControlEvent(
        UWM_SHELL_VALUE, 0, std::make_unique<std::wstring>(FormatW(L"%d %.20lg", GetControlId(), value)));
}

void CSPProgressCtrl::SetColors(std::optional<QColor> text, std::optional<QColor> back)
{
    QPalette palette = this->palette();
    // The bar is drawn in the highlight colour, so the text roles that the base version sets would
    // not change it.
    if (text)
        palette.setColor(QPalette::Highlight, *text);
    if (back) {
        palette.setColor(QPalette::Base, *back);
        palette.setColor(QPalette::Window, *back);
        setAutoFillBackground(true);
    }
    setPalette(palette);
    update();
}

} // namespace qor
