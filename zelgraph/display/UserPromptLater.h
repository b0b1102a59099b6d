// Message boxes that a paint handler, a background worker or a section holding a lock would
// raise are shown later: the box is queued for the GUI thread and appears after the current
// event, inside a modal scope of the display it belongs to; the caller goes on at once.
#pragma once

#include <functional>

#include "platform/UserPrompt.h"

class QObject;

namespace qor {

// Any thread. window: a widget of the display the box belongs to (or null). then, when given,
// receives the answer on the GUI thread. Without a GUI dispatcher the box is asked at once.
void PostUserPromptLater(QObject* window, PromptRequest request, std::function<void(PromptAnswer)> then = {});

} // namespace qor
