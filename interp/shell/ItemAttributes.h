// The words of the attribute queries that scripts write in the bracket form of an item name
// (name[!KEYWORD,arguments...]), shared by the queries of every item kind and by the
// assignments to item attributes.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "runtime/items/ItemKind.h"

namespace qor {

class CShell;
class CShellValue;

// "X%.08lX" of the shell's identity, as the attributes and descriptions write an item's
// owning shell; the identity 0 for an item whose shell has gone.
std::wstring FormatOwningShell(const CShell* shell);

// For a value made with option Y that holds data: appends its short text (as the tilde form
// shows such a value in place of its kind name) and gives true. Takes the value's data lock.
// Shell thread.
bool AppendValueShortText(CShellValue& value, std::wstring& text);
// The length of a VALUE item's data, read under its data lock: characters of a text, rows of
// a vector or matrix, 0 for a single number or without data.
int GetValueDataLength(CShellValue& value);

} // namespace qor
