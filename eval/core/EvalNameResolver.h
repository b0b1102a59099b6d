// How the expression evaluator reaches the items of its shell: the names in an expression
// stand for TABLE items, number items or signal ports, and built-ins may store a changed
// argument back into the TABLE item it came from. The shell implements this interface; the
// evaluator knows nothing else of shells and items.
//
// Every operation is called on the thread of the shell that owns the evaluator.
#pragma once

#include <string_view>

#include "base/number/qorNumber.h"

namespace qor {

// Where an operand came from: the item-list node of a TABLE item, opaque to the evaluator.
// Null means the operand is no l-value.
using EvalSource = void*;

class CEvalNameResolver {
public:
    virtual ~CEvalNameResolver() = default;

    // False when name can mean no item, table or port at all (nothing is named as it is, nor
    // as its part before the first point), so that the evaluator goes straight to the
    // built-in functions; true when it may.
    virtual bool MayNameItem(std::wstring_view name)
    {
        (void)name;
        return true;
    }

    // Before the expression is read: its normalised text. A resolver that holds items for the
    // whole evaluation may take those its words name (ForEachEvalNameWord) here all at once,
    // in an order of its own, rather than in the order the expression names them. The text
    // is scanned only by a resolver that needs it: most evaluations name no such item.
    virtual void BeginEvaluation(std::wstring_view text) { (void)text; }

    // A TABLE item of that name: true, with its numeric cells as a whole in value (empty
    // when the table yields no numbers) and the item's node in source. False when the shell
    // has no TABLE item of that name.
    virtual bool FindTable(std::wstring_view name, qorNumber& value, EvalSource& source) = 0;

    // As FindTable, with value pointing at numbers the resolver keeps unchanged until the
    // evaluation ends (null when the table yields none), so that a table named twice is
    // gathered once. False when the resolver does not keep them; FindTable then copies.
    virtual bool ViewTable(std::wstring_view name, const qorNumber*& value, EvalSource& source)
    {
        (void)name;
        (void)source;
        value = nullptr;
        return false;
    }

    // A number item of that name: true, with value pointing at the item's value (null when
    // the item holds none). The evaluator reads it in place and never changes it; it must
    // stay alive and unchanged until the evaluation ends. False when there is no number item
    // of that name.
    virtual bool FindNumberItem(std::wstring_view name, const qorNumber*& value) = 0;

    // The numbers currently held by the output behind the port that name denotes (item and
    // port joined by a point), after a synchronised output's consumers have taken the
    // previous value. False when there is no such port or it holds no numbers.
    virtual bool ReadPort(std::wstring_view name, qorNumber& value) = 0;

    // The numbers of that port read in place: true, with value pointing at them (null when
    // the port holds no numbers), when the resolver can hold the port's value unchanged
    // until the evaluation ends. False when it cannot; ReadPort then copies them.
    virtual bool ViewPort(std::wstring_view name, const qorNumber*& value)
    {
        (void)name;
        value = nullptr;
        return false;
    }

    // Replaces the TABLE item of source by a new table built from value, under the same name
    // in the same shell; source refers to the new table afterwards. Returns 0, or the code
    // of the failure.
    virtual int ReplaceTable(EvalSource source, const qorNumber& value) = 0;
};

} // namespace qor
