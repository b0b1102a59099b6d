// The update check at start-up: two small key=value documents from the update server, the
// latest fix of the running release and the latest release, whose fields become the global
// variables BUGFIX... and LATEST... . Nothing is downloaded or installed; every failure is
// silent and only leaves variables unset.
#pragma once

#include <string>

namespace qor {

class CShellVar;

// The program's version text; its first two numbers select the release document.
inline constexpr const wchar_t* kProgramVersion = L"5.1.1.10096";

// The update server's address ("https://host[:port]"), from QOR_UPDATE_URL; empty (the default)
// turns the check off.
std::wstring GetUpdateServerUrl();

// Asks server for "/pub/qor/<major>.<minor>" and "/pub/qor/latest" with time-outs of 1000 ms
// and sets the variables of globals. Does nothing for an empty server. GUI thread, during start-up.
void RunUpdateCheck(
    CShellVar& globals, const std::wstring& server, const std::wstring& version = kProgramVersion);

// One reply's lines into the variables of its request (prefix "BUGFIX" or "LATEST"): the key
// is the text up to the first "=", compared with case; the first unknown key ends the reading.
void ApplyUpdateReply(CShellVar& globals, const std::string& body, const wchar_t* prefix);

} // namespace qor
