#include "zelgraph/window/SPGraphCopyPrintDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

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

// The dialog's template, in dialog units of its 8-point font.
constexpr int kDialogWidth = 160;
constexpr int kDialogHeight = 135;
// Controls whose size the template leaves to their text are this high.
constexpr int kTextHeight = 10;

struct SControlRow {
    const char* name;
    const char* text;
    int x, y, cx, cy; // cx 0: the width of the text
};

// Group boxes first, so that the controls lie above them.
constexpr SControlRow kGroups[] = {
    { "command group", "Command", 7, 5, 53, 45 },
    { "area group", "Area", 7, 52, 54, 35 },
    { "colors group", "Colors", 7, 90, 54, 35 },
    { "dimensions group", "Dimensions", 65, 5, 88, 59 },
};
// Radio buttons by group: the first of a group has the number 0.
constexpr SControlRow kCommandRadios[] = {
    { "copy", "&Copy", 12, 15, 0, 0 },
    { "print", "&Print", 12, 25, 0, 0 },
    { "save", "&Save", 12, 35, 0, 0 },
};
constexpr SControlRow kAreaRadios[] = {
    { "area graph", "&Graph", 12, 62, 0, 0 },
    { "area display", "&Display", 12, 73, 0, 0 },
};
constexpr SControlRow kColorRadios[] = {
    { "as is", "&As Is", 12, 100, 0, 0 },
    { "for printer", "&For Printer", 12, 110, 0, 0 },
};
constexpr SControlRow kWidthLabel { "width label", "&Width (pixels)", 72, 18, 0, 0 };
constexpr SControlRow kHeightLabel { "height label", "&Height (pixels)", 72, 33, 0, 0 };
constexpr SControlRow kWidthEdit { "width", "", 120, 16, 29, 12 };
constexpr SControlRow kHeightEdit { "height", "", 120, 32, 29, 12 };
constexpr SControlRow kKeepAspect { "keep aspect", "&Maintain aspect ratio", 70, 48, 0, 0 };
constexpr SControlRow kOk { "ok", "&OK", 69, 111, 40, 14 };
constexpr SControlRow kPreview { "preview", "Pre&view...", 86, 81, 50, 14 };
constexpr SControlRow kCancel { "cancel", "&Cancel", 115, 111, 37, 14 };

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

private:
    int m_cx;
    int m_cy;
};

template <class T> T* Place(T* control, const SControlRow& row, const CDialogUnits& units)
{
    control->setObjectName(QString::fromLatin1(row.name));
    const int width = row.cx ? units.X(row.cx) : control->sizeHint().width();
    const int height
        = row.cy ? units.Y(row.cy) : std::max(units.Y(kTextHeight), control->sizeHint().height());
    control->setGeometry(units.X(row.x), units.Y(row.y), width, height);
    return control;
}

template <std::size_t N>
QButtonGroup* MakeRadioGroup(QWidget* dialog, const SControlRow (&rows)[N], const CDialogUnits& units)
{
    auto* group = new QButtonGroup(dialog);
    for (std::size_t i = 0; i < N; ++i)
        group->addButton(Place(new QRadioButton(QString::fromLatin1(rows[i].text), dialog), rows[i], units),
            static_cast<int>(i));
    return group;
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
    setFixedSize(units.X(kDialogWidth), units.Y(kDialogHeight));

    for (const SControlRow& row : kGroups)
        Place(new QGroupBox(QString::fromLatin1(row.text), this), row, units);
    m_commands = MakeRadioGroup(this, kCommandRadios, units);
    m_areas = MakeRadioGroup(this, kAreaRadios, units);
    m_colors = MakeRadioGroup(this, kColorRadios, units);
    auto* widthLabel = Place(new QLabel(QString::fromLatin1(kWidthLabel.text), this), kWidthLabel, units);
    auto* heightLabel = Place(new QLabel(QString::fromLatin1(kHeightLabel.text), this), kHeightLabel, units);
    m_width = Place(new QLineEdit(this), kWidthEdit, units);
    m_height = Place(new QLineEdit(this), kHeightEdit, units);
    m_width->setValidator(new QIntValidator(0, 1 << 20, m_width));
    m_height->setValidator(new QIntValidator(0, 1 << 20, m_height));
    widthLabel->setBuddy(m_width);
    heightLabel->setBuddy(m_height);
    m_keepAspect = Place(new QCheckBox(QString::fromLatin1(kKeepAspect.text), this), kKeepAspect, units);
    auto* ok = Place(new QPushButton(QString::fromLatin1(kOk.text), this), kOk, units);
    auto* preview = Place(new QPushButton(QString::fromLatin1(kPreview.text), this), kPreview, units);
    auto* cancel = Place(new QPushButton(QString::fromLatin1(kCancel.text), this), kCancel, units);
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
