// The document-type model of an XML item: element types with a base type, required and
// forbidden ancestor types, allowed children with occurrence limits and typed attributes
// with defaults and display modes. Scripts build it line by line and close it; from then on
// it is active and never changes. The checks that need the document live in CShellFile.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct XMLDT_Element;

struct XMLDT_Attribute {
    enum { TYPE_ANY = 0, TYPE_INTEGER = 1, TYPE_NUMBER = 2, TYPE_STRING = 3, TYPE_VALUELIST = 4 };
    enum { FLAG_REQUIRED = 4 };
    std::wstring name;
    std::wstring defaultValue;
    int flags = 0;
    int type = TYPE_ANY;
    bool lower = false; // minimum set; strings: compared case-sensitively
    double minimum = 0;
    bool upper = false; // maximum set; strings: unique among the siblings
    double maximum = 0;
    std::vector<std::wstring> values;

    bool IsRequired() const { return (flags & FLAG_REQUIRED) != 0; }
    // The value checks that need no document (the uniqueness of strings is CShellFile's).
    bool ValidateValue(std::wstring_view value) const;
    void ToText(std::wstring& text) const;
};

struct XMLDT_Child {
    XMLDT_Element* type = nullptr;
    int minimum = 0;
    int maximum = -1;
    int reserved = 0;
};

struct XMLDT_Element {
    enum { FLAG_DISPLAY = 8, FLAG_SHOW_TAG = 16, FLAG_RESOLVED = 0x1000 };
    std::wstring name;
    XMLDT_Element* base = nullptr;
    XMLDT_Element* requiredAncestor = nullptr;
    XMLDT_Element* forbiddenAncestor = nullptr;
    std::wstring text;
    int flags = 0;
    std::vector<std::unique_ptr<XMLDT_Child>> children;
    std::vector<std::unique_ptr<XMLDT_Attribute>> attributes;

    void InheritFrom();
    // This type or one of its base types is type.
    bool DerivesFrom(const XMLDT_Element* type) const;
    const XMLDT_Attribute* FindAttribute(std::wstring_view attribute) const;
};

class CXmlDocType {
public:
    // One model line; false for any error and for every line once the model is active.
    bool AddLine(std::span<const std::wstring> words);
    bool IsActive() const { return m_active; }
    std::wstring RootName() const { return m_root ? m_root->name : std::wstring(); }
    XMLDT_Element* Find(std::wstring_view name) const;
    // The element tag's type is, or derives from, the type named typeName.
    bool IsOfType(std::wstring_view tag, std::wstring_view typeName) const;
    // The queries of the item attributes ("!XDTNAME" and so on); false for none.
    bool Describe(
        std::span<const std::wstring> words, std::wstring_view currentTag, std::wstring& text) const;
    // The last validation report line.
    std::wstring lastReport;

private:
    XMLDT_Element* FindOrCreate(const std::wstring& name);
    bool AddElementLine(std::span<const std::wstring> words);
    bool AddChildLine(std::span<const std::wstring> words);
    bool AddAttributeLine(std::span<const std::wstring> words);
    bool Close();

    std::vector<std::unique_ptr<XMLDT_Element>> m_types;
    XMLDT_Element* m_root = nullptr;
    XMLDT_Element* m_current = nullptr;
    std::wstring m_name;
    bool m_active = false;
};

} // namespace qor
