// The DDECONV item: one client conversation of a script with a service and topic of another
// program. The item lives on its shell's thread; every call on the conversation is handed to
// the GUI thread, which owns the bus connection, and the shell waits for it there
// (DdeRequests.h). Advise data and the end of the conversation come back as messages to the
// item (OnItemMessage, which calls OnAdviseData and OnDisconnected).
//
// The shell reaches a conversation only through CShellItem's virtual operations: the end of
// the conversation and advise data arrive as the item's messages, it makes their event texts,
// and a conversation that cannot be ended keeps its item.
//
// The table conversions for the XlTable and CSV formats are here too (DdeTableFormats.cpp).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "runtime/items/ShellItem.h"

namespace qor {

struct SDdeRequest;

class CShellTable;

using DdeData = std::vector<std::uint8_t>;

// The record that comes with UWM_SHELL_DDEADVISEDATA (the message's payload): the DDE item
// whose advise loop sent data, and a copy of that data (none for a warm link).
struct SDdeAdviseRecord {
    std::wstring item;
    DdeData data;
    bool hasData = false;
};

// One advise loop of a conversation, in the order the loops were started.
struct SAdviseLoopData {
    std::wstring m_strItem; // DDE item name
    int m_nFormat = 0; // format index: 0 TEXT, 1 XLTABLE, 2 CSV, 3 UNICODETEXT
    std::wstring m_strTarget; // variable or table item that receives the data (hot links)
    bool m_hasData = false; // data arrived at least once
    DdeData m_lastData; // the data last received
};

class CShellDDEConv : public CShellItem {
public:
    // The item kind of these objects (ItemCast).
    static constexpr int kItemKind = ITEM_DDECONV;

    // An item without a conversation.
    explicit CShellDDEConv(CItemOwner* shell);
    ~CShellDDEConv() override;

    // Shell thread. Each of these waits for the GUI thread to make the call.
    // The topic non-empty; an empty service is a wild connect. True when the conversation is
    // open.
    virtual bool Connect(const std::wstring& service, const std::wstring& topic);
    // True at once without a conversation; the conversation is forgotten on success.
    virtual bool Disconnect();
    bool Poke(const std::wstring& item, int format, std::span<const std::uint8_t> data);
    bool Execute(const std::wstring& command);
    // On success the answer goes to target by the format: TEXT and UNICODETEXT set the
    // variable, XLTABLE and CSV replace the table item's entries. A failed request leaves
    // the target as it was.
    bool Request(const std::wstring& item, int format, const std::wstring& target, int timeoutMs);
    // mode 1 hot (data with every change into target), 0 warm (notification only). The loop
    // is recorded only when the server accepted it.
    bool Advise(const std::wstring& item, int format, const std::wstring& target, int mode);
    // An empty item stops every loop, in the order they were started.
    bool StopAdvise(const std::wstring& item);

    bool IsConnected() const { return m_conversation != 0; }
    std::uint32_t GetConversation() const { return m_conversation; }
    int GetAdviseCount() const { return static_cast<int>(m_adviseLoops.size()); }
    const SAdviseLoopData* GetAdviseLoop(int i) const;
    // Index of the first loop of item (case-sensitive), -1 when none.
    virtual int FindAdviseLoop(const std::wstring& item) const;

    // The partner ended the conversation.
    virtual void OnDisconnected();
    // Advise data: stored by the loop's format into its target. False without a loop for item or when the
    // target cannot take it.
    virtual bool OnAdviseData(const std::wstring& item, std::span<const std::uint8_t> data);

    // UWM_SHELL_DDECONVDISCONNECTED and UWM_SHELL_DDEADVISEDATA on the shell's thread: the
    // conversation ended, or advise data arrived (OnDisconnected, OnAdviseData).
    void OnItemMessage(Message& msg) override;
    // "DDECONV name EXIT" and "DDECONV name ADVISEDATA item loop".
    std::wstring MakeEventText(std::wstring_view name, const Message& msg) const override;
    // 346 when the conversation cannot be ended.
    int PrepareRelease() override;

    const std::wstring& GetService() const { return m_service; }
    const std::wstring& GetTopic() const { return m_topic; }
    const std::wstring& GetFormats() const { return m_formats; }
    std::wstring Describe() const override;

    // Table conversions (shell thread; each holds the table's lock while it runs). Writers
    // fail for a table without entries; readers parse the whole data first and replace the
    // table's entries only when it parsed, so a refused text leaves the table as it was.
    static bool TableToText(CShellTable& table, DdeData& data);
    static bool TextToTable(CShellTable& table, std::span<const std::uint8_t> data);
    static bool TableToXlTable(CShellTable& table, DdeData& data);
    static bool ReadXlTable(CShellTable& table, std::span<const std::uint8_t> data);

private:
    // A request of this item on its conversation, about item in format.
    SDdeRequest NewRequest(const std::wstring& item = {}, int format = 0);
    // Stores received data by format index into target (a variable or a TABLE item).
    bool StoreData(int format, const std::wstring& target, std::span<const std::uint8_t> data);

    std::uint32_t m_conversation = 0; // the GUI thread's handle of the conversation
    std::wstring m_service;
    std::wstring m_topic;
    std::wstring m_formats;
    std::vector<SAdviseLoopData> m_adviseLoops;
};

} // namespace qor
