// CSPGraphPrintDlg: the graph print dialog. The printer (a name ending in ".pdf" prints to
// that PDF file), the orientation, the six size modes, margins (0 to 10 cm), the custom width
// and height (0 to 50 cm, coupled by the page's aspect ratio in the custom width and custom
// height modes), a note and a preview of the page. OK stores the choices into a setup.
#pragma once

#include <QDialog>
#include <array>

#include "zelgraph/draw/PrintSetup.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace qor {

class CPrintPreviewButton;

class CSPGraphPrintDlg : public QDialog {
public:
    CSPGraphPrintDlg(const SPrintSetup& setup, QWidget* parent = nullptr);

    // The reading exchange: controls into the members, the coupled extension rewritten, the
    // preview and the enabled edits brought up to date. False when an edit holds a value out
    // of its range.
    bool DoDataExchange();
    // The setup with the dialog's choices (valid after OK).
    const SPrintSetup& GetSetup() const { return m_setup; }
    // Page width and height in cm of the chosen paper and orientation.
    float GetPageWidth() const { return m_pageWidth; }
    float GetPageHeight() const { return m_pageHeight; }
    CPrintPreviewButton& GetPreviewButton() { return *m_preview; }

    void accept() override;

private:
    void ReadPageSize();
    float EditValue(const QLineEdit* edit) const;

    SPrintSetup m_setup;
    float m_pageWidth = 21.0f;
    float m_pageHeight = 29.7f;
    bool m_exchanging = false;
    QComboBox* m_printer = nullptr;
    QButtonGroup* m_orientation = nullptr;
    QButtonGroup* m_sizeModes = nullptr;
    std::array<QLineEdit*, 4> m_margins {};
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    CPrintPreviewButton* m_preview = nullptr;
};

} // namespace qor
