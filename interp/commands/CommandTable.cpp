// The 66 built-in command descriptors and their words, in table order. The interpreter checks
// every command line against its row before the handler runs, so the rows are constant data.
#include "interp/commands/CommandTable.h"

#include <algorithm>
#include <array>

#include "base/codes/ErrorCodes.h"
#include "base/text/KeywordTable.h"
#include "interp/commands/CmdArg.h"
#include "interp/commands/CmdDelete.h"
#include "interp/commands/CmdEval.h"
#include "interp/commands/CmdMachine.h"
#include "interp/commands/CmdNew.h"
#include "interp/commands/CmdRead.h"
#include "interp/commands/CmdRest.h"
#include "interp/commands/CmdSegment.h"
#include "interp/commands/CmdSystem.h"
#include "interp/commands/CmdText.h"
#include "interp/commands/CommandHandlers.h"

namespace qor {

namespace {

// The flag and the letters column are set separately: INTERPRET is kOpt although its letters are
// null, so a null letters column does not by itself mean that a row takes no options.
constexpr bool kOpt = true; // option words are parsed out of the arguments
constexpr bool kNoOpt = false;
// Goes with a real table in the next column: NEW, MSG, LIST, LOAD, UNLOAD and MESSAGE pair it with
// one of the keyword tables below, while rows with kNoSub carry kNoTable. It does not depend on
// the options flag, as LIST shows with kNoOpt and kSub. Change the flag and the table together, or
// a row would claim sub-keywords with only the placeholder table to look them up in.
constexpr bool kSub = true;
constexpr bool kNoSub = false;
// The sub-keyword column of rows that have none; never read.
constexpr KeywordTableId kNoTable = KeywordTableId::Count;
constexpr KeywordTableId kNewKinds = KeywordTableId::NewKeywords;
constexpr KeywordTableId kListKinds = KeywordTableId::ListKeywords;
// LOAD and UNLOAD both name this table, so a keyword added to it reaches both commands and both
// handlers, CmdLoad and CmdUnload, have to cope with it. Their option letters are separate strings
// and can differ.
constexpr KeywordTableId kLoadKinds = KeywordTableId::LoadKeywords;
// Shared by MSG and MESSAGE, whose rows are equal in every column. They still are two descriptors
// with two addresses, which is what lets GetShellCommandName tell the two words apart.
constexpr KeywordTableId kMsgWords = KeywordTableId::MsgKeywords;

// Both cases of a letter are listed one by one, here and in the other letter strings. READVAR,
// READSTR, READ and the two PARSECELL rows share this string; READTAB spells out its own, which
// adds f and c in both cases. These rows also share CmdRead and differ in the var column: 0 for
// READ, 1 for READVAR, 2 for READSTR, 3 for READTAB and 4 for the PARSECELL pair, so a change to
// that handler touches six words.
constexpr const wchar_t* kReadLetters = L"sSntedNTEDrR";
// E, H, Q and O stand here in upper case only, unlike n, a, s, d and t, which have both forms.
constexpr const wchar_t* kMsgLetters = L"nNaAsSdDtTSAEHQO";
// WRITE and WRITELOG share the letters and the handler; only the var column, 0 or 1, separates
// them.
constexpr const wchar_t* kWriteLetters = L"fFcCnN";

// clang-format off
constexpr std::array<tCOMMAND_EX, 66> kCommands = { {
    //  handler          options min var sub     table       result     default letters
    /*  0 INT */         { CmdInt, kNoOpt, 1, 0, kNoSub, kNoTable, nullptr, nullptr, nullptr, CmdIntQuick, false, CmdIntQuickValue, false, true },
    /*  1 NUM */         { CmdInt, kNoOpt, 1, 1, kNoSub, kNoTable, nullptr, nullptr, nullptr, CmdIntQuick, false, CmdIntQuickValue, false, true },
    /*  2 READVAR */     { CmdRead, kOpt, 2, 1, kNoSub, kNoTable, L"#READ", L"0", kReadLetters },
    /*  3 READSTR */     { CmdRead, kOpt, 2, 2, kNoSub, kNoTable, L"#READ", L"0", kReadLetters },
    /*  4 READTAB */     { CmdRead, kOpt, 3, 3, kNoSub, kNoTable, L"#READ", L"0", L"sfcSFCntedNTEDrR" },
    // NEW: 2 and 4 are the device sample widths of live WAVE streams.
    /*  5 NEW */         { CmdNew, kOpt, 2, 0, kSub, kNewKinds, L"#NEW", L"*",
                           L"uszedpcatrlinflbyxwvomjqgUSZEDPCATRLINFLBYXWVOMJQG824" },
    /*  6 DELETE */      { CmdDelete, kOpt, 1, 0, kNoSub, kNoTable, L"RC", nullptr, L"vVsSu" },
    /*  7 MSG */         { CmdMsg, kOpt, 1, 0, kSub, kMsgWords, L"#MSG", L"*", kMsgLetters },
    /*  8 FORMAT */      { CmdFormat, kNoOpt, 1, 0, kNoSub, kNoTable, nullptr, nullptr, nullptr },
    /*  9 LENGTH */      { CmdLength, kNoOpt, 0, 0, kNoSub, kNoTable, nullptr, nullptr, nullptr },
    /* 10 SUBSTR */      { CmdSubstr, kNoOpt, 1, 0, kNoSub, kNoTable, nullptr, nullptr, nullptr },
    /* 11 LOWER */       { CmdLower, kNoOpt, 1, 0, kNoSub, kNoTable, nullptr, nullptr, nullptr },
    /* 12 UPPER */       { CmdUpper, kNoOpt, 1, 0, kNoSub, kNoTable, nullptr, nullptr, nullptr },
    /* 13 PWD */         { CmdPwd, kNoOpt, 0, 0, kNoSub, kNoTable, nullptr, nullptr, nullptr },
    /* 14 KEYWORD */     { CmdKeyword, kOpt, 0, 0, kNoSub, kNoTable, nullptr, nullptr, L"fcFC" },
    /* 15 SEGMENT */     { CmdSegment, kOpt, 1, 0, kNoSub, kNoTable, nullptr, nullptr, L"sS" },
    /* 16 WORD */        { CmdWord, kNoOpt, 0, 0, kNoSub, kNoTable, nullptr, nullptr, nullptr },
    /* 17 FIND */        { CmdFind, kNoOpt, 3, 0, kNoSub, kNoTable, nullptr, nullptr, nullptr },
    /* 18 POSITION */    { CmdPosition, kNoOpt, 0, 0, kNoSub, kNoTable, nullptr, nullptr, nullptr },
    /* 19 LIST */        { CmdList, kNoOpt, 1, 0, kSub, kListKinds, nullptr, nullptr, nullptr },
    /* 20 WORDS */       { CmdWords, kNoOpt, 0, 0, kNoSub, kNoTable, nullptr, nullptr, nullptr },
    /* 21 TAGS */        { CmdTags, kNoOpt, 2, 0, kNoSub, kNoTable, nullptr, nullptr, nullptr },
    /* 22 DRIVE */       { CmdDrive, kOpt, 0, 0, kNoSub, kNoTable, nullptr, nullptr, L"sS" },
    /* 23 READ */        { CmdRead, kOpt, 2, 0, kNoSub, kNoTable, L"#READ", L"0", kReadLetters },
    /* 24 WRITE */       { CmdWrite, kOpt, 0, 0, kNoSub, kNoTable, L"RC", nullptr, kWriteLetters },
    /* 25 WRITELOG */    { CmdWrite, kOpt, 0, 1, kNoSub, kNoTable, L"RC", nullptr, kWriteLetters },
    /* 26 LOAD */        { CmdLoad, kOpt, 2, 0, kSub, kLoadKinds, L"RC", nullptr, L"idnstmlrwczIDNSTMLRWCZ" },
    /* 27 UNLOAD */      { CmdUnload, kOpt, 2, 0, kSub, kLoadKinds, L"RC", nullptr, L"uUoOnNfFsS" },
    /* 28 SYSTEM */      { CmdSystem, kNoOpt, 0, 0, kNoSub, kNoTable, L"RC", nullptr, nullptr },
    /* 29 SYSTEMX */     { CmdSystem, kNoOpt, 0, 1, kNoSub, kNoTable, L"RC", nullptr, nullptr },
    /* 30 TIME */        { CmdTime, kNoOpt, 0, 0, kNoSub, kNoTable, nullptr, nullptr, nullptr },
    /* 31 TSET */        { CmdTime, kNoOpt, 0, 1, kNoSub, kNoTable, nullptr, nullptr, nullptr },
    /* 32 TGET */        { CmdTget, kOpt, 0, 0, kNoSub, kNoTable, nullptr, nullptr, L"mM" },
    /* 33 UNIQUE */      { CmdUnique, kNoOpt, 0, 0, kNoSub, kNoTable, nullptr, nullptr, nullptr },
    /* 34 MESSAGE */     { CmdMsg, kOpt, 1, 0, kSub, kMsgWords, L"#MSG", L"*", kMsgLetters },
    /* 35 SYSINFO */     { CmdSysinfo, kNoOpt, 0, 0, kNoSub, kNoTable, nullptr, nullptr, nullptr },
    /* 36 TRANSLATE */   { CmdTranslate, kOpt, 3, 0, kNoSub, kNoTable, nullptr, nullptr, L"vtVT" },
    /* 37 SFTRUNCATE */  { CmdSfTruncate, kNoOpt, 1, 0, kNoSub, kNoTable, nullptr, nullptr, nullptr },
    /* 38 PRINTDIALOG */ { CmdPrintDialog, kNoOpt, 0, 1, kNoSub, kNoTable, nullptr, nullptr, nullptr },
    /* 39 QORCONSTANTS */{ CmdQorConstants, kNoOpt, 0, 0, kNoSub, kNoTable, nullptr, nullptr, nullptr },
    /* 40 PRINTSETTINGS */{ CmdPrintDialog, kNoOpt, 0, 0, kNoSub, kNoTable, nullptr, nullptr, nullptr },
    /* 41 ENV */         { CmdEnv, kNoOpt, 1, 0, kNoSub, kNoTable, nullptr, nullptr, nullptr },
    /* 42 REVERSE */     { CmdReverse, kNoOpt, 1, 0, kNoSub, kNoTable, nullptr, nullptr, nullptr },
    /* 43 EVAL */        { CmdEval, kNoOpt, 1, 0, kNoSub, kNoTable, nullptr, nullptr, nullptr, nullptr, true, nullptr, true },
    /* 44 INTERPRET */   { CmdInterpret, kOpt, 1, 0, kNoSub, kNoTable, nullptr, nullptr, nullptr },
    /* 45 IREF */        { CmdIref, kOpt, 1, 0, kNoSub, kNoTable, nullptr, nullptr, L"bfatsidnBFATSIDN" },
    /* 46 NAME */        { CmdName, kNoOpt, 0, 0, kNoSub, kNoTable, nullptr, nullptr, nullptr },
    /* 47 EMSG */        { CmdEmsg, kNoOpt, 1, 0, kNoSub, kNoTable, nullptr, nullptr, nullptr },
    /* 48 INTCHECK */    { CmdInt, kNoOpt, 0, 2, kNoSub, kNoTable, nullptr, nullptr, nullptr, CmdIntQuick, false, CmdIntQuickValue, false, true },
    /* 49 NUMCHECK */    { CmdInt, kNoOpt, 0, 3, kNoSub, kNoTable, nullptr, nullptr, nullptr, CmdIntQuick, false, CmdIntQuickValue, false, true },
    /* 50 EVALCHECK */   { CmdEval, kNoOpt, 0, 1, kNoSub, kNoTable, nullptr, nullptr, nullptr, nullptr, true, nullptr, true },
    /* 51 LINELENGTH */  { CmdLength, kNoOpt, 0, 1, kNoSub, kNoTable, nullptr, nullptr, nullptr },
    /* 52 ARG */         { CmdArg, kOpt, 0, 0, kNoSub, kNoTable, nullptr, nullptr, L"rvinsdotgRVINSDOTG" },
    /* 53 TOKEN */       { CmdWord, kOpt, 0, 1, kNoSub, kNoTable, nullptr, nullptr, L"sdSD" },
    /* 54 QUOTE */       { CmdQuote, kOpt, 0, 0, kNoSub, kNoTable, nullptr, nullptr, L"reRE" },
    /* 55 TRIM */        { CmdTrim, kOpt, 0, 0, kNoSub, kNoTable, nullptr, nullptr, L"ltbvscLTBVSC" },
    /* 56 SYSTEMCALL */  { CmdSystem, kNoOpt, 0, 2, kNoSub, kNoTable, L"RC", nullptr, nullptr },
    /* 57 SYSTEMCALLX */ { CmdSystem, kNoOpt, 0, 3, kNoSub, kNoTable, L"RC", nullptr, nullptr },
    /* 58 PARSECELLMESSAGE */ { CmdRead, kNoOpt, 8, 4, kNoSub, kNoTable, nullptr, nullptr, kReadLetters },
    /* 59 PARSECELLMSG */{ CmdRead, kNoOpt, 8, 4, kNoSub, kNoTable, nullptr, nullptr, kReadLetters },
    /* 60 SPELL */       { CmdSpell, kOpt, 1, 0, kNoSub, kNoTable, nullptr, nullptr, L"vstaznVSTAZN" },
    /* 61 STRCHR */      { CmdStrchr, kOpt, 1, 0, kNoSub, kNoTable, nullptr, nullptr, L"lrsvLRSV" },
    /* 62 QUERY */       { CmdQuery, kOpt, 3, 0, kNoSub, kNoTable, nullptr, nullptr, L"iInNmMtTaA" },
    /* 63 ATTRIBUTES */  { CmdAttributes, kNoOpt, 1, 0, kNoSub, kNoTable, nullptr, nullptr, nullptr },
    /* 64 CHECKIT */     { CmdCheckit, kOpt, 1, 0, kNoSub, kNoTable, nullptr, nullptr, L"EeIiCcVvFfSsTt" },
    /* 65 REST */        { CmdRest, kOpt, 0, 0, kNoSub, kNoTable, nullptr, nullptr, L"sS" },
} };

// The command words, parallel to kCommands and closed by a null entry.
constexpr std::array<const wchar_t*, 67> kCommandWords = {
    L"INT", L"NUM", L"READVAR", L"READSTR", L"READTAB", L"NEW", L"DELETE", L"MSG", L"FORMAT", L"LENGTH",
    L"SUBSTR", L"LOWER", L"UPPER", L"PWD", L"KEYWORD", L"SEGMENT", L"WORD", L"FIND", L"POSITION", L"LIST",
    L"WORDS", L"TAGS", L"DRIVE", L"READ", L"WRITE", L"WRITELOG", L"LOAD", L"UNLOAD", L"SYSTEM", L"SYSTEMX",
    L"TIME", L"TSET", L"TGET", L"UNIQUE", L"MESSAGE", L"SYSINFO", L"TRANSLATE", L"SFTRUNCATE", L"PRINTDIALOG",
    L"QORCONSTANTS", L"PRINTSETTINGS", L"ENV", L"REVERSE", L"EVAL", L"INTERPRET", L"IREF", L"NAME", L"EMSG",
    L"INTCHECK", L"NUMCHECK", L"EVALCHECK", L"LINELENGTH", L"ARG", L"TOKEN", L"QUOTE", L"TRIM", L"SYSTEMCALL",
    L"SYSTEMCALLX", L"PARSECELLMESSAGE", L"PARSECELLMSG", L"SPELL", L"STRCHR", L"QUERY", L"ATTRIBUTES",
    L"CHECKIT", L"REST", nullptr,
};
// clang-format on

static_assert(kCommandWords.size() == kCommands.size() + 1);
// A row whose handler may be handed its words joined takes neither options nor sub-keywords.
static_assert(std::none_of(kCommands.begin(), kCommands.end(),
    [](const tCOMMAND_EX& row) { return row.joinedWords && (row.parseOptions || row.hasSubKeywords); }));

// Joins the two parallel arrays by position alone: entry 5 becomes the word NEW with the address
// of kCommands[5]. The size assertion above catches a word or descriptor added on one side only,
// but two entries swapped in one array still compile and give words the wrong handlers. A new
// command therefore goes at the same index in both arrays, and the written-out counts (66 for
// descriptors and rows, 67 for words) grow with it.
constexpr std::array<SShellCommandRow, 66> MakeRows()
{
    std::array<SShellCommandRow, 66> rows {};
    // The bound is the row count, not the word count, so i ends at 65 (REST) and the closing null
    // at kCommandWords[66] never becomes a row.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = SShellCommandRow { kCommandWords[i], &kCommands[i] };
    return rows;
}

// Built at compile time, so the rows are ready before any dynamic initialization runs. They hold
// pointers into kCommands, which has static storage too, so a row's descriptor stays valid as long
// as the program runs.
constexpr std::array<SShellCommandRow, 66> kRows = MakeRows();

} // namespace

// The span views kRows itself, so nothing is copied and the caller may keep it. It does not depend
// on InstallShellCommandTable having run.
std::span<const SShellCommandRow> GetShellCommandTable()
{
    return kRows;
}

// Hands the rows to the registry in base/shell, so the interpreter can find commands there without
// naming this table. Until this call the registry has not received these rows from here, hence the
// need to run it before the first environment.
void InstallShellCommandTable()
{
    SetShellCommandRows(kRows);
}

// Finds the word by the descriptor's address, not its contents: the address of kCommands[7] gives
// MSG and that of kCommands[34] gives MESSAGE, though both rows hold the same values. A copy of a
// descriptor therefore matches nothing, so callers must pass on the pointer they got from a row.
const wchar_t* GetShellCommandName(const tCOMMAND_EX* command)
{
    // Searches the constant rows rather than the registry, so the answer is the same before and
    // after installation.
    for (const SShellCommandRow& row : kRows)
        if (row.command == command)
            return row.name;
    // A null pointer ends here as well, since no row holds a null descriptor. The result is an
    // empty string and not null, so callers can use it as text without a check.
    return L"";
}

} // namespace qor
