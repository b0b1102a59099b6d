// The spin button of script dialogs: a bare up-down control (Qt has none) whose position
// steps over the range its range variable gives ("min max step"). Vertical: the upper arrow
// counts up; horizontal: the right arrow.
#pragma once

#include <QTimer>
#include <QWidget>

#include <string>

#include "zelgraph/dialog/controls/SPCtrl.h"

namespace qor {

class CSPSpinButtonCtrl final : public CSPCtrlWindow<QWidget> {
public:
    CSPSpinButtonCtrl(
        QWidget* parent, CCtrlHost& host, std::wstring variable, std::wstring rangeVariable, bool horizontal);

    // Bound: reads the range (a valid one sets the steps n and the upper limit max(n, 2)), then
    // puts the position nearest to the variable's value (0 to n). 0.
    int Put() override;
    // Writes position × step + minimum, at most the maximum. 0.
    int Get() override;
    int GetClassOrdinal() const override { return DIALOGCLASS_OTHER; }

    int GetPosition() const { return m_nPosition; }
    int GetUpper() const { return m_nUpper; }
    int GetSteps() const { return m_nSteps; }
    // One step up (+1) or down (−1) within 0 to the upper limit, as a click on an arrow does
    // (and reported as UPDATE).
    void Step(int delta);

protected:
    void paintEvent(QPaintEvent* event) override;
    // A press on an arrow steps at once and repeats while held; the release reports the end.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // +1 for a point on the counting-up arrow, −1 on the other.
    int ArrowAt(QPoint point) const;

    std::wstring m_strRangeVariable;
    bool m_bHorizontal;
    double m_dMin = 0.0;
    double m_dMax = 100.0;
    double m_dStep = 10.0;
    int m_nSteps = 0;
    int m_nUpper = 100;
    int m_nPosition = 0;
    int m_nHeldArrow = 0;
    QTimer m_repeat;
};

} // namespace qor
