// A request a shell posted to a display or graph window travels as a window message whose
// payload is this ticket: it names the shell's request block and answers it exactly once. A
// handler writes the result and signals; a ticket that is destroyed unanswered (the post
// failed, the window went before the handler ran, a held message was dropped) answers with
// its result's zero value, so that no shell waits for a lost
// request.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <type_traits>

#include "base/codes/ErrorCode.h"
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
            m_request->Answer(0);
            Signal();
        }
    }
    CRequestTicket(const CRequestTicket&) = delete;
    CRequestTicket& operator=(const CRequestTicket&) = delete;

    // The shell's block: read the arguments and write the result before Signal, never after.
    SGuiRequest& Request() const { return *m_request; }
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
        m_request->Answer(kNotSupported);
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

// What a request's handler draws: nothing, or the window's picture for output (an image
// file, a printed page, the clipboard), which waits until the picture's images are made
// (CPictureWait).
enum class ERequestDraws { Nothing, Picture };

// One row of a window's table of typed requests: the request's number, the step that hands
// the carried struct to its handler, and what the handler draws. A row is made only by
// RequestRow, from a handler that takes exactly that request type, so a handler of another
// type does not compile into it.
template <class Target> struct SRequestRow {
    unsigned id;
    void (*run)(Target& target, CRequestTicket& ticket);
    ERequestDraws draws = ERequestDraws::Nothing;
};

template <class Target, TypedGuiRequest R, auto Handler, ERequestDraws Draws = ERequestDraws::Nothing>
requires std::is_invocable_r_v<void, decltype(Handler), Target&, R&, CRequestTicket&>
constexpr SRequestRow<Target> RequestRow()
{
    return { R::kId,
        [](Target& target, CRequestTicket& ticket) {
            if (R* request = ticket.Request().template Body<R>())
                std::invoke(Handler, target, *request, ticket);
            else
                // The number came without its struct: a sender out of step.
                ticket.AnswerUnsupported("typed", R::kId);
        },
        Draws };
}

// The row of message, or null when there is none.
template <class Target, std::size_t N>
const SRequestRow<Target>* FindRequestRow(const SRequestRow<Target> (&rows)[N], unsigned message)
{
    for (const SRequestRow<Target>& r : rows)
        if (r.id == message)
            return &r;
    return nullptr;
}

// Whether the row of message draws the window's picture.
template <class Target, std::size_t N>
bool RequestDrawsPicture(const SRequestRow<Target> (&rows)[N], unsigned message)
{
    const SRequestRow<Target>* row = FindRequestRow(rows, message);
    return row && row->draws == ERequestDraws::Picture;
}

// Runs the row of message, or answers "not supported" when there is none; then signals.
template <class Target, std::size_t N>
void RunRequestRow(const SRequestRow<Target> (&rows)[N], Target& target, unsigned message,
    CRequestTicket& ticket, const char* receiver)
{
    const SRequestRow<Target>* row = FindRequestRow(rows, message);
    if (row)
        row->run(target, ticket);
    else
        ticket.AnswerUnsupported(receiver, message);
    ticket.Signal();
}

} // namespace qor
