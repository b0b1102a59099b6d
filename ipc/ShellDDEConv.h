// The DDECONV item: one client conversation of a script with another program's DDE service.
// The conversation itself runs on the GUI thread over the session bus and comes with the
// inter-process subsystem; until then an item holds no conversation and cannot connect.
//
// The shell reaches a conversation only through CShellItem's virtual operations: the end of
// the conversation and advise data arrive as the item's messages, it makes their event texts,
// and a conversation that cannot be ended keeps its item.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zellib/items/ShellItem.h"

namespace qor {

// The record that comes with UWM_SHELL_DDEADVISEDATA (the message's payload): the DDE item
// whose advise loop sent data, and a copy of that data (none when the server sent none).
struct SDdeAdviseRecord {
    std::wstring item;
    std::vector<std::uint8_t> data;
    bool hasData = false;
};

// One advise loop of a conversation: the DDE item, its clipboard format (0 TEXT, 1 XLTABLE,
// 2 CSV, 3 UNICODETEXT) and the data last received.
struct SDdeAdviseLoop {
    std::wstring item;
    int format = 0;
    std::vector<std::uint8_t> lastData;
};

class CShellDDEConv : public CShellItem {
public:
    // An item without a conversation.
    explicit CShellDDEConv(CItemOwner* shell);
    ~CShellDDEConv() override;

    // Connects to service and topic through the GUI thread and waits; true on success.
    virtual bool Connect(const std::wstring& service, const std::wstring& topic);
    // Ends the conversation through the GUI thread; false when it cannot.
    virtual bool Disconnect();
    bool IsConnected() const { return m_connected; }

    // The server ended the conversation (called by the shell's message pump).
    virtual void OnDisconnected();
    // Data of an advise loop arrived (called by the shell's message pump before it makes the
    // event text); stored as the loop's last data.
    virtual void OnAdviseData(const std::wstring& item, const std::vector<std::uint8_t>& data);
    // Index of the advise loop of item, -1 when none.
    virtual int FindAdviseLoop(const std::wstring& item) const;
    int GetAdviseCount() const { return static_cast<int>(m_adviseLoops.size()); }
    const SDdeAdviseLoop* GetAdviseLoop(int i) const;

    // UWM_SHELL_DDECONVDISCONNECTED and UWM_SHELL_DDEADVISEDATA on the shell's thread: the
    // conversation ended, or advise data arrived (OnDisconnected, OnAdviseData).
    void OnItemMessage(Message& msg) override;
    // "DDECONV name EXIT" and "DDECONV name ADVISEDATA item loop".
    std::wstring MakeEventText(std::wstring_view name, const Message& msg) const override;
    // 346 when the conversation cannot be ended.
    int PrepareRelease() override;

    const std::wstring& GetService() const { return m_service; }
    const std::wstring& GetTopic() const { return m_topic; }

private:
    bool m_connected = false;
    std::wstring m_service;
    std::wstring m_topic;
    std::vector<SDdeAdviseLoop> m_adviseLoops;
};

} // namespace qor
