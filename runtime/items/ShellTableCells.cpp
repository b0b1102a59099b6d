// CShellTable: reading and writing single cells.
#include "runtime/items/ShellTable.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/text/TextUtils.h"
#include "platform/WideFormat.h"

namespace qor {

namespace {

// The step of "++" and "--", 0 for any other text.
int StepOf(std::wstring_view text)
{
    // The whole text must match; callers also use the 0 result as "not a step".
    if (text == L"++")
        return 1;
    if (text == L"--")
        return -1;
    return 0;
}

// Integer cells step with 32-bit wrap-around rather than overflow.
std::int32_t StepInteger(std::int32_t value, int step)
{
    // Unsigned addition is modulo 2^32, so 2147483647 with step 1 gives -2147483648, and step -1
    // works as adding 4294967295.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + static_cast<std::uint32_t>(step));
}

// Returns false so that a caller can record the error and leave in one statement; a null code
// means the caller does not want the reason.
bool Fail(int* code, int error)
{
    if (code)
        *code = error;
    return false;
}

} // namespace

// Fills out with one double per entry, in index order, so out needs room for GetNumEntries()
// values. An unknown field returns false and leaves out untouched.
bool CShellTable::GatherNumbers(int field, double* out) const
{
    if (!GetField(field))
        return false;
    const std::size_t count = static_cast<std::size_t>(GetNumEntries());
    // Entries live on the heap one by one: the walk asks for the entries a few steps ahead
    // (and the rows of parameter entries a little later) so that their loads overlap.
    constexpr std::size_t kAhead = 16;
    // Must stay below kAhead: testing IsRow() reads the entry itself, which was requested eight
    // steps earlier and has had time to arrive.
    constexpr std::size_t kRowAhead = 8;
    const std::size_t total = m_entries.size();
    const int* order = m_ranged ? m_tagIndex.data() : nullptr;
    // In a ranged table only the indices listed in m_tagIndex lead to an entry, and there may be
    // fewer of them than count.
    const std::size_t mapped = m_ranged ? std::min(count, m_tagIndex.size()) : count;
    auto entryAt = [&](std::size_t index) -> const CTEntry* {
        const std::size_t entry = order ? static_cast<std::size_t>(order[index]) : index;
        // A negative position turns into a huge unsigned value in the cast above, so this one
        // comparison rejects both ends.
        return entry < total ? m_entries[entry].get() : nullptr;
    };
    for (std::size_t index = 0; index < mapped; ++index) {
        if (index + kAhead < mapped)
            if (const CTEntry* ahead = entryAt(index + kAhead))
                __builtin_prefetch(ahead);
        if (index + kRowAhead < mapped)
            if (const CTEntry* ahead = entryAt(index + kRowAhead); ahead && ahead->IsRow())
                __builtin_prefetch(ahead->Row() + field);
        const CTEntry* found = entryAt(index);
        // Names, strings and empty cells match no branch below and keep this 0.
        double value = 0;
        if (!found)
            value = 0;
        else if (found->IsRow())
            value = found->Row()[field];
        else if (const CTCell& cell = found->Cell(field); cell.GetType() == TFIELD_INTEGER)
            value = cell.GetIntegerValue();
        else if (cell.GetType() == TFIELD_NUMBER)
            value = cell.GetNumberValue();
        out[index] = value;
    }
    // Indices without a mapping read as zero: with count 10 and mapped 6, out[6] to out[9] are
    // filled here.
    std::fill(out + mapped, out + count, 0.0);
    return true;
}

std::shared_ptr<const qorNumber> CShellTable::GetNumbers() const
{
    // The cached matrix is reused as long as m_version has not moved since it was built. A rebuild
    // makes a new object, so callers still holding the old one keep their values.
    if (m_numbers && m_numbersVersion == m_version)
        return m_numbers;
    m_numbers.reset();
    auto numbers = std::make_shared<qorNumber>();
    CShellTableNumbers cells(*this);
    // A failed conversion is cached too, as a freed matrix, so it is not tried again until the
    // version changes.
    if (!numbers->FromTable(cells, -1, -1))
        numbers->Free();
    m_numbers = std::move(numbers);
    m_numbersVersion = m_version;
    return m_numbers;
}

std::shared_ptr<const qorNumber> CShellTable::GetColumnNumbers(int field) const
{
    // There is one slot for all columns: asking for columns 1 and 2 in turn rebuilds each time.
    if (m_column && m_columnField == field && m_columnVersion == m_version)
        return m_column;
    m_column.reset();
    auto numbers = std::make_shared<qorNumber>();
    CShellTableNumbers cells(*this);
    // Unlike in GetNumbers, a failure gives null and is not cached, so the next call tries again.
    if (!numbers->FromTable(cells, -1, field))
        return nullptr;
    m_column = std::move(numbers);
    m_columnField = field;
    m_columnVersion = m_version;
    return m_column;
}

// Succeeds only for a cell that holds a number. For text or empty cells it returns false and
// leaves value alone, where GatherNumbers would report 0.
bool CShellTable::GetNumber(int entry, int field, double& value) const
{
    const CTField* definition = GetField(field);
    const CTEntry* found = GetEntry(entry);
    if (!definition || !found)
        return false;
    if (found->IsRow()) {
        value = found->Row()[field];
        return true;
    }
    const CTCell& cell = found->Cell(field);
    switch (cell.GetType()) {
    case TFIELD_INTEGER:
        value = cell.GetIntegerValue();
        return true;
    case TFIELD_NUMBER:
        value = cell.GetNumberValue();
        return true;
    default:
        return false;
    }
}

// False means that the field or entry does not exist, and text is then unchanged. An existing
// empty cell returns true with empty text.
bool CShellTable::GetText(int entry, int field, std::wstring& text) const
{
    const CTField* definition = GetField(field);
    const CTEntry* found = GetEntry(entry);
    if (!definition || !found)
        return false;
    if (found->IsRow()) {
        // The number formatters append, so the caller's old content has to go first.
        text.clear();
        AppendNumberW(text, found->Row()[field]);
        return true;
    }
    const CTCell& cell = found->Cell(field);
    switch (cell.GetType()) {
    case TFIELD_NAME:
    case TFIELD_STRING:
        text = *cell.GetTextValue();
        break;
    case TFIELD_INTEGER:
        text.clear();
        AppendDecimalW(text, cell.GetIntegerValue());
        break;
    case TFIELD_NUMBER:
        text.clear();
        AppendNumberW(text, cell.GetNumberValue());
        break;
    default:
        text.clear();
        break;
    }
    return true;
}

// The result tells whether the cell exists, not whether its text fitted. A missing cell still
// leaves an empty, terminated string in the buffer.
bool CShellTable::GetTextBuffer(int entry, int field, wchar_t* buffer, int size) const
{
    std::wstring text;
    const bool found = GetText(entry, field, text);
    if (buffer && size > 0) {
        // One place is kept for the terminator: size 4 and "12345" give "123". The size > 0 test
        // above keeps size - 1 from going negative.
        const std::size_t length = std::min(text.size(), static_cast<std::size_t>(size - 1));
        std::wmemcpy(buffer, text.data(), length);
        buffer[length] = L'\0';
    }
    return found;
}

// Expects a numeric field, which SetNumber has checked; for other types the cell branch stores
// nothing.
void CShellTable::StoreNumber(CTEntry& entry, const CTField& field, int index, double value)
{
    Touch();
    if (entry.IsRow()) {
        // Rows hold doubles whatever the field type, so integer fields are cut toward zero here:
        // 3.7 becomes 3 and -3.7 becomes -3. No 32-bit limit is applied, unlike for cells.
        entry.Row()[index] = field.type == TFIELD_INTEGER ? std::trunc(value) : value;
        return;
    }
    if (field.type == TFIELD_INTEGER)
        entry.Cell(index).SetInteger(SaturateToInt32(value));
    else if (field.type == TFIELD_NUMBER)
        entry.Cell(index).SetNumber(value);
}

// All checks come before the store, so a refused call changes nothing and marks nothing as
// changed.
bool CShellTable::SetNumber(int entry, int field, double value, int* code)
{
    const CTField* definition = GetField(field);
    if (!definition)
        return Fail(code, kNoSuchField);
    CTEntry* found = GetEntry(entry);
    if (!found)
        return Fail(code, kEntryOutOfRange);
    if (!IsNumericFieldType(definition->type))
        return Fail(code, kNumericFieldExpected);
    StoreNumber(*found, *definition, field, value);
    MarkChanged(CHANGED_ENTRIES);
    return true;
}

// The counterpart of StoreText for entries kept as rows of doubles. Returns 0 or an error code,
// and the old value survives an error.
int CShellTable::StoreParameterText(CTEntry& entry, const CTField& field, int index, std::wstring_view text)
{
    Touch();
    double& cell = entry.Row()[index];
    // A double has no empty state, so empty text becomes 0.
    if (text.empty()) {
        cell = 0;
    } else if (const int step = StepOf(text)) {
        // Steps are plain double additions even for integer fields, so 2147483647 goes on to
        // 2147483648 instead of wrapping as in StoreText.
        cell += step;
    } else if (field.type == TFIELD_INTEGER) {
        int value = 0;
        if (!EvaluateInteger(text, value, nullptr))
            return kIntegerExpected;
        cell = value;
    } else {
        double value = 0;
        if (!EvaluateDouble(text, value, nullptr))
            return kNumberExpected;
        cell = value;
    }
    return 0;
}

// The field's type decides how the text is read. Each case validates before it writes, so an error
// code leaves the old content in place.
int CShellTable::StoreText(CTEntry& entry, const CTField& field, int index, std::wstring_view text)
{
    Touch();
    CTCell& cell = entry.Cell(index);
    // Comes before the type cases so that a name field can be emptied without passing the name
    // check.
    if (text.empty()) {
        cell.Clear();
        return 0;
    }
    // Only the numeric cases use the step; a string field stores "++" literally.
    const int step = StepOf(text);
    switch (field.type) {
    case TFIELD_NAME:
        if (!IsValidName(text, false))
            return kNameExpected;
        cell.SetText(TFIELD_NAME, std::wstring(text));
        break;
    case TFIELD_STRING:
        cell.SetText(TFIELD_STRING, std::wstring(text));
        break;
    case TFIELD_INTEGER:
        if (step) {
            // A cell not yet holding an integer steps from 0, so "--" on an empty cell gives -1.
            cell.SetInteger(StepInteger(cell.GetType() == TFIELD_INTEGER ? cell.GetIntegerValue() : 0, step));
        } else {
            int value = 0;
            if (!EvaluateInteger(text, value, nullptr))
                return kIntegerExpected;
            cell.SetInteger(value);
        }
        break;
    case TFIELD_NUMBER:
        if (step) {
            // Counts from 0.0 in the same way when the cell holds no number.
            cell.SetNumber((cell.GetType() == TFIELD_NUMBER ? cell.GetNumberValue() : 0.0) + step);
        } else {
            double value = 0;
            if (!EvaluateDouble(text, value, nullptr))
                return kNumberExpected;
            cell.SetNumber(value);
        }
        break;
    default:
        break;
    }
    return 0;
}

// Picks the storage form by entry and passes on its error. code is written only on failure, so
// callers set it to 0 beforehand, as AssignText does.
bool CShellTable::SetCell(int entry, int field, std::wstring_view text, int* code)
{
    const CTField* definition = GetField(field);
    if (!definition)
        return Fail(code, kNoSuchField);
    CTEntry* found = GetEntry(entry);
    if (!found)
        return Fail(code, kEntryOutOfRange);
    const int error = found->IsRow() ? StoreParameterText(*found, *definition, field, text)
                                     : StoreText(*found, *definition, field, text);
    if (error)
        return Fail(code, error);
    MarkChanged(CHANGED_ENTRIES);
    return true;
}

bool CShellTable::SetCellFromText(std::wstring_view text, int entry, int field, int& code)
{
    std::wstring value(text);
    const CTField* definition = GetField(field);
    // Numeric text is brought into the form the evaluators read: with a decimal comma "3,5"
    // becomes "3.5". Empty text or a lone decimal character becomes "0", so it stores a zero where
    // SetCell would clear the cell.
    if (definition && IsNumericFieldType(definition->type)) {
        if (value.empty() || (value.size() == 1 && value[0] == m_decimalChar))
            value = L"0";
        else if (m_decimalChar != L'.')
            std::replace(value.begin(), value.end(), m_decimalChar, L'.');
    }
    int error = 0;
    const bool stored = SetCell(entry, field, value, &error);
    // The first error wins: a code left by an earlier call is kept, so one variable can serve a
    // series of cells.
    if (!stored && code == 0)
        code = error;
    return stored;
}

} // namespace qor
