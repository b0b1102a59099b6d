// The DDE class library: the program's one DDE server with its topics and items, the
// conversations other programs open to it and those it opens itself (DdeConv.h). On Linux the
// transport is the per-user session bus (DdeBus.h): the server owns the bus name
// "org.qor.dde.<service>", answers Topics and Connect on /org/qor/dde, and serves each
// connection as a conversation object.
//
// Threads: everything here runs on the GUI thread, which owns the bus connection. Other
// threads reach DDE only through the requests of DdeRequests.h.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ipc/dde/DdeText.h"

namespace qor {

class CDDEConv;
class CDDEServer;
class CDDETopic;
class CDdeBus;

class CDDEItem {
public:
    virtual ~CDDEItem() = default;

    // The item's data in format: true with data, true without data for a format the item
    // answers with nothing, false when refused. The base refuses.
    virtual bool Request(std::uint16_t format, DdeBytes& data);
    virtual bool Poke(std::uint16_t format, std::span<const std::uint8_t> data);
    virtual bool SupportsFormat(std::uint16_t format) const;
    // A zero-terminated list of formats, or null (the base).
    virtual const std::uint16_t* GetFormatList() const { return nullptr; }
    virtual bool CanAdvise(std::uint16_t format) const { return SupportsFormat(format); }

    void SetName(std::wstring name) { m_name = std::move(name); }
    const std::wstring& GetName() const { return m_name; }
    CDDETopic* GetOwner() const { return m_owner; }
    void SetOwner(CDDETopic* owner) { m_owner = owner; }
    // Asks the owner topic to post an advise for this item (nothing without an owner).
    void PostAdvise();

private:
    std::wstring m_name;
    CDDETopic* m_owner = nullptr;
};

// The formats of string and system items: TEXT and UNICODETEXT.
extern const std::uint16_t kTextFormatList[3];

class CDDEStringItem : public CDDEItem {
public:
    bool Request(std::uint16_t format, DdeBytes& data) override;
    bool Poke(std::uint16_t format, std::span<const std::uint8_t> data) override;
    const std::uint16_t* GetFormatList() const override { return kTextFormatList; }
    virtual void OnPoke() { }
    // Sets the value and posts an advise for it.
    virtual void SetText(std::wstring text);
    virtual const std::wstring& GetText() const { return m_text; }

private:
    std::wstring m_text;
};

// The informative items of the System topic: each answers a tab-separated list.
class CDDESystemItem : public CDDEItem {
public:
    bool Request(std::uint16_t format, DdeBytes& data) override;
    const std::uint16_t* GetFormatList() const override { return kTextFormatList; }

protected:
    virtual std::wstring GetAnswer() const = 0;
};

// "Topics": the names of the server's topics.
class CDDESystemItem_TopicList final : public CDDESystemItem {
protected:
    std::wstring GetAnswer() const override;
};
// "SysItems" and "TopicItemList": the names of the items of the owner topic.
class CDDESystemItem_ItemList final : public CDDESystemItem {
protected:
    std::wstring GetAnswer() const override;
};
// "Formats": the names of the formats of the owner topic's items, each once.
class CDDESystemItem_FormatList final : public CDDESystemItem {
protected:
    std::wstring GetAnswer() const override;
};

class CDDETopic {
public:
    virtual ~CDDETopic() = default;

    virtual bool Request(std::uint16_t format, const std::wstring& item, DdeBytes& data);
    virtual bool Poke(std::uint16_t format, const std::wstring& item, std::span<const std::uint8_t> data);
    // Executed text; the base refuses it.
    virtual bool Exec(const std::wstring& command);
    // The first item of that name, ignoring case; null when none.
    virtual CDDEItem* FindItem(const std::wstring& name) const;
    virtual bool CanAdvise(std::uint16_t format, const std::wstring& item) const;

    // Appends the item unless listed; an item keeps the first topic it was added to as owner.
    void AddItem(CDDEItem* item);
    void PostAdvise(CDDEItem* item);

    void SetName(std::wstring name) { m_name = std::move(name); }
    const std::wstring& GetName() const { return m_name; }
    CDDEServer* GetOwner() const { return m_owner; }
    void SetOwner(CDDEServer* owner) { m_owner = owner; }
    const std::vector<CDDEItem*>& GetItems() const { return m_items; }

private:
    std::wstring m_name;
    CDDEServer* m_owner = nullptr;
    std::vector<CDDEItem*> m_items; // not owned
};

class CDDEServerSystemTopic final : public CDDETopic {
public:
    bool Request(std::uint16_t format, const std::wstring& item, DdeBytes& data) override;
};

class CDDEServer {
public:
    CDDEServer();
    virtual ~CDDEServer();
    CDDEServer(const CDDEServer&) = delete;
    CDDEServer& operator=(const CDDEServer&) = delete;

    // Starts the server once per process: the System topic with its items, then the bus
    // (when withBus) with the service's name, then OnCreate. False for a second server or
    // without a bus connection. A name that another program owns leaves the server without
    // a name (HasServiceName false): conversations it opens still work.
    bool Create(const std::wstring& serviceName, bool withBus = true);
    virtual bool OnCreate() { return true; }

    // The process's running server, or null. GUI thread.
    static CDDEServer* GetServer();

    bool IsCreated() const { return m_created; }
    // False once the server is ending.
    bool IsRunning() const { return m_running; }
    bool HasServiceName() const;
    const std::wstring& GetServiceName() const { return m_serviceName; }
    // The bus connection, null without one.
    CDdeBus* GetBus() const { return m_bus.get(); }

    virtual bool Request(
        std::uint16_t format, const std::wstring& topic, const std::wstring& item, DdeBytes& data);
    virtual bool Poke(std::uint16_t format, const std::wstring& topic, const std::wstring& item,
        std::span<const std::uint8_t> data);
    virtual bool Execute(const std::wstring& topic, const std::wstring& command);
    virtual bool CanAdvise(std::uint16_t format, const std::wstring& topic, const std::wstring& item);
    // A status line (the base forgets it).
    virtual void Status(const std::wstring& text);

    bool AddTopic(CDDETopic* topic);
    CDDETopic* FindTopic(const std::wstring& name) const;
    const std::vector<CDDETopic*>& GetTopics() const { return m_topics; }
    // Sends the item's current data to every conversation with an advise loop on it.
    void PostAdvise(CDDETopic* topic, CDDEItem* item);

    // Conversation list; the list holds one reference on each conversation.
    CDDEConv* AddConversation(const std::wstring& topic, const std::string& peer);
    CDDEConv* AttachConversation(CDDEConv* conversation);
    CDDEConv* FindConversation(std::uint32_t handle) const;
    bool RemoveConversation(std::uint32_t handle);
    const std::vector<CDDEConv*>& GetConversations() const { return m_conversations; }
    std::uint32_t NewConversationHandle() { return ++m_lastHandle; }

    // ---- What peers ask of the server (called by the bus layer) ------------------------
    // A wild connect, which names no topic on the bus: the topic names, System first.
    std::vector<std::wstring> AnswerWildConnect();
    // A new conversation on topic for peer; null for an unknown topic.
    CDDEConv* AcceptConnection(const std::wstring& topic, const std::string& peer);
    bool ServeRequest(CDDEConv& conv, std::uint16_t format, const std::wstring& item, DdeBytes& data);
    // fromSelf: the poke came from one of this program's own conversations (no advise).
    bool ServePoke(CDDEConv& conv, std::uint16_t format, const std::wstring& item,
        std::span<const std::uint8_t> data, bool fromSelf);
    bool ServeExecute(CDDEConv& conv, const std::wstring& command);
    bool ServeAdviseStart(CDDEConv& conv, std::uint16_t format, const std::wstring& item, bool withData);
    bool ServeAdviseStop(CDDEConv& conv, std::uint16_t format, const std::wstring& item);
    void ServeDisconnect(CDDEConv& conv);
    // A bus peer has gone: its conversations with us, and ours with it, end.
    void OnPeerVanished(const std::string& peer);

protected:
    // Cleared first at shut-down, so that ending conversations post nothing.
    bool m_running = true;

private:
    bool m_created = false;
    std::wstring m_serviceName;
    std::vector<CDDETopic*> m_topics; // not owned
    std::vector<CDDEConv*> m_conversations; // one reference each
    std::uint32_t m_lastHandle = 0;
    std::unique_ptr<CDdeBus> m_bus;

    CDDEServerSystemTopic m_systemTopic;
    CDDESystemItem_TopicList m_topicsItem;
    CDDESystemItem_ItemList m_sysItemsItem;
    CDDESystemItem_ItemList m_topicItemListItem;
    CDDESystemItem_FormatList m_formatsItem;
};

} // namespace qor
