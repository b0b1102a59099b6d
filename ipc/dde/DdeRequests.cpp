/*
 * Carries DDE calls from shell threads to the GUI thread and runs them there on the running
 * server. SendDdeRequest moves the record into a shared object, lists it at the gate, posts a task
 * and waits; the task looks up the handler, which finds the conversation by its handle and writes
 * result, data and error text back into the record. CloseDdeRequests shuts the gate and wakes the
 * waiters whose calls have not finished. Where both locks are held, the gate's is taken before the
 * call's own.
 */
#include "ipc/dde/DdeRequests.h"

#include <memory>
#include <mutex>
#include <vector>

#include "ipc/dde/QORDDEServer.h"
#include "platform/GuiDispatcher.h"
#include "platform/Sync.h"

namespace qor {

namespace {

void Fail(SDdeRequest& record, const CQORDDEServer* server, const wchar_t* fallback)
{
    record.result = 0;
    // The server's status text wins over the fallback; a caller passes a null server to force the
    // fallback.
    record.errorText = (server && !server->GetStatusText().empty()) ? server->GetStatusText() : fallback;
    if (record.errorText.size() > kDdeErrorTextLength)
        record.errorText.resize(kDdeErrorTextLength);
}

// The item's conversation while the server still lists it.
CQORDDEConv* ListedConversation(CQORDDEServer& server, const SDdeRequest& record)
{
    // Looked up anew by handle, because the conversation may have ended since the last call; one
    // of another class gives null as well.
    return dynamic_cast<CQORDDEConv*>(server.FindConversation(record.conversation));
}

void OnDdeConnect(CQORDDEServer& server, SDdeRequest& record)
{
    if (record.topic.empty()) {
        Fail(record, nullptr, L"a topic must be given");
        return;
    }
    auto* conv = new CQORDDEConv(record.key, &server);
    if (!conv->ConnectTo(record.service, record.topic)) {
        conv->ForgetItem();
        delete conv; // never listed, never referenced
        Fail(record, &server, L"connect failed");
        return;
    }
    // The record carries the handle, not the pointer; later calls find the conversation through
    // the server's list.
    record.conversation = conv->GetHandle();
    record.formats = L"TEXT";
    record.result = 1;
}

void OnDdeDisconnect(CQORDDEServer& server, SDdeRequest& record)
{
    // A conversation the partner has ended already is disconnected as well.
    if (CQORDDEConv* conv = ListedConversation(server, record)) {
        CDDERef hold(conv);
        conv->ForgetItem();
        conv->Disconnect();
    }
    record.result = 1;
}

void OnDdePoke(CQORDDEServer& server, SDdeRequest& record)
{
    CQORDDEConv* conv = ListedConversation(server, record);
    if (!conv || record.item.empty()) {
        Fail(record, &server, L"no such conversation");
        return;
    }
    // Keeps the conversation alive should it be taken off the server's list during the call.
    CDDERef hold(conv);
    if (conv->Poke(server.GetFormat(record.format), record.item, record.data))
        record.result = 1;
    else
        Fail(record, &server, L"poke failed");
}

void OnDdeExecute(CQORDDEServer& server, SDdeRequest& record)
{
    CQORDDEConv* conv = ListedConversation(server, record);
    if (!conv || record.item.empty()) {
        Fail(record, &server, L"no such conversation");
        return;
    }
    CDDERef hold(conv);
    if (conv->Execute(record.item))
        record.result = 1;
    else
        Fail(record, &server, L"execute failed");
}

void OnDdeRequest(CQORDDEServer& server, SDdeRequest& record)
{
    CQORDDEConv* conv = ListedConversation(server, record);
    // Cleared before the checks, so that a refused request does not hand back old bytes.
    record.data.clear();
    if (!conv || record.item.empty()) {
        Fail(record, &server, L"no such conversation");
        return;
    }
    CDDERef hold(conv);
    if (conv->RequestFormat(record.item, server.GetFormat(record.format), record.timeoutMs, record.data))
        record.result = 1;
    else
        Fail(record, &server, L"request failed");
}

void OnDdeAdvise(CQORDDEServer& server, SDdeRequest& record)
{
    CQORDDEConv* conv = ListedConversation(server, record);
    if (!conv || record.item.empty()) {
        Fail(record, &server, L"no such conversation");
        return;
    }
    CDDERef hold(conv);
    if (conv->Advise(record.item, server.GetFormat(record.format), record.mode))
        record.result = 1;
    else
        Fail(record, &server, L"advise failed");
}

struct SDdeHandlerRow {
    DdeCall call;
    void (*handle)(CQORDDEServer& server, SDdeRequest& record);
};

// Matched by value in HandleDdeRequest, so the order of rows is free; a call without a row would
// end with result 0 and no error text.
constexpr SDdeHandlerRow kHandlers[] = {
    { DdeCall::Connect, &OnDdeConnect },
    { DdeCall::Disconnect, &OnDdeDisconnect },
    { DdeCall::Poke, &OnDdePoke },
    { DdeCall::Execute, &OnDdeExecute },
    { DdeCall::Request, &OnDdeRequest },
    { DdeCall::Advise, &OnDdeAdvise },
};

// One request on its way to the GUI thread. The waiting shell and the posted task share it,
// so that a request cancelled at shut-down can still be run (as nothing) later.
struct SPendingDdeCall {
    DdeCall call;
    SDdeRequest record;
    // Held by the task for the whole call, so that cancelling cannot cut in halfway through it.
    std::mutex lock;
    bool cancelled = false;
    bool done = false;
    Event finished { true, false };
};

// Whether requests are taken, and the requests under way.
struct SDdeRequestGate {
    std::mutex lock;
    bool open = true;
    std::vector<std::shared_ptr<SPendingDdeCall>> pending;
};

SDdeRequestGate& Gate()
{
    static SDdeRequestGate gate;
    return gate;
}

} // namespace

void HandleDdeRequest(DdeCall call, SDdeRequest& record)
{
    record.result = 0;
    record.errorText.clear();
    CQORDDEServer* server = CQORDDEServer::GetRunning();
    if (!record.key || !server) {
        Fail(record, nullptr, L"DDE is not available");
        return;
    }
    for (const SDdeHandlerRow& row : kHandlers)
        if (row.call == call)
            row.handle(*server, record);
}

bool SendDdeRequest(DdeCall call, SDdeRequest& record)
{
    record.result = 0;
    GuiDispatcher* dispatcher = GuiDispatcher::Instance();
    if (!dispatcher) {
        Fail(record, nullptr, L"DDE is not available");
        return false;
    }
    // Waiting here for a posted task would block the very thread that has to run it, so the call
    // is made directly.
    if (dispatcher->IsGuiThread()) {
        HandleDdeRequest(call, record);
        return record.result == 1;
    }
    auto pending = std::make_shared<SPendingDdeCall>();
    pending->call = call;
    pending->record = std::move(record);
    SDdeRequestGate& gate = Gate();
    {
        std::lock_guard hold(gate.lock);
        if (!gate.open) {
            // The record was moved out above; the caller gets its fields back even when refused.
            record = std::move(pending->record);
            Fail(record, nullptr, L"DDE is closed");
            return false;
        }
        // Listed under the same lock as the test of open: a closing gate either refuses the call
        // or finds it here and can wake it.
        gate.pending.push_back(pending);
    }
    dispatcher->Post([pending] {
        std::lock_guard hold(pending->lock);
        if (pending->cancelled)
            return;
        HandleDdeRequest(pending->call, pending->record);
        pending->done = true;
        pending->finished.Set();
    });
    pending->finished.Wait();
    {
        std::lock_guard hold(gate.lock);
        std::erase(gate.pending, pending);
    }
    std::lock_guard hold(pending->lock);
    record = std::move(pending->record);
    // Woken without done means cancelled: the record returns with its inputs and an error. A task
    // that runs later sees cancelled and leaves the record alone.
    if (!pending->done)
        Fail(record, nullptr, L"DDE is closed");
    return pending->done && record.result == 1;
}

void CloseDdeRequests()
{
    SDdeRequestGate& gate = Gate();
    std::lock_guard hold(gate.lock);
    gate.open = false;
    // Finished calls are left alone; their waiters still collect the result.
    for (const auto& pending : gate.pending) {
        std::lock_guard holdCall(pending->lock);
        if (!pending->done) {
            pending->cancelled = true;
            pending->finished.Set();
        }
    }
}

} // namespace qor
