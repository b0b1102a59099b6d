// Items of list and combo boxes from variables and tables.
#include "zelgraph/dialog/controls/ListSource.h"

#include "base/text/TextUtils.h"
#include "runtime/items/ShellTable.h"
#include "zelgraph/dialog/controls/SPCtrl.h"
#include "zelgraph/display/GuiItemLock.h"

namespace qor {

std::vector<std::wstring> ListWords(const std::wstring& text)
{
    std::vector<tARGV_EX> words;
    SplitArguments(text, words);
    std::vector<std::wstring> items;
    items.reserve(words.size());
    for (tARGV_EX& word : words)
        items.push_back(std::move(word.text));
    return items;
}

namespace {

// The addressable entries' indices in order.
std::vector<int> AddressableEntries(const CShellTable& table)
{
    std::vector<int> entries;
    entries.reserve(static_cast<std::size_t>(table.GetNumEntries()));
    for (int entry = -1; table.NextEntry(entry);)
        entries.push_back(entry);
    return entries;
}

} // namespace

namespace {

// Runs use on the table of that name while the GUI holds its lock; the share keeps the
// table alive should the shell delete it meanwhile.
template <class Use> ETableRead WithLockedTable(CCtrlHost& host, const std::wstring& name, Use&& use)
{
    const CItemRef ref = host.FindShellItem(name, ITEM_TABLE);
    auto* table = static_cast<CShellTable*>(ref.Get());
    if (!table)
        return ETableRead::Missing;
    const CGuiItemLock lock(table);
    if (!lock)
        return ETableRead::Locked;
    use(*table);
    return ETableRead::Read;
}

} // namespace

ETableRead ReadTableLines(
    CCtrlHost& host, const std::wstring& name, std::vector<std::wstring>& lines, std::vector<bool>* tags)
{
    return WithLockedTable(host, name, [&](CShellTable& table) {
        const std::vector<int> entries = AddressableEntries(table);
        lines.assign(entries.size(), std::wstring());
        if (tags)
            tags->assign(entries.size(), false);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            table.FormatEntry(entries[i], lines[i]);
            if (tags)
                (*tags)[i] = table.IsTagged(entries[i]);
        }
    });
}

ETableRead WriteTableTags(CCtrlHost& host, const std::wstring& name, const std::vector<bool>& selected)
{
    return WithLockedTable(host, name, [&](CShellTable& table) {
        // The entries are listed first: untagging one changes what a ranged table addresses.
        const std::vector<int> entries = AddressableEntries(table);
        for (std::size_t i = 0; i < entries.size(); ++i)
            table.SetTag(entries[i], i < selected.size() && selected[i] ? 1 : 0);
    });
}

} // namespace qor
