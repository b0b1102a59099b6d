// CGOWnd: a child window of a graph that keeps an ordered list of graph objects (not owned)
// and draws them, through an off-screen image unless told otherwise, whenever it is painted.
// The same list renders into any device context for printing and export. Axis titles, tick
// labels, scales, activation strips and the pane plot areas are such windows. Used on the
// display's user-interface thread only.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "zelgraph/objects/GraphObject.h"
#include "zelgraph/window/WindowMessage.h"

namespace qor {

// Drawing flags.
inline constexpr unsigned GOWND_NO_BUFFER = 0x1;
inline constexpr unsigned GOWND_NO_ERASE = 0x2;
inline constexpr unsigned GOWND_TRANSPARENT = 0x4;

// Redraw modes (see CGOWnd::SetRedrawMode).
inline constexpr unsigned kRedrawStraight = GOWND_NO_BUFFER;
inline constexpr unsigned kRedrawBuffered = GOWND_NO_ERASE;
inline constexpr unsigned kRedrawStreaming = GOWND_NO_BUFFER | GOWND_NO_ERASE;

// Key flags of mouse messages.
inline constexpr int MK_LBUTTON = 0x1;
inline constexpr int MK_RBUTTON = 0x2;
inline constexpr int MK_SHIFT = 0x4;
inline constexpr int MK_CONTROL = 0x8;
int MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

class CGOWnd : public QWidget, public CGraphObjectOwner {
public:
    explicit CGOWnd(CSPGraph* graph);
    ~CGOWnd() override;

    virtual void Render(CGdiDC& dc, const RECT& rect, int colorMode);
    // Stores colours and flags and makes the (hidden) child window; 1 on success.
    virtual int Create(const std::wstring& name, unsigned flags, const RECT& rect, COLORREF screenBackground,
        COLORREF printBackground, QWidget* parent, int id);

    // Takes the window down (hidden, out of its parent); the object stays for a new Create.
    void Destroy();
    void AddObject(CGraphObject* object, bool atTail);
    bool HasObject(const CGraphObject* object) const;
    void RemoveObject(CGraphObject* object, bool invalidate);
    void RemoveAllObjects(bool destroy);
    const std::vector<CGraphObject*>& GetObjects() const { return m_objects; }
    void SetVisible(bool visible);
    void InvalidateWindow(bool erase);
    CSPGraph* GetGraph() const override { return m_graph; }
    void SetDisplay(CSPDisplay* display) { m_display = display; }
    int GetControlId() const { return m_id; }
    unsigned GetDrawingFlags() const { return m_flags; }
    // The redraw mode is the pair GOWND_NO_BUFFER | GOWND_NO_ERASE of the drawing flags: 0
    // buffered with erasing, 1 straight into the window, 2 buffered without erasing, 3 straight
    // without erasing. The other flags stay.
    void SetRedrawMode(unsigned mode)
    {
        m_flags
            = (m_flags & ~(GOWND_NO_BUFFER | GOWND_NO_ERASE)) | (mode & (GOWND_NO_BUFFER | GOWND_NO_ERASE));
    }
    COLORREF GetScreenBackground() const { return m_screenBackground; }
    void SetScreenBackground(COLORREF color) { m_screenBackground = color; }
    COLORREF GetPrintBackground() const { return m_printBackground; }
    void SetPrintBackground(COLORREF color) { m_printBackground = color; }

    // CGraphObjectOwner.
    RECT GetClientRect() const override;
    int GetPaneNumber() const override { return 0; }
    bool IsWindow() const override { return m_created; }
    void InvalidateRect(const RECT* rect, bool erase) override;
    void InvalidateRegion(const CGdiRegion& region, bool erase) override;
    CSPDisplay* GetDisplay() const override { return m_display; }
    RECT GetUpdateRect() const override;
    // Buffered drawing always starts from the background; straight drawing unless told not
    // to erase.
    bool ErasesBeforeDrawing() const override
    {
        return !(m_flags & GOWND_NO_BUFFER) || !(m_flags & GOWND_NO_ERASE);
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Draws the objects into a context over the client rectangle (the pane overrides it to
    // add what it draws itself).
    virtual void DrawObjects(CGdiDC& dc, const RECT& client);

    RECT m_updateRect {};

private:
    CSPGraph* m_graph;
    CSPDisplay* m_display = nullptr;
    COLORREF m_screenBackground = 0;
    COLORREF m_printBackground = 0xFFFFFF;
    unsigned m_flags = 0;
    int m_id = 0;
    bool m_created = false;
    std::vector<CGraphObject*> m_objects;
};

} // namespace qor
