// A readable text form of compiled sections, for tests and diagnostics.
//
// One line per statement: "<number> L<1-based line> <KIND>", then the jump target (kinds 1-3),
// the assignment target list followed by ":=", "builtin <command word>" and the command list.
// A list is written as [op op ...] with a trailing "*" when its marked flag is set; an operand
// as T"text", V"name" or I{nested statement}. Marked text is written back in source form:
// markers as the characters they stand for (apostrophe, tilde, brackets), and literal
// apostrophes, tildes, brackets, dollars and backquotes with a backquote in front. After the
// statements come the labels in creation order: "label <NAME> <number> L<line>" and
// "member <prefix><NAME> <number> L<line>".
#pragma once

#include <string>

namespace qor {

class CMacroCode;
struct SMacroStatement;

std::wstring DumpMacroStatement(const SMacroStatement& statement);
std::wstring DumpMacroCode(const CMacroCode& code);

} // namespace qor
