// The program's DDE server: the topic "QOR" with the string item "CommandList" ("OPEN"),
// executes on "QOR" handed to the master shell as "DDE <text>", the last status text, and the
// client conversations of DDECONV items (CQORDDEConv). Owned by the main window; GUI thread.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "ipc/dde/DdeConv.h"
#include "ipc/dde/DdeServer.h"

namespace qor {

class CShellItem;

// Takes the text of an execute on the topic "QOR"; false when nobody takes it.
using DdeExecuteHandler = std::function<bool(const std::wstring& command)>;

inline constexpr std::size_t kDdeStatusLength = 1024;

class CQORTopic final : public CDDETopic {
public:
    // Hands the text to the execute handler; false without one or when it does not take the
    // text (the caller then gets an error, not a success).
    bool Exec(const std::wstring& command) override;
    void SetExecuteHandler(DdeExecuteHandler handler) { m_execute = std::move(handler); }

private:
    DdeExecuteHandler m_execute;
};

class CQORStringItem final : public CDDEStringItem { };

class CQORDDEServer final : public CDDEServer {
public:
    CQORDDEServer();
    ~CQORDDEServer() override;

    bool OnCreate() override;
    void Status(const std::wstring& text) override;
    const std::wstring& GetStatusText() const { return m_status; }

    // Who takes the executes on "QOR" (the main window hands them to the master shell);
    // without a handler executes fail.
    void SetExecuteHandler(DdeExecuteHandler handler) { m_topic.SetExecuteHandler(std::move(handler)); }
    // The clipboard format of a format index (0 TEXT, 1 XlTable, 2 CSV, 3 UNICODETEXT).
    std::uint16_t GetFormat(int index) const;

    // The process's server when it is a CQORDDEServer that runs. GUI thread.
    static CQORDDEServer* GetRunning();

private:
    CQORTopic m_topic;
    CQORStringItem m_commandList;
    std::array<std::uint16_t, 4> m_formats {};
    std::wstring m_status;
};

// The client conversation of a DDECONV item: advise data and the conversation's end go to
// the item's shell as shell messages.
class CQORDDEConv final : public CDDEConv {
public:
    CQORDDEConv(CShellItem* key, CDDEServer* server);
    ~CQORDDEConv() override;

    bool ConnectTo(const std::wstring& service, const std::wstring& topic) override;
    bool AdviseData(std::uint16_t format, const std::wstring& topic, const std::wstring& item,
        std::span<const std::uint8_t> data, bool hasData) override;
    // mode 1 hot, 0 warm, -1 stop; other modes fail without a transaction.
    bool Advise(const std::wstring& item, std::uint16_t format, int mode);

    // The item forgets the conversation: nothing is posted to it any more.
    void ForgetItem() { m_key = nullptr; }
    CShellItem* GetItem() const { return m_key; }

private:
    CShellItem* m_key;
    std::wstring m_service;
};

} // namespace qor
