// The cursor of an XML item: reading the current element, navigation, named positions,
// internal references, the document state and the consistency check.
#include <memory>

#include "base/codes/BugLog.h"
#include "platform/WideFormat.h"
#include "runtime/items/ExtMarkup.h"
#include "runtime/items/ShellFile.h"
#include "runtime/items/XmlDocType.h"

namespace qor {

namespace {

// Navigation kinds to node types; 0 selects any node.
int NodeTypeOfKind(int kind)
{
    struct SKind {
        int kind;
        int type;
    };
    static constexpr SKind kKinds[] = { { 1, CMarkup::MNT_ELEMENT }, { 2, CMarkup::MNT_COMMENT },
        { 4, CMarkup::MNT_PROCESSING_INSTRUCTION }, { 8, CMarkup::MNT_DOCUMENT_TYPE } };
    // A kind that equals no row gives 0. That includes a sum such as 3, because kinds are compared
    // whole and not as bits.
    for (const SKind& k : kKinds)
        if (k.kind == kind)
            return k.type;
    return 0;
}

} // namespace

void CShellFile::ReportBug(const std::wstring& message)
{
    // Without an owner the name stays empty and the report is still written, so an item whose
    // shell is gone can be logged too.
    CItemOwner* owner = GetOwner();
    const std::wstring name = owner ? owner->GetItemName(this) : std::wstring();
    WriteBugLog(BugLogSource {},
        FormatW(L"File Item ID: %ls %ls %ls\n", name.c_str(), Describe().c_str(), message.c_str()),
        UserBugLogPath());
}

// Reports to the bug log and returns nothing, so a caller carries on whatever is found. Callers
// are expected to hold the item lock, because the cursor belongs to the document and every user of
// the item moves the same one.
void CShellFile::XMLBugSearch(const wchar_t* operation)
{
    if (GetLockCount() <= 0)
        ReportBug(FormatW(
            L"XMLBugSearch: The XML file is currently unlocked, but is about to be changed (m_lockCount: "
            L"%d in function %ls",
            GetLockCount(), operation));
    // An empty document passes. Otherwise the first character alone is tested, so a leading blank
    // is reported as well.
    const std::wstring& doc = m_document->GetDoc();
    if (!doc.empty() && doc.front() != L'<')
        ReportBug(FormatW(L"XMLBugSearch: The XML document is illformed - starting with the character %ls",
            std::wstring(1, doc.front()).c_str()));
}

// ---- reading -----------------------------------------------------------------------------------

std::wstring CShellFile::XMLGetTag() const
{
    return m_document->GetTagName();
}

std::wstring CShellFile::XMLGetAttribute(std::wstring_view name) const
{
    return m_document->GetAttrib(name);
}

std::wstring CShellFile::XMLGetAttributeName(int n) const
{
    return m_document->GetAttribName(n);
}

int CShellFile::XMLCountAttributes() const
{
    // Probes the indexes from 0 until a name comes back empty: with two attributes, 0 and 1 have
    // names, 2 is empty, and the result is 2.
    int n = 0;
    while (!m_document->GetAttribName(n).empty())
        ++n;
    return n;
}

std::wstring CShellFile::XMLGetData() const
{
    return m_document->GetData();
}

std::wstring CShellFile::XMLGetSubDoc() const
{
    return m_document->GetSubDoc(m_document->GetPos().current);
}

std::wstring CShellFile::XMLGetDocText() const
{
    return m_document->GetDoc();
}

std::wstring CShellFile::XMLGetNodeType() const
{
    struct SName {
        int type;
        const wchar_t* name;
    };
    static constexpr SName kNames[]
        = { { CMarkup::MNT_ELEMENT, L"ELEMENT" }, { CMarkup::MNT_PROCESSING_INSTRUCTION, L"PROC" },
              { CMarkup::MNT_COMMENT, L"COMMENT" }, { CMarkup::MNT_DOCUMENT_TYPE, L"DOCTYPE" } };
    // A node type of 0 with a current element still counts as ELEMENT. With no current element it
    // stays 0, matches no row and gives an empty text.
    int type = m_document->GetNodeType();
    if (!type && m_document->GetPos().current)
        type = CMarkup::MNT_ELEMENT;
    for (const SName& n : kNames)
        if (n.type == type)
            return n.name;
    return {};
}

std::wstring CShellFile::XMLGetParent() const
{
    return m_document->TagOf(m_document->GetPos().parent);
}

std::wstring CShellFile::XMLGetParentPath() const
{
    std::wstring path;
    // Climbs from the parent and puts each tag in front, so the order ends up top down: for a
    // current c inside /a/b the steps are "/b", then "/a/b". The current element is not part of
    // the path, and at the top level the result is empty.
    for (int e = m_document->GetPos().parent; e; e = m_document->ParentOf(e))
        path = L"/" + m_document->TagOf(e) + path;
    return path;
}

std::wstring CShellFile::XMLGetRoot() const
{
    return m_document->TagOf(m_document->FirstChild(0));
}

int CShellFile::XMLCountChildren() const
{
    const int current = m_document->GetPos().current;
    // Element 0 stands for the document level, so passing it on would count the top-level elements
    // instead of giving 0 for "nothing current".
    return current ? m_document->CountChildren(current) : 0;
}

int CShellFile::XMLCountElements() const
{
    return m_document->CountChildren(m_document->GetPos().parent);
}

bool CShellFile::XMLHasCurrent() const
{
    return m_document->GetPos().current != 0;
}

// Tests the element under the cursor, so a search such as SLevelSearch has to place the cursor on
// each candidate first. The typeFlag has an effect only while a document type is active; otherwise
// the tags must be equal.
bool CShellFile::XMLTagMatches(std::wstring_view tag, bool typeFlag) const
{
    if (tag == L"*")
        return XMLHasCurrent();
    const std::wstring current = m_document->TagOf(m_document->GetPos().current);
    if (typeFlag && m_docType && m_docType->IsActive())
        return m_docType->IsOfType(current, tag);
    return current == tag;
}

// ---- navigation --------------------------------------------------------------------------------

bool CShellFile::XMLNext(std::wstring_view tag, int kind)
{
    XMLBugSearch(L"CShellFile::XMLNext");
    if (kind == 1)
        return m_document->FindElem(tag);
    // The tag is not used for the other kinds; XMLFind therefore compares the tag name itself
    // after each such step.
    return m_document->FindNode(NodeTypeOfKind(kind));
}

bool CShellFile::XMLFirst(std::wstring_view tag, int kind)
{
    XMLBugSearch(L"CShellFile::XMLFirst");
    // Drops the current element but keeps the parent, so the search covers the same level from its
    // start. The old position is not put back on failure; a caller that needs it saves it first,
    // as XMLLast does.
    m_document->ResetMainPos();
    return XMLNext(tag, kind);
}

bool CShellFile::XMLLast(std::wstring_view tag, int kind)
{
    XMLBugSearch(L"CShellFile::XMLLast");
    const std::size_t named = tag.find_first_not_of(L"/*");
    // A tag without any name in it, such as "*" or an empty one, goes to the loop below. With
    // "/a/b" the name starts at 1 and the cut is at 2, which leaves "/a".
    if (kind == 1 && named != std::wstring_view::npos) {
        // A path or pattern is cut after its first name: the first element of that name.
        const std::size_t cut = tag.find_first_of(L"/*", named);
        const CMarkup::SPosition before = m_document->GetPos();
        if (XMLFirst(tag.substr(0, cut), 1))
            return true;
        m_document->SetPos(before);
        return false;
    }
    // Steps until nothing follows, relying on a failed step to leave the cursor on the last match.
    // The result is true even if no step succeeded.
    while (XMLNext(tag, kind)) { }
    return true;
}

bool CShellFile::XMLIn()
{
    XMLBugSearch(L"CShellFile::XMLIn");
    if (!m_document->IntoElem())
        return false;
    // The result is ignored on purpose of the return value: entering counts as success even if
    // there is no child element to select.
    m_document->FindElem();
    return true;
}

bool CShellFile::XMLOut()
{
    XMLBugSearch(L"CShellFile::XMLOut");
    return m_document->OutOfElem();
}

bool CShellFile::XMLSelectNone()
{
    XMLBugSearch(L"CShellFile::XMLSelectNone");
    m_document->ResetMainPos();
    return true;
}

bool CShellFile::XMLGotoRootElement()
{
    XMLBugSearch(L"CShellFile::XMLGotoRootElement");
    // Unlike ResetMainPos, this leaves the current level as well, so the search starts at the top
    // of the document.
    m_document->ResetPos();
    return m_document->FindElem();
}

// ---- named positions ---------------------------------------------------------------------------

bool CShellFile::XMLSavePosition(std::wstring_view name)
{
    return m_document->SavePos(name);
}

bool CShellFile::XMLGotoPosition(std::wstring_view name)
{
    XMLBugSearch(L"CShellFile::XMLGotoPosition");
    return m_document->RestorePos(name);
}

bool CShellFile::XMLGotoAndDropPosition(std::wstring_view name)
{
    const bool restored = XMLGotoPosition(name);
    // The name is dropped even if the position could not be restored.
    m_document->RemoveSavedPos(name);
    return restored;
}

bool CShellFile::XMLDropPosition(const std::wstring* name, bool subtree)
{
    m_document->RemoveSavedPosition(name, subtree);
    return true;
}

bool CShellFile::XMLSamePosition(std::wstring_view first, std::wstring_view second) const
{
    return m_document->SamePosition(first, second, 1);
}

// ---- internal references -----------------------------------------------------------------------

bool CShellFile::XMLSelectIRef(
    std::wstring_view reference, std::wstring_view attribute, bool caseSensitive, const std::wstring* start)
{
    // Held over the whole walk, since the cursor passes through intermediate elements. It has to
    // come before the check, which reports an unlocked item.
    CShellItemLock hold(*this);
    XMLBugSearch(L"CShellFile::XMLSelectIRef");
    CExtMarkup& doc = *m_document;
    const CMarkup::SPosition before = doc.GetPos();
    if (reference.empty() || reference.front() != L'/')
        return false;
    if (start) {
        if (!doc.RestorePos(*start)) {
            doc.SetPos(before);
            return false;
        }
    } else if (!XMLGotoRootElement()) {
        doc.SetPos(before);
        return false;
    }
    // Each component enters the current element and selects the child whose attribute has that
    // value. For "/a/b" the first round takes "a" and leaves "b", the second takes "b" and ends. A
    // lone "/" runs no round and selects the start element itself.
    reference.remove_prefix(1);
    while (!reference.empty()) {
        const std::size_t slash = reference.find(L'/');
        const std::wstring component(reference.substr(0, slash));
        reference.remove_prefix(slash == std::wstring_view::npos ? reference.size() : slash + 1);
        if (component.empty() || !doc.IntoElem()
            || !doc.FindSiblingByAttribute(attribute, &component, caseSensitive)) {
            doc.SetPos(before);
            return false;
        }
        // Without this test the loop would simply end, and "/a/" would be accepted as "/a".
        if (slash != std::wstring_view::npos && reference.empty()) {
            // A reference that ends in "/" has an empty last component.
            doc.SetPos(before);
            return false;
        }
    }
    return true;
}

bool CShellFile::XMLFormatIRef(std::wstring& text, std::wstring_view attribute, const std::wstring* position)
{
    CExtMarkup& doc = *m_document;
    const CMarkup::SPosition before = doc.GetPos();
    int stop = 0;
    std::wstring rootTag;
    if (position) {
        const CMarkup::SPosition* saved = doc.FindSavedPos(*position);
        if (!saved)
            return false;
        stop = saved->current;
    } else {
        rootTag = XMLGetRoot();
    }
    std::wstring collected;
    bool done = false;
    // The reverse of XMLSelectIRef: climbs from the current element and puts each attribute value
    // in front until the stop element, which adds no value of its own. Values "b", then "a" below
    // the root give "/a/b"; starting on the stop element gives "/".
    for (int e = before.current; e; e = doc.ParentOf(e)) {
        if (position ? e == stop : doc.TagOf(e) == rootTag) {
            text = L"/" + collected;
            done = true;
            break;
        }
        const std::wstring value = doc.GetAttribOf(e, attribute);
        // An element without the attribute cannot be referred to, so the walk ends with false and
        // the caller's text stays unchanged.
        if (value.empty())
            break;
        collected = collected.empty() ? value : value + L"/" + collected;
    }
    doc.SetPos(before);
    return done;
}

// ---- document state ----------------------------------------------------------------------------

std::unique_ptr<CExtMarkupUndoMark> CShellFile::XMLSaveState()
{
    return m_document->MarkUndo();
}

void CShellFile::XMLRestoreState(std::unique_ptr<CExtMarkupUndoMark> state, bool apply)
{
    XMLBugSearch(L"CShellFile::XMLRestoreState");
    // The mark is moved into the document, so a state from XMLSaveState can be given back once.
    m_document->RollBack(std::move(state), apply);
}

} // namespace qor
