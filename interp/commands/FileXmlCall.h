// What the handlers of the XML sub-commands of FILE items share: the call with its words and
// options, and a guard that puts the document back when a sub-command fails.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/codes/ErrorCodes.h"
#include "base/text/TextUtils.h"
#include "interp/shell/Shell.h"
#include "runtime/items/ExtMarkup.h"
#include "runtime/items/ShellFile.h"
#include "runtime/items/ShellTable.h"

namespace qor {

struct SXmlCall {
    CShell& shell;
    std::span<const tARGV_EX> words;
    std::span<const tARGV_EX> options;
    CShellFile& file;

    int Operands() const { return words.size() > 2 ? static_cast<int>(words.size()) - 2 : 0; }
    // Operand k (from 1); empty when missing.
    const std::wstring& Operand(int k) const
    {
        static const std::wstring kNone;
        const auto index = static_cast<std::size_t>(k + 1);
        return k >= 1 && index < words.size() ? words[index].text : kNone;
    }
    // Operands from k on.
    std::vector<std::wstring> OperandsFrom(int k) const
    {
        std::vector<std::wstring> list;
        for (int i = k; i <= Operands(); ++i)
            list.push_back(Operand(i));
        return list;
    }
    // The option letter in either case.
    bool Has(wchar_t letter) const
    {
        const wchar_t both[]
            = { static_cast<wchar_t>(std::towlower(letter)), static_cast<wchar_t>(std::towupper(letter)) };
        return HasOption(options, std::wstring_view(both, 2));
    }
    const tARGV_EX* Option(wchar_t letter) const
    {
        const wchar_t both[]
            = { static_cast<wchar_t>(std::towlower(letter)), static_cast<wchar_t>(std::towupper(letter)) };
        return FindOption(options, std::wstring_view(both, 2));
    }
    bool Soft() const { return HasOption(options, L"sS?"); }
    int SoftCode(int code) const { return Soft() ? code | kWarningBit : code; }
    CShellTable* Table(const std::wstring& name) const { return FindItem<CShellTable>(shell, name); }
    CShellFile* XmlItem(const std::wstring& name) const
    {
        auto* item = FindItem<CShellFile>(shell, name);
        return item && item->IsKind(CShellFile::KIND_XML) && item->GetDocument() ? item : nullptr;
    }
    CExtMarkup& Doc() const { return *file.GetDocument(); }
};

// Saves the document state; puts it back at the end of the scope unless kept.
class CXmlStateGuard {
public:
    explicit CXmlStateGuard(CShellFile& file)
        : m_file(file)
        , m_copy(file.XMLSaveState())
    {
    }
    ~CXmlStateGuard()
    {
        if (m_copy)
            m_file.XMLRestoreState(std::move(m_copy), true);
    }
    CXmlStateGuard(const CXmlStateGuard&) = delete;
    CXmlStateGuard& operator=(const CXmlStateGuard&) = delete;
    // code 0 keeps the changes; any other puts the document back. Returns code.
    int Finish(int code)
    {
        if (code == 0)
            m_copy.reset();
        return code;
    }

private:
    CShellFile& m_file;
    std::unique_ptr<CExtMarkupUndoMark> m_copy;
};

// Handlers of the table-related sub-commands (FileXmlTables.cpp).
int XmlAddTable(SXmlCall& c);
int XmlSetAttributeTable(SXmlCall& c, CShellTable& table);
int XmlDeleteElementTable(SXmlCall& c);
int XmlSetData(SXmlCall& c);
int XmlGetData(SXmlCall& c);
int XmlValidate(SXmlCall& c);
int XmlExtractTable(SXmlCall& c);

} // namespace qor
