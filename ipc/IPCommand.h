// The command of IP items: "<item> CONNECT|RESET|SEND|RECEIVE|LISTEN|CLOSE ...". Runs on the
// owning shell's thread.
#pragma once

#include <span>

#include "zellib/base/TextUtils.h"

namespace qor {

class CShell;
class CShellIP;

// argv[0] is the item's name, argv[1] the keyword; returns the command's code.
int IpCommand(CShell& shell, std::span<tARGV_EX> argv, std::span<tARGV_EX> optv, CShellIP& ip);

} // namespace qor
