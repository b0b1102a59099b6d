// The attribute queries and the description of VALUE items, and the short texts of a value
// that the shell's item forms show. Each reads under the value's data lock. Shell thread.
#pragma once

#include <span>
#include <string>

namespace qor {

class CItemHost;
class CShellValue;

// With words (never empty) the attribute's text, with null words the item's description; an
// unknown attribute leaves text empty. Elements of a value that holds numbers may come back
// as the name of a new number item of host.
void GetValueAttribute(
    CItemHost& host, std::wstring& text, const std::span<const std::wstring>* words, CShellValue& value);
// AddNumberItem of the numbers of the value's data: all (row and col -1), one row as a
// column (col -1), one column (row -1) or one element. False when the value holds no numbers
// there.
bool AddNumberItemFromValue(CItemHost& host, std::wstring& name, CShellValue& value, int row, int col);
// For a value made with option Y that holds data: appends its short text (as the tilde form
// shows such a value in place of its kind name) and gives true.
bool AppendValueShortText(CShellValue& value, std::wstring& text);
// The length of the value's data: characters of a text, rows of a vector or matrix, 0 for a
// single number or without data.
int GetValueDataLength(CShellValue& value);

} // namespace qor
