// CShellTable: the TABLE item and the one tabular type of the program. A table is a list of
// entries (rows) over a fixed number of field slots (columns) with types NAME, STRING,
// INTEGER and NUMBER; every entry has a tag, and the ranged view hides untagged entries.
// Kinds: plain (one STRING field "A"), extended (typed fields, cells per entry), directory
// (extended with "Name", "Begin", "Length") and parameter (numeric fields over a store of
// double rows).
//
// Threads: every reader and writer, in whatever thread, brackets its access with Lock/Unlock
// (or a successful TryLock); the operations below assume that lock and take none of their
// own, except where they say that they lock another table.
//
// Two kinds of entry number are used. An entry index counts all entries in their order;
// GetEntry and the cell, tag and directory operations take it and refuse untagged entries
// while the table is ranged. An addressable index counts the addressable entries (the tagged
// ones while ranged, else all); GetNumEntries counts them, MapIndex turns one into an entry
// index, and the vector and assignment operations take them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/number/qorNumber.h"
#include "runtime/items/ShellItem.h"
#include "runtime/items/TableEntry.h"

namespace qor {

class CShellTable;
class CSPData;
struct SItemMade;
struct SItemNewCall;
class qorNumber;
struct tARGV_EX;

// Releases the share that the holder of a new table owns (which deletes the table when it is
// the only one). A table handed to a shell's item list leaves its holder with release().
struct SReleaseTableShare {
    void operator()(CShellTable* table) const;
};
using CShellTablePtr = std::unique_ptr<CShellTable, SReleaseTableShare>;

class CShellTable : public CShellItem {
public:
    // The item kind of these objects (ItemCast).
    static constexpr int kItemKind = ITEM_TABLE;

    // Kind bits, fixed at construction.
    static constexpr std::uint32_t KIND_EXTENDED = 1;
    static constexpr std::uint32_t KIND_DIRECTORY = 2;
    static constexpr std::uint32_t KIND_PARAMETER = 4;
    static constexpr std::uint32_t KIND_NAMED_FIELDS = 8; // field names compare with case

    // Change flags, taken by observers with TakeChangeFlags.
    static constexpr std::uint32_t CHANGED_TAGS = 1; // tags, entry order or the ranged switch
    static constexpr std::uint32_t CHANGED_DEFINITIONS = 2; // field definitions or text settings
    static constexpr std::uint32_t CHANGED_ENTRIES = 4; // entries or cells
    static constexpr std::uint32_t CHANGED_ALL = 7;

    // Values of the mode (TABLE MODE).
    static constexpr int MODE_CELLS = 1; // attribute reads address entries and cells
    static constexpr int MODE_RAW_INDEX = 2; // entry forms take raw entry indices while ranged
    static constexpr int MODE_RAW_TEXT = 4; // reading an entry gives its raw text

    // ---- Construction ------------------------------------------------------------------
    // A field count below 1 gives 1 field; 2 or more add the extended bit; a directory table
    // gets 3 more fields "Name" NAME, "Begin" INTEGER, "Length" INTEGER. A plain table has the
    // one STRING field "A" and the separators "$$". Other extended tables start with every
    // field undefined. The share count starts at 1.
    // The field slots must fit in an int (see FieldSlots).
    CShellTable(CItemOwner* shell, int fieldCount, std::uint32_t kind, int startSize, int chunkSize);
    ~CShellTable() override;
    // The same table, or null when storage runs out (nothing is left of it then).
    static CShellTablePtr CShellTableNew(
        CItemOwner* shell, int fieldCount, std::uint32_t kind, int startSize, int chunkSize);
    // The number of field slots the constructor gives a table of fieldCount fields and kind,
    // counted in 64 bits: a caller refuses what is past the int range or cannot be held
    // before it constructs.
    static long long FieldSlots(int fieldCount, std::uint32_t kind);

    // A copy of source's definitions (selection 0), tagged entries (1) or all entries (2); with
    // transpose and a parameter source, the selected entries become the fields of a parameter
    // table named prefix0, prefix1, ... Locks the source while reading it. Start and chunk
    // sizes below 1 are the source's. Null when storage runs out.
    static CShellTablePtr CShellTableFromTable(CItemOwner* shell, CShellTable& source, int selection,
        bool transpose, std::wstring_view prefix, int startSize, int chunkSize);
    // A parameter table of the data's numbers (as CShellTableFromData), or for other data a
    // plain table with one STRING field named prefix, holding a text value in one entry. A
    // start size below 1 is the number's row count.
    static CShellTablePtr CShellTableFromItem(CItemOwner* shell, const CSPData& data, bool transpose,
        std::wstring_view prefix, int startSize, int chunkSize);
    // A parameter table of the number's columns (its rows with transpose); null when storage
    // runs out.
    static CShellTablePtr CShellTableFromData(CItemOwner* shell, const qorNumber& number, bool transpose,
        std::wstring_view prefix, int startSize, int chunkSize);

    // ---- Lock and saved view -------------------------------------------------------------
    // The item lock. With saveView, the outermost lock also remembers mode, range, tags and
    // order, which the matching Unlock restores; appending and deleting entries is refused
    // while such a view exists. Returns the lock count.
    int Lock() override { return Lock(false); }
    int Lock(bool saveView);
    bool TryLock(std::uint32_t timeoutMs) override { return TryLock(timeoutMs, false); }
    bool TryLock(std::uint32_t timeoutMs, bool saveView);
    void Unlock() override;
    bool HasSavedView() const { return m_savedView != nullptr; }

    // ---- Identity and observation ------------------------------------------------------
    // "CShellTable %p (%s), usage count %d" with the kind text.
    std::wstring Describe() const override;
    // The flags; then clears the given bits (0 clears all).
    std::uint32_t TakeChangeFlags(std::uint32_t bits);
    void SetChanged(std::uint32_t bits) { MarkChanged(bits); }
    // True, and share count 0, when the share count was exactly 1.
    bool DropSoleShare();

    std::uint32_t GetKind() const { return m_kind; }
    bool IsExtended() const { return (m_kind & KIND_EXTENDED) != 0; }
    bool IsPlain() const { return !IsExtended(); }
    bool IsDirectory() const { return (m_kind & KIND_DIRECTORY) != 0; }
    bool IsParameter() const { return (m_kind & KIND_PARAMETER) != 0; }
    bool IsRanged() const { return m_ranged; }
    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    wchar_t GetDecimalChar() const { return m_decimalChar; }
    void SetDecimalChar(wchar_t c) { m_decimalChar = c; }
    int GetStartSize() const { return m_startSize; }
    int GetChunkSize() const { return m_chunkSize; }
    int GetCapacity() const { return m_capacity; }
    const std::wstring& GetSortDescription() const { return m_sortDescription; }
    void SetSortDescription(std::wstring text) { m_sortDescription = std::move(text); }

    // ---- Field definitions -----------------------------------------------------------------
    // Defines field index with type and name. uniquify 0: the name must be free (355); 1: the
    // name, else name1, name2, ... (first free); 2: name followed by startNumber, counting up
    // until free. Codes: 354 negative index, 353 index too large, 355 defined or taken, 356
    // a text type in a parameter table, 112 a bad name or type, 1 out of storage; soft adds
    // 0x8000. Change flag 2.
    bool DefineField(bool soft, int* code, int index, int type, std::wstring_view name, int uniquify = 0,
        int startNumber = 0);
    // Empties the field's cells and clears the definition; false out of range and for the
    // three fixed fields of a directory table. Change flag 2.
    bool UndefineField(int index);
    // Codes 354, 353, 57 (undefined), 381 (empty or invalid name), 355 (another field has
    // it); false without a code for the fixed fields of a directory table. Change flag 2.
    bool SetFieldName(bool soft, int* code, int index, std::wstring_view name);
    // The field given by number (a text that evaluates to an integer) or by name, -1 when none.
    int FindField(std::wstring_view text) const;
    int FindFieldText(const std::wstring& text) const { return FindField(text); }
    // The definition, null when out of range or undefined.
    const CTField* GetField(int index) const;
    const CTField* GetFieldDef(int index) const { return GetField(index); }
    // All field slots, or the defined visible fields.
    int GetNumFields(bool visibleOnly) const;
    bool AreNumericFields(int first, int count) const;
    bool AreTextFields(int first, int count) const;
    bool GetFieldDefText(int index, std::wstring& text) const;
    // One setting by keyword (NAME TYPE VISIBLE SCALE FORMAT MMODE MVALUE MSYMBOL HEADER WIDTH
    // ALIGN SORTABLE EDITABLE VTABLE VFIELD VONLY VDEFAULT VUSERDEFAULT INDEX, abbreviated).
    bool GetFieldSetting(int index, std::wstring_view keyword, std::wstring& text) const;
    // Negative flags, a scale of 0, an empty format and a null symbol leave their setting; the
    // missing value is always stored. "AUTO" computes a format. False for an undefined field
    // or a format that the field's values cannot be formatted with. Change flags 2 and 4.
    bool SetFieldFormat(int index, int visible, int showName, double scale, std::wstring_view format,
        int missingMode, const std::wstring* missingSymbol, double missingValue);
    // A null header and negative width or flags leave their setting. Change flags 2 and 4.
    bool SetFieldHeader(
        int index, const std::wstring* header, double width, int align, int sortable, int editable);
    // The value table's name (null or empty clears it) and value field, and the flags 32-256.
    bool SetFieldValueTable(int index, const std::wstring* tableName, int valueField, bool only,
        bool useDefault, bool userDefault);
    // The TABLE item of the owning shell named by the field's value table, or null. Shell thread.
    CShellTable* GetValueTable(int index) const;
    bool HasValueTable(int index) const { return GetValueTable(index) != nullptr; }
    // For visible fields only: header (the name when empty), width and the flags.
    bool GetFieldLayout(int index, std::wstring& header, double& width, bool& align, bool& sortable,
        bool& descending, bool& editable) const;
    // For visible fields: a positive different width, the descending flag unless negative and
    // the EDITABLE flag unless negative. No change flag.
    bool SetFieldLayout(int index, double width, int descending, int editable);
    bool IsFieldVisible(int index) const;
    bool IsFieldEditable(int index) const;

    // ---- Text settings -----------------------------------------------------------------
    struct STextSettings {
        bool io = false;
        std::wstring listSeparator;
        std::wstring valueSeparator;
        std::wstring numberFormat;
        std::wstring integerFormat;
    };
    // A negative io and empty texts leave their setting. Change flag 2.
    void SetFormats(int io, std::wstring_view listSeparator, std::wstring_view valueSeparator,
        std::wstring_view numberFormat, std::wstring_view integerFormat);
    STextSettings GetFormats() const;

    // ---- Storage -----------------------------------------------------------------------
    // Appends count empty, untagged entries; first receives the index of the first. False
    // (nothing changed) while a saved view exists or when storage runs out. Change flag 4.
    bool AppendEntries(int* first, int count);
    // Appends entries until entry exists: 153 for a negative index, 264 when growth fails.
    bool ExtendTo(int entry, int* code);
    // Removes the entry, keeping the order of the others; refused while a saved view exists
    // and for entries GetEntry refuses. Change flag 4.
    bool DeleteEntry(int entry);
    // Bytes over the capacity or the entry count; -1 for plain tables.
    long long GetMemorySize(bool byCapacity) const;
    // Addressable entries: the tagged count while ranged, else the entry count.
    int GetNumEntries() const { return m_ranged ? m_taggedCount : CountEntries(false); }
    int CountEntries(bool tagged) const
    {
        return tagged ? m_taggedCount : static_cast<int>(m_entries.size());
    }

    // ---- Addressing, tags and the ranged view ------------------------------------------------
    // Null outside 0 to entry count - 1 and, while ranged, for untagged entries.
    // Every field's numbers, addressable entries x fields, as EVAL reads them: gathered at
    // the first call and kept until the table next changes. Under the table's lock; the
    // holder may go on reading them after the table changed.
    std::shared_ptr<const qorNumber> GetNumbers() const;
    // One field's numbers (addressable entries x 1), as EVAL reads a column: kept in the same
    // way for the last field asked, so that a loop that takes a short run of a long column in
    // every step gathers the column once. Null for a field the table does not have.
    std::shared_ptr<const qorNumber> GetColumnNumbers(int field) const;
    CTEntry* GetEntry(int entry);
    const CTEntry* GetEntry(int entry) const;
    // The entry index of an addressable index; false for a negative one or one not below
    // GetNumEntries.
    bool MapIndex(int& entry, int index) const;
    // A negative index to 0, any other to the next one, past untagged entries while ranged;
    // false (index = entry count) past the last entry.
    bool NextEntry(int& entry) const;
    bool GetTag(int entry, bool& tag) const;
    bool IsTagged(int entry) const;
    // value > 0 tags, 0 untags, < 0 changes nothing. 153 for an entry GetEntry refuses.
    // Change flag 1 when the tag changed.
    bool SetTag(int entry, int value, int* code = nullptr);
    // 1 ranged, 0 not, negative unchanged. Change flag 1.
    void SetRanged(int on);
    // While ranged, the indices of the tagged entries in order, and the tagged count recounted.
    void RebuildTagIndex();
    // -1 delete the tagged entries while ranged, else all (refused with -1 while a saved view
    // exists); 0 untag all; 1 tag all; 2 invert all. Returns the tagged count afterwards.
    int TagEntries(int mode);

    // ---- Search, conditions and sorting -------------------------------------------------------
    // Match kinds of FindEntry and QueryEntries; any other number behaves as MATCH_WILDCARD.
    static constexpr int MATCH_REGULAR = 0; // the pattern is an extended regular expression
    static constexpr int MATCH_WILDCARD = 1; // the pattern has * and ?
    static constexpr int MATCH_SUBSTRING = 2; // the cell text occurs in the pattern
    static constexpr int MATCH_FULL = 3; // the cell text equals the pattern
    static constexpr int MATCH_XSUBSTRING = 4; // the pattern occurs in the cell text
    static constexpr int MATCH_XWILDCARD = 5; // the cell text, as a wildcard pattern, matches
    // Searches from the entry after entry (from 0 when negative) for the first entry GetEntry
    // reaches (and tagged, with taggedOnly) whose cell matches; entry receives its index. An
    // empty pattern matches every non-empty cell; numeric cells compare with the pattern's
    // value. An undefined field finds the next reachable entry. False for a parameter table,
    // an invalid pattern (entry unchanged) and when none matches (entry = entry count).
    bool FindEntry(int& entry, bool taggedOnly, int field, std::wstring_view pattern, bool caseSensitive,
        int kind) const;
    // Tags every reachable entry after start (tagged ones only, with taggedOnly) whose cell
    // matches and untags the others; returns the number of matches. 0 and no tag changed for
    // a parameter table, an undefined field or an invalid pattern. Change flag 1.
    int QueryEntries(
        int start, bool taggedOnly, int field, std::wstring_view pattern, bool caseSensitive, int kind);

    // Condition operators: 0 non-empty, 1 empty, 2/3 (not) wildcard ignoring case, 4/5 with case,
    // 6/7 (not) regular expression ignoring case, 8/9 with case, 10/11 equal/different, 12 <,
    // 13 <=, 14 >, 15 >=, 16/17 (not) the same file. Combiners join a condition to the next.
    static constexpr int COMBINE_AND = 18;
    static constexpr int COMBINE_OR = 19;
    struct STableCondition {
        int field = 0;
        int op = 0;
        int combiner = 0; // COMBINE_AND or COMBINE_OR; 0 for the last condition
        double number = 0; // the value of the numeric operators 10-15 on numeric fields
        std::wstring text; // the value of the text operators
    };
    // The words condition, combiner, condition, ...: a condition is "field", "field:op" or
    // "field:op:value". Empty when the list is malformed (even count, unknown field, operator
    // or combiner, a bad value).
    static std::vector<STableCondition> ParseConditions(
        const CShellTable& table, std::span<const std::wstring> words);
    static std::vector<STableCondition> ParseConditions(
        const CShellTable& table, std::span<const tARGV_EX> words);
    // All conditions evaluated from the first, each joined to the result so far by the
    // combiner of the condition before it (no precedence).
    bool MatchEntry(const CTEntry& entry, std::span<const STableCondition> conditions) const;
    // TABLE FIND: narrows the tags to the entries that satisfy the conditions (options: S tag
    // all first, I invert afterwards, T ranged on). No words: tag all. False, with nothing
    // changed, for a malformed condition list. Change flag 1.
    bool SelectEntries(std::span<const std::wstring> words, std::span<const tARGV_EX> options);
    bool SelectEntries(std::span<const tARGV_EX> words, std::span<const tARGV_EX> options);
    // Sorts all entries (whatever the ranged switch) by keyCount keys: fields[k] ascending, or
    // descending when descending[k] is non-zero; empty cells come first, texts compare by
    // German collation (with case when caseSensitive). keyCount <= 0 reverses the order.
    // Entries equal on every key keep their order. Sets the sort description; change flags 1
    // and 4. Returns the number of entries ordered (0 with fewer than two). One sort runs at
    // a time in the process.
    int Sort(int keyCount, const int* fields, const int* descending, bool caseSensitive);

    // ---- Cells (entry index, field index) ------------------------------------------------------
    // INTEGER and NUMBER cells and every cell of a parameter table; false for empty and text
    // cells, unknown entries and undefined fields (value untouched).
    bool GetNumber(int entry, int field, double& value) const;
    // The numbers of field in every addressable entry, in order, into out (GetNumEntries()
    // of them); a cell that holds no number gives 0. False for a field that does not exist.
    bool GatherNumbers(int field, double* out) const;
    // Texts as they are, integers "%d", numbers "%.20lg", empty cells ""; false only for an
    // unknown entry or undefined field.
    bool GetText(int entry, int field, std::wstring& text) const;
    // GetText into a buffer of size characters (cut to fit, always terminated when size > 0).
    bool GetTextBuffer(int entry, int field, wchar_t* buffer, int size) const;
    // 57 undefined field, 153 unknown entry, 155 text field. INTEGER fields truncate toward
    // zero. Change flag 4.
    bool SetNumber(int entry, int field, double value, int* code = nullptr);
    // A text into a cell: "" empties it (0 in parameter tables), "++"/"--" step numeric
    // cells, numeric fields evaluate the text. 57, 153, 31 (bad name), 154 (not an integer),
    // 152 (not a number). Change flag 4.
    bool SetCell(int entry, int field, std::wstring_view text, int* code = nullptr);
    // SetCell of a text from outside: numeric fields read the table's decimal character as
    // ".", and an empty text or a lone decimal character as 0. code keeps the first code met.
    bool SetCellFromText(std::wstring_view text, int entry, int field, int& code);

    // ---- Vectors (addressable indices) -------------------------------------------------
    // The field's values of the first min(length, GetNumEntries()) entries; nothing for a text
    // or undefined field. Empty cells give 0.
    void GetColumn(int field, double* values, int length) const;
    // The first min(length, field count) cells; text, undefined and empty cells give 0.
    bool GetRow(int index, double* values, int length) const;
    // Value k into the field of entry k, k below min(length, GetNumEntries()); INTEGER fields
    // truncate, text fields are left alone.
    void setCol(int field, const double* values, int length);
    // The first min(length, field count) values into the entry's numeric cells.
    bool setRow(int index, const double* values, int length);

    // ---- Assignments of the interpreter: t[indices] := value. Return a result code. ----------
    // A number into a column ("*" entry: all, appending as needed), a cell, or an entry's row.
    int AssignVector(std::span<const std::wstring> indices, const qorNumber& value);
    // The numbers of source's addressable entries (locked while read unless it is this table).
    int AssignFromTable(std::span<const std::wstring> indices, CShellTable& source);
    // The numbers held by a port value, else 96.
    int AssignFromData(std::span<const std::wstring> indices, const CSPData& data);
    // A text into a cell, a tag ("!tag"), a whole entry, or the field settings of the
    // pseudo-entries "!EDITABLE", "!VUSERDEFAULT", "!VDEFAULT", "!VONLY", "!VTABLE", "!VFIELD".
    int AssignText(std::span<const std::wstring> indices, std::wstring_view text);

    // ---- Raw entry texts -------------------------------------------------------------------
    // Every defined field in order (numbers in the table's number and integer formats, each
    // value after "index" and the value separator with the IO switch), joined by the list
    // separator ("%t": a tab); empty for an entry GetEntry refuses.
    void GetEntryText(int entry, std::wstring& text) const;
    // One numeric value: the field's missing symbol when its missing mode is on and the value
    // is the missing value, else the value in format with the table's decimal character.
    void AppendCellText(int field, double value, std::wstring& text, const std::wstring& format) const;
    // A tab (tab set) or the list separator.
    void AppendSeparator(std::wstring& text, bool tab) const;
    // Splits a raw text at the list separator into the entry's defined fields (stored with
    // SetCellFromText); returns the number of field positions passed. code keeps the first
    // code: 153 unknown entry, 458 empty separator, 460 separator with the decimal character.
    int SetEntryFromText(int entry, std::wstring_view text, int& code);
    int SetEntryText(int entry, const wchar_t* text, int& code);

    // ---- Formatted lines, whole-table texts and the clipboard ------------------------------
    // Multi-entry texts end every entry with "\r\n". The clipboard is the platform's
    // ClipboardService; code is set to 0 first and receives the failure's code, if it has one.
    //
    // The entry's line for people: the visible fields (in a parameter table every defined
    // visible one, else those whose cell is not empty), each after its name and the value
    // separator when the field shows its name; numbers scaled and in the field's format (the
    // missing symbol for a scaled missing value), texts in the field's format. Empty for an
    // entry GetEntry refuses.
    void FormatEntry(int entry, std::wstring& text) const;
    // One cell as FormatEntry shows it; an empty cell gives "". False for an unreachable entry
    // and an undefined or invisible field.
    bool FormatCell(int entry, int field, std::wstring& text) const;
    // Appends the raw text (raw) or formatted line of every entry GetEntry reaches.
    void AppendAllText(std::wstring& text, bool raw) const;
    // Appends one entry per clipboard line (cut at "\r\n") and splits the line into it.
    // deleteFirst: the tagged entries while ranged, else all, go first; emptyClipboard: the
    // clipboard is emptied after reading. False when no text was read (code: 358 or the
    // reason's code; none when the clipboard could not be reached) or when a line was not
    // stored (264 for a failed append; none for a line whose split reported a code).
    bool PasteClipboard(bool deleteFirst, bool emptyClipboard, int& code);
    // Each word that names a TABLE item of the owning shell adds that table's entries (as
    // AppendAllText with raw; a table other than this one is locked while read), any other
    // word its text and "\r\n"; the whole goes to the clipboard.
    bool CopyArgsToClipboard(std::span<const tARGV_EX> words, bool raw, int& code) const;
    // A non-empty header and "\r\n", then AppendAllText, to the clipboard.
    bool CopyTextToClipboard(const std::wstring* header, bool raw, int& code) const;
    // Replaces the clipboard's contents by the text: 358 or the reason's code when that
    // fails, 1 when the text could not be copied.
    static bool WriteClipboardText(const std::wstring& text, int& code);

    // ---- Directory tables ----------------------------------------------------------------
    // Updates (with replace) the entry whose Name is name, or appends one: Begin = begin,
    // Length = end - begin. False for other tables, invalid names and an existing entry
    // without replace.
    bool SetDirectoryEntry(std::wstring_view name, int begin, int end, bool replace);
    // The first entry named name: begin = its Begin (0 when empty), end = begin + Length.
    bool GetDirectoryRange(std::wstring_view name, int& begin, int& end) const;

protected:
    // A table without fields or settings, for the factories.
    explicit CShellTable(CItemOwner* shell);

    // The common initialisation: default settings, no entries, fieldCount undefined fields.
    void InitFields(std::uint32_t kind, int fieldCount, int startSize, int chunkSize);
    // The body of the constructor of a table of fieldCount fields and kind.
    void InitKind(int fieldCount, std::uint32_t kind, int startSize, int chunkSize);
    // A parameter table of the number; failed is set when growth failed.
    void InitFromData(const qorNumber& number, bool transpose, std::wstring_view prefix, int startSize,
        int chunkSize, bool& failed);
    // Defines every field of a table whose fields are all undefined as a number field named
    // prefix followed by its index: names unique by construction, so none is compared with
    // another (a matrix of many columns makes its table in time linear in its cells).
    void DefineNumberedFields(std::wstring_view prefix);

private:
    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    const CTField* DefinedField(int field) const { return GetField(field); }
    bool SameFieldName(std::wstring_view a, std::wstring_view b) const;
    // True when a defined field other than except has the name.
    bool IsFieldNameTaken(std::wstring_view name, int except) const;
    bool IsFixedDirectoryField(int index) const { return IsDirectory() && index >= 0 && index < 3; }

    // Raises the capacity for count more entries; false (nothing changed) on failure.
    bool Grow(int count);
    // The slots the growth for count more entries adds: 0 when they fit the capacity, -1
    // when the capacity would pass the int range.
    long long GrowthFor(int count) const;
    // Whether the machine can give what appending count entries takes: the slots of the
    // growth (with their rows in a parameter table) and the entries with their cells. Start
    // and chunk sizes and entry numbers come from scripts.
    bool FitsAppend(int count) const;
    // Appends entries until the addressable count reaches count; false on failure.
    bool AppendToReach(int count);
    // Frees the entries array and the row store after the last entry went.
    void ReleaseStorage();

    // Stores into an entry the view may hide; the callers have checked the field.
    void StoreNumber(CTEntry& entry, const CTField& field, int index, double value);
    int StoreText(CTEntry& entry, const CTField& field, int index, std::wstring_view text);
    int StoreParameterText(CTEntry& entry, const CTField& field, int index, std::wstring_view text);

    // The entries whose Name matches name (case-sensitive wildcard), from the first.
    int FindDirectoryEntry(std::wstring_view name) const;

    int AssignFieldSettings(int keyword, std::span<const std::wstring> indices, std::wstring_view text);

    void TakeSavedView();
    void RestoreSavedView();

    // Every change of cells, entries, order, tags, view or fields goes through these: they
    // count the table's versions, which tell the numbers view whether it still holds.
    void MarkChanged(std::uint32_t bits)
    {
        m_changeFlags |= bits;
        ++m_version;
    }
    void Touch() { ++m_version; }

    std::uint32_t m_changeFlags = CHANGED_ALL;
    std::uint64_t m_version = 0;
    // The numbers view and the version it was gathered at.
    mutable std::shared_ptr<const qorNumber> m_numbers;
    mutable std::uint64_t m_numbersVersion = 0;
    // The column view, its field and version.
    mutable std::shared_ptr<const qorNumber> m_column;
    mutable int m_columnField = -1;
    mutable std::uint64_t m_columnVersion = 0;
    std::uint32_t m_kind = 0;
    int m_mode = MODE_CELLS;
    wchar_t m_decimalChar = L'.';
    bool m_ranged = false;
    bool m_io = false;
    std::wstring m_listSeparator;
    std::wstring m_valueSeparator;
    std::wstring m_numberFormat;
    std::wstring m_integerFormat;
    int m_startSize = 50;
    int m_chunkSize = 50;
    std::vector<CTField> m_fields;
    int m_capacity = 0;
    std::vector<std::unique_ptr<CTEntry>> m_entries; // current order; size = entry count
    int m_taggedCount = 0;
    // Parameter tables: the row store in the blocks of its growths (capacity x field count
    // doubles in all), and the rows of the slots that hold no entry.
    std::vector<std::unique_ptr<double[]>> m_rowBlocks;
    std::vector<double*> m_freeRows;
    std::vector<int> m_tagIndex; // while ranged: entry indices of the tagged entries
    std::unique_ptr<CTSavedView> m_savedView;
    std::wstring m_sortDescription;
};

// Holds a table's lock for a scope.
class CShellTableLock {
public:
    explicit CShellTableLock(CShellTable& table, bool saveView = false)
        : m_table(table)
    {
        m_table.Lock(saveView);
    }
    ~CShellTableLock() { m_table.Unlock(); }
    CShellTableLock(const CShellTableLock&) = delete;
    CShellTableLock& operator=(const CShellTableLock&) = delete;

private:
    CShellTable& m_table;
};

// The numbers of a table's addressable entries, in the shape qorNumber::FromTable reads
// (entries as rows, field slots as columns): entry k is the k-th addressable entry, so a
// ranged table gives its tagged entries. The caller holds the table's lock.
class CShellTableNumbers {
public:
    explicit CShellTableNumbers(const CShellTable& table)
        : m_table(table)
    {
    }
    int GetNumEntries() const { return m_table.GetNumEntries(); }
    int GetNumFields(bool visibleOnly) const { return m_table.GetNumFields(visibleOnly); }
    bool GetAddressedNumber(int index, int field, double& value) const
    {
        int entry = 0;
        return m_table.MapIndex(entry, index) && m_table.GetNumber(entry, field, value);
    }
    bool GatherNumbers(int field, double* out) const { return m_table.GatherNumbers(field, out); }

private:
    const CShellTable& m_table;
};

// NEW TABLE (the kind's row; shell thread): options I and N the start and chunk sizes, C a
// copy of a table or of an output port's data, E, D, P and X the kind; argument 3 the field
// count ("*": counted from the definitions), then the field definitions name[:type[:repeat]].
SItemMade NewTableItem(const SItemNewCall& call);

} // namespace qor
