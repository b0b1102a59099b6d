#include "ipc/ip/IPSocket.h"

#include <atomic>

#include "base/shell/ShellMessages.h"
#include "ipc/ip/ShellIP.h"
#include "platform/WideFormat.h"

namespace qor {

namespace {

// Socket ids are unique in the process, whichever shell threads make sockets.
std::atomic<int> g_lastSocketNumber { 0 };

} // namespace

CIPSocket::CIPSocket(CShellIP* owner, std::shared_ptr<CIPChannel> channel)
    : m_id(FormatW(L"socket#%d", ++g_lastSocketNumber))
    , m_owner(owner)
    , m_channel(channel ? std::move(channel) : CIPChannel::Create())
{
    if (CItemOwner* shell = m_owner->GetOwner())
        m_channel->Attach(shell, m_owner->GetSenderKey(), m_id);
}

CIPSocket::~CIPSocket()
{
    m_channel->Detach();
    m_channel->Close();
}

void CIPSocket::Close()
{
    const bool wasOpen = m_open;
    m_open = false;
    m_readyToSend = false;
    if (wasOpen)
        m_owner->PostEvent(UWM_SHELL_CLOSED, m_id);
    m_channel->Close();
}

bool CIPSocket::GetConnectionInfo(std::wstring& text)
{
    const int queued = static_cast<int>(m_stream.GetMessageCount());
    if (!m_open) {
        text = FormatW(L"%s - 0 - 0 - closed %d", m_id.c_str(), queued);
        return true;
    }
    SIPEndpoint local;
    SIPEndpoint peer;
    if (!m_channel->GetLocal(local) || !m_channel->GetPeer(peer)) {
        m_owner->ReportError(L"GetConnectionInfo: unknown socket error", -1);
        return false;
    }
    const bool stream = m_channel->GetKind() != CIPChannel::EKind::Udp;
    text = FormatW(L"%s %s %d %s %d %s open %d", m_id.c_str(), local.address.c_str(), local.port,
        peer.address.c_str(), peer.port, stream ? L"TCP" : L"UDP", queued);
    return true;
}

void CIPSocket::OnNotice(SIPNotice& notice)
{
    switch (notice.kind) {
    case EIPNotice::Connected:
        OnConnect(notice);
        break;
    case EIPNotice::Accepted: {
        auto accepted = std::make_unique<CIPSocket>(m_owner, notice.accepted);
        CIPSocket* socket = accepted.get();
        socket->SetOpen(true);
        m_owner->AddAcceptedSocket(std::move(accepted));
        socket->OnReadyToSend();
        socket->GetChannel().StartReading();
        break;
    }
    case EIPNotice::Received:
        OnReceive(notice);
        break;
    case EIPNotice::PeerClosed:
        if (notice.error)
            m_owner->ReportSystemError(notice.error, notice.errorText, L"OnReceive: unknown socket error");
        Close();
        break;
    case EIPNotice::Error:
        m_owner->ReportSystemError(notice.error, notice.errorText, L"OnReceive: unknown socket error");
        break;
    }
}

void CIPSocket::OnConnect(const SIPNotice&)
{
    m_open = true;
    SIPEndpoint local;
    if (m_channel->GetLocal(local))
        m_owner->SetConnectedLocal(local);
    m_owner->PostEvent(UWM_SHELL_CONNECTED, m_id);
    OnReadyToSend();
}

void CIPSocket::OnReadyToSend()
{
    m_readyToSend = true;
    m_owner->PostEvent(UWM_SHELL_READYTOSEND, m_id);
}

void CIPSocket::OnReceive(const SIPNotice& notice)
{
    const CIPStream::SSplit split
        = m_stream.SplitMessages(notice.data.data(), notice.data.size(), notice.datagram);
    // The bytes are ours now: the channel may read on.
    m_channel->ResumeReading();
    for (const std::size_t length : split.queued)
        m_owner->PostEvent(UWM_SHELL_RECEIVED, FormatW(L"%s %d", m_id.c_str(), static_cast<int>(length)));
    if (split.bareOscOnTcp)
        m_owner->WriteLog(L"OSC sent using TCP not currently supported by QOr");
    if (!split.refused.empty())
        m_owner->ReportError(FormatW(L"OnReceive: %s, data dropped", split.refused.c_str()), -1);
}

} // namespace qor
