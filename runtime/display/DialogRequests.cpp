/*
 * Unpacks the item word of a request and walks its id range, turning each id into a control number
 * and a label number by adding a base, and passing over ids whose control does not exist.
 */
#include "runtime/display/DialogRequests.h"

#include "runtime/display/DialogItemInfo.h"
#include "runtime/display/DisplayRequestTypes.h"
#include "runtime/display/SPDialog.h"
#include "runtime/display/ShellDialog.h"

namespace qor {

int ApplyDialogItems(CSPDialog& dialog, const SDisplaySetDialogItems& r)
{
    const SDialogItemsWord word = UnpackDialogItems(r.items);
    const int state = r.state;
    const std::wstring* text = r.text;
    const int direction = r.direction;
    const bool exchange = direction == 0 || direction == 1;
    if (word.id == kAllDialogItems)
        return exchange ? dialog.ExchangeAllItems(direction == 1) : 0;

    int result = 0;
    // Id 998 with count 5 handles 998 and 999 and then stops.
    for (int i = word.id; i < word.id + word.count && i <= kMaxDialogItemId; ++i) {
        const int control = i + kDialogItemControlBase;
        const int label = i + kDialogLabelControlBase;
        if (!dialog.HasItem(control))
            continue;
        const bool hasLabel = dialog.HasItem(label);
        // State 1 passes false and false, 2 passes true and false, 3 passes true and true; 0 or
        // less skips the calls.
        if (state > 0) {
            if (hasLabel)
                dialog.ShowItem(label, state > 1, state == 3);
            dialog.ShowItem(control, state > 1, state == 3);
        }
        if (text)
            dialog.SetItemText(hasLabel ? label : control, *text);
        if (word.mode > 0) {
            // Placement excludes colours: with a mode above 0 the colour flags are not looked at.
            dialog.SetItemPosition(control, label, r.top, r.left, r.width, r.height);
        } else if (r.textColorFlag >= 0 || r.backColorFlag >= 0) {
            if (hasLabel)
                dialog.SetItemColors(label, r.textColorFlag, r.textColor, r.backColorFlag, r.backColor);
            dialog.SetItemColors(control, r.textColorFlag, r.textColor, r.backColorFlag, r.backColor);
        }
        if (exchange) {
            const int exchanged = dialog.ExchangeItem(control, direction == 1);
            if (result == 0)
                result = exchanged;
        }
    }
    // Runs once, after the whole range is placed; mode 3 places items without a relayout.
    if (word.mode == 1 || word.mode == 2)
        dialog.Relayout(word.mode == 2);
    return result;
}

} // namespace qor
