// ARG: the calling macro's argument words and the options parsed from them. Follows the
// handler contract of CommandTable.h and runs on the calling shell's thread; it changes only
// the shell's current macro frame and the variables it names.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "interp/commands/CommandTable.h"

namespace qor {

// ARG [words...] [/O] [/R | /N | /V [/S] [/D] | /T | /G] [/I=index]
//   /O first parses the frame's plain arguments for options (once per frame).
//   No words: the argument count. One word, no options: the argument of that index.
//   /R, /N: replace or insert arguments at index; /V: assign arguments to the named
//   variables (/S name default pairs, /D clear first); /T, /G: the value of a parsed option.
int CmdArg(CShell& shell, SCommandCall& call);

// Takes options out of the plain arguments as ARG /O does: the text before a word's first
// slash stays the argument; each slash starts an option named by the text up to the next
// slash or "=", after "=" the rest of the word is its value; "/-" ends the parsing (the word
// is cut there). Only the first count words are read. At most kMaxOptions options are kept;
// plain arguments left empty among those words are removed, and count becomes the number of
// those words that remain.
std::vector<tOPTV_EX> ParseArgumentOptions(std::vector<tARGV_EX>& arguments, std::size_t& count);

} // namespace qor
