// The combo box: items and selection from the source and the bound variable, and back.
#include "zelgraph/dialog/controls/SPComboBox.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QLineEdit>

#include "base/codes/ErrorCode.h"
#include "base/number/SimpleEval.h"
#include "base/shell/ShellMessages.h"
#include "base/text/TextUtils.h"
#include "platform/WideFormat.h"

namespace qor {

namespace {
// Virtual-key code, the form in which PreTranslateKey receives its keys.
constexpr int kKeyEnter = 0x0D;
} // namespace

CSPComboBox::CSPComboBox(QWidget* parent, CCtrlHost& host, std::wstring variable, std::wstring source,
    EListSource sourceKind, wchar_t delimiter, bool editable)
    : CSPCtrlWindow(parent, host, std::move(variable))
    , m_strSource(std::move(source))
    , m_nSourceKind(sourceKind)
    , m_chDelimiter(delimiter)
{
    setEditable(editable);
    // What the user types stays in the edit field; it never becomes an item.
    setInsertPolicy(QComboBox::NoInsert);
    // Qt raises this signal for changes made by code as well as by the user, so the flag that Put
    // raises keeps a refill from reporting itself as UPDATE.
    connect(this, &QComboBox::currentIndexChanged, [this] {
        if (!m_bFilling)
            NotifySelChange();
    });
}

int CSPComboBox::Put()
{
    if (!IsBound() || m_strSource.empty())
        return 0;
    std::vector<std::wstring> texts;
    bool fill = true;
    if (m_nSourceKind == EListSource::Table) {
        // The table is read before the box is touched, so the return for a held table leaves
        // items, selection and edit text alone.
        switch (ReadTableLines(Host(), m_strSource, texts, nullptr)) {
        case ETableRead::Locked:
            return kGuiTransferFailed;
        case ETableRead::Missing:
            // Only the alignment is skipped; the variable's value is still applied to the items
            // already there.
            fill = false;
            break;
        case ETableRead::Read:
            break;
        }
    } else {
        std::wstring text;
        ReadVariable(m_strSource, text);
        texts = m_chDelimiter == L' ' ? ListWords(text)
                                      : SplitTokens(text, std::wstring_view(&m_chDelimiter, 1));
    }

    // No return may come between here and the reset below, or the box would stop reporting the
    // user's selections.
    m_bFilling = true;
    if (fill)
        AlignItems(texts);
    std::wstring value;
    ReadVariable(value);
    if (isEditable()) {
        setEditText(QString::fromStdWString(value));
    } else {
        int n = -1;
        // Indexes count from 0: with three items, 0 to 2 select, while 3, -1 or text that is no
        // integer leaves the index as the alignment left it.
        if (EvaluateInteger(value, n) && n >= 0 && n < count())
            setCurrentIndex(n);
    }
    m_bFilling = false;
    return 0;
}

// Before step i the first i items already match texts, so a count equal to the index means the
// items have run out and the text is appended. Items a, b, c against texts a, x keep a, replace b
// by x and lose c at the end.
void CSPComboBox::AlignItems(const std::vector<std::wstring>& texts)
{
    // An editable box keeps what its field shows while items change under it.
    const QString edited = isEditable() ? currentText() : QString();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const int index = static_cast<int>(i);
        const QString text = QString::fromStdWString(texts[i]);
        if (count() == index) {
            addItem(text);
        } else if (itemText(index) != text) {
            // The later items move down one place and the insertion moves them back, so the next
            // index again meets its own item.
            removeItem(index);
            insertItem(index, text);
        }
    }
    while (count() > static_cast<int>(texts.size()))
        removeItem(count() - 1);
    // Qt rewrites the edit field when the current item changes, which would otherwise lose what
    // the user typed.
    if (isEditable())
        setEditText(edited);
}

int CSPComboBox::Get()
{
    if (!IsBound() || m_strSource.empty())
        return 0;
    WriteVariable(isEditable() ? currentText().toStdWString() : DecimalW(currentIndex()));
    return 0;
}

void CSPComboBox::PreTranslateKey(int key, int modifiers)
{
    (void)modifiers;
    // With the list dropped down, Enter belongs to the choice in the list and is not reported.
    if (key == kKeyEnter && !view()->isVisible())
        Host().OnControlEvent(UWM_SHELL_COMMAND, GetControlId(), nullptr);
}

void CSPComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // Opening the box's own list also takes the focus, but that does not end the editing. Any
    // other loss reports UPDATE, whether or not the text has changed.
    if (isEditable() && event->reason() != Qt::PopupFocusReason)
        NotifySelChange();
}

} // namespace qor
