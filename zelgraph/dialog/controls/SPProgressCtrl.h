// The progress bar of script dialogs: a value of its bound variable or of a signal output
// shown over the range its range variable gives, and a click that reports the value under it.
#pragma once

#include <QProgressBar>

#include <string>

#include "zelgraph/dialog/controls/SPCtrl.h"

namespace qor {

// The bar's positions.
inline constexpr int kProgressPositions = 10000;

class CSPProgressCtrl final : public CSPCtrlWindow<QProgressBar> {
public:
    CSPProgressCtrl(
        QWidget* parent, CCtrlHost& host, std::wstring variable, std::wstring rangeVariable, bool vertical);

    // Bound: the range variable's text ("min max"; one number sets the minimum only) is read,
    // then the variable's value is shown. 0.
    int Put() override;
    int GetClassOrdinal() const override { return DIALOGCLASS_PROGRESS; }
    // The text colour is the bar's, the background the trough's.
    void SetColors(std::optional<QColor> text, std::optional<QColor> back) override;

    // The bar position of a value: 0 below the minimum, 10000 above the maximum.
    int ValueToPosition(double value) const;
    double GetMinimum() const { return m_dMin; }
    double GetSpan() const { return m_dSpan; }

protected:
    // A number of the input moves the bar.
    void OnInputNumber(double value) override;
    // A left click reports VALUE with the value under the point: across a horizontal bar from
    // the left, up a vertical bar from the bottom.
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::wstring m_strRangeVariable;
    double m_dMin = 0.0;
    double m_dSpan = 100.0;
};

} // namespace qor
