// CSPToolBar: a tool bar of a display, made of predefined command buttons (ids 4001 to 4066)
// that show our own pictures; the script gives its id. A button is a QAction whose data is
// its command id, checkable when the button has the check style. GUI thread.
#pragma once

#include <QPixmap>
#include <QToolBar>

namespace qor {

class CSPToolBar final : public QToolBar {
public:
    // The title is the window text of a floating bar; the object name is "toolbar_<id>".
    CSPToolBar(int id, const QString& title, QWidget* parent);

    int GetId() const { return m_nId; }
    void SetId(int id);
    int GetFlags() const { return m_nFlags; }
    void SetFlags(int flags) { m_nFlags = flags; }

    // The button of a command id, or null.
    QAction* FindCommand(int commandId) const;

private:
    int m_nId = 0;
    int m_nFlags = 0;
};

// The picture of a tool-bar command (4001 to 4066) or of a dialog picture (4201 to 4207); a
// null pixmap for any other id. Our own drawings: tool-bar pictures are 16 × 15 (4001 to
// 4034) or 24 × 24 pixels (4035 to 4066); the dialog pictures have the sizes of the set
// (32 × 32 symbols, a 552 × 21 level scale, logos).
QPixmap ToolBarPicture(int id);

} // namespace qor
