/*
 * Provides the two editors a list opens over a cell, a plain text field and a drop-down box, and
 * decides when an edit ends and which keys are reported. An end key, a cancel or a real loss of
 * focus leads to Finish, which hands the host one SListEditEnd and schedules the editor's
 * deletion. The flags for cancel and Tab must be set before the focus goes back to the list, since
 * that move can itself trigger Finish. Other keys reach the Qt base class, and their release may
 * be reported to the host through EditorKeyReport.
 */
#include "zelgraph/dialog/list/ListEditors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

#include "zelgraph/draw/DrawSupport.h"
#include "zelgraph/window/KeyCodes.h"

namespace qor {

namespace {

// The report of an ended edit: its cell, the text unless it was cancelled, and the end code
// by how it ended (Shift+Tab counts before Tab).
SListEditEnd MakeListEditEnd(int row, int column, bool cancelled, const QString& text, bool backTab, bool tab)
{
    SListEditEnd end;
    end.nRow = row;
    end.nColumn = column;
    if (!cancelled)
        end.text = text.toStdWString();
    end.nEndCode = backTab ? LISTEDIT_END_BACKTAB : tab ? LISTEDIT_END_TAB : LISTEDIT_END_OTHER;
    return end;
}

// The union of the five option bits below; when none of them is set, no key is reported.
constexpr int kReportedKeys = 0x1F0;
constexpr int kReportPlain = 0x010;
constexpr int kReportFunction = 0x020;
constexpr int kReportNavigation = 0x040;
constexpr int kReportLock = 0x080;
constexpr int kReportChords = 0x100;

// The keys that end an edit, and how: the flags they set.
struct SEndKey {
    bool ends = false;
    bool cancelled = false;
    bool tab = false;
    bool backTab = false;
};

// Shift+Tab may arrive as Key_Backtab or as Key_Tab with Shift, and both set backTab. Enter sets
// ends alone, so the text is kept and the end code is LISTEDIT_END_OTHER.
SEndKey ReadEndKey(const QKeyEvent& event)
{
    SEndKey k;
    switch (event.key()) {
    case Qt::Key_Backtab:
        k.backTab = true;
        break;
    case Qt::Key_Tab:
        if (event.modifiers() & Qt::ShiftModifier)
            k.backTab = true;
        else
            k.tab = true;
        break;
    case Qt::Key_Escape:
        k.cancelled = true;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        break;
    default:
        return k;
    }
    k.ends = true;
    return k;
}

// Focus losses that do not end an edit: the editor's own popups (a context menu, the combo
// box's list) and the window losing activation (the focus comes back with it).
bool EndsEdit(const QFocusEvent& event)
{
    return event.reason() != Qt::PopupFocusReason && event.reason() != Qt::ActiveWindowFocusReason;
}

} // namespace

// Returns the code for the host, or nothing when no enabled group covers the key. A key can
// qualify through several groups, but the modifier bits are added only for a chord.
std::optional<int> EditorKeyReport(int options, int vk, Qt::KeyboardModifiers modifiers)
{
    if ((options & kReportedKeys) == 0 || vk == 0)
        return std::nullopt;
    const bool chord = (options & kReportChords) != 0 && IsKeyDown(0, modifiers) && !IsShiftDown(modifiers);
    const bool reported = ((options & kReportLock) != 0 && IsLockKey(vk)) || chord
        || ((options & kReportFunction) != 0 && IsFunctionKey(vk))
        || ((options & kReportNavigation) != 0 && IsNavigationKey(vk))
        || ((options & kReportPlain) != 0 && IsPlainCharacterKey(vk, modifiers));
    if (!reported)
        return std::nullopt;
    int code = vk;
    // As a chord, key 0x41 with Ctrl becomes 0x10041. A key reported merely for its kind keeps its
    // bare code even while Ctrl is held.
    if (chord) {
        if (modifiers & Qt::ControlModifier)
            code += 0x10000;
        if (modifiers & Qt::ShiftModifier)
            code += 0x20000;
    }
    return code;
}

// ---- the text editor ------------------------------------------------------------------------

CInPlaceEdit::CInPlaceEdit(
    QWidget* parent, CListEditHost& host, int row, int column, const std::wstring& text, int options)
    : QPlainTextEdit(parent)
    , m_host(host)
    , m_nRow(row)
    , m_nColumn(column)
    , m_nOptions(options)
{
    setObjectName(QString::number(kInPlaceEditId));
    setFrameShape(QFrame::Box);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab must arrive as a key press for TakeEndKey instead of moving the focus through the
    // dialog.
    setTabChangesFocus(false);
    setPlainText(QString::fromStdWString(text));
}

// The flag comes first because FocusList can take the focus away, and focusOutEvent then calls
// Finish at once. The second Finish call finds the edit finished and returns; the object still
// exists, as deleteLater only deletes it back in the event loop.
void CInPlaceEdit::CancelEdit()
{
    m_bCancelled = true;
    m_host.FocusList();
    Finish();
}

void CInPlaceEdit::Finish()
{
    if (m_bFinished)
        return;
    // Set before hide, which can cost the editor its focus and so lead back here; the host thus
    // gets a single report per edit.
    m_bFinished = true;
    const SListEditEnd end
        = MakeListEditEnd(m_nRow, m_nColumn, m_bCancelled, toPlainText(), m_bBackTab, m_bTab);
    hide();
    m_host.OnEndLabelEdit(end);
    // Finish runs inside the editor's own event handlers, so deleting it directly would pull the
    // object from under them.
    deleteLater();
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* event)
{
    if (!TakeEndKey(event))
        QPlainTextEdit::keyPressEvent(event);
}

// Returns true when the key ended the edit, in which case the base class must not see it, or Tab
// and Enter would be typed into the text.
bool CInPlaceEdit::TakeEndKey(QKeyEvent* event)
{
    m_bTab = m_bBackTab = false;
    const SEndKey k = ReadEndKey(*event);
    if (!k.ends)
        return false;
    if (k.backTab)
        m_bCancelled = false;
    m_bBackTab = k.backTab;
    m_bTab = k.tab;
    if (k.cancelled)
        m_bCancelled = true;
    event->accept();
    m_host.FocusList();
    Finish();
    return true;
}

// Reported on release, when the text already contains what the key press typed.
void CInPlaceEdit::keyReleaseEvent(QKeyEvent* event)
{
    QPlainTextEdit::keyReleaseEvent(event);
    if (const std::optional<int> code
        = EditorKeyReport(m_nOptions, VirtualKeyFromQt(event->key()), event->modifiers()))
        m_host.OnEditorKey(*code);
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (EndsEdit(*event))
        Finish();
}

// ---- the drop-down editor -------------------------------------------------------------------

CComboBoxExt::CComboBoxExt(
    QWidget* parent, CListEditHost& host, int row, int column, bool freeText, int options)
    : QComboBox(parent)
    , m_host(host)
    , m_nRow(row)
    , m_nColumn(column)
    , m_nOptions(options)
{
    setObjectName(QString::number(kComboEditorId));
    setEditable(freeText);
    // Otherwise Qt would add a typed text to the list when Enter is pressed.
    setInsertPolicy(QComboBox::NoInsert);
    // The line edit exists only in an editable box, so setEditable has to come first. The filter
    // catches keys and focus losses that are delivered to the line edit or the list instead of the
    // box.
    if (QLineEdit* edit = lineEdit())
        edit->installEventFilter(this);
    view()->installEventFilter(this);
    connect(this, &QComboBox::editTextChanged, this, [this](const QString& text) { FitToText(text); });
    // Covers the box without free text, which has no edit text to change; index -1 means no item
    // is selected.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            FitToText(itemText(index));
    });
}

void CComboBoxExt::CancelEdit()
{
    m_bCancelled = true;
    m_host.FocusList();
    Finish();
}

void CComboBoxExt::Finish()
{
    if (m_bFinished)
        return;
    m_bFinished = true;
    // The text is taken while the box is still intact, after TakeEndKey has applied the
    // highlighted item.
    const SListEditEnd end
        = MakeListEditEnd(m_nRow, m_nColumn, m_bCancelled, currentText(), m_bBackTab, m_bTab);
    hidePopup();
    hide();
    m_host.OnEndLabelEdit(end);
    deleteLater();
}

// Widens the box to the text but never narrows it, and stops at the parent's right edge. At x 100
// and width 80, a text of 145 pixels needs 150; a parent 220 wide limits the right edge to 220, so
// the box becomes 120 wide.
void CComboBoxExt::FitToText(const QString& text)
{
    const int needed = fontMetrics().horizontalAdvance(text) + 5;
    if (width() >= needed || !parentWidget())
        return;
    const int right = std::min(x() + needed, parentWidget()->width());
    if (right - x() > width())
        resize(right - x(), height());
}

// Runs for keys of the box itself and, through eventFilter, for those of its line edit and list.
// Escape therefore ends the whole edit even while the list is open, and Tab takes the highlighted
// item just as Enter does.
bool CComboBoxExt::TakeEndKey(QKeyEvent* event)
{
    m_bTab = m_bBackTab = false;
    const SEndKey k = ReadEndKey(*event);
    if (!k.ends)
        return false;
    m_bBackTab = k.backTab;
    m_bTab = k.tab;
    if (k.cancelled)
        m_bCancelled = true;
    // Enter on the open list takes the highlighted item, as a click on it would.
    if (!k.cancelled && view()->isVisible() && view()->currentIndex().isValid())
        setCurrentIndex(view()->currentIndex().row());
    event->accept();
    m_host.FocusList();
    Finish();
    return true;
}

void CComboBoxExt::ReportKey(QKeyEvent* event)
{
    if (const std::optional<int> code
        = EditorKeyReport(m_nOptions, VirtualKeyFromQt(event->key()), event->modifiers()))
        m_host.OnEditorKey(*code);
}

bool CComboBoxExt::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() || watched == view()) {
        // False lets the watched widget handle the key as usual; true swallows it.
        if (event->type() == QEvent::KeyPress && !m_bFinished)
            return TakeEndKey(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::KeyRelease && !m_bFinished)
            ReportKey(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::FocusOut && EndsEdit(*static_cast<QFocusEvent*>(event)))
            CheckFocusLeft();
    }
    return QComboBox::eventFilter(watched, event);
}

void CComboBoxExt::keyPressEvent(QKeyEvent* event)
{
    if (!TakeEndKey(event))
        QComboBox::keyPressEvent(event);
}

void CComboBoxExt::keyReleaseEvent(QKeyEvent* event)
{
    QComboBox::keyReleaseEvent(event);
    ReportKey(event);
}

void CComboBoxExt::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (EndsEdit(*event))
        CheckFocusLeft();
}

// Focus wandering between the box, its line edit and its list keeps the edit open; any other
// widget, or none at all, ends it.
void CComboBoxExt::CheckFocusLeft()
{
    if (m_bFinished)
        return;
    const QWidget* now = QApplication::focusWidget();
    // QWidget::isAncestorOf does not look beyond a window, and the popup list lives in its own, so
    // the view is tested separately.
    if (now && (now == this || isAncestorOf(now) || now == view() || view()->isAncestorOf(now)))
        return;
    Finish();
}

} // namespace qor
