// The controls of the item kinds, made from their definitions with the options each kind
// reads: one maker per kind, registered with the kind's row.
#include "zelgraph/dialog/controls/ControlFactory.h"

#include "runtime/display/DialogItemInfo.h"
#include "runtime/display/DialogItemKinds.h"
#include "zelgraph/dialog/controls/SPButton.h"
#include "zelgraph/dialog/controls/SPComboBox.h"
#include "zelgraph/dialog/controls/SPListBox.h"
#include "zelgraph/dialog/controls/SPProgressCtrl.h"
#include "zelgraph/dialog/controls/SPSliderCtrl.h"
#include "zelgraph/dialog/controls/SPSpinButtonCtrl.h"
#include "zelgraph/dialog/controls/SPStatic.h"
#include "zelgraph/dialog/edit/SPEdit.h"
#include "zelgraph/dialog/list/SPListCtrl.h"
#include "zelgraph/dialog/tree/SPTreeCtrl.h"

namespace qor {

namespace {

// An absent name becomes an empty string, so the makers can pass it on without a test of their
// own. MakeStatic sends the item's text through here too, since its SetText takes a wide string.
std::wstring NameOf(const std::optional<std::wstring>& name)
{
    return name ? *name : std::wstring();
}

// The caption in Qt's string type for the button family. An item without text gives a null
// QString, which Qt shows as an empty caption.
QString TextOf(const SDialogItemInfo& info)
{
    return info.m_pszText ? QString::fromStdWString(*info.m_pszText) : QString();
}

// The masked value is compared unshifted, so the cases match only while the tick bits are the
// lowest ones of the options. Masked bits of 3 give Above, 2 gives Below and 0 gives None.
ESliderTicks TickSide(std::uint32_t options)
{
    switch (options & DIALOGOPT_TICKS_MASK) {
    case 1:
    case 3: // "Both" shows the ticks above, as "Above" does
        return ESliderTicks::Above;
    case 2:
        return ESliderTicks::Below;
    default:
        return ESliderTicks::None;
    }
}

// ---- the makers, one per kind ----------------------------------------------------------------

CSPCtrl* MakeStatic(const SDialogItemInfo& info, QWidget* parent, CCtrlHost& host)
{
    // Centring is tested first, so an item with both placement bits set is centred; with neither
    // bit it is left aligned.
    const Qt::Alignment alignment = (info.m_placement & DIALOGPLACE_CENTER) ? Qt::AlignHCenter
        : (info.m_placement & DIALOGPLACE_RIGHT)                            ? Qt::AlignRight
                                                                            : Qt::AlignLeft;
    auto* control
        = new CSPStatic(parent, host, NameOf(info.m_pVariable), GetDialogItemFlags(info), alignment);
    control->SetText(NameOf(info.m_pszText));
    return control;
}

CSPCtrl* MakeButton(const SDialogItemInfo& info, QWidget* parent, CCtrlHost& host)
{
    auto* control = new CSPPushButton(
        parent, host, NameOf(info.m_pVariable), (info.m_options & DIALOGOPT_DEFAULT_BUTTON) != 0);
    control->setText(TextOf(info));
    return control;
}

CSPCtrl* MakeCheckBox(const SDialogItemInfo& info, QWidget* parent, CCtrlHost& host)
{
    // The last argument asks for the text on the left of the box, hence the negation: a label
    // placed right passes false and leaves the box in front of its text.
    auto* control = new CSPCheckBox(parent, host, NameOf(info.m_pVariable),
        (info.m_options & DIALOGOPT_THREE_STATE) != 0, !IsLabelRight(info.m_placement));
    control->setText(TextOf(info));
    return control;
}

CSPCtrl* MakeEdit(const SDialogItemInfo& info, QWidget* parent, CCtrlHost& host)
{
    return new CSPEdit(parent, host, NameOf(info.m_pVariable), NameOf(info.m_pSource),
        GetDialogItemFlags(info), info.m_nNumber, (info.m_options & DIALOGOPT_MULTILINE) != 0,
        (info.m_options & DIALOGOPT_PASSWORD) != 0);
}

CSPCtrl* MakeSlider(const SDialogItemInfo& info, QWidget* parent, CCtrlHost& host)
{
    const std::uint32_t options = info.m_options;
    return new CSPSliderCtrl(parent, host, NameOf(info.m_pVariable), NameOf(info.m_pSource),
        (options & DIALOGOPT_VERTICAL) != 0, TickSide(options), (options & DIALOGOPT_SELECTION_RANGE) != 0);
}

CSPCtrl* MakeProgress(const SDialogItemInfo& info, QWidget* parent, CCtrlHost& host)
{
    return new CSPProgressCtrl(parent, host, NameOf(info.m_pVariable), NameOf(info.m_pSource),
        (info.m_options & DIALOGOPT_VERTICAL) != 0);
}

CSPCtrl* MakeSpin(const SDialogItemInfo& info, QWidget* parent, CCtrlHost& host)
{
    return new CSPSpinButtonCtrl(parent, host, NameOf(info.m_pVariable), NameOf(info.m_pSource),
        (info.m_options & DIALOGOPT_HORIZONTAL) != 0);
}

CSPCtrl* MakeGroupBox(const SDialogItemInfo& info, QWidget* parent, CCtrlHost& host)
{
    // No variable is passed, and Put and Get of the button family have no case for this type, so a
    // group box exchanges no value with the shell.
    auto* control = new CSPGroupBox(parent, host);
    control->setTitle(TextOf(info));
    // Below the controls it encloses, so that it never takes their clicks.
    control->lower();
    return control;
}

CSPCtrl* MakeRadioButton(const SDialogItemInfo& info, QWidget* parent, CCtrlHost& host)
{
    // Kept in a local because it serves twice: the control takes it as the mark of a radio that
    // starts a group, and the focus policy below depends on whether it is empty.
    const std::wstring variable = NameOf(info.m_pVariable);
    auto* control = new CSPRadioButton(parent, host, variable);
    // Only the first radio of a group is a tab stop.
    if (variable.empty())
        control->setFocusPolicy(Qt::ClickFocus);
    return control;
}

// Only the low 16 bits of the style reach the control, the half in which Win32 keeps the styles
// particular to a control class: 0x50010005 would arrive as 0x0005.
CSPCtrl* MakeListView(const SDialogItemInfo& info, QWidget* parent, CCtrlHost& host)
{
    return new CSPListCtrl(parent, host, NameOf(info.m_pVariable), NameOf(info.m_pSource),
        GetDialogItemFlags(info), GetDialogItemStyle(info) & 0xFFFF);
}

CSPCtrl* MakeTreeView(const SDialogItemInfo& info, QWidget* parent, CCtrlHost& host)
{
    // The file item is the definition's source; the item's text is its label.
    return new CSPTreeCtrl(
        parent, host, NameOf(info.m_pVariable), NameOf(info.m_pSource), GetDialogItemFlags(info));
}

// Tells the list box and the combo box how to read the name in m_pSource: as a table item when the
// option bit is set, otherwise as a shell variable.
EListSource ListSourceOf(const SDialogItemInfo& info)
{
    return (info.m_options & DIALOGOPT_TABLE_SOURCE) ? EListSource::Table : EListSource::Variable;
}

CSPCtrl* MakeListBox(const SDialogItemInfo& info, QWidget* parent, CCtrlHost& host)
{
    return new CSPListBox(parent, host, NameOf(info.m_pVariable), NameOf(info.m_pSource), ListSourceOf(info),
        (info.m_options & DIALOGOPT_EXTENDED) != 0);
}

CSPCtrl* MakeComboBox(const SDialogItemInfo& info, QWidget* parent, CCtrlHost& host)
{
    return new CSPComboBox(parent, host, NameOf(info.m_pVariable), NameOf(info.m_pSource), ListSourceOf(info),
        info.m_delimiter, (info.m_options & DIALOGOPT_EDITABLE) != 0);
}

struct SMakerRow {
    int kind;
    SDialogControlMaker maker;
};

// Registration hands out the addresses of the makers in these rows, so the table must have static
// storage; a table local to a function would leave dangling pointers behind. Each row names its
// kind, so the order is free. A kind left out gets no maker from here.
constexpr SMakerRow kMakers[] = {
    { DIALOGITEM_STATIC, { MakeStatic } },
    { DIALOGITEM_BUTTON, { MakeButton } },
    { DIALOGITEM_CHECKBOX, { MakeCheckBox } },
    { DIALOGITEM_EDIT, { MakeEdit } },
    { DIALOGITEM_COMBOBOX, { MakeComboBox } },
    { DIALOGITEM_LISTBOX, { MakeListBox } },
    { DIALOGITEM_SLIDER, { MakeSlider } },
    { DIALOGITEM_PROGRESS, { MakeProgress } },
    { DIALOGITEM_SPIN, { MakeSpin } },
    { DIALOGITEM_GROUPBOX, { MakeGroupBox } },
    { DIALOGITEM_RADIOBUTTON, { MakeRadioButton } },
    { DIALOGITEM_LISTVIEW, { MakeListView } },
    { DIALOGITEM_TREEVIEW, { MakeTreeView } },
};

// The lookup goes through DialogControlKinds, not straight to the registry, so that the makers are
// in place before the first one is asked for. A kind without a maker yields null, which
// CreateControl passes on to its caller.
CSPCtrl* MakeControl(const SDialogItemInfo& info, QWidget* parent, CCtrlHost& host)
{
    const SDialogControlMaker* maker = DialogControlKinds().GetMaker(info.m_nKind);
    return maker ? maker->make(info, parent, host) : nullptr;
}

} // namespace

bool RegisterDialogControls(CDialogItemKindRegistry& registry)
{
    bool added = true;
    // SetMaker stands to the left of && so that it is called for each row. With the operands
    // swapped, the first refusal would short-circuit the rest and leave later kinds without a
    // maker. One refusal is enough to make the result false.
    for (const SMakerRow& row : kMakers)
        added = registry.SetMaker(row.kind, &row.maker) && added;
    return added;
}

// The static's initialiser runs once, and C++ makes concurrent first callers wait for it, which is
// what lets any thread call this. The result is dropped because false may just mean that the
// makers were registered earlier.
const CDialogItemKindRegistry& DialogControlKinds()
{
    // Before the first control; a second registration (the start-up's) changes nothing.
    static const bool registered = RegisterDialogControls(DialogItemKindRegistry());
    (void)registered;
    return DialogItemKindRegistry();
}

// The object name carries the control id: item 5 becomes "1005" and its label "2005". The radio
// code takes ids from the label base upward for labels, so item ids have to stay below the
// distance between the two bases; item 1000 would get control id 2000 and count as a label.
CSPCtrl* CreateControl(const SDialogItemInfo& info, QWidget* parent, CCtrlHost& host)
{
    CSPCtrl* control = MakeControl(info, parent, host);
    if (control)
        control->GetWnd()->setObjectName(QString::number(info.m_nId + kDialogItemControlBase));
    return control;
}

CSPCtrl* CreateControlLabel(const SDialogItemInfo& info, QWidget* parent, CCtrlHost& host)
{
    // The traits are tested before they are read, as a kind may have none. An empty text counts
    // like a missing one, so no blank static is made.
    const SDialogKindTraits* traits = GetDialogKindTraits(info.m_nKind);
    if (!traits || !traits->hasLabel || !info.m_pszText || info.m_pszText->empty())
        return nullptr;
    // The empty variable name and zero flags keep the label unbound, whatever variable the item
    // itself has.
    auto* label = new CSPStatic(parent, host, std::wstring(), 0, Qt::AlignLeft);
    label->SetText(*info.m_pszText);
    label->GetWnd()->setObjectName(QString::number(info.m_nId + kDialogLabelControlBase));
    return label;
}

} // namespace qor
