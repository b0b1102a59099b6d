// The button family: states to and from the bound variable, radio groups and click events.
#include "zelgraph/dialog/controls/SPButton.h"

#include <algorithm>

#include "base/number/SimpleEval.h"
#include "base/shell/ShellMessages.h"
#include "platform/WideFormat.h"

namespace qor {

// The type is set here and nowhere else; Put, Get and the radio search all branch on it.
CSPButton::CSPButton(CCtrlHost& host, std::wstring variable, EButtonType type)
    : CSPCtrl(host, std::move(variable))
    , m_nType(type)
{
}

int CSPButton::Put()
{
    if (!IsBound())
        return 0;
    std::wstring text;
    ReadVariable(text);
    switch (m_nType) {
    case EButtonType::Push:
    case EButtonType::DefaultPush:
        // The flag is remembered because Get writes it back. A click does not change it, so Get
        // returns the state last read by Put.
        m_bPressed = text == L"1";
        ShowPressed(m_bPressed);
        break;
    case EButtonType::CheckBox:
    case EButtonType::ThreeState:
        // The whole text is compared before its first character is turned into a number, so "01"
        // or an empty text leaves the box as it is.
        if (text == L"0" || text == L"1" || (m_nType == EButtonType::ThreeState && text == L"2"))
            SetCheck(text[0] - L'0');
        break;
    case EButtonType::Radio: {
        int n = 0;
        // Text that does not evaluate counts as 0 and so checks the first radio.
        if (!EvaluateInteger(text, n))
            n = 0;
        const std::vector<CSPButton*> run = RadioRun();
        // In a run of three, n = 1 sets the states 0, 1, 0. A negative n is ruled out before the
        // cast to an unsigned type; like an n past the end, it unchecks the whole run.
        for (std::size_t i = 0; i < run.size(); ++i)
            run[i]->SetCheck(n >= 0 && static_cast<std::size_t>(n) == i ? 1 : 0);
        break;
    }
    default:
        break;
    }
    return 0;
}

int CSPButton::Get()
{
    if (!IsBound())
        return 0;
    switch (m_nType) {
    case EButtonType::Push:
    case EButtonType::DefaultPush:
        WriteVariable(DecimalW(m_bPressed ? 1 : 0));
        break;
    case EButtonType::CheckBox:
    case EButtonType::ThreeState:
        WriteVariable(DecimalW(GetCheck()));
        break;
    case EButtonType::Radio: {
        const std::vector<CSPButton*> run = RadioRun();
        // With nothing checked the index stops at the run's length, 3 for three radios. Put reads
        // that 3 back as no radio checked, so the value survives a round trip.
        std::size_t index = 0;
        while (index < run.size() && run[index]->GetCheck() != 1)
            ++index;
        WriteVariable(DecimalW(static_cast<long long>(index)));
        break;
    }
    default:
        break;
    }
    return 0;
}

std::vector<CSPCtrl*> CSPButton::SiblingsInOrder()
{
    std::vector<CSPCtrl*> controls;
    QWidget* parent = GetWnd()->parentWidget();
    if (!parent) {
        controls.push_back(this);
        return controls;
    }
    for (QObject* child : parent->children())
        if (auto* control = dynamic_cast<CSPCtrl*>(child))
            controls.push_back(control);
    // Qt reorders a parent's children when a widget is raised or lowered, and group boxes are
    // lowered when made, so the child list itself does not give the creation order.
    std::sort(controls.begin(), controls.end(),
        [](const CSPCtrl* a, const CSPCtrl* b) { return a->GetCreationIndex() < b->GetCreationIndex(); });
    return controls;
}

namespace {
CSPButton* AsRadio(CSPCtrl* control)
{
    auto* button = dynamic_cast<CSPButton*>(control);
    return button && button->GetType() == EButtonType::Radio ? button : nullptr;
}

// Told by the id, not the class: a static that is an item of its own is also a CSPStatic, but it
// ends a radio run where a label is skipped.
bool IsLabel(CSPCtrl* control)
{
    return control->GetControlId() >= kDialogLabelControlBase;
}
} // namespace

// For radio A with a variable, radio B, a label, radio C and an edit, the run of A is A, B, C.
// This radio is added before the loop, so its own variable does not end the run.
std::vector<CSPButton*> CSPButton::RadioRun()
{
    std::vector<CSPButton*> run;
    if (m_nType != EButtonType::Radio)
        return run;
    const std::vector<CSPCtrl*> controls = SiblingsInOrder();
    auto it = std::find(controls.begin(), controls.end(), static_cast<CSPCtrl*>(this));
    if (it == controls.end())
        return run;
    run.push_back(this);
    for (++it; it != controls.end(); ++it) {
        if (IsLabel(*it))
            continue;
        CSPButton* radio = AsRadio(*it);
        if (!radio || radio->StartsRadioGroup())
            break;
        run.push_back(radio);
    }
    return run;
}

CSPButton* CSPButton::RadioGroupStart()
{
    if (m_nType != EButtonType::Radio)
        return nullptr;
    const std::vector<CSPCtrl*> controls = SiblingsInOrder();
    auto it = std::find(controls.begin(), controls.end(), static_cast<CSPCtrl*>(this));
    if (it == controls.end())
        return nullptr;
    // A reverse iterator refers to the element before its base, so it + 1 makes the walk begin at
    // this radio itself; a radio with a variable finds itself. Controls that are not radios are
    // passed over.
    for (auto back = std::make_reverse_iterator(it + 1); back != controls.rend(); ++back) {
        CSPButton* radio = AsRadio(*back);
        if (radio && radio->StartsRadioGroup())
            return radio;
    }
    return nullptr;
}

void CSPButton::OnRadioClicked()
{
    CSPButton* first = RadioGroupStart();
    if (first)
        for (CSPButton* radio : first->RadioRun())
            if (radio != this)
                radio->SetCheck(0);
    // With Qt's exclusivity off, clicking a checked radio toggles it off, and this checks it
    // again. The event goes out last, so the host finds the group in its final state. Without a
    // group start the radio reports its own id.
    SetCheck(1);
    Host().OnControlEvent(UWM_SHELL_COMMAND, (first ? first : this)->GetControlId(), nullptr);
}

// ---- the widgets ----------------------------------------------------------------------------

CSPPushButton::CSPPushButton(QWidget* parent, CCtrlHost& host, std::wstring variable, bool isDefault)
    : CSPCtrlWindow(
        parent, host, std::move(variable), isDefault ? EButtonType::DefaultPush : EButtonType::Push)
{
    setDefault(isDefault);
    // Inside a QDialog, push buttons are auto-default by Qt's own choice, and the default would
    // then follow the focus.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked,
        [this] { Host().OnControlEvent(UWM_SHELL_COMMAND, GetControlId(), nullptr); });
}

// A null bitmap brings the text back. The caption is saved only on the change from text to bitmap:
// with "OK" saved by the first bitmap, a second one must not overwrite it with the text that is
// empty by then.
bool CSPPushButton::SetBitmap(const QPixmap& bitmap, const QString& toolTip)
{
    if (bitmap.isNull()) {
        if (m_bBitmapShown)
            setText(m_caption);
        m_bBitmapShown = false;
        setIcon(QIcon());
    } else {
        if (!m_bBitmapShown)
            m_caption = text();
        m_bBitmapShown = true;
        setText(QString());
        setIcon(QIcon(bitmap));
        // Without this Qt would shrink a larger bitmap to the style's icon size.
        setIconSize(bitmap.size());
    }
    setToolTip(toolTip);
    return true;
}

CSPCheckBox::CSPCheckBox(
    QWidget* parent, CCtrlHost& host, std::wstring variable, bool threeStates, bool textLeft)
    : CSPCtrlWindow(
        parent, host, std::move(variable), threeStates ? EButtonType::ThreeState : EButtonType::CheckBox)
{
    setTristate(threeStates);
    // The box at the right with its text before it.
    if (textLeft)
        setLayoutDirection(Qt::RightToLeft);
    // Qt emits clicked for user clicks but not for setCheckState, so a state set by Put sends no
    // UPDATE.
    connect(this, &QCheckBox::clicked,
        [this] { Host().OnControlEvent(UWM_SHELL_UPDATE, GetControlId(), nullptr); });
}

int CSPCheckBox::GetCheck() const
{
    switch (checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

void CSPCheckBox::SetCheck(int state)
{
    // Qt turns a box tristate when it is set partially checked, so 2 may only be passed for three
    // states; Put and nextCheckState both test the type first.
    setCheckState(state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

// Qt's own cycle goes from unchecked to partially checked first. Here three states run 0, 1, 2, 0
// and two states 0, 1, 0.
void CSPCheckBox::nextCheckState()
{
    const int state = GetCheck();
    SetCheck(state == 0 ? 1 : state == 1 && GetType() == EButtonType::ThreeState ? 2 : 0);
}

CSPRadioButton::CSPRadioButton(QWidget* parent, CCtrlHost& host, std::wstring variable)
    : CSPCtrlWindow(parent, host, std::move(variable), EButtonType::Radio)
{
    // The dialog's radios share one parent, and Qt would treat them all as a single exclusive
    // group, so a click in one group would uncheck another.
    setAutoExclusive(false);
    connect(this, &QRadioButton::clicked, [this] { OnRadioClicked(); });
}

CSPGroupBox::CSPGroupBox(QWidget* parent, CCtrlHost& host)
    : CSPCtrlWindow(parent, host, std::wstring(), EButtonType::GroupBox)
{
}

} // namespace qor
