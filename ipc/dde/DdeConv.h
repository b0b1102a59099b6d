// Conversations: reference-counted, used both for connections that other programs open to
// our server and for client conversations that we open to other servers. All client calls
// are synchronous bus calls with a time-out. GUI thread only; reference counts are plain.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ipc/dde/DdeText.h"

namespace qor {

class CDDEServer;
class CDdeBus;

class CDDECountedObject {
public:
    virtual ~CDDECountedObject() = default;
    void AddRef() { ++m_refs; }
    // One reference less; the last one deletes the object. Returns the new count.
    int Release();
    int GetRefCount() const { return m_refs; }

private:
    int m_refs = 0;
};

// Holds one reference for a scope, so that an object outlives calls that may release it.
class CDDERef {
public:
    explicit CDDERef(CDDECountedObject* object)
        : m_object(object)
    {
        if (m_object)
            m_object->AddRef();
    }
    ~CDDERef()
    {
        if (m_object)
            m_object->Release();
    }
    CDDERef(const CDDERef&) = delete;
    CDDERef& operator=(const CDDERef&) = delete;

private:
    CDDECountedObject* m_object;
};

// An advise loop that a peer started on one of our server's conversations.
struct SDdeAdviseLink {
    std::wstring item;
    std::uint16_t format = 0;
    bool withData = true;
};

inline constexpr int kDdeTransactionTimeoutMs = 10000;

class CDDEConv : public CDDECountedObject {
public:
    // A client conversation, not yet connected.
    explicit CDDEConv(CDDEServer* server);
    // A connection the server accepted from peer on topic.
    CDDEConv(CDDEServer* server, std::uint32_t handle, std::wstring topic, std::string peer);
    ~CDDEConv() override;

    // An empty service is a wild connect: the first DDE service on the bus, in the order of
    // the bus names, that offers the topic and takes the connection.
    virtual bool ConnectTo(const std::wstring& service, const std::wstring& topic);
    // False when not connected. Ends the conversation and takes it off the server's list,
    // whose reference may have been the last: callers that go on using it hold their own.
    virtual bool Disconnect();
    // Advise data from the server of a client conversation; the base refuses it.
    virtual bool AdviseData(std::uint16_t format, const std::wstring& topic, const std::wstring& item,
        std::span<const std::uint8_t> data, bool hasData);
    // Client calls, each waiting at most kDdeTransactionTimeoutMs.
    virtual bool Request(const std::wstring& item, DdeBytes& data);
    virtual bool AdviseStart(const std::wstring& item);
    virtual bool Execute(const std::wstring& command);
    virtual bool Poke(std::uint16_t format, const std::wstring& item, std::span<const std::uint8_t> data);

    // A request in format with its own time-out; data receives an exact copy of the answer.
    bool RequestFormat(const std::wstring& item, std::uint16_t format, int timeoutMs, DdeBytes& data);
    // Starts (withData: hot) or stops an advise loop on the server.
    bool StartAdvise(const std::wstring& item, std::uint16_t format, bool withData);
    bool StopAdvise(const std::wstring& item, std::uint16_t format);

    std::uint32_t GetHandle() const { return m_handle; }
    bool IsConnected() const { return m_handle != 0; }
    bool IsClient() const { return m_client; }
    CDDEServer* GetServer() const { return m_server; }
    const std::wstring& GetTopic() const { return m_topic; }
    // The bus peer: for an accepted connection the client, for a client conversation the
    // server's unique name.
    const std::string& GetPeer() const { return m_peer; }
    // Client conversations: the bus name and object path of the server's conversation.
    const std::string& GetRemoteName() const { return m_remoteName; }
    const std::string& GetRemotePath() const { return m_remotePath; }
    // Accepted connections: the advise loops the peer started.
    std::vector<SDdeAdviseLink>& GetAdviseLinks() { return m_links; }
    // The partner has ended the conversation: ending it sends nothing more to the partner.
    void SetPartnerGone() { m_partnerGone = true; }

protected:
    CDDEServer* m_server;

private:
    bool ConnectToService(
        CDdeBus& bus, const std::string& busName, const std::wstring& topic, std::wstring& error);
    bool ConnectToAny(CDdeBus& bus, const std::wstring& topic, std::wstring& error);
    // Ends the conversation without holding a reference (the destructor's part of Disconnect).
    bool EndConversation();

    std::uint32_t m_handle = 0;
    bool m_partnerGone = false;
    bool m_client = true;
    std::wstring m_topic;
    std::string m_peer;
    std::string m_remoteName;
    std::string m_remotePath;
    std::vector<SDdeAdviseLink> m_links;
};

// The bus name of a service: a name with a dot as given, else "org.qor.dde.<service>".
std::string DdeServiceBusName(const std::wstring& service);

} // namespace qor
