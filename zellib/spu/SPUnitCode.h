// The code item of an SPU section: the definition from which running SPUs are built.
//
// Until the SPU definition compiler is linked in, Build keeps the section's header words and
// lines and compiles nothing, so that sources holding SPU sections load and can be listed,
// replaced and unloaded like any other section; such a definition reports IsCompiled() false.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "zellib/base/TextUtils.h"
#include "zellib/core/CodeItem.h"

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
    // the section's lines (name = line, value = 0-based source line). On failure the error
    // text has been appended to the log line.
    virtual bool Build(
        std::span<const tARGV_EX> headerWords, const SIdNode* header, CIdList* symbols, CMsgString& log);

    const wchar_t* GetTypeName() const override { return L"SPU"; }

    // Whether the definition has been compiled into atoms and connections.
    bool IsCompiled() const { return false; }

    struct SLine {
        int line; // 0-based source line
        std::wstring text;
    };
    const std::vector<tARGV_EX>& GetHeaderWords() const { return m_headerWords; }
    const std::vector<SLine>& GetLines() const { return m_lines; }

private:
    std::vector<tARGV_EX> m_headerWords;
    std::vector<SLine> m_lines;
};

} // namespace qor
