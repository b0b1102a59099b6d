#include "zelgraph/window/SPGraphCopyPrintDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

#include "base/drawing/PrintSetup.h"
#include "zelgraph/display/SPDisplayFrame.h"
#include "zelgraph/draw/GdiDC.h"
#include "zelgraph/window/SPGraph.h"
#include "zelgraph/window/SPGraphPreviewWnd.h"

namespace qor {

namespace {

// The size of an area the graph does not have.
constexpr int kMissingAreaSize = 100;

// The dialog's template, in dialog units of its 8-point font. Layouts keep its arrangement —
// the command, area and colour groups in a column at the left; the dimensions group, the
// preview button and OK and Cancel at the right — with the template's sizes and gaps as the
// least, so that a control grows where its text needs more in the font's metrics.
constexpr int kDialogWidth = 160;
constexpr int kDialogHeight = 135;
// Margins of the dialog and gaps between its columns and its groups.
constexpr int kMarginX = 7;
constexpr int kMarginTop = 5;
constexpr int kMarginBottom = 10;
constexpr int kColumnGap = 5;
constexpr int kGroupGap = 2;
// Inside a group: the indent of its controls, its right and bottom margins, the height of a
// radio button or check box and the gap between the rows of the dimensions.
constexpr int kGroupIndent = 5;
constexpr int kGroupMargin = 4;
constexpr int kRowHeight = 10;
constexpr int kEditRowGap = 4;

struct SControlRow {
    const char* name;
    const char* text;
    int cx, cy; // the template's size, the least the control gets; 0: its text's
};

constexpr SControlRow kCommandGroup { "command group", "Command", 53, 45 };
constexpr SControlRow kAreaGroup { "area group", "Area", 54, 35 };
constexpr SControlRow kColorsGroup { "colors group", "Colors", 54, 35 };
constexpr SControlRow kDimensionsGroup { "dimensions group", "Dimensions", 88, 59 };
// Radio buttons by group: the first of a group has the number 0.
constexpr SControlRow kCommandRadios[] = {
    { "copy", "&Copy", 0, kRowHeight },
    { "print", "&Print", 0, kRowHeight },
    { "save", "&Save", 0, kRowHeight },
};
constexpr SControlRow kAreaRadios[] = {
    { "area graph", "&Graph", 0, kRowHeight },
    { "area display", "&Display", 0, kRowHeight },
};
constexpr SControlRow kColorRadios[] = {
    { "as is", "&As Is", 0, kRowHeight },
    { "for printer", "&For Printer", 0, kRowHeight },
};
constexpr SControlRow kWidthLabel { "width label", "&Width (pixels)", 0, 0 };
constexpr SControlRow kHeightLabel { "height label", "&Height (pixels)", 0, 0 };
constexpr SControlRow kWidthEdit { "width", "", 29, 12 };
constexpr SControlRow kHeightEdit { "height", "", 29, 12 };
constexpr SControlRow kKeepAspect { "keep aspect", "&Maintain aspect ratio", 0, kRowHeight };
constexpr SControlRow kOk { "ok", "&OK", 40, 14 };
constexpr SControlRow kPreview { "preview", "Pre&view...", 50, 14 };
constexpr SControlRow kCancel { "cancel", "&Cancel", 37, 14 };

// Dialog units of a font: x · average character width / 4, y · height / 8.
class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font)
        : m_cx(QFontMetrics(font).averageCharWidth())
        , m_cy(QFontMetrics(font).height())
    {
    }
    int X(int units) const { return units * m_cx / 4; }
    int Y(int units) const { return units * m_cy / 8; }
    QSize Size(int cx, int cy) const { return { X(cx), Y(cy) }; }

private:
    int m_cx;
    int m_cy;
};

// Names a control and makes it no smaller than its row's template size nor than its text
// needs. Call it once the control has its parent (so its font) and, for a group, its contents.
template <class T> T* Fit(T* control, const SControlRow& row, const CDialogUnits& units)
{
    control->setObjectName(QString::fromLatin1(row.name));
    control->setMinimumSize(control->sizeHint().expandedTo(units.Size(row.cx, row.cy)));
    return control;
}

// A group box whose controls stand in a column below its title.
QGroupBox* MakeGroup(QWidget* dialog, const SControlRow& row, const CDialogUnits& units)
{
    auto* group = new QGroupBox(QString::fromLatin1(row.text), dialog);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(units.X(kGroupIndent), 0, units.X(kGroupMargin), units.Y(kGroupMargin));
    column->setSpacing(0);
    return group;
}

// The radio buttons of a group box, one below the other; the first has the number 0.
template <std::size_t N>
QButtonGroup* AddRadios(QGroupBox* box, const SControlRow (&rows)[N], const CDialogUnits& units)
{
    auto* buttons = new QButtonGroup(box);
    auto* column = static_cast<QVBoxLayout*>(box->layout());
    for (std::size_t i = 0; i < N; ++i) {
        auto* radio = Fit(new QRadioButton(QString::fromLatin1(rows[i].text), box), rows[i], units);
        column->addWidget(radio);
        buttons->addButton(radio, static_cast<int>(i));
    }
    column->addStretch(1);
    return buttons;
}

// An edit for a number: the template's width, its text's height.
QLineEdit* MakeNumberEdit(QWidget* parent, const SControlRow& row, const CDialogUnits& units)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(row.name));
    edit->setFixedSize(units.X(row.cx), std::max(units.Y(row.cy), edit->sizeHint().height()));
    edit->setValidator(new QIntValidator(0, 1 << 20, edit));
    return edit;
}

int IntOr(const QLineEdit* edit, int fallback)
{
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

CSPDisplayFrame* CSPGraphCopyPrintSelectDlg::DisplayOf(const CSPGraph& graph)
{
    return dynamic_cast<CSPDisplayFrame*>(graph.GetDisplay());
}

CSPGraphCopyPrintSelectDlg::CSPGraphCopyPrintSelectDlg(CSPGraph& graph, QWidget* parent)
    : QDialog(parent)
    , m_graph(graph)
{
    setObjectName(QStringLiteral("copy print"));
    setWindowTitle(QStringLiteral("Copy/Print"));
    {
        std::lock_guard lock(GetPrintSetupLock());
        const SPrintSetup& setup = *GetPrintSetup();
        m_nCommand = std::clamp(setup.options[kCopyPrintCommandOption], 0, 2);
        m_nArea = std::clamp(setup.options[kCopyPrintAreaOption], 0, 1);
        m_nColorMode = std::clamp(setup.options[kCopyPrintColorOption], 0, 1);
    }
    // The application's sans-serif family, as fontconfig resolves it, at 8 points.
    QFont font(QStringLiteral("sans-serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    setFont(font);
    const CDialogUnits units(font);

    auto* commandBox = MakeGroup(this, kCommandGroup, units);
    m_commands = AddRadios(commandBox, kCommandRadios, units);
    Fit(commandBox, kCommandGroup, units);
    auto* areaBox = MakeGroup(this, kAreaGroup, units);
    m_areas = AddRadios(areaBox, kAreaRadios, units);
    Fit(areaBox, kAreaGroup, units);
    auto* colorsBox = MakeGroup(this, kColorsGroup, units);
    m_colors = AddRadios(colorsBox, kColorRadios, units);
    Fit(colorsBox, kColorsGroup, units);

    // The numbers right-aligned in the group, their labels at its left, the check box below.
    auto* dimensionsBox = MakeGroup(this, kDimensionsGroup, units);
    auto* widthLabel
        = Fit(new QLabel(QString::fromLatin1(kWidthLabel.text), dimensionsBox), kWidthLabel, units);
    auto* heightLabel
        = Fit(new QLabel(QString::fromLatin1(kHeightLabel.text), dimensionsBox), kHeightLabel, units);
    m_width = MakeNumberEdit(dimensionsBox, kWidthEdit, units);
    m_height = MakeNumberEdit(dimensionsBox, kHeightEdit, units);
    widthLabel->setBuddy(m_width);
    heightLabel->setBuddy(m_height);
    m_keepAspect
        = Fit(new QCheckBox(QString::fromLatin1(kKeepAspect.text), dimensionsBox), kKeepAspect, units);
    auto* numbers = new QGridLayout;
    numbers->setHorizontalSpacing(units.X(kColumnGap));
    numbers->setVerticalSpacing(units.Y(kEditRowGap));
    numbers->setColumnStretch(0, 1);
    numbers->addWidget(widthLabel, 0, 0);
    numbers->addWidget(m_width, 0, 1);
    numbers->addWidget(heightLabel, 1, 0);
    numbers->addWidget(m_height, 1, 1);
    numbers->addWidget(m_keepAspect, 2, 0, 1, 2);
    auto* dimensions = static_cast<QVBoxLayout*>(dimensionsBox->layout());
    dimensions->addLayout(numbers);
    dimensions->addStretch(1);
    Fit(dimensionsBox, kDimensionsGroup, units);

    auto* ok = Fit(new QPushButton(QString::fromLatin1(kOk.text), this), kOk, units);
    auto* preview = Fit(new QPushButton(QString::fromLatin1(kPreview.text), this), kPreview, units);
    auto* cancel = Fit(new QPushButton(QString::fromLatin1(kCancel.text), this), kCancel, units);

    auto* left = new QVBoxLayout;
    left->setSpacing(units.Y(kGroupGap));
    left->addWidget(commandBox);
    left->addWidget(areaBox);
    left->addWidget(colorsBox);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    right->addWidget(dimensionsBox);
    right->addStretch(1);
    right->addWidget(preview, 0, Qt::AlignHCenter);
    right->addStretch(1);
    right->addLayout(buttons);
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(
        units.X(kMarginX), units.Y(kMarginTop), units.X(kMarginX), units.Y(kMarginBottom));
    columns->setSpacing(units.X(kColumnGap));
    columns->addLayout(left);
    columns->addLayout(right);
    setFixedSize(columns->sizeHint().expandedTo(units.Size(kDialogWidth, kDialogHeight)));
    ok->setDefault(true);

    m_commands->button(m_nCommand)->setChecked(true);
    m_areas->button(m_nArea)->setChecked(true);
    m_colors->button(m_nColorMode)->setChecked(true);
    m_keepAspect->setChecked(true);
    SetArea(m_nArea);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(preview, &QPushButton::clicked, this, [this] { OnPreview(); });
    connect(m_areas->button(kAreaGraph), &QRadioButton::clicked, this, [this] { OnAreaGraph(); });
    connect(m_areas->button(kAreaDisplay), &QRadioButton::clicked, this, [this] { OnAreaDisplay(); });
    connect(m_commands, &QButtonGroup::idClicked, this, [this] { DoDataExchange(); });
    connect(m_colors, &QButtonGroup::idClicked, this, [this] { DoDataExchange(); });
    connect(m_keepAspect, &QCheckBox::toggled, this, [this] { DoDataExchange(); });
    // Every change of a number is exchanged at once.
    connect(m_width, &QLineEdit::textChanged, this, [this] { DoDataExchange(); });
    connect(m_height, &QLineEdit::textChanged, this, [this] { DoDataExchange(); });
}

CSPGraphCopyPrintSelectDlg::~CSPGraphCopyPrintSelectDlg()
{
    // The preview gives the dialog back while the dialog is whole.
    delete m_preview.data();
}

void CSPGraphCopyPrintSelectDlg::SetArea(int area)
{
    QSize size(kMissingAreaSize, kMissingAreaSize);
    if (area == kAreaGraph) {
        size = m_graph.size();
    } else if (CSPDisplayFrame* display = DisplayOf(m_graph)) {
        size = display->GetClientRect().size();
    }
    m_nArea = area;
    m_nWidth = size.width();
    m_nHeight = size.height();
    m_fAspectRatio = m_nHeight > 0 ? static_cast<float>(m_nWidth) / static_cast<float>(m_nHeight) : 0.0f;
    WriteNumbers();
}

void CSPGraphCopyPrintSelectDlg::WriteNumbers()
{
    m_bWriting = true;
    m_width->setText(QString::number(m_nWidth));
    m_height->setText(QString::number(m_nHeight));
    m_bWriting = false;
}

void CSPGraphCopyPrintSelectDlg::DoDataExchange()
{
    // The numbers written here change the edits again; that change is this exchange's own.
    if (m_bWriting)
        return;
    m_nCommand = m_commands->checkedId();
    m_nArea = m_areas->checkedId();
    m_nColorMode = m_colors->checkedId();
    m_bKeepAspect = m_keepAspect->isChecked();
    int width = IntOr(m_width, m_nWidth);
    int height = IntOr(m_height, m_nHeight);
    if (m_bKeepAspect) {
        if (m_fAspectRatio == 0 && m_nHeight > 0)
            m_fAspectRatio = static_cast<float>(m_nWidth) / static_cast<float>(m_nHeight);
        if (m_fAspectRatio > 0) {
            m_bWriting = true;
            if (width != m_nWidth) {
                height = static_cast<int>(std::lround(width / m_fAspectRatio));
                m_height->setText(QString::number(height));
            } else if (height != m_nHeight) {
                width = static_cast<int>(std::lround(height * m_fAspectRatio));
                m_width->setText(QString::number(width));
            }
            m_bWriting = false;
        }
    } else {
        m_fAspectRatio = 0;
    }
    m_nWidth = width;
    m_nHeight = height;
}

void CSPGraphCopyPrintSelectDlg::OnAreaGraph()
{
    DoDataExchange();
    SetArea(kAreaGraph);
}

void CSPGraphCopyPrintSelectDlg::OnAreaDisplay()
{
    DoDataExchange();
    SetArea(kAreaDisplay);
}

void CSPGraphCopyPrintSelectDlg::OnPreview()
{
    DoDataExchange();
    if (m_preview || m_nWidth <= 0 || m_nHeight <= 0)
        return;
    std::unique_ptr<CGdiMetafile> metafile;
    if (m_nArea == kAreaGraph) {
        metafile = m_graph.CreateMetafile(m_nColorMode, 0, 0, m_graph.width(), m_graph.height());
    } else if (CSPDisplayFrame* display = DisplayOf(m_graph)) {
        metafile = display->CreateMetafile(m_nColorMode);
    }
    m_preview = new CSPGraphPreviewWnd(std::move(metafile), m_nWidth, m_nHeight, this);
}

void CSPGraphCopyPrintSelectDlg::accept()
{
    DoDataExchange();
    {
        std::lock_guard lock(GetPrintSetupLock());
        SPrintSetup& setup = *GetPrintSetup();
        setup.options[kCopyPrintCommandOption] = m_nCommand;
        setup.options[kCopyPrintAreaOption] = m_nArea;
        setup.options[kCopyPrintColorOption] = m_nColorMode;
    }
    QDialog::accept();
}

} // namespace qor
