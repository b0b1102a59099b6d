// ArrangeDialog: where a display frame puts its graph container and its script dialog. In a
// display with graphs the container is the frame's central widget and a shown dialog sits in
// a dock beside it, on the side the layout names; in a display without graphs a shown dialog
// is the central widget itself. Called by the frame on the GUI thread when the dialog is
// shown or a layout is committed (resizeOnly false) and after the frame was fitted to the
// dialog's size (resizeOnly true).
#pragma once

#include <QSize>

class QDockWidget;
class QMainWindow;
class QWidget;

namespace qor {

class CSPGraphContainerWnd;
struct SDisplayLayout;

// Dialog placement flag: the dialog's dock floats.
inline constexpr int DIALOGSTYLE_FLOATING = 0x2;

struct SDialogArrangement {
    QMainWindow* frame = nullptr;
    // The frame's graph container; null for a dialog-only display.
    CSPGraphContainerWnd* container = nullptr;
    // The dialog's window; null while there is none.
    QWidget* dialog = nullptr;
    // The frame kind is neither 1 nor 2 and the layout has at least one cell.
    bool hasGraphs = false;
    bool dialogShown = false;
    // The display's dialog placement flags (DIALOGSTYLE_FLOATING).
    int dialogStyle = 0;
    // The size the dialog asked for.
    QSize dialogSize;
    // The live layout: the dialog's side and the cells handed to the container.
    const SDisplayLayout* layout = nullptr;
};

// Arranges container and dialog; pane is the dialog's dock from an earlier call, or null.
// With graphs, the container always gets the layout's cells and their proportions; a hidden
// dialog leaves the dock as it is (hiding it belongs to the dialog states).
// Returns the dock in use afterwards (made here on first need, a Qt child of the frame named
// "dialogpane"), or the given one. Neither the container nor the dialog is ever deleted: a
// widget that stops being the central widget stays a hidden child of the frame.
QDockWidget* ArrangeDialog(const SDialogArrangement& arrangement, QDockWidget* pane, bool resizeOnly);

} // namespace qor
