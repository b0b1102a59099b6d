/*
 * Holds the help texts of the TABLE kind as constant data and hands them out as spans. A row of
 * the two arrays has a keyword, a one-line summary and three texts: the call forms, separated by "
 * | ", the arguments, one per line, and the numbered refusals. Braces in an argument's line list
 * the words or values it takes. The array sizes are written out, so a surplus row fails to compile
 * but a forgotten one leaves an empty row at the end. The header must stay included: its extern
 * declaration gives the const kTableNewHelp external linkage.
 */
#include "runtime/items/TableHelp.h"

#include <array>

namespace qor {

namespace {

// clang-format off
// In the order of the TABLE command keywords. /S (or ?) makes most refusals warnings.
constexpr std::array<SWordHelp, 10> kCommands = { {
    { L"DEFINE", L"Defines fields of an extended table, renames one, or undefines fields.",
      { L"t DEFINE field type name [count] [start] /A | t DEFINE field newname /R | t DEFINE field... /U",
        L"field: the field by index or name; *: the first undefined field (new fields)\n"
        L"type: the type of the new field {NAME; STRING; INTEGER; NUMBER}\n"
        L"name: the new field's name\n"
        L"count=1: with count, count fields from field on, named name followed by start, start + 1, ... "
        L"(the first free numbers)\n"
        L"start=0: the first number of the names\n"
        L"newname: the field's new name (/R)\n"
        L"/A: a name that is taken becomes name1, name2, ... (the first free)\n"
        L"/R: renames the field\n"
        L"/U: undefines the fields named; a DEFINE with only field does the same\n"
        L"/S: refusals are warnings",
        L"1: out of storage\n"
        L"2: too few arguments\n"
        L"3: more than one new name\n"
        L"57: no such field\n"
        L"66: field is not an index of a field slot\n"
        L"67: type is none of the words\n"
        L"69: count is not at least 1 or runs past the last field slot\n"
        L"70: start is not an integer of at least 0\n"
        L"112: a bad name or type\n"
        L"114: a fixed field of a directory table cannot be undefined\n"
        L"353: no undefined field is left\n"
        L"354: a negative field index\n"
        L"355: the field is defined or the name taken\n"
        L"356: a text field in a parameter table\n"
        L"380: the field could not be renamed\n"
        L"381: the new name is bad\n"
        L"438: a plain table" } },
    { L"CONFIG", L"Sets a field's format, missing value, header and layout, and its value table.",
      { L"t CONFIG field [visible] [showname] [scale] [format] [mmode] [mvalue] [msymbol] [header] [width] "
        L"[align] [sortable] [editable] [vtable] [vfield] [vonly] [vdefault] [vuserdefault]",
        L"field: the field by index or name\n"
        L"visible: whether the field is shown (On, Off, 1 or 0; * keeps it)\n"
        L"showname: whether its name is shown (On, Off, 1 or 0; * keeps it)\n"
        L"scale: the factor of the values shown; 0 or no number keeps it\n"
        L"format: the format of the values, or AUTO; * keeps it; a text field's format converts with %s\n"
        L"mmode: the missing-value mode (On, Off, 1 or 0; * keeps it)\n"
        L"mvalue=0: the missing value; always stored\n"
        L"msymbol: the text shown for a missing value; * keeps it\n"
        L"header: the column header; * keeps it\n"
        L"width: the column width; negative or no number keeps it\n"
        L"align: the ALIGN flag; no integer keeps it\n"
        L"sortable: the SORTABLE flag; no integer keeps it\n"
        L"editable: the EDITABLE flag; no integer keeps it\n"
        L"vtable: the value table, a TABLE item; no such item clears the value table and its flags\n"
        L"vfield: the value field of vtable, by index or name\n"
        L"vonly=Off: the VONLY flag\n"
        L"vdefault=Off: the VDEFAULT flag\n"
        L"vuserdefault=Off: the VUSERDEFAULT flag; also when vtable is no item\n"
        L"/S: refusals are warnings",
        L"2: no field\n"
        L"57: no such field, or vfield is no field of vtable\n"
        L"178: the format does not fit the field, or a header setting is refused\n"
        L"438: a plain table" } },
    { L"MODE", L"Sets how the table's entries are read and the decimal character of its texts.",
      { L"t MODE [cells] [rawindex] [rawtext] [decimal]",
        L"cells: attribute reads address entries and cells (On, Off, 1 or 0; * keeps it)\n"
        L"rawindex: entry forms take raw entry indices while ranged (On, Off, 1 or 0; * keeps it)\n"
        L"rawtext: reading an entry gives its raw text (On, Off, 1 or 0; * keeps it)\n"
        L"decimal: the first character is the decimal character; * keeps it",
        L"438: a plain table" } },
    { L"FORMAT", L"Sets the text settings: the IO switch, the separators and the number formats.",
      { L"t FORMAT io [lsep] [vsep] [numformat] [intformat]",
        L"io: the IO switch (On, Off, 1 or 0; * keeps it)\n"
        L"lsep: the list separator; * keeps it\n"
        L"vsep: the value separator; * keeps it\n"
        L"numformat: the format of numbers in raw texts; * keeps it\n"
        L"intformat: the format of integers in raw texts; * keeps it\n"
        L"/S: refusals are warnings",
        L"178: a format is not a valid value format\n"
        L"438: a plain table" } },
    { L"SORT", L"Sorts all entries by fields, each ascending or descending; without keys reverses the order.",
      { L"t SORT [field direction]... /R | t SORT [direction] /R",
        L"field: a key field by index or name (the plain form sorts its only field)\n"
        L"direction: the order of the key {Ascending: 0; Descending: 1}\n"
        L"/R: texts compare with case",
        L"2: a field without its direction\n"
        L"4: no such field, or a bad direction\n"
        L"66: a bad direction of a plain table" } },
    { L"COPY", L"Copies fields and entries of another extended table, or the data of an output into cells.",
      { L"t COPY source [field...] /C /R | t COPY output [entry] [field] /R /W",
        L"source: an extended TABLE item; without field every defined field\n"
        L"field: a field of source by index or name; without /C only fields this table has by name are copied\n"
        L"output: a VALUE item or item.output whose data is copied\n"
        L"entry=0: the first entry written or read; * or past the end: appended\n"
        L"field=0: the first field written or read, by index or name\n"
        L"/C: defines each copied field in the next undefined field of this table, with its settings\n"
        L"/R: table source: appends the entries; output: the columns run along the fields of an entry\n"
        L"/W: writes the cells into the output's data instead\n"
        L"/S: refusals are warnings",
        L"2: no source\n"
        L"4: no field to copy\n"
        L"67: entry is not an index of at least 0\n"
        L"68: no such field\n"
        L"96: source is no extended table or output, or the data does not fit the cells\n"
        L"114: no undefined field is left for /C\n"
        L"264: the table cannot grow\n"
        L"359: an entry cannot be added\n"
        L"360: no entry with that index\n"
        L"361: an entry could not be written\n"
        L"362: an entry got lost\n"
        L"438: a plain table" } },
    { L"FIND", L"Tags the entries that satisfy conditions on their fields; without conditions tags all.",
      { L"t FIND [condition [combiner condition]...] /S /I /T",
        L"condition: field (non-empty), field:op (op = or != non-empty, ! or == empty) or field:op:value; "
        L"numeric fields take ==, !=, <, <=, > and >= with a number {==: equal; !=: different; "
        L"=I: wildcard; !I: not wildcard; =R: wildcard with case; !R: not wildcard with case; =SI: wildcard; "
        L"!SI: not wildcard; =SR: wildcard with case; !SR: not wildcard with case; =RI: regular expression; "
        L"!RI: not regular expression; =RR: regular expression with case; !RR: not regular expression with case; "
        L"=FN: the same file; !FN: not the same file}\n"
        L"combiner: joins the result so far to the next condition, no precedence {AND; &&; OR; ||}\n"
        L"/S: tags every entry first (else only tagged entries are kept); refusals are warnings\n"
        L"/I: inverts the tags afterwards\n"
        L"/T: shows only the tagged entries afterwards",
        L"4: the condition list is malformed" } },
    { L"LOCK", L"Locks the table for this shell, waiting for it or for a time.",
      { L"t LOCK [timeout] /S",
        L"timeout[ms]: the longest wait; below 1 or no number: 10; missing: waits without limit\n"
        L"/S: saves the view (mode, range, tags, order), which the matching UNLOCK restores; "
        L"refusals are warnings",
        L"348: another shell held the lock for the whole wait" } },
    { L"UNLOCK", L"Releases one level of this shell's lock of the table.",
      { L"t UNLOCK /S", L"/S: refusals are warnings", L"348: another shell holds the lock" } },
    { L"CLIPBOARD", L"Copies the table's text to the clipboard, or appends the clipboard's lines as entries.",
      { L"t CLIPBOARD [header] /W | t CLIPBOARD words... /A /W | t CLIPBOARD /R /D /E",
        L"header: a first line before the entries\n"
        L"words: each TABLE item's entries, or the word as a line\n"
        L"/W: raw texts instead of formatted lines\n"
        L"/A: copies the words\n"
        L"/R: appends one entry per clipboard line\n"
        L"/D: with /R, deletes the entries first (the tagged ones while ranged)\n"
        L"/E: with /R, empties the clipboard afterwards\n"
        L"/S: refusals are warnings",
        L"264: an entry could not be appended\n"
        L"358: the clipboard could not be used" } },
} };

// In the order of the TABLE attribute keywords. Other words read entries and cells.
constexpr std::array<SWordHelp, 22> kAttributes = { {
    { L"IO", L"The IO switch of the text settings: 1 or 0.", { L"t[!IO]", nullptr, nullptr } },
    { L"LSEP", L"The list separator.", { L"t[!LSEP]", nullptr, nullptr } },
    { L"VSEP", L"The value separator.", { L"t[!VSEP]", nullptr, nullptr } },
    { L"NUMFORMAT", L"The format of numbers in raw texts; %g when none is set.",
      { L"t[!NUMFORMAT]", nullptr, nullptr } },
    { L"INTFORMAT", L"The format of integers in raw texts; %d when none is set.",
      { L"t[!INTFORMAT]", nullptr, nullptr } },
    { L"EXTENDED", L"1 for an extended table, else 0.", { L"t[!EXTENDED]", nullptr, nullptr } },
    { L"DIRECTORY", L"1 for a directory table, else 0.", { L"t[!DIRECTORY]", nullptr, nullptr } },
    { L"PARAMETER", L"1 for a parameter table, else 0.", { L"t[!PARAMETER]", nullptr, nullptr } },
    { L"SHELL", L"The shell that owns the table, as X and eight hex digits.", { L"t[!SHELL]", nullptr, nullptr } },
    { L"RANGED", L"1 while only the tagged entries are shown, else 0.", { L"t[!RANGED]", nullptr, nullptr } },
    { L"FIELDS", L"The number of field slots, a field's definition, or one of its settings.",
      { L"t[!FIELDS,field,setting]",
        L"field: the field by index or name; missing: the number of field slots\n"
        L"setting: the setting given; missing: the definition {NAME; TYPE; VISIBLE; SCALE; FORMAT; MMODE; "
        L"MVALUE; MSYMBOL; HEADER; WIDTH; ALIGN; SORTABLE; EDITABLE; VTABLE; VFIELD; VONLY; VDEFAULT; "
        L"VUSERDEFAULT; INDEX}",
        nullptr } },
    { L"USERS", L"The share count of the table (its items and other holders).", { L"t[!USERS]", nullptr, nullptr } },
    { L"NROW", L"The number of entries that can be addressed (the tagged ones while ranged).",
      { L"t[!NROW]", nullptr, nullptr } },
    { L"NCOL", L"The number of field slots.", { L"t[!NCOL]", nullptr, nullptr } },
    { L"STARTSZ", L"The start size of the entry storage.", { L"t[!STARTSZ]", nullptr, nullptr } },
    { L"CHUNKSZ", L"The chunk by which the entry storage grows.", { L"t[!CHUNKSZ]", nullptr, nullptr } },
    { L"MEMORY", L"The bytes used over the capacity and over the entries; -1 -1 for a plain table.",
      { L"t[!MEMORY]", nullptr, nullptr } },
    { L"SORT", L"The last sort: 1 or 0 for case, then field and 1 or 0 for descending per key.",
      { L"t[!SORT]", nullptr, nullptr } },
    { L"HASFIELD", L"1 when the table has the field, else 0.",
      { L"t[!HASFIELD,field]", L"field: the field by index or name; missing: 1", nullptr } },
    { L"ICOLUNDEFINED", L"The index of the first undefined field; -1 when none.",
      { L"t[!ICOLUNDEFINED]", nullptr, nullptr } },
    { L"NCOLUNDEFINED", L"The number of undefined fields.", { L"t[!NCOLUNDEFINED]", nullptr, nullptr } },
    { L"TAGGED", L"The number of tagged entries.", { L"t[!TAGGED]", nullptr, nullptr } },
} };
// clang-format on

} // namespace

// clang-format off
const SArgumentHelp kTableNewHelp = {
    L"NEW TABLE name [fields] [definition...] /E /D /P /X /I=size /N=size | "
    L"NEW TABLE name source [prefix] /C /T /A /R",
    L"fields=1: the number of field slots; *: as many as the definitions make; given, the table is extended\n"
    L"definition: name[:type[:repeat]] for the next field (repeat: that many fields named name0, name1, ...), "
    L"or * to leave it undefined {Name; String; Integer; Number}\n"
    L"source: with /C, the TABLE item copied, else a VALUE item or item.output whose data is copied\n"
    L"prefix=X: with /C, the name of the field of a text, or the first part of the field names of numbers\n"
    L"/L: soft: the maker's refusals are given as warnings\n"
    L"/u: the item is protected: DELETE refuses it\n"
    L"/U: the items that exist now are guarded until this item goes\n"
    L"/S: accepted; no effect\n"
    L"/G: the item is temporary: it goes when the macro that made it ends\n"
    L"/I: the start size of the entry storage, as /I=size, at least 1; needs fields or source\n"
    L"/N: the chunk by which the entry storage grows, as /N=size, at least 1; needs fields or source\n"
    L"/E: an extended table\n"
    L"/D: a directory table: three more fields Name, Begin and Length\n"
    L"/P: a parameter table of numeric fields (the default field type is Number)\n"
    L"/X: an extended table whose field names compare with case\n"
    L"/C: a copy of source: its definitions only, or its entries with /T or /A\n"
    L"/T: with /C, copies the tagged entries\n"
    L"/A: with /C, copies all entries\n"
    L"/R: with /C, the entries of a parameter source, or the rows of numbers, become the fields",
    L"2: no source for /C, or fields below 1\n"
    L"66: fields is not an integer\n"
    L"96: source is no TABLE item and no output\n"
    L"110: /I or /N without its size, or without fields or source\n"
    L"111: a size below 1 or no integer\n"
    L"112: a definition's type is none of the words\n"
    L"113: a definition's repeat count is below 1\n"
    L"114: a field could not be defined\n"
    L"331: the copy could not be made"
};
// clang-format on

std::span<const SWordHelp> TableCommandHelp()
{
    // The span views the static array without copying it, so it stays valid as long as the program
    // runs, and its length follows the array's size. Position carries meaning: DEFINE is row 0,
    // FIND row 6 and CLIPBOARD row 9. A command inserted in the middle therefore has to go into
    // the keyword table and into this array at the same place, or the later rows describe the
    // wrong commands.
    return kCommands;
}

// Rows of this span can hold null texts, unlike those of TableCommandHelp: the refusals are null
// in all of them, and the arguments in all but FIELDS and HASFIELD, so a reader has to test each
// text before using it. The two spans are not interchangeable even where a keyword occurs in both:
// SORT is row 4 of the commands, where it sorts, and row 17 here, where it reports the last sort.
std::span<const SWordHelp> TableAttributeHelp()
{
    return kAttributes;
}

} // namespace qor
