/*
 * Names the dock pane and starts it with an empty title.
 */
#include "zelgraph/dialog/SPDialogPane.h"

namespace qor {

CSPDialogPane::CSPDialogPane(QWidget* parent)
    : QDockWidget(parent)
{
    setObjectName(QStringLiteral("dialogpane"));
    setWindowTitle(QString());
}

} // namespace qor
