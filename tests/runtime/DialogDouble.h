// A stand-in for the script dialog of the graph library: it keeps the items it is given (and a
// label for an item with a text whose kind has one), answers HasItem from them, refuses what
// the dialog refuses without a window (a second item of an id, ids outside 0 to 999), and
// records every change it is asked for as a line of text.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/WideFormat.h"
#include "runtime/display/SPDialog.h"

namespace qor::test {

class CDialogDouble final : public CSPDialog {
public:
    explicit CDialogDouble(CSPDisplay* display = nullptr)
        : m_display(display)
    {
    }
    CSPDisplay* GetDisplay() const override { return m_display; }
    void SetDisplay(CSPDisplay* display) { m_display = display; }

    bool CreateItem(const SDialogItemInfo& info) override
    {
        const int control = info.m_nId + kDialogItemControlBase;
        if (info.m_nId < 0 || info.m_nId > kMaxDialogItemId || HasItem(control) || refuseCreate)
            return false;
        items.push_back(info);
        m_controls[control] = 0;
        const SDialogKindTraits* traits = GetDialogKindTraits(info.m_nKind);
        if (traits && traits->hasLabel && info.m_pszText && !info.m_pszText->empty())
            m_controls[info.m_nId + kDialogLabelControlBase] = 0;
        return true;
    }
    bool HasItem(int controlId) const override { return m_controls.count(controlId) != 0; }
    int SetItemColors(int controlId, int textFlag, COLORREF text, int backFlag, COLORREF back) override
    {
        Log(FormatW(L"colors %d %d %06X %d %06X", controlId, textFlag, text, backFlag, back));
        return 0;
    }
    void SetItemText(int controlId, const std::wstring& text) override
    {
        Log(FormatW(L"text %d %s", controlId, text.c_str()));
    }
    void ShowItem(int controlId, bool show, bool enable) override
    {
        Log(FormatW(L"show %d %d %d", controlId, show ? 1 : 0, enable ? 1 : 0));
    }
    int ExchangeItem(int controlId, bool put) override
    {
        Log(FormatW(L"exchange %d %d", controlId, put ? 1 : 0));
        const auto found = exchangeResults.find(controlId);
        return found == exchangeResults.end() ? 0 : found->second;
    }
    int ExchangeAllItems(bool put) override
    {
        Log(FormatW(L"exchange all %d", put ? 1 : 0));
        return exchangeAllResult;
    }
    void SetItemPosition(
        int controlId, int labelId, double top, double left, double width, double height) override
    {
        Log(FormatW(L"position %d %d %g %g %g %g", controlId, labelId, top, left, width, height));
    }
    void Relayout(bool visibleOnly) override { Log(FormatW(L"relayout %d", visibleOnly ? 1 : 0)); }
    bool SetWindowTitle(std::wstring title) override
    {
        Log(L"title " + title);
        return true;
    }

    // Written by the display's thread while a request is handled; read once it is answered.
    std::vector<SDialogItemInfo> items;
    std::vector<std::wstring> calls;
    std::map<int, int> exchangeResults;
    int exchangeAllResult = 0;
    bool refuseCreate = false;

private:
    void Log(std::wstring line) { calls.push_back(std::move(line)); }

    CSPDisplay* m_display;
    std::map<int, int> m_controls;
};

} // namespace qor::test
