// The base of compiled sections of script source (MACRO and CLASS sections, SPU definitions).
// The environment's code lists hold them by name; the loader registers them and the source
// file that a section came from owns it.
#pragma once

#include <atomic>

namespace qor {

class CSourceFile;

// Where a section may be called from, as its header's style says.
enum class CodeStyle : int { Global = 0, Local = 1, Main = 2, MsgHandler = 3, Shell = 4 };

class CCodeItem {
public:
    CCodeItem() = default;
    virtual ~CCodeItem() = default;
    CCodeItem(const CCodeItem&) = delete;
    CCodeItem& operator=(const CCodeItem&) = delete;

    // The section type as the listings name it.
    virtual const wchar_t* GetTypeName() const { return L"'type'"; }

    CSourceFile* GetSourceFile() const { return m_sourceFile; }
    void SetSourceFile(CSourceFile* file) { m_sourceFile = file; }
    // 0-based line of the section header; -1 until compiled.
    int GetFirstLine() const { return m_firstLine; }
    void SetFirstLine(int line) { m_firstLine = line; }
    CodeStyle GetStyle() const { return m_style; }
    void SetStyle(CodeStyle style) { m_style = style; }

    // Running frames, instances and derived classes that use the section; a section in use is
    // never replaced or unloaded. Changed from any shell thread.
    int GetUseCount() const { return m_useCount.load(); }
    int ChangeUseCount(int delta) { return m_useCount.fetch_add(delta) + delta; }

private:
    CSourceFile* m_sourceFile = nullptr;
    int m_firstLine = -1;
    std::atomic<int> m_useCount { 0 };
    CodeStyle m_style = CodeStyle::Global;
};

} // namespace qor
