/*
 * Packs a question and its follow-up into one closure that runs on the GUI thread, or at once
 * without a dispatcher. The window is held weakly, so it may be destroyed while the question
 * waits.
 */
#include "zelgraph/display/UserPromptLater.h"

#include <QPointer>

#include "platform/GuiDispatcher.h"
#include "zelgraph/display/DisplayModalScope.h"

namespace qor {

void PostUserPromptLater(QObject* window, PromptRequest request, std::function<void(PromptAnswer)> then)
{
    auto ask = [owner = QPointer<QObject>(window), request = std::move(request), then = std::move(then)] {
        PromptAnswer answer;
        {
            // The inner block ends the modal scope before the answer is passed on, so the callback
            // runs outside it.
            CDisplayModalScope modal(owner.data());
            answer = UserPrompt::Instance().Ask(request);
        }
        if (then)
            then(answer);
    };
    if (GuiDispatcher* gui = GuiDispatcher::Instance())
        gui->Post(std::move(ask));
    else
        ask();
}

} // namespace qor
