// Assignments of statement results (target := value) to instance members, item parts, whole
// items and variables, and the number items that carry numeric results between statements.
#include "platform/WideFormat.h"
#include "zellib/base/SimpleEval.h"
#include "zellib/items/ShellTable.h"
#include "zellib/number/qorNumber.h"
#include "zellib/shell/MarkedNames.h"
#include "zellib/shell/Shell.h"

namespace qor {

namespace {

// Codes of failed assignments; AssignResult hands a nonzero one to SetReturnCode, while 0 stands
// for success.
constexpr int kOutOfStorage = 1;
constexpr int kAssignmentFailed = 174;
constexpr int kAssignToItself = 179;
constexpr int kCannotGrowTable = 264;
constexpr int kCannotAddEntry = 359;

// A value that names an item of another kind, an instance for example, gets no source node and is
// assigned as plain text.
bool IsSourceKind(int kind)
{
    return kind == ITEM_TABLE || kind == ITEM_WAVE || kind == ITEM_VALUE || kind == ITEM_NUMBER;
}

// The way back must mirror AddTableItem, which stores the address of the CShellItem base: first to
// that base, then down to the table.
CShellTable* TableOf(const SIdNode* node)
{
    return static_cast<CShellTable*>(static_cast<CShellItem*>(node->data));
}

// Number items are stored as a plain qorNumber*, not through CShellItem, so TableOf's double cast
// would be wrong for them.
qorNumber* NumberOf(const SIdNode* node)
{
    return static_cast<qorNumber*>(node->data);
}

// A bracket marker left in a name that is not an item part is written as the bracket.
std::wstring UnmarkBrackets(std::wstring_view text)
{
    std::wstring out(text);
    for (wchar_t& c : out) {
        if (c == kMarkOpenBracket)
            c = L'[';
        else if (c == kMarkCloseBracket)
            c = L']';
    }
    return out;
}

} // namespace

int CShell::AssignResult(std::wstring_view target, std::wstring_view value)
{
    // The item the value names, and whether it can be the source of an item assignment.
    SIdNode* named = value.empty() ? nullptr : FindItemNode(value, ITEM_ANY);
    // Two views of the value are kept: source drives item assignments, while named is still needed
    // below to clear ITEM_LOCAL on an item of whatever kind.
    SIdNode* source = named && IsSourceKind(ItemKindOf(named->value)) ? named : nullptr;
    const bool numeric = source && ItemKindOf(source->value) == ITEM_NUMBER;

    int code = 0;
    // The first delimiter selects the form of the target: a dot means a member, an open bracket
    // marker an item part, and none at all (first is 0) a plain name that may be an item or a
    // variable.
    const std::size_t delimiter = FindDelimiter(target);
    const wchar_t first = delimiter == std::wstring_view::npos ? 0 : target[delimiter];
    SIdNode* item = nullptr;
    std::vector<std::wstring> parts;
    std::size_t close = 0;
    if (first == L'.') {
        SetVariable(target, value, true);
    } else if (first == kMarkOpenBracket && (item = FindItemNode(target.substr(0, delimiter), ITEM_ANY)) != nullptr
        && ParseIndexList(target, delimiter, parts, close)) {
        // No index, or only "*" in the first two places, means the whole item: parts {"*", "*"}
        // replaces it, while {"3", "*"} or {"*", "2"} writes a part.
        const bool whole = (parts.empty() || parts[0] == L"*") && (parts.size() < 2 || parts[1] == L"*");
        code = whole ? AssignToItem(item, source, value) : AssignToItemPart(item, parts, source, value);
    } else if (first == 0 && (item = FindItemNode(target, ITEM_ANY)) != nullptr) {
        code = AssignToItem(item, source, value);
    } else {
        // NumberItemToText releases the number item, so the variable must receive the resulting
        // text; the item's own name would refer to nothing afterwards.
        if (numeric) {
            std::wstring text;
            NumberItemToText(source, text);
            SetVariable(UnmarkBrackets(target), text);
        } else {
            // The item outlives the statement: a variable now refers to it.
            if (named)
                named->value &= ~ITEM_LOCAL;
            SetVariable(UnmarkBrackets(target), value);
        }
    }
    // A successful assignment leaves RC and EMSG as they were.
    if (code != 0)
        SetReturnCode(code);
    return code;
}

int CShell::AssignToItem(SIdNode* target, SIdNode* valueItem, std::wstring_view text)
{
    // Comparing nodes is enough, since a name leads to its node in the shell's list; a plain text
    // has a null valueItem and never matches.
    if (valueItem == target)
        return kAssignToItself;
    switch (ItemKindOf(target->value)) {
    case ITEM_TABLE:
        return ReplaceTableItem(target, valueItem, text);
    case ITEM_VALUE:
    case ITEM_WAVE:
        // The data of these items cannot be written here.
        return kAssignmentFailed;
    default:
        return 0;
    }
}

// Builds the complete new table first and only then releases the old item and registers the new
// one under its name. A failure while building thus leaves the target as it was.
int CShell::ReplaceTableItem(SIdNode* target, SIdNode* valueItem, std::wstring_view text)
{
    CShellTable* old = TableOf(target);
    CShellTable::STextSettings formats;
    {
        // The lock covers just the copying of the formats and ends with this block, well before
        // the old table's item is released.
        CShellTableLock hold(*old);
        formats = old->GetFormats();
    }
    const int sourceKind = valueItem ? ItemKindOf(valueItem->value) : 0;
    CShellTablePtr table;
    if (sourceKind == ITEM_TABLE) {
        table = CShellTable::CShellTableFromTable(this, *TableOf(valueItem), 2, false, L"", 0, 0);
    } else if (sourceKind == ITEM_NUMBER) {
        const qorNumber& number = *NumberOf(valueItem);
        table = CShellTable::CShellTableFromData(this, number, false, L"X", number.GetRows() + 2, -1);
        // The number is used up by the assignment even when no table came out of it; the reference
        // above is invalid from here on.
        ReleaseLevelItems(nullptr, false, valueItem, nullptr, false);
    } else if (sourceKind == ITEM_WAVE) {
        return kAssignmentFailed;
    } else if (double number = 0; EvaluateDouble(text, number)) {
        // A text that evaluates to a number becomes a 1 by 1 matrix, so "2.5" takes the same path
        // into a table as a number item does.
        qorNumber scalar(1, 1);
        scalar.SetAll(number);
        table = CShellTable::CShellTableFromData(this, scalar, false, L"X", 0, -1);
    } else {
        // Other text becomes one appended entry with the text in column 0. The early returns drop
        // the unfinished table through its smart pointer.
        table.reset(new CShellTable(this, 1, 0, 50, 50));
        int entry = 0;
        if (!table->AppendEntries(&entry, 1))
            return kCannotGrowTable;
        if (!table->SetCell(entry, 0, text))
            return kCannotAddEntry;
    }
    if (!table)
        return kOutOfStorage;
    table->SetFormats(-1, formats.listSeparator, formats.valueSeparator, L"", L"");
    // Name and flags are copied because the node they come from is gone after the release below.
    const std::wstring name(target->Name());
    const std::uint32_t flags = target->value & (ITEM_LOCAL | ITEM_TEMPORARY);
    int code = 0;
    // The old item must go first, or two items would carry the same name. If it cannot be
    // released, the new table is dropped and the code returned.
    if (!ReleaseLevelItems(&code, false, target, nullptr, false))
        return code;
    AddTableItem(name, table.release(), flags);
    return 0;
}

int CShell::AssignToItemPart(
    SIdNode* target, std::span<const std::wstring> parts, SIdNode* valueItem, std::wstring_view text)
{
    const int sourceKind = valueItem ? ItemKindOf(valueItem->value) : 0;
    int code = 0;
    switch (ItemKindOf(target->value)) {
    case ITEM_TABLE: {
        CShellTable& table = *TableOf(target);
        // Held until the end of the case, so the whole part assignment happens under the target
        // table's lock.
        CShellTableLock hold(table);
        if (sourceKind == ITEM_NUMBER)
            code = table.AssignVector(parts, *NumberOf(valueItem));
        else if (sourceKind == ITEM_TABLE)
            code = table.AssignFromTable(parts, *TableOf(valueItem));
        else
            code = table.AssignText(parts, text);
        break;
    }
    case ITEM_INSTANCE: {
        std::wstring_view member = parts.empty() ? std::wstring_view() : std::wstring_view(parts[0]);
        // The index may be written with or without the "&" of member names: "&x" and "x" reach the
        // same member.
        if (!member.empty() && member.front() == L'&')
            member.remove_prefix(1);
        auto* instance = static_cast<CShellInstance*>(static_cast<CShellItem*>(target->data));
        if (sourceKind == ITEM_NUMBER) {
            std::wstring number;
            NumberItemToText(valueItem, number);
            instance->GetMembers().Set(member, number);
            // NumberItemToText has already released the number item; running on to the release at
            // the end would use a dead node.
            return 0;
        }
        instance->GetMembers().Set(member, text);
        return 0;
    }
    default:
        // Parts of other kinds cannot be written here.
        code = kAssignmentFailed;
        break;
    }
    // Number items are used up whether or not the assignment worked, so the caller must not touch
    // valueItem again.
    if (sourceKind == ITEM_NUMBER)
        ReleaseLevelItems(nullptr, false, valueItem, nullptr, false);
    return code;
}

SIdNode* CShell::AddTableItem(std::wstring_view name, CShellTable* table, std::uint32_t flags)
{
    // The cast matters: the list keeps an untyped pointer, and TableOf reads it back as a
    // CShellItem*.
    return AddItem(name, static_cast<CShellItem*>(table), MakeItemWord(ITEM_TABLE, m_depth, flags));
}

// Converts a number item to text and releases it. A scalar gives its digits, another valid matrix
// a new temporary table whose name is the text, and an invalid one the empty text. After true the
// node is gone; after false nothing has changed.
bool CShell::NumberItemToText(SIdNode* node, std::wstring& text)
{
    if (!node || ItemKindOf(node->value) != ITEM_NUMBER)
        return false;
    const qorNumber* number = NumberOf(node);
    text.clear();
    if (number && number->IsScalar()) {
        // Twenty significant digits are more than the 17 a double needs to be read back exactly;
        // 0.1 therefore appears as 0.10000000000000000555.
        text = FormatW(L"%.20lg", number->GetValue(0, 0));
    } else if (number && number->IsValid()) {
        CShellTablePtr table
            = CShellTable::CShellTableFromData(this, *number, false, L"X", number->GetRows() + 2, -1);
        std::wstring name;
        if (table && MakeItemName(nullptr, name, ITEM_TABLE)) {
            AddTableItem(name, table.release(), ITEM_TEMPORARY);
            text = name;
        }
    }
    ReleaseLevelItems(nullptr, false, node, nullptr, false);
    return true;
}

bool CShell::AddNumberItem(std::wstring& name, qorNumber&& number)
{
    if (!number.IsValid())
        return false;
    if (!MakeItemName(nullptr, name, ITEM_NUMBER))
        return false;
    // Until AddItem succeeds the unique_ptr owns the number, so a failed registration frees it;
    // release() then leaves it to the item list.
    auto owned = std::make_unique<qorNumber>(std::move(number));
    if (!AddItem(name, owned.get(), MakeItemWord(ITEM_NUMBER, m_depth, ITEM_TEMPORARY)))
        return false;
    owned.release();
    return true;
}

} // namespace qor
