// The DDECONV item's script side: its command (POKE, REQUEST, ADVISE, STOPADVISE, EXECUTE)
// and its attribute queries. Shell thread.
#pragma once

#include <span>
#include <string>

namespace qor {

class CShell;
class CShellDDEConv;
struct SItemCommandCall;

// The item command; returns 0 or a result code.
int DdeConvItemCommand(CShell& shell, SItemCommandCall& call);

// With words an attribute (SERVICE, TOPIC, SERVICEFORMATS, ADVISE [i]), with null words the
// item's description.
void GetDdeConvAttribute(std::wstring& text, const std::span<const std::wstring>* words, CShellDDEConv& conv);

} // namespace qor
