// Changing an XML item's document: elements, nodes, sub-documents, attributes (with the
// sorted placement of children under a "sort" attribute), the root, and sorting.
#include <algorithm>
#include <numeric>

#include "base/codes/ErrorCodes.h"
#include "platform/Collation.h"
#include "runtime/items/ExtMarkup.h"
#include "runtime/items/ShellFile.h"
#include "runtime/items/XmlDocType.h"

namespace qor {

namespace {

// Changes the document of an XML item: adds, removes and replaces elements, sets attributes,
// builds outlines and sorts children. Additions and attribute changes ask the document-type model
// before they touch the document, and most edits work on the current position. A "sort" attribute
// on a parent names the attribute its children are ordered by. Setting a child's attribute then
// either moves the child at once or, if the parent is marked as unsorted, leaves the order to
// XMLSort. Mark and unsorted count have to change together, because XMLSort looks for marks only
// while the count is above 0.
constexpr const wchar_t* kSortAttribute = L"sort";
constexpr const wchar_t* kUnsortedAttribute = L"qorunsorted";
constexpr const wchar_t* kDeclaration = L"xml version=\"1.0\" encoding=\"UTF-8\"";

// An edit bracket of the document for one scope: named positions survive the edits inside.
class CEditBracket {
public:
    // Brackets may nest: XMLSort holds one while XMLSortLevel opens its own. Ending the edit in
    // the destructor covers the early returns inside the callers.
    explicit CEditBracket(CExtMarkup& doc)
        : m_doc(doc)
    {
        m_doc.BeginEdit();
    }
    ~CEditBracket() { m_doc.EndEdit(); }
    // A copy would end the same edit a second time.
    CEditBracket(const CEditBracket&) = delete;
    CEditBracket& operator=(const CEditBracket&) = delete;

private:
    CExtMarkup& m_doc;
};

// The first child element of parent with the tag (any without one).
int FirstChildWithTag(const CMarkup& doc, int parent, const std::wstring* tag)
{
    // Element indexes start at 1, so 0 can mean "none" and the callers use the result directly as
    // a loop condition.
    for (int e = doc.FirstChild(parent); e; e = doc.NextSibling(e))
        if (!tag || doc.TagOf(e) == *tag)
            return e;
    return 0;
}

// The attribute list of the current element as name="value" text.
std::wstring AttributeText(const CMarkup& doc)
{
    // Each attribute brings its own leading blank, so the text can follow a tag name directly and
    // is empty without attributes.
    std::wstring text;
    for (int n = 0;; ++n) {
        const std::wstring name = doc.GetAttribName(n);
        if (name.empty())
            break;
        text += L" " + name + L"=\"" + CMarkup::EscapeText(doc.GetAttrib(name), true) + L"\"";
    }
    return text;
}

} // namespace

// Adds the element beside the current one. The model is asked first, so a refused tag changes
// nothing, and the defaults go to the new element, which is current by then.
bool CShellFile::XMLAddElement(std::wstring_view tag, bool before)
{
    XMLBugSearch(L"CShellFile::XMLAddElement");
    if (!DTDCheckPosition(tag))
        return false;
    if (!m_document->AddElem(tag, {}, before ? CMarkup::ADD_BEFORE : 0))
        return false;
    XMLSetDefaultAttributes();
    return true;
}

bool CShellFile::XMLAddNode(int kind, std::wstring_view text, bool before)
{
    XMLBugSearch(L"CShellFile::XMLAddNode");
    struct SKind {
        int kind;
        int type;
    };
    // Maps the caller's kinds to the document's node types. Kind 1, an element, takes the way
    // through XMLAddElement to get the position check and the defaults; a kind not listed gives
    // false.
    static constexpr SKind kKinds[] = { { 2, CMarkup::MNT_COMMENT },
        { 4, CMarkup::MNT_PROCESSING_INSTRUCTION }, { 8, CMarkup::MNT_DOCUMENT_TYPE } };
    if (kind == 1)
        return XMLAddElement(text, before);
    for (const SKind& k : kKinds)
        if (k.kind == kind)
            return m_document->AddNode(k.type, text, before ? CMarkup::ADD_BEFORE : 0);
    return false;
}

// Removes the child elements with the tag, or all of them for null. Having no current element or
// no match is no failure.
bool CShellFile::XMLDeleteChildren(const std::wstring* tag)
{
    XMLBugSearch(L"CShellFile::XMLDeleteChildren");
    CExtMarkup& doc = *m_document;
    const CMarkup::SPosition here = doc.GetPos();
    if (!here.current)
        return true;
    CEditBracket bracket(doc);
    // Children follow their parent in document order, so the indexes of the parent and the
    // current element stay as children go.
    while (const int child = FirstChildWithTag(doc, here.current, tag)) {
        doc.SetPos({ here.parent, here.current, child });
        doc.RemoveChildElem();
    }
    doc.SetPos({ here.parent, here.current, 0 });
    // With the last child element gone, the text that stood between the children is emptied as
    // well; as long as one remains, it stays.
    if (!doc.FirstChild(here.current))
        doc.SetData({}, false);
    return true;
}

// For null the current element goes; with a tag, all elements of that tag on the current level go,
// and finding none still gives true. In the end FindElem looks for a new current element.
bool CShellFile::XMLDeleteElement(const std::wstring* tag)
{
    XMLBugSearch(L"CShellFile::XMLDeleteElement");
    CExtMarkup& doc = *m_document;
    CEditBracket bracket(doc);
    if (!tag) {
        if (!doc.RemoveElem())
            return false;
        doc.FindElem();
        return true;
    }
    const int parent = doc.GetPos().parent;
    // The search starts anew after each removal, because an index found before it may no longer
    // fit.
    while (const int element = FirstChildWithTag(doc, parent, tag)) {
        doc.SetPos({ parent, element, 0 });
        if (!doc.RemoveElem())
            return false;
    }
    doc.SetPos({ parent, 0, 0 });
    doc.FindElem();
    return true;
}

bool CShellFile::XMLDeleteNode()
{
    XMLBugSearch(L"CShellFile::XMLDeleteNode");
    return m_document->RemoveNode();
}

// Inserts the text as a child, beside the current element or, at the top, in place of the root. On
// failure the code tells a refused validation from a failed insertion.
bool CShellFile::XMLAddSubDoc(
    std::wstring_view text, bool before, bool check, bool asChild, CShellTable* table, int& code)
{
    XMLBugSearch(L"CShellFile::XMLAddSubDoc");
    code = 0;
    CExtMarkup& doc = *m_document;
    const std::wstring subDoc(text);
    // 31 combines all three checks with recursion and placement in the document. The trial is
    // undone before the real insertion below starts.
    if (check && !XMLSetDocType(31, table, &subDoc)) {
        code = kValidationFailed;
        return false;
    }
    const int order = before ? CMarkup::ADD_BEFORE : 0;
    if (asChild) {
        if (doc.AddSubDoc(text, CMarkup::ADD_CHILD | order))
            return true;
        code = kInsertionFailed;
        return false;
    }
    if (doc.GetPos().parent) {
        const CMarkup::SPosition here = doc.GetPos();
        // The new element is added from the parent's side, next to the child just left, and
        // IntoChildElem then makes it the current one. If that fails, the old position is set
        // again.
        doc.OutOfElem();
        if (doc.AddSubDoc(text, CMarkup::ADD_CHILD | order) && doc.IntoChildElem())
            return true;
        doc.SetPos(here);
        code = kInsertionFailed;
        return false;
    }
    // At the top the text replaces the root: its tag and attributes, and its child nodes
    // other than text (or its data when it has no child elements).
    CMarkup other;
    // Parsed on its own first, so a text that cannot be read is rejected while the old root still
    // stands.
    if (!other.SetDoc(subDoc)) {
        code = kInsertionFailed;
        return false;
    }
    if (!other.FindElem())
        return true;
    std::wstring root = L"<" + other.GetTagName() + AttributeText(other) + L">";
    if (other.FirstChild(other.GetPos().current)) {
        other.IntoElem();
        while (other.FindNode(CMarkup::MNT_ELEMENT | CMarkup::MNT_PROCESSING_INSTRUCTION
            | CMarkup::MNT_COMMENT | CMarkup::MNT_DOCUMENT_TYPE))
            root.append(other.GetDoc(), static_cast<std::size_t>(other.GetNodeOffset()),
                static_cast<std::size_t>(other.GetNodeLength()));
        other.OutOfElem();
    } else {
        // GetData gives the text without escapes, so it has to be escaped again to go between the
        // tags.
        root += CMarkup::EscapeText(other.GetData(), false);
    }
    root += L"</" + other.GetTagName() + L">";
    doc.ResetPos();
    if (doc.FindElem())
        doc.RemoveElem();
    if (!doc.AddSubDoc(root, 0)) {
        code = kInsertionFailed;
        return false;
    }
    return true;
}

// Sets an attribute of the current element; an empty value removes it. If the parent sorts by this
// attribute, the element is moved to its new place first and gets the value there.
bool CShellFile::XMLSetAttribute(std::wstring_view name, std::wstring_view value)
{
    XMLBugSearch(L"CShellFile::XMLSetAttribute");
    CExtMarkup& doc = *m_document;
    if (!doc.GetPos().current || !XMLCheckAttributeValue(name, value))
        return false;
    // An unchanged value ends here, which avoids a needless move among sorted siblings. An absent
    // attribute set to an empty value counts as unchanged too.
    if (doc.GetAttrib(name) == value)
        return true;
    if (value.empty()) {
        doc.RemoveAttrib(name);
        return true;
    }
    const int parent = doc.GetPos().parent;
    if (parent && doc.GetAttribOf(parent, kSortAttribute) == name
        && doc.GetAttribOf(parent, kUnsortedAttribute).empty()) {
        CEditBracket bracket(doc);
        const std::wstring text = doc.GetSubDoc(doc.GetPos().current);
        doc.RemoveElem();
        const CCollator collator(true);
        int place = 0;
        int last = 0;
        for (int e = doc.FirstChild(parent); e; e = doc.NextSibling(e)) {
            const std::wstring sibling = doc.GetAttribOf(e, name);
            last = e;
            // The place is before the first sibling whose key is not less than the value; siblings
            // without a key are passed. If a among a, c, e becomes d, then c and e remain, e is
            // the first not below d, and the order is c, d, e. Without such a sibling the element
            // goes after the last.
            if (!sibling.empty() && collator.Compare(sibling, value) >= 0) {
                place = e;
                break;
            }
        }
        doc.SetPos({ parent, place ? place : last, 0 });
        if (!doc.AddSubDoc(text, place ? CMarkup::ADD_BEFORE : 0))
            return false;
    }
    return doc.SetAttrib(name, value);
}

// Sets the paired names and values on every matching element it reaches under the current parent.
// Refused values are passed over without a sign, as the result is true in any case. With keep the
// old position is set again.
bool CShellFile::XMLSetAttribute(std::wstring_view selector, std::span<const std::wstring> names,
    std::span<const std::wstring> values, bool recursive, bool typeFlag, bool keep)
{
    CExtMarkup& doc = *m_document;
    const CMarkup::SPosition before = doc.GetPos();
    const auto setLevel = [&](auto& self, int parent) -> void {
        for (int e = doc.FirstChild(parent); e; e = doc.NextSibling(e)) {
            doc.SetPos({ parent, e, 0 });
            if (XMLTagMatches(selector, typeFlag))
                for (std::size_t i = 0; i < names.size() && i < values.size(); ++i)
                    XMLSetAttribute(names[i], values[i]);
            e = doc.GetPos().current; // a sorted placement may have moved it
            if (recursive)
                self(self, e);
        }
    };
    setLevel(setLevel, before.parent);
    if (keep)
        doc.SetPos(before);
    return true;
}

// Works on the parent by making it current for the call, so model check and sorted placement apply
// to it as to any element. False at the top level.
bool CShellFile::XMLSetParentAttribute(std::wstring_view name, std::wstring_view value)
{
    CExtMarkup& doc = *m_document;
    const CMarkup::SPosition here = doc.GetPos();
    if (!doc.OutOfElem())
        return false;
    const bool done = XMLSetAttribute(name, value);
    doc.SetPos(here);
    return done;
}

bool CShellFile::XMLSetRootAttribute(std::wstring_view name, std::wstring_view value)
{
    CExtMarkup& doc = *m_document;
    const CMarkup::SPosition here = doc.GetPos();
    doc.ResetPos();
    const bool done = doc.FindElem() && XMLSetAttribute(name, value);
    doc.SetPos(here);
    return done;
}

// Renames the root by building a new one and carrying over the old root's attributes and child
// elements; null removes the root. An active model accepts only its own root name.
bool CShellFile::XMLSetRootName(const std::wstring* name)
{
    XMLBugSearch(L"CShellFile::XMLSetRootName");
    CExtMarkup& doc = *m_document;
    if (!name) {
        doc.ResetPos();
        if (doc.FindElem())
            doc.RemoveElem();
        return true;
    }
    if (m_docType && m_docType->IsActive() && m_docType->RootName() != *name)
        return false;
    doc.ResetPos();
    // A document without any processing instruction gets the XML declaration at its very start.
    if (!doc.FindNode(CMarkup::MNT_PROCESSING_INSTRUCTION)) {
        doc.ResetPos();
        doc.AddNode(CMarkup::MNT_PROCESSING_INSTRUCTION, kDeclaration, CMarkup::ADD_BEFORE);
    }
    doc.ResetPos();
    CMarkup old;
    if (doc.FindElem()) {
        // The old root is copied out before it is removed, since its attributes and children are
        // still needed for the new one.
        old.SetDoc(doc.GetSubDoc(doc.GetPos().current));
        doc.RemoveElem();
    }
    if (!doc.AddElem(*name, {}, 0))
        return false;
    // The defaults come first, so that the old root's values overwrite them and not the reverse.
    XMLSetDefaultAttributes();
    if (old.FindElem()) {
        for (int n = 0;; ++n) {
            const std::wstring attribute = old.GetAttribName(n);
            if (attribute.empty())
                break;
            if (!XMLSetAttribute(attribute, old.GetAttrib(attribute)))
                return false;
        }
        for (int e = old.FirstChild(old.GetPos().current); e; e = old.NextSibling(e))
            if (!doc.AddSubDoc(old.GetSubDoc(e), CMarkup::ADD_CHILD))
                return false;
    }
    const int root = doc.GetPos().current;
    doc.SetPos({ 0, root, doc.FirstChild(root) });
    return true;
}

// ---- outlines ----------------------------------------------------------------------------------

bool CShellFile::XMLRemoveSubDoc(CShellFile& other, std::wstring_view attribute)
{
    // An item cannot be its own outline: this document would lose its root below.
    if (&other == this || !IsKind(KIND_XML) || !other.IsKind(KIND_XML) || !other.m_document
        || attribute.empty())
        return false;
    CShellItemLock hold(other);
    std::lock_guard holdDocument(other.m_document->GetLock());
    CExtMarkup& outline = *other.m_document;
    for (int e = 1; e <= outline.GetElementCount(); ++e) {
        const std::wstring name = outline.GetAttribOf(e, attribute);
        // Each outline element holds the name of a position saved in this document. The names must
        // be dropped before the root goes, as afterwards nothing would tell which ones belonged to
        // the outline.
        if (!name.empty())
            XMLDropPosition(&name, false);
    }
    return other.XMLSetRootName(nullptr);
}

// Rebuilds the outline in the other item: a copy of this document's tree cut down to the listed
// tags, in which each element names its original through a saved position. Without a target, link
// attribute, tags or flags it just sorts and returns true.
bool CShellFile::XMLExtractSubDoc(CShellFile* other, std::wstring_view attribute,
    std::span<const std::wstring> tags, std::span<const int> flags)
{
    XMLSort();
    CExtMarkup& doc = *m_document;
    const CMarkup::SPosition before = doc.GetPos();
    if (!other || attribute.empty() || tags.empty() || flags.empty())
        return true;
    if (!XMLRemoveSubDoc(*other, attribute))
        return false;
    CShellItemLock hold(*other);
    std::lock_guard holdDocument(other->m_document->GetLock());
    CExtMarkup& outline = *other->m_document;
    const int root = doc.FirstChild(0);
    const std::wstring rootTag = doc.TagOf(root);
    if (!root || !other->XMLSetRootName(&rootTag)) {
        doc.SetPos(before);
        return false;
    }
    // Names the element of this document in the attribute of the outline's element, with
    // the element's own attributes.
    const auto mirror = [&](int element, int mirrored) {
        const std::wstring name = NextPositionName();
        // Both saving a position and listing attributes work on the current element, so the
        // position moves there first.
        doc.SetPos({ doc.ParentOf(element), element, 0 });
        XMLSavePosition(name);
        outline.SetAttribOf(mirrored, attribute, name);
        for (int n = 0;; ++n) {
            const std::wstring attributeName = doc.GetAttribName(n);
            if (attributeName.empty())
                break;
            // The sort attribute stays behind so that the outline is not taken for a sorted
            // document, and the link attribute must not be overwritten by one of the same name.
            if (attributeName != L"sort" && attributeName.front() != L'#' && attributeName != attribute)
                outline.SetAttribOf(mirrored, attributeName, doc.GetAttribOf(element, attributeName));
        }
    };
    outline.ResetPos();
    outline.FindElem();
    mirror(root, outline.GetPos().current);
    const auto walk = [&](auto& self, int parent, int mirroredParent) -> void {
        for (int e = doc.FirstChild(parent); e; e = doc.NextSibling(e)) {
            const std::wstring tag = doc.TagOf(e);
            std::size_t k = 0;
            while (k < tags.size() && tags[k] != tag)
                ++k;
            // An element whose tag is not listed is left out with everything below it. A listed
            // one is entered only if its flag is set: with tags a, b and flags 1, 0, a b inside an
            // a appears, but the children of that b do not.
            if (k == tags.size())
                continue;
            // Built depth first, each new element ends its parent: no index shifts.
            outline.SetPos({ outline.ParentOf(mirroredParent), mirroredParent, 0 });
            if (!outline.AddElem(tag, {}, CMarkup::ADD_CHILD))
                continue;
            const int mirrored = outline.GetPos().child;
            mirror(e, mirrored);
            if (k < flags.size() && flags[k] != 0)
                self(self, e, mirrored);
        }
    };
    walk(walk, root, outline.FirstChild(0));
    outline.ResetPos();
    doc.SetPos(before);
    return true;
}

// ---- sorting -----------------------------------------------------------------------------------

void CShellFile::XMLSetSortAttr(const std::wstring* name)
{
    CExtMarkup& doc = *m_document;
    if (name) {
        doc.SetAttrib(kSortAttribute, *name);
        // The children are not sorted here; the mark leaves it to the next XMLSort. Null stands
        // for whatever attribute the element sorts by.
        XMLSetSortFlag(nullptr);
        return;
    }
    doc.RemoveAttrib(kSortAttribute);
    // Without a sort attribute the mark has no purpose, so it goes too and the count drops with
    // it, though not below 0.
    if (doc.GetAttrib(kUnsortedAttribute) == L"1") {
        doc.RemoveAttrib(kUnsortedAttribute);
        doc.SetUnsortedCount(std::max(0, doc.GetUnsortedCount() - 1));
    }
}

void CShellFile::XMLSetSortFlag(const std::wstring* name)
{
    CExtMarkup& doc = *m_document;
    const std::wstring sort = doc.GetAttrib(kSortAttribute);
    // Marks only an element that sorts its children, and by the given name if there is one. One
    // already marked is left alone, or it would be counted twice.
    if (sort.empty() || doc.GetAttrib(kUnsortedAttribute) == L"1" || (name && *name != sort))
        return;
    doc.SetAttrib(kUnsortedAttribute, L"1");
    doc.SetUnsortedCount(doc.GetUnsortedCount() + 1);
}

// Sorts the children of all marked elements and returns to the same element afterwards. With a
// count of 0 it costs almost nothing, which is why the listing methods can call it every time.
void CShellFile::XMLSort()
{
    CExtMarkup& doc = *m_document;
    if (doc.GetUnsortedCount() > 0) {
        XMLSavePosition(L"XMLSort");
        {
            CEditBracket bracket(doc);
            int left = doc.GetUnsortedCount();
            // Reordering children keeps their indexes within the parent's range, so a walk
            // by index in document order meets every element once.
            for (int e = 1; e <= doc.GetElementCount() && left > 0; ++e) {
                if (doc.GetAttribOf(e, kUnsortedAttribute) != L"1")
                    continue;
                doc.RemoveAttribOf(e, kUnsortedAttribute);
                const std::wstring sort = doc.GetAttribOf(e, kSortAttribute);
                if (!sort.empty()) {
                    // XMLSortLevel works on the parent of the position, so the marked element is
                    // set as the parent.
                    doc.SetPos({ e, 0, 0 });
                    XMLSortLevel(sort);
                }
                --left;
            }
        }
        // The inner block has closed the bracket by now, so the edit is finished before the saved
        // position is looked up.
        XMLGotoAndDropPosition(L"XMLSort");
    }
    doc.SetUnsortedCount(0);
}

void CShellFile::XMLSortLevel(std::wstring_view attribute)
{
    CExtMarkup& doc = *m_document;
    const int parent = doc.GetPos().parent;
    std::vector<int> children;
    std::vector<std::wstring> keys;
    for (int e = doc.FirstChild(parent); e; e = doc.NextSibling(e)) {
        children.push_back(e);
        keys.push_back(doc.GetAttribOf(e, attribute));
    }
    // The views point into keys, so keys must be complete by now and stay unchanged while they are
    // in use.
    const std::vector<std::wstring_view> views(keys.begin(), keys.end());
    const std::vector<std::uint32_t> ranks = CCollator(true).Ranks(views);
    std::vector<std::size_t> order(children.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    // Positions in the list are sorted, not the elements. Stability keeps children of equal rank
    // in their present order: the keys b, a, b give the order 1, 0, 2.
    std::stable_sort(
        order.begin(), order.end(), [&ranks](std::size_t a, std::size_t b) { return ranks[a] < ranks[b]; });
    std::vector<int> sorted;
    for (const std::size_t k : order)
        sorted.push_back(children[k]);
    // Children already in order need no edit, and the position stays as it was.
    if (sorted == children)
        return;
    CEditBracket bracket(doc);
    doc.ReorderChildren(parent, sorted);
    doc.SetPos({ parent, 0, 0 });
}

} // namespace qor
