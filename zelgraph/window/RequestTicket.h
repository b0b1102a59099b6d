// A request a shell posted to a display or graph window travels as a window message whose
// payload is this ticket: it names the shell's request block and answers it exactly once. A
// handler writes the result and signals; a ticket that is destroyed unanswered (the post
// failed, the window went before the handler ran, a held message was dropped) answers with
// result 0, so that no shell waits for a lost request.
#pragma once

#include <cstdio>

#include "base/ErrorCode.h"
#include "platform/MessageQueue.h"
#include "runtime/display/GuiRequest.h"

namespace qor {

class CRequestTicket final : public MessagePayload {
public:
    explicit CRequestTicket(SGuiRequest* request)
        : m_request(request)
    {
    }
    ~CRequestTicket() override
    {
        if (!m_signalled) {
            m_request->m_nResult = 0;
            Signal();
        }
    }
    CRequestTicket(const CRequestTicket&) = delete;
    CRequestTicket& operator=(const CRequestTicket&) = delete;

    // The shell's block: read the arguments and write the result before Signal, never after.
    SGuiRequest& Request() const { return *m_request; }
    std::intptr_t& Result() const { return m_request->m_nResult; }
    // Releases the waiting shell; later calls do nothing.
    void Signal()
    {
        if (m_signalled)
            return;
        m_signalled = true;
        m_request->m_event.Set();
    }
    bool IsSignalled() const { return m_signalled; }
    // No handler knows the request: the shell learns that it is not supported rather than
    // taking a silent 0 for success. Debug builds name the number, the sign of a sender and
    // a receiver out of step.
    void AnswerUnsupported([[maybe_unused]] const char* receiver, [[maybe_unused]] unsigned message)
    {
        m_request->m_nResult = kNotSupported;
#ifndef NDEBUG
        std::fprintf(stderr, "%s request 0x%04X (%u): no handler, answered %d\n", receiver, message, message,
            static_cast<int>(kNotSupported));
#endif
    }

    // The ticket of a posted request message, or null for another message.
    static CRequestTicket* Of(const Message& message)
    {
        return dynamic_cast<CRequestTicket*>(message.payload.get());
    }

private:
    SGuiRequest* m_request;
    bool m_signalled = false;
};

} // namespace qor
