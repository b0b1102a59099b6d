// The edit control's widget side: the plain edit box, keys, focus, size, enabling and the
// context menu.
#include "zelgraph/dialog/edit/SPEdit.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

#include <cwctype>

#include "base/number/SimpleEval.h"
#include "base/shell/ShellMessages.h"
#include "platform/WideFormat.h"
#include "zelgraph/dialog/edit/ConsoleEditorView.h"
#include "zelgraph/dialog/edit/SPEditTables.h"
#include "zelgraph/dialog/edit/ScintillaCtrl.h"
#include "zelgraph/draw/DrawSupport.h"
#include "zelgraph/window/KeyCodes.h"

namespace qor {

namespace {
// Makes the plain edit box, watches the events of whichever widget fills the control, and turns
// them into messages to the host. eventFilter sees keys, focus changes and menu requests before
// the widget does and passes keys to HandleEditKey, which goes one way for the plain box and
// another for the hosted editor. Whether m_pEditor is set decides the way, here and in the menu
// commands. Text that the control writes itself goes through SetBoxText, whose flag keeps it from
// counting as a user's edit.
constexpr int kKeyEnter = 0x0D;
constexpr int kKeyUp = 0x26;
constexpr int kKeyDown = 0x28;
constexpr int kKeyB = 0x42;
constexpr int kKeyD = 0x44;
// The modifier bits lie above the key code, so one number carries both: Ctrl+B is 0x10042,
// Ctrl+Shift+B is 0x30042.
constexpr long kCtrlBit = 0x10000;
constexpr long kShiftBit = 0x20000;

long ModifierBits(Qt::KeyboardModifiers modifiers)
{
    return ((modifiers & Qt::ControlModifier) ? kCtrlBit : 0)
        + ((modifiers & Qt::ShiftModifier) ? kShiftBit : 0);
}
} // namespace

CSPEdit::CSPEdit(QWidget* parent, CCtrlHost& host, std::wstring variable, std::wstring attributeTable,
    int flags, int decimals, bool multiLine, bool password)
    : CSPCtrlWindow(parent, host, std::move(variable))
    , m_nEditFlags(flags)
    , m_nDecimals(decimals)
    , m_bMultiLine(multiLine)
    , m_strAttributeTable(std::move(attributeTable))
{
    // Exactly one of m_pLine and m_pText is made and the other stays null. The text and menu
    // methods rely on this: they test m_pLine and otherwise use m_pText without a check.
    QWidget* box = nullptr;
    if (multiLine) {
        m_pText = new QPlainTextEdit(this);
        m_pText->setContextMenuPolicy(Qt::NoContextMenu);
        connect(m_pText, &QPlainTextEdit::textChanged, this, [this] { OnBoxChanged(); });
        box = m_pText;
    } else {
        m_pLine = new QLineEdit(this);
        if (password)
            m_pLine->setEchoMode(QLineEdit::Password);
        m_pLine->setContextMenuPolicy(Qt::NoContextMenu);
        connect(m_pLine, &QLineEdit::textChanged, this, [this] { OnBoxChanged(); });
        box = m_pLine;
    }
    // The focus proxy sends focus given to the control on to the box, so keys arrive there; the
    // filter is what lets the control see them first.
    box->installEventFilter(this);
    setFocusProxy(box);
    setFocusPolicy(Qt::StrongFocus);
}

CSPEdit::~CSPEdit()
{
    ReleaseItems();
}

QWidget* CSPEdit::GetEditBox() const
{
    return m_pLine ? static_cast<QWidget*>(m_pLine) : static_cast<QWidget*>(m_pText);
}

std::wstring CSPEdit::GetEditText() const
{
    return m_pLine ? m_pLine->text().toStdWString() : m_pText->toPlainText().toStdWString();
}

void CSPEdit::SetEditText(const std::wstring& text)
{
    SetBoxText(text);
}

void CSPEdit::SetBoxText(const std::wstring& text)
{
    // Setting the text emits textChanged at once, which runs OnBoxChanged. The flag must be up
    // before and down after, or a value written by the control would mark the box as modified. The
    // text is left selected, so the next typed character replaces it.
    m_bSettingText = true;
    const QString shown = QString::fromStdWString(text);
    if (m_pLine) {
        m_pLine->setText(shown);
        m_pLine->selectAll();
    } else {
        m_pText->setPlainText(shown);
        m_pText->selectAll();
        m_pText->ensureCursorVisible();
    }
    m_bSettingText = false;
}

void CSPEdit::OnBoxChanged()
{
    // A plain box bound to a table writes its lines back when the user changed them.
    if (!m_bSettingText)
        m_bModified = true;
}

void CSPEdit::SendEvent(std::uint32_t message, long value)
{
    Host().OnControlEvent(message, value, nullptr);
}

void CSPEdit::StepNumber(bool up)
{
    // Text that does not evaluate counts as 0. The step depends on the value before the change:
    // 100 goes up to 101, but 101 goes down to 91 and 1001 down to 901. Negative values step by 1,
    // whatever their size.
    double value = 0;
    if (!EvaluateDouble(GetEditText(), value))
        value = 0;
    const double step = value > 1000 ? 100 : value > 100 ? 10 : 1;
    value += up ? step : -step;
    SetBoxText(FormatW(L"%.20lg", value));
    SendEvent(UWM_SHELL_UPDATE, GetControlId());
}

void CSPEdit::ReportKeyRelease(int key, Qt::KeyboardModifiers modifiers, bool plain)
{
    // One release sends at most one key message, and the first matching case wins. Only the
    // modified case adds the modifier bits. For the plain box a Shift combination skips that case,
    // so it can still be reported below as a bare key code.
    const int flags = m_nEditFlags;
    bool report = false;
    long code = key;
    if ((flags & EDIT_REPORT_LOCK) && IsLockKey(key)) {
        report = true;
    } else if ((flags & EDIT_REPORT_MODIFIED) && IsKeyDown(0, modifiers)
        && (!plain || !IsShiftDown(modifiers))) {
        report = true;
        code += ModifierBits(modifiers);
    } else {
        report = ((flags & EDIT_REPORT_FUNCTION) && IsFunctionKey(key))
            || ((flags & EDIT_REPORT_NAVIGATION) && IsNavigationKey(key))
            || ((flags & EDIT_REPORT_CHARACTERS) && IsPlainCharacterKey(key, modifiers));
    }
    if (report)
        SendEvent(UWM_SHELL_KEY, code);
}

bool CSPEdit::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (HandleEditKey(watched, event))
            return true;
        break;
    case QEvent::FocusIn:
        if (CConsoleEditorView* console = Console())
            console->OnFocusChanged(true);
        break;
    // Leaving the control sends the update, except for a console and when EDIT_UPDATE_ON_KEY is
    // set, since updates are then sent at key releases.
    case QEvent::FocusOut:
        if (CConsoleEditorView* console = Console())
            console->OnFocusChanged(false);
        // The menu of the control takes the focus only for a moment.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason
            && !(m_nEditFlags & EDIT_UPDATE_ON_KEY) && m_strMode != L"cli")
            SendEvent(UWM_SHELL_UPDATE, GetControlId());
        break;
    case QEvent::ContextMenu:
        // The console's editor shows no menu of its own; the plain box's menu is the control's.
        if (!m_pEditor || m_strMode == L"cli") {
            ShowContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        break;
    default:
        break;
    }
    return CSPCtrlWindow::eventFilter(watched, event);
}

bool CSPEdit::HandleEditKey(QObject* /*target*/, QEvent* event)
{
    // The cast holds only for key events; eventFilter calls this for KeyPress and KeyRelease
    // alone, and another caller must do the same.
    auto* key = static_cast<QKeyEvent*>(event);
    const int vk = VirtualKeyFromQt(key->key());
    const Qt::KeyboardModifiers modifiers = key->modifiers();
    const bool ctrl = (modifiers & Qt::ControlModifier) != 0;
    const bool press = event->type() == QEvent::KeyPress;
    if (!m_pEditor) {
        if (press) {
            // Stepping acts on the press, without an auto-repeat test, so holding the key goes on
            // counting. Returning true keeps the arrow from also moving the caret in the box.
            if ((m_nEditFlags & EDIT_NUMBER_MASK) != 0 && (vk == kKeyUp || vk == kKeyDown)) {
                StepNumber(vk == kKeyUp);
                return true;
            }
            return false;
        }
        // A held key can produce repeated releases; only the real one is reported.
        if (key->isAutoRepeat())
            return false;
        if (m_nEditFlags & EDIT_UPDATE_ON_KEY)
            SendEvent(UWM_SHELL_UPDATE, GetControlId());
        ReportKeyRelease(vk, modifiers, true);
        // In a multi-line box Enter alone breaks the line, so the command needs Ctrl+Enter there.
        // It is sent last, after any update and key report for the same release.
        if (vk == kKeyEnter && (!m_bMultiLine || ctrl))
            SendEvent(UWM_SHELL_COMMAND, GetControlId());
        return false;
    }
    if (press) {
        // These two are sent at the press whatever the report flags say, and are taken so that the
        // editor does not act on them.
        if (ctrl && (vk == kKeyB || vk == kKeyD)) {
            SendEvent(UWM_SHELL_KEY, vk + kCtrlBit + ((modifiers & Qt::ShiftModifier) ? kShiftBit : 0));
            return true;
        }
        if (CConsoleEditorView* console = Console())
            return console->HandleKey(*key);
        return false;
    }
    if (key->isAutoRepeat())
        return false;
    if (m_nEditFlags & EDIT_UPDATE_ON_KEY)
        SendEvent(UWM_SHELL_UPDATE, GetControlId());
    ReportKeyRelease(vk, modifiers, false);
    return false;
}

void CSPEdit::resizeEvent(QResizeEvent* event)
{
    // The box is sized even while the editor covers it, so it fits when DestroyEditor shows it
    // again.
    if (QWidget* box = GetEditBox())
        box->setGeometry(rect());
    if (m_pEditor)
        m_pEditor->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void CSPEdit::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        ApplyEnabledLook();
    QWidget::changeEvent(event);
}

void CSPEdit::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (m_pEditor) {
        m_pEditor->setFocus(event->reason());
        m_pEditor->viewport()->update();
    }
}

void CSPEdit::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_pEditor && m_strMode != L"cli") {
        event->ignore();
        return;
    }
    // A request from the keyboard has no useful mouse position, so the menu opens at the control's
    // centre.
    const QPoint global
        = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(rect().center()) : event->globalPos();
    ShowContextMenu(global);
}

void CSPEdit::ShowContextMenu(QPoint global)
{
    // The menu deletes itself on closing and the QPointer then turns null, so a menu is deleted
    // here only if it still exists.
    if (m_contextMenu)
        m_contextMenu->deleteLater();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const struct {
        const char* text;
        int command;
    } items[] = { { "Cu&t", kEditMenuCut }, { "Cop&y", kEditMenuCopy }, { "&Paste", kEditMenuPaste } };
    for (const auto& item : items) {
        QAction* action = menu->addAction(QString::fromUtf8(item.text));
        action->setData(item.command);
        // The command is captured by value: popup returns at once, and the items array is gone by
        // the time an entry is chosen.
        connect(
            action, &QAction::triggered, this, [this, command = item.command] { OnMenuCommand(command); });
    }
    m_contextMenu = menu;
    menu->popup(global);
}

void CSPEdit::OnMenuCommand(int command)
{
    if (m_pEditor) {
        switch (command) {
        case kEditMenuCut:
            m_pEditor->Cut();
            return;
        case kEditMenuCopy:
            m_pEditor->Copy();
            return;
        case kEditMenuPaste:
            // Pasting into a console goes through its view, because the editor beneath it is
            // read-only.
            if (CConsoleEditorView* console = Console())
                console->Paste();
            else
                m_pEditor->PasteClipboard();
            return;
        default:
            return;
        }
    }
    switch (command) {
    case kEditMenuCut:
        m_pLine ? m_pLine->cut() : m_pText->cut();
        return;
    case kEditMenuCopy:
        m_pLine ? m_pLine->copy() : m_pText->copy();
        return;
    case kEditMenuPaste:
        m_pLine ? m_pLine->paste() : m_pText->paste();
        return;
    default:
        return;
    }
}

} // namespace qor
