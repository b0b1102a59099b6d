/*
 * Publishes the program's own DDE topic and carries news of client conversations to the shells
 * that own them. OnCreate ties the topic, its string item and the format table together; an
 * execute then goes through CQORTopic::Exec to the installed handler. CQORDDEConv reaches its
 * item's shell by posting messages keyed by the item, until ForgetItem or its destruction clears
 * the pointer.
 */
#include "ipc/dde/QORDDEServer.h"

#include "base/shell/ShellMessages.h"
#include "ipc/dde/DdeBus.h"
#include "ipc/dde/DdeFormats.h"
#include "ipc/dde/ShellDDEConv.h"

namespace qor {

bool CQORTopic::Exec(const std::wstring& command)
{
    return GetName() == L"QOR" && m_execute && m_execute(command);
}

CQORDDEServer::CQORDDEServer() = default;

CQORDDEServer::~CQORDDEServer()
{
    m_running = false;
}

bool CQORDDEServer::OnCreate()
{
    m_topic.SetName(L"QOR");
    AddTopic(&m_topic);
    m_commandList.SetName(L"CommandList");
    m_commandList.SetText(L"OPEN");
    m_topic.AddItem(&m_commandList);
    for (int i = 0; i < static_cast<int>(m_formats.size()); ++i)
        m_formats[static_cast<std::size_t>(i)] = GetDdeFormat(i);
    return true;
}

void CQORDDEServer::Status(const std::wstring& text)
{
    // Keeps at most 1023 characters, one fewer than kDdeStatusLength.
    m_status = text.substr(0, kDdeStatusLength - 1);
}

std::uint16_t CQORDDEServer::GetFormat(int index) const
{
    return index >= 0 && index < static_cast<int>(m_formats.size())
        ? m_formats[static_cast<std::size_t>(index)]
        : 0;
}

CQORDDEServer* CQORDDEServer::GetRunning()
{
    // The cast yields null both when there is no server and when it is of another class, so one
    // test covers both.
    auto* server = dynamic_cast<CQORDDEServer*>(CDDEServer::GetServer());
    return server && server->IsRunning() && server->IsCreated() ? server : nullptr;
}

CQORDDEConv::CQORDDEConv(CShellItem* key, CDDEServer* server)
    : CDDEConv(server)
    , m_key(key)
{
}

CQORDDEConv::~CQORDDEConv()
{
    // The partner ended the conversation while the item still holds it: tell its shell.
    if (m_key && m_server && m_server->IsRunning())
        if (CItemOwner* shell = m_key->GetOwner())
            shell->PostShellMessage(ItemSenderKey(m_key), UWM_SHELL_DDECONVDISCONNECTED, 0);
    m_key = nullptr;
}

bool CQORDDEConv::ConnectTo(const std::wstring& service, const std::wstring& topic)
{
    m_service = service;
    return CDDEConv::ConnectTo(service, topic);
}

bool CQORDDEConv::AdviseData(std::uint16_t, const std::wstring&, const std::wstring& item,
    std::span<const std::uint8_t> data, bool hasData)
{
    CItemOwner* shell = m_key ? m_key->GetOwner() : nullptr;
    if (!shell)
        return false;
    // The data is a view of the caller's bytes, so the record takes a copy that travels with the
    // posted message; a warm link's record stays empty.
    SDdeAdviseRecord record;
    record.item = item;
    record.hasData = hasData;
    if (hasData)
        record.data.assign(data.begin(), data.end());
    Message msg = MakeMessage(UWM_SHELL_DDEADVISEDATA, 0, ItemSenderKey(m_key), std::move(record));
    return shell->PostShellMessage(std::move(msg)) != 0;
}

bool CQORDDEConv::Advise(const std::wstring& item, std::uint16_t format, int mode)
{
    // StartAdvise's last argument separates a hot link (true) from a warm one (false).
    switch (mode) {
    case 1:
        return StartAdvise(item, format, true);
    case 0:
        return StartAdvise(item, format, false);
    case -1:
        return StopAdvise(item, format);
    default:
        return false;
    }
}

} // namespace qor
