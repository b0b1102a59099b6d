/*
 * Connects Qt's widget events to a list of graph objects: painting, resizing and rendering walk
 * the list from front to back, so a later object draws over an earlier one. Create must come
 * first, because SetVisible and the invalidate calls do nothing until m_created is set, and again
 * after Destroy. An invalidate call only schedules a paint; paintEvent then sets m_updateRect,
 * lets DrawObjects call the objects and clears the rectangle again. Left clicks go to the parent
 * widget as messages.
 */
#include "zelgraph/window/GOWnd.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "zelgraph/draw/GdiRegion.h"

namespace qor {

// The left button with Shift gives 0x1 | 0x4 = 5; a middle button or Alt adds nothing.
int MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    int flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

CGOWnd::CGOWnd(CSPGraph* graph)
    : m_graph(graph)
{
    m_objects.reserve(10);
    RegisterMessageWindow(this);
}

CGOWnd::~CGOWnd()
{
    UnregisterMessageWindow(this);
    // The objects outlive the window; none may keep pointing at it.
    for (CGraphObject* object : m_objects)
        if (object->GetOwner() == this)
            object->SetOwner(nullptr);
    // False keeps the objects alive. The call only empties the list, so the owner pointers have to
    // be cleared before it.
    RemoveAllObjects(false);
}

int CGOWnd::Create(const std::wstring& name, unsigned flags, const RECT& rect, COLORREF screenBackground,
    COLORREF printBackground, QWidget* parent, int id)
{
    m_screenBackground = screenBackground;
    m_printBackground = printBackground;
    m_flags = flags;
    m_id = id;
    setObjectName(QString::fromStdWString(name));
    // The parent is set before the geometry, which Qt takes relative to the parent.
    setParent(parent);
    setGeometry(ToQRect(rect));
    // An opaque window promises Qt that paintEvent covers all of it, so Qt paints no background of
    // its own first; a transparent window cannot promise that.
    setAttribute(Qt::WA_OpaquePaintEvent, (flags & GOWND_TRANSPARENT) == 0);
    hide();
    m_created = true;
    return 1;
}

void CGOWnd::Destroy()
{
    if (!m_created)
        return;
    // Hidden first, because a widget without a parent becomes a top-level window. Colours, flags
    // and the object list are kept.
    hide();
    setParent(nullptr);
    m_created = false;
}

void CGOWnd::Render(CGdiDC& dc, const RECT& rect, int colorMode)
{
    // Any other colour mode fills nothing and leaves the context's background colour as it was,
    // but the objects are still drawn.
    const bool known = colorMode == kColorModeScreen || colorMode == kColorModePrint;
    const COLORREF background = colorMode == kColorModeScreen ? m_screenBackground : m_printBackground;
    if (!(m_flags & GOWND_TRANSPARENT) && known)
        dc.FillRect(rect, background);
    if (known)
        dc.SetBkColor(background);
    for (CGraphObject* object : m_objects)
        object->OnDraw(dc, rect, colorMode);
}

void CGOWnd::AddObject(CGraphObject* object, bool atTail)
{
    // The list is not searched for duplicates: an object added twice is drawn twice, and
    // RemoveObject takes out one entry per call.
    object->SetOwner(this);
    if (atTail)
        m_objects.push_back(object);
    else
        m_objects.insert(m_objects.begin(), object);
}

bool CGOWnd::HasObject(const CGraphObject* object) const
{
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

void CGOWnd::RemoveObject(CGraphObject* object, bool invalidate)
{
    if (invalidate)
        InvalidateWindow(true);
    const auto it = std::find(m_objects.begin(), m_objects.end(), object);
    if (it == m_objects.end())
        return;
    // Reached only for an object found in this list, so one that sits in another window keeps its
    // owner.
    object->SetOwner(nullptr);
    m_objects.erase(it);
}

void CGOWnd::RemoveAllObjects(bool destroy)
{
    if (destroy)
        for (CGraphObject* object : m_objects)
            delete object;
    m_objects.clear();
}

void CGOWnd::SetVisible(bool visible)
{
    if (m_created)
        QWidget::setVisible(visible);
}

void CGOWnd::InvalidateWindow(bool erase)
{
    if (m_created)
        InvalidateRect(nullptr, erase);
}

RECT CGOWnd::GetClientRect() const
{
    return RECT { 0, 0, width(), height() };
}

void CGOWnd::InvalidateRect(const RECT* rect, bool /*erase*/)
{
    if (!m_created)
        return;
    if (rect)
        update(ToQRect(*rect));
    else
        update();
}

void CGOWnd::InvalidateRegion(const CGdiRegion& region, bool /*erase*/)
{
    if (m_created && !region.IsEmpty())
        update(region.GetQRegion());
}

RECT CGOWnd::GetUpdateRect() const
{
    // Outside a paint m_updateRect is empty, and the whole client area stands in for it.
    return m_updateRect.IsEmpty() ? GetClientRect() : m_updateRect;
}

void CGOWnd::DrawObjects(CGdiDC& dc, const RECT& client)
{
    for (CGraphObject* object : m_objects)
        object->Draw(dc, client);
}

void CGOWnd::paintEvent(QPaintEvent* event)
{
    if (event->region().isEmpty())
        return;
    m_updateRect = FromQRect(event->rect());
    const RECT client = GetClientRect();
    const int bkMode = (m_flags & GOWND_TRANSPARENT) ? TRANSPARENT : OPAQUE;
    if (!(m_flags & GOWND_NO_BUFFER)) {
        // At least one pixel each way, since a QImage without size cannot be painted on.
        QImage image = MakeGdiImage(std::max(1, client.right), std::max(1, client.bottom));
        {
            // The inner scope ends this context before the image is copied to the window.
            CGdiDC dc(image);
            dc.SetBkColor(m_screenBackground);
            dc.SetBkMode(bkMode);
            dc.FillRect(client, m_screenBackground);
            DrawObjects(dc, client);
        }
        QPainter painter(this);
        painter.drawImage(0, 0, image);
    } else {
        CGdiDC dc(*this);
        if (!(m_flags & GOWND_NO_ERASE))
            dc.FillRect(client, m_screenBackground);
        dc.SetBkColor(m_screenBackground);
        dc.SetBkMode(bkMode);
        DrawObjects(dc, client);
    }
    m_updateRect = RECT {};
}

void CGOWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const RECT rect { 0, 0, width(), height() };
    for (CGraphObject* object : m_objects)
        object->OnRectChanged(rect);
}

void CGOWnd::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !parentWidget())
        return;
    const QPoint p = event->position().toPoint();
    SendWindowMessage(parentWidget(), WM_LBUTTONDOWN,
        static_cast<WPARAM>(MouseKeyFlags(event->buttons(), event->modifiers())),
        MakePointLParam(p.x(), p.y()));
}

} // namespace qor
