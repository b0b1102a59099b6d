// The communication item kinds: IP (sockets), DDECONV (conversations on the session bus) and
// DCOM (automation servers on the session bus), with their rows in the kind registry.
#pragma once

#include <span>
#include <string>

#include "base/text/TextUtils.h"

namespace qor {

class CItemHost;
class CItemKindRegistry;
class CShellDCOM;
class CShellDDEConv;
class CShellIP;

// Adds the rows of IP, DDECONV and DCOM to registry; false when one of them has a row already
// (the others are added all the same). At start-up, before the first environment exists.
[[nodiscard]] bool RegisterIpcItemKinds(CItemKindRegistry& registry);

// The parts of the rows (shell thread). The item commands: words[0] is the item's name,
// words[1] the sub-command.
// IP items (IpCommand.cpp): CONNECT, RESET, SEND, RECEIVE, LISTEN and CLOSE.
int IpCommand(CItemHost& shell, std::span<tARGV_EX> argv, std::span<tARGV_EX> optv, CShellIP& ip);
// DDECONV items: POKE, REQUEST, ADVISE, STOPADVISE and EXECUTE.
int DdeConvCommand(CItemHost& shell, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options,
    CShellDDEConv* conv);
// DCOM items (DcomCommand.cpp): INVOKEMETHOD, SETDATA and GETDATA.
int DcomCommand(
    CItemHost& shell, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options, CShellDCOM* dcom);
// A DDECONV item's attribute (SERVICE, TOPIC, SERVICEFORMATS, ADVISE [i]) for words, its
// description for null words (DdeConvAttributes.cpp).
void GetDdeConvAttribute(
    std::wstring& text, const std::span<const std::wstring>* words, const CShellDDEConv& conv);

} // namespace qor
