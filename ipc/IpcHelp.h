// The reader's help of the communication kinds IP, DDECONV and DCOM: their sub-commands and
// attribute queries in the order of their keyword tables, and their NEW. Constant data; any
// thread.
#pragma once

#include <span>

#include "base/text/ArgumentHelp.h"

namespace qor {

std::span<const SWordHelp> IpCommandHelp();
std::span<const SWordHelp> IpAttributeHelp();
extern const SArgumentHelp kIpNewHelp;

std::span<const SWordHelp> DdeConvCommandHelp();
std::span<const SWordHelp> DdeConvAttributeHelp();
extern const SArgumentHelp kDdeConvNewHelp;

std::span<const SWordHelp> DcomCommandHelp();
extern const SArgumentHelp kDcomNewHelp;

} // namespace qor
