/*
 * Edits a private copy of a print setup, with DoDataExchange as the one routine that the controls'
 * signals, the constructor and accept run. An exchange reads the page size, takes the controls
 * into the copy, couples width and height in two of the modes, and then updates the preview button
 * and the enabled edits. The copy therefore follows the controls even while an edit is out of
 * range or before a Cancel. Only accept acts on the validity an exchange returns.
 */
#include "zelgraph/window/SPGraphPrintDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPageSize>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QVBoxLayout>

#include "zelgraph/draw/PrinterBlocks.h"
#include "zelgraph/window/PrintPreviewButton.h"

namespace qor {

namespace {

// A text's index is its button's id and the sizeMode kept in the setup, so the order must match
// the PRINT_ constants that DoDataExchange compares with.
const char* const kSizeModeTexts[]
    = { "F&ull page", "&Half page", "&Quarter page", "Custom &Width", "Custom He&ight", "Full Custo&m" };

QString Number(float value)
{
    return QString::asprintf("%.2f", static_cast<double>(value));
}

QLineEdit* MakeEdit(const char* name, float value, double maximum, QWidget* parent)
{
    auto* edit = new QLineEdit(Number(value), parent);
    edit->setObjectName(QString::fromLatin1(name));
    // The validator limits typing only; setText can still put in a number above the maximum, which
    // hasAcceptableInput then reports.
    auto* validator = new QDoubleValidator(0.0, maximum, 2, edit);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    edit->setValidator(validator);
    return edit;
}

} // namespace

CSPGraphPrintDlg::CSPGraphPrintDlg(const SPrintSetup& setup, QWidget* parent)
    : QDialog(parent)
    , m_setup(setup)
{
    setWindowTitle(QStringLiteral("Print"));
    auto* layout = new QVBoxLayout(this);

    auto* printerRow = new QFormLayout;
    m_printer = new QComboBox(this);
    m_printer->setObjectName(QStringLiteral("printer"));
    m_printer->setEditable(true);
    m_printer->addItems(QPrinterInfo::availablePrinterNames());
    // Has to follow addItems, which selects the first printer of an empty box and would overwrite
    // the setup's name.
    m_printer->setEditText(QString::fromStdWString(setup.printerName));
    m_printer->setToolTip(QStringLiteral("A printer, or a file name ending in .pdf"));
    printerRow->addRow(QStringLiteral("&Printer or PDF file:"), m_printer);
    layout->addLayout(printerRow);

    auto* orientationBox = new QGroupBox(QStringLiteral("Orientation"), this);
    auto* orientationRow = new QHBoxLayout(orientationBox);
    m_orientation = new QButtonGroup(this);
    const char* const orientations[] = { "P&ortrait", "&Landscape" };
    for (int i = 0; i < 2; ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(orientations[i]), orientationBox);
        button->setObjectName(i == 0 ? QStringLiteral("portrait") : QStringLiteral("landscape"));
        m_orientation->addButton(button, i);
        orientationRow->addWidget(button);
    }
    m_orientation->button(setup.orientation == 0 ? 0 : 1)->setChecked(true);
    layout->addWidget(orientationBox);

    auto* middle = new QHBoxLayout;
    auto* sizeBox = new QGroupBox(QStringLiteral("Size"), this);
    auto* sizeColumn = new QVBoxLayout(sizeBox);
    m_sizeModes = new QButtonGroup(this);
    for (int i = 0; i < 6; ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(kSizeModeTexts[i]), sizeBox);
        button->setObjectName(QStringLiteral("size%1").arg(i));
        m_sizeModes->addButton(button, i);
        sizeColumn->addWidget(button);
    }
    // A stored mode outside 0 to 5 has no button, and full page is chosen instead.
    if (QAbstractButton* chosen = m_sizeModes->button(setup.sizeMode))
        chosen->setChecked(true);
    else
        m_sizeModes->button(0)->setChecked(true);
    middle->addWidget(sizeBox);

    auto* edits = new QFormLayout;
    // This order fixes the margin indexes everywhere: 0 left, 1 right, 2 top, 3 bottom, as the
    // setup and the preview call use them.
    const char* const marginNames[] = { "left", "right", "top", "bottom" };
    const char* const marginLabels[]
        = { "Left margin (cm):", "Right margin (cm):", "Top margin (cm):", "Bottom margin (cm):" };
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = MakeEdit(marginNames[i], setup.margins[i], 10.0, this);
        edits->addRow(QString::fromLatin1(marginLabels[i]), m_margins[i]);
    }
    m_width = MakeEdit("width", setup.extensions[0], 50.0, this);
    m_height = MakeEdit("height", setup.extensions[1], 50.0, this);
    edits->addRow(QStringLiteral("Width (cm):"), m_width);
    edits->addRow(QStringLiteral("Height (cm):"), m_height);
    middle->addLayout(edits);
    m_preview = new CPrintPreviewButton(this);
    m_preview->setObjectName(QStringLiteral("preview"));
    middle->addWidget(m_preview);
    layout->addLayout(middle);
    layout->addWidget(
        new QLabel(QStringLiteral("Note: Custom width and height maintain the aspect ratio"), this));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSPGraphPrintDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSPGraphPrintDlg::reject);
    layout->addWidget(buttons);

    // Reading exchanges: a size mode or orientation chosen, an edit left, the custom width or
    // height typed, the printer changed.
    const auto exchange = [this] { DoDataExchange(); };
    // Connected only after the controls are filled, so that filling them cannot start an exchange
    // with half the dialog built.
    connect(m_sizeModes, &QButtonGroup::idClicked, this, exchange);
    connect(m_orientation, &QButtonGroup::idClicked, this, exchange);
    for (QLineEdit* edit : m_margins)
        connect(edit, &QLineEdit::editingFinished, this, exchange);
    for (QLineEdit* edit : { m_width, m_height }) {
        connect(edit, &QLineEdit::editingFinished, this, exchange);
        // Follows each keystroke, so the coupled number and the preview change while the user is
        // still typing.
        connect(edit, &QLineEdit::textChanged, this, exchange);
    }
    connect(m_printer, &QComboBox::currentTextChanged, this, exchange);
    // No signal has run an exchange yet; this first one sets the page size, the preview and the
    // enabled edits.
    DoDataExchange();
}

float CSPGraphPrintDlg::EditValue(const QLineEdit* edit) const
{
    // Gives 0 for text that is not a number, such as an empty edit.
    return edit->text().toFloat();
}

void CSPGraphPrintDlg::ReadPageSize()
{
    // The paper of the chosen printer's mode (A4 when the printer is unknown).
    std::unique_ptr<SPrinterNames> names;
    std::unique_ptr<SPrinterMode> mode;
    QSizeF cm(21, 29.7);
    if (GetPrinterSetupBlocks(m_printer->currentText().toStdWString(), &names, &mode))
        cm = GetPaperSizeCm(*mode);
    float w = static_cast<float>(cm.width());
    float h = static_cast<float>(cm.height());
    // Landscape turns the A4 fallback of 21 × 29.7 into 29.7 × 21, and the coupling then uses the
    // turned page.
    if (m_orientation->checkedId() == 1)
        std::swap(w, h);
    m_pageWidth = w;
    m_pageHeight = h;
}

bool CSPGraphPrintDlg::DoDataExchange()
{
    // setText below emits textChanged at once and comes back here; the nested call reads nothing,
    // so half-rewritten edits never reach the setup.
    if (m_exchanging)
        return true;
    m_exchanging = true;
    ReadPageSize();
    bool valid = true;
    for (QLineEdit* edit : m_margins)
        valid = valid && edit->hasAcceptableInput();
    const int mode = m_sizeModes->checkedId();
    SPrintSetup& s = m_setup;
    s.sizeMode = mode < 0 ? 0 : mode;
    for (int i = 0; i < 4; ++i)
        s.margins[i] = EditValue(m_margins[i]);
    PrintExtensions e { EditValue(m_width), EditValue(m_height) };
    if (mode == PRINT_CUSTOM_WIDTH || mode == PRINT_CUSTOM_HEIGHT) {
        e = CouplePrintExtensions(mode, e, m_pageWidth, m_pageHeight);
        // The other edit is rewritten only when its text changes, which ends the exchange its
        // own change notification starts.
        QLineEdit* leading = mode == PRINT_CUSTOM_WIDTH ? m_width : m_height;
        // The leading edit is left alone while its value already equals the result: a typed "5" is
        // not reformatted under the cursor if the coupling keeps it at 5. The other edit takes any
        // change of text.
        for (QLineEdit* edit : { m_width, m_height }) {
            std::wstring text = edit->text().toStdWString();
            if (UpdateExtensionText(text, edit == m_width ? e.width : e.height)
                && (edit != leading || EditValue(edit) != (edit == m_width ? e.width : e.height)))
                edit->setText(QString::fromStdWString(text));
        }
    }
    // Checked after the coupling, because a computed number above 50 is written into its edit
    // despite the validator and must count as invalid.
    valid = valid && m_width->hasAcceptableInput() && m_height->hasAcceptableInput();
    s.extensions[0] = e.width;
    s.extensions[1] = e.height;
    s.orientation = m_orientation->checkedId() == 0 ? 0 : 1;
    s.printerName = m_printer->currentText().toStdWString();
    m_preview->SetPreviewLayout(s.orientation == 1, s.sizeMode, m_pageWidth, m_pageHeight, s.headerHeight,
        s.margins[0], s.margins[1], s.margins[2], s.margins[3], s.extensions[0], s.extensions[1]);
    m_preview->update();
    // In a coupled mode only the leading edit accepts typing; full custom opens both, uncoupled.
    m_width->setEnabled(mode == PRINT_CUSTOM_WIDTH || mode == PRINT_FULL_CUSTOM);
    m_height->setEnabled(mode == PRINT_CUSTOM_HEIGHT || mode == PRINT_FULL_CUSTOM);
    // In the custom modes the right and bottom margins are locked, but they are still read and
    // range-checked above. The comparison relies on the page modes having consecutive values.
    m_margins[1]->setEnabled(mode >= PRINT_FULL_PAGE && mode <= PRINT_QUARTER_PAGE);
    m_margins[3]->setEnabled(mode >= PRINT_FULL_PAGE && mode <= PRINT_QUARTER_PAGE);
    // Cleared last, since disabling an edit that has the focus can itself emit editingFinished.
    m_exchanging = false;
    return valid;
}

void CSPGraphPrintDlg::accept()
{
    // Exchanges once more because an edit left with an unacceptable number, such as a margin of
    // 12, emits no editingFinished. On failure the dialog stays open with the entries as typed.
    if (!DoDataExchange()) {
        QMessageBox::warning(this, windowTitle(),
            QStringLiteral("Please enter margins from 0 to 10 cm and a width and height from 0 to 50 cm."));
        return;
    }
    QDialog::accept();
}

} // namespace qor
