// The slider of script dialogs: 1000 positions over the range its range variable gives
// ("min max tickstep"), tick marks at the multiples of the tick step, and, for a selection
// slider, a selection band between two values.
#pragma once

#include <QSlider>

#include <string>
#include <vector>

#include "zelgraph/dialog/controls/SPCtrl.h"

namespace qor {

// Where a slider shows its ticks.
enum class ESliderTicks { None = 0, Above = 1, Below = 2 };

class CSPSliderCtrl final : public CSPCtrlWindow<QSlider> {
public:
    CSPSliderCtrl(QWidget* parent, CCtrlHost& host, std::wstring variable, std::wstring rangeVariable,
        bool vertical, ESliderTicks ticks, bool selection);

    // Bound: reads the range and the value ("a" or "a b" for a selection); an empty or inverted
    // range or a value without a number gives 351 and changes nothing. Otherwise sets the
    // ticks and the position (or the selection). 0.
    int Put() override;
    // The value of the position, or the two values of the selection. 0.
    int Get() override;
    int GetClassOrdinal() const override { return DIALOGCLASS_OTHER; }

    double PositionToValue(int position) const;
    int ValueToPosition(double value) const;
    const std::vector<int>& GetTicks() const { return m_ticks; }
    int GetSelectionStart() const { return m_nSelStart; }
    int GetSelectionEnd() const { return m_nSelEnd; }
    bool HasSelection() const { return m_bSelection; }

protected:
    // The ticks and the selection band around the slider Qt draws.
    void paintEvent(QPaintEvent* event) override;

private:
    // The pixel along the groove of a position.
    int PositionToPixel(int position) const;

    std::wstring m_strRangeVariable;
    double m_dMin = 0.0;
    double m_dMax = 1000.0;
    double m_dTickStep = 10.0;
    double m_dUnit = 1.0;
    int m_nPositions = 1000;
    ESliderTicks m_tickSide;
    bool m_bSelection;
    int m_nSelStart = 0;
    int m_nSelEnd = 0;
    std::vector<int> m_ticks;
};

} // namespace qor
