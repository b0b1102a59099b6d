// A dialog as the control tests need it: shell variables in a map, the control events it got.
#pragma once

#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zelgraph/dialog/controls/SPCtrl.h"

namespace qor::test {

struct SControlEvent {
    std::uint32_t message = 0;
    long data = 0;
    std::wstring text;
    bool operator==(const SControlEvent&) const = default;
};

class CFakeCtrlHost final : public CCtrlHost {
public:
    bool GetShellVariable(const std::wstring& name, std::wstring& value) override
    {
        auto it = variables.find(name);
        if (it == variables.end())
            return false;
        value = it->second;
        return true;
    }
    int SetShellVariable(const std::wstring& name, const std::wstring& value) override
    {
        variables[name] = value;
        return 0;
    }
    void OnControlEvent(std::uint32_t shellMessage, long data, std::unique_ptr<std::wstring> text) override
    {
        events.push_back({ shellMessage, data, text ? *text : std::wstring() });
    }
    CItemRef FindShellItem(const std::wstring& name, int kind) override
    {
        auto it = items.find(name);
        return it == items.end() ? CItemRef() : CItemRef(ShellItemCast(it->second, kind));
    }

    std::map<std::wstring, std::wstring> variables;
    std::vector<SControlEvent> events;
    // The shell's items by name (not owned).
    std::map<std::wstring, CItemObject*> items;
};

// Names a control's widget with its control id, as the dialog does, and returns it.
template <class TControl> TControl* WithId(TControl* control, int id)
{
    control->GetWnd()->setObjectName(QString::number(id));
    return control;
}

} // namespace qor::test
