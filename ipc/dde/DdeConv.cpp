/*
 * Runs the life of one DDE conversation, mainly from the client's side. ConnectTo reaches a named
 * service or searches for one that offers the topic; on success the conversation has a handle,
 * receives advise signals and is in the server's list. A non-zero handle marks it as open, and the
 * transactions need it, a bus and the client role. Each transaction is one blocking
 * CallConversation on the bus object. Disconnect and the destructor both end in EndConversation,
 * which undoes the connect.
 */
#include "ipc/dde/DdeConv.h"

#include <algorithm>

#include "base/shell/IdList.h"
#include "ipc/dde/DdeBus.h"
#include "ipc/dde/DdeFormats.h"
#include "ipc/dde/DdeServer.h"
#include "platform/Text.h"
#include "platform/WideFormat.h"

namespace qor {

namespace {

QString ToQt(const std::wstring& text)
{
    return QString::fromStdWString(text);
}

QByteArray ToQt(std::span<const std::uint8_t> data)
{
    return QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
}

QString FormatName(std::uint16_t format)
{
    // The format's name is sent instead of its number; the serving side turns it back with
    // ClipboardFormatFromName.
    return ToQt(GetClipboardFormatText(format));
}

// A short time-out for telling a partner that we leave: it may be gone already.
constexpr int kDisconnectTimeoutMs = 2000;

} // namespace

int CDDECountedObject::Release()
{
    // The count is kept in a local because the member is gone after the delete. A caller that gets
    // 0 must not touch the object again.
    const int left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

std::string DdeServiceBusName(const std::wstring& service)
{
    const std::string name = ToUtf8(service);
    // A service name with a dot is taken as a complete bus name, any other gets the prefix:
    // "quotes" becomes "org.qor.dde.quotes", "com.example.Feed" stays as it is.
    return name.find('.') != std::string::npos ? name : std::string(kDdeBusPrefix) + name;
}

CDDEConv::CDDEConv(CDDEServer* server)
    : m_server(server)
{
}

// The accepted side of a connection: it is open from the start, as its handle is given here. With
// m_client false the transaction methods return false, and ending it sends no Disconnect to the
// peer.
CDDEConv::CDDEConv(CDDEServer* server, std::uint32_t handle, std::wstring topic, std::string peer)
    : m_server(server)
    , m_handle(handle)
    , m_client(false)
    , m_topic(std::move(topic))
    , m_peer(std::move(peer))
{
}

CDDEConv::~CDDEConv()
{
    // After an earlier Disconnect the handle is 0 and this does nothing.
    EndConversation();
}

bool CDDEConv::ConnectTo(const std::wstring& service, const std::wstring& topic)
{
    CDdeBus* bus = m_server ? m_server->GetBus() : nullptr;
    std::wstring error = L"no session bus";
    // An open conversation is not connected a second time. An empty service name asks for a wild
    // connect.
    if (!m_handle && bus
        && (service.empty() ? ConnectToAny(*bus, topic, error)
                            : ConnectToService(*bus, DdeServiceBusName(service), topic, error)))
        return true;
    if (m_server)
        m_server->Status(FormatW(L"Failed to connect to %s|%s. Error %s", BoundedDdeName(service).c_str(),
            BoundedDdeName(topic).c_str(), BoundedDdeName(error).c_str()));
    return false;
}

bool CDDEConv::ConnectToService(
    CDdeBus& bus, const std::string& busName, const std::wstring& topic, std::wstring& error)
{
    std::string owner;
    std::string path;
    if (!bus.Connect(busName, topic, kDdeTransactionTimeoutMs, owner, path, error))
        return false;
    // Nothing is stored until the server has accepted, so a failed attempt leaves the conversation
    // unchanged and ConnectToAny can try the next service. The peer and remote path must be set
    // before Subscribe, which reads them, and the handle before the conversation joins the list.
    m_topic = topic;
    m_peer = owner;
    m_remoteName = busName;
    m_remotePath = path;
    m_handle = m_server->NewConversationHandle();
    bus.Subscribe(*this);
    m_server->AttachConversation(this);
    return true;
}

bool CDDEConv::ConnectToAny(CDdeBus& bus, const std::wstring& topic, std::wstring& error)
{
    const std::wstring shown = BoundedDdeName(topic);
    for (const std::string& busName : bus.ListServices()) {
        std::vector<std::wstring> topics;
        // The topics are compared only if the service answered. Each service asked may block for
        // the full time-out, so silent services add up.
        const bool offered = bus.AskTopics(busName, kDdeTransactionTimeoutMs, topics)
            && std::any_of(topics.begin(), topics.end(),
                [&topic](const std::wstring& offer) { return EqualIdNames(offer, topic); });
        if (offered) {
            m_server->Status(FormatW(L"Wild connect to %s", shown.c_str()));
            // A service that offers the topic but will not connect is passed over like one that
            // does not offer it.
            if (ConnectToService(bus, busName, topic, error))
                return true;
        }
        m_server->Status(FormatW(L"Wild connect to %s refused", shown.c_str()));
    }
    // Replaces the error of the last service tried, which would say nothing about the search as a
    // whole.
    error = L"no service offers the topic";
    return false;
}

bool CDDEConv::Disconnect()
{
    if (!m_handle)
        return false;
    // EndConversation gives up the list's reference and then still writes m_handle, so another
    // reference has to keep the object alive.
    CDDERef hold(this);
    return EndConversation();
}

bool CDDEConv::EndConversation()
{
    if (!m_handle)
        return false;
    const std::uint32_t handle = m_handle;
    CDdeBus* bus = m_server ? m_server->GetBus() : nullptr;
    if (m_client && bus) {
        // Unsubscribing comes first so that no further advise data is delivered while the partner
        // is being told. A partner known to be gone is not called, which avoids waiting for the
        // time-out, and a failed call does not stop the local clean-up.
        bus->Unsubscribe(*this);
        if (!m_partnerGone) {
            std::wstring error;
            bus->CallConversation(*this, "Disconnect", {}, kDisconnectTimeoutMs, nullptr, error);
        }
    }
    m_links.clear();
    // Found by its handle, the conversation gives up the list's reference (the caller holds one).
    if (m_server)
        m_server->RemoveConversation(handle);
    // Cleared last, because the server looks the conversation up by this handle.
    m_handle = 0;
    return true;
}

bool CDDEConv::AdviseData(
    std::uint16_t, const std::wstring&, const std::wstring&, std::span<const std::uint8_t>, bool)
{
    // The base class takes no advise data.
    return false;
}

bool CDDEConv::Request(const std::wstring& item, DdeBytes& data)
{
    if (!RequestFormat(item, CF_TEXT, kDdeTransactionTimeoutMs, data))
        return false;
    // Two zero bytes end the text, enough for one-byte and two-byte characters: a 3-byte answer
    // becomes 5 bytes. On failure data is left empty, as RequestFormat clears it first.
    data.push_back(0);
    data.push_back(0);
    return true;
}

bool CDDEConv::RequestFormat(const std::wstring& item, std::uint16_t format, int timeoutMs, DdeBytes& data)
{
    data.clear();
    CDdeBus* bus = m_server ? m_server->GetBus() : nullptr;
    if (!m_client || !m_handle || !bus)
        return false;
    QByteArray answer;
    std::wstring error;
    if (!bus->CallConversation(
            *this, "Request", { ToQt(item), FormatName(format) }, timeoutMs, &answer, error)) {
        m_server->Status(
            FormatW(L"Request %s|%s failed", BoundedDdeName(m_topic).c_str(), BoundedDdeName(item).c_str()));
        return false;
    }
    data.assign(answer.begin(), answer.end());
    return true;
}

bool CDDEConv::AdviseStart(const std::wstring& item)
{
    return StartAdvise(item, CF_TEXT, true);
}

bool CDDEConv::StartAdvise(const std::wstring& item, std::uint16_t format, bool withData)
{
    CDdeBus* bus = m_server ? m_server->GetBus() : nullptr;
    std::wstring error;
    // The tests run from left to right, so the bus is used only when there is one. The two texts
    // and the flag give the signature "ssb" the server expects; the data itself comes later
    // through the Advise signal. A failure is not shown as a status.
    return m_client && m_handle && bus
        && bus->CallConversation(*this, "StartAdvise", { ToQt(item), FormatName(format), withData },
            kDdeTransactionTimeoutMs, nullptr, error);
}

bool CDDEConv::StopAdvise(const std::wstring& item, std::uint16_t format)
{
    CDdeBus* bus = m_server ? m_server->GetBus() : nullptr;
    std::wstring error;
    return m_client && m_handle && bus
        && bus->CallConversation(*this, "StopAdvise", { ToQt(item), FormatName(format) },
            kDdeTransactionTimeoutMs, nullptr, error);
}

bool CDDEConv::Execute(const std::wstring& command)
{
    CDdeBus* bus = m_server ? m_server->GetBus() : nullptr;
    std::wstring error;
    if (!m_client || !m_handle || !bus)
        return false;
    if (bus->CallConversation(*this, "Execute", { ToQt(command) }, kDdeTransactionTimeoutMs, nullptr, error))
        return true;
    // Shows the error text of the reply, while Request and Poke name only the topic and item.
    m_server->Status(FormatW(L"Execute failed: %s", BoundedDdeName(error).c_str()));
    return false;
}

bool CDDEConv::Poke(std::uint16_t format, const std::wstring& item, std::span<const std::uint8_t> data)
{
    CDdeBus* bus = m_server ? m_server->GetBus() : nullptr;
    std::wstring error;
    if (!m_client || !m_handle || !bus)
        return false;
    // The bytes must be passed as a QByteArray: for a conversation within this process the
    // signature "ssay" is worked out from the Qt types.
    if (bus->CallConversation(*this, "Poke", { ToQt(item), FormatName(format), ToQt(data) },
            kDdeTransactionTimeoutMs, nullptr, error))
        return true;
    m_server->Status(
        FormatW(L"Poke %s|%s failed", BoundedDdeName(m_topic).c_str(), BoundedDdeName(item).c_str()));
    return false;
}

} // namespace qor
