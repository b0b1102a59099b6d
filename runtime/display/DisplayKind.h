// The rows of the DISPLAY and GRAPH kinds: NEW starts a display window through the installed
// display service and makes graphs in its cells; the DISPLAY and GRAPH commands, attributes
// and descriptions; DELETE ends a display (its graphs' and dialogs' items go with it) or takes a
// graph out of its display. A DISPLAY item holds its CSPDisplay, a GRAPH item its
// CGraphWindow. Every function runs on the thread of the shell whose item it serves.
#pragma once

#include <span>
#include <string>

#include "runtime/items/ItemKind.h"

namespace qor {

class CGraphWindow;
class CItemHost;
class CSPDisplay;

// Adds both rows and the MENU row (DialogKind.h); false when any of the kinds has a row
// already.
[[nodiscard]] bool RegisterDisplayKinds(CItemKindRegistry& registry);

// The parts of the rows.
SItemMade NewDisplayItem(const SItemNewCall& call);
SItemMade NewGraphItem(const SItemNewCall& call);
void GetDisplayAttribute(
    CItemHost& host, std::wstring& text, std::span<const std::wstring> words, const SIdNode& node);
void DescribeDisplay(CItemHost& host, std::wstring& text, const SIdNode& node);
void GetGraphAttribute(
    CItemHost& host, std::wstring& text, std::span<const std::wstring> words, const SIdNode& node);
void DescribeGraph(CItemHost& host, std::wstring& text, const SIdNode& node);
int ReleaseDisplayItem(CItemHost& host, SIdNode* node);
int ReleaseGraphItem(CItemHost& host, SIdNode* node);

// The display item of the host whose layout holds the graph, or null.
CSPDisplay* FindGraphDisplay(CItemHost& host, const CGraphWindow* graph);

} // namespace qor
