// TABLE COPY: fields and entries of another extended table into this one, or the value of a
// signal output into cells (and, with W, cells into the value).
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "base/number/SimpleEval.h"
#include "interp/commands/TableCommand.h"
#include "interp/shell/Shell.h"
#include "runtime/items/ShellTable.h"
#include "runtime/spu/SPData.h"
#include "runtime/spu/SPOut.h"
#include "runtime/spu/SPOutAccess.h"

namespace qor::tablecmd {

namespace {

// ---------------------------------------------------------------------------------------
// Table to table

struct SFieldPair {
    int from;
    int to; // -1 until the field is defined (option C)
};

// The fields to copy: the named ones (operands after word 3) or every defined source field.
// Without C a field is taken only when the destination has it (by name for named fields, at
// the same index with the same type otherwise).
std::vector<SFieldPair> ChooseFields(const STableCall& call, const CShellTable& source, bool create)
{
    const CShellTable& destination = call.table;
    std::vector<SFieldPair> pairs;
    if (call.argc() >= 4) {
        for (int k = 4; k <= call.argc(); ++k) {
            const int from = source.FindField(call.Word(k));
            if (from < 0)
                continue;
            const int to = create ? -1 : destination.FindField(source.GetField(from)->name);
            if (create || to >= 0)
                pairs.push_back({ from, to });
        }
        return pairs;
    }
    for (int f = 0; f < source.GetNumFields(false); ++f) {
        const CTField* field = source.GetField(f);
        if (!field)
            continue;
        if (create) {
            pairs.push_back({ f, -1 });
        } else if (const CTField* target = destination.GetField(f); target && target->type == field->type) {
            pairs.push_back({ f, f });
        }
    }
    return pairs;
}

// Option C: each source field is defined in the next undefined destination field with its
// name, type and format settings.
int CreateFields(const STableCall& call, const CShellTable& source, std::vector<SFieldPair>& pairs)
{
    CShellTable& destination = call.table;
    const int slots = destination.GetNumFields(false);
    int next = 0;
    for (SFieldPair& pair : pairs) {
        while (next < slots && destination.GetField(next))
            ++next;
        if (next >= slots)
            return call.Soft(kBadFieldDefinition);
        // A copy, because source and destination may be the same table.
        const CTField field = *source.GetField(pair.from);
        int code = 0;
        if (!destination.DefineField(call.soft, &code, next, field.type, field.name, 1))
            return code ? code : call.Soft(kBadFieldDefinition);
        destination.SetFieldFormat(next, field.visible, field.showName, field.scale, field.format,
            field.missingMode, &field.missingSymbol, field.missingValue);
        pair.to = next++;
    }
    return 0;
}

int CopyEntries(const STableCall& call, const CShellTable& source, const std::vector<SFieldPair>& pairs)
{
    CShellTable& destination = call.table;
    const bool append = call.Has(L"rR");
    const bool numbers = source.IsParameter() && destination.IsParameter();
    const int count = source.GetNumEntries();
    int code = 0;
    std::wstring text;
    for (int k = 0; k < count; ++k) {
        int from = 0;
        if (!source.MapIndex(from, k))
            break;
        int to = 0;
        if ((append || !destination.MapIndex(to, k)) && !destination.AppendEntries(&to, 1))
            return kCannotGrow;
        for (const SFieldPair& pair : pairs) {
            code = 0;
            if (numbers) {
                double value = 0;
                source.GetNumber(from, pair.from, value);
                destination.SetNumber(to, pair.to, value, &code);
            } else {
                source.GetText(from, pair.from, text);
                destination.SetCell(to, pair.to, text, &code);
            }
        }
    }
    return code;
}

int CopyFromTable(const STableCall& call, const CShellTable& source)
{
    const bool create = call.Has(L"cC");
    std::vector<SFieldPair> pairs = ChooseFields(call, source, create);
    if (pairs.empty())
        return kInvalidArgument;
    if (create)
        if (const int code = CreateFields(call, source, pairs))
            return code;
    return CopyEntries(call, source, pairs);
}

// ---------------------------------------------------------------------------------------
// Signal data

// Where the cells of a copy are: entry (addressable index) and field of the first cell;
// along the fields of the entry (acrossFields) or down the entries of the field.
struct SCellRun {
    int index;
    int field;
    bool acrossFields;
};

// Table to data (option W).
int CellsToData(const STableCall& call, CSPData& data, const SCellRun& run)
{
    CShellTable& table = call.table;
    const int type = data.GetType();
    if (type == SPDATA_STRING || type == SPDATA_NUMBER) {
        int entry = 0;
        if (!table.MapIndex(entry, run.index))
            return call.Soft(kNoEntryWithIndex);
        if (type == SPDATA_STRING) {
            std::wstring text;
            if (!table.GetText(entry, run.field, text))
                return kEntryLost;
            text.resize(std::min<std::size_t>(text.size(), static_cast<std::size_t>(data.GetLength())));
            data.SetString(text);
            return 0;
        }
        double value = 0;
        if (!table.GetNumber(entry, run.field, value))
            return kEntryLost;
        data.SetNumber(value);
        return 0;
    }
    if (type != SPDATA_VECTOR && type != SPDATA_ARRAY)
        return call.Soft(kTypeMismatch);
    const SSPDataColumns columns { data };
    for (int c = 0; c < columns.Count(); ++c) {
        double* values = columns.Column(c);
        for (int r = 0; r < columns.Rows(); ++r) {
            // Column c starts one entry further (across fields) or one field further.
            const int index = run.index + (run.acrossFields ? c : r);
            const int field = run.field + (run.acrossFields ? r : c);
            int entry = 0;
            if (!table.MapIndex(entry, index) || !table.GetNumber(entry, field, values[r]))
                return call.Soft(kNoEntryWithIndex);
        }
    }
    return 0;
}

// Makes addressable index last exist, appending the missing entries at once (while ranged
// only one: appended entries are untagged and never become addressable).
int ReachIndex(const STableCall& call, long long last)
{
    CShellTable& table = call.table;
    const long long missing = last + 1 - table.GetNumEntries();
    if (missing <= 0)
        return 0;
    int first = 0;
    const long long count = table.IsRanged() ? 1 : missing;
    if (count > INT_MAX || !table.AppendEntries(&first, static_cast<int>(count)) || table.IsRanged())
        return call.Soft(kCannotAddEntry);
    return 0;
}

// The entry of addressable index, appending entries until it exists.
int ReachEntry(const STableCall& call, int index, int& entry)
{
    if (const int code = ReachIndex(call, index))
        return code;
    return call.table.MapIndex(entry, index) ? 0 : call.Soft(kCannotAddEntry);
}

// Data to table.
int DataToCells(const STableCall& call, const CSPData& data, const SCellRun& run)
{
    CShellTable& table = call.table;
    const int type = data.GetType();
    if (type == SPDATA_STRING || type == SPDATA_NUMBER) {
        int entry = 0;
        if (const int code = ReachEntry(call, run.index, entry))
            return code;
        int code = 0;
        if (type == SPDATA_STRING)
            table.SetCell(entry, run.field, data.GetString(), &code);
        else
            table.SetNumber(entry, run.field, data.GetNumber(), &code);
        return code;
    }
    if (type != SPDATA_VECTOR && type != SPDATA_ARRAY)
        return kTypeMismatch;
    const SSPDataColumns columns { data };
    const int steps = run.acrossFields ? columns.Count() : columns.Rows();
    if (const int code = ReachIndex(call, static_cast<long long>(run.index) + steps - 1))
        return code;
    for (int c = 0; c < columns.Count(); ++c) {
        const double* values = columns.Column(c);
        for (int r = 0; r < columns.Rows(); ++r) {
            const int index = run.index + (run.acrossFields ? c : r);
            const int field = run.field + (run.acrossFields ? r : c);
            int entry = 0;
            if (const int code = ReachEntry(call, index, entry))
                return code;
            int code = 0;
            if (!table.SetNumber(entry, field, values[r], &code))
                return code ? code : kEntryAccessFailed;
        }
    }
    return 0;
}

} // namespace

int CopyWithOutput(STableCall& call, CSPOut& output)
{
    CShellTable& table = call.table;
    SCellRun run { 0, 0, call.Has(L"rR") };
    if (call.HasWord(4)) {
        const int count = table.GetNumEntries();
        int evaluatorCode = 0;
        if (call.Word(4) == L"*") {
            run.index = count;
        } else if (!EvaluateInteger(call.Word(4), run.index, &evaluatorCode) || run.index < 0) {
            return call.soft ? Soft(kBadArgument4) : (evaluatorCode ? evaluatorCode : kBadArgument4);
        }
        run.index = std::min(run.index, count);
    }
    if (call.HasWord(5)) {
        run.field = table.FindField(call.Word(5));
        if (run.field < 0)
            return call.Soft(kBadArgument5);
    }
    CSPOutAccess access(output);
    CSPData& data = access.Data();
    if (data.IsEmpty())
        return 0;
    if (!call.Has(L"wW"))
        return DataToCells(call, data, run);
    access.MarkWritten();
    return CellsToData(call, data, run);
}

int CopyIntoTable(STableCall& call)
{
    if (call.argc() < 3)
        return kTooFewArguments;
    const std::wstring name(call.Word(3));
    auto* source = FindItem<CShellTable>(call.shell, name);
    if (source && source->IsExtended()) {
        if (source == &call.table)
            return CopyFromTable(call, *source);
        CShellTableLock hold(*source);
        return CopyFromTable(call, *source);
    }
    CSPOut* output = call.shell.GetInputPort(name);
    if (!output)
        return kTypeMismatch;
    return CopyWithOutput(call, *output);
}

} // namespace qor::tablecmd
