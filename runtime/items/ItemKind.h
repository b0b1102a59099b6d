// The item kinds as rows: what NEW makes of a kind, what its item commands, attribute queries
// and descriptions answer and how the shell lets go of it. The library that owns a kind
// defines its row and registers it at start-up, before the first environment exists, as atoms
// are registered; the interpreter runs a kind only through its row and so never includes the
// library it routes to. Without a row (or without that part of it) a kind is unknown to NEW,
// its item commands answer 261, its queries and descriptions are empty and the shell only
// forgets its items; the window kinds, whose objects are not built yet, keep their own
// placeholders until they have rows.
//
// Threads: the registry is filled before any shell exists and only read afterwards; the
// functions of a row run on the thread of the shell whose item they serve.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/shell/CommandRegistry.h"
#include "base/text/ArgumentHelp.h"
#include "base/text/KeywordTables.h"
#include "runtime/items/ShellItem.h"

namespace qor {

class CItemHost;
class CKeywordTable;
class CSPData;
class qorNumber;
struct Message;

// What NEW hands a kind's maker: argv[0] is the kind keyword, argv[1] the requested name,
// then the kind's own arguments; optv the parsed options.
struct SItemNewCall {
    CItemHost& host;
    std::span<tARGV_EX> argv;
    std::span<tARGV_EX> optv;
    // The soft option was given: the maker's own refusals carry the warning bit.
    bool soft;
    // The new item's name (a requested "*" already replaced).
    const std::wstring& itemName;

    int argc() const { return static_cast<int>(argv.size()); }
    // Argument k counted from the kind keyword (1); empty when missing.
    std::wstring_view Arg(int k) const;
    bool Has(std::wstring_view letters) const;
    // code, with the warning bit when the call is soft.
    int Soft(int code) const;
};

// What a maker gives back: the new item's object (of a CShellItem kind with its first share),
// or null and a code (0: NEW answers with its code for "no object").
struct SItemMade {
    CItemObject* object = nullptr;
    int code = 0;
    // What undoes the making of an object that is no CShellItem should its item not be
    // registered (null: nothing, the object belongs to someone else); a CShellItem's first
    // share is released.
    void (*discard)(CItemObject* object) = nullptr;
};

// The discard of the makers whose objects the item list would own alone: the object goes.
void DeleteItemObject(CItemObject* object);

// What an assignment writes into an item: the data of an SPU port (port set), else an item of
// the shell (item set: a number item, a table, an item whose kind reads as numbers, ...), else
// the text. text is the assigned text in every case.
struct SAssignSource {
    const CSPData* port = nullptr;
    SIdNode* item = nullptr;
    std::wstring_view text;
};

// What a kind's items are, besides what its functions do.
enum ItemKindFlag : unsigned {
    // Its objects are CShellItem: counted shares, a lock, released by their last share.
    kItemShared = 1u << 0,
    // NEW /Z may give one of its items another name (a shared kind).
    kItemShareable = 1u << 1,
    // The item list owns its objects alone: they go with the item or the shell.
    kItemOwned = 1u << 2,
    // Its events are a script dialog's commands, which the debugger may take first.
    kItemDialogEvents = 1u << 3,
    // At most one DATA event text of an item waits in the shell's queue.
    kItemOneDataEvent = 1u << 4,
    // Its items' names run as commands (CHECKIT /E answers 1).
    kItemRunsAsCommand = 1u << 5,
};

// One item kind. A null make, command, attribute, describe or release: the kind has no such
// part (the assignment parts say what theirs mean).
struct SItemKind {
    int kind = ITEM_ANY;
    // The kind's keyword: what NEW, CHECKIT, LIST and the events call it (null: the kind has
    // none), and a second keyword of NEW that makes the same kind (null: none).
    const wchar_t* keyword = nullptr;
    const wchar_t* alias = nullptr;
    // The prefix of the names NEW makes up for the kind's items ("prefix#counter").
    const wchar_t* namePrefix = L"";
    // ItemKindFlag bits.
    unsigned flags = 0;
    // The keywords of the item command's sub-commands and of the attribute queries
    // (KeywordTableId::Count: none), and one line that says what the item command does.
    KeywordTableId commands = KeywordTableId::Count;
    KeywordTableId attributes = KeywordTableId::Count;
    const wchar_t* help = nullptr;
    // For the reference: each sub-command and attribute query with its line and its help, and
    // the help of NEW of the kind (its arguments past the name, its options).
    std::span<const SWordHelp> commandHelp {};
    std::span<const SWordHelp> attributeHelp {};
    SArgumentHelp newHelp {};
    // NEW of the kind, and the option letters it allows (null: any).
    SItemMade (*make)(const SItemNewCall& call) = nullptr;
    const wchar_t* newOptions = nullptr;
    // The item command: call.argv[0] is the item's name, argv[1] the sub-command.
    int (*command)(CItemHost& host, SItemCommandCall& call) = nullptr;
    // The bracket query item[!KEYWORD,arguments...] of the item of node (which holds an
    // object): words holds the keyword and its arguments (never empty); an unknown attribute
    // leaves text empty.
    void (*attribute)(
        CItemHost& host, std::wstring& text, std::span<const std::wstring> words, const SIdNode& node)
        = nullptr;
    // The one-line description of the item of node (which holds an object), as LIST shows it.
    void (*describe)(CItemHost& host, std::wstring& text, const SIdNode& node) = nullptr;
    // Lets go of the item of node, which is still in the host's list: takes it out
    // (RemoveItemNode) and answers 0, or leaves it there and answers the code with which the
    // item stays.
    int (*release)(CItemHost& host, SIdNode* node) = nullptr;
    // The item of node (which holds an object) as the source of an assignment's numbers: 0
    // with its numbers in number, else the code of the failure. Null: the kind is no source
    // of numbers.
    int (*readNumbers)(const SIdNode& node, qorNumber& number) = nullptr;
    // The whole item of node := source, whose item is never the target; the code. Null: such
    // an assignment does nothing.
    int (*assign)(CItemHost& host, SIdNode& node, const SAssignSource& source) = nullptr;
    // The part of the item of node that the index list parts names := source; the code. Null:
    // parts of the kind cannot be written.
    int (*assignPart)(
        CItemHost& host, SIdNode& node, std::span<const std::wstring> parts, const SAssignSource& source)
        = nullptr;
    // A message without a sender item that an item of the kind may own (a timer tick, the data
    // of an SPU port): true when the item of node takes it, msg then rewritten as that item's
    // own message. Null: the kind's items own no such messages.
    bool (*claimMessage)(SIdNode& node, Message& msg) = nullptr;
    // The item whose events are those of the item of node, or null for its own (a window that
    // hosts a script dialog: the dialog's item). Null: always its own.
    SIdNode* (*eventSender)(CItemHost& host, SIdNode& node) = nullptr;
    // What the item of node (which holds an object) answers besides its kind's attributes, as
    // CHECKIT lists it (a file's XML or binary attributes, an instance's members): appended to
    // text. Null: nothing more.
    void (*appendNames)(const SIdNode& node, std::wstring& text) = nullptr;
};

// The rows by item kind.
class CItemKindRegistry {
public:
    // Adds the row of its kind; false (and nothing changes) for a kind outside the item kinds
    // or one that already has a row.
    [[nodiscard]] bool Add(const SItemKind& row);
    // The row of the kind, or null.
    const SItemKind* Find(int kind) const;
    // The row whose keyword or alias is word (any case), or null.
    const SItemKind* FindByKeyword(std::wstring_view word) const;
    // The kind keywords of NEW: the rows' keywords in kind order, then their aliases in kind
    // order. Made again by Add and Clear, which run before any shell exists.
    const CKeywordTable& Keywords() const { return *m_keywords; }
    // Forgets every row.
    void Clear();

    CItemKindRegistry();
    ~CItemKindRegistry();
    CItemKindRegistry(const CItemKindRegistry& other);
    CItemKindRegistry& operator=(const CItemKindRegistry& other);

private:
    void MakeKeywords();

    std::array<SItemKind, kLastItemKind + 1> m_rows {};
    // The word list of m_keywords (null-terminated; the rows' texts are static).
    std::vector<const wchar_t*> m_keywordList;
    std::unique_ptr<CKeywordTable> m_keywords;
};

// The process-wide registry; the kind keywords of NEW (KeywordTableId::NewKeywords) are its
// Keywords() from its first use on.
CItemKindRegistry& ItemKindRegistry();
// The process-wide registry's row of the kind, or null.
const SItemKind* FindItemKind(int kind);
// Whether the process-wide registry's row of the kind has all of flags.
bool ItemKindHas(int kind, unsigned flags);

// Whether the row of the kind reads its items as numbers (readNumbers).
bool ReadsNumbers(int kind);
// The numbers of the item of node through its row's readNumbers: 0, else the code of the
// failure (kAssignmentFailed for a kind whose row does not read).
int ReadItemNumbers(const SIdNode& node, qorNumber& number);
// The numbers of a source as a whole: a port's, a number item's or a table's (under the
// table's lock). False for other sources and for sources that hold none.
bool ReadSourceNumbers(const SAssignSource& source, qorNumber& number);

// The release of the shared kinds: the item may refuse (PrepareRelease); otherwise it leaves
// the list and the shell lets go of its share once whoever works on the item has finished.
int ReleaseSharedItem(CItemHost& host, SIdNode* node);
// The release of the kinds whose objects the item list owns alone (VALUE, number items): the
// item leaves the list and its object goes with it.
int ReleaseOwnedItem(CItemHost& host, SIdNode* node);

// The index of the attribute keyword that word selects: "!" followed by a case-insensitive
// prefix of a keyword of table (the shortest such keyword wins); with acceptNumber also a
// word without "!" that evaluates to a keyword's index. -1 when it is neither. Any thread.
int FindAttributeKeyword(std::wstring_view word, const CKeywordTable& table, bool acceptNumber);

} // namespace qor
