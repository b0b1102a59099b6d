#include "runtime/display/DialogRequests.h"

#include "runtime/display/DialogItemInfo.h"
#include "runtime/display/SPDialog.h"
#include "runtime/display/ShellDialog.h"

namespace qor {

std::intptr_t ApplyDialogItems(CSPDialog& dialog, const SGuiRequest& r)
{
    const SDialogItemsWord word = UnpackDialogItems(static_cast<std::uint32_t>(r.Arg(1).i));
    const int state = r.Arg(2).Int();
    const auto* text = r.Arg(3).Pointer<const std::wstring>();
    const int direction = r.Arg(4).Int();
    const bool exchange = direction == 0 || direction == 1;
    if (word.id == kAllDialogItems)
        return exchange ? dialog.ExchangeAllItems(direction == 1) : 0;

    int result = 0;
    for (int i = word.id; i < word.id + word.count && i <= kMaxDialogItemId; ++i) {
        const int control = i + kDialogItemControlBase;
        const int label = i + kDialogLabelControlBase;
        if (!dialog.HasItem(control))
            continue;
        const bool hasLabel = dialog.HasItem(label);
        if (state > 0) {
            if (hasLabel)
                dialog.ShowItem(label, state > 1, state == 3);
            dialog.ShowItem(control, state > 1, state == 3);
        }
        if (text)
            dialog.SetItemText(hasLabel ? label : control, *text);
        if (word.mode > 0) {
            dialog.SetItemPosition(control, label, r.Arg(5).d, r.Arg(6).d, r.Arg(7).d, r.Arg(8).d);
        } else if (r.Arg(5).Int() >= 0 || r.Arg(7).Int() >= 0) {
            const auto textColor = static_cast<COLORREF>(r.Arg(6).i);
            const auto backColor = static_cast<COLORREF>(r.Arg(8).i);
            if (hasLabel)
                dialog.SetItemColors(label, r.Arg(5).Int(), textColor, r.Arg(7).Int(), backColor);
            dialog.SetItemColors(control, r.Arg(5).Int(), textColor, r.Arg(7).Int(), backColor);
        }
        if (exchange) {
            const int exchanged = dialog.ExchangeItem(control, direction == 1);
            if (result == 0)
                result = exchanged;
        }
    }
    if (word.mode == 1 || word.mode == 2)
        dialog.Relayout(word.mode == 2);
    return result;
}

} // namespace qor
