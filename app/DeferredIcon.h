// An icon made the first time it is drawn or measured, by a function given now: icons that
// may never be shown (a hidden button's, the window's without a display) cost nothing until
// then. Copies share the icon once made. GUI thread only, as every QIcon.
#pragma once

#include <functional>

#include <QIcon>

namespace qor {

QIcon DeferredIcon(std::function<QIcon()> make);

} // namespace qor
