// Tables in the two tabular DDE formats: CSV text in the user's numeric conventions, and
// XlTable, the binary table format of records (type, size, data; little-endian).
//
// Readers delete the table's entries first and then store what they read, so that a reply
// they cannot read whole still replaces the table: with the cells read until the failure, or
// until the data end (a record cut off at the end is not read). Numbers keep their double
// value. XlTable int records are unsigned 16-bit.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <limits>
#include <variant>

#include "ipc/dde/DdeLocale.h"
#include "ipc/dde/ShellDDEConv.h"
#include "platform/Text.h"
#include "runtime/items/ShellTable.h"

namespace qor {

namespace {

enum XlRecordType : std::uint16_t {
    XL_TABLE = 0x0010,
    XL_FLOAT = 1,
    XL_STRING = 2,
    XL_BOOL = 3,
    XL_ERROR = 4,
    XL_BLANK = 5,
    XL_INT = 6,
    XL_SKIP = 7,
};
constexpr std::size_t kRecordHeader = 4;
constexpr std::size_t kMaxRecordData = 0xFF00; // a record past this starts a new one
constexpr std::size_t kMaxStringBytes = 255;
constexpr std::size_t kMaxCellCharacters = 65534;
constexpr int kMaxXlDimension = 65535;

// Holds a table's lock for a scope.
class CTableLock {
public:
    explicit CTableLock(CShellTable& table)
        : m_table(table)
    {
        m_table.Lock();
    }
    ~CTableLock() { m_table.Unlock(); }
    CTableLock(const CTableLock&) = delete;
    CTableLock& operator=(const CTableLock&) = delete;

private:
    CShellTable& m_table;
};

// One parsed cell: a number, a text, an empty cell (monostate), a run of empty cells, or
// cells to pass over. Runs stay runs: a 6-byte record can stand for 65535 cells.
struct SSkip {
    std::uint16_t count;
};
struct SBlank {
    std::uint16_t count;
};
using Cell = std::variant<std::monostate, double, std::wstring, SSkip, SBlank>;

// ---- Storing parsed cells ----------------------------------------------------------------

double ReadNumber(const std::wstring& text)
{
    return text.empty() ? 0.0 : std::wcstod(text.c_str(), nullptr);
}

std::wstring FormatNumber(double value)
{
    wchar_t buffer[64];
    std::swprintf(buffer, std::size(buffer), L"%.20lg", value);
    return buffer;
}

// Writes cells one after the other into the table's fields, a new entry after the last field;
// refuses entries beyond maxEntries.
class CCellWriter {
public:
    explicit CCellWriter(CShellTable& table, int maxEntries = std::numeric_limits<int>::max())
        : m_table(table)
        , m_fields(table.GetNumFields(false))
        , m_maxEntries(maxEntries)
    {
    }

    // Deletes every entry, also those a ranged view hides.
    void Clear()
    {
        m_table.SetRanged(0);
        m_table.TagEntries(-1);
        m_entries = 0;
    }

    bool NewEntry()
    {
        m_field = 0;
        if (m_entries >= m_maxEntries || !m_table.AppendEntries(&m_entry, 1))
            return false;
        ++m_entries;
        return true;
    }

    // One cell at the cursor; the cursor advances also when nothing could be stored.
    bool Put(const Cell& cell)
    {
        if (const auto* skip = std::get_if<SSkip>(&cell)) {
            for (int i = 0; i < skip->count; ++i)
                if (!Advance())
                    return false;
            return true;
        }
        if (const auto* blank = std::get_if<SBlank>(&cell)) {
            for (int i = 0; i < blank->count; ++i)
                if (!Put(Cell {}))
                    return false;
            return true;
        }
        if (m_field >= m_fields && !NewEntry())
            return false;
        Store(cell);
        ++m_field;
        return true;
    }

    // A CSV row: the cells by field index, a new entry for the next row.
    void PutRow(const std::vector<std::wstring>& cells)
    {
        for (int i = 0; i < m_fields && i < static_cast<int>(cells.size()); ++i) {
            if (cells[static_cast<std::size_t>(i)].empty())
                continue;
            m_field = i;
            const CTField* field = m_table.GetFieldDef(i);
            if (field && IsNumericFieldType(field->type))
                Store(ReadNumber(cells[static_cast<std::size_t>(i)]));
            else
                Store(cells[static_cast<std::size_t>(i)]);
        }
    }

private:
    bool Advance()
    {
        if (m_field >= m_fields && !NewEntry())
            return false;
        ++m_field;
        return true;
    }

    void Store(const Cell& cell)
    {
        const CTField* field = m_table.GetFieldDef(m_field);
        if (!field)
            return;
        if (IsNumericFieldType(field->type)) {
            double value = 0;
            if (const auto* number = std::get_if<double>(&cell))
                value = *number;
            else if (const auto* text = std::get_if<std::wstring>(&cell))
                value = ReadNumber(*text);
            m_table.SetNumber(m_entry, m_field, value);
        } else if (IsTextFieldType(field->type)) {
            std::wstring text;
            if (const auto* number = std::get_if<double>(&cell))
                text = FormatNumber(*number);
            else if (const auto* given = std::get_if<std::wstring>(&cell))
                text = *given;
            m_table.SetCell(m_entry, m_field, text);
        }
    }

    CShellTable& m_table;
    int m_fields;
    int m_maxEntries;
    int m_entries = 0;
    int m_entry = 0;
    int m_field = 0;
};

// ---- XlTable -----------------------------------------------------------------------------

std::uint16_t ReadU16(std::span<const std::uint8_t> data, std::size_t at)
{
    return static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8));
}

void AppendU16(DdeData& out, std::size_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// The records after the table record as cells, as long as a whole record lies within the
// data; bytes after the last whole record are not read. False, with the cells read before,
// at a record whose contents do not fit its size.
bool ParseXlRecords(std::span<const std::uint8_t> data, std::vector<Cell>& cells)
{
    for (std::size_t at = kRecordHeader + 4; data.size() - at >= kRecordHeader;) {
        const std::uint16_t type = ReadU16(data, at);
        const std::size_t size = ReadU16(data, at + 2);
        at += kRecordHeader;
        if (data.size() - at < size)
            break;
        const std::span<const std::uint8_t> body = data.subspan(at, size);
        at += size;
        switch (type) {
        case XL_FLOAT:
            if (size % 8 != 0)
                return false;
            for (std::size_t i = 0; i < size; i += 8) {
                std::uint64_t bits = 0;
                for (int b = 7; b >= 0; --b)
                    bits = (bits << 8) | body[i + static_cast<std::size_t>(b)];
                double value;
                static_assert(sizeof value == sizeof bits);
                std::memcpy(&value, &bits, sizeof value);
                cells.emplace_back(value);
            }
            break;
        case XL_STRING:
            for (std::size_t i = 0; i < size;) {
                const std::size_t length = body[i++];
                if (size - i < length)
                    return false;
                cells.emplace_back(
                    FromUtf8(std::string_view(reinterpret_cast<const char*>(body.data() + i), length)));
                i += length;
            }
            break;
        case XL_BOOL:
        case XL_INT:
            if (size % 2 != 0)
                return false;
            for (std::size_t i = 0; i < size; i += 2)
                cells.emplace_back(static_cast<double>(ReadU16(body, i)));
            break;
        case XL_ERROR:
            if (size % 2 != 0)
                return false;
            cells.insert(cells.end(), size / 2, Cell {});
            break;
        case XL_BLANK:
        case XL_SKIP: {
            if (size != 2)
                return false;
            const std::uint16_t count = ReadU16(body, 0);
            if (type == XL_BLANK)
                cells.emplace_back(SBlank { count });
            else
                cells.emplace_back(SSkip { count });
            break;
        }
        default:
            break; // unknown records are passed over by their size
        }
    }
    return true;
}

// Builds the records of the cells, merging cells of one kind across rows.
class CXlWriter {
public:
    void Float(double value)
    {
        Begin(XL_FLOAT, 8);
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        for (int b = 0; b < 8; ++b)
            m_data.push_back(static_cast<std::uint8_t>((bits >> (8 * b)) & 0xFF));
        Grow(8);
    }

    void String(const std::wstring& text)
    {
        std::string bytes = ToUtf8(text);
        if (bytes.size() > kMaxStringBytes) {
            // Cut at a character boundary: never before a continuation byte.
            std::size_t n = kMaxStringBytes;
            while (n > 0 && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80)
                --n;
            bytes.resize(n);
        }
        Begin(XL_STRING, 1 + bytes.size());
        m_data.push_back(static_cast<std::uint8_t>(bytes.size()));
        m_data.insert(m_data.end(), bytes.begin(), bytes.end());
        Grow(1 + bytes.size());
    }

    void Blank()
    {
        if (m_type == XL_BLANK && m_size <= kMaxRecordData) {
            const std::uint16_t count = ReadU16(m_data, m_record + kRecordHeader);
            if (count < 0xFFFF) {
                m_data[m_record + kRecordHeader] = static_cast<std::uint8_t>((count + 1) & 0xFF);
                m_data[m_record + kRecordHeader + 1] = static_cast<std::uint8_t>((count + 1) >> 8);
                return;
            }
        }
        StartRecord(XL_BLANK);
        AppendU16(m_data, 1);
        Grow(2);
    }

    DdeData Finish(int rows, int columns)
    {
        DdeData out;
        out.reserve(8 + m_data.size());
        AppendU16(out, XL_TABLE);
        AppendU16(out, 4);
        AppendU16(out, static_cast<std::size_t>(rows));
        AppendU16(out, static_cast<std::size_t>(columns));
        out.insert(out.end(), m_data.begin(), m_data.end());
        return out;
    }

private:
    void Begin(std::uint16_t type, std::size_t adding)
    {
        if (m_type != type || m_size > kMaxRecordData || m_size + adding > 0xFFFF)
            StartRecord(type);
    }

    void StartRecord(std::uint16_t type)
    {
        m_type = type;
        m_size = 0;
        m_record = m_data.size();
        AppendU16(m_data, type);
        AppendU16(m_data, 0);
    }

    void Grow(std::size_t bytes)
    {
        m_size += bytes;
        m_data[m_record + 2] = static_cast<std::uint8_t>(m_size & 0xFF);
        m_data[m_record + 3] = static_cast<std::uint8_t>(m_size >> 8);
    }

    DdeData m_data;
    std::uint16_t m_type = 0;
    std::size_t m_size = 0;
    std::size_t m_record = 0;
};

// ---- CSV ---------------------------------------------------------------------------------

bool At(std::span<const std::uint8_t> data, std::size_t pos, const std::string& token)
{
    if (token.empty() || data.size() - pos < token.size())
        return false;
    return std::equal(token.begin(), token.end(), data.begin() + static_cast<std::ptrdiff_t>(pos),
        [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

bool AtRowEnd(std::span<const std::uint8_t> data, std::size_t pos)
{
    return pos + 1 < data.size() && data[pos] == '\r' && data[pos + 1] == '\n';
}

bool AtEnd(std::span<const std::uint8_t> data, std::size_t pos)
{
    return pos >= data.size() || data[pos] == 0;
}

// One cell from pos; pos moves past it and past a separator that ends it.
std::wstring ReadCsvCell(std::span<const std::uint8_t> data, std::size_t& pos, const std::string& separator)
{
    std::string bytes;
    if (data[pos] == '"') {
        ++pos;
        while (!AtEnd(data, pos)) {
            if (data[pos] == '"') {
                if (pos + 1 < data.size() && data[pos + 1] == '"') {
                    bytes.push_back('"');
                    pos += 2;
                    continue;
                }
                ++pos;
                break;
            }
            bytes.push_back(static_cast<char>(data[pos++]));
        }
        if (At(data, pos, separator))
            pos += separator.size();
    } else {
        while (!AtEnd(data, pos) && !AtRowEnd(data, pos)) {
            if (At(data, pos, separator)) {
                pos += separator.size();
                break;
            }
            bytes.push_back(static_cast<char>(data[pos++]));
        }
    }
    return FromUtf8(bytes);
}

} // namespace

bool CShellDDEConv::TableToXlTable(CShellTable& table, DdeData& data)
{
    const int n = table.GetNumFields(false);
    CTableLock hold(table);
    CXlWriter writer;
    int rows = 0;
    for (int entry = -1; table.NextEntry(entry);) {
        ++rows;
        for (int i = 0; i < n; ++i) {
            const CTField* field = table.GetField(i);
            if (!field)
                continue;
            if (IsTextFieldType(field->type)) {
                std::wstring text;
                if (!table.GetText(entry, i, text))
                    writer.Blank();
                else if (text.size() >= kMaxCellCharacters)
                    return false;
                else
                    writer.String(text);
            } else {
                double value = 0;
                if (table.GetNumber(entry, i, value))
                    writer.Float(value);
                else
                    writer.Blank();
            }
        }
    }
    if (rows == 0 || rows > kMaxXlDimension || n > kMaxXlDimension)
        return false;
    data = writer.Finish(rows, n);
    return true;
}

bool CShellDDEConv::ReadXlTable(CShellTable& table, std::span<const std::uint8_t> data)
{
    if (data.empty())
        return false;
    // No more entries than an XlTable can have rows: runs of blank or skipped cells would
    // otherwise let a few kilobytes fill a table of thousands of millions of entries.
    CTableLock hold(table);
    CCellWriter writer(table, kMaxXlDimension);
    writer.Clear();
    if (data.size() < kRecordHeader + 4 || ReadU16(data, 0) != XL_TABLE || ReadU16(data, 2) < 4)
        return false;
    // The table record's own size may exceed 4; its extra bytes are passed over.
    const std::size_t tableSize = ReadU16(data, 2);
    if (data.size() < kRecordHeader + tableSize)
        return false;
    std::vector<Cell> cells;
    const bool whole = ParseXlRecords(data.subspan(tableSize - 4), cells);
    if (!writer.NewEntry())
        return false;
    for (const Cell& cell : cells)
        if (!writer.Put(cell))
            return false;
    return whole;
}

bool CShellDDEConv::TableToText(CShellTable& table, DdeData& data)
{
    CUserNumericLocale locale;
    const std::wstring separator = FromUtf8(locale.GetListSeparator());
    const int n = table.GetNumFields(false);
    CTableLock hold(table);
    std::wstring text;
    bool any = false;
    for (int entry = -1; table.NextEntry(entry);) {
        if (any)
            text += L"\r\n";
        any = true;
        for (int i = 0; i < n; ++i) {
            const CTField* field = table.GetField(i);
            if (!field)
                continue;
            std::wstring cell;
            if (IsTextFieldType(field->type)) {
                table.GetText(entry, i, cell);
                for (std::size_t q = cell.find(L'"'); q != std::wstring::npos; q = cell.find(L'"', q + 2))
                    cell.insert(q, 1, L'"');
            } else if (double value = 0; table.GetNumber(entry, i, value)) {
                cell = field->type == TFIELD_INTEGER ? std::to_wstring(static_cast<long long>(value))
                                                     : FormatNumber(value);
            }
            text += L'"';
            text += cell;
            text += L'"';
            if (i < n - 1)
                text += separator;
        }
    }
    if (!any)
        return false;
    const std::string bytes = ToUtf8(text);
    data.assign(bytes.begin(), bytes.end());
    data.push_back(0);
    return true;
}

bool CShellDDEConv::TextToTable(CShellTable& table, std::span<const std::uint8_t> data)
{
    bool hasField = false;
    for (int i = 0; i < table.GetNumFields(false) && !hasField; ++i)
        hasField = table.GetField(i) != nullptr;
    if (!hasField || data.empty())
        return false;
    CUserNumericLocale locale;
    const std::string& separator = locale.GetListSeparator();
    std::vector<std::vector<std::wstring>> rows;
    std::size_t pos = 0;
    while (!AtEnd(data, pos)) {
        std::vector<std::wstring>& row = rows.emplace_back();
        for (;;) {
            row.push_back(ReadCsvCell(data, pos, separator));
            if (AtRowEnd(data, pos)) {
                pos += 2;
                break;
            }
            if (AtEnd(data, pos))
                break;
        }
    }
    CTableLock hold(table);
    CCellWriter writer(table);
    writer.Clear();
    for (const auto& row : rows) {
        if (!writer.NewEntry())
            return false;
        writer.PutRow(row);
    }
    return true;
}

} // namespace qor
