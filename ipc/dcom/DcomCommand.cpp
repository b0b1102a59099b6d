// The DCOM item command: INVOKEMETHOD, SETDATA and GETDATA. Shell thread. Values come from
// and go to constants, TABLE items, signal ports and variables.
#include <vector>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/number/qorNumber.h"
#include "base/text/KeywordTable.h"
#include "base/text/KeywordTables.h"
#include "base/text/TextUtils.h"
#include "ipc/IpcKinds.h"
#include "ipc/dcom/ShellDCOM.h"
#include "platform/WideFormat.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ShellTable.h"
#include "runtime/spu/SPOut.h"
#include "runtime/spu/SPOutAccess.h"

namespace qor {

namespace {

// Words by their number from 1 (word 1 is the item's name, word 2 the sub-command).
struct SDcomWords {
    std::span<const tARGV_EX> words;
    std::span<const tARGV_EX> options;
    int Count() const { return static_cast<int>(words.size()); }
    // There is no range check here: n must lie between 1 and Count(), so callers test Has(n)
    // before they ask for an optional word.
    const std::wstring& Word(int n) const { return words[static_cast<std::size_t>(n - 1)].text; }
    bool Has(int n) const { return Count() >= n; }
};

CShellTable* FindTable(CItemHost& shell, const std::wstring& name)
{
    return FindItem<CShellTable>(shell, name);
}

// The first field (word 5): 0 when absent or "*"; -1 when the table has no such field.
int FirstField(const SDcomWords& w, const CShellTable& table)
{
    if (!w.Has(5) || w.Word(5) == L"*")
        return 0;
    return table.FindFieldText(w.Word(5));
}

// ---- INVOKEMETHOD ----------------------------------------------------------------------

int InvokeMethod(CItemHost&, const SDcomWords& w, CShellDCOM& dcom)
{
    if (!w.Has(3))
        return kTooFewArguments;
    // The words from the fourth on are passed in the order they were written;
    // CShellDCOM::InvokeMethod does the reversal into parameter order. No words at all is a valid
    // call without arguments.
    std::vector<std::wstring> arguments;
    for (int n = 4; n <= w.Count(); ++n)
        arguments.push_back(w.Word(n));
    return dcom.InvokeMethod(w.Word(3), arguments) ? 0 : kDcomInvokeFailed;
}

// ---- SETDATA ---------------------------------------------------------------------------

bool SetTextOrNumber(CShellDCOM& dcom, const std::wstring& symbol, const std::wstring& text)
{
    double number = 0;
    // Whatever EvaluateDouble accepts goes out as a number, so a constant or variable holding "12"
    // arrives as 12 and not as text. Text from a signal port does not come through here and keeps
    // its type.
    return EvaluateDouble(text, number) ? dcom.SetNumber(symbol, number) : dcom.SetText(symbol, text);
}

int SetFromTable(const SDcomWords& w, CShellDCOM& dcom, CShellTable& table)
{
    // Holds the fields column after column: with 4 rows, row 2 of column 1 is at 1 * 4 + 2 = 6.
    // This is the layout that the column pointers below rely on.
    std::vector<double> values;
    int rows = 0, columns = 1;
    {
        // The lock covers just the checks and the copy. The block ends before the bus call, so the
        // table is not held while the server is working.
        CShellTableLock hold(table);
        rows = table.GetNumEntries();
        if (rows < 1)
            return kBadArgument4;
        const int first = FirstField(w, table);
        if (first < 0)
            return kBadArgument5;
        // An absent sixth word or "*" keeps the default of one column; anything else must evaluate
        // to an integer of at least 1.
        if (w.Has(6) && w.Word(6) != L"*" && (!EvaluateInteger(w.Word(6), columns) || columns < 1))
            return kBadArgument6;
        if (!table.AreNumericFields(first, columns))
            return kFieldTypeNotPossible;
        // The zeros are the values of rows that MapIndex cannot map. The cast comes first so that
        // the product is formed in size_t and not in int.
        values.assign(static_cast<std::size_t>(rows) * columns, 0.0);
        for (int c = 0; c < columns; ++c) {
            for (int r = 0; r < rows; ++r) {
                int entry = 0;
                if (table.MapIndex(entry, r))
                    table.GetNumber(entry, first + c, values[static_cast<std::size_t>(c) * rows + r]);
            }
        }
    }
    bool sent = false;
    // One column is sent as a vector, so the server gets a list of numbers and not a list holding
    // one list.
    if (columns == 1) {
        sent = dcom.SetVector(w.Word(3), values.data(), rows);
    } else {
        // The pointers lead into values, which must not be resized until SetMatrix returns.
        std::vector<const double*> pointers;
        for (int c = 0; c < columns; ++c)
            pointers.push_back(values.data() + static_cast<std::size_t>(c) * rows);
        sent = dcom.SetMatrix(w.Word(3), pointers.data(), columns, rows);
    }
    return sent ? 0 : kDcomCommandFailed;
}

int SetFromPort(const SDcomWords& w, CShellDCOM& dcom, CSPOut& port)
{
    CSPData value;
    // The switch and the bus calls work on this local value, so type, length and numbers all come
    // from one copy of the port's data.
    CopyOutputData(port, value);
    const std::wstring& symbol = w.Word(3);
    bool sent = false;
    switch (value.GetType()) {
    case SPDATA_STRING:
        sent = dcom.SetText(symbol, value.GetString());
        break;
    case SPDATA_NUMBER:
        sent = dcom.SetNumber(symbol, value.GetNumber());
        break;
    case SPDATA_VECTOR:
        sent = dcom.SetVector(symbol, value.GetVector(0), value.GetLength());
        break;
    case SPDATA_ARRAY: {
        const qorNumber* number = value.GetNumeric();
        const int columns = number->GetCols(), rows = number->GetRows();
        // As for tables, a single column goes out as a vector.
        if (columns == 1) {
            sent = dcom.SetVector(symbol, number->GetColumnData(0), rows);
        } else {
            std::vector<const double*> pointers;
            for (int c = 0; c < columns; ++c)
                pointers.push_back(number->GetColumnData(c));
            sent = dcom.SetMatrix(symbol, pointers.data(), columns, rows);
        }
        break;
    }
    default:
        // A type that has no counterpart on the bus ends here before anything is sent.
        return kNoSuchOutput;
    }
    return sent ? 0 : kDcomCommandFailed;
}

int SetData(CItemHost& shell, const SDcomWords& w, CShellDCOM& dcom)
{
    if (!w.Has(4))
        return kTooFewArguments;
    const std::wstring& symbol = w.Word(3);
    const std::wstring& source = w.Word(4);
    // With this option the fourth word is the value itself, even if a table, port or variable has
    // that name. Without it a literal is not accepted: "5" gives kBadArgument4 unless something is
    // called "5".
    if (HasOption(w.options, L"cC"))
        return SetTextOrNumber(dcom, symbol, source) ? 0 : kDcomCommandFailed;
    // The order decides between equal names: a table wins over a port, and a port over a variable.
    if (CShellTable* table = FindTable(shell, source))
        return SetFromTable(w, dcom, *table);
    if (CSPOut* port = shell.GetInputPort(source))
        return SetFromPort(w, dcom, *port);
    const std::wstring value = shell.GetVariable(source);
    // An unset variable and an empty one look alike here, so an empty text can be sent through the
    // constant option but not through a variable.
    if (value.empty())
        return kBadArgument4;
    return SetTextOrNumber(dcom, symbol, value) ? 0 : kDcomCommandFailed;
}

// ---- GETDATA ---------------------------------------------------------------------------

int GetIntoTable(const SDcomWords& w, const SDcomValue& value, CShellTable& table)
{
    if (value.kind != DCOM_VECTOR && value.kind != DCOM_MATRIX)
        return kBadArgument4;
    // Decode fills in columns for a matrix alone, so a vector's count of one is supplied here.
    const int columns = value.kind == DCOM_VECTOR ? 1 : value.columns;
    // Held until the return, so that the entry index from AppendEntries still fits when the
    // numbers are written.
    CShellTableLock hold(table);
    const int first = FirstField(w, table);
    if (first < 0)
        return kBadArgument5;
    // Checked before anything is appended, so a refused field range leaves the table without new
    // rows.
    if (!table.AreNumericFields(first, columns))
        return kFieldTypeNotPossible;
    table.TagEntries(-1);
    // A result without rows counts as success: the entries have been tagged, but none is added.
    if (value.rows == 0)
        return 0;
    int entry = 0;
    // The new rows start at entry. With entry 10, first field 1 and 3 rows, numbers[4] is column
    // 1, row 1 and lands in entry 11, field 2.
    if (!table.AppendEntries(&entry, value.rows))
        return kCannotGrow;
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < value.rows; ++r)
            table.SetNumber(
                entry + r, first + c, value.numbers[static_cast<std::size_t>(c) * value.rows + r]);
    }
    return 0;
}

int GetIntoPort(const SDcomValue& value, CSPOut& port)
{
    CSPOutAccess write(port);
    write.MarkWritten();
    CSPData& data = write.Data();
    const int columns = value.kind == DCOM_VECTOR ? 1 : value.columns;
    // A port that already has one of these four types keeps it, and the value must match in kind
    // and size: a vector of 5 refuses one of 4. The default case leads on to the code below, where
    // the value decides the type.
    switch (data.GetType()) {
    case SPDATA_STRING:
        if (value.kind != DCOM_TEXT)
            return kNoSuchOutput;
        return data.SetString(value.text) == SPDATA_STRING ? 0 : kOutOfMemory;
    case SPDATA_NUMBER:
        if (value.kind != DCOM_NUMBER)
            return kNoSuchOutput;
        data.UpdateNumber(value.numbers[0]);
        return 0;
    case SPDATA_VECTOR:
        if (value.kind != DCOM_VECTOR || value.rows != data.GetLength())
            return kNoSuchOutput;
        // The length test above guarantees that the copy fills the vector exactly.
        std::copy(value.numbers.begin(), value.numbers.end(), data.GetVector(0));
        return 0;
    case SPDATA_ARRAY: {
        qorNumber* number = data.GetNumeric();
        if (value.kind != DCOM_MATRIX || !number || number->GetRows() != value.rows
            || number->GetCols() != columns)
            return kNoSuchOutput;
        for (int c = 0; c < columns; ++c) {
            // Each column is a run of value.rows numbers: with 3 rows, column 1 starts at index 3.
            const auto begin = value.numbers.begin() + static_cast<std::ptrdiff_t>(c) * value.rows;
            std::copy(begin, begin + value.rows, number->GetColumnData(c));
        }
        return 0;
    }
    default:
        break;
    }
    int type = 0;
    if (value.kind == DCOM_TEXT) {
        type = data.SetString(value.text);
    } else if (value.kind == DCOM_NUMBER) {
        type = data.SetNumber(value.numbers[0]);
    } else if (value.kind == DCOM_VECTOR) {
        // The set calls return the resulting type, with 0 meaning failure. A value without rows is
        // given 0 directly, so it ends as kDcomCommandFailed.
        type = value.rows > 0 ? data.SetVector(value.rows, value.numbers.data()) : 0;
    } else {
        std::vector<const double*> pointers;
        for (int c = 0; c < columns; ++c)
            pointers.push_back(value.numbers.data() + static_cast<std::size_t>(c) * value.rows);
        type = value.rows > 0 ? data.SetArrayColumns(columns, value.rows, pointers.data()) : 0;
    }
    return type != 0 ? 0 : kDcomCommandFailed;
}

int GetIntoVariable(CItemHost& shell, const std::wstring& variable, const SDcomValue& value)
{
    if (value.kind == DCOM_TEXT) {
        shell.SetVariable(variable, value.text);
        return 0;
    }
    if (value.kind == DCOM_NUMBER) {
        // Twenty significant digits are more than the 17 a double needs, so the text reads back as
        // the same number; 0.1 is stored as 0.10000000000000000555.
        shell.SetVariable(variable, FormatW(L"%.20lg", value.numbers[0]));
        return 0;
    }
    const int columns = value.kind == DCOM_VECTOR ? 1 : value.columns;
    // From here on the value becomes a new table, and one without rows is refused before anything
    // is created.
    if (value.rows < 1)
        return kCannotGrow;
    qorNumber number;
    if (!number.Allocate(value.rows, columns))
        return kOutOfMemory;
    for (int c = 0; c < columns; ++c) {
        const auto begin = value.numbers.begin() + static_cast<std::ptrdiff_t>(c) * value.rows;
        std::copy(begin, begin + value.rows, number.GetColumnData(c));
    }
    CShellTablePtr table = CShellTable::CShellTableFromData(&shell, number, false, L"id", -1, -1);
    if (!table)
        return kOutOfMemory;
    std::wstring name;
    // Until AddItem succeeds, table still owns the new item. This early return therefore drops it,
    // and the variable keeps its old content.
    if (!shell.MakeItemName(L"*", name, ITEM_TABLE)
        || !shell.AddItem(
            name, static_cast<CShellItem*>(table.get()), MakeItemWord(ITEM_TABLE, shell.GetDepth())))
        return kNameInUse;
    table.release(); // the item list owns its share now
    // The variable names the table only once it is complete.
    shell.SetVariable(variable, name);
    return 0;
}

int GetData(CItemHost& shell, const SDcomWords& w, CShellDCOM& dcom)
{
    if (!w.Has(4))
        return kTooFewArguments;
    SDcomValue value;
    // The value is fetched before the target is looked up, so a failed fetch leaves every target
    // as it was.
    if (!dcom.GetData(w.Word(3), value))
        return kDcomGetFailed;
    const std::wstring& target = w.Word(4);
    CShellTable* table = FindTable(shell, target);
    if (!table) {
        // A variable may name a table. After a vector has been read into variable V, V holds the
        // new table's name, so a second read into V appends to that table instead of creating
        // another. While that table exists, reading a single text or number into V gives
        // kBadArgument4.
        const std::wstring named = shell.GetVariable(target);
        table = named.empty() ? nullptr : FindTable(shell, named);
    }
    if (table)
        return GetIntoTable(w, value, *table);
    if (CSPOut* port = shell.GetInputPort(target))
        return GetIntoPort(value, *port);
    // A target that is neither a table nor a port is taken as a variable's name, whether or not
    // the variable exists yet.
    return GetIntoVariable(shell, target, value);
}

// By keyword index: INVOKEMETHOD SETDATA GETDATA.
constexpr int (*kSubCommands[])(CItemHost&, const SDcomWords&, CShellDCOM&)
    = { &InvokeMethod, &SetData, &GetData };

} // namespace

int DcomCommand(
    CItemHost& shell, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options, CShellDCOM* dcom)
{
    if (!dcom)
        return kNotExecuted;
    const SDcomWords w { words, options };
    if (w.Count() < 2)
        return kBadArgument2;
    // The keyword's index selects the function directly, so the keyword table and kSubCommands
    // must keep the same order. The range test catches unknown words as well as keywords without a
    // function.
    const int sub = GetKeywordTable(KeywordTableId::DcomCommands).Find(w.Word(2));
    if (sub < 0 || sub >= static_cast<int>(std::size(kSubCommands)))
        return kBadArgument2;
    return kSubCommands[sub](shell, w, *dcom);
}

} // namespace qor
