/*
 * Routes what peers ask of the program down from server to topic to item by name, and sends
 * changed values back up the same chain to the bus. The Serve methods take a conversation, report
 * through Status and call the virtual Request, Poke, Execute and CanAdvise, which look up the
 * topic and let it find the item. Topics and items are listed by plain pointer and not owned,
 * while the conversation list holds a counted reference on each entry. Advise loops live in the
 * conversations as links; PostAdvise walks them and asks the item afresh for each link that wants
 * data. Create must run before GetServer finds the server, and the destructor ends the
 * conversations before it drops the bus.
 */
#include "ipc/dde/DdeServer.h"

#include <algorithm>

#include "base/shell/IdList.h"
#include "ipc/dde/DdeBus.h"
#include "ipc/dde/DdeConv.h"
#include "ipc/dde/DdeFormats.h"
#include "platform/Text.h"
#include "platform/WideFormat.h"

namespace qor {

namespace {

// The process's one server: set by Create, cleared when that server ends. A second server
// can never be created, not even after the first ended.
CDDEServer* g_server = nullptr;
bool g_serverCreated = false;

// Upper bound on the distinct formats that the "Formats" answer collects.
constexpr std::size_t kMaxFormats = 100;

std::wstring JoinTabbed(const std::vector<std::wstring>& names)
{
    std::wstring text;
    for (const std::wstring& name : names) {
        // The tab goes before a name once there is text, so none trails: "Topics" and "Formats"
        // give "Topics\tFormats", and an empty list gives an empty string.
        if (!text.empty())
            text += L'\t';
        text += name;
    }
    return text;
}

} // namespace

// The closing 0 is required: SupportsFormat and the "Formats" answer walk the list until they meet
// it.
const std::uint16_t kTextFormatList[3] = { CF_TEXT, CF_UNICODETEXT, 0 };

// ---- Items -------------------------------------------------------------------------------

bool CDDEItem::Request(std::uint16_t, DdeBytes&)
{
    return false;
}

bool CDDEItem::Poke(std::uint16_t, std::span<const std::uint8_t>)
{
    return false;
}

// Searches the list of GetFormatList up to its zero. A null list supports nothing, so an item that
// overrides neither this nor CanAdvise refuses every advise loop.
bool CDDEItem::SupportsFormat(std::uint16_t format) const
{
    for (const std::uint16_t* f = GetFormatList(); f && *f; ++f)
        if (*f == format)
            return true;
    return false;
}

// First step of the way out: the item tells its topic, the topic its server, and the server the
// conversations. A missing owner at either step ends it silently.
void CDDEItem::PostAdvise()
{
    if (m_owner)
        m_owner->PostAdvise(this);
}

bool CDDEStringItem::Request(std::uint16_t format, DdeBytes& data)
{
    EncodeDdeText(format, m_text, data);
    return true;
}

// Decodes by format, then lets OnPoke see the new text. No advise is posted here: for pokes that
// arrive through a conversation, CDDEServer::ServePoke decides that.
bool CDDEStringItem::Poke(std::uint16_t format, std::span<const std::uint8_t> data)
{
    if (format == CF_TEXT)
        m_text = DecodeDdeAnsiText(data);
    else if (format == CF_UNICODETEXT)
        m_text = DecodeDdeUnicodeText(data);
    OnPoke();
    return true;
}

void CDDEStringItem::SetText(std::wstring text)
{
    // Store before posting: the server calls Request on this item while it posts, and would
    // otherwise send the old text.
    m_text = std::move(text);
    PostAdvise();
}

bool CDDESystemItem::Request(std::uint16_t format, DdeBytes& data)
{
    EncodeDdeText(format, GetAnswer(), data);
    return true;
}

std::wstring CDDESystemItem_TopicList::GetAnswer() const
{
    std::vector<std::wstring> names;
    // Two steps up, from item to System topic to server; with either missing the answer is empty.
    if (GetOwner() && GetOwner()->GetOwner())
        for (const CDDETopic* topic : GetOwner()->GetOwner()->GetTopics())
            names.push_back(topic->GetName());
    return JoinTabbed(names);
}

// Lists the items of the owner, which is the topic this item was first added to, whichever topic
// the request came through.
std::wstring CDDESystemItem_ItemList::GetAnswer() const
{
    std::vector<std::wstring> names;
    if (GetOwner())
        for (const CDDEItem* item : GetOwner()->GetItems())
            names.push_back(item->GetName());
    return JoinTabbed(names);
}

// Collects formats in order of first appearance. Four items that each offer CF_TEXT and
// CF_UNICODETEXT give two names, not eight.
std::wstring CDDESystemItem_FormatList::GetAnswer() const
{
    std::vector<std::uint16_t> formats;
    if (GetOwner()) {
        for (const CDDEItem* item : GetOwner()->GetItems())
            for (const std::uint16_t* f = item->GetFormatList(); f && *f && formats.size() < kMaxFormats; ++f)
                if (std::find(formats.begin(), formats.end(), *f) == formats.end())
                    formats.push_back(*f);
    }
    std::vector<std::wstring> names;
    for (std::uint16_t format : formats)
        names.push_back(GetClipboardFormatText(format));
    return JoinTabbed(names);
}

// ---- Topics ------------------------------------------------------------------------------

bool CDDETopic::Request(std::uint16_t format, const std::wstring& item, DdeBytes& data)
{
    CDDEItem* found = FindItem(item);
    return found && found->Request(format, data);
}

bool CDDETopic::Poke(std::uint16_t format, const std::wstring& item, std::span<const std::uint8_t> data)
{
    CDDEItem* found = FindItem(item);
    return found && found->Poke(format, data);
}

bool CDDETopic::Exec(const std::wstring&)
{
    return false;
}

// Takes the first match in the order of adding, so an item added later under the same name is not
// reached by name.
CDDEItem* CDDETopic::FindItem(const std::wstring& name) const
{
    for (CDDEItem* item : m_items)
        if (EqualIdNames(item->GetName(), name))
            return item;
    return nullptr;
}

bool CDDETopic::CanAdvise(std::uint16_t format, const std::wstring& item) const
{
    const CDDEItem* found = FindItem(item);
    return found && found->CanAdvise(format);
}

void CDDETopic::AddItem(CDDEItem* item)
{
    // Makes repeated adding harmless, which Create relies on: AddTopic has already listed two of
    // the four system items.
    if (std::find(m_items.begin(), m_items.end(), item) != m_items.end())
        return;
    m_items.push_back(item);
    if (!item->GetOwner())
        item->SetOwner(this);
}

void CDDETopic::PostAdvise(CDDEItem* item)
{
    if (m_owner)
        m_owner->PostAdvise(this, item);
}

bool CDDEServerSystemTopic::Request(std::uint16_t format, const std::wstring& item, DdeBytes& data)
{
    // The status line shows the bounded form of the name; the lookup below uses the name as given.
    if (GetOwner())
        GetOwner()->Status(FormatW(L"System topic request: %s", BoundedDdeName(item).c_str()));
    return CDDETopic::Request(format, item, data);
}

// ---- Server ------------------------------------------------------------------------------

CDDEServer::CDDEServer() = default;

CDDEServer::~CDDEServer()
{
    m_running = false;
    if (m_created) {
        while (!m_conversations.empty()) {
            CDDEConv* conv = m_conversations.front();
            // Keeps the conversation alive through this pass, since Disconnect or
            // RemoveConversation may give up the list's reference.
            CDDERef hold(conv);
            // RemoveConversation refuses handle 0, so such an entry is erased and released by
            // hand; otherwise the loop would meet it at the front again.
            if (!conv->Disconnect() && !RemoveConversation(conv->GetHandle())) {
                m_conversations.erase(m_conversations.begin());
                conv->Release();
            }
        }
        m_bus.reset();
        m_created = false;
    }
    // A server whose Create was refused also ends here and must not clear the pointer to the
    // running one.
    if (g_server == this)
        g_server = nullptr;
}

CDDEServer* CDDEServer::GetServer()
{
    return g_server;
}

bool CDDEServer::Create(const std::wstring& serviceName, bool withBus)
{
    if (g_serverCreated)
        return false;
    // Set before the bus is tried, so a failed connection uses up the process's one attempt too.
    g_serverCreated = true;
    if (withBus) {
        m_bus = std::make_unique<CDdeBus>(*this);
        if (!m_bus->IsConnected()) {
            m_bus.reset();
            return false;
        }
    }
    g_server = this;
    m_serviceName = serviceName;
    m_systemTopic.SetName(L"System");
    // Listed first, so System heads the topic names when no topic was added before Create. This
    // also adds TopicItemList and Formats, and the loop below then appends Topics and SysItems.
    // The items may be named afterwards because the lists hold pointers.
    AddTopic(&m_systemTopic);
    m_topicsItem.SetName(L"Topics");
    m_sysItemsItem.SetName(L"SysItems");
    m_topicItemListItem.SetName(L"TopicItemList");
    m_formatsItem.SetName(L"Formats");
    for (CDDEItem* item : std::initializer_list<CDDEItem*> {
             &m_topicsItem, &m_sysItemsItem, &m_topicItemListItem, &m_formatsItem })
        m_systemTopic.AddItem(item);
    // The name is claimed once the System topic and its items are in place, so a peer that finds
    // the service can ask for them.
    if (m_bus)
        m_bus->OwnName(DdeServiceBusName(m_serviceName));
    m_created = true;
    // The server counts as created and is reachable through GetServer before OnCreate runs, and
    // stays so if OnCreate returns false.
    return OnCreate();
}

bool CDDEServer::HasServiceName() const
{
    return m_bus && m_bus->HasName();
}

bool CDDEServer::Request(
    std::uint16_t format, const std::wstring& topic, const std::wstring& item, DdeBytes& data)
{
    CDDETopic* found = FindTopic(topic);
    return found && found->Request(format, item, data);
}

bool CDDEServer::Poke(std::uint16_t format, const std::wstring& topic, const std::wstring& item,
    std::span<const std::uint8_t> data)
{
    CDDETopic* found = FindTopic(topic);
    return found && found->Poke(format, item, data);
}

bool CDDEServer::Execute(const std::wstring& topic, const std::wstring& command)
{
    CDDETopic* found = FindTopic(topic);
    return found && found->Exec(command);
}

bool CDDEServer::CanAdvise(std::uint16_t format, const std::wstring& topic, const std::wstring& item)
{
    CDDETopic* found = FindTopic(topic);
    return found && found->CanAdvise(format, item);
}

void CDDEServer::Status(const std::wstring&)
{
}

// Lists the topic once and gives it the two shared items. AddItem leaves an existing owner alone,
// so these items belong to the first topic they were added to.
bool CDDEServer::AddTopic(CDDETopic* topic)
{
    if (std::find(m_topics.begin(), m_topics.end(), topic) == m_topics.end())
        m_topics.push_back(topic);
    topic->SetOwner(this);
    topic->AddItem(&m_topicItemListItem);
    topic->AddItem(&m_formatsItem);
    return true;
}

CDDETopic* CDDEServer::FindTopic(const std::wstring& name) const
{
    for (CDDETopic* topic : m_topics)
        if (EqualIdNames(topic->GetName(), name))
            return topic;
    return nullptr;
}

void CDDEServer::PostAdvise(CDDETopic* topic, CDDEItem* item)
{
    if (!m_bus || !topic || !item)
        return;
    // Sending may end conversations (a peer gone): walk a held copy of the list.
    std::vector<CDDEConv*> conversations = m_conversations;
    // Each copied pointer needs its own reference: if the list drops a conversation during the
    // walk, the object must last until the release loop at the end.
    for (CDDEConv* conv : conversations)
        conv->AddRef();
    for (CDDEConv* conv : conversations) {
        // Client conversations are skipped, as their advise loops are on another server's items.
        if (!conv->IsClient() && conv->IsConnected() && EqualIdNames(conv->GetTopic(), topic->GetName())) {
            for (const SDdeAdviseLink& link : conv->GetAdviseLinks()) {
                if (!EqualIdNames(link.item, item->GetName()))
                    continue;
                DdeBytes data;
                // A link without data gets a bare notice and the item is not asked. A link whose
                // request is refused is sent with hasData false as well.
                const bool hasData = link.withData && item->Request(link.format, data);
                m_bus->EmitAdvise(*conv, item->GetName(), GetClipboardFormatText(link.format),
                    QByteArray(
                        reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size())),
                    hasData);
            }
        }
    }
    for (CDDEConv* conv : conversations)
        conv->Release();
}

CDDEConv* CDDEServer::AddConversation(const std::wstring& topic, const std::string& peer)
{
    auto* conv = new CDDEConv(this, NewConversationHandle(), topic, peer);
    // This is the list's reference, given back by RemoveConversation. The returned pointer carries
    // none of its own.
    conv->AddRef();
    m_conversations.push_back(conv);
    return conv;
}

// Takes a conversation made elsewhere into the list with a reference of its own. Attach each one
// once: duplicates are not looked for, and RemoveConversation drops a single entry.
CDDEConv* CDDEServer::AttachConversation(CDDEConv* conversation)
{
    conversation->AddRef();
    m_conversations.push_back(conversation);
    return conversation;
}

CDDEConv* CDDEServer::FindConversation(std::uint32_t handle) const
{
    // 0 means no conversation; NewConversationHandle counts up before it returns, so the first
    // handle is 1.
    if (handle == 0)
        return nullptr;
    for (CDDEConv* conv : m_conversations)
        if (conv->GetHandle() == handle)
            return conv;
    return nullptr;
}

bool CDDEServer::RemoveConversation(std::uint32_t handle)
{
    const auto it = std::find_if(m_conversations.begin(), m_conversations.end(),
        [handle](const CDDEConv* conv) { return conv->GetHandle() == handle; });
    if (handle == 0 || it == m_conversations.end())
        return false;
    CDDEConv* conv = *it;
    // Erase before releasing: Release may destroy the conversation, and the list must not still
    // point to it.
    m_conversations.erase(it);
    conv->Release();
    return true;
}

std::vector<std::wstring> CDDEServer::AnswerWildConnect()
{
    // Asked on the bus, a wild connect names no topic: every topic is offered.
    Status(L"Wild connect to <null>");
    std::vector<std::wstring> names;
    for (const CDDETopic* topic : m_topics)
        names.push_back(topic->GetName());
    return names;
}

CDDEConv* CDDEServer::AcceptConnection(const std::wstring& topic, const std::string& peer)
{
    if (!FindTopic(topic)) {
        Status(FormatW(L"Connect to %s refused", BoundedDdeName(topic).c_str()));
        return nullptr;
    }
    Status(FormatW(L"Connect to %s", BoundedDdeName(topic).c_str()));
    // Stores the topic's own spelling rather than the peer's: a connect to "system" opens a
    // conversation on "System".
    return AddConversation(FindTopic(topic)->GetName(), peer);
}

bool CDDEServer::ServeRequest(CDDEConv& conv, std::uint16_t format, const std::wstring& item, DdeBytes& data)
{
    const std::wstring topic = BoundedDdeName(conv.GetTopic());
    const std::wstring shown = BoundedDdeName(item);
    Status(FormatW(L"Request %s|%s", topic.c_str(), shown.c_str()));
    // Emptied first, so that an item which accepts the request but writes nothing answers with no
    // data instead of what the caller's buffer held.
    data.clear();
    if (Request(format, conv.GetTopic(), item, data))
        return true;
    Status(FormatW(L"Request %s|%s failed", topic.c_str(), shown.c_str()));
    return false;
}

bool CDDEServer::ServePoke(CDDEConv& conv, std::uint16_t format, const std::wstring& item,
    std::span<const std::uint8_t> data, bool fromSelf)
{
    if (!Poke(format, conv.GetTopic(), item, data)) {
        Status(FormatW(
            L"Poke %s|%s failed", BoundedDdeName(conv.GetTopic()).c_str(), BoundedDdeName(item).c_str()));
        return false;
    }
    // A poke from another program reaches every advise loop on the item; one from our own
    // client conversations does not.
    if (!fromSelf)
        if (CDDETopic* topic = FindTopic(conv.GetTopic()))
            PostAdvise(topic, topic->FindItem(item));
    return true;
}

bool CDDEServer::ServeExecute(CDDEConv& conv, const std::wstring& command)
{
    Status(L"Exec");
    if (Execute(conv.GetTopic(), command))
        return true;
    Status(L"Exec failed");
    return false;
}

bool CDDEServer::ServeAdviseStart(
    CDDEConv& conv, std::uint16_t format, const std::wstring& item, bool withData)
{
    if (!CanAdvise(format, conv.GetTopic(), item)) {
        Status(FormatW(
            L"Can't advise on %s|%s", BoundedDdeName(conv.GetTopic()).c_str(), BoundedDdeName(item).c_str()));
        return false;
    }
    std::vector<SDdeAdviseLink>& links = conv.GetAdviseLinks();
    for (SDdeAdviseLink& link : links) {
        // One link for each pair of item and format. Starting CF_TEXT twice on an item changes
        // withData in place, while adding CF_UNICODETEXT makes a second link and so a second
        // message per change.
        if (link.format == format && EqualIdNames(link.item, item)) {
            link.withData = withData;
            return true;
        }
    }
    links.push_back({ item, format, withData });
    return true;
}

// Ends the one link with this item and format; loops on the same item in other formats go on.
// False when there is no such link.
bool CDDEServer::ServeAdviseStop(CDDEConv& conv, std::uint16_t format, const std::wstring& item)
{
    std::vector<SDdeAdviseLink>& links = conv.GetAdviseLinks();
    const auto it = std::find_if(links.begin(), links.end(),
        [&](const SDdeAdviseLink& link) { return link.format == format && EqualIdNames(link.item, item); });
    if (it == links.end())
        return false;
    links.erase(it);
    return true;
}

void CDDEServer::ServeDisconnect(CDDEConv& conv)
{
    Status(L"Disconnect");
    conv.SetPartnerGone();
    // Must stay last: it may release the final reference, after which conv is no longer valid.
    RemoveConversation(conv.GetHandle());
}

void CDDEServer::OnPeerVanished(const std::string& peer)
{
    // Searches from the start after every removal, because erasing from the vector invalidates the
    // iterator. Ends when no conversation with the peer is left.
    for (;;) {
        const auto it = std::find_if(m_conversations.begin(), m_conversations.end(),
            [&peer](const CDDEConv* conv) { return conv->GetPeer() == peer; });
        if (it == m_conversations.end())
            return;
        Status(L"Disconnect");
        (*it)->SetPartnerGone();
        RemoveConversation((*it)->GetHandle());
    }
}

} // namespace qor
