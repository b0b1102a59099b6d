// The SPU kind's row: NEW SPU makes a unit of a loaded SPU definition and connects its inputs.
#include <memory>
#include <span>
#include <string>

#include "base/codes/ErrorCodes.h"
#include "base/text/KeywordTables.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ItemKindRows.h"
#include "runtime/items/SpuAttributes.h"
#include "runtime/items/SpuHelp.h"
#include "runtime/items/SpuItem.h"
#include "runtime/spu/SPUnit.h"

namespace qor {

namespace {

// Argument 3 names the definition, the words after it connect the inputs; option N makes the
// unit without a thread.
SItemMade NewSpu(const SItemNewCall& c)
{
    if (c.argc() < 4)
        return { nullptr, kTooFewArguments };
    const std::span<const tARGV_EX> words(c.argv);
    int code = 0;
    std::unique_ptr<CSPUnit> unit
        = c.host.MakeSpuUnit(c.Arg(3), c.itemName, words.subspan(3), c.Has(L"nN"), code);
    if (!unit)
        return { nullptr, code };
    return { .object = unit.release(), .discard = &DeleteItemObject };
}

void SpuAttribute(
    CItemHost& host, std::wstring& text, std::span<const std::wstring> words, const SIdNode& node)
{
    GetSpuAttribute(host, text, &words, *ItemCast<CSPUnit>(&node));
}

void DescribeSpu(CItemHost& host, std::wstring& text, const SIdNode& node)
{
    GetSpuAttribute(host, text, nullptr, *ItemCast<CSPUnit>(&node));
}

} // namespace

SItemKind SpuItemKind()
{
    return {
        .kind = ITEM_SPU,
        .keyword = L"SPU",
        .namePrefix = L"S",
        .flags = kItemOwned,
        .commands = KeywordTableId::SpuCommands,
        .attributes = KeywordTableId::SpuAttributes,
        .help = L"Runs an SPU item: starts its run, stops it, or ends its thread.",
        .commandHelp = SpuCommandHelp(),
        .attributeHelp = SpuAttributeHelp(),
        .newHelp = kSpuNewHelp,
        .make = &NewSpu,
        .newOptions = L"iIusgndUSGND",
        .attribute = &SpuAttribute,
        .describe = &DescribeSpu,
        .release = &ReleaseSpuItem,
    };
}

} // namespace qor
