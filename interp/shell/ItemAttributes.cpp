// The attribute queries of the bracket form and the one-line item descriptions, answered by
// the rows of the item kinds, and the kind names of the tilde form.
#include "interp/shell/Shell.h"
#include "runtime/items/ItemKind.h"
#include "runtime/items/ShellValue.h"
#include "runtime/items/ValueAttributes.h"

namespace qor {

namespace {

// With words the attribute query, without the description, by the row of the item's kind;
// kinds without that part of a row (number items, DCOM items, the window kinds) answer with
// the empty text.
void QueryItem(
    CShell& shell, const SIdNode& node, const std::span<const std::wstring>* words, std::wstring& text)
{
    text.clear();
    const SItemKind* row = FindItemKind(ItemKindOf(node.value));
    if (!row || !node.data)
        return;
    if (words && row->attribute)
        row->attribute(shell, text, *words, node);
    else if (!words && row->describe)
        row->describe(shell, text, node);
}

} // namespace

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
