/*
 * Carries DDE conversations over the session bus, as client and as server. Outgoing calls are
 * built as method calls and either sent to another program, blocking until the answer, or, when
 * the target is this process, passed straight to Dispatch. Incoming calls enter at handleMessage,
 * are moved to the object's own thread if needed, and go through Dispatch to the CDDEServer, whose
 * result becomes the reply. Conversations are identified by a number at the end of the object path
 * and tied to a peer's unique bus name. OwnName must succeed before others can reach the server by
 * its service name.
 */
#include "ipc/dde/DdeBus.h"

#include <algorithm>

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusReply>
#include <QStringList>
#include <QThread>

#include "ipc/dde/DdeConv.h"
#include "ipc/dde/DdeFormats.h"
#include "ipc/dde/DdeServer.h"
#include "platform/QueueHandOver.h"

namespace qor {

namespace {

// The first three names report a refusal by the DDE side, the freedesktop ones a call that does
// not fit the interface. The client code here reads only the error's text, so the names matter to
// other programs on the bus.
constexpr const char* kErrorUnknownTopic = "org.qor.Dde.Error.UnknownTopic";
constexpr const char* kErrorNotProcessed = "org.qor.Dde.Error.NotProcessed";
constexpr const char* kErrorAccessDenied = "org.qor.Dde.Error.AccessDenied";
constexpr const char* kErrorInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
constexpr const char* kErrorUnknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
constexpr const char* kErrorUnknownObject = "org.freedesktop.DBus.Error.UnknownObject";

// This text only describes the interface. Which calls are taken is decided by the member names and
// signatures compared in DispatchServer, so a change here needs the same change there.
constexpr const char* kServerIntrospection = R"(<interface name="org.qor.Dde.Server">
  <method name="Topics"><arg name="topics" type="as" direction="out"/></method>
  <method name="Connect"><arg name="topic" type="s" direction="in"/><arg name="conversation" type="o" direction="out"/></method>
</interface>
)";

// The argument types strung together are the signatures checked in DispatchConversation and
// OnAdviseSignal: the signal's s, s, s, ay, b is "sssayb" there. Both must change together.
constexpr const char* kConversationIntrospection = R"(<interface name="org.qor.Dde.Conversation">
  <method name="Request"><arg name="item" type="s" direction="in"/><arg name="format" type="s" direction="in"/><arg name="data" type="ay" direction="out"/></method>
  <method name="Poke"><arg name="item" type="s" direction="in"/><arg name="format" type="s" direction="in"/><arg name="data" type="ay" direction="in"/></method>
  <method name="Execute"><arg name="command" type="s" direction="in"/></method>
  <method name="StartAdvise"><arg name="item" type="s" direction="in"/><arg name="format" type="s" direction="in"/><arg name="withData" type="b" direction="in"/></method>
  <method name="StopAdvise"><arg name="item" type="s" direction="in"/><arg name="format" type="s" direction="in"/></method>
  <method name="Disconnect"/>
  <signal name="Advise"><arg name="topic" type="s"/><arg name="item" type="s"/><arg name="format" type="s"/><arg name="data" type="ay"/><arg name="hasData" type="b"/></signal>
</interface>
)";

std::wstring ToWide(const QString& text)
{
    return text.toStdWString();
}

QString ToQt(const std::wstring& text)
{
    return QString::fromStdWString(text);
}

QString ToQt(const std::string& text)
{
    return QString::fromStdString(text);
}

std::span<const std::uint8_t> Bytes(const QByteArray& data)
{
    // A view, not a copy: the byte array must outlive the span, which is why callers keep it in a
    // named local.
    return { reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size()) };
}

QByteArray ToQt(const DdeBytes& data)
{
    return QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
}

// The signature of a message's arguments: as received, or made from the values of a message
// built in this process (a call on our own server never crosses the bus).
QString SignatureOf(const QDBusMessage& message)
{
    // A message that has a signature came over the bus, and one without arguments needs none. What
    // remains is a locally built message, whose signature is put together from the Qt types: a
    // Poke with two QStrings and a QByteArray gives "ssay".
    if (!message.signature().isEmpty() || message.arguments().isEmpty())
        return message.signature();
    QString signature;
    for (const QVariant& value : message.arguments()) {
        switch (value.metaType().id()) {
        case QMetaType::QString:
            signature += QLatin1Char('s');
            break;
        case QMetaType::QByteArray:
            signature += QLatin1String("ay");
            break;
        case QMetaType::Bool:
            signature += QLatin1Char('b');
            break;
        case QMetaType::QStringList:
            signature += QLatin1String("as");
            break;
        default:
            // The id of QDBusObjectPath is known only at run time, so it cannot be a case label.
            // "?" is no D-Bus type code, so a value of another type makes the signature differ
            // from every one compared here and the message is turned down.
            signature += value.metaType().id() == qMetaTypeId<QDBusObjectPath>() ? QLatin1Char('o')
                                                                                 : QLatin1Char('?');
            break;
        }
    }
    return signature;
}

bool HasArguments(const QDBusMessage& call, const char* signature)
{
    return SignatureOf(call) == QLatin1String(signature);
}

QString ArgText(const QDBusMessage& call, int i)
{
    // value() gives an empty variant for an index past the end, so a missing argument reads as
    // empty text. DispatchConversation relies on this, as it reads two arguments before it knows
    // the method.
    return call.arguments().value(i).toString();
}

QDBusMessage Refuse(const QDBusMessage& call, const char* name, const QString& text)
{
    return call.createErrorReply(QString::fromLatin1(name), text);
}

// Conversation handles in object paths: /org/qor/dde/conv/<n>.
std::uint32_t HandleOfPath(const QString& path)
{
    // Zero stands for "no conversation". "/org/qor/dde/conv/7" gives 7, while "/org/qor/dde",
    // "/org/qor/dde/conv/7/x" and a number too large for 32 bits give 0.
    const QString prefix = QString::fromLatin1(kDdeConversationPathPrefix);
    if (!path.startsWith(prefix))
        return 0;
    bool ok = false;
    const uint handle = path.mid(prefix.size()).toUInt(&ok);
    return ok ? handle : 0;
}

QString PathOfHandle(std::uint32_t handle)
{
    return QString::fromLatin1(kDdeConversationPathPrefix) + QString::number(handle);
}

} // namespace

CDdeBus::CDdeBus(CDDEServer& server)
    : m_server(server)
    , m_connection(QDBusConnection::sessionBus())
{
    // Without a session bus the object still exists, and OwnName, Connect, ListServices and
    // AskTopics check the connection and fail.
    if (!m_connection.isConnected())
        return;
    m_connection.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
        SLOT(OnNameOwnerChanged(QString, QString, QString)));
}

CDdeBus::~CDdeBus()
{
    if (!m_connection.isConnected())
        return;
    m_connection.disconnect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
        SLOT(OnNameOwnerChanged(QString, QString, QString)));
    // The object was registered with its sub-paths, so the whole tree is removed. The name is
    // released by its own test because OwnName may have got the name but failed to register the
    // object.
    if (m_registered)
        m_connection.unregisterObject(QString::fromLatin1(kDdeServerPath), QDBusConnection::UnregisterTree);
    if (!m_name.empty())
        m_connection.unregisterService(ToQt(m_name));
}

bool CDdeBus::OwnName(const std::string& name)
{
    if (!m_connection.isConnected())
        return false;
    QDBusConnectionInterface* bus = m_connection.interface();
    // With no queueing the answer is final at once: either the name is ours or the call fails.
    // With no replacement another program cannot take the name over while it is held.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus->registerService(ToQt(name),
        QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered)
        return false;
    // Kept before the object is registered, so that the destructor gives the name back even if the
    // next step fails.
    m_name = name;
    // SubPath makes this one object receive the calls for /org/qor/dde and for every path below
    // it. Conversations therefore need no registration of their own; their number is read from the
    // path on each call.
    m_registered = m_connection.registerVirtualObject(
        QString::fromLatin1(kDdeServerPath), this, QDBusConnection::SubPath);
    return m_registered;
}

std::string CDdeBus::GetUniqueName() const
{
    return m_connection.baseService().toStdString();
}

bool CDdeBus::IsOwnName(const std::string& busName) const
{
    // This process can be addressed by its unique name or by the service name it owns; both must
    // lead to the local route.
    return busName == GetUniqueName() || (!m_name.empty() && busName == m_name);
}

bool CDdeBus::Connect(const std::string& busName, const std::wstring& topic, int timeoutMs,
    std::string& owner, std::string& path, std::wstring& error)
{
    if (!m_connection.isConnected()) {
        error = L"no session bus";
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(ToQt(busName), QString::fromLatin1(kDdeServerPath),
        QString::fromLatin1(kDdeServerInterface), QStringLiteral("Connect"));
    call << ToQt(topic);
    QDBusMessage reply;
    // A call to ourselves is answered in place, since this thread would otherwise have to wait for
    // the reply and serve the call at the same time. The unique name is given as owner, because
    // CallConversation later recognises a local conversation by it.
    if (IsOwnName(busName)) {
        owner = GetUniqueName();
        reply = Dispatch(call, owner);
    } else {
        reply = m_connection.call(call, QDBus::Block, timeoutMs);
        // The service name is resolved to the unique name because signals and calls arrive under
        // the sender's unique name, and OnAdviseSignal compares the stored peer with that. If the
        // owner has already left, the result is empty and the connect fails below.
        owner = m_connection.interface()->serviceOwner(ToQt(busName)).value().toStdString();
    }
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        error = ToWide(reply.errorMessage());
        return false;
    }
    path = qvariant_cast<QDBusObjectPath>(reply.arguments().front()).path().toStdString();
    // The path must have the form this protocol uses. A reply of "/org/qor/dde/conv/5" passes,
    // while "/" yields handle 0 and is rejected.
    if (owner.empty() || HandleOfPath(ToQt(path)) == 0) {
        error = L"the server answered no conversation";
        return false;
    }
    return true;
}

std::vector<std::string> CDdeBus::ListServices() const
{
    std::vector<std::string> names;
    if (!m_connection.isConnected())
        return names;
    const QDBusReply<QStringList> reply = m_connection.interface()->registeredServiceNames();
    if (!reply.isValid())
        return names;
    // The bus also lists unique names such as ":1.42" and unrelated services; the prefix drops
    // them. A service of this process stays in the list, and AskTopics and Connect then serve it
    // locally.
    for (const QString& name : reply.value())
        if (name.startsWith(QLatin1String(kDdeBusPrefix)))
            names.push_back(name.toStdString());
    // Sorting makes a wild connect try the services in the same order whatever order the bus
    // reports.
    std::sort(names.begin(), names.end());
    return names;
}

bool CDdeBus::AskTopics(const std::string& busName, int timeoutMs, std::vector<std::wstring>& topics)
{
    topics.clear();
    if (!m_connection.isConnected())
        return false;
    const QDBusMessage call
        = QDBusMessage::createMethodCall(ToQt(busName), QString::fromLatin1(kDdeServerPath),
            QString::fromLatin1(kDdeServerInterface), QStringLiteral("Topics"));
    const QDBusMessage reply = IsOwnName(busName) ? Dispatch(call, GetUniqueName())
                                                  : m_connection.call(call, QDBus::Block, timeoutMs);
    // The signature check guarantees that front() exists and is a string list. An empty list still
    // counts as an answer and returns true with no topics.
    if (reply.type() != QDBusMessage::ReplyMessage || SignatureOf(reply) != QLatin1String("as"))
        return false;
    for (const QString& topic : reply.arguments().front().toStringList())
        topics.push_back(ToWide(topic));
    return true;
}

bool CDdeBus::CallConversation(CDDEConv& conv, const char* method, const QVariantList& args, int timeoutMs,
    QByteArray* answer, std::wstring& error)
{
    QDBusMessage call = QDBusMessage::createMethodCall(ToQt(conv.GetPeer()), ToQt(conv.GetRemotePath()),
        QString::fromLatin1(kDdeConversationInterface), QString::fromLatin1(method));
    call.setArguments(args);
    // Comparing with the unique name is enough, because Connect stores the unique name as peer
    // even when the service name was asked for.
    const QDBusMessage reply = conv.GetPeer() == GetUniqueName()
        ? Dispatch(call, GetUniqueName())
        : m_connection.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        error = ToWide(reply.errorMessage());
        return false;
    }
    // A caller that passes no answer wants only success or failure, and the reply's content is
    // ignored. With an answer, exactly one byte array is accepted; on failure the caller's array
    // is left untouched.
    if (answer) {
        if (SignatureOf(reply) != QLatin1String("ay")) {
            error = L"the server answered no data";
            return false;
        }
        *answer = reply.arguments().front().toByteArray();
    }
    return true;
}

void CDdeBus::Subscribe(CDDEConv& conv)
{
    // All client conversations share one slot. The match on peer and path limits which signals
    // arrive, and OnAdviseSignal finds the conversation again from the same two values.
    m_connection.connect(ToQt(conv.GetPeer()), ToQt(conv.GetRemotePath()),
        QString::fromLatin1(kDdeConversationInterface), QStringLiteral("Advise"), this,
        SLOT(OnAdviseSignal(QDBusMessage)));
}

void CDdeBus::Unsubscribe(CDDEConv& conv)
{
    // The arguments must equal those given in Subscribe for the match to be removed, so the
    // conversation's peer and remote path have to be unchanged until then.
    m_connection.disconnect(ToQt(conv.GetPeer()), ToQt(conv.GetRemotePath()),
        QString::fromLatin1(kDdeConversationInterface), QStringLiteral("Advise"), this,
        SLOT(OnAdviseSignal(QDBusMessage)));
}

void CDdeBus::EmitAdvise(CDDEConv& conv, const std::wstring& item, const std::wstring& format,
    const QByteArray& data, bool hasData)
{
    // The path carries our own handle, which is the number the client received from Connect and
    // stored as its remote path. The order of the values must stay topic, item, format, data,
    // hasData, as the receiver reads them by index.
    QDBusMessage signal = QDBusMessage::createSignal(PathOfHandle(conv.GetHandle()),
        QString::fromLatin1(kDdeConversationInterface), QStringLiteral("Advise"));
    signal << ToQt(conv.GetTopic()) << ToQt(item) << ToQt(format) << data << hasData;
    m_connection.send(signal);
}

void CDdeBus::OnAdviseSignal(const QDBusMessage& message)
{
    // Only this exact signature makes the indexes up to args[4] below valid.
    if (SignatureOf(message) != QLatin1String("sssayb"))
        return;
    const std::string sender = message.service().toStdString();
    const std::string path = message.path().toStdString();
    // The conversation may end while it takes the data: hold it across the call.
    for (CDDEConv* conv : m_server.GetConversations()) {
        // The path is needed besides the sender: two conversations with the same server share the
        // peer but differ in path, for example .../conv/3 and .../conv/4. The loop returns after
        // the first match and so does not step on once the conversation has taken the data.
        if (conv->IsClient() && conv->GetPeer() == sender && conv->GetRemotePath() == path) {
            CDDERef hold(conv);
            const QVariantList args = message.arguments();
            const QByteArray data = args[3].toByteArray();
            conv->AdviseData(ClipboardFormatFromName(ToWide(args[2].toString())), ToWide(args[0].toString()),
                ToWide(args[1].toString()), Bytes(data), args[4].toBool());
            return;
        }
    }
}

void CDdeBus::OnNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner)
{
    // A name starting with ":" is a connection itself, and an old owner without a new one means it
    // has left the bus. A released service name is ignored, since its owner may still be connected
    // and conversations are stored by unique name.
    if (name.startsWith(QLatin1Char(':')) && !oldOwner.isEmpty() && newOwner.isEmpty())
        m_server.OnPeerVanished(name.toStdString());
}

QString CDdeBus::introspect(const QString& path) const
{
    if (path == QLatin1String(kDdeServerPath))
        return QString::fromLatin1(kServerIntrospection);
    // Any well-formed conversation path is described, whether or not that conversation exists; a
    // call to a missing one is refused in Dispatch.
    if (HandleOfPath(path) != 0)
        return QString::fromLatin1(kConversationIntrospection);
    return {};
}

bool CDdeBus::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    const QString iface = message.interface();
    // Returning false leaves these two standard interfaces to QtDBus, which gets the interface
    // text through introspect().
    if (iface == QLatin1String("org.freedesktop.DBus.Introspectable")
        || iface == QLatin1String("org.freedesktop.DBus.Properties"))
        return false;
    if (QThread::currentThread() == thread()) {
        QDBusConnection(connection).send(Dispatch(message, message.service().toStdString()));
        return true;
    }
    // The server lives on the GUI thread: the call is answered there.
    QDBusMessage call = message;
    // The reply is sent later by the posted call, so QtDBus must not expect one when this function
    // returns. The message is copied because the original is only borrowed for the duration of the
    // call.
    call.setDelayedReply(true);
    PostCall(this, [this, call, connection] {
        QDBusConnection(connection).send(Dispatch(call, call.service().toStdString()));
    });
    return true;
}

bool CDdeBus::event(QEvent* event)
{
    // Handed-over calls are run here and end the handling; other events go on to the base class.
    return RunPostedCall(event) || QDBusVirtualObject::event(event);
}

QDBusMessage CDdeBus::Dispatch(const QDBusMessage& call, const std::string& peer)
{
    if (call.path() == QLatin1String(kDdeServerPath))
        return DispatchServer(call, peer);
    // Client conversations have handles from the same server and are found by the same lookup, but
    // they offer no methods to the bus, so they are refused like an unknown number.
    CDDEConv* conv = m_server.FindConversation(HandleOfPath(call.path()));
    if (!conv || conv->IsClient())
        return Refuse(call, kErrorUnknownObject, QStringLiteral("no such conversation"));
    if (conv->GetPeer() != peer)
        return Refuse(call, kErrorAccessDenied, QStringLiteral("the conversation belongs to another peer"));
    // A transaction can end the conversation, Disconnect above all. The reference keeps it alive
    // until the reply has been made.
    CDDERef hold(conv);
    return DispatchConversation(call, *conv, peer);
}

QDBusMessage CDdeBus::DispatchServer(const QDBusMessage& call, const std::string& peer)
{
    const QString member = call.member();
    if (member == QLatin1String("Topics") && HasArguments(call, "")) {
        QStringList topics;
        for (const std::wstring& topic : m_server.AnswerWildConnect())
            topics << ToQt(topic);
        return call.createReply(QVariant(topics));
    }
    if (member == QLatin1String("Connect") && HasArguments(call, "s")) {
        // The server gets the caller's name along with the topic, and Dispatch later compares that
        // name with the conversation's peer. The new handle goes back as a path: handle 7 becomes
        // "/org/qor/dde/conv/7".
        CDDEConv* conv = m_server.AcceptConnection(ToWide(ArgText(call, 0)), peer);
        if (!conv)
            return Refuse(call, kErrorUnknownTopic, QStringLiteral("no such topic"));
        return call.createReply(QVariant::fromValue(QDBusObjectPath(PathOfHandle(conv->GetHandle()))));
    }
    return Refuse(call, kErrorUnknownMethod, QStringLiteral("no such method"));
}

QDBusMessage CDdeBus::DispatchConversation(const QDBusMessage& call, CDDEConv& conv, const std::string& peer)
{
    const QString member = call.member();
    // Read ahead for all methods, though not all have both arguments. For Execute the first
    // argument is the command, so item holds the command text there.
    const std::wstring item = ToWide(ArgText(call, 0));
    const std::uint16_t format = ClipboardFormatFromName(ToWide(ArgText(call, 1)));
    const QString refused = QStringLiteral("the server did not process the transaction");
    if (member == QLatin1String("Request") && HasArguments(call, "ss")) {
        DdeBytes data;
        if (!m_server.ServeRequest(conv, format, item, data))
            return Refuse(call, kErrorNotProcessed, refused);
        return call.createReply(QVariant(ToQt(data)));
    }
    if (member == QLatin1String("Poke") && HasArguments(call, "ssay")) {
        const QByteArray data = call.arguments()[2].toByteArray();
        // The last argument tells the server whether the poke comes from this very process.
        if (!m_server.ServePoke(conv, format, item, Bytes(data), peer == GetUniqueName()))
            return Refuse(call, kErrorNotProcessed, refused);
        return call.createReply();
    }
    if (member == QLatin1String("Execute") && HasArguments(call, "s")) {
        if (!m_server.ServeExecute(conv, item))
            return Refuse(call, kErrorNotProcessed, QStringLiteral("the command was not taken"));
        return call.createReply();
    }
    if (member == QLatin1String("StartAdvise") && HasArguments(call, "ssb")) {
        if (!m_server.ServeAdviseStart(conv, format, item, call.arguments()[2].toBool()))
            return Refuse(call, kErrorNotProcessed, refused);
        return call.createReply();
    }
    if (member == QLatin1String("StopAdvise") && HasArguments(call, "ss")) {
        if (!m_server.ServeAdviseStop(conv, format, item))
            return Refuse(call, kErrorNotProcessed, refused);
        return call.createReply();
    }
    if (member == QLatin1String("Disconnect") && HasArguments(call, "")) {
        m_server.ServeDisconnect(conv);
        return call.createReply();
    }
    // A known method whose arguments matched none of the branches above: the caller learns that
    // the arguments, not the name, were wrong.
    if (member == QLatin1String("Request") || member == QLatin1String("Poke")
        || member == QLatin1String("Execute") || member == QLatin1String("StartAdvise")
        || member == QLatin1String("StopAdvise"))
        return Refuse(call, kErrorInvalidArgs, QStringLiteral("wrong arguments"));
    return Refuse(call, kErrorUnknownMethod, QStringLiteral("no such method"));
}

} // namespace qor
