// Built-in commands that report the machine and the clock: PWD, DRIVE, SYSINFO, TIME (variant
// 0) and TSET (variant 1), TGET; and the print setup: PRINTSETTINGS (variant 0) and
// PRINTDIALOG (variant 1). All run on the calling shell's thread.
#pragma once

#include <ctime>
#include <string>

#include "interp/commands/CommandTable.h"

namespace qor {

int CmdDrive(CShell& shell, SCommandCall& call);
int CmdSysinfo(CShell& shell, SCommandCall& call);
int CmdTime(CShell& shell, SCommandCall& call);
int CmdTget(CShell& shell, SCommandCall& call);
int CmdPrintDialog(CShell& shell, SCommandCall& call);

// TIME's forms: the local date and time "yyyy.mm.dd  hh.mm.ss", and the whole minutes from
// 3 January 1970, 00:00 local time.
std::wstring FormatLocalTime(std::time_t now);
long MinutesSinceOrigin(std::time_t now);

} // namespace qor
