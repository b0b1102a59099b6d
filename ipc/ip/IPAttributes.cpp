/*
 * Answers queries about a CShellIP as text. GetIPAttribute either describes the whole object or
 * looks the first word up in the keyword table and calls the entry of kIpAttributes at the same
 * index. A second word, where an attribute uses it, selects one socket by its id. The attribute
 * functions receive an empty text, which some of them append to.
 */
#include "ipc/ip/IPAttributes.h"

#include "base/text/KeywordTables.h"
#include "ipc/ip/ShellIP.h"
#include "platform/WideFormat.h"
#include "runtime/items/ItemKind.h"

namespace qor {

namespace {

using Words = std::span<const std::wstring>;
using IpAttribute = void (*)(CShellIP& ip, Words words, std::wstring& text);

// words[0] is the keyword itself. The pointer refers into words and is null when no id was given.
const std::wstring* Argument(Words words)
{
    return words.size() > 1 ? &words[1] : nullptr;
}

void Connections(CShellIP& ip, Words words, std::wstring& text)
{
    if (ip.IsUdp())
        return;
    if (const std::wstring* id = Argument(words)) {
        ip.GetConnectionInfoById(*id, text);
        return;
    }
    // The separator depends on what text already holds, not on the index, so a socket without
    // information leaves no stray " ; ".
    for (int i = 0; i < ip.GetSocketCount(); ++i) {
        std::wstring info;
        if (!ip.GetConnectionInfoByIndex(i, info))
            continue;
        if (!text.empty())
            text += L" ; ";
        text += info;
    }
}

// The socket's id, then " ; " and each queued message's description joined by " ; ".
void AppendSocketMessages(CShellIP& ip, const std::wstring* id, std::wstring& text)
{
    text += id ? *id : std::wstring();
    std::wstring description;
    // The first index that DescribeMessage refuses ends the list. Id "7" with messages a and b
    // gives "7 ; a ; b"; without an id the text starts with " ; ".
    for (int i = 0; ip.DescribeMessage(i, description, id); ++i)
        text += L" ; " + description;
}

void Messages(CShellIP& ip, Words words, std::wstring& text)
{
    const std::wstring* id = Argument(words);
    // A listener asked without an id reports on its sockets in turn, with " : " between sockets
    // and " ; " within one: "3 ; a ; b : 4" when socket 4 has nothing queued.
    if (ip.IsListening() && !id) {
        for (int i = 0; i < ip.GetSocketCount(); ++i) {
            std::wstring socketId;
            if (!ip.GetSocketId(i, socketId))
                continue;
            if (i > 0)
                text += L" : ";
            AppendSocketMessages(ip, &socketId, text);
        }
        return;
    }
    AppendSocketMessages(ip, id, text);
}

// By keyword index: LADDR LPORT RADDR RPORT PROTOCOL SERVER CONNECTIONS MESSAGES READY RC EMSG.
constexpr IpAttribute kIpAttributes[] = {
    [](CShellIP& ip, Words, std::wstring& text) { text = ip.GetLocalAddress(); },
    [](CShellIP& ip, Words, std::wstring& text) { text = FormatW(L"%d", ip.GetLocalPort()); },
    [](CShellIP& ip, Words, std::wstring& text) { text = ip.GetRemoteAddress(); },
    [](CShellIP& ip, Words, std::wstring& text) { text = FormatW(L"%d", ip.GetRemotePort()); },
    [](CShellIP& ip, Words, std::wstring& text) { text = ip.GetProtocol(); },
    [](CShellIP& ip, Words, std::wstring& text) { text = ip.IsListening() ? L"1" : L"0"; },
    &Connections,
    &Messages,
    [](CShellIP& ip, Words words, std::wstring& text) {
        // ChooseSocket may find no socket; that counts as not ready and gives "0".
        CIPSocket* socket = ip.ChooseSocket(Argument(words));
        text = FormatW(L"%d", socket && socket->IsReadyToSend() ? 1 : 0);
    },
    [](CShellIP& ip, Words, std::wstring& text) { text = FormatW(L"%d", ip.GetLastErrorCode()); },
    [](CShellIP& ip, Words, std::wstring& text) { text = ip.GetLastError(); },
};

void Describe(CShellIP& ip, std::wstring& text)
{
    // Listening is tested first, so it decides the status whatever the main socket's state. The
    // connection count follows the same split: a listener counts its sockets, otherwise an open
    // main socket counts as 1 and a closed one as 0.
    const wchar_t* status = ip.IsListening() ? L"listening"
        : ip.GetMainSocket().IsOpen()        ? L"open"
                                             : L"closed";
    text = FormatW(L"local=%s:%d, remote=%s:%d, type=%s, status=%s, nConnections=%d, last-error=%d (%s)",
        ip.GetLocalAddress().c_str(), ip.GetLocalPort(), ip.GetRemoteAddress().c_str(), ip.GetRemotePort(),
        ip.GetProtocol().c_str(), status,
        ip.IsListening() ? ip.GetSocketCount() : (ip.GetMainSocket().IsOpen() ? 1 : 0), ip.GetLastErrorCode(),
        ip.GetLastError().c_str());
}

} // namespace

void GetIPAttribute(std::wstring& text, const std::span<const std::wstring>* words, CShellIP& ip)
{
    text.clear();
    // Null words ask for the full description, whereas an empty list of words gives an empty text.
    if (!words) {
        Describe(ip, text);
        return;
    }
    if (words->empty())
        return;
    const int keyword
        = FindAttributeKeyword((*words)[0], GetKeywordTable(KeywordTableId::IpAttributes), true);
    // Only the index links the keyword table to kIpAttributes, so both must keep the same order. A
    // keyword that is not found, or has no entry here, leaves the text empty.
    if (keyword >= 0 && keyword < static_cast<int>(std::size(kIpAttributes)))
        kIpAttributes[keyword](ip, *words, text);
}

} // namespace qor
