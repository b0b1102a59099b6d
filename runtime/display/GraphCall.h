// One run of the GRAPH item command as its keyword handlers see it: the words, the options,
// the graph proxy and its open settings edit, with the readers of argument words they share.
// The handlers live in files by subject (GraphCommand.cpp, GraphCursorKeywords.cpp,
// GraphMarkerKeywords.cpp, GraphSelectionKeywords.cpp); all run on the shell's thread.
#pragma once

#include <span>
#include <string_view>

#include "base/number/SimpleEval.h" // ReadNumber, ReadInteger: how the graph keywords read numbers
#include "base/text/TextUtils.h"
#include "runtime/display/settings/GraphSettings.h"

namespace qor {

class CItemHost;
class CShellGraph;

namespace graphcmd {

struct SGraphCall {
    CItemHost& host;
    std::span<const tARGV_EX> words;
    std::span<const tARGV_EX> options;
    CShellGraph& proxy;
    // The editable settings, open for the whole command.
    SSPGraphSettings& edit;
    // Colour arguments set the printer colour of a pair (option P).
    bool printer;
    // Set by a keyword that ends at once, outside the commit rule.
    mutable bool noCommit = false;

    // Arguments after the keyword, counted from 1.
    int Count() const { return static_cast<int>(words.size()) - 2; }
    std::wstring_view Arg(int k) const
    {
        return k >= 1 && k <= Count() ? std::wstring_view(words[static_cast<std::size_t>(k + 1)].text)
                                      : std::wstring_view();
    }
    std::span<const tARGV_EX> ArgsFrom(int k) const
    {
        return k <= Count() ? words.subspan(static_cast<std::size_t>(k + 1)) : std::span<const tARGV_EX>();
    }
    // Argument k is there and is no keep mark ("*").
    bool Given(int k) const { return k <= Count() && !Arg(k).empty() && Arg(k) != L"*"; }
    bool Has(std::wstring_view letters) const { return HasOption(options, letters); }
    // The screen or printer colour of a pair.
    int& Of(ColorPair& pair) const { return pair[printer ? 1 : 0]; }
};

// A colour word into field; false (nothing stored) for "*", an empty or an invalid word.
bool ReadColor(std::wstring_view text, int& field);

// The keywords of cursors, menus and printing (GraphCursorKeywords.cpp).
int CursorMode(const SGraphCall& c);
int CursorPosition(const SGraphCall& c);
int PlayCursor(const SGraphCall& c);
int AddPopup(const SGraphCall& c);
int SetPopup(const SGraphCall& c);
int DelPopup(const SGraphCall& c);
int Print(const SGraphCall& c);
// Markers, segments and meta segments (GraphMarkerKeywords.cpp).
int AddMarker(const SGraphCall& c);
int DelMarker(const SGraphCall& c);
int MarkerMap(const SGraphCall& c);
// Selections (GraphSelectionKeywords.cpp).
int Selection(const SGraphCall& c);

} // namespace graphcmd

} // namespace qor
