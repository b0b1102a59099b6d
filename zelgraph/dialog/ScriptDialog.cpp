/*
 * Runs a script dialog from its definition to its events. Before the window exists, CreateItem and
 * the setters only record: placement, style and colours go into the template, the full item
 * description into m_records. CreateFromTemplate then makes the controls from the records,
 * Relayout turns template units into pixels, and OnSize moves anchored controls from that layout
 * when the window grows. From then on many methods act on the controls instead of the template, so
 * their results depend on whether m_window is set. Control events, keys, wheel turns and popup
 * choices leave through PostToShell to the display. Reset drops the window and all records and
 * starts with an empty template.
 */
#include "zelgraph/dialog/ScriptDialog.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "base/shell/ShellMessages.h"
#include "base/text/ToolBarTexts.h"
#include "interp/shell/Shell.h"
#include "platform/GuiDispatcher.h"
#include "runtime/display/DialogEvents.h"
#include "zelgraph/dialog/controls/ControlFactory.h"
#include "zelgraph/dialog/controls/SPButton.h"
#include "zelgraph/dialog/controls/SPStatic.h"
#include "zelgraph/dialog/list/SPListCtrl.h"
#include "zelgraph/display/SPDisplayFrame.h"
#include "zelgraph/display/SPToolBar.h"
#include "zelgraph/draw/Bitmaps.h"
#include "zelgraph/window/GOWnd.h"
#include "zelgraph/window/WindowMessage.h"

namespace qor {

namespace {

// Windows virtual-key codes, not Qt key values; HandleKey compares its key argument with them.
constexpr int kKeyTab = 0x09;
constexpr int kKeyEnter = 0x0D;
constexpr int kKeyShift = 0x10;
constexpr int kKeyControl = 0x11;
constexpr int kKeyEscape = 0x1B;
constexpr int kKeyApps = 0x5D;
constexpr int kKeyF1 = 0x70;
// Window styles the widgets follow.
constexpr std::uint32_t WS_VISIBLE_BIT = 0x10000000;
constexpr std::uint32_t WS_DISABLED_BIT = 0x08000000;
// Styles of bitmap buttons and statics.
constexpr std::uint32_t kButtonBitmapStyles = 0x380;
// The file variants are the plain styles plus 0x800: 0x380 becomes 0xB80 here, and 0x20E becomes
// 0xA0E below.
constexpr std::uint32_t kButtonBitmapFileStyles = 0xB80;
constexpr std::uint32_t kStaticBitmapStyles = 0x20E;
constexpr std::uint32_t kStaticBitmapFileStyles = 0xA0E;

// Narrows without a test of its own; CreateItem and CreateLabel compare their edges with
// kMaxDialogCoordinate before they come here.
std::int16_t Coord(int v)
{
    return static_cast<std::int16_t>(v);
}

QColor ColorOf(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The widget shows the dialog's templates' fonts in points (the height comes in tenths).
QFont FontOf(const LogFont& font, const QFont& base)
{
    QFont f = base;
    if (!font.GetFaceName().empty())
        f.setFamily(
            QString::fromWCharArray(font.GetFaceName().data(), static_cast<int>(font.GetFaceName().size())));
    // Tenths of a point, the sign ignored: -120 and 120 both give 12 points. A height of 0 keeps
    // the size of base.
    if (font.height != 0)
        f.setPointSizeF(std::abs(font.height) / 10.0);
    // Only two weights come out: 700 and above is bold, 1 to 699 is normal, and 0 or less keeps
    // the weight of base.
    if (font.weight > 0)
        f.setWeight(font.weight >= 700 ? QFont::Bold : QFont::Normal);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    return f;
}

} // namespace

// The dialog's window: a plain child widget filling a dialog-only display or the dialog pane.
class CScriptDialogWidget final : public QWidget {
public:
    CScriptDialogWidget(QWidget* parent, CScriptDialog& dialog)
        : QWidget(parent)
        , m_dialog(dialog)
    {
        setObjectName(QStringLiteral("scriptdialog"));
        // The window itself must be able to take the focus, because SetFocusItem falls back to it
        // when no control can have it.
        setFocusPolicy(Qt::StrongFocus);
        setAutoFillBackground(true);
    }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // An accepted event is not passed on to the parent widget.
        event->accept();
        QWidget* child = childAt(event->pos());
        // With the menu key the position need not lie over the control in use, so the focused
        // widget decides.
        if (event->reason() == QContextMenuEvent::Keyboard)
            child = QApplication::focusWidget();
        m_dialog.OnContextMenu(child, event->globalPos(), event->reason() == QContextMenuEvent::Keyboard);
    }
    void wheelEvent(QWheelEvent* event) override
    {
        event->accept();
        m_dialog.OnWheel(event->angleDelta().y(), MouseKeyFlags(event->buttons(), event->modifiers()));
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Also reached through the resize in Relayout, not only when the user drags a border.
        m_dialog.OnSize(size());
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QWidget::focusInEvent(event);
        m_dialog.OnSetFocus();
    }

private:
    // The dialog deletes this window in its destructor and in Reset, so the reference outlives the
    // widget.
    CScriptDialog& m_dialog;
};

CScriptDialog::CScriptDialog(CSPDisplayFrame& display)
    : m_display(display)
{
    Reset();
}

CScriptDialog::~CScriptDialog()
{
    // The menu is a child of the window and goes before it. Deleting null does nothing, so neither
    // needs to exist.
    delete m_contextMenu.data();
    delete m_window.data();
}

CSPDisplay* CScriptDialog::GetDisplay() const
{
    return &m_display;
}

// Returns true once the template has taken the title, with or without a window; false without a
// dispatcher or when the display is gone.
bool CScriptDialog::SetWindowTitle(std::wstring title)
{
    GuiDispatcher* gui = GuiDispatcher::Instance();
    if (!gui)
        return false;
    // The lambda holds title and set by reference, so this relies on Invoke coming back only when
    // the lambda has run or will not run.
    bool set = false;
    gui->Invoke([this, &title, &set] {
        // The display may have gone while the call was queued.
        if (!IsMessageWindow(&m_display))
            return;
        m_pTemplate->SetTitle(title.c_str());
        if (m_window) {
            m_window->setWindowTitle(QString::fromStdWString(title));
            if (QDockWidget* pane = m_display.GetDialogPane())
                pane->setWindowTitle(QString::fromStdWString(title));
        }
        set = true;
    });
    return set;
}

void CScriptDialog::Reset()
{
    delete m_contextMenu.data();
    delete m_window.data();
    m_items.clear();
    // m_placed holds plain pointers into the template, so it must be emptied before the template
    // is replaced below.
    m_placed.clear();
    m_records.clear();
    m_popups.clear();
    m_nContextPopup = 0;
    m_ptContext = {};
    m_nWindowCount = 0;
    std::fill(std::begin(m_margins), std::end(m_margins), 0);
    m_designRect.reset();
    // No item yet; the first accepted id, even 0, is larger.
    m_nMaxItemId = -1;
    m_nFocusId = 0;
    m_font.reset();
    // A new empty template: a child of 200 × 200 units titled "defaultCaption".
    m_pTemplate = std::make_unique<CSPDialogTemplate>();
    m_pTemplate->SetHeader(0x40000000, 0, 0, 0, 200, 200);
    m_pTemplate->SetTitle(L"defaultCaption");
}

// ---- definition -----------------------------------------------------------------------------

bool CScriptDialog::ComputeItemRect(const SDialogItemInfo& info, QRect& rect) const
{
    const SDialogKindTraits* traits = GetDialogKindTraits(info.m_nKind);
    if (!traits)
        return false;
    // Positions come in characters and become hundredths: 2.5 gives 250. They stay doubles until
    // the range is tested, because converting an out-of-range double to int is undefined.
    const double left = std::trunc(info.m_x * 100);
    const double top = std::trunc(info.m_y * 100);
    if (left < 0 || top < 0)
        return false;
    int defaultWidth = traits->defaultWidth;
    int defaultHeight = traits->defaultHeight;
    // A default width of 0 or less means the kind is as wide as its text: through its own
    // textWidth function, or else the plain length.
    if (defaultWidth <= 0) {
        const int length = GetDialogTextLength(info.m_pszText);
        defaultWidth = traits->textWidth ? traits->textWidth(length) : length;
    }
    // Swapped before the explicit sizes are looked at, so only defaults turn with the option; a
    // width the script gives stays a width.
    if (traits->swapWhenVertical && (info.m_options & DIALOGOPT_VERTICAL))
        std::swap(defaultWidth, defaultHeight);
    // A size of 0 or below asks for the default. A positive one under a hundredth, such as 0.005,
    // truncates to 0 and is refused below.
    const double width = std::trunc(info.m_cx > 0 ? info.m_cx * 100 : defaultWidth * 100.0);
    const double height = std::trunc(info.m_cy > 0 ? info.m_cy * 100 : defaultHeight * 100.0);
    if (width < 1 || height < 1)
        return false;
    // The template's fields are 16 bits: what does not fit is refused, never wrapped.
    if (left + width > kMaxDialogCoordinate || top + height > kMaxDialogCoordinate)
        return false;
    rect = QRect(
        static_cast<int>(left), static_cast<int>(top), static_cast<int>(width), static_cast<int>(height));
    return true;
}

// Places the label beside or above the item and moves the item out of its way through the
// reference. An empty text succeeds without a label; false means nothing was added to the
// template.
bool CScriptDialog::CreateLabel(const SDialogItemInfo& info, QRect& item)
{
    if (!info.m_pszText || info.m_pszText->empty())
        return true;
    // One hundred units per character, so "Name" is 400 wide.
    int width = static_cast<int>(info.m_pszText->size()) * 100;
    const int height = kDialogLabelHeight;
    QRect label;
    if (IsLabelRight(info.m_placement)) {
        // left plus width is the edge just after the item; QRect::right() would be one less.
        label = QRect(item.left() + item.width(), item.top(), width, height);
    } else if (IsLabelAbove(info.m_placement)) {
        // A label above is cut to the item's width, and the item moves down by the label's height.
        width = std::min(width, item.width());
        label = QRect(item.left(), item.top(), width, height);
        item.translate(0, height);
    } else {
        label = QRect(item.left(), item.top(), width, height);
        // With the item at 500 and a label 400 wide, the label takes 500 and the item goes to 900.
        item.translate(width, 0);
    }
    // ComputeItemRect tested the item where it stood before the label moved it, so the new edges
    // are tested here.
    if (label.left() + label.width() > kMaxDialogCoordinate
        || item.left() + item.width() > kMaxDialogCoordinate
        || item.top() + item.height() > kMaxDialogCoordinate)
        return false;
    // Leaves room for two windows, the label and the item that follows, so a label is not added
    // when its item would no longer fit.
    if (m_nWindowCount + 1 > kMaxDialogWindows - 1)
        return false;
    ++m_nWindowCount;
    // Label and item share the item id and differ only in the base added to it.
    const int labelId = info.m_nId + kDialogLabelControlBase;
    m_pTemplate->AddItem(Coord(label.left()), Coord(label.top()), Coord(label.width()), Coord(label.height()),
        static_cast<std::uint16_t>(labelId), 0x50000080, DIALOGCLASS_STATIC, *info.m_pszText, 0, nullptr, 0);
    SetItemAnchor(labelId, info.m_anchor & 0x0F);
    SetItemColors(labelId, (info.m_colorFlags & DIALOGCOLOR_TEXT) ? 1 : 0, info.m_textColor,
        (info.m_colorFlags & DIALOGCOLOR_BACK) ? 1 : 0, info.m_backColor);
    return true;
}

// Tests everything that can refuse the item before the template is touched, then adds the optional
// label, the item and its record. Fails once the window exists, for an id out of range or already
// used, and when the window limit is reached.
bool CScriptDialog::CreateItem(const SDialogItemInfo& info)
{
    if (HasWindow() || info.m_nId < 0 || info.m_nId > kMaxDialogItemId)
        return false;
    const int controlId = info.m_nId + kDialogItemControlBase;
    if (HasItem(controlId) || m_nWindowCount >= kMaxDialogWindows)
        return false;
    const SDialogKindTraits* traits = GetDialogKindTraits(info.m_nKind);
    if (!traits || !HasDialogItemBindings(info))
        return false;
    QRect rect;
    if (!ComputeItemRect(info, rect))
        return false;
    // A group box given a range of ids takes its rectangle from those items and their labels. Its
    // own left and top then serve as the margin around them: members from 300 to 900 with a left
    // of 100 give a frame from 200 to 1000.
    if (traits->enclosesGroup && info.m_nGroupFirst >= 0 && info.m_nGroupLast >= info.m_nGroupFirst) {
        const int mx = rect.left();
        const int my = rect.top();
        bool any = false;
        int left = 0, top = 0, right = 0, bottom = 0;
        for (int base : { kDialogItemControlBase, kDialogLabelControlBase })
            for (int id = info.m_nGroupFirst + base; id <= info.m_nGroupLast + base; ++id) {
                // Ids in the range that were not defined are skipped; only when none is found is
                // the box refused. Members must therefore be defined before their box.
                const CDialogItemTemplate* t = m_pTemplate->FindItem(id);
                if (!t)
                    continue;
                const int r = t->m_x + t->m_cx;
                const int b = t->m_y + t->m_cy;
                // The first member found sets the bounds; starting from the zeros would stretch
                // the frame to the origin.
                left = any ? std::min(left, int(t->m_x)) : t->m_x;
                top = any ? std::min(top, int(t->m_y)) : t->m_y;
                right = any ? std::max(right, r) : r;
                bottom = any ? std::max(bottom, b) : b;
                any = true;
            }
        if (!any)
            return false;
        QPoint topLeft(left - mx, top - my);
        // A margin larger than the space before the members would give a negative position; the
        // frame then starts at 0.
        if (topLeft.x() < 1)
            topLeft.setX(0);
        if (topLeft.y() < 1)
            topLeft.setY(0);
        // This QRect constructor takes the last point inside the rectangle, hence one less than
        // the far edges.
        rect = QRect(topLeft, QPoint(right + mx, bottom + my) - QPoint(1, 1));
        if (right + mx > kMaxDialogCoordinate || bottom + my > kMaxDialogCoordinate)
            return false;
    }
    const bool label = traits->hasLabel && info.m_pszText && !info.m_pszText->empty();
    // Must run before the item is added, because CreateLabel shifts rect to make room.
    if (traits->hasLabel && !CreateLabel(info, rect))
        return false;
    // Kinds with a label show the text there, so the control itself gets an empty title; other
    // kinds carry the text themselves.
    const std::wstring title = traits->hasLabel ? std::wstring() : info.m_pszText.value_or(std::wstring());
    const int ordinal = traits->classOrdinal;
    const std::uint32_t style = GetDialogItemStyle(info);
    // These are the ordinals CDialogItemTemplate::SetClassOrdinal accepts; other classes go in by
    // name.
    if (ordinal >= 128 && ordinal <= 134)
        m_pTemplate->AddItem(Coord(rect.left()), Coord(rect.top()), Coord(rect.width()), Coord(rect.height()),
            static_cast<std::uint16_t>(controlId), style, ordinal, title, 0, nullptr, traits->exStyle);
    else
        m_pTemplate->AddItemByClassName(Coord(rect.left()), Coord(rect.top()), Coord(rect.width()),
            Coord(rect.height()), static_cast<std::uint16_t>(controlId), style, GetDialogClassName(ordinal),
            title, 0, nullptr, traits->exStyle);
    // The template lacks much of the description, so the whole of it is kept here: CreateControl
    // later builds the control from this record. The input stays null until ConnectItem sets one.
    m_records.push_back(SItemRecord { info, label, nullptr });
    // The setters look the item up by its control id, so they can only follow the add above.
    SetItemAnchor(controlId, info.m_anchor);
    SetItemColors(controlId, (info.m_colorFlags & DIALOGCOLOR_TEXT) ? 1 : 0, info.m_textColor,
        (info.m_colorFlags & DIALOGCOLOR_BACK) ? 1 : 0, info.m_backColor);
    m_nMaxItemId = std::max(m_nMaxItemId, info.m_nId);
    ++m_nWindowCount;
    return true;
}

void CScriptDialog::SetDialogFont(const LogFont& font)
{
    if (HasWindow())
        return;
    // The font is kept twice: m_font for the Qt widgets and the template's font for the block. A
    // height of 85 gives 8.5 points here but 8 there, as the template takes whole points.
    m_font = FontOf(font, QApplication::font());
    m_pTemplate->SetFont(
        static_cast<std::uint16_t>(font.height / 10), std::wstring(font.GetFaceName()).c_str());
}

QFont CScriptDialog::GetDialogFont() const
{
    return m_font ? *m_font : QApplication::font();
}

// Searches by item id, not by control id; callers subtract the base first.
CScriptDialog::SItemRecord* CScriptDialog::FindRecord(int itemId)
{
    for (SItemRecord& r : m_records)
        if (r.info.m_nId == itemId)
            return &r;
    return nullptr;
}

// ---- the window -----------------------------------------------------------------------------

bool CScriptDialog::CreateFromTemplate(QWidget* parent)
{
    // BuildTemplate succeeds once per template, so the same definition cannot make a second
    // window; Reset supplies a new template.
    if (HasWindow() || !m_pTemplate->BuildTemplate())
        return false;
    auto* window = new CScriptDialogWidget(parent, *this);
    // Set before the controls are made, so they inherit it as children, and Relayout later
    // measures with it.
    window->setFont(GetDialogFont());
    m_window = window;
    // The tab order is the creation order of the controls, Qt's own order of a parent's
    // children.
    for (SItemRecord& record : m_records) {
        const int controlId = record.info.m_nId + kDialogItemControlBase;
        const int labelId = record.info.m_nId + kDialogLabelControlBase;
        if (record.label) {
            if (CSPCtrl* label = CreateControlLabel(record.info, window, *this)) {
                m_items[labelId] = label;
                // The label's text comes from the template, where SetItemText puts changes made
                // before the show.
                if (const CDialogItemTemplate* t = m_pTemplate->FindItem(labelId))
                    if (auto* s = dynamic_cast<CSPStatic*>(label))
                        s->SetText(t->GetTitle());
            }
        }
        // A control that could not be made is left out of m_items; the methods then treat it as a
        // missing item.
        if (CSPCtrl* ctrl = CreateControl(record.info, window, *this)) {
            m_items[controlId] = ctrl;
            if (record.input) {
                // The source may have gone since; the connection then ends here.
                if (CSPOut* source = record.input->GetSource())
                    ctrl->ConnectInput(source);
            }
        }
        // The record held the connection only while there was no control; from here the control
        // has its own.
        record.input.reset();
    }
    // Pairs each control with its template item once, so Relayout and OnSize need no lookup by id.
    // The pointers hold because CreateItem adds nothing while the window exists.
    m_placed.clear();
    for (const auto& [id, ctrl] : m_items)
        if (CDialogItemTemplate* t = m_pTemplate->FindItem(id))
            m_placed.emplace_back(ctrl, t);
    // Applies what the setters could only record before the show: colours, hidden state and
    // disabled state.
    for (const auto& [id, ctrl] : m_items) {
        ApplyColors(id);
        if (const CDialogItemTemplate* t = m_pTemplate->FindItem(id)) {
            QWidget* w = ctrl->GetWnd();
            if (!(t->m_style & WS_VISIBLE_BIT))
                w->hide();
            if (t->m_style & WS_DISABLED_BIT)
                w->setEnabled(false);
        }
    }
    // Hidden controls are placed too, so they have a proper rectangle when they are shown later.
    // The window becomes visible only after this.
    Relayout(false);
    window->show();
    return true;
}

QWidget* CScriptDialog::GetWindow() const
{
    return m_window.data();
}

CSPCtrl* CScriptDialog::GetItem(int controlId) const
{
    auto it = m_items.find(controlId);
    return it == m_items.end() ? nullptr : it->second;
}

// Climbs from the widget towards the window, so an inner part of a control, such as its edit
// field, finds the control around it. Null for a null widget, for the window itself and for
// widgets without a control.
CSPCtrl* CScriptDialog::FindControlOf(const QWidget* widget) const
{
    for (; widget && widget != m_window; widget = widget->parentWidget())
        for (const auto& [id, ctrl] : m_items)
            if (ctrl->GetWnd() == widget)
                return ctrl;
    return nullptr;
}

double CScriptDialog::GetUnitX() const
{
    const QFontMetrics metrics(m_window ? m_window->font() : GetDialogFont());
    // Pixels for one template unit, a hundredth of an average character enlarged by 1.7. A
    // character width of 10 gives 0.17, so 1000 units are about 170 pixels.
    return metrics.averageCharWidth() / 100.0 * 1.7;
}

double CScriptDialog::GetUnitY() const
{
    const QFontMetrics metrics(m_window ? m_window->font() : GetDialogFont());
    // The same measure downwards, from the height of the font instead of its character width.
    return metrics.height() / 100.0 * 1.7;
}

// Puts every control at its design place, ignoring anchors, and sizes the window to hold them.
// With visibleOnly, hidden controls are neither moved nor counted for that size.
void CScriptDialog::Relayout(bool visibleOnly)
{
    if (!m_window)
        return;
    const QFontMetrics metrics(m_window->font());
    const double fx = metrics.averageCharWidth() / 100.0 * 1.7;
    const double fy = metrics.height() / 100.0 * 1.7;
    const int ml = m_margins[0], mt = m_margins[1], mr = m_margins[2], mb = m_margins[3];
    int maxRight = 0;
    int maxBottom = 0;
    for (const auto& [ctrl, t] : m_placed) {
        QWidget* w = ctrl->GetWnd();
        if (visibleOnly && w->isHidden())
            continue;
        const int x = t->m_x, y = t->m_y, cx = t->m_cx, cy = t->m_cy;
        maxRight = std::max(maxRight, x + cx);
        maxBottom = std::max(maxBottom, y + cy);
        // Margins are added in template units before scaling, and each side gives up one pixel as
        // a gap. For x 100, cx 300, no margin and a factor of 0.25, left is 25 + 1 = 26 and right
        // is 100 - 1 = 99.
        const int left = static_cast<int>((x + ml) * fx) + 1;
        const int top = static_cast<int>((y + mt) * fy) + 1;
        const int right = static_cast<int>((x + cx + ml) * fx) - 1;
        int bottom = static_cast<int>((y + cy + mt) * fy) - 1;
        const int field = std::max(0, bottom - top);
        const bool combo = t->GetClassOrdinal() == DIALOGCLASS_COMBOBOX;
        // The dropped list is reckoned into the height: a field of 20 pixels makes a rectangle of
        // 320.
        if (combo)
            bottom = top + 16 * (bottom - top);
        // An item's own font is applied at each layout, which is how a font set before the show
        // reaches its control.
        if (t->m_font)
            ctrl->ApplyFont(*t->m_font);
        const QRect r(QPoint(left, top), QSize(std::max(0, right - left), std::max(0, bottom - top)));
        // A combo box's rectangle holds its dropped list; the widget is its selection field
        // (the list drops as a popup of its own).
        w->setGeometry(combo ? QRect(r.topLeft(), QSize(r.width(), field)) : r);
        // The unanchored rectangle. OnSize starts from it at each resize, so rounding and growth
        // do not add up over many of them.
        ctrl->m_rcLayout = r;
    }
    const QRect client(
        0, 0, static_cast<int>((mr + ml + maxRight) * fx), static_cast<int>((mb + mt + maxBottom) * fy));
    // Must be set before the resize, whose event leads to OnSize, and OnSize measures the growth
    // against this size.
    m_designRect = client;
    m_window->resize(client.size());
    PostWindowMessage(&m_display, UWM_DISPLAY_FIT_TO_DIALOG, static_cast<WPARAM>(client.width()),
        static_cast<LPARAM>(client.height()));
}

// Moves and stretches the anchored controls by how far the window exceeds the design size. Each
// axis is worked out separately, from the layout rectangle.
void CScriptDialog::OnSize(QSize size)
{
    // No layout yet, or an empty one, which would also divide by zero below.
    if (!m_designRect || m_designRect->width() == 0 || m_designRect->height() == 0)
        return;
    const int dw = m_designRect->width();
    const int dh = m_designRect->height();
    // A window smaller than the design counts as design size: controls keep their places and are
    // cut off rather than squeezed.
    const int W = std::max(size.width(), dw);
    const int H = std::max(size.height(), dh);
    const int gx = W - dw;
    const int gy = H - dh;
    const double sx = double(W) / dw;
    const double sy = double(H) / dh;
    // One axis: the position rule moves both edges, the size rule the far edge.
    const auto apply = [](int& a, int& b, int positionRule, int sizeRule, int growth, double scale) {
        switch (positionRule) {
        case 1:
            a += growth / 2, b += growth / 2;
            break;
        case 2:
            a += growth, b += growth;
            break;
        case 3: {
            // The scaled position shifts both edges by the same amount, so the size stays: from
            // 100 to 180 at a scale of 1.5 becomes 150 to 230.
            const int moved = static_cast<int>(a * scale + 0.5);
            b += moved - a;
            a = moved;
            break;
        }
        default:
            break;
        }
        // Runs after the position rule and therefore works on edges that may already have moved.
        switch (sizeRule) {
        case 1:
            b += growth / 2;
            break;
        case 2:
            b += growth;
            break;
        case 3:
            // Scales the extent only: with a at 100 and b at 180, a scale of 1.5 puts b at 220.
            b = a + static_cast<int>((b - a) * scale + 0.5);
            break;
        default:
            break;
        }
    };
    for (const auto& [ctrl, t] : m_placed) {
        // Without an anchor the control stays where Relayout put it.
        if (t->m_anchor == 0)
            continue;
        // The far edges are left plus width and top plus height, not QRect's inclusive right and
        // bottom, so that the differences below are true sizes.
        int l = ctrl->m_rcLayout.left(), r = l + ctrl->m_rcLayout.width();
        int top = ctrl->m_rcLayout.top(), b = top + ctrl->m_rcLayout.height();
        apply(
            l, r, AnchorRule(t->m_anchor, kAnchorShiftX), AnchorRule(t->m_anchor, kAnchorShiftWidth), gx, sx);
        apply(top, b, AnchorRule(t->m_anchor, kAnchorShiftY), AnchorRule(t->m_anchor, kAnchorShiftHeight), gy,
            sy);
        QWidget* w = ctrl->GetWnd();
        const bool combo = t->GetClassOrdinal() == DIALOGCLASS_COMBOBOX;
        // A combo box keeps its current height, because its layout rectangle includes the dropped
        // list.
        w->setGeometry(QRect(QPoint(l, top), QSize(r - l, combo ? w->height() : b - top)));
    }
    if (m_window)
        m_window->update();
}

// ---- queries --------------------------------------------------------------------------------

bool CScriptDialog::HasItem(int controlId) const
{
    // With a window only controls that were really made count; before that, the defined items do.
    if (m_window)
        return m_items.count(controlId) != 0;
    return m_pTemplate->FindItem(controlId) != nullptr;
}

int CScriptDialog::GetItemKind(int controlId) const
{
    const CDialogItemTemplate* t = m_pTemplate->FindItem(controlId);
    if (!t)
        return DIALOGCLASS_OTHER;
    // Ordinal 0 means the class was given by name, so the ordinal is looked up from that name.
    // Reading the template makes this work before and after the show.
    const int ordinal
        = t->GetClassOrdinal() ? t->GetClassOrdinal() : FindDialogClassOrdinal(t->GetClassName());
    return GetDialogItemKindOfClass(ordinal);
}

POINT CScriptDialog::GetItemOffset(int controlId) const
{
    // The unit of the result depends on the state: pixels of the widget while the window exists,
    // template units before. GetItemSize does the same.
    if (m_window) {
        CSPCtrl* ctrl = GetItem(controlId);
        if (!ctrl)
            return {};
        const QPoint p = ctrl->GetWnd()->pos();
        return POINT { p.x(), p.y() };
    }
    const CDialogItemTemplate* t = m_pTemplate->FindItem(controlId);
    return t ? POINT { t->m_x, t->m_y } : POINT {};
}

SIZE CScriptDialog::GetItemSize(int controlId) const
{
    if (m_window) {
        CSPCtrl* ctrl = GetItem(controlId);
        if (!ctrl)
            return {};
        const QSize s = ctrl->GetWnd()->size();
        return SIZE { s.width(), s.height() };
    }
    const CDialogItemTemplate* t = m_pTemplate->FindItem(controlId);
    return t ? SIZE { t->m_cx, t->m_cy } : SIZE {};
}

// ---- changes --------------------------------------------------------------------------------

void CScriptDialog::ModifyItemStyle(int controlId, std::uint32_t remove, std::uint32_t add)
{
    CDialogItemTemplate* t = m_pTemplate->FindItem(controlId);
    if (!t)
        return;
    // Removes before it adds, so a bit named in both ends up set.
    t->m_style = (t->m_style & ~remove) | add;
    if (CSPCtrl* ctrl = m_window ? GetItem(controlId) : nullptr) {
        QWidget* w = ctrl->GetWnd();
        // The widget is touched only for a bit the caller named; other style changes do not show
        // or enable it again.
        if ((remove | add) & WS_VISIBLE_BIT)
            w->setVisible((t->m_style & WS_VISIBLE_BIT) != 0);
        if ((remove | add) & WS_DISABLED_BIT)
            w->setEnabled(!(t->m_style & WS_DISABLED_BIT));
        w->update();
    }
}

void CScriptDialog::SetItemAnchor(int controlId, std::uint8_t anchor)
{
    if (CDialogItemTemplate* t = m_pTemplate->FindItem(controlId))
        t->m_anchor = anchor;
}

int CScriptDialog::SetItemColors(int controlId, int textFlag, COLORREF text, int backFlag, COLORREF back)
{
    CDialogItemTemplate* t = m_pTemplate->FindItem(controlId);
    if (!t)
        return 0;
    // A negative flag leaves colour and switch as they are, 0 switches the colour off, and a
    // positive flag switches it on. The same holds for the background.
    if (textFlag >= 0) {
        t->m_bTextColor = textFlag != 0;
        t->m_textColor = text;
    }
    if (backFlag >= 0) {
        t->m_bBackColor = backFlag != 0;
        t->m_backColor = back;
    }
    // Recorded only; CreateFromTemplate applies it. The result 1 means that a window was there to
    // receive the change.
    if (!m_window)
        return 0;
    ApplyColors(controlId);
    return 1;
}

void CScriptDialog::ApplyColors(int controlId)
{
    // Also called for each control right after creation; an id without a control or a template
    // item is ignored.
    CSPCtrl* ctrl = GetItem(controlId);
    const CDialogItemTemplate* t = m_pTemplate->FindItem(controlId);
    if (!ctrl || !t)
        return;
    std::optional<QColor> text, back;
    if (t->m_bTextColor)
        text = ColorOf(t->m_textColor);
    if (t->m_bBackColor)
        back = ColorOf(t->m_backColor);
    if (text || back)
        ctrl->SetColors(text, back);
    ctrl->GetWnd()->update();
}

void CScriptDialog::SetItemText(int controlId, const std::wstring& text)
{
    if (m_window) {
        CSPCtrl* ctrl = GetItem(controlId);
        if (!ctrl)
            return;
        // A static is recognised by its control class, buttons and group boxes by their Qt widget.
        // A control that is none of these keeps the text as its widget's window title.
        if (auto* s = dynamic_cast<CSPStatic*>(ctrl))
            s->SetText(text);
        else if (auto* b = dynamic_cast<QAbstractButton*>(ctrl->GetWnd()))
            b->setText(QString::fromStdWString(text));
        else if (auto* g = dynamic_cast<QGroupBox*>(ctrl->GetWnd()))
            g->setTitle(QString::fromStdWString(text));
        else
            ctrl->GetWnd()->setWindowTitle(QString::fromStdWString(text));
        return;
    }
    CDialogItemTemplate* t = m_pTemplate->FindItem(controlId);
    if (!t)
        return;
    t->SetTitle(text);
    // The control made at the show takes the text from its record.
    const bool isLabel = controlId >= kDialogLabelControlBase;
    // One text in the record serves both label and item. For a labelled item it is the label's, so
    // a text for the item itself must not overwrite it.
    if (SItemRecord* r = FindRecord(controlId - (isLabel ? kDialogLabelControlBase : kDialogItemControlBase)))
        if (isLabel || !r->label)
            r->info.m_pszText = text;
}

void CScriptDialog::ShowItem(int controlId, bool show, bool enable)
{
    CSPCtrl* ctrl = m_window ? GetItem(controlId) : nullptr;
    if (!ctrl)
        return;
    QWidget* w = ctrl->GetWnd();
    // Asked before the change, because Qt takes the focus away from a widget that is hidden or
    // disabled. A focused inner part of the control counts as well.
    const bool hadFocus = w->hasFocus() || w->isAncestorOf(QApplication::focusWidget());
    w->setVisible(show);
    w->setEnabled(enable);
    // Keeps the focus in the dialog, so that keys still reach HandleKey with a target it knows.
    if (hadFocus && (!show || !enable))
        m_window->setFocus(Qt::OtherFocusReason);
}

int CScriptDialog::ExchangeItem(int controlId, bool put)
{
    CSPCtrl* ctrl = m_window ? GetItem(controlId) : nullptr;
    if (!ctrl)
        return 0;
    return put ? ctrl->Put() : ctrl->Get();
}

int CScriptDialog::ExchangeAllItems(bool put)
{
    if (!m_window)
        return 0;
    int result = 0;
    // Every control is exchanged even after one reports something; the largest result is returned,
    // and results below 0 are lost against the starting 0.
    for (const auto& [id, ctrl] : m_items)
        result = std::max(result, put ? ctrl->Put() : ctrl->Get());
    return result;
}

void CScriptDialog::SetItemFont(int controlId, const LogFont& font)
{
    CDialogItemTemplate* t = m_pTemplate->FindItem(controlId);
    if (!t)
        return;
    // Kept in the template so that Relayout can apply it again, and so that it works before the
    // show. Fields the font leaves open come from the dialog's font.
    t->m_font = std::make_unique<QFont>(FontOf(font, GetDialogFont()));
    if (CSPCtrl* ctrl = m_window ? GetItem(controlId) : nullptr)
        ctrl->ApplyFont(*t->m_font);
}

void CScriptDialog::SetLayout(double left, double top, double right, double bottom)
{
    const double values[4] = { left, top, right, bottom };
    for (int i = 0; i < 4; ++i)
        if (values[i] >= 0)
            m_margins[i] = static_cast<int>(values[i] * 100 + 0.5);
    if (m_window)
        Relayout(false);
}

// Changes only the template, and the label together with its item; the widgets follow at the next
// Relayout. Note the order of the arguments, top before left.
void CScriptDialog::SetItemPosition(
    int controlId, int labelId, double top, double left, double width, double height)
{
    CDialogItemTemplate* item = m_pTemplate->FindItem(controlId);
    if (!item)
        return;
    // A negative value keeps the old coordinate; 2.5 gives 250.
    const auto position
        = [](double v, int old) { return v >= 0 ? std::max(0, static_cast<int>(v * 100)) : old; };
    // Extents follow the same rule but do not go below 2 units.
    const auto extent
        = [](double v, int old) { return v >= 0 ? std::max(2, static_cast<int>(v * 100)) : old; };
    const int newTop = position(top, item->m_y);
    const int newLeft = position(left, item->m_x);
    const int newWidth = extent(width, item->m_cx);
    const int newHeight = extent(height, item->m_cy);
    int itemTop = newTop;
    int itemLeft = newLeft;
    // The side of the label is read from where the two stand now, so the item's own fields may
    // change only after these tests. The new position is that of the pair, not of the control
    // alone.
    if (CDialogItemTemplate* label = m_pTemplate->FindItem(labelId)) {
        if (label->m_y < item->m_y) {
            // Above: the item stays directly under its label, as CreateLabel put it.
            label->m_x = Coord(newLeft);
            label->m_y = Coord(newTop);
            // A label above follows the new width of its item. With a top of 300 and a label 100
            // high, the item goes to 400.
            label->m_cx = Coord(newWidth);
            itemTop = newTop + label->m_cy;
        } else if (label->m_x < item->m_x) {
            label->m_x = Coord(newLeft);
            label->m_y = Coord(newTop);
            // On the left the label keeps its width and the item starts behind it: 500 plus a
            // label of 400 gives 900.
            itemLeft = newLeft + label->m_cx;
        } else {
            // On the right the label starts at the item's new far edge, and the item takes the
            // given position itself.
            label->m_x = Coord(newLeft + newWidth);
            label->m_y = Coord(newTop);
        }
    }
    item->m_x = Coord(itemLeft);
    item->m_y = Coord(itemTop);
    item->m_cx = Coord(newWidth);
    item->m_cy = Coord(newHeight);
}

void CScriptDialog::ApplyBitmap(
    int controlId, const QPixmap& bitmap, const std::wstring& toolTip, bool fromFile)
{
    CSPCtrl* ctrl = GetItem(controlId);
    if (!ctrl)
        return;
    const int kind = GetItemKind(controlId);
    // Other kinds ignore the request, with no bitmap or tool tip set.
    if (kind != DIALOGCLASS_BUTTON && kind != DIALOGCLASS_STATIC)
        return;
    ctrl->SetBitmap(bitmap, QString::fromStdWString(toolTip));
    // The styles follow: a bitmap control, or a text control again when nothing loaded.
    const bool button = kind == DIALOGCLASS_BUTTON;
    // Removing the bitmap styles goes through ModifyItemStyle, so the template agrees with what
    // the control shows.
    if (bitmap.isNull())
        ModifyItemStyle(controlId, button ? kButtonBitmapStyles : kStaticBitmapStyles, 0);
    else if (button)
        ModifyItemStyle(controlId, 0, fromFile ? kButtonBitmapFileStyles : kButtonBitmapStyles);
    else
        ModifyItemStyle(controlId, 0, fromFile ? kStaticBitmapFileStyles : kStaticBitmapStyles);
    ctrl->GetWnd()->update();
}

void CScriptDialog::SetItemBitmap(int controlId, int resource, const std::wstring* toolTip)
{
    if (!m_window || !GetItem(controlId))
        return;
    const QPixmap bitmap = ToolBarPicture(resource);
    std::wstring tip = toolTip ? *toolTip : std::wstring();
    // Only a null toolTip asks for the built-in text; an empty string from the caller means no
    // tip.
    if (!bitmap.isNull() && !toolTip && GetItemKind(controlId) == DIALOGCLASS_BUTTON) {
        // The tool-tip field of the artwork's text: between the first and second line feed.
        std::wstring text;
        if (LoadToolBarString(resource, text)) {
            const std::size_t first = text.find(L'\n');
            if (first != std::wstring::npos) {
                // From "a\nb\nc" this takes "b". Without a second line feed the rest of the text
                // is taken, and without a first one the tip stays empty.
                const std::size_t second = text.find(L'\n', first + 1);
                tip = text.substr(
                    first + 1, second == std::wstring::npos ? std::wstring::npos : second - first - 1);
            }
        }
    }
    ApplyBitmap(controlId, bitmap, tip, false);
}

void CScriptDialog::SetItemBitmapByName(int controlId, const std::wstring& file, const std::wstring* toolTip)
{
    if (!m_window || !GetItem(controlId))
        return;
    QImage image;
    std::vector<COLORREF> palette;
    QPixmap bitmap;
    // If loading fails the pixmap stays null, and ApplyBitmap then turns the control back into a
    // text control.
    if (LoadBitmapWithPalette(file, image, palette))
        bitmap = QPixmap::fromImage(image);
    ApplyBitmap(controlId, bitmap, toolTip ? *toolTip : std::wstring(), true);
}

// Gives the focus to a control and returns its id, or gives it to the window and returns 0. The
// remembered id changes only when the control can take the focus.
int CScriptDialog::SetFocusItem(int controlId)
{
    if (!m_window)
        return 0;
    // 0 asks for the control that last had the focus, or the first in m_items when none is
    // remembered.
    if (controlId == 0)
        controlId = m_nFocusId != 0 ? m_nFocusId : (m_items.empty() ? 0 : m_items.begin()->first);
    CSPCtrl* ctrl = GetItem(controlId);
    if (ctrl && ctrl->GetWnd()->isEnabled() && !ctrl->GetWnd()->isHidden()) {
        QWidget* w = ctrl->GetWnd();
        w->setFocus(Qt::OtherFocusReason);
        m_nFocusId = controlId;
        m_display.SetLastFocus(w);
        return controlId;
    }
    m_window->setFocus(Qt::OtherFocusReason);
    return 0;
}

void CScriptDialog::OnSetFocus()
{
    // The window passes the focus on to the remembered control, so coming back to the dialog
    // resumes where the user was.
    if (m_nFocusId != 0)
        SetFocusItem(m_nFocusId);
}

void CScriptDialog::OnFocusChanged(QWidget* now)
{
    // Focus moving to the window itself or outside the dialog finds no control, and the remembered
    // id survives.
    if (CSPCtrl* ctrl = FindControlOf(now))
        m_nFocusId = ctrl->GetControlId();
}

int CScriptDialog::ConnectItem(int controlId, CSPOut* source, int flag)
{
    (void)flag;
    if (!m_window) {
        // The item exists from its definition; its control is made at the show.
        const int itemId = controlId - kDialogItemControlBase;
        // The bounds are tested first, so ids that do not belong to an item, such as a label's,
        // are answered as missing.
        SItemRecord* record = itemId >= 0 && itemId <= kMaxDialogItemId ? FindRecord(itemId) : nullptr;
        if (!record)
            return DIALOGCONNECT_NO_ITEM;
        return ConnectRecord(*record, source) ? DIALOGCONNECT_DONE : DIALOGCONNECT_REFUSED;
    }
    CSPCtrl* ctrl = GetItem(controlId);
    if (!ctrl)
        return DIALOGCONNECT_NO_ITEM;
    return ctrl->ConnectInput(source) ? DIALOGCONNECT_DONE : DIALOGCONNECT_REFUSED;
}

bool CScriptDialog::ConnectRecord(SItemRecord& record, CSPOut* source)
{
    // The old connection must end before a new one is made. If it refuses to, it stays in place
    // and the call fails.
    if (record.input) {
        if (!record.input->Disconnect())
            return false;
        record.input.reset();
    }
    // A null source only disconnects.
    if (!source)
        return true;
    // Held by pointer, so the connected object keeps its address when the records move in their
    // container. If the new source refuses, the record is left without an input.
    auto input = std::make_unique<CSPIn>();
    if (!input->Connect(source))
        return false;
    record.input = std::move(input);
    return true;
}

// ---- popups ---------------------------------------------------------------------------------

bool CScriptDialog::AddPopup(const std::wstring& name, const std::vector<std::wstring>& texts)
{
    if (name.empty() || texts.empty())
        return false;
    SPopup* popup = nullptr;
    const int index = FindPopup(name);
    // A known name gets new items in its old place. Its index is part of the numbers reported to
    // the shell, so it must not change.
    if (index >= 0) {
        popup = &m_popups[static_cast<std::size_t>(index)];
        popup->items.clear();
    } else {
        popup = &m_popups.emplace_back();
        popup->name = name;
    }
    for (const std::wstring& text : texts)
        popup->items.push_back(SPopupItem { text, 1 });
    return true;
}

int CScriptDialog::FindPopup(std::wstring_view name) const
{
    if (name.empty())
        return -1;
    // Names are compared without regard to case, so "Edit" and "edit" are the same popup. An empty
    // name finds nothing.
    const QString wanted = QString::fromWCharArray(name.data(), static_cast<int>(name.size()));
    for (std::size_t i = 0; i < m_popups.size(); ++i)
        if (QString::fromStdWString(m_popups[i].name).compare(wanted, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

namespace {
// "*" is a separator, ">" opens a submenu and "<" closes it; only other texts are counted and can
// be chosen.
bool IsOrdinaryPopupText(const std::wstring& text)
{
    return text != L"*" && !(text.starts_with(L'>') || text.starts_with(L'<'));
}
} // namespace

// Finds the item by the number a choice reports: popup index times kDialogPopupItems plus the
// position among the ordinary items. The new state shows when the menu is next built.
bool CScriptDialog::SetPopupItemState(int number, int enable, int check)
{
    if (number < 0)
        return false;
    const std::size_t index = static_cast<std::size_t>(number / kDialogPopupItems);
    if (index >= m_popups.size())
        return false;
    int wanted = number % kDialogPopupItems;
    for (SPopupItem& item : m_popups[index].items) {
        // The test of the text comes first, so wanted counts down only on ordinary items. With
        // "Copy", "*", "Paste", number 1 of the popup is "Paste".
        if (!IsOrdinaryPopupText(item.text) || wanted-- != 0)
            continue;
        // 0 clears the bit, a positive value sets it and a negative one leaves it alone; check
        // works alike.
        if (enable == 0)
            item.state &= ~1;
        else if (enable > 0)
            item.state |= 1;
        if (check == 0)
            item.state &= ~2;
        else if (check > 0)
            item.state |= 2;
        return true;
    }
    return false;
}

bool CScriptDialog::ShowContextMenu(int index)
{
    if (!m_window || index < 0 || index >= static_cast<int>(m_popups.size()))
        return false;
    const SPopup& popup = m_popups[static_cast<std::size_t>(index)];
    if (popup.items.empty())
        return false;
    // The previous menu is deleted here and not when it closes; at most one is kept.
    delete m_contextMenu.data();
    auto* menu = new QMenu(m_window);
    menu->setAttribute(Qt::WA_DeleteOnClose, false);
    m_contextMenu = menu;
    QMenu* current = menu;
    // Numbers run on through the submenus in the order of the texts, matching the count in
    // SetPopupItemState.
    int command = kFirstDialogPopupCommand;
    for (const SPopupItem& item : popup.items) {
        const QString text = QString::fromStdWString(item.text);
        if (item.text == L"*") {
            current->addSeparator();
        } else if (item.text.starts_with(L'>')) {
            // The submenu belongs to its parent menu; "<" goes back to the parent.
            current = current->addMenu(text.mid(1));
        } else if (item.text.starts_with(L'<')) {
            // At the top level "<" has nothing to close and is ignored; this also keeps current
            // inside the menu.
            if (auto* parent = qobject_cast<QMenu*>(current->parent()); parent && current != menu)
                current = parent;
        } else {
            QAction* action = current->addAction(text);
            const int id = command++;
            // Items past the hundredth would report the next popup's numbers.
            action->setEnabled((item.state & 1) != 0 && id - kFirstDialogPopupCommand < kDialogPopupItems);
            if (item.state & 2) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            QObject::connect(action, &QAction::triggered, menu, [this, id] { OnPopupCommand(id); });
        }
    }
    // Stored before the menu opens, because OnPopupCommand needs it to tell which popup the choice
    // came from.
    m_nContextPopup = index;
    const QRect client(m_window->mapToGlobal(QPoint(0, 0)), m_window->size());
    // Keeps the menu's corner inside the window. The inner max guards an empty window, where the
    // right edge lies before the left and std::clamp would be undefined.
    m_ptContext.setX(std::clamp(m_ptContext.x(), client.left(), std::max(client.left(), client.right())));
    m_ptContext.setY(std::clamp(m_ptContext.y(), client.top(), std::max(client.top(), client.bottom())));
    // popup returns at once; the choice arrives later through the triggered connection.
    menu->popup(m_ptContext);
    return true;
}

QMenu* CScriptDialog::GetContextMenu() const
{
    return m_contextMenu.data();
}

void CScriptDialog::DeletePopups()
{
    m_popups.clear();
}

void CScriptDialog::OnPopupCommand(int commandId)
{
    // The third ordinary item of popup 2 reports 2 * kDialogPopupItems + 2. SetPopupItemState
    // splits the same number again.
    PostToShell(
        UWM_SHELL_CMITEM, m_nContextPopup * kDialogPopupItems + (commandId - kFirstDialogPopupCommand));
}

void CScriptDialog::OnContextMenu(QWidget* child, QPoint globalPoint, bool fromKeyboard)
{
    // -1 tells the shell that the click hit no control.
    int itemId = -1;
    CSPCtrl* ctrl = FindControlOf(child);
    if (ctrl) {
        const int id = ctrl->GetControlId();
        // A click on a label reports the same item id as one on its control.
        itemId = id >= kDialogLabelControlBase ? id - kDialogLabelControlBase : id - kDialogItemControlBase;
        if (fromKeyboard) {
            const QWidget* w = ctrl->GetWnd();
            // The keyboard gives no useful point, so the menu opens a quarter of the way into the
            // control.
            globalPoint = w->mapToGlobal(QPoint(w->width() / 4, w->height() / 4));
        }
    }
    // Kept for ShowContextMenu, which opens the menu at this point; here the shell is only told
    // about the request.
    m_ptContext = globalPoint;
    PostToShell(UWM_SHELL_CMSTAT, itemId);
}

// ---- events ---------------------------------------------------------------------------------

void CScriptDialog::PostToShell(std::uint32_t message, long data, std::unique_ptr<std::wstring> text)
{
    // The sender is the object the MENU item holds.
    const CSPDialog* sender = this;
    m_display.NotifyShell(sender, message, data, std::move(text));
}

void CScriptDialog::OnControlEvent(std::uint32_t shellMessage, long data, std::unique_ptr<std::wstring> text)
{
    m_display.SetDialogFocused(true);
    // Must come before the post: it turns control ids into the item ids that scripts use.
    RewriteDialogEvent(shellMessage, data, text);
    PostToShell(shellMessage, data, std::move(text));
}

void CScriptDialog::OnOK()
{
    m_display.SetDialogFocused(true);
    PostToShell(UWM_SHELL_OKAY, -1);
}

void CScriptDialog::OnCancel()
{
    m_display.SetDialogFocused(true);
    PostToShell(UWM_SHELL_CANCEL, -1);
}

void CScriptDialog::OnWheel(int delta, int keyState)
{
    // The delta must fit the signed high half of the packed value. A delta of -120 with key state
    // 8 becomes 0xFF880008.
    delta = std::clamp(delta, -32768, 32767);
    PostToShell(UWM_SHELL_WHEEL,
        static_cast<long>((static_cast<std::uint32_t>(delta & 0xFFFF) << 16) | (keyState & 0xFFFF)));
}

bool CScriptDialog::GetShellVariable(const std::wstring& name, std::wstring& value)
{
    return m_display.ReadShellVariable(name, value);
}

int CScriptDialog::SetShellVariable(const std::wstring& name, const std::wstring& value)
{
    return m_display.WriteShellVariable(name, value);
}

CItemRef CScriptDialog::FindShellItem(const std::wstring& name, int kind)
{
    return m_display.FindShellItem(name, kind);
}

void CScriptDialog::OnControlStateChanged()
{
    m_display.OnDialogStateChanged();
}

std::vector<std::pair<int, bool>> CScriptDialog::GetListEditStates() const
{
    std::vector<std::pair<int, bool>> states;
    for (const auto& [id, control] : m_items)
        if (const auto* list = dynamic_cast<const CSPListCtrl*>(control))
            states.emplace_back(id - kDialogItemControlBase, list->IsEditing());
    return states;
}

// ---- keys -----------------------------------------------------------------------------------

bool CScriptDialog::HandleKeyDown(int key, int modifiers)
{
    return HandleKey(QApplication::focusWidget(), true, key, modifiers);
}

bool CScriptDialog::HandleKeyUp(int key, int modifiers)
{
    return HandleKey(QApplication::focusWidget(), false, key, modifiers);
}

// Decides who gets a key: the shell, the control or the dialog's own Enter and Esc handling. True
// means the key is used up; false lets it go on its normal way.
bool CScriptDialog::HandleKey(QWidget* target, bool press, int key, int modifiers)
{
    if (!target || !m_window)
        return false;
    // Releases are left to the widgets; only that of Control is passed to the display.
    if (!press) {
        if (key == kKeyControl)
            m_display.NotifyModifierKey(key, 0);
        return false;
    }
    const bool ctrlDown = (modifiers & KEYMOD_CONTROL) != 0;
    if (key == kKeyTab && ctrlDown) {
        m_display.ToggleFocus();
        return true;
    }
    if (key == kKeyControl)
        m_display.NotifyModifierKey(key, 1);
    // A table list's cell editor handles its keys first (Enter, Tab and Escape end the edit).
    for (const QWidget* w = target; w && w != m_window; w = w->parentWidget())
        if (dynamic_cast<const CInPlaceEdit*>(w) || dynamic_cast<const CComboBoxExt*>(w))
            return false;
    bool consumed = false;
    // A key the control keeps for itself is not reported; the dialog manager still sees it.
    bool leftToControl = false;
    CSPCtrl* ctrl = nullptr;
    // With the focus on no control, the key is reported and used up here.
    if (target == m_window || target == &m_display) {
        consumed = true;
    } else {
        ctrl = FindControlOf(target);
        if (!ctrl)
            return false;
        // A popup of a control (a combo box's dropped list) keeps its keys.
        if (target->window() != ctrl->GetWnd()->window())
            return false;
        const std::optional<bool> rule = ControlKeyRule(ctrl->GetClassOrdinal(), key, modifiers);
        leftToControl = !rule;
        consumed = rule.value_or(false);
    }
    const bool neverReported
        = key == kKeyTab || key == kKeyShift || key == kKeyControl || key == kKeyApps || key == kKeyF1;
    if (!leftToControl && !neverReported)
        PostToShell(
            UWM_SHELL_KEY, key + (ctrlDown ? 0x10000 : 0) + ((modifiers & KEYMOD_SHIFT) ? 0x20000 : 0));
    if (consumed)
        return !neverReported;
    // The control sees the key before the dialog gives Enter and Esc their meaning.
    if (ctrl)
        ctrl->PreTranslateKey(key, modifiers);
    if (ctrl && ctrl->KeepsDialogKeys())
        return false;
    // What the dialog manager makes of Enter and Esc: a focused push button's click, else the
    // default button's command or OKAY; CANCEL. The dialog stays.
    if (key == kKeyEnter && !ctrlDown && (modifiers & KEYMOD_ALT) == 0) {
        // Enter in an edit control belongs to the control and does not trigger the default button.
        if (ctrl && ctrl->GetClassOrdinal() == DIALOGCLASS_EDIT)
            return false;
        if (auto* b = dynamic_cast<CSPButton*>(ctrl);
            b && (b->GetType() == EButtonType::Push || b->GetType() == EButtonType::DefaultPush)) {
            if (auto* button = dynamic_cast<QAbstractButton*>(ctrl->GetWnd()))
                button->click();
            // A focused push button takes Enter even if it is not the default one, and the search
            // below is skipped.
            return true;
        }
        for (const auto& [id, c] : m_items)
            if (auto* b = dynamic_cast<CSPButton*>(c); b && b->GetType() == EButtonType::DefaultPush) {
                // A disabled default button is not clicked, yet the key still ends here and OKAY
                // is not sent.
                if (auto* button = dynamic_cast<QAbstractButton*>(c->GetWnd()); button && button->isEnabled())
                    button->click();
                return true;
            }
        // Reached only when no default button exists.
        OnOK();
        return true;
    }
    // Shift does not matter here, but Ctrl or Alt with Esc is left to others.
    if (key == kKeyEscape && (modifiers & (KEYMOD_ALT | KEYMOD_CONTROL)) == 0) {
        OnCancel();
        return true;
    }
    return false;
}

} // namespace qor
