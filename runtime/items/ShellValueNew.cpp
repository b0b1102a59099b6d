// NEW VALUE: a value with its timer settings and, with one of the options S, N, V or A, its
// first data.
#include <algorithm>
#include <memory>
#include <span>

#include "base/number/SimpleEval.h"
#include "base/text/KeywordTables.h"
#include "base/text/TextUtils.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ItemKind.h"
#include "runtime/items/ShellValue.h"

namespace qor {

SItemMade NewValueItem(const SItemNewCall& c)
{
    constexpr int kOn = 1;
    bool timer = false;
    int interval = kDefaultValueInterval;
    int timeout = 0;
    if (c.argc() >= 3)
        timer = GetKeywordTable(KeywordTableId::OnOff).Find(c.Arg(3)) == kOn;
    int number = 0;
    if (c.argc() >= 4 && ReadInteger(c.Arg(4), number))
        interval = number < 1 ? kDefaultValueInterval : number;
    if (c.argc() >= 5 && ReadInteger(c.Arg(5), number))
        timeout = number < 0 ? 0 : number;

    auto value = std::make_unique<CShellValue>(&c.host, timer, interval, timeout, c.Has(L"yY"));
    int type = -1;
    if (FindOptionIndex(c.optv, L"SNVAsnva", &type)) {
        // The words of the value begin with argument 6.
        const std::span<const tARGV_EX> words(c.argv);
        const int code = value->SetValue(words.subspan(std::min<std::size_t>(5, words.size())), type % 4);
        if (code != 0)
            return { nullptr, code };
    }
    return { .object = value.release(), .discard = &DeleteItemObject };
}

} // namespace qor
