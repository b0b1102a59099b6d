// The session-bus side of DDE (QtDBus). The server owns "org.qor.dde.<service>" and serves
// /org/qor/dde (interface org.qor.Dde.Server: Topics, Connect) and one object per accepted
// connection, /org/qor/dde/conv/<n> (interface org.qor.Dde.Conversation: Request, Poke,
// Execute, StartAdvise, StopAdvise, Disconnect and the signal Advise). Formats travel by name,
// data as bytes. Only the peer that opened a conversation may use it. A peer that leaves the
// bus ends its conversations.
//
// Session bus only: any program of the same user may connect and execute. GUI thread only.
#pragma once

#include <string>
#include <vector>

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QVariantList>

namespace qor {

class CDDEConv;
class CDDEServer;

inline constexpr const char* kDdeBusPrefix = "org.qor.dde.";
inline constexpr const char* kDdeServerPath = "/org/qor/dde";
inline constexpr const char* kDdeConversationPathPrefix = "/org/qor/dde/conv/";
inline constexpr const char* kDdeServerInterface = "org.qor.Dde.Server";
inline constexpr const char* kDdeConversationInterface = "org.qor.Dde.Conversation";

class CDdeBus final : public QDBusVirtualObject {
    Q_OBJECT

public:
    explicit CDdeBus(CDDEServer& server);
    ~CDdeBus() override;

    bool IsConnected() const { return m_connection.isConnected(); }
    // Owns the name without queueing; false when another program owns it.
    bool OwnName(const std::string& name);
    bool HasName() const { return !m_name.empty(); }
    std::string GetUniqueName() const;

    // Client side: opens a conversation on topic with the server named busName; gives the
    // server's unique name and the conversation's path.
    bool Connect(const std::string& busName, const std::wstring& topic, int timeoutMs, std::string& owner,
        std::string& path, std::wstring& error);
    // Wild connect: the bus names of the DDE services ("org.qor.dde." names), in order.
    std::vector<std::string> ListServices() const;
    // The topics the service named busName offers (its Topics); false when it gives none.
    bool AskTopics(const std::string& busName, int timeoutMs, std::vector<std::wstring>& topics);
    // A call on the server's conversation object of a client conversation; answer receives
    // the byte reply when given.
    bool CallConversation(CDDEConv& conv, const char* method, const QVariantList& args, int timeoutMs,
        QByteArray* answer, std::wstring& error);
    // Advise signals of a client conversation reach its AdviseData while subscribed.
    void Subscribe(CDDEConv& conv);
    void Unsubscribe(CDDEConv& conv);
    // Server side: the Advise signal of an accepted conversation.
    void EmitAdvise(CDDEConv& conv, const std::wstring& item, const std::wstring& format,
        const QByteArray& data, bool hasData);

    // QDBusVirtualObject
    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    // Runs the calls handed over from the bus thread.
    bool event(QEvent* event) override;

private slots:
    void OnAdviseSignal(const QDBusMessage& message);
    void OnNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    // Serves one call of peer (a local call when peer is our own unique name).
    QDBusMessage Dispatch(const QDBusMessage& call, const std::string& peer);
    QDBusMessage DispatchServer(const QDBusMessage& call, const std::string& peer);
    QDBusMessage DispatchConversation(const QDBusMessage& call, CDDEConv& conv, const std::string& peer);
    bool IsOwnName(const std::string& busName) const;

    CDDEServer& m_server;
    QDBusConnection m_connection;
    std::string m_name;
    bool m_registered = false;
};

} // namespace qor
