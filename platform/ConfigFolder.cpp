// The user's configuration folder, from Qt's standard locations.
#include <QStandardPaths>
#include <QString>

#include "platform/Paths.h"

namespace qor {

std::wstring UserConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).toStdWString();
}

} // namespace qor
