// The FILE item command: file-system sub-commands for every kind (STATUS, DELETE, RENAME,
// COPY, FIND, NEXT), sections and binary blocks (LOAD, SAVE, LIST, SYNC), the item lock
// (LOCK, UNLOCK) and SAMENAME. FIND, LOAD, SAVE and the XML sub-commands of XML items go to
// FileXmlCommand.
#include <iterator>
#include <string>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/text/FilePaths.h"
#include "base/text/KeywordTables.h"
#include "interp/commands/CommandHandlers.h"
#include "interp/shell/Shell.h"
#include "runtime/items/ShellFile.h"
#include "runtime/items/ShellTable.h"

namespace qor {

namespace {

// The values are the keyword indices that FileCommand gets from the FileCommands table, so they
// must stay in step with that table. STATUS to SYNC (0 to 9) also index kFileVerbs.
enum FileVerb {
    VERB_STATUS,
    VERB_DELETE,
    VERB_RENAME,
    VERB_COPY,
    VERB_FIND,
    VERB_NEXT,
    VERB_LOAD,
    VERB_SAVE,
    VERB_LIST,
    VERB_SYNC,
    VERB_LOCK,
    VERB_UNLOCK,
    // Inclusive bounds of the sub-commands that exist for XML items only; on other kinds
    // FileCommand answers 12 to 27 with kInvalidSubCommand.
    VERB_FIRST_XML = 12,
    VERB_LAST_XML = 27,
    VERB_SAMENAME = 28,
};

// The words of one call together with the item they act on. It holds references and spans only, so
// it must not outlive the FileCommand call that builds it.
struct SFileCall {
    CShell& shell;
    std::span<const tARGV_EX> words;
    std::span<const tARGV_EX> options;
    CShellFile& file;

    int argc() const { return static_cast<int>(words.size()); }
    // Operand k (word 2 + k, from 1); empty when missing.
    const std::wstring& Operand(int k) const
    {
        // Static, because the function returns a reference that must stay valid after it ends. A
        // missing operand and an empty word look alike here; Operands() tells them apart.
        static const std::wstring kNone;
        // words[0] is the item and words[1] the sub-command, so operand 1 is words[2]. With three
        // words, Operand(2) asks for index 3 and gets the empty text.
        const auto index = static_cast<std::size_t>(k + 1);
        return index < words.size() ? words[index].text : kNone;
    }
    int Operands() const { return argc() > 2 ? argc() - 2 : 0; }
    bool Soft() const { return HasOption(options, L"sS?"); }
    int SoftCode(int code) const { return Soft() ? code | kWarningBit : code; }
    bool Is(std::uint32_t kind) const { return file.IsKind(kind); }
};

// A missing, empty or "*" word is none.
const std::wstring* OptionalWord(const std::wstring& word)
{
    // The result points at the argument itself, so the word has to outlive its use.
    return word.empty() || word == L"*" ? nullptr : &word;
}

int Status(SFileCall& c)
{
    if (c.Operands() < 1)
        return c.SoftCode(kTooFewArguments);
    return c.file.ReadFileInfo(c.Operand(1)) ? 0 : c.SoftCode(kBadArgument3);
}

int Delete(SFileCall& c)
{
    if (c.Operands() < 1)
        return c.SoftCode(kTooFewArguments);
    int code = 0;
    if (c.file.DeleteFile(c.Operand(1), code))
        return 0;
    // A soft call gets one fixed code whatever the cause; the specific code from DeleteFile is
    // returned only without the option.
    if (c.Soft())
        return kWarningBit | kCannotDelete;
    return code ? code : kCannotDelete;
}

int Rename(SFileCall& c)
{
    if (c.Operands() < 2)
        return c.SoftCode(kTooFewArguments);
    int code = 0;
    if (c.file.RenameTo(c.Operand(1), c.Operand(2), code))
        return 0;
    if (c.Soft())
        return kWarningBit | kCannotRename;
    return code ? code : kCannotRename;
}

int Copy(SFileCall& c)
{
    if (c.Operands() < 2)
        return kTooFewArguments;
    int code = 0;
    if (c.file.CopyTo(c.Operand(1), c.Operand(2), code))
        return 0;
    return code ? code : kCannotCopy;
}

int Find(SFileCall& c)
{
    // Only a missing pattern becomes "*"; an empty word that was given is passed on as it is.
    const std::wstring pattern = c.Operands() >= 1 ? c.Operand(1) : std::wstring(L"*");
    const int mode = HasOption(c.options, L"dD") ? CShellFile::FIND_DIRECTORIES : CShellFile::FIND_FILES;
    return c.file.FindFirst(pattern, mode) ? 0 : kNothingFound;
}

int Next(SFileCall& c)
{
    // NEXT takes no operand: the search it continues is the one kept in the file item.
    return c.file.FindNext() ? 0 : kNoOtherFound;
}

// The table named by operand 1, or the code for its absence.
CShellTable* OperandTable(SFileCall& c, int& code)
{
    // code is written only when the result is null, so callers return it in that case alone.
    if (c.Operands() < 1) {
        code = c.SoftCode(kTooFewArguments);
        return nullptr;
    }
    auto* table = FindItem<CShellTable>(c.shell, c.Operand(1));
    if (!table)
        code = c.SoftCode(kBadArgument3);
    return table;
}

// The optional record word (operand 2): -1 when absent; false when it does not evaluate.
bool RecordIndex(SFileCall& c, int& record)
{
    // Set before the test, so an absent record counts as success with -1.
    record = -1;
    return c.Operands() < 2 || EvaluateInteger(c.Operand(2), record);
}

// LOAD and SAVE of TEXT and SECTION items: lines between the file and a table.
int SectionTransfer(SFileCall& c, bool save)
{
    int code = 0;
    CShellTable* table = OperandTable(c, code);
    if (!table)
        return code;
    // The file item is already locked by FileCommand here, so the order is file first, then table.
    // Code that takes both locks the other way round could deadlock with this.
    CShellTableLock hold(*table);
    const std::wstring* name = OptionalWord(c.Operand(2));
    const std::wstring* qualifier = OptionalWord(c.Operand(3));
    if (save ? c.file.SaveSectionLines(*table, name, qualifier, code)
             : c.file.LoadSectionLines(*table, name, qualifier, code))
        return 0;
    const bool text = c.Is(CShellFile::KIND_TEXT);
    // Used only when the transfer fails and leaves code at 0; a specific code takes precedence,
    // and SoftCode applies to either.
    const int unspecified
        = save ? (text ? kTextWriteError : kSectionWriteError) : (text ? kTextLoadError : kSectionLoadError);
    return c.SoftCode(code ? code : unspecified);
}

int Load(SFileCall& c)
{
    if (c.Is(CShellFile::KIND_BINARY)) {
        if (c.Operands() < 1)
            return c.SoftCode(kTooFewArguments);
        SIdNode* target = c.shell.FindItemNode(c.Operand(1), ITEM_ANY);
        if (!target)
            return c.SoftCode(kBadArgument3);
        int record = -1;
        if (!RecordIndex(c, record))
            return c.SoftCode(kBadArgument4);
        int code = 0;
        if (c.file.LoadBlock(c.shell, target, record, code))
            return 0;
        if (c.Soft())
            return kWarningBit | kLoadFailed;
        return code ? code : kBinaryLoadError;
    }
    if (c.Is(CShellFile::KIND_TEXT) || c.Is(CShellFile::KIND_SECTION))
        return SectionTransfer(c, false);
    return kNotXmlBinaryTextSection;
}

int Save(SFileCall& c)
{
    if (c.Is(CShellFile::KIND_BINARY)) {
        if (c.Operands() < 1)
            return c.SoftCode(kTooFewArguments);
        // Stays null for "*", and SaveBlocks receives that null. A name that finds no item is
        // refused below, so a mistyped name is never taken for "*".
        SIdNode* source = nullptr;
        if (c.Operand(1) != L"*") {
            source = c.shell.FindItemNode(c.Operand(1), ITEM_ANY);
            if (!source)
                return c.SoftCode(kBadArgument3);
        }
        int record = -1;
        if (!RecordIndex(c, record))
            return c.SoftCode(kBadArgument4);
        // The value type: the first of the options 1 to 4, else float64.
        int index = -1;
        // The index counts from 0 and the kinds from 1: option 3 has index 2 and gives kind 3.
        const int kind
            = FindOptionIndex(c.options, L"1234", &index) ? index + 1 : CBinDataFile::ELEMENT_FLOAT64;
        int code = 0;
        if (c.file.SaveBlocks(source, record, kind, code))
            return code; // a warning when values were clipped
        return c.SoftCode(code ? code : kBinaryWriteError);
    }
    if (c.Is(CShellFile::KIND_TEXT) || c.Is(CShellFile::KIND_SECTION))
        return SectionTransfer(c, true);
    return kNotXmlBinaryTextSection;
}

int List(SFileCall& c)
{
    if (c.Operands() < 1)
        return c.SoftCode(kTooFewArguments);
    // Tested before the table is looked up, so an item of the wrong kind gets this code even if
    // the table name is wrong too.
    if (!c.Is(CShellFile::KIND_SECTION) && !c.Is(CShellFile::KIND_BINARY))
        return kNotSectionOrBinary;
    int code = 0;
    CShellTable* table = OperandTable(c, code);
    if (!table)
        return code;
    CShellTableLock hold(*table);
    const bool done = c.Is(CShellFile::KIND_SECTION)
        ? c.file.ListSectionHeaders(*table, OptionalWord(c.Operand(2)), OptionalWord(c.Operand(3)), code)
        : c.file.ListBlocks(*table, code);
    return done ? 0 : (code ? code : kNotExecuted);
}

int Sync(SFileCall& c)
{
    return c.file.SyncSections() ? 0 : kNotExecuted;
}

using FileVerbHandler = int (*)(SFileCall& c);

// By keyword index, STATUS to SYNC.
constexpr FileVerbHandler kFileVerbs[]
    = { &Status, &Delete, &Rename, &Copy, &Find, &Next, &Load, &Save, &List, &Sync };

int SameName(SFileCall& c)
{
    if (c.Operands() != 2)
        return c.Operands() < 2 ? kTooFewArguments : kTooManyArguments;
    try {
        // Any exception from the comparison ends here as a result code and does not reach the
        // interpreter.
        return IsSameFile(c.Operand(1), c.Operand(2)) ? 0 : kDifferentFiles;
    } catch (...) {
        return kInvalidFileName;
    }
}

// A lock taken here outlasts the command; the UNLOCK sub-command releases it.
int LockItem(SFileCall& c)
{
    if (c.Operands() < 1) {
        c.file.Lock();
        return 0;
    }
    int timeout = 0;
    // A word that does not evaluate, or a value below 1, becomes 10: "0" and "-5" both give 10,
    // while "250" stays. This also keeps a negative number from turning into a huge unsigned
    // timeout in the cast below.
    if (!EvaluateInteger(c.Operand(1), timeout) || timeout < 1)
        timeout = 10;
    return c.file.TryLock(static_cast<std::uint32_t>(timeout)) ? 0 : c.SoftCode(kItemLockedElsewhere);
}

} // namespace

int FileCommand(
    CShell& shell, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options, CShellFile* file)
{
    if (!file)
        return kNotExecuted;
    const std::wstring_view word = words.size() >= 2 ? std::wstring_view(words[1].text) : std::wstring_view();
    // An empty word or one starting with "*" is not looked up. The resulting -1 goes on to
    // FileXmlCommand for XML items and is an invalid sub-command for the rest.
    const int verb = word.empty() || word.front() == L'*'
        ? -1
        : GetKeywordTable(KeywordTableId::FileCommands).Find(word);
    SFileCall call { shell, words, options, *file };
    // These three are answered before the locking further down. Inside that Lock and Unlock pair,
    // LOCK and UNLOCK would not leave the item's lock as the caller asked.
    switch (verb) {
    case VERB_SAMENAME:
        return SameName(call);
    case VERB_LOCK:
        return LockItem(call);
    case VERB_UNLOCK:
        file->Unlock();
        return 0;
    default:
        break;
    }
    // For an XML item, FIND (4) goes to FileXmlCommand, while STATUS (0) falls through to
    // kFileVerbs as for any other kind.
    const bool xmlVerb = verb < 0 || (verb >= VERB_FIRST_XML && verb <= VERB_LAST_XML);
    if (file->IsKind(CShellFile::KIND_XML)
        && (xmlVerb || verb == VERB_FIND || verb == VERB_LOAD || verb == VERB_SAVE)) {
        CShellItemLock hold(*file);
        return FileXmlCommand(shell, words, options, *file, verb);
    }
    // With -1 and 12 to 27 gone here, and 10, 11 and 28 answered by the switch, 0 to 9 remain of
    // the listed verbs, matching the ten handlers of kFileVerbs. A new keyword index outside that
    // range needs its own branch above.
    if (xmlVerb)
        return kInvalidSubCommand;
    file->Lock();
    const int code = kFileVerbs[verb](call);
    file->Unlock();
    return code;
}

} // namespace qor
