// The controls made from item definitions: their classes, ids, texts and the options they read.
#include <gtest/gtest.h>

#include "runtime/display/DialogItemInfo.h"
#include "tests/zelgraph/FakeCtrlHost.h"
#include "zelgraph/dialog/controls/ControlFactory.h"
#include "zelgraph/dialog/controls/SPButton.h"
#include "zelgraph/dialog/controls/SPComboBox.h"
#include "zelgraph/dialog/controls/SPListBox.h"
#include "zelgraph/dialog/controls/SPProgressCtrl.h"
#include "zelgraph/dialog/controls/SPSliderCtrl.h"
#include "zelgraph/dialog/controls/SPSpinButtonCtrl.h"
#include "zelgraph/dialog/controls/SPStatic.h"
#include "zelgraph/dialog/tree/SPTreeCtrl.h"

namespace qor {
namespace {

using test::CFakeCtrlHost;

// Gives each item the same variable "V" and source "R", so a test can tell from a control which of
// the two it took. A null text leaves m_pszText as SDialogItemInfo constructs it, which is how the
// tests ask for an item without a text of its own.
SDialogItemInfo Item(
    int kind, int id, const wchar_t* text, std::uint32_t options = 0, std::uint32_t placement = 0)
{
    SDialogItemInfo info;
    info.m_nKind = kind;
    info.m_nId = id;
    if (text)
        info.m_pszText = text;
    info.m_pVariable = L"V";
    info.m_pSource = L"R";
    info.m_options = options;
    info.m_placement = placement;
    return info;
}

// Runs each row through both factory functions and looks at the returned pointers, not at controls
// found by name. That is why ids 9 and 10 can appear twice in the table although object names are
// built from ids. A row naming "QWidget" checks little about the class, since inherits() accepts a
// base class and each widget derives from that one.
TEST(ControlFactoryTest, EachKindGetsItsControlNamedByItsId)
{
    QWidget dialog;
    CFakeCtrlHost host;
    const struct {
        SDialogItemInfo info;
        const char* className; // the Qt class the control's widget derives from
        // Several kinds share an ordinal: push button, check box, group box and radio button are
        // DIALOGCLASS_BUTTON, while slider and spin are DIALOGCLASS_OTHER.
        int classOrdinal;
        // Whether CreateControlLabel makes a separate label for the item. A radio button gets one,
        // a check box does not.
        bool label;
    } cases[] = {
        { Item(DIALOGITEM_STATIC, 1, L"Text"), "QWidget", DIALOGCLASS_STATIC, false },
        { Item(DIALOGITEM_BUTTON, 2, L"Go"), "QPushButton", DIALOGCLASS_BUTTON, false },
        { Item(DIALOGITEM_CHECKBOX, 3, L"Loud"), "QCheckBox", DIALOGCLASS_BUTTON, false },
        { Item(DIALOGITEM_SLIDER, 4, L"Level"), "QSlider", DIALOGCLASS_OTHER, true },
        { Item(DIALOGITEM_PROGRESS, 5, L"P"), "QProgressBar", DIALOGCLASS_PROGRESS, true },
        { Item(DIALOGITEM_SPIN, 6, L"S"), "QWidget", DIALOGCLASS_OTHER, true },
        { Item(DIALOGITEM_GROUPBOX, 7, L"Group"), "QGroupBox", DIALOGCLASS_BUTTON, false },
        { Item(DIALOGITEM_RADIOBUTTON, 8, L"A"), "QRadioButton", DIALOGCLASS_BUTTON, true },
        { Item(DIALOGITEM_EDIT, 10, L"Name"), "QWidget", DIALOGCLASS_EDIT, true },
        { Item(DIALOGITEM_TREEVIEW, 9, L"Books"), "QTreeWidget", DIALOGCLASS_TREEVIEW, true },
        { Item(DIALOGITEM_COMBOBOX, 9, L"Pick"), "QComboBox", DIALOGCLASS_COMBOBOX, true },
        { Item(DIALOGITEM_LISTBOX, 10, L"List"), "QListWidget", DIALOGCLASS_LISTBOX, true },
        { Item(DIALOGITEM_LISTVIEW, 11, L"L"), "QAbstractScrollArea", DIALOGCLASS_LISTVIEW, true },
    };
    for (const auto& c : cases) {
        CSPCtrl* control = CreateControl(c.info, &dialog, host);
        // Stops the test here, because the lines below dereference the control.
        ASSERT_NE(control, nullptr) << c.className;
        EXPECT_TRUE(control->GetWnd()->inherits(c.className)) << c.className;
        // The control is named 1000 + id and its label 2000 + id, so the slider with id 4 gives
        // "1004" and "2004" and the two never share a name.
        EXPECT_EQ(control->GetWnd()->objectName(), QString::number(1000 + c.info.m_nId));
        EXPECT_EQ(control->GetWnd()->parentWidget(), &dialog);
        EXPECT_EQ(control->GetClassOrdinal(), c.classOrdinal) << c.className;
        CSPCtrl* label = CreateControlLabel(c.info, &dialog, host);
        EXPECT_EQ(label != nullptr, c.label) << c.className;
        if (label) {
            EXPECT_EQ(label->GetWnd()->objectName(), QString::number(2000 + c.info.m_nId));
            // The cast is unchecked and relies on the factory making its labels as CSPStatic.
            EXPECT_EQ(static_cast<CSPStatic*>(label)->GetText(), *c.info.m_pszText);
            // The item names a variable, but that belongs to the control; its label stays unbound.
            EXPECT_FALSE(label->IsBound());
        }
    }
    // A slider does get a label in the table above, so the null here comes from the missing text,
    // not from the kind.
    EXPECT_EQ(CreateControlLabel(Item(DIALOGITEM_SLIDER, 30, nullptr), &dialog, host), nullptr);
}

// Each control is created from an item that differs in its options or placement, then cast to its
// concrete class. dynamic_cast gives null for a wrong class, so the assertion after each cast
// checks the type as well as guarding the pointer.
TEST(ControlFactoryTest, OptionsReachTheControls)
{
    QWidget dialog;
    CFakeCtrlHost host;
    auto* button = dynamic_cast<CSPPushButton*>(
        CreateControl(Item(DIALOGITEM_BUTTON, 1, L"OK", DIALOGOPT_DEFAULT_BUTTON), &dialog, host));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isDefault());
    EXPECT_EQ(button->text(), "OK");
    // No placement is given here, which puts the text before the box. The check box does this by
    // reversing its layout direction, and DIALOGPLACE_RIGHT gives the usual left-to-right order.
    auto* leftText
        = dynamic_cast<CSPCheckBox*>(CreateControl(Item(DIALOGITEM_CHECKBOX, 2, L"On"), &dialog, host));
    auto* rightText = dynamic_cast<CSPCheckBox*>(CreateControl(
        Item(DIALOGITEM_CHECKBOX, 3, L"On", DIALOGOPT_THREE_STATE, DIALOGPLACE_RIGHT), &dialog, host));
    ASSERT_TRUE(leftText && rightText);
    EXPECT_EQ(leftText->layoutDirection(), Qt::RightToLeft) << "the text before the box";
    EXPECT_EQ(rightText->layoutDirection(), Qt::LeftToRight);
    EXPECT_FALSE(leftText->isTristate());
    EXPECT_TRUE(rightText->isTristate());
    // The options word carries a plain 2 beside the two flags, and both flags must still be
    // recognised.
    auto* slider = dynamic_cast<CSPSliderCtrl*>(
        CreateControl(Item(DIALOGITEM_SLIDER, 4, nullptr, DIALOGOPT_VERTICAL | DIALOGOPT_SELECTION_RANGE | 2),
            &dialog, host));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->orientation(), Qt::Vertical);
    EXPECT_TRUE(slider->HasSelection());
    auto* bar = dynamic_cast<CSPProgressCtrl*>(
        CreateControl(Item(DIALOGITEM_PROGRESS, 5, nullptr, DIALOGOPT_VERTICAL), &dialog, host));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->orientation(), Qt::Vertical);
    EXPECT_EQ(bar->maximum(), 10000);
    auto* radio = CreateControl(Item(DIALOGITEM_RADIOBUTTON, 6, L"A"), &dialog, host);
    SDialogItemInfo second = Item(DIALOGITEM_RADIOBUTTON, 7, L"B");
    // Without a variable the second radio button continues the group that the first one, bound to
    // "V", began. Only the first takes focus by Tab; the second takes it by a click.
    second.m_pVariable.reset();
    auto* next = CreateControl(second, &dialog, host);
    EXPECT_EQ(radio->GetWnd()->focusPolicy(), Qt::StrongFocus) << "the group's first radio is a tab stop";
    EXPECT_EQ(next->GetWnd()->focusPolicy(), Qt::ClickFocus);
    // A tree's document is its source (the text is its label); X, E and V are its modes.
    auto* tree = dynamic_cast<CSPTreeCtrl*>(
        CreateControl(Item(DIALOGITEM_TREEVIEW, 9, L"Books", DIALOGOPT_EXTENDED), &dialog, host));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetFileName(), L"R");
    // DIALOGOPT_EXTENDED is the only option passed, and with it the tree is in table mode as well
    // as in extended selection.
    EXPECT_TRUE(tree->IsTableMode());
    EXPECT_EQ(tree->selectionMode(), QAbstractItemView::ExtendedSelection);
    auto* centred = dynamic_cast<CSPStatic*>(CreateControl(
        Item(DIALOGITEM_STATIC, 8, L"T", 0, DIALOGPLACE_CENTER | DIALOGPLACE_RIGHT), &dialog, host));
    ASSERT_NE(centred, nullptr);
    EXPECT_EQ(centred->GetText(), L"T");
    EXPECT_EQ(centred->GetAlignment(), Qt::AlignHCenter) << "centring wins over the right";
    auto* right = dynamic_cast<CSPStatic*>(
        CreateControl(Item(DIALOGITEM_STATIC, 9, L"T", 0, DIALOGPLACE_RIGHT), &dialog, host));
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->GetAlignment(), Qt::AlignRight);
}

// Pairs a list or combo box without the option with one that has it, so a control that ignored its
// options would fail one half of the pair.
TEST(ControlFactoryTest, ListOptionsReachTheListAndComboBoxes)
{
    QWidget dialog;
    CFakeCtrlHost host;
    auto* plain
        = dynamic_cast<CSPListBox*>(CreateControl(Item(DIALOGITEM_LISTBOX, 1, nullptr), &dialog, host));
    auto* extended = dynamic_cast<CSPListBox*>(CreateControl(
        Item(DIALOGITEM_LISTBOX, 2, nullptr, DIALOGOPT_TABLE_SOURCE | DIALOGOPT_EXTENDED), &dialog, host));
    ASSERT_TRUE(plain && extended);
    EXPECT_FALSE(plain->IsExtended());
    EXPECT_TRUE(extended->IsExtended());
    auto* fixed
        = dynamic_cast<CSPComboBox*>(CreateControl(Item(DIALOGITEM_COMBOBOX, 3, nullptr), &dialog, host));
    auto* editable = dynamic_cast<CSPComboBox*>(
        CreateControl(Item(DIALOGITEM_COMBOBOX, 4, nullptr, DIALOGOPT_EDITABLE), &dialog, host));
    ASSERT_TRUE(fixed && editable);
    EXPECT_FALSE(fixed->isEditable());
    EXPECT_TRUE(editable->isEditable());

    // The delimiter and the source kind: a table named like the variable source would be read
    // only with the table option.
    SDialogItemInfo info = Item(DIALOGITEM_COMBOBOX, 5, nullptr);
    info.m_delimiter = L';';
    auto* delimited = dynamic_cast<CSPComboBox*>(CreateControl(info, &dialog, host));
    ASSERT_NE(delimited, nullptr);
    // The variable is filled only after the combo box exists, so the items must come from the read
    // that Put makes, not from construction. With ';' as delimiter "a b;c" splits into "a b" and
    // "c"; the space does not split.
    host.variables[L"R"] = L"a b;c";
    ASSERT_EQ(delimited->Put(), 0);
    ASSERT_EQ(delimited->count(), 2);
    EXPECT_EQ(delimited->itemText(0), "a b");
    EXPECT_EQ(delimited->itemText(1), "c");
}

} // namespace
} // namespace qor
