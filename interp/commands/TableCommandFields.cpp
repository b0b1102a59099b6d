// The TABLE command's verbs on definitions and settings of extended tables: DEFINE, CONFIG,
// MODE and FORMAT.
#include <climits>
#include <initializer_list>

#include "base/number/SimpleEval.h"
#include "base/text/ValueFormatter.h"
#include "interp/commands/TableCommand.h"
#include "interp/shell/Shell.h"
#include "runtime/items/ShellTable.h"

namespace qor::tablecmd {

namespace {

// Type words of DEFINE, in the order of their type numbers 1-4.
constexpr std::initializer_list<const wchar_t*> kFieldTypeWords
    = { L"NAME", L"STRING", L"INTEGER", L"NUMBER" };

bool IsUnchangedWord(std::wstring_view word)
{
    return word.empty() || word.front() == L'*';
}

// A word that is an integer of at least minimum; otherwise code receives the evaluator's code
// or fallback (with the soft option always the warning variant of fallback).
bool ReadCount(const STableCall& call, int k, int minimum, int fallback, int& value, int& code)
{
    int evaluatorCode = 0;
    if (EvaluateInteger(call.Word(k), value, &evaluatorCode) && value >= minimum)
        return true;
    code = call.soft ? Soft(fallback) : (evaluatorCode ? evaluatorCode : fallback);
    return false;
}

int RenameField(STableCall& call)
{
    CShellTable& table = call.table;
    if (call.argc() < 4)
        return call.Soft(kTooFewArguments);
    if (call.argc() > 4)
        return call.Soft(kTooManyArguments);
    const int field = table.FindField(call.Word(3));
    if (field < 0)
        return call.Soft(kNoSuchField);
    int code = 0;
    if (!table.SetFieldName(call.soft, &code, field, call.Word(4)))
        return code ? code : call.Soft(kCannotRenameField);
    return 0;
}

int UndefineFields(STableCall& call)
{
    CShellTable& table = call.table;
    for (int k = 3; k <= call.argc(); ++k) {
        const int field = table.FindField(call.Word(k));
        if (field < 0)
            return call.Soft(kNoSuchField);
        // The fixed fields of a directory table stay.
        if (!table.UndefineField(field))
            return call.Soft(kBadFieldDefinition);
    }
    return 0;
}

int DefineNewFields(STableCall& call)
{
    CShellTable& table = call.table;
    const int slots = table.GetNumFields(false);
    int field = 0;
    if (call.Word(3) == L"*") {
        while (field < slots && table.GetField(field))
            ++field;
        if (field >= slots)
            return call.Soft(kNoFieldLeft);
    } else {
        int code = 0;
        if (!ReadCount(call, 3, 0, kBadArgument3, field, code))
            return code;
        if (field >= slots)
            return call.Soft(kBadArgument3);
    }
    const std::wstring_view typeWord = call.Word(4);
    const int typeIndex = typeWord.empty() ? -1 : FindKeyword(typeWord, kFieldTypeWords, 3);
    if (typeIndex < 0)
        return call.Soft(kBadArgument4);
    const int type = typeIndex + 1;
    const std::wstring_view name = call.Word(5);

    int code = 0;
    if (call.argc() == 5) {
        if (!table.DefineField(call.soft, &code, field, type, name, call.Has(L"aA") ? 1 : 0))
            return code ? code : call.Soft(kBadFieldType);
        return 0;
    }
    int count = 0;
    if (!ReadCount(call, 6, 1, kBadArgument6, count, code))
        return code;
    if (static_cast<long long>(field) + count - 1 >= slots)
        return call.Soft(kBadArgument6);
    int start = 0;
    if (call.HasWord(7) && !ReadCount(call, 7, 0, kBadArgument7, start, code))
        return code;
    // The numbers of the names, s to s + c - 1, are ints like the start number itself.
    if (static_cast<long long>(start) + count - 1 > INT_MAX)
        return call.Soft(kBadArgument7);
    for (int k = 0; k < count; ++k) {
        if (!table.DefineField(call.soft, &code, field + k, type, name, 2, start + k))
            return code ? code : call.Soft(kBadFieldType);
    }
    return 0;
}

// Words 4 to 10: the format settings.
int SetFormatSettings(STableCall& call, int field)
{
    const int visible = OnOffWord(call, 4, -1);
    const int showName = OnOffWord(call, 5, -1);
    double scale = 0; // 0 leaves the scale
    if (call.HasWord(6) && !EvaluateDouble(call.Word(6), scale))
        scale = 0;
    const std::wstring_view format = IsUnchangedWord(call.Word(7)) ? std::wstring_view() : call.Word(7);
    const int missingMode = OnOffWord(call, 8, -1);
    double missingValue = 0;
    if (!EvaluateDouble(call.Word(9), missingValue))
        missingValue = 0;
    std::wstring symbol;
    const std::wstring* missingSymbol = nullptr;
    if (call.HasWord(10) && call.Word(10) != L"*") {
        symbol = call.Word(10);
        missingSymbol = &symbol;
    }
    // The table refuses a format outside the value formatter's grammar, so no script format
    // is ever applied as it was written.
    if (!call.table.SetFieldFormat(
            field, visible, showName, scale, format, missingMode, missingSymbol, missingValue))
        return kBadFieldFormat;
    return 0;
}

// An integer word; -1 (unchanged) when absent or not an integer.
int IntegerOrUnchanged(const STableCall& call, int k)
{
    int value = 0;
    return call.HasWord(k) && EvaluateInteger(call.Word(k), value) ? value : -1;
}

// Words 11 to 15: header, width, align, sortable, editable.
int SetHeaderSettings(STableCall& call, int field)
{
    std::wstring header;
    const std::wstring* newHeader = nullptr;
    if (call.Word(11) != L"*") {
        header = call.Word(11);
        newHeader = &header;
    }
    double width = -1;
    if (!call.HasWord(12) || !EvaluateDouble(call.Word(12), width))
        width = -1;
    if (!call.table.SetFieldHeader(field, newHeader, width, IntegerOrUnchanged(call, 13),
            IntegerOrUnchanged(call, 14), IntegerOrUnchanged(call, 15)))
        return kBadFieldFormat;
    return 0;
}

// Words 16 to 20: the value table, its value field and the switches.
int SetValueTableSettings(STableCall& call, int field)
{
    CShellTable& table = call.table;
    const std::wstring name(call.Word(16));
    auto* valueTable = FindItem<CShellTable>(call.shell, name);
    const bool userDefault = OnOffWord(call, 20, 0) != 0;
    if (!valueTable) {
        table.SetFieldValueTable(field, nullptr, 0, false, false, userDefault);
        return 0;
    }
    int valueField = -1;
    if (valueTable == &table) {
        valueField = table.FindField(call.Word(17));
    } else {
        CShellTableLock hold(*valueTable);
        valueField = valueTable->FindField(call.Word(17));
    }
    if (valueField < 0)
        return kNoSuchField;
    table.SetFieldValueTable(
        field, &name, valueField, OnOffWord(call, 18, 0) != 0, OnOffWord(call, 19, 0) != 0, userDefault);
    return 0;
}

} // namespace

int DefineFields(STableCall& call)
{
    if (call.Has(L"rR"))
        return RenameField(call);
    if (call.argc() == 3 || call.Has(L"uU"))
        return UndefineFields(call);
    if (call.argc() >= 5)
        return DefineNewFields(call);
    return call.Soft(kTooFewArguments);
}

int ConfigureField(STableCall& call)
{
    if (call.argc() < 3)
        return call.Soft(kTooFewArguments);
    const int field = call.table.FindField(call.Word(3));
    if (field < 0)
        return call.Soft(kNoSuchField);
    int code = SetFormatSettings(call, field);
    if (!code && call.argc() >= 11)
        code = SetHeaderSettings(call, field);
    if (!code && call.argc() >= 16)
        code = SetValueTableSettings(call, field);
    return call.Soft(code);
}

int SetTableMode(STableCall& call)
{
    CShellTable& table = call.table;
    constexpr int kModeValues[]
        = { CShellTable::MODE_CELLS, CShellTable::MODE_RAW_INDEX, CShellTable::MODE_RAW_TEXT };
    int mode = table.GetMode();
    for (int k = 0; k < 3; ++k) {
        const int on = OnOffWord(call, 3 + k, -1);
        if (on == 1)
            mode |= kModeValues[k];
        else if (on == 0)
            mode &= ~kModeValues[k];
    }
    table.SetMode(mode);
    if (!IsUnchangedWord(call.Word(6)))
        table.SetDecimalChar(call.Word(6).front());
    return 0;
}

int SetTextFormats(STableCall& call)
{
    if (call.argc() < 3)
        return 0;
    const auto setting = [&call](int k) {
        return IsUnchangedWord(call.Word(k)) ? std::wstring() : std::wstring(call.Word(k));
    };
    const std::wstring numberFormat = setting(6);
    const std::wstring integerFormat = setting(7);
    // Raw texts format every number with these; only formats of the value formatter's
    // grammar are kept.
    for (const std::wstring* format : { &numberFormat, &integerFormat })
        if (!format->empty() && !IsValidValueFormat(format->c_str(), kValueFormatAnyKind))
            return call.Soft(kBadFieldFormat);
    call.table.SetFormats(OnOffWord(call, 3, -1), setting(4), setting(5), numberFormat, integerFormat);
    return 0;
}

} // namespace qor::tablecmd
