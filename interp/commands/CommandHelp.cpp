// The descriptions of the built-in commands, one row per command word of CommandTable.cpp.
// A command added to the table gets its row here; the reference test fails without it.
#include "interp/commands/CommandHelp.h"

#include <array>

namespace qor {

namespace {

struct SCommandHelpRow {
    const wchar_t* word;
    const wchar_t* text;
    SArgumentHelp help {};
};

// clang-format off
constexpr std::array<SCommandHelpRow, 66> kCommandHelp = { {
    { L"INT", L"Evaluates the words as an integer expression and gives the whole-number result." },
    { L"NUM", L"Evaluates the words as a numeric expression and gives the result as a number." },
    { L"READVAR", L"Splits the value of a variable into target variables by a pattern of names and separators." },
    { L"READSTR", L"Splits a literal text into target variables by a pattern of names and separators." },
    { L"READTAB", L"Splits an entry, a cell or a field definition of a TABLE item into target variables." },
    { L"NEW", L"Creates an item of the kind the first word names (TABLE, FILE, VALUE, SPU, DISPLAY, WAVE, ...) and gives its name." },
    { L"DELETE", L"Deletes items of the shell by name (or by the names variables hold, with /V)." },
    { L"MSG", L"Runs a message sub-command: the message loop, the main window, log file, beep, queue, exit and others." },
    { L"FORMAT", L"Formats values with a printf-style format text." },
    { L"LENGTH", L"Gives the number of characters of its first argument." },
    { L"SUBSTR", L"Gives the part of a text from a start position (0-based) for a number of characters." },
    { L"LOWER", L"Gives the text in lower case." },
    { L"UPPER", L"Gives the text in upper case." },
    { L"PWD", L"Gives the current folder, or changes it to the folder named." },
    { L"KEYWORD", L"Gives the position of the first word of a list that begins with a word (/F: equals it); -1 when none." },
    { L"SEGMENT", L"Cuts a range of the current sound file into segments by length or by the marks of an XML file." },
    { L"WORD", L"Gives the word at an index of the words that follow." },
    { L"FIND", L"Searches a field of a TABLE item from a start entry for a pattern and gives the entry found." },
    { L"POSITION", L"Stores the current element of an XML file item under a name and gives the name." },
    { L"LIST", L"Lists the items of a kind, the shells, compiled code, sound files, classes or sources into a table or text." },
    { L"WORDS", L"Gives the number of words of its arguments." },
    { L"TAGS", L"Lists the tagged entries of a TABLE item, or tags entries by their indices, clearing the tags first when asked." },
    { L"DRIVE", L"Reports the file system that holds a path, with its sizes; alone, lists the mount points." },
    { L"READ", L"Reads the next line of a FILE item and splits it into target variables." },
    { L"WRITE", L"Appends its words, or values by a format text, to a text FILE item." },
    { L"WRITELOG", L"Appends its words, or values by a format text, as a line to the log of the main window." },
    { L"LOAD", L"Loads a sound file (opening it as the current sound file) or a source file of macros." },
    { L"UNLOAD", L"Closes a sound file or unloads the macros of a source file." },
    { L"SYSTEM", L"Runs a program and waits for it, or runs a sub-command: EDIT, OPEN, HELP, MKDIR, RMDIR." },
    { L"SYSTEMX", L"As SYSTEM, but starts the program without waiting for it." },
    { L"TIME", L"Gives the local date and time; with any argument, the minutes since the start of 1970." },
    { L"TSET", L"As TIME, and sets the shell's timer stamp first." },
    { L"TGET", L"Gives the seconds since the last TSET; /M in milliseconds." },
    { L"UNIQUE", L"Gives a file name that does not exist yet in a folder." },
    { L"MESSAGE", L"The same as MSG." },
    { L"SYSINFO", L"Gives the process id, the computer and user names and the operating system's name and release." },
    { L"TRANSLATE", L"Replaces texts in a text, a variable or a table entry by pairs of from and to texts." },
    { L"SFTRUNCATE", L"Truncates the current sound file to a range." },
    { L"PRINTDIALOG", L"Shows the print dialog of graphs (printer or PDF file, orientation, margins)." },
    { L"QORCONSTANTS", L"Lists the keywords of a category of the language (item kinds, commands, colours, ...)." },
    { L"PRINTSETTINGS", L"Gives or sets the print settings of graphs without a dialog." },
    { L"ENV", L"Gives the value of an environment variable of the process." },
    { L"REVERSE", L"Gives the text with its characters in reverse order." },
    { L"EVAL", L"Evaluates a numeric expression of the evaluator (matrices, built-in functions, items)." },
    { L"INTERPRET", L"Runs the text of a variable as a statement." },
    { L"IREF", L"Translates between element positions of an XML file item and their internal references." },
    { L"NAME", L"Checks whether a text is a valid name of a kind, or repairs it into one." },
    { L"EMSG", L"Gives the message text of a result code, or fills a TABLE item with every code and its text." },
    { L"INTCHECK", L"As INT; words that are no expression give 299 (\"string is not an expression\")." },
    { L"NUMCHECK", L"As NUM; words that are no expression give 299 (\"string is not an expression\")." },
    { L"EVALCHECK", L"As EVAL; an expression without result gives 299 (\"string is not an expression\")." },
    { L"LINELENGTH", L"Gives the length of all its arguments joined into one line." },
    { L"ARG", L"Reads the arguments of a macro call into variables, with options, defaults and checks." },
    { L"TOKEN", L"Gives the token at an index of a text split at delimiter characters." },
    { L"QUOTE", L"Gives its words quoted as one text, or each word quoted (/E)." },
    { L"TRIM", L"Gives the words with leading and trailing blanks or chosen characters removed." },
    { L"SYSTEMCALL", L"As SYSTEM, with its failures reported as warnings." },
    { L"SYSTEMCALLX", L"As SYSTEMX, with its failures reported as warnings." },
    { L"PARSECELLMESSAGE", L"Takes the text of a table-cell event apart into seven variables." },
    { L"PARSECELLMSG", L"The same as PARSECELLMESSAGE." },
    { L"SPELL", L"Spells whole numbers in English words." },
    { L"STRCHR", L"Gives the position of the first (or, with /R, last) character of a set in a text; -1 when none." },
    { L"QUERY", L"Searches a TABLE item by a pattern or by conditions on its fields." },
    { L"ATTRIBUTES", L"Lists the attribute keywords of an item, or the variables of the global, shell, macro or instance store." },
    { L"CHECKIT", L"Tells whether and what a name is (item, command, variable, macro), or gives the macro call stack." },
    { L"REST", L"Sends an HTTP request (GET into a file or variable, PUT of a table as multipart form) and reports its result." },
} };
// clang-format on

} // namespace

const wchar_t* GetCommandDescription(std::wstring_view word)
{
    for (const SCommandHelpRow& row : kCommandHelp)
        if (word == row.word)
            return row.text;
    return nullptr;
}

const SArgumentHelp* GetCommandArgumentHelp(std::wstring_view word)
{
    for (const SCommandHelpRow& row : kCommandHelp)
        if (word == row.word)
            return &row.help;
    return nullptr;
}

} // namespace qor
