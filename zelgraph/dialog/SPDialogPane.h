// CSPDialogPane: the dock that carries a display's script dialog beside its graphs. The frame's
// ArrangeDialog makes it on first need and puts the dialog's current window into it, so after
// a reset the pane hosts the new window of the same dialog. Its dialog always fills it (the
// dock's own layout); hiding it is the dialog states' business. GUI thread.
#pragma once

#include <QDockWidget>

namespace qor {

class CSPDialogPane final : public QDockWidget {
public:
    explicit CSPDialogPane(QWidget* parent);
    // The dialog window it hosts, or null.
    QWidget* GetDialogWindow() const { return widget(); }
};

} // namespace qor
