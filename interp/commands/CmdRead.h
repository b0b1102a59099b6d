// READ, READVAR, READSTR, READTAB and PARSECELLMESSAGE: one text split into script
// variables. The handler follows the contract of CommandTable.h and runs on the calling
// shell's thread.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "interp/commands/CommandTable.h"

namespace qor {

class CShell;

// Variants of CmdRead: where the text comes from.
inline constexpr int kReadFileVariant = 0; // READ file targets...
inline constexpr int kReadVarVariant = 1; // READVAR variable targets...
inline constexpr int kReadStrVariant = 2; // READSTR text targets...
inline constexpr int kReadTabVariant = 3; // READTAB table index [field] targets... (/F, /C)
inline constexpr int kParseCellVariant = 4; // PARSECELLMESSAGE variable v1 ... v7

// The command's options as the splitting uses them ([/N] [/T] [/R[=c]] [/E[=c]] [/D]).
struct SReadOptions {
    bool whole = false; // N: no splitting
    bool keepBlanks = false; // T: values are not trimmed
    wchar_t separator = 0; // R: the separator character; 0 splits at blank characters
    wchar_t escape = 0; // E: the escape character; 0 for none
    bool clear = false; // D: clear the targets first
};

int CmdRead(CShell& shell, SCommandCall& call);

// PARSECELLMESSAGE variable v1 ... v7 (CmdRead's variant 4): the variable's cell event text
// "n1 n2 n3 length text n5 rest" taken apart into the seven variables.
int ParseCellMessage(CShell& shell, SCommandCall& call);

// Splits text over the targets: plain words name variables, quoted words are literal
// separators. Sets #READ to the number of targets served and returns 0, or 2 or 3 when /N is
// given with no target or with more than one.
int SplitIntoVariables(
    CShell& shell, std::wstring_view text, std::span<const tARGV_EX> targets, const SReadOptions& options);

} // namespace qor
