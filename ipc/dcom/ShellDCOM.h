// The DCOM item: an automation client of one server on the session bus that a script names
// by its ProgID. A ProgID "A.B[.C]" is the bus name "A.B[.C]", the object "/A/B[/C]" and the
// interface "A.B[.C]". Scripts invoke methods with text arguments (INVOKEMETHOD) and exchange
// values through the server's two methods "SetSymbol" (name, value as a variant) and
// "GetSymbol" (name) -> value (SETDATA, GETDATA).
//
// Values on the bus: s text, d number, ad vector, aad matrix (outer index = column). Results
// are converted by their type: arrays of any numeric element type (also variants holding
// numbers) become vectors, arrays of such arrays of equal length matrices; a plain integer or
// anything else is not a value.
//
// The item and all its calls live on its shell's thread; the calls block until the server
// answers (or the bus's call time-out passes).
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "runtime/items/ShellItem.h"

namespace qor {

// Kinds of an exchanged value.
inline constexpr int DCOM_TEXT = 1;
inline constexpr int DCOM_NUMBER = 2;
inline constexpr int DCOM_VECTOR = 3;
inline constexpr int DCOM_MATRIX = 4;

// A value from the server: a text, a number, a vector (columns 0, rows elements) or a matrix
// (columns, rows), its numbers column by column.
struct SDcomValue {
    int kind = 0;
    int columns = 0;
    int rows = 0;
    std::wstring text;
    std::vector<double> numbers;
};

class CShellDCOM : public CShellItem {
public:
    // The item kind of these objects (ItemCast).
    static constexpr int kItemKind = ITEM_DCOM;

    // Finds the server (an owner of its bus name, or one the bus can start). Failures are
    // shown at once through the prompt service ("Error initializing COM library" without a
    // session bus, "Error creating ShellDCOM <ProgID>" without a server); the item exists in
    // every case, and without a server every call fails.
    CShellDCOM(CItemOwner* shell, const std::wstring& progId);
    ~CShellDCOM() override;

    // "CShellDCOM <address>, usage count <shares>".
    std::wstring Describe() const override;
    bool HasServer() const;
    const std::wstring& GetProgId() const { return m_progId; }

    // Calls the method with the texts as arguments: the first text reaches the method's last
    // parameter. Each text is converted to the type of the parameter it reaches, as the
    // server's introspection declares it (texts, numbers, integers, booleans, variants of a
    // text); a method the server does not declare gets texts. False when a text does not
    // convert or the call fails.
    bool InvokeMethod(const std::wstring& method, std::span<const std::wstring> arguments);

    // "SetSymbol" with the value; false when the call fails.
    bool SetText(const std::wstring& symbol, const std::wstring& text);
    bool SetNumber(const std::wstring& symbol, double value);
    bool SetVector(const std::wstring& symbol, const double* values, int n);
    // columns[i] holds rows values of column i.
    bool SetMatrix(const std::wstring& symbol, const double* const* columns, int columnCount, int rows);

    // "GetSymbol" and the conversion of its result; false when the call fails or the result
    // is not a value.
    bool GetData(const std::wstring& symbol, SDcomValue& value);

private:
    struct SServer;
    std::wstring m_progId;
    std::unique_ptr<SServer> m_server; // null without a server
};

// The bus name, object path and interface of a ProgID: two or more dot-separated elements of
// letters, digits, "_" and "-" (none beginning with a digit), at most 255 characters. False
// for any other text.
bool DcomAddressOf(
    const std::wstring& progId, std::string& busName, std::string& path, std::string& interfaceName);

} // namespace qor
