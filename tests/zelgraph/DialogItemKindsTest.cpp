// The dialog item kinds as rows: every kind keyword MENU accepts finds its row and the maker of
// its control, and what MENU makes of a definition in the real dialog is what the row says.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

#include <cwctype>
#include <functional>

#include "base/text/KeywordTable.h"
#include "base/text/KeywordTables.h"
#include "runtime/display/DialogItemKinds.h"
#include "tests/zelgraph/DisplayTestSupport.h"
#include "tests/zelgraph/FakeCtrlHost.h"
#include "zelgraph/dialog/ScriptDialog.h"
#include "zelgraph/dialog/controls/ControlFactory.h"
#include "zelgraph/display/SPDisplayFrame.h"

namespace qor::test {
namespace {

// Lowers one wchar_t at a time, so the result has as many characters as the input.
std::wstring Lower(std::wstring_view text)
{
    std::wstring lower;
    for (const wchar_t ch : text)
        lower.push_back(static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch))));
    return lower;
}

// Walks the keyword table by index and expects that index to be the kind number in the registry as
// well. Adding a keyword without a row and a maker, or reordering just one of the two, fails here.
TEST(DialogItemKindsTest, EveryKindKeywordHasARowWithAMaker)
{
    const CKeywordTable& keywords = GetKeywordTable(KeywordTableId::DialogControlTypes);
    const CDialogItemKindRegistry& kinds = DialogControlKinds();
    // An empty table would skip the loop and let the test pass without checking a kind.
    ASSERT_GT(keywords.GetCount(), 0);
    // Qt deletes child widgets with their parent, so the windows made in the loop go when this
    // goes. It is declared before the host and therefore destroyed after it.
    QWidget parent;
    CFakeCtrlHost host;
    for (int kind = 0; kind < keywords.GetCount(); ++kind) {
        const std::wstring keyword(keywords.GetKeyword(kind));
        const std::string name = QString::fromStdWString(keyword).toStdString();
        std::wstring mixed = Lower(keyword);
        // Puts back the first character only, so SLIDER is also tried as Slider. This relies on
        // the keyword not being empty.
        mixed[0] = keyword[0];
        for (const std::wstring& word : { keyword, Lower(keyword), mixed })
            EXPECT_EQ(kinds.FindKeyword(word), kind) << QString::fromStdWString(word).toStdString();
        const SDialogKindTraits* row = kinds.Find(kind);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_EQ(std::wstring(row->keyword), keyword);
        EXPECT_NE(row->style, nullptr) << name;
        const SDialogControlMaker* maker = kinds.GetMaker(kind);
        ASSERT_NE(maker, nullptr) << name;
        SDialogItemInfo info;
        info.m_nKind = kind;
        // Kinds start at 0, so adding 1 gives each control a distinct id that is never 0.
        info.m_nId = kind + 1;
        info.m_pVariable = L"V";
        info.m_pSource = L"R";
        CSPCtrl* control = maker->make(info, &parent, host);
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->GetWnd()->parentWidget(), &parent) << name;
    }
    // An unknown word gives -1, which cannot be mistaken for kind 0.
    EXPECT_EQ(kinds.FindKeyword(L"KNOB"), -1);
    // The count is one past the last kind, the nearest number that must have no maker.
    EXPECT_EQ(kinds.GetMaker(keywords.GetCount()), nullptr);
}

// Each test gets its own world, so displays and variables do not carry over between tests.
class DialogItemKindsWorldTest : public testing::Test {
protected:
    CDisplayWorld world;
};

// Sizes are in hundredths of a layout unit: the row's default (swapped for a vertical item,
// from the text for check boxes and buttons) unless the definition gives one.
TEST_F(DialogItemKindsWorldTest, MenuAppliesTheRowsDefaultsAndStyles)
{
    // The display has to exist before the menu that names it, and the menu's name m then starts
    // every item line below.
    ASSERT_EQ(world.Run(L"NEW DISPLAY d Kinds 0 /S=D /D=A\nNEW MENU m d"), L"0");
    // The item lines refer to V, P and WORDS, so these are set first.
    ASSERT_EQ(world.Run(L"WORDS := QUOTE a b\nV := 1\nP := 0"), L"0");
    // The rows must stay in the order of their item numbers, 1 to 7, because the loops below count
    // ids instead of reading them from the line.
    const struct {
        const wchar_t* line;
        int width;
        int height;
        std::function<bool(QWidget*)> shows;
        const char* what;
    } cases[] = {
        { L"m 1 checkbox 1 1 Loud V /3", 700, 100,
            [](QWidget* w) {
                // qobject_cast gives null for another class, so a wrong kind of widget fails the
                // check instead of crashing it.
                auto* box = qobject_cast<QCheckBox*>(w);
                return box && box->isTristate();
            },
            "a short text and three states" },
        { L"m 2 CheckBox 1 3 Loudness V", 1000, 100,
            [](QWidget* w) {
                auto* box = qobject_cast<QCheckBox*>(w);
                return box && !box->isTristate();
            },
            "a long text" },
        { L"m 3 SLIDER 1 5 * V /V", 100, 1000,
            [](QWidget* w) {
                // The size follows the orientation: this vertical item expects 100 by 1000, the
                // horizontal progress bar below 1000 by 100.
                auto* slider = qobject_cast<QSlider*>(w);
                return slider && slider->orientation() == Qt::Vertical;
            },
            "vertical" },
        { L"m 4 prog 12 1 * V", 1000, 100,
            [](QWidget* w) {
                auto* bar = qobject_cast<QProgressBar*>(w);
                return bar && bar->orientation() == Qt::Horizontal;
            },
            "horizontal" },
        { L"m 5 BUTTON 1 17 Run /D", 300, 100,
            [](QWidget* w) {
                auto* button = qobject_cast<QPushButton*>(w);
                return button && button->isDefault();
            },
            "the default button" },
        { L"m 6 LISTBOX 12 5 * P * * WORDS", 1000, 300,
            [](QWidget* w) {
                auto* list = qobject_cast<QListWidget*>(w);
                return list && list->selectionMode() == QAbstractItemView::SingleSelection;
            },
            "one selection" },
        { L"m 7 LISTBOX 12 9 * P 4 2 WORDS /X", 400, 200,
            [](QWidget* w) {
                // The 4 and 2 in the line replace the 1000 by 300 that the list box above gets
                // from its two asterisks, giving 400 by 200.
                auto* list = qobject_cast<QListWidget*>(w);
                return list && list->selectionMode() == QAbstractItemView::ExtendedSelection;
            },
            "extended selection, its own size" },
    };
    for (const auto& c : cases)
        ASSERT_EQ(world.Run(c.line), L"0") << c.what;
    auto* display = world.Find<CSPDisplayFrame>(QStringLiteral("display_d"));
    ASSERT_NE(display, nullptr);
    CScriptDialog* dialog = display->GetScriptDialog();
    ASSERT_NE(dialog, nullptr);
    // There is no window yet, so the sizes read next come from the item definitions and not from
    // laid out widgets.
    ASSERT_FALSE(dialog->HasWindow());
    int id = 1;
    for (const auto& c : cases) {
        // Item 1 is looked up as kDialogItemControlBase + 1, and the increment moves on to the
        // next row's item.
        const SIZE size = dialog->GetItemSize(id++ + kDialogItemControlBase);
        EXPECT_EQ(size.cx, c.width) << c.what;
        EXPECT_EQ(size.cy, c.height) << c.what;
    }
    // The widgets are looked up only after this command, since the dialog had no window before it.
    ASSERT_EQ(world.Run(L"m ENABLED /W"), L"0");
    // The size loop left the counter at 8, so it starts again at the first item.
    id = 1;
    for (const auto& c : cases) {
        // A widget is found by its control number written as text, the same number that was used
        // for its size.
        QWidget* widget = world.Find<QWidget>(QString::number(id++ + kDialogItemControlBase));
        ASSERT_NE(widget, nullptr) << c.what;
        EXPECT_TRUE(c.shows(widget)) << c.what;
    }
}

} // namespace
} // namespace qor::test
