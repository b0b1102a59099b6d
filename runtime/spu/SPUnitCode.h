// The code item of an SPU section: a checked, parsed SPU definition from which NEW SPU builds
// instances. The head names the definition's inputs (with optional defaults) and, after the
// keyword OUT, its outputs (with optional sources); the body declares local elements (atoms
// or other definitions, "name = TYPE") and wires them ("name a b c" in the ordered style,
// "name IN1=a IN2=b" in the named style). Only wired elements (circuit elements) are built,
// in wiring order.
//
// Symbols are numbered from 1: the inputs, then the outputs, then the local elements. Circuit
// elements are numbered from 1 in wiring order. Names compare without regard to case.
//
// Threads: built by the loader under the environment's lock and read only afterwards.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/shell/CodeItem.h"
#include "base/text/TextUtils.h"

namespace qor {

class CIdList;
class CMsgString;
struct SIdNode;

class CSPUnitCode : public CCodeItem {
public:
    CSPUnitCode() = default;
    ~CSPUnitCode() override = default;

    // headerWords: word 0 the type, word 1 the name, then the inputs and outputs; header: the
    // header's code-line node, whose successors up to the next line beginning with "[" are
    // the section's lines (name = line, value = 0-based source line). On failure one error
    // text has been appended to the log line and nothing of the definition stays usable.
    virtual bool Build(
        std::span<const tARGV_EX> headerWords, const SIdNode* header, CIdList* symbols, CMsgString& log);

    const wchar_t* GetTypeName() const override { return L"SPU"; }

    // Symbol i's name (name set) or value text; null outside the symbols. The value of an
    // output is its source's element name.
    const wchar_t* GetSymbol(int i, bool name) const;
    // Input i's name or default text (null when none).
    const wchar_t* GetInputName(int i, bool name) const;
    // Output i's name or source element.
    const wchar_t* GetOutputName(int i, bool name) const;
    // Output i's source: the element and the element's output; false outside the outputs.
    bool GetOutputSource(int i, std::wstring_view& element, std::wstring_view& output) const;
    // Local element i's name or type.
    const wchar_t* GetElementType(int i, bool name) const;
    // The 1-based position within [first, last] of the first symbol of that name, else 0.
    int FindSymbol(std::wstring_view name, int first, int last) const;
    int FindInput(std::wstring_view name) const;
    int FindOutput(std::wstring_view name) const;
    int FindElement(std::wstring_view name) const;

    int GetInputCount() const { return m_nInputs; }
    int GetOutputCount() const { return m_nOutputs; }
    // Circuit elements, in wiring order (1-based).
    int GetElementCount() const { return static_cast<int>(m_elements.size()); }
    const wchar_t* GetElementName(int i) const;
    // The connection texts as a list of zero-terminated texts ended by an empty text (named
    // style: input name and source in turn); null for an element wired without connections.
    const wchar_t* GetElementConnections(int i) const;
    bool IsNamedConnection(int i) const;

private:
    struct SSymbol {
        std::wstring name;
        std::optional<std::wstring> value;
        // Outputs: where the element name ends in value (the output name follows the NUL).
        std::size_t split = std::wstring::npos;
    };
    struct SElement {
        std::wstring name;
        std::optional<std::wstring> connections;
        bool named = false;
    };

    // Each returns the error text, empty on success.
    std::wstring ParseHead(std::span<const tARGV_EX> words);
    std::wstring ParseLine(const std::wstring& line);
    std::wstring ParseAssignment(const std::wstring& name, const std::wstring& value);
    std::wstring ParseWiring(const std::wstring& line);
    std::wstring CheckOutputs();
    const SSymbol* Symbol(int i) const;
    int FirstElementSymbol() const { return m_nInputs + m_nOutputs + 1; }

    std::vector<SSymbol> m_symbols;
    std::vector<SElement> m_elements;
    int m_nInputs = 0;
    int m_nOutputs = 0;
};

} // namespace qor
