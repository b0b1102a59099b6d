// Expansion of a statement's operands into text: literal texts, variable values and the
// results of sub-commands, then the tilde and bracket forms that name item kinds, sizes and
// attributes.
#include <algorithm>
#include <optional>

#include "interp/shell/MarkedNames.h"
#include "interp/shell/Shell.h"
#include "platform/WideFormat.h"
#include "runtime/items/ItemKind.h"
#include "runtime/items/ShellFile.h"
#include "runtime/items/ShellTable.h"
#include "runtime/items/ShellValue.h"
#include "runtime/items/ValueAttributes.h"

namespace qor {

namespace {

constexpr int kMaxIndexParts = 9;

// A closing bracket marker that no form consumed stands for the bracket itself. Operand texts
// are short and rarely hold one: a plain look through the text before it is copied.
void AppendUnmarked(std::wstring& out, const std::wstring& text)
{
    std::size_t marker = 0;
    while (marker < text.size() && text[marker] != kMarkCloseBracket)
        ++marker;
    const std::size_t start = out.size();
    out += text;
    for (; marker < text.size(); ++marker)
        if (text[marker] == kMarkCloseBracket)
            out[start + marker] = L']';
}

std::wstring_view TrimBlanksAndTabs(std::wstring_view text)
{
    while (!text.empty() && (text.front() == L' ' || text.front() == L'\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

bool CShell::ExpandArguments(const SMacroOperandList& operands, std::wstring& out, bool marked, bool target)
{
    out.clear();
    // Working texts only when there is work for them: the marked text before ExpandMarkers
    // and the results of sub-commands.
    std::optional<CStatementScratchPool::CLease> scratch;
    if (marked) {
        scratch.emplace(m_scratch);
        (*scratch)->marked.clear();
    }
    std::wstring& into = marked ? (*scratch)->marked : out;
    const int depth = m_depth;
    for (const SMacroOperand& operand : operands) {
        switch (operand.type & ~MOP_SHORT) {
        case MOP_TEXT:
            if (marked)
                into += operand.text;
            else
                AppendUnmarked(into, operand.text);
            break;
        case MOP_VARIABLE:
            AppendVariable(operand.text, into);
            break;
        case MOP_INLINE: {
            if (!operand.statement)
                break;
            if (!HasCallRoom(false)) {
                ReportStackOverflow();
                return m_depth < depth;
            }
            if (!scratch)
                scratch.emplace(m_scratch);
            std::wstring& result = (*scratch)->result;
            if (RunQuickSubCommand(*operand.statement, (*scratch)->command, result)) {
                into += result;
                break;
            }
            const bool ok = ExecuteStatements(*operand.statement, &result);
            if (m_depth < depth)
                return true;
            if (!ok)
                return false;
            into += result;
            break;
        }
        default:
            break;
        }
    }
    if (marked)
        ExpandMarkers(into, out, target);
    return true;
}

void CShell::ExpandMarkers(std::wstring_view text, std::wstring& out, bool target)
{
    out.clear();
    out.reserve(text.size());
    bool keptBracket = false;
    // Start of the run of characters copied as they are since the last form; a name before a
    // bracket lies within it.
    std::size_t verbatim = 0;
    // The index parts and the attribute of the forms met, in storage kept from statement to
    // statement; leased at the first form.
    std::optional<CStatementScratchPool::CLease> scratch;
    auto lease = [&]() -> SStatementScratch& {
        if (!scratch)
            scratch.emplace(m_scratch);
        return **scratch;
    };
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const wchar_t c = text[i];
        if (c == kMarkTilde) {
            std::size_t end = FindDelimiter(text, i + 1);
            if (end == std::wstring_view::npos)
                end = n;
            const std::wstring_view name = text.substr(i + 1, end - i - 1);
            if (end < n && text[end] == kMarkOpenBracket) {
                if (end + 1 < n && text[end + 1] == kMarkCloseBracket) {
                    AppendItemSize(name, out);
                    i = end + 2;
                } else {
                    std::size_t close = 0;
                    SStatementScratch& work = lease();
                    if (!ParseIndexList(text, end, work.parts, close))
                        return;
                    GetItemAttribute(name, work.parts, work.attribute);
                    out += work.attribute;
                    i = close + 1;
                }
            } else {
                AppendItemType(name, out);
                i = end;
            }
            verbatim = i;
            continue;
        }
        if (c == kMarkOpenBracket) {
            if (target && !keptBracket) {
                keptBracket = true;
                out += c;
                verbatim = ++i;
                continue;
            }
            std::size_t start = i;
            while (start > verbatim && IsBracketNameChar(text[start - 1]))
                --start;
            if (start == i) {
                out += L'[';
                ++i;
                continue;
            }
            const std::wstring_view name = text.substr(start, i - start);
            out.resize(out.size() - name.size());
            if (i + 1 < n && text[i + 1] == kMarkCloseBracket) {
                AppendItemSize(name, out);
                i += 2;
            } else {
                std::size_t close = 0;
                SStatementScratch& work = lease();
                std::vector<std::wstring>& parts = work.parts;
                if (!ParseIndexList(text, i, parts, close))
                    return;
                if (parts.size() == 1 && parts[0] == L"?") {
                    AppendItemType(name, out);
                } else {
                    GetItemAttribute(name, parts, work.attribute);
                    out += work.attribute;
                }
                i = close + 1;
            }
            verbatim = i;
            continue;
        }
        out += c == kMarkCloseBracket && !target ? L']' : c;
        ++i;
    }
}

bool CShell::ParseIndexList(
    std::wstring_view text, std::size_t open, std::vector<std::wstring>& parts, std::size_t& close)
{
    // The parts are written over the texts of the list as it came, so that a list kept from
    // statement to statement holds its storage.
    std::size_t count = 0;
    std::wstring expanded;
    auto addPart = [&](std::size_t from, std::size_t to) {
        const std::wstring_view piece = text.substr(from, to - from);
        std::wstring_view part;
        // A part without a form (the commonest: a number or a name) is itself.
        if (std::none_of(piece.begin(), piece.end(), [](wchar_t c) {
                return c == kMarkTilde || c == kMarkOpenBracket || c == kMarkCloseBracket;
            })) {
            part = TrimBlanksAndTabs(piece);
        } else {
            ExpandMarkers(piece, expanded, false);
            part = TrimBlanksAndTabs(expanded);
        }
        if (part.empty())
            part = L"*";
        if (count < parts.size())
            parts[count].assign(part);
        else
            parts.emplace_back(part);
        ++count;
    };
    int nesting = 0;
    std::size_t partStart = open + 1;
    for (std::size_t j = open + 1; j < text.size(); ++j) {
        const wchar_t c = text[j];
        if (c == kMarkOpenBracket) {
            ++nesting;
        } else if (c == kMarkCloseBracket) {
            if (nesting == 0) {
                addPart(partStart, j);
                parts.resize(count);
                close = j;
                return true;
            }
            --nesting;
        } else if (c == L',' && nesting == 0) {
            // A comma after the ninth part starts a tenth.
            if (static_cast<int>(count) + 1 >= kMaxIndexParts) {
                parts.resize(count);
                return false;
            }
            addPart(partStart, j);
            partStart = j + 1;
        }
    }
    parts.resize(count);
    return false;
}

void CShell::AppendItemSize(std::wstring_view name, std::wstring& text)
{
    const SIdNode* node = FindItemNode(name, ITEM_ANY);
    if (!node) {
        text += L"-1";
        return;
    }
    int size = 0;
    if (ItemKindOf(node->value) == ITEM_FILE) {
        // The size in bytes as the SIZE attribute gives it: a file item without file
        // information has none.
        CShellFile& file = *ItemCast<CShellFile>(node);
        CShellItemLock hold(file);
        const std::wstring bytes = file.GetSize();
        text += bytes.empty() ? L"0" : bytes;
        return;
    }
    if (ItemKindOf(node->value) == ITEM_VALUE && node->data) {
        size = GetValueDataLength(*ItemCast<CShellValue>(node));
    } else if (ItemKindOf(node->value) == ITEM_TABLE) {
        CShellTable& table = *ItemCast<CShellTable>(node);
        CShellTableLock hold(table);
        // An extended table read by fields rather than cells counts its fields.
        size = table.IsExtended() && !(table.GetMode() & CShellTable::MODE_CELLS) ? table.GetNumFields(false)
                                                                                  : table.GetNumEntries();
    }
    text += DecimalW(size);
}

} // namespace qor
