// The checks of an XML item's document-type model against its document: element positions,
// attribute values (with uniqueness among siblings), children counts, and validation of the
// document or of a candidate sub-document into a report table.
#include "runtime/items/ExtMarkup.h"
#include "runtime/items/ShellFile.h"
#include "runtime/items/ShellTable.h"
#include "runtime/items/XmlDocType.h"

namespace qor {

namespace {

// The active model's definition of a tag, or null.
const XMLDT_Element* Definition(const CXmlDocType* model, std::wstring_view tag)
{
    // No model, an inactive one and an unknown tag all give null, which the callers take as "no
    // rules": their checks then pass.
    return model && model->IsActive() ? model->Find(tag) : nullptr;
}

// Declared ahead because ValidateAttribute uses it before its definition. Both unnamed namespace
// blocks are one and the same within this source.
bool EqualText(const std::wstring& a, const std::wstring& b, bool caseSensitive);

} // namespace

// The model is created with its first line, so an item without such lines keeps a null model and
// its checks pass.
bool CShellFile::DTDAddText(std::span<const std::wstring> words)
{
    if (!m_docType)
        m_docType = std::make_unique<CXmlDocType>();
    return m_docType->AddLine(words);
}

// Climbs from the parent of the position, so it suits both the current element and a new one about
// to be added beside it. The nearest deciding ancestor settles the matter: if a required ancestor
// is met first, a forbidden one further out is no longer looked at.
bool CShellFile::DTDCheckPosition(std::wstring_view typeName)
{
    const XMLDT_Element* type = Definition(m_docType.get(), typeName);
    if (!type || (!type->requiredAncestor && !type->forbiddenAncestor))
        return true;
    CExtMarkup& doc = *m_document;
    for (int e = doc.GetPos().parent; e; e = doc.ParentOf(e)) {
        // Ancestors unknown to the model can neither fulfil nor break a rule and are passed over.
        const XMLDT_Element* ancestor = m_docType->Find(doc.TagOf(e));
        if (!ancestor)
            continue;
        if (type->forbiddenAncestor && ancestor->DerivesFrom(type->forbiddenAncestor))
            return false;
        if (type->requiredAncestor && ancestor->DerivesFrom(type->requiredAncestor))
            return true;
    }
    // The top was reached without a deciding ancestor, which is fine unless one was required.
    return !type->requiredAncestor;
}

// The attribute's value on the current element passes its definition; a unique string must
// not repeat among the siblings (with startAtCurrent only those after the element are looked at).
static bool ValidateAttribute(CExtMarkup& doc, const XMLDT_Attribute& a, const std::wstring& value,
    bool withDocument, bool allowSelf, bool startAtCurrent)
{
    if (!a.ValidateValue(value))
        return false;
    // For string attributes "upper" switches the uniqueness check on and "lower" makes its
    // comparison case-sensitive. Empty values never clash.
    if (value.empty() || a.type != XMLDT_Attribute::TYPE_STRING || !a.upper || !withDocument)
        return true;
    const CMarkup::SPosition here = doc.GetPos();
    // Looking only at later siblings is enough when every sibling is validated in turn. With the
    // values a, b, a the first element finds the third and fails, so the pair is caught once.
    int e = startAtCurrent ? doc.NextSibling(here.current) : doc.FirstChild(here.parent);
    int found = 0;
    bool others = false;
    for (; e; e = doc.NextSibling(e)) {
        if (!EqualText(doc.GetAttribOf(e, a.name), value, a.lower))
            continue;
        ++found;
        others = others || e != here.current;
    }
    // For a value about to be set, the current element may already hold it; a match counts against
    // it only on another element.
    if (allowSelf)
        return !others;
    // When the scan covers all siblings the element finds itself, so one match is allowed; after
    // the current element even one is a repetition.
    return startAtCurrent ? found == 0 : found <= 1;
}

namespace {

bool EqualText(const std::wstring& a, const std::wstring& b, bool caseSensitive)
{
    if (a.size() != b.size())
        return false;
    if (caseSensitive)
        return a == b;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return true;
}

} // namespace

// Missing required attributes fail even without checkValues. Attributes the model does not define
// are accepted. With passDocument false the comparison with the siblings is left out.
bool CShellFile::DTDCheckCurrentAttributes(bool checkValues, bool passDocument)
{
    CExtMarkup& doc = *m_document;
    const XMLDT_Element* type = Definition(m_docType.get(), doc.TagOf(doc.GetPos().current));
    if (!type)
        return true;
    for (const auto& a : type->attributes)
        if (a->IsRequired() && doc.GetAttrib(a->name).empty())
            return false;
    if (!checkValues)
        return true;
    for (int i = 0;; ++i) {
        const std::wstring name = doc.GetAttribName(i);
        if (name.empty())
            break;
        if (const XMLDT_Attribute* a = type->FindAttribute(name))
            if (!ValidateAttribute(doc, *a, doc.GetAttrib(name), passDocument, false, true))
                return false;
    }
    return true;
}

// Tells whether the value may be set on the current element, before XMLSetAttribute changes
// anything. It is compared with all siblings, and an attribute without a definition takes any
// value.
bool CShellFile::XMLCheckAttributeValue(std::wstring_view name, std::wstring_view value)
{
    CExtMarkup& doc = *m_document;
    const XMLDT_Element* type = Definition(m_docType.get(), doc.TagOf(doc.GetPos().current));
    const XMLDT_Attribute* a = type ? type->FindAttribute(name) : nullptr;
    return !a || ValidateAttribute(doc, *a, std::wstring(value), true, true, false);
}

// Writes the defaults over values already there and without checking them, so it belongs right
// after an element is created and before other attributes are copied to it.
void CShellFile::XMLSetDefaultAttributes()
{
    XMLBugSearch(L"CShellFile::XMLSetDefaultAttributes");
    CExtMarkup& doc = *m_document;
    const XMLDT_Element* type = Definition(m_docType.get(), doc.TagOf(doc.GetPos().current));
    if (!type)
        return;
    for (const auto& a : type->attributes)
        if (!a->defaultValue.empty())
            doc.SetAttrib(a->name, a->defaultValue);
}

bool CShellFile::XMLDescribeAttributes(std::span<const std::wstring> words, std::wstring& text)
{
    text.clear();
    return m_docType && m_docType->Describe(words, m_document->TagOf(m_document->GetPos().current), text);
}

// A null tag means the current element. Tags without a definition count as displayed and give 1.
int CShellFile::DTDGetElementFlag(const std::wstring* tag)
{
    const XMLDT_Element* type
        = Definition(m_docType.get(), tag ? std::wstring_view(*tag) : std::wstring_view(XMLGetTag()));
    return type ? ((type->flags & XMLDT_Element::FLAG_DISPLAY) ? 1 : 0) : 1;
}

// Builds a one-line text for the current element and returns whether it is to be displayed.
// Without a definition the tag and all attributes show, except names starting with "#".
bool CShellFile::DTDDescribeCurrent(std::wstring& text)
{
    CExtMarkup& doc = *m_document;
    const std::wstring tag = doc.TagOf(doc.GetPos().current);
    text.clear();
    if (tag.empty())
        return false;
    const XMLDT_Element* type = Definition(m_docType.get(), tag);
    if (!type || (type->flags & XMLDT_Element::FLAG_SHOW_TAG))
        text = tag;
    for (int n = 0;; ++n) {
        const std::wstring name = doc.GetAttribName(n);
        if (name.empty())
            break;
        if (name.front() == L'#')
            continue;
        int mode = 3;
        if (type) {
            const XMLDT_Attribute* a = type->FindAttribute(name);
            // An attribute without its own definition follows the element's flags. 0 hides it, 1
            // shows the bare value, 2 and 3 show name and value: id=7 in mode 1 and n=x in mode 3
            // give 7 n="x".
            mode = (a ? a->flags : type->flags) & 3;
        }
        if (mode == 0)
            continue;
        const std::wstring value = doc.GetAttrib(name);
        const std::wstring part = mode == 1 ? value : name + L"=\"" + value + L"\"";
        text += (text.empty() ? L"" : L" ") + part;
    }
    return !type || (type->flags & XMLDT_Element::FLAG_DISPLAY) != 0;
}

// Checks the current element and, with recursive, its subtree first. The bits of flags choose the
// checks: 1 position, 2 numbers of children, 4 attributes; 32 puts a saved position name before
// the report line. Lines go to the table's field 0, and without a table the result is all there
// is.
bool CShellFile::XMLValidate(bool recursive, CShellTable* table, int flags)
{
    XMLSort();
    CExtMarkup& doc = *m_document;
    doc.ResetChildPos();
    const CMarkup::SPosition here = doc.GetPos();
    bool childrenValid = true;
    if (recursive) {
        // Without a current element the elements of the level are validated.
        const int level = here.current ? here.current : here.parent;
        for (int child = doc.FirstChild(level); child; child = doc.NextSibling(child)) {
            doc.SetPos({ level, child, 0 });
            // The call stands before the && so that later children are still checked and reported
            // after one has failed.
            childrenValid = XMLValidate(true, table, flags) && childrenValid;
        }
        doc.SetPos(here);
    }
    const std::wstring tag = doc.TagOf(here.current);
    const XMLDT_Element* type = Definition(m_docType.get(), tag);
    if (!type)
        return childrenValid;
    const bool positionOk = !(flags & 1) || DTDCheckPosition(tag);
    doc.SetPos(here);
    const bool attributesOk = !(flags & 4) || DTDCheckCurrentAttributes(true, true);
    bool childrenOk = true;
    if (flags & 2) {
        for (const auto& rule : type->children) {
            // A negative maximum means no upper limit. A rule that limits neither side needs no
            // counting.
            if (rule->minimum <= 0 && rule->maximum < 0)
                continue;
            int count = 0;
            for (int child = doc.FirstChild(here.current); child; child = doc.NextSibling(child))
                count += doc.TagOf(child) == rule->type->name ? 1 : 0;
            if (count < rule->minimum || (rule->maximum >= 0 && count > rule->maximum))
                childrenOk = false;
        }
    }
    if (positionOk && attributesOk && childrenOk)
        return childrenValid;
    if (!table)
        return false;
    std::wstring line;
    if (flags & 32) {
        const std::wstring name = NextPositionName();
        line = XMLSavePosition(name) ? name + L" " : L"PositionFailed ";
    }
    std::wstring parts;
    const auto add = [&parts](bool failed, const wchar_t* part) {
        if (failed)
            parts += (parts.empty() ? L"" : L"/") + std::wstring(part);
    };
    add(!positionOk, L"position");
    add(!attributesOk, L"attribute");
    add(!childrenOk, L"child");
    line += tag + L" has an invalid " + parts;
    int entry = 0;
    if (table->AppendEntries(&entry, 1))
        table->SetCell(entry, 0, line);
    // Children report before their parent, so after a recursive run this holds the line of the
    // last failing element in that order.
    m_docType->lastReport = line;
    return false;
}

// Validates the document, or a text in its place, and is true without an active model. Flag 8 asks
// for recursion and 16 for the text to be placed beside the current element; the remaining bits go
// to XMLValidate. XMLLoad passes 15, which is 1 + 2 + 4 + 8, and XMLAddSubDoc passes 31 to add the
// placement.
bool CShellFile::XMLSetDocType(int flags, CShellTable* table, const std::wstring* text)
{
    if (!m_docType || !m_docType->IsActive())
        return true;
    CExtMarkup& doc = *m_document;
    // A text replaces the document for the check: a whole copy comes back afterwards.
    std::unique_ptr<CExtMarkup> saved;
    if (text && !text->empty()) {
        saved = doc.Clone();
        bool placed = false;
        // Placed in its surroundings, the text is also checked against its ancestors and siblings.
        // Without this flag it is judged as a document of its own.
        if (flags & 16) {
            const CMarkup::SPosition here = doc.GetPos();
            if (here.parent) {
                doc.OutOfElem();
                // After the former current element, which the move out made the child.
                placed = doc.AddSubDoc(*text, CMarkup::ADD_CHILD) && doc.IntoChildElem();
            } else {
                placed = doc.AddSubDoc(*text, 0);
            }
        } else {
            placed = doc.SetDoc(*text) && doc.FindElem();
        }
        if (!placed) {
            doc.RestoreFrom(std::move(saved), true);
            return false;
        }
    }
    if (table)
        table->TagEntries(-1);
    const bool valid = XMLValidate((flags & 8) != 0, table, flags & ~8);
    // The copy goes back whether the text was valid or not, so the check leaves the document as it
    // was.
    if (saved)
        doc.RestoreFrom(std::move(saved), true);
    return valid;
}

} // namespace qor
