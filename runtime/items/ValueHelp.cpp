/*
 * Constant help texts of the VALUE kind, handed out as they stand; nothing is computed or changed
 * here. ValueItemKind puts the two spans and kValueNewHelp into the kind's row, beside the ids of
 * the keyword tables whose order the rows follow. In a row a null pointer stands where there is no
 * parameter text or no error text. A text with several entries parts them with \n and has none
 * after the last, so an entry added at the end needs a \n on the one before it. The extern
 * declaration in the included header gives the const kValueNewHelp its external linkage.
 */
#include "runtime/items/ValueHelp.h"

#include <array>

namespace qor {

namespace {

// clang-format off
// In the order of the VALUE command keywords.
constexpr std::array<SWordHelp, 3> kCommands = { {
    { L"TIMER", L"Starts or stops the timer that sends the item's TIMER events, and sets its period and time-out.",
      { L"v TIMER [state] [interval] [timeout]",
        L"state: starts or stops the timer; any other word leaves it {On: starts it; Off: stops it}\n"
        L"interval[ms]: the timer's period, above 0; other words keep it\n"
        L"timeout[ms]: the timer stops once this time has passed since its start; 0: never; other words keep it",
        nullptr } },
    { L"INPUT", L"Connects the item's input to an output, or copies the source's data in.",
      { L"v INPUT [source] /R",
        L"source: a VALUE item, or an SPU or GRAPH item's output as item.output; * or missing: no new connection\n"
        L"/R: copies the current data of the connected source into the value",
        L"7: source is the item itself, or the connection failed\n"
        L"66: source names no output" } },
    { L"OUTPUT", L"Writes data into the value, all of it or a part, or gives it a new value of a type.",
      { L"v OUTPUT data [row] [column] /W /Y /Z | v OUTPUT words... /S /N /V /A",
        L"data: a TABLE item (its numbers) or a text; a numeric value reads the text as numbers\n"
        L"row: the row (or the position in a text value) written; * or missing: every row\n"
        L"column: the column written; * or missing: every column\n"
        L"words: the new value: a text (/S), a number (/N), length and fill (/V), or rows, columns and fill (/A)\n"
        L"/W: tells the consumers after the write\n"
        L"/Y: sets the data-only flag: where the item's kind is asked, its data is given instead\n"
        L"/Z: clears the data-only flag\n"
        L"/S: a new text value\n"
        L"/N: a new number\n"
        L"/V: a new vector of length elements, all fill (default 0)\n"
        L"/A: a new array of rows and columns, all fill (default 0)",
        L"2: no data, or /A with fewer than two words\n"
        L"4: the data does not fit the value (a text into numbers, a table without numbers, a bad index)\n"
        L"7: the value is synchronised with its consumers, or a new value while the output has consumers\n"
        L"64: the row, the first word of a new value or the text position is bad\n"
        L"65: the column or the second word of a new value is bad\n"
        L"66: the fill of a new array is not a number" } },
} };

// In the order of the VALUE attribute keywords.
constexpr std::array<SWordHelp, 11> kAttributes = { {
    { L"INPUT", L"The state of the input: 0 not connected, 1 connected, 2 connected and synchronised.",
      { L"v[!INPUT]", nullptr, nullptr } },
    { L"OUTPUT", L"The state of the output: 0 without consumers, 1 with consumers, 2 synchronised with them.",
      { L"v[!OUTPUT]", nullptr, nullptr } },
    { L"TYPE", L"The type of the data: String, Number, Vector or Array; * when empty.",
      { L"v[!TYPE]", nullptr, nullptr } },
    { L"DATA", L"The data as text, or one element of it.",
      { L"v[!DATA,index,second]",
        L"index: a text's first character (from 0), a vector's element or an array's row; missing: the whole data "
        L"(a text, a number, a vector's length or an array's rows and columns)\n"
        L"second=0: a text's character count (1 when no number) or an array's column",
        nullptr } },
    { L"TIMER", L"1 while the timer runs, else 0.", { L"v[!TIMER]", nullptr, nullptr } },
    { L"TIMEOUT", L"The timer's period, in ms.", { L"v[!TIMEOUT]", nullptr, nullptr } },
    { L"ELAPSED", L"The time since the timer's start, in ms.", { L"v[!ELAPSED]", nullptr, nullptr } },
    { L"DIFFTIME", L"The time since the timer's last tick, in ms.", { L"v[!DIFFTIME]", nullptr, nullptr } },
    { L"DATAONLY", L"1 when the data-only flag is set and the value holds data, else 0.",
      { L"v[!DATAONLY]", nullptr, nullptr } },
    { L"NROW", L"The number of rows of the data (a vector's length).", { L"v[!NROW]", nullptr, nullptr } },
    { L"NCOL", L"The number of columns of the data.", { L"v[!NCOL]", nullptr, nullptr } },
} };
// clang-format on

} // namespace

// clang-format off
const SArgumentHelp kValueNewHelp = {
    L"NEW VALUE name [timer] [interval] [timeout] [words...] /S /N /V /A /Y",
    L"timer=Off: whether the timer runs from the start {On: it runs; Off: it does not}\n"
    L"interval[ms]=100: the timer's period; below 1: 100\n"
    L"timeout[ms]=0: the timer stops once this time has passed since its start; 0: never\n"
    L"words: the first value, with /S, /N, /V or /A: a text, a number, length and fill, or rows, columns and fill\n"
    L"/I: soft: accepted; the maker's refusals stay errors\n"
    L"/u: the item is protected: DELETE refuses it\n"
    L"/U: the items that exist now are guarded until this item goes\n"
    L"/G: the item is temporary: it goes when the macro that made it ends\n"
    L"/S: the first value is a text\n"
    L"/N: the first value is a number\n"
    L"/V: the first value is a vector of length elements, all fill (default 0)\n"
    L"/A: the first value is an array of rows and columns, all fill (default 0)\n"
    L"/Y: the data-only flag: where the item's kind is asked, its data is given instead",
    L"2: no words for the first value, or /A with fewer than two\n"
    L"7: the first value could not be made\n"
    L"64: the number, the length or the rows are bad\n"
    L"65: the fill of a vector or the columns are bad\n"
    L"66: the fill of an array is not a number"
};
// clang-format on

std::span<const SWordHelp> ValueCommandHelp()
{
    // The span points into kCommands, which has static storage, so it stays valid for the whole
    // run and no copy is made. TIMER, INPUT and OUTPUT are rows 0, 1 and 2; a new command needs
    // its row at the place its keyword has in the table. The array size is written out: one row
    // too many does not compile, while a size too large compiles and leaves empty rows at the end.
    return kCommands;
}

// INPUT, OUTPUT and TIMER occur both here and among the commands with different texts, so a word
// must be looked up in the list that fits its use. The arrays are local to this source; a caller
// sees just the span, whose size carries the number of rows.
std::span<const SWordHelp> ValueAttributeHelp()
{
    // Static storage here too, so the span may be kept. The rows run from INPUT at 0 to NCOL at
    // 10, and the size of 11 must grow with them. DATA is the only row with a parameter text, and
    // the error text is null in all of them, so whoever prints a row has to test both pointers
    // first.
    return kAttributes;
}

} // namespace qor
