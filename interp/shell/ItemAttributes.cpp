// The attribute queries of the bracket form: the attribute words, the dispatch by item kind,
// the one-line item descriptions and the kind names of the tilde form.
#include "interp/shell/ItemAttributes.h"

#include "interp/shell/Shell.h"
#include "platform/WideFormat.h"
#include "runtime/items/ShellFile.h"
#include "runtime/items/ShellTable.h"
#include "runtime/items/ShellValue.h"
#include "runtime/spu/SPUnit.h"

namespace qor {

namespace {

using Words = std::span<const std::wstring>;

// The query of one item kind: with words an attribute, with null words the description.
struct SKindQuery {
    int kind;
    void (*query)(CShell& shell, std::wstring& text, const Words* words, const SIdNode& node);
};

// The kinds the interpreter serves itself; the kinds' own rows (ItemKind.h) come first. Kinds
// without either answer with an empty text: DCOM and number items have no attributes, and the
// other kinds' objects belong to subsystems that are not part of the program yet.
const SKindQuery kKindQueries[] = {
    { ITEM_TABLE,
        [](CShell& shell, std::wstring& text, const Words* words, const SIdNode& node) {
            shell.GetTableAttribute(text, words, *ItemCast<CShellTable>(&node));
        } },
    { ITEM_FILE,
        [](CShell& shell, std::wstring& text, const Words* words, const SIdNode& node) {
            shell.GetFileAttribute(text, words, *ItemCast<CShellFile>(&node));
        } },
    { ITEM_VALUE,
        [](CShell& shell, std::wstring& text, const Words* words, const SIdNode& node) {
            shell.GetValueAttribute(text, words, *ItemCast<CShellValue>(&node));
        } },
    { ITEM_SPU,
        [](CShell& shell, std::wstring& text, const Words* words, const SIdNode& node) {
            shell.GetSpuAttribute(text, words, *static_cast<CSPUnit*>(node.data));
        } },
    { ITEM_INSTANCE,
        [](CShell& shell, std::wstring& text, const Words* words, const SIdNode& node) {
            shell.GetInstanceAttribute(text, words, *ItemCast<CShellInstance>(&node));
        } },
};

void QueryItem(CShell& shell, const SIdNode& node, const Words* words, std::wstring& text)
{
    text.clear();
    const int kind = ItemKindOf(node.value);
    if (const SItemKind* row = FindItemKind(kind);
        row && (words ? row->attribute != nullptr : row->describe != nullptr)) {
        if (!node.data)
            return;
        if (words)
            row->attribute(shell, text, *words, node);
        else
            row->describe(shell, text, node);
        return;
    }
    for (const SKindQuery& row : kKindQueries) {
        if (row.kind == kind) {
            if (node.data)
                row.query(shell, text, words, node);
            return;
        }
    }
}

} // namespace

std::wstring FormatOwningShell(const CShell* shell)
{
    return FormatW(L"X%.08lX", static_cast<unsigned long>(shell ? shell->GetId() : 0));
}

void CShell::GetItemAttribute(std::wstring_view name, std::span<const std::wstring> words, std::wstring& text)
{
    text.clear();
    if (words.empty())
        return;
    if (const SIdNode* node = FindItemNode(name, ITEM_ANY))
        QueryItem(*this, *node, &words, text);
}

void CShell::DescribeItem(const SIdNode& node, std::wstring& text)
{
    QueryItem(*this, node, nullptr, text);
}

void CShell::AppendItemType(std::wstring_view name, std::wstring& text)
{
    const SIdNode* node = FindItemNode(name, ITEM_ANY);
    if (!node) {
        text += L'*';
        return;
    }
    const int kind = ItemKindOf(node->value);
    if (kind == ITEM_VALUE && node->data && AppendValueShortText(*ItemCast<CShellValue>(node), text))
        return;
    // Number items have no keyword of NEW; they are named after what they hold.
    text += kind == ITEM_NUMBER ? std::wstring(L"NUMBER") : GetItemKindName(kind);
}

} // namespace qor
