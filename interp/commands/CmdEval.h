// The evaluation and message commands: INT, NUM, INTCHECK, NUMCHECK, EVAL, EVALCHECK,
// FORMAT, INTERPRET, EMSG and ENV. Each handler follows the contract of CommandTable.h and
// runs on the calling shell's thread; the result text starts empty.
#pragma once

#include "interp/commands/CommandTable.h"

namespace qor {

// Variants of CmdInt.
inline constexpr int kIntVariant = 0; // INT: "%d"
inline constexpr int kNumVariant = 1; // NUM: "%.20lg"
inline constexpr int kIntCheckVariant = 2; // INTCHECK: as INT, every failure 299
inline constexpr int kNumCheckVariant = 3; // NUMCHECK: as NUM, every failure 299

// Variants of CmdEval.
inline constexpr int kEvalVariant = 0; // EVAL
inline constexpr int kEvalCheckVariant = 1; // EVALCHECK: every failure 299

// INT, NUM, INTCHECK, NUMCHECK words...: the words joined and read as a simple expression,
// formatted as an integer or with 20 significant digits.
int CmdInt(CShell& shell, SCommandCall& call);
// CmdInt's result for a text that EvaluateShortExpression reads.
bool CmdIntQuick(std::wstring_view text, int variant, std::wstring& result);
// CmdIntQuick's result for a text that reads as value.
void CmdIntQuickValue(double value, int variant, std::wstring& result);
// EVAL, EVALCHECK words...: the words joined and evaluated by the expression evaluator; the
// result is the name of a new temporary number item holding the value.
int CmdEval(CShell& shell, SCommandCall& call);
// FORMAT format values...
int CmdFormat(CShell& shell, SCommandCall& call);
// INTERPRET variable: the variable's text compiled as the statement that runs next in the
// current macro frame; the statement then reports its outcome as an INTERPRET event text.
int CmdInterpret(CShell& shell, SCommandCall& call);
// EMSG code: "error %d: text" or "warning %d: text". EMSG table: fills the TABLE item with
// the texts of every code and gives its name.
int CmdEmsg(CShell& shell, SCommandCall& call);
// ENV name: the process environment variable, matched exactly, else without regard to case.
int CmdEnv(CShell& shell, SCommandCall& call);

} // namespace qor
