/*
 * Drives one client conversation from the shell's side and puts what it receives into the shell's
 * variables and tables. Each operation checks its arguments, fills an SDdeRequest and passes it to
 * SendDdeRequest, which brings any answer back in the same record. Connect must succeed first,
 * since the other requests need a non-zero m_conversation. Advise records a loop, and later data
 * for that item looks the loop up to learn the format and target for StoreData.
 */
#include "ipc/dde/ShellDDEConv.h"

#include "base/codes/ErrorCodes.h"
#include "base/shell/ShellMessages.h"
#include "ipc/dde/DdeFormats.h"
#include "ipc/dde/DdeRequests.h"
#include "platform/WideFormat.h"
#include "runtime/items/ShellTable.h"

namespace qor {

SDdeRequest CShellDDEConv::NewRequest(const std::wstring& item, int format)
{
    SDdeRequest record;
    record.key = this;
    record.conversation = m_conversation;
    record.item = item;
    record.format = format;
    return record;
}

CShellDDEConv::CShellDDEConv(CItemOwner* shell)
    : CShellItem(shell)
{
}

CShellDDEConv::~CShellDDEConv()
{
    // The GUI thread's conversation must not outlive its item.
    if (m_conversation)
        Disconnect();
}

bool CShellDDEConv::Connect(const std::wstring& service, const std::wstring& topic)
{
    if (topic.empty())
        return false;
    m_service = service;
    m_topic = topic;
    SDdeRequest record;
    record.key = this;
    record.service = service;
    record.topic = topic;
    // Success needs both a completed request and a non-zero handle, because 0 means no
    // conversation throughout this class. The service and topic stored above stay even after a
    // failed attempt.
    if (!SendDdeRequest(DdeCall::Connect, record) || record.conversation == 0)
        return false;
    m_conversation = record.conversation;
    m_formats = record.formats;
    return true;
}

bool CShellDDEConv::Disconnect()
{
    if (!m_conversation)
        return true;
    SDdeRequest record = NewRequest();
    // On failure the handle is kept, so the item still counts as connected and the call can be
    // repeated; PrepareRelease then refuses the release.
    if (!SendDdeRequest(DdeCall::Disconnect, record))
        return false;
    m_conversation = 0;
    return true;
}

bool CShellDDEConv::Poke(const std::wstring& item, int format, std::span<const std::uint8_t> data)
{
    if (!m_conversation || item.empty() || data.empty())
        return false;
    SDdeRequest record = NewRequest(item, format);
    record.data.assign(data.begin(), data.end());
    return SendDdeRequest(DdeCall::Poke, record);
}

bool CShellDDEConv::Execute(const std::wstring& command)
{
    if (!m_conversation || command.empty())
        return false;
    SDdeRequest record = NewRequest();
    record.item = command;
    return SendDdeRequest(DdeCall::Execute, record);
}

bool CShellDDEConv::Request(const std::wstring& item, int format, const std::wstring& target, int timeoutMs)
{
    if (!m_conversation || item.empty() || target.empty())
        return false;
    SDdeRequest record = NewRequest(item, format);
    record.timeoutMs = timeoutMs;
    if (!SendDdeRequest(DdeCall::Request, record))
        return false;
    // The outcome of storing does not change the request's result.
    StoreData(format, target, record.data);
    return true;
}

bool CShellDDEConv::Advise(const std::wstring& item, int format, const std::wstring& target, int mode)
{
    if (!m_conversation || item.empty() || (mode == 1 && target.empty()))
        return false;
    SDdeRequest record = NewRequest(item, format);
    record.mode = mode;
    if (!SendDdeRequest(DdeCall::Advise, record))
        return false;
    // Loops are appended without a check for duplicates: a second loop for the same item gets its
    // own entry, but FindAdviseLoop returns the first, so data goes to the first one's target.
    SAdviseLoopData& loop = m_adviseLoops.emplace_back();
    loop.m_strItem = item;
    loop.m_nFormat = format;
    if (mode == 1)
        loop.m_strTarget = target;
    return true;
}

// Each pass ends one loop, asking the server first and erasing the entry only after the request
// succeeds. With loops A, B, A and an empty item, the passes stop A, B and A, each time at index
// 0. A failed request ends the run with false, and the loops not yet stopped stay recorded. Naming
// an item without a loop counts as success.
bool CShellDDEConv::StopAdvise(const std::wstring& item)
{
    const bool all = item.empty();
    std::wstring current = item;
    for (;;) {
        if (all) {
            if (m_adviseLoops.empty())
                return true;
            current = m_adviseLoops.front().m_strItem;
        }
        const int i = FindAdviseLoop(current);
        if (i < 0)
            return true;
        SDdeRequest record = NewRequest(current, m_adviseLoops[static_cast<std::size_t>(i)].m_nFormat);
        record.mode = -1;
        if (!m_conversation || !SendDdeRequest(DdeCall::Advise, record))
            return false;
        m_adviseLoops.erase(m_adviseLoops.begin() + i);
        if (!all)
            return true;
    }
}

void CShellDDEConv::OnItemMessage(Message& msg)
{
    if (msg.message == UWM_SHELL_DDECONVDISCONNECTED) {
        OnDisconnected();
    } else if (msg.message == UWM_SHELL_DDEADVISEDATA) {
        // A warm link's notification carries no data: the event tells the script.
        if (const auto* record = msg.PayloadAs<SDdeAdviseRecord>(); record && record->hasData)
            OnAdviseData(record->item, record->data);
    }
}

std::wstring CShellDDEConv::MakeEventText(std::wstring_view name, const Message& msg) const
{
    const std::wstring itemName(name);
    if (msg.message == UWM_SHELL_DDECONVDISCONNECTED)
        return FormatW(L"DDECONV %s EXIT", itemName.c_str());
    if (msg.message == UWM_SHELL_DDEADVISEDATA) {
        const auto* record = msg.PayloadAs<SDdeAdviseRecord>();
        if (!record)
            return {};
        // The number is the loop's position in the list, so it drops by one when an earlier loop
        // is stopped, and it is -1 when no loop is recorded for the item.
        return FormatW(L"DDECONV %s ADVISEDATA %s %d", itemName.c_str(), record->item.c_str(),
            FindAdviseLoop(record->item));
    }
    return {};
}

int CShellDDEConv::PrepareRelease()
{
    // "unable to disconnect" keeps the item.
    return Disconnect() ? 0 : kCannotDisconnect;
}

const SAdviseLoopData* CShellDDEConv::GetAdviseLoop(int i) const
{
    if (i < 0 || i >= GetAdviseCount())
        return nullptr;
    // The pointer leads into the vector, so a later Advise or StopAdvise can invalidate it.
    return &m_adviseLoops[static_cast<std::size_t>(i)];
}

int CShellDDEConv::FindAdviseLoop(const std::wstring& item) const
{
    for (std::size_t i = 0; i < m_adviseLoops.size(); ++i)
        if (m_adviseLoops[i].m_strItem == item)
            return static_cast<int>(i);
    return -1;
}

void CShellDDEConv::OnDisconnected()
{
    // No request is sent, as there is nothing left to end; with the handle at 0, Disconnect
    // succeeds at once and the destructor skips it.
    m_conversation = 0;
}

bool CShellDDEConv::OnAdviseData(const std::wstring& item, std::span<const std::uint8_t> data)
{
    const int i = FindAdviseLoop(item);
    if (i < 0)
        return false;
    SAdviseLoopData& loop = m_adviseLoops[static_cast<std::size_t>(i)];
    // The data is kept before it is stored, so it can be read from the loop even when the target
    // cannot take it.
    loop.m_hasData = true;
    loop.m_lastData.assign(data.begin(), data.end());
    return StoreData(loop.m_nFormat, loop.m_strTarget, data);
}

bool CShellDDEConv::StoreData(int format, const std::wstring& target, std::span<const std::uint8_t> data)
{
    CItemOwner* shell = GetOwner();
    if (!shell || target.empty())
        return false;
    switch (format) {
    case DDEFORMAT_TEXT:
        shell->SetVariable(target, DecodeDdeAnsiText(data));
        return true;
    case DDEFORMAT_UNICODETEXT:
        shell->SetVariable(target, DecodeDdeUnicodeText(data));
        return true;
    case DDEFORMAT_XLTABLE:
    case DDEFORMAT_CSV: {
        // The text formats set a variable by name, whereas a table must already exist under the
        // target's name.
        auto* table = FindItem<CShellTable>(*shell, target);
        if (!table)
            return false;
        return format == DDEFORMAT_XLTABLE ? ReadXlTable(*table, data) : TextToTable(*table, data);
    }
    default:
        return false;
    }
}

std::wstring CShellDDEConv::Describe() const
{
    return FormatW(L"CShellDDEConv %p, service=\"%s\", topic=\"%s\", formats=\"%s\", usage count %d",
        static_cast<const void*>(this), m_service.c_str(), m_topic.c_str(), m_formats.c_str(),
        GetShareCount());
}

} // namespace qor
