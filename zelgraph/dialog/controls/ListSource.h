// The items of the list box and the combo box of script dialogs: the words of a shell
// variable, the tokens of a variable between delimiters, or the formatted lines of a table
// item's addressable entries. GUI thread of the dialog's display.
#pragma once

#include <string>
#include <vector>

namespace qor {

class CCtrlHost;

// Where the items of a list box or combo box come from.
enum class EListSource {
    Variable, // the words (or delimited tokens) of a shell variable's text
    Table, // one item per addressable entry of a table item
};

// The words of a variable's text as the command line splits them (quoted or blank-separated,
// at most 256).
std::vector<std::wstring> ListWords(const std::wstring& text);

// How reading a table source went.
enum class ETableRead {
    Read,
    Missing, // no table item of that name
    Locked, // another shell holds it beyond the 100 ms the GUI thread waits
};

// The formatted line (CShellTable::FormatEntry) of every addressable entry of the table item
// named name, read under its lock; with tags, also whether each entry is tagged. Nothing is
// written unless the result is Read.
ETableRead ReadTableLines(
    CCtrlHost& host, const std::wstring& name, std::vector<std::wstring>& lines, std::vector<bool>* tags);

// Tags the i-th addressable entry of the table item named name when selected[i] holds true,
// untags it otherwise (also past the end of selected), under its lock.
ETableRead WriteTableTags(CCtrlHost& host, const std::wstring& name, const std::vector<bool>& selected);

} // namespace qor
