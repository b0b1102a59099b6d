/*
 * Keeps the list of loaded source files, the code sections each file owns, and the rules for which
 * caller may reach a section. SetCodeSourceFile ties a section to a file from both sides; from
 * then on the file deletes it, either section by section through Unload or in its destructor. The
 * macro and spu lists passed in only refer to sections, so RemoveUnusedSections takes an entry out
 * there before it deletes the code, while the destructor leaves those lists alone. Use counts
 * steer the order, because a parent class stays in use until its derived classes are gone.
 */
#include "runtime/macro/SourceFile.h"

#include <atomic>

#include "base/text/MsgString.h"
#include "platform/WideFormat.h"
#include "runtime/macro/MacroCode.h"
#include "runtime/macro/SourceText.h"

namespace qor {

namespace {

// Atomic, so it can be read and set from different threads without a lock.
std::atomic<bool> g_systemLibraryProtection { false };

CCodeItem* CodeOf(const SIdNode* node)
{
    return static_cast<CCodeItem*>(node->data);
}

// Null for code that is no macro as well as for a macro that is no class.
const CMacroCode* AsClass(const CCodeItem* code)
{
    const auto* macro = dynamic_cast<const CMacroCode*>(code);
    return macro && macro->IsClass() ? macro : nullptr;
}

// Callers named for the styles that admit them besides code outside any macro.
bool CallerNamed(
    const CCodeItem* caller, const CIdList& macros, std::initializer_list<std::wstring_view> names)
{
    // Looked up by address, then compared by name: a caller that is not in the macro list is
    // refused whatever it is called.
    const SIdNode* node = macros.FindByData(caller);
    if (!node)
        return false;
    for (const std::wstring_view name : names)
        if (EqualIdNames(node->Name(), name))
            return true;
    return false;
}

// Indexed by the value of CodeStyle, so the order must match the enumerators.
constexpr const wchar_t* kStyleNames[] = { L"global", L"local", L"main", L"msgHandler", L"shell" };

} // namespace

CSourceFile::CSourceFile(std::wstring name, CShell* shell, std::wstring fullPath)
    : m_name(std::move(name))
    , m_fullPath(std::move(fullPath))
    , m_shell(shell)
{
}

CSourceFile::~CSourceFile()
{
    // Sections that nothing uses first, so that a derived class releases its parent before
    // the parent goes; whatever is left goes last loaded first.
    for (bool progress = true; progress && !m_codeItems.IsEmpty();) {
        progress = false;
        for (SIdNode* node = m_codeItems.GetHead(); node;) {
            SIdNode* next = node->next;
            if (CodeOf(node)->GetUseCount() <= 0) {
                std::unique_ptr<CCodeItem> code(static_cast<CCodeItem*>(m_codeItems.Remove(node)));
                progress = true;
            }
            node = next;
        }
    }
    while (SIdNode* node = m_codeItems.GetTail())
        std::unique_ptr<CCodeItem> code(static_cast<CCodeItem*>(m_codeItems.Remove(node)));
}

void CSourceFile::Attach(CCodeItem* code)
{
    if (code && !m_codeItems.FindByData(code))
        m_codeItems.Add(nullptr, code, 0);
}

// Gives up ownership without deleting; the caller has to see to the section afterwards.
bool CSourceFile::Detach(CCodeItem* code)
{
    SIdNode* node = code ? m_codeItems.FindByData(code) : nullptr;
    if (!node)
        return false;
    m_codeItems.Remove(node);
    return true;
}

// Uses of a class by derived classes in this same file don't count, as they would go along with
// it. A class with 2 uses and 2 such children is unused; with 3 uses, something else holds it and
// the file is in use.
bool CSourceFile::IsUnused() const
{
    for (const SIdNode* node = m_codeItems.GetHead(); node; node = node->next) {
        const CCodeItem* code = CodeOf(node);
        const int uses = code->GetUseCount();
        if (uses <= 0)
            continue;
        const CMacroCode* parent = AsClass(code);
        if (!parent)
            return false;
        int derived = 0;
        for (const SIdNode* other = m_codeItems.GetHead(); other; other = other->next) {
            const CMacroCode* child = AsClass(CodeOf(other));
            if (child && child->GetParent() == parent)
                ++derived;
        }
        if (uses > derived)
            return false;
    }
    return true;
}

int CSourceFile::RemoveUnusedSections(CIdList& macros, CIdList& spus)
{
    int removed = 0;
    for (SIdNode* node = m_codeItems.GetHead(); node;) {
        // Fetched first, because the node is gone once the section is removed.
        SIdNode* next = node->next;
        CCodeItem* code = CodeOf(node);
        if (code->GetUseCount() == 0) {
            if (SIdNode* entry = macros.FindByData(code))
                macros.Remove(entry);
            else if (SIdNode* spuEntry = spus.FindByData(code))
                spus.Remove(spuEntry);
            std::unique_ptr<CCodeItem> owned(static_cast<CCodeItem*>(m_codeItems.Remove(node)));
            ++removed;
        }
        node = next;
    }
    return removed;
}

// Needs several trials when classes depend on each other: with a base listed before its derived
// class, trial 1 removes the derived one and trial 2 the base. A trial that removes nothing ends
// in failure, and what earlier trials removed stays removed.
bool CSourceFile::Unload(CIdList& macros, CIdList& spus, CMsgString& log)
{
    for (int trial = 1; !m_codeItems.IsEmpty(); ++trial) {
        PostLogLine(log, FormatW(L"Unload sourcefile %s. Trial #%d", m_name.c_str(), trial));
        const int removed = RemoveUnusedSections(macros, spus);
        if (removed == 0) {
            PostLogLine(log, FormatW(L"  %d remaining code objects - failed!", GetCodeCount()));
            return false;
        }
        PostLogLine(log,
            FormatW(L"  %d code objects removed - %s", removed,
                m_codeItems.IsEmpty() ? L"finished" : L"try again"));
    }
    return true;
}

// With a null file the section is taken from its old file and belongs to none. Setting the same
// file again changes nothing, since Attach skips a section it already has.
void SetCodeSourceFile(CCodeItem* code, CSourceFile* file)
{
    if (!code)
        return;
    if (CSourceFile* old = code->GetSourceFile(); old && old != file)
        old->Detach(code);
    code->SetSourceFile(file);
    if (file)
        file->Attach(code);
}

// ---------------------------------------------------------------------------------------
// CSourceFileList

CSourceFileList::~CSourceFileList()
{
    while (SIdNode* node = m_files.GetTail())
        std::unique_ptr<CSourceFile> file(static_cast<CSourceFile*>(m_files.Remove(node)));
}

CSourceFile* CSourceFileList::Add(std::unique_ptr<CSourceFile> file)
{
    if (!file)
        return nullptr;
    // Code without a file name is listed as table code is.
    const wchar_t* key = file->GetName().empty() ? L"*" : file->GetName().c_str();
    // On failure the file is still held by the unique_ptr and is deleted on return.
    if (!m_files.Add(key, file.get(), 0))
        return nullptr;
    return file.release();
}

CSourceFile* CSourceFileList::Find(std::wstring_view name)
{
    SIdNode* node = m_files.Find(name);
    return node ? static_cast<CSourceFile*>(node->data) : nullptr;
}

// Deletes the file and with it the sections it still owns; a file not in the list is left
// untouched.
void CSourceFileList::Discard(CSourceFile* file)
{
    if (SIdNode* node = file ? m_files.FindByData(file) : nullptr)
        std::unique_ptr<CSourceFile> owned(static_cast<CSourceFile*>(m_files.Remove(node)));
}

CSourceFileList& SourceFileList()
{
    static CSourceFileList list;
    return list;
}

bool GetSystemLibraryProtection()
{
    return g_systemLibraryProtection.load();
}

void SetSystemLibraryProtection(bool on)
{
    g_systemLibraryProtection.store(on);
}

// Reaches the files listed at the time of the call; one added later is not marked by it.
void MarkSystemLibraryFiles()
{
    for (const SIdNode* node = SourceFileList().GetFiles().GetHead(); node; node = node->next)
        static_cast<CSourceFile*>(node->data)->SetSystemLibrary(true);
}

// ---------------------------------------------------------------------------------------
// Styles and access

const wchar_t* GetStyleName(CodeStyle style)
{
    const int index = static_cast<int>(style);
    if (index < 0 || index >= static_cast<int>(std::size(kStyleNames)))
        return L"";
    return kStyleNames[index];
}

bool IsAccessibleFrom(const CCodeItem& code, const CCodeItem* caller, const CIdList& macros)
{
    switch (code.GetStyle()) {
    case CodeStyle::Global:
        return true;
    case CodeStyle::Local:
        // Compares file pointers, so two sections that both have no file count as being in the
        // same one.
        return !caller || caller->GetSourceFile() == code.GetSourceFile();
    case CodeStyle::Main:
        return !caller || CallerNamed(caller, macros, { L"APPMAIN" });
    case CodeStyle::MsgHandler:
        return !caller || CallerNamed(caller, macros, { L"GETMESSAGE", L"DISPATCHMSG" });
    case CodeStyle::Shell:
        return !caller;
    }
    return false;
}

} // namespace qor
