// The static control of script dialogs: a text or a bitmap painted by the control itself
// (alignment, word wrap, vertical centring, tab expansion, ellipses), which can show the
// number of a signal output in the format its bound variable holds.
#pragma once

#include <QPixmap>
#include <QWidget>

#include <string>

#include "zelgraph/dialog/controls/SPCtrl.h"

namespace qor {

// Flags of a static.
inline constexpr int STATIC_STRETCH_BITMAP = 1;
inline constexpr int STATIC_CENTER_VERTICALLY = 2;

// Whether format may format one double: exactly one conversion %[flags][width][.precision]
// with an optional l and one of f, e, g, E, G (widths and precisions of up to three
// digits), any literal text around it, %% anywhere.
bool IsNumberFormat(std::wstring_view format);
// value in format when it is a number format, else with "%.20lg".
std::wstring FormatStaticNumber(std::wstring_view format, double value);

class CSPStatic final : public CSPCtrlWindow<QWidget> {
public:
    // flags: STATIC_ bits; alignment: Qt::AlignLeft, AlignRight or AlignHCenter.
    CSPStatic(QWidget* parent, CCtrlHost& host, std::wstring variable, int flags, Qt::Alignment alignment);

    // Bound and not yet showing an input's numbers: the variable's text becomes the text. 0.
    int Put() override;
    int GetClassOrdinal() const override { return DIALOGCLASS_STATIC; }

    // Shows text.
    void SetText(const std::wstring& text);
    const std::wstring& GetText() const { return m_strText; }
    // Shows a bitmap instead of the text (a null pixmap goes back to the text): stretched over
    // the static with STATIC_STRETCH_BITMAP, else at its top, centred across when narrower.
    bool SetBitmap(const QPixmap& bitmap, const QString& toolTip) override;
    // The same with the tool tip left as it is.
    void SetBitmap(const QPixmap& bitmap) { SetBitmap(bitmap, toolTip()); }
    bool HasBitmap() const { return !m_bitmap.isNull(); }
    bool IsInputShown() const { return m_bInputShown; }
    Qt::Alignment GetAlignment() const { return m_alignment; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // A number of the input: shown in the format the bound variable holds (once set, later
    // Put calls leave the text alone), unbound with "%.20lg".
    void OnInputNumber(double value) override;

private:
    int m_nFlags;
    Qt::Alignment m_alignment;
    std::wstring m_strText;
    bool m_bInputShown = false;
    QPixmap m_bitmap;
};

} // namespace qor
