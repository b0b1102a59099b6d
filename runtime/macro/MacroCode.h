// The compiled form of a MACRO or CLASS section: a flat list of statements (index = statement
// number) and two label lists. Compiled once by the loader; read-only afterwards, so any
// shell may run it while it holds a use of it (CCodeItem::ChangeUseCount).
#pragma once

#include "base/shell/CodeItem.h"
#include "base/shell/IdList.h"
#include "base/text/TextUtils.h"
#include "runtime/macro/MacroStatement.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class CMsgString;

// Label visibilities of member labels (0 for a plain label).
inline constexpr int kLabelPublic = 1;
inline constexpr int kLabelProtected = 2;
inline constexpr int kLabelPrivate = 3;

class CMacroCode : public CCodeItem {
public:
    // An empty code; a derived CLASS holds one use of its parent while it lives.
    CMacroCode(bool isClass, CMacroCode* parent);
    ~CMacroCode() override;

    // Compiles the code lines that follow the header node up to the next line that begins with
    // "[" or the end of the list. headerWords: word 0 the type, word 1 the name, then the
    // arguments (marked text). Code-line nodes hold the line as name and its 0-based source
    // line as value. The symbol list is not used. On failure the error text has been appended
    // to the log line and the caller discards the object; warnings in warning mode are posted
    // at once as lines of their own.
    bool Compile(
        std::span<const tARGV_EX> headerWords, const SIdNode* header, CIdList* symbols, CMsgString& log);
    // The loader's warning mode (IgnoreLoaderWarnings, library files): warnings are reported
    // and the compile goes on.
    void SetWarningMode(bool on) { m_warningMode = on; }

    const wchar_t* GetTypeName() const override;
    bool IsClass() const { return m_isClass; }
    CMacroCode* GetParent() const { return m_parent; }

    int GetCount() const { return static_cast<int>(m_statements.size()); }
    // False for a number outside 0 to count - 1.
    bool GetStatement(const SMacroStatement** statement, int number) const
    {
        // Compared in bytes: the count would divide by the statement's size on every
        // statement the interpreter fetches.
        const auto bytes
            = static_cast<std::size_t>(reinterpret_cast<const char*>(std::to_address(m_statements.end()))
                - reinterpret_cast<const char*>(m_statements.data()));
        if (number < 0 || static_cast<std::size_t>(number) * sizeof(SMacroStatement) >= bytes)
            return false;
        *statement = m_statements.data() + number;
        return true;
    }
    const std::vector<SMacroStatement>& GetStatements() const { return m_statements; }

    // Statement number of a member label (name without its visibility prefix) and its
    // visibility 1-3, or -1.
    int FindLabel(std::wstring_view name, int* visibility) const;
    // Statement number of a plain label, or -1.
    int FindPlainLabel(std::wstring_view name) const;
    // "public_", "protected_" or "private_" for a member label, else "".
    const wchar_t* GetLabelVisibilityName(std::wstring_view name) const;
    // Empties list, then adds the member labels in creation order whose visibility is
    // filter + 1 (filter 3: all), with their visibility prefix when prefixed is set, skipping
    // names already in the list.
    void ListLabels(std::vector<std::wstring>& list, int filter, bool prefixed) const;

    // Registers an upper-case label at a statement number: a name that begins with a
    // visibility prefix goes without it into the member labels, any other into the plain
    // labels. False for a name already in that list or an empty member name.
    bool AddLabel(std::wstring_view name, int statement, int line);

    const CIdNameList& GetPlainLabels() const { return m_plainLabels; }
    const CIdNameList& GetMemberLabels() const { return m_memberLabels; }
    // Decoding of a label node: statement number, visibility (0 for plain labels) and the
    // 0-based source line.
    static int LabelStatement(const SIdNode& node);
    static int LabelVisibility(const SIdNode& node);
    static int LabelLine(const SIdNode& node) { return static_cast<int>(node.value); }

private:
    friend class CMacroCompiler;

    std::vector<SMacroStatement> m_statements;
    CIdNameList m_plainLabels;
    CIdNameList m_memberLabels;
    const bool m_isClass;
    CMacroCode* const m_parent;
    bool m_warningMode = false;
};

} // namespace qor
