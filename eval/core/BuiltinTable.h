// The evaluator's built-in functions: one row per function (name, argument counts,
// handler, the data of the adaptor the handler is and its line of description), and the name
// index over the rows.
//
// A handler reads the call's arguments, writes the result, may change an argument and mark
// it (qorNumber::SetMark) to have it stored back into the TABLE item it came from, and
// returns true on success with a valid result. Handlers never set evaluator error codes:
// every handler failure is reported as "eval function failed".
#pragma once

#include <span>
#include <string_view>

#include "base/number/qorNumber.h"
#include "base/shell/IdList.h"
#include "base/text/ArgumentHelp.h"
#include "eval/core/EvalOperand.h"

namespace qor {

struct SBuiltinRow;

// One call of a handler.
struct SBuiltinCall {
    const SBuiltinRow& row;
    int count; // arguments given, 0 up to the row's maximum
    CEvalOperand* args; // the row's slot count of operands, the first count given
    qorNumber& result;

    // Argument index to read. An argument may be an item's value seen in place: a handler
    // that changes it, or marks it, asks for ChangeArg, which gives the call its own copy.
    const qorNumber& Arg(int index) const { return args[index].Get(); }
    qorNumber& ChangeArg(int index) const { return args[index].Own(); }
    // The number of argument index when it was given as a 1 x 1 value; false otherwise.
    bool GetScalar(int index, double& value) const
    {
        if (index >= count || !Arg(index).IsScalar())
            return false;
        value = Arg(index).GetValue(0, 0);
        return true;
    }
};

using BuiltinHandler = bool (*)(const SBuiltinCall& call);

// The data of the adaptors that many rows share: an element function and its defaults, a
// constant, or the qorNumber operation that a matrix built-in applies to a copy of x.
struct SElementRule {
    double (*unary)(double) = nullptr;
    double (*ternary)(double, double, double) = nullptr;
    double second = 0; // default of the second argument of a ternary rule
    double third = 0; // default of the third argument
    double constant = 0;
    bool (qorNumber::*method)() = nullptr;
};

inline constexpr int kAnyArgs = -1;
// Argument slots of a call to a row that takes any number of arguments.
inline constexpr int kMaxCallArgs = 64;

struct SBuiltinRow {
    const wchar_t* name; // the script name; looked up without regard to case
    int minArgs;
    int maxArgs; // kAnyArgs: up to kMaxCallArgs
    BuiltinHandler handler; // every row of the language has one; a null handler fails with 157
    SElementRule rule;
    const wchar_t* description = nullptr; // one line for the reference; every row of the language has one
    SArgumentHelp help {}; // the call, its arguments and its result codes, for the reference

    int SlotCount() const { return maxArgs == kAnyArgs ? kMaxCallArgs : maxArgs; }
};

// The rows of the script language, in their fixed order.
std::span<const SBuiltinRow> GetBuiltinRows();

// A name index over rows that outlive it.
class CBuiltinTable {
public:
    explicit CBuiltinTable(std::span<const SBuiltinRow> rows);
    CBuiltinTable(const CBuiltinTable&) = delete;
    CBuiltinTable& operator=(const CBuiltinTable&) = delete;

    // The process-wide index of the script language's rows, built by its first user and
    // only read afterwards (safe from any thread).
    static const CBuiltinTable& Standard();

    // The row of that name (without regard to case), or null.
    const SBuiltinRow* Find(std::wstring_view name) const;
    std::span<const SBuiltinRow> GetRows() const { return m_rows; }
    int GetCount() const { return m_names.GetCount(); }

private:
    std::span<const SBuiltinRow> m_rows;
    CIdNameList m_names; // value: index of the row
};

} // namespace qor
