// The application object of the program and of the tests that run Qt widgets: an event is
// delivered with what its poster handed over (platform/QueueHandOver.h), before the
// application's event filters or the receiver read it.
#pragma once

#include <QApplication>

#include "platform/QueueHandOver.h"

namespace qor {

class CQorApplication final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        MarkDeliveredTo(receiver);
        return QApplication::notify(receiver, event);
    }
};

} // namespace qor
