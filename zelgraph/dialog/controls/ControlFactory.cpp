// The controls of the item kinds, made from their definitions with the options each kind
// reads.
#include "zelgraph/dialog/controls/ControlFactory.h"

#include "runtime/display/DialogItemInfo.h"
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

std::wstring NameOf(const std::optional<std::wstring>& name)
{
    return name ? *name : std::wstring();
}

QString TextOf(const SDialogItemInfo& info)
{
    return info.m_pszText ? QString::fromStdWString(*info.m_pszText) : QString();
}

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

CSPCtrl* MakeControl(const SDialogItemInfo& info, QWidget* parent, CCtrlHost& host)
{
    const std::uint32_t options = info.m_options;
    const std::wstring variable = NameOf(info.m_pVariable);
    const std::wstring source = NameOf(info.m_pSource);
    switch (info.m_nKind) {
    case DIALOGITEM_STATIC: {
        const Qt::Alignment alignment = (info.m_placement & DIALOGPLACE_CENTER) ? Qt::AlignHCenter
            : (info.m_placement & DIALOGPLACE_RIGHT)                            ? Qt::AlignRight
                                                                                : Qt::AlignLeft;
        auto* control = new CSPStatic(parent, host, variable, GetDialogItemFlags(info), alignment);
        control->SetText(NameOf(info.m_pszText));
        return control;
    }
    case DIALOGITEM_BUTTON: {
        auto* control = new CSPPushButton(parent, host, variable, (options & DIALOGOPT_DEFAULT_BUTTON) != 0);
        control->setText(TextOf(info));
        return control;
    }
    case DIALOGITEM_CHECKBOX: {
        auto* control = new CSPCheckBox(
            parent, host, variable, (options & DIALOGOPT_THREE_STATE) != 0, !IsLabelRight(info.m_placement));
        control->setText(TextOf(info));
        return control;
    }
    case DIALOGITEM_EDIT:
        return new CSPEdit(parent, host, variable, source, GetDialogItemFlags(info), info.m_nNumber,
            (options & DIALOGOPT_MULTILINE) != 0, (options & DIALOGOPT_PASSWORD) != 0);
    case DIALOGITEM_SLIDER:
        return new CSPSliderCtrl(parent, host, variable, source, (options & DIALOGOPT_VERTICAL) != 0,
            TickSide(options), (options & DIALOGOPT_SELECTION_RANGE) != 0);
    case DIALOGITEM_PROGRESS:
        return new CSPProgressCtrl(parent, host, variable, source, (options & DIALOGOPT_VERTICAL) != 0);
    case DIALOGITEM_SPIN:
        return new CSPSpinButtonCtrl(parent, host, variable, source, (options & DIALOGOPT_HORIZONTAL) != 0);
    case DIALOGITEM_GROUPBOX: {
        auto* control = new CSPGroupBox(parent, host);
        control->setTitle(TextOf(info));
        // Below the controls it encloses, so that it never takes their clicks.
        control->lower();
        return control;
    }
    case DIALOGITEM_RADIOBUTTON: {
        auto* control = new CSPRadioButton(parent, host, variable);
        // Only the first radio of a group is a tab stop.
        if (variable.empty())
            control->setFocusPolicy(Qt::ClickFocus);
        return control;
    }
    case DIALOGITEM_LISTVIEW:
        return new CSPListCtrl(
            parent, host, variable, source, GetDialogItemFlags(info), GetDialogItemStyle(info) & 0xFFFF);
    case DIALOGITEM_TREEVIEW:
        // The file item is the definition's source; the item's text is its label.
        return new CSPTreeCtrl(parent, host, variable, source, GetDialogItemFlags(info));
    case DIALOGITEM_LISTBOX:
        return new CSPListBox(parent, host, variable, source,
            (options & DIALOGOPT_TABLE_SOURCE) ? EListSource::Table : EListSource::Variable,
            (options & DIALOGOPT_EXTENDED) != 0);
    case DIALOGITEM_COMBOBOX:
        return new CSPComboBox(parent, host, variable, source,
            (options & DIALOGOPT_TABLE_SOURCE) ? EListSource::Table : EListSource::Variable, info.m_delimiter,
            (options & DIALOGOPT_EDITABLE) != 0);
    default:
        return nullptr;
    }
}

} // namespace

CSPCtrl* CreateControl(const SDialogItemInfo& info, QWidget* parent, CCtrlHost& host)
{
    CSPCtrl* control = MakeControl(info, parent, host);
    if (control)
        control->GetWnd()->setObjectName(QString::number(info.m_nId + kDialogItemControlBase));
    return control;
}

CSPCtrl* CreateControlLabel(const SDialogItemInfo& info, QWidget* parent, CCtrlHost& host)
{
    const SDialogKindTraits* traits = GetDialogKindTraits(info.m_nKind);
    if (!traits || !traits->hasLabel || !info.m_pszText || info.m_pszText->empty())
        return nullptr;
    auto* label = new CSPStatic(parent, host, std::wstring(), 0, Qt::AlignLeft);
    label->SetText(*info.m_pszText);
    label->GetWnd()->setObjectName(QString::number(info.m_nId + kDialogLabelControlBase));
    return label;
}

} // namespace qor
