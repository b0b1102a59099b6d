// The text commands: handlers that compute a text from their argument words and hand it back
// as the command's result text (LENGTH ... SPELL), and the number speller behind SPELL. Each
// handler follows the contract of CommandTable.h, runs on the calling shell's thread and
// changes nothing but its result text. Positions and indices are 0-based.
#pragma once

#include <string>

#include "interp/commands/CommandTable.h"

namespace qor {

// Variants of the handlers that serve two command words.
inline constexpr int kLengthVariant = 0; // LENGTH: the first argument
inline constexpr int kLineLengthVariant = 1; // LINELENGTH: all arguments joined
inline constexpr int kWordVariant = 0; // WORD
inline constexpr int kTokenVariant = 1; // TOKEN: options D (delimiters) and S (soft)

// LENGTH [text] and LINELENGTH words...
int CmdLength(CShell& shell, SCommandCall& call);
// SUBSTR text [start [count]]; a negative count takes characters ending start from the end.
int CmdSubstr(CShell& shell, SCommandCall& call);
// LOWER, UPPER, REVERSE text: the first argument converted; others are ignored.
int CmdLower(CShell& shell, SCommandCall& call);
int CmdUpper(CShell& shell, SCommandCall& call);
int CmdReverse(CShell& shell, SCommandCall& call);
// TRIM words... /L /T [/B] [/C=chars] [/V] [/S]
int CmdTrim(CShell& shell, SCommandCall& call);
// TRANSLATE text (from to)...; /V: the first argument names a variable; /T: a table item and
// an entry number name the text.
int CmdTranslate(CShell& shell, SCommandCall& call);
// STRCHR chars text [/L or /R] [/V] [/S]: the position of a character of chars, -1 for none.
int CmdStrchr(CShell& shell, SCommandCall& call);
// QUOTE words... [/E] [/R]
int CmdQuote(CShell& shell, SCommandCall& call);
// WORD n words... and TOKEN n words... [/D=delimiters] [/S]
int CmdWord(CShell& shell, SCommandCall& call);
// WORDS words...: the number of words.
int CmdWords(CShell& shell, SCommandCall& call);
// KEYWORD word list... [/F] [/C]: the position of the first list word that matches, or -1.
int CmdKeyword(CShell& shell, SCommandCall& call);
// SPELL numbers... [/V] [/S] [/T] [/A] [/Z] [/N]: the numbers in English words.
int CmdSpell(CShell& shell, SCommandCall& call);

// The English words of value into text ("one million two hundred thirty-four thousand ...",
// no conjunctions). False, with text unchanged, for a negative value.
bool SpellThousands(int value, std::wstring& text);
// The words of 0 to 99 into text; false, with text unchanged, outside that range.
bool SpellBelowThousand(int value, std::wstring& text);

} // namespace qor
