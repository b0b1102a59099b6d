/*
 * Holds an XML text with a flat table of its elements, whose entries are offsets into the text and
 * links to other entries. Parse builds the table in document order; entry 0 stands for the whole
 * document, so index 0 also means no element in links and positions. A position names a parent, a
 * current element and a child, and FindNode adds a selected node. Edits change the text and then
 * bring the table into line, by parsing again (Edit) or by shifting entries (EditInTag,
 * InsertElements), so indexes held by a caller may be stale afterwards.
 */
#include "platform/Markup.h"

#include <algorithm>
#include <cwctype>

namespace qor {

namespace {

// Documents come from outside: limits that keep walks over the tree and attribute scans
// bounded.
constexpr std::size_t kMaxDepth = 2000;
// Counted for each start tag on its own; the 4001st attribute makes Parse fail.
constexpr int kMaxAttributes = 4000;

bool IsSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

// Every other character counts as part of a name when parsing; IsName is stricter and guards the
// names that callers want written.
bool EndsName(wchar_t c)
{
    return IsSpace(c) || c == L'/' || c == L'>' || c == L'=' || c == L'<' || c == L'"' || c == L'\'';
}

// A text that ends before the prefix does compares as unequal, so no length test is needed; at
// must not lie past the end, or compare throws.
bool StartsWith(const std::wstring& text, std::size_t at, std::wstring_view prefix)
{
    return text.compare(at, prefix.size(), prefix) == 0;
}

// Nodes with a fixed opening and closing text.
struct SDelimitedNode {
    std::wstring_view open;
    std::wstring_view close;
    int type;
};
// Parse and FindNode try these before the general declaration branch, since a comment and a CDATA
// section also begin with the two characters of a declaration.
constexpr SDelimitedNode kDelimitedNodes[] = {
    { L"<?", L"?>", CMarkup::MNT_PROCESSING_INSTRUCTION },
    { L"<!--", L"-->", CMarkup::MNT_COMMENT },
    { L"<![CDATA[", L"]]>", CMarkup::MNT_CDATA_SECTION },
};

const SDelimitedNode* FindDelimitedNode(const std::wstring& text, std::size_t at)
{
    for (const SDelimitedNode& node : kDelimitedNodes)
        if (text.compare(at, node.open.size(), node.open) == 0)
            return &node;
    return nullptr;
}

// A tag or attribute name that the parser reads back as one name.
bool IsName(std::wstring_view name)
{
    if (name.empty())
        return false;
    for (const wchar_t c : name)
        if (EndsName(c) || c == L'&' || c == L'!' || c == L'?' || c < 0x20)
            return false;
    return true;
}

// Gives 0 where no name begins, also at the end of the text; Parse uses that to reject a tag or
// attribute without a name.
int NameLength(const std::wstring& text, std::size_t at)
{
    std::size_t k = at;
    while (k < text.size() && !EndsName(text[k]))
        ++k;
    return static_cast<int>(k - at);
}

} // namespace

// ---- parsing ------------------------------------------------------------------------------

bool CMarkup::Parse(const std::wstring& text, std::vector<SElement>& elements, std::wstring& error) const
{
    // One pass from left to right with a stack of the open elements. The stack starts with entry 0
    // for the document, and an end tag is refused while only that one is left, so open.back() is
    // valid throughout. Several elements at the top level, or none, are accepted, which lets
    // AddSubDoc insert a run of siblings.
    elements.assign(1, SElement {});
    elements[0].length = static_cast<int>(text.size());
    std::vector<int> open { 0 };
    const std::size_t n = text.size();
    std::size_t i = 0;
    const auto fail = [&](const wchar_t* what) {
        // i still points at the start of the construct being read, so the offset reported is where
        // the tag or text run begins and not the character that was wrong.
        error = std::wstring(what) + L" at offset " + std::to_wstring(i);
        return false;
    };
    while (i < n) {
        if (text[i] != L'<') {
            std::size_t j = text.find(L'<', i);
            if (j == std::wstring::npos)
                j = n;
            // At the top level only white space and a byte order mark may stand between nodes;
            // inside an element the text is not looked at here.
            if (open.size() == 1)
                for (std::size_t k = i; k < j; ++k)
                    if (!IsSpace(text[k]) && text[k] != 0xFEFF)
                        return fail(L"text outside the root element");
            i = j;
            continue;
        }
        if (const SDelimitedNode* node = FindDelimitedNode(text, i)) {
            if (node->type == MNT_CDATA_SECTION && open.size() == 1)
                return fail(L"CDATA section outside the root element");
            // The search starts behind the opening text, so the closing text cannot share
            // characters with it.
            const std::size_t e = text.find(node->close, i + node->open.size());
            if (e == std::wstring::npos)
                return fail(L"unterminated comment, processing instruction or CDATA section");
            i = e + node->close.size();
        } else if (StartsWith(text, i, L"<!")) {
            std::size_t k = i + 2;
            int depth = 0;
            wchar_t quote = 0;
            // A > ends the declaration only outside quotes and square brackets, so an internal
            // subset with its own declarations, or a quoted value with a > in it, is passed over
            // as a whole.
            for (; k < n; ++k) {
                const wchar_t c = text[k];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == L'"' || c == L'\'') {
                    quote = c;
                } else if (c == L'[') {
                    ++depth;
                } else if (c == L']') {
                    --depth;
                } else if (c == L'>' && depth <= 0) {
                    break;
                }
            }
            if (k >= n)
                return fail(L"unterminated declaration");
            i = k + 1;
        } else if (StartsWith(text, i, L"</")) {
            const int nameLength = NameLength(text, i + 2);
            std::size_t k = i + 2 + static_cast<std::size_t>(nameLength);
            while (k < n && IsSpace(text[k]))
                ++k;
            if (nameLength == 0 || k >= n || text[k] != L'>')
                return fail(L"bad end tag");
            const int top = open.back();
            if (top == 0)
                return fail(L"end tag without start tag");
            SElement& element = elements[static_cast<std::size_t>(top)];
            const std::size_t start = static_cast<std::size_t>(element.start);
            // Comparing the lengths as well keeps a start tag ab from matching an end tag a, whose
            // characters agree as far as they go.
            if (NameLength(text, start + 1) != nameLength
                || text.compare(start + 1, static_cast<std::size_t>(nameLength), text, i + 2,
                       static_cast<std::size_t>(nameLength))
                    != 0)
                return fail(L"end tag does not match its start tag");
            // For <a x="1"><b/>hi</a>, a ends up with start 0, tagLength 9, endTagLength 4 and
            // length 19, and b with start 9, tagLength 4, length 4 and endTagLength 0. White space
            // before the > of an end tag counts towards its length.
            element.endTagLength = static_cast<int>(k + 1 - i);
            element.length = static_cast<int>(k + 1 - start);
            open.pop_back();
            i = k + 1;
        } else {
            const int nameLength = NameLength(text, i + 1);
            if (nameLength == 0)
                return fail(L"bad start tag");
            std::size_t k = i + 1 + static_cast<std::size_t>(nameLength);
            bool empty = false;
            int attributeCount = 0;
            for (;;) {
                while (k < n && IsSpace(text[k]))
                    ++k;
                if (k >= n)
                    return fail(L"unterminated start tag");
                if (text[k] == L'>') {
                    ++k;
                    break;
                }
                if (text[k] == L'/' && k + 1 < n && text[k + 1] == L'>') {
                    k += 2;
                    empty = true;
                    break;
                }
                const int attributeLength = NameLength(text, k);
                if (attributeLength == 0)
                    return fail(L"bad attribute");
                if (++attributeCount > kMaxAttributes)
                    return fail(L"too many attributes");
                k += static_cast<std::size_t>(attributeLength);
                while (k < n && IsSpace(text[k]))
                    ++k;
                if (k >= n || text[k] != L'=')
                    return fail(L"attribute without value");
                ++k;
                while (k < n && IsSpace(text[k]))
                    ++k;
                if (k >= n || (text[k] != L'"' && text[k] != L'\''))
                    return fail(L"attribute value without quotes");
                const std::size_t close = text.find(text[k], k + 1);
                // A < before the closing quote is refused, as XML requires; this also keeps a
                // forgotten quote from swallowing the tags that follow.
                if (close == std::wstring::npos || text.find(L'<', k + 1) < close)
                    return fail(L"unterminated attribute value");
                k = close + 1;
            }
            const int index = static_cast<int>(elements.size());
            SElement element;
            element.start = static_cast<int>(i);
            element.tagLength = static_cast<int>(k - i);
            // Final for an empty element; for others the end tag branch replaces it. After a
            // successful parse endTagLength is 0 just for elements closed by />.
            element.length = element.tagLength;
            element.parent = open.back();
            // This reference must not be used after the push_back below, which may move the table.
            SElement& parent = elements[static_cast<std::size_t>(element.parent)];
            element.prev = parent.lastChild;
            if (parent.lastChild)
                elements[static_cast<std::size_t>(parent.lastChild)].next = index;
            else
                parent.firstChild = index;
            parent.lastChild = index;
            elements.push_back(element);
            if (!empty) {
                // The stack also holds the document entry, so its size here equals the level of
                // the new element: level 2000 still opens, level 2001 is refused. Empty elements
                // are not pushed and not tested.
                if (open.size() > kMaxDepth)
                    return fail(L"elements nested too deeply");
                open.push_back(index);
            }
            i = k;
        }
    }
    if (open.size() != 1) {
        // The offset in the message is then the end of the text, where the end tag was expected at
        // the latest.
        i = n;
        return fail(L"element not closed");
    }
    return true;
}

bool CMarkup::SetDoc(std::wstring text)
{
    // Parsed into local variables first: a text that fails leaves the old text, table and
    // positions as they were, and only m_error changes. Success drops the saved positions, whose
    // indexes belong to the old table.
    std::vector<SElement> elements;
    std::wstring error;
    if (!Parse(text, elements, error)) {
        m_error = error;
        return false;
    }
    m_doc = std::move(text);
    m_elements = std::move(elements);
    m_error.clear();
    m_saved.clear();
    ResetPos();
    return true;
}

bool CMarkup::x_Restore(
    std::wstring text, const SPosition& pos, std::map<std::wstring, SPosition, std::less<>> saved)
{
    if (!SetDoc(std::move(text)))
        return false;
    // Must follow SetDoc, which clears the saved positions and resets the current one. SetPos then
    // replaces an index outside the new table by 0.
    m_saved = std::move(saved);
    SetPos(pos);
    return true;
}

// ---- positions ---------------------------------------------------------------------------

void CMarkup::ResetPos()
{
    m_pos = {};
    m_nodeType = m_nodeOffset = m_nodeLength = 0;
}

// The parent stays, so the next FindElem starts again with the first element of the same level.
void CMarkup::ResetMainPos()
{
    m_pos.current = m_pos.child = 0;
    m_nodeType = m_nodeOffset = m_nodeLength = 0;
}

void CMarkup::SetPos(const SPosition& pos)
{
    const int count = static_cast<int>(m_elements.size());
    const auto valid = [count](int i) { return i >= 0 && i < count ? i : 0; };
    m_pos = { valid(pos.parent), valid(pos.current), valid(pos.child) };
    m_nodeType = m_nodeOffset = m_nodeLength = 0;
}

// Parse appends each element at its start tag, so the starts grow strictly and a binary search
// works. Entry 0 is skipped because it starts at 0, as the first element may. Gives 0 unless an
// element begins exactly at the offset.
int CMarkup::ElementAtOffset(int offset) const
{
    const auto it = std::lower_bound(m_elements.begin() + 1, m_elements.end(), offset,
        [](const SElement& e, int value) { return e.start < value; });
    return it != m_elements.end() && it->start == offset ? static_cast<int>(it - m_elements.begin()) : 0;
}

bool CMarkup::IsTag(int element, std::wstring_view tag) const
{
    if (tag.empty() || tag == L"*")
        return true;
    const SElement& e = m_elements[static_cast<std::size_t>(element)];
    const auto start = static_cast<std::size_t>(e.start) + 1;
    return static_cast<std::size_t>(NameLength(m_doc, start)) == tag.size()
        && m_doc.compare(start, tag.size(), tag) == 0;
}

// With after 0 the search begins at the first child of parent, otherwise behind after; repeated
// calls therefore walk through the matches of one level without going down into children.
bool CMarkup::FindSibling(int parent, int after, std::wstring_view tag, int& found) const
{
    int i = after ? m_elements[static_cast<std::size_t>(after)].next
                  : m_elements[static_cast<std::size_t>(parent)].firstChild;
    for (; i; i = m_elements[static_cast<std::size_t>(i)].next) {
        if (IsTag(i, tag)) {
            found = i;
            return true;
        }
    }
    return false;
}

// A plain name is looked for among the siblings after the current element. A path is taken step by
// step: /a/b goes to the top, finds a, enters it and finds b there. Each step takes the first
// match and does not come back for a later one, so /a/b fails when only a second a holds a b. A
// failed path puts m_pos back.
bool CMarkup::FindElem(std::wstring_view tag)
{
    if (tag.find(L'/') != std::wstring_view::npos) {
        const SPosition saved = m_pos;
        if (tag.front() == L'/') {
            ResetPos();
            tag.remove_prefix(1);
        }
        for (;;) {
            const std::size_t slash = tag.find(L'/');
            if (slash == std::wstring_view::npos)
                break;
            if (!FindElem(tag.substr(0, slash)) || !IntoElem()) {
                m_pos = saved;
                return false;
            }
            tag.remove_prefix(slash + 1);
        }
        if (!FindElem(tag)) {
            m_pos = saved;
            return false;
        }
        return true;
    }
    int found = 0;
    if (!FindSibling(m_pos.parent, m_pos.current, tag, found))
        return false;
    m_pos.current = found;
    m_pos.child = 0;
    m_nodeType = MNT_ELEMENT;
    m_nodeOffset = m_elements[static_cast<std::size_t>(found)].start;
    m_nodeLength = m_elements[static_cast<std::size_t>(found)].length;
    return true;
}

// Without a current element the first one of the level is made current, and it stays so even when
// no child matches.
bool CMarkup::FindChildElem(std::wstring_view tag)
{
    if (!m_pos.current && !FindElem())
        return false;
    int found = 0;
    if (!FindSibling(m_pos.current, m_pos.child, tag, found))
        return false;
    m_pos.child = found;
    return true;
}

bool CMarkup::IntoElem()
{
    if (!m_pos.current)
        return false;
    // A child position left behind by OutOfElem is not carried in: the level starts afresh.
    m_pos = { m_pos.current, 0, 0 };
    m_nodeType = m_nodeOffset = m_nodeLength = 0;
    return true;
}

bool CMarkup::IntoChildElem()
{
    if (!m_pos.current || !m_pos.child)
        return false;
    // The child becomes the current element one level down, so a following FindElem goes on with
    // the siblings after it.
    m_pos = { m_pos.current, m_pos.child, 0 };
    m_nodeType = m_nodeOffset = m_nodeLength = 0;
    return true;
}

bool CMarkup::OutOfElem()
{
    if (!m_pos.parent)
        return false;
    // The way back keeps both places: in <a><b/></a> with b current inside a, the position {1, 2,
    // 0} becomes {0, 1, 2}, with a current and b as its child.
    m_pos = { m_elements[static_cast<std::size_t>(m_pos.parent)].parent, m_pos.parent, m_pos.current };
    m_nodeType = m_nodeOffset = m_nodeLength = 0;
    return true;
}

// Gives the text between the tags as its begin and one past its end: 9 and 15 for a in <a
// x="1"><b/>hi</a>. An empty element gives two equal offsets behind its tag.
bool CMarkup::ContentRange(int element, int& begin, int& end) const
{
    if (element < 0 || element >= static_cast<int>(m_elements.size()))
        return false;
    if (element == 0) {
        begin = 0;
        end = static_cast<int>(m_doc.size());
        return true;
    }
    const SElement& e = m_elements[static_cast<std::size_t>(element)];
    begin = e.start + e.tagLength;
    end = e.start + e.length - e.endTagLength;
    return true;
}

// Walks the content of the parent from node to node, starting behind the selected node, else
// behind the current element, else at the start of the level. type is a mask of MNT_ bits, or 0
// for any kind. A child element is passed over by its whole length, so the walk stays on one
// level.
bool CMarkup::FindNode(int type)
{
    int begin = 0;
    int end = 0;
    ContentRange(m_pos.parent, begin, end);
    int s = begin;
    if (m_nodeType && m_nodeLength)
        s = m_nodeOffset + m_nodeLength;
    else if (m_pos.current)
        s = m_elements[static_cast<std::size_t>(m_pos.current)].start
            + m_elements[static_cast<std::size_t>(m_pos.current)].length;
    while (s < end) {
        const auto at = static_cast<std::size_t>(s);
        int nodeType = 0;
        std::size_t stop = 0;
        int element = 0;
        if (m_doc[at] != L'<') {
            stop = std::min(m_doc.find(L'<', at), static_cast<std::size_t>(end));
            nodeType = MNT_WHITESPACE;
            for (std::size_t k = at; k < stop; ++k)
                if (!IsSpace(m_doc[k]))
                    nodeType = MNT_TEXT;
        } else if (const SDelimitedNode* delimited = FindDelimitedNode(m_doc, at)) {
            nodeType = delimited->type;
            stop = m_doc.find(delimited->close, at);
            stop = stop == std::wstring::npos ? stop : stop + delimited->close.size();
        } else if (StartsWith(m_doc, at, L"<!")) {
            nodeType = MNT_DOCUMENT_TYPE;
            int depth = 0;
            stop = at + 2;
            while (stop < m_doc.size() && !(m_doc[stop] == L'>' && depth <= 0)) {
                depth += m_doc[stop] == L'[' ? 1 : m_doc[stop] == L']' ? -1 : 0;
                ++stop;
            }
            ++stop;
        } else {
            // A < that begins none of the nodes above has to be a start tag; if the table has no
            // element at this offset, the walk stops.
            element = ElementAtOffset(s);
            if (!element)
                return false;
            nodeType = MNT_ELEMENT;
            stop = at + static_cast<std::size_t>(m_elements[static_cast<std::size_t>(element)].length);
        }
        // A construct without its end (only in a text that did not parse) ends the level.
        if (stop == std::wstring::npos || stop <= at || stop > static_cast<std::size_t>(end))
            stop = static_cast<std::size_t>(end);
        if (type == 0 || (nodeType & type)) {
            // Only an element moves the current position. Other nodes are kept just as type,
            // offset and length, and the next call goes on behind them.
            if (element) {
                m_pos.current = element;
                m_pos.child = 0;
            }
            m_nodeType = nodeType;
            m_nodeOffset = s;
            m_nodeLength = static_cast<int>(stop - at);
            return true;
        }
        s = static_cast<int>(stop);
    }
    return false;
}

// ---- reading -----------------------------------------------------------------------------

std::wstring CMarkup::TagOf(int element) const
{
    if (element <= 0 || element >= static_cast<int>(m_elements.size()))
        return {};
    const auto start = static_cast<std::size_t>(m_elements[static_cast<std::size_t>(element)].start) + 1;
    return m_doc.substr(start, static_cast<std::size_t>(NameLength(m_doc, start)));
}

std::wstring CMarkup::GetTagName() const
{
    switch (m_nodeType) {
    case 0:
    case MNT_ELEMENT:
        return TagOf(m_pos.current);
    case MNT_TEXT:
    case MNT_WHITESPACE:
        return L"#text";
    case MNT_CDATA_SECTION:
        return L"#cdata-section";
    case MNT_COMMENT:
        return L"#comment";
    case MNT_PROCESSING_INSTRUCTION:
        return m_doc.substr(static_cast<std::size_t>(m_nodeOffset) + 2,
            static_cast<std::size_t>(NameLength(m_doc, static_cast<std::size_t>(m_nodeOffset) + 2)));
    default:
        return m_doc.substr(static_cast<std::size_t>(m_nodeOffset) + 2,
            static_cast<std::size_t>(NameLength(m_doc, static_cast<std::size_t>(m_nodeOffset) + 2)));
    }
}

// Leans on Parse having accepted the tag: each name has a quoted value, and the closing quote is
// inside the tag. The results are offsets into m_doc, good only until the text changes. For <a
// x="1"> at offset 0 the name is at 3 with length 1 and the value at 6 with length 1.
void CMarkup::ParseAttributes(int element, std::vector<SAttribute>& out) const
{
    out.clear();
    if (element <= 0 || element >= static_cast<int>(m_elements.size()))
        return;
    const SElement& e = m_elements[static_cast<std::size_t>(element)];
    std::size_t k = static_cast<std::size_t>(e.start) + 1;
    k += static_cast<std::size_t>(NameLength(m_doc, k));
    const std::size_t end = static_cast<std::size_t>(e.start + e.tagLength);
    for (;;) {
        while (k < end && IsSpace(m_doc[k]))
            ++k;
        if (k >= end || m_doc[k] == L'>' || m_doc[k] == L'/')
            return;
        SAttribute a {};
        a.nameStart = static_cast<int>(k);
        a.nameLength = NameLength(m_doc, k);
        k += static_cast<std::size_t>(a.nameLength);
        while (k < end && m_doc[k] != L'"' && m_doc[k] != L'\'')
            ++k;
        if (k >= end)
            return;
        const std::size_t close = m_doc.find(m_doc[k], k + 1);
        a.valueStart = static_cast<int>(k + 1);
        a.valueLength = static_cast<int>(close - k - 1);
        out.push_back(a);
        k = close + 1;
    }
}

// The first attribute of that name counts. An empty value and an absent attribute both give an
// empty string, so the result cannot tell them apart.
std::wstring CMarkup::GetAttribOf(int element, std::wstring_view name) const
{
    std::vector<SAttribute> attributes;
    ParseAttributes(element, attributes);
    for (const SAttribute& a : attributes)
        if (static_cast<std::size_t>(a.nameLength) == name.size()
            && m_doc.compare(static_cast<std::size_t>(a.nameStart), name.size(), name) == 0)
            return UnescapeText(std::wstring_view(m_doc).substr(
                static_cast<std::size_t>(a.valueStart), static_cast<std::size_t>(a.valueLength)));
    return {};
}

// n counts from 0 in the order of the text; the empty result past the last attribute can end a
// loop over the names.
std::wstring CMarkup::GetAttribName(int n) const
{
    std::vector<SAttribute> attributes;
    ParseAttributes(m_pos.current, attributes);
    if (n < 0 || n >= static_cast<int>(attributes.size()))
        return {};
    const SAttribute& a = attributes[static_cast<std::size_t>(n)];
    return m_doc.substr(static_cast<std::size_t>(a.nameStart), static_cast<std::size_t>(a.nameLength));
}

std::wstring CMarkup::GetDataOf(int element) const
{
    int begin = 0;
    int end = 0;
    // An element with child elements gives no data, even when text stands between them.
    if (element <= 0 || !ContentRange(element, begin, end)
        || m_elements[static_cast<std::size_t>(element)].firstChild)
        return {};
    const std::wstring_view content = std::wstring_view(m_doc).substr(
        static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
    const std::size_t first = content.find_first_not_of(L" \t\r\n");
    // If the first thing after white space is a CDATA section, its inside is returned as it
    // stands, without unescaping, since & has no special meaning there.
    if (first != std::wstring_view::npos && content.compare(first, 9, L"<![CDATA[") == 0) {
        const std::size_t close = content.find(L"]]>", first + 9);
        if (close != std::wstring_view::npos)
            return std::wstring(content.substr(first + 9, close - first - 9));
    }
    return UnescapeText(content);
}

std::wstring CMarkup::GetData() const
{
    if (m_nodeType && m_nodeType != MNT_ELEMENT) {
        const std::wstring_view node = std::wstring_view(m_doc).substr(
            static_cast<std::size_t>(m_nodeOffset), static_cast<std::size_t>(m_nodeLength));
        const auto inner = [node](std::size_t open, std::size_t close) {
            // Cuts off the opening and closing marks, whose lengths are passed in: a comment of 8
            // characters with marks of 4 and 3 leaves 1. A node shorter than its marks gives an
            // empty string, where the unsigned subtraction would wrap round.
            return node.size() >= open + close ? std::wstring(node.substr(open, node.size() - open - close))
                                               : std::wstring();
        };
        switch (m_nodeType) {
        case MNT_TEXT:
        case MNT_WHITESPACE:
            return UnescapeText(node);
        case MNT_CDATA_SECTION:
            return inner(9, 3);
        case MNT_COMMENT:
            return inner(4, 3);
        case MNT_PROCESSING_INSTRUCTION:
            return inner(2, 2);
        default:
            return inner(2, 1);
        }
    }
    return GetDataOf(m_pos.current);
}

std::wstring CMarkup::GetSubDoc(int element) const
{
    if (element <= 0 || element >= static_cast<int>(m_elements.size()))
        return {};
    const SElement& e = m_elements[static_cast<std::size_t>(element)];
    return m_doc.substr(static_cast<std::size_t>(e.start), static_cast<std::size_t>(e.length));
}

// True for <a/> but not for <a></a>, whose end tag has length 4. Content can go into the first
// form only after it has been given an end tag.
bool CMarkup::IsEmptyElement(int element) const
{
    return element > 0 && element < static_cast<int>(m_elements.size())
        && m_elements[static_cast<std::size_t>(element)].endTagLength == 0;
}

int CMarkup::CountChildren(int element) const
{
    int count = 0;
    for (int i = FirstChild(element); i; i = NextSibling(i))
        ++count;
    return count;
}

// Accepts 0, unlike NextSibling and ParentOf, and then gives the first top-level element.
int CMarkup::FirstChild(int element) const
{
    return element >= 0 && element < static_cast<int>(m_elements.size())
        ? m_elements[static_cast<std::size_t>(element)].firstChild
        : 0;
}

int CMarkup::NextSibling(int element) const
{
    return element > 0 && element < static_cast<int>(m_elements.size())
        ? m_elements[static_cast<std::size_t>(element)].next
        : 0;
}

int CMarkup::ParentOf(int element) const
{
    return element > 0 && element < static_cast<int>(m_elements.size())
        ? m_elements[static_cast<std::size_t>(element)].parent
        : 0;
}

// No element is reported as -1, since 0 is the offset of an element at the very start of the text.
int CMarkup::ElementStart(int element) const
{
    return element > 0 && element < static_cast<int>(m_elements.size())
        ? m_elements[static_cast<std::size_t>(element)].start
        : -1;
}

// ---- editing -------------------------------------------------------------------------------

void CMarkup::x_DocChange(int offset, int count, std::wstring_view insert)
{
    // Changes the text alone: the table and the positions are out of step until the caller has
    // parsed again or shifted them. An offset or count that reaches outside the text is clamped.
    const int size = static_cast<int>(m_doc.size());
    offset = std::clamp(offset, 0, size);
    count = std::clamp(count, 0, size - offset);
    m_doc.replace(static_cast<std::size_t>(offset), static_cast<std::size_t>(count), insert);
}

// The general way to change the text: replace count characters, parse the whole result and find
// each position again. Indexes may mean other elements afterwards, so positions are turned into
// start offsets, moved and looked up in the new table. When the parse fails, text, table and
// positions are as before and m_error tells why.
bool CMarkup::Edit(int offset, int count, std::wstring_view insert)
{
    // Positions are carried across by the offsets of their elements.
    const int delta = static_cast<int>(insert.size()) - count;
    const auto toOffset = [this](int element) { return element > 0 ? ElementStart(element) : -1; };
    // Replacing 4 characters at 10 by 6 gives delta 2: a start of 8 stays, 14 becomes 16, and 10
    // to 13 were removed, so they give -1, which back turns into index 0. When nothing is removed,
    // an element that starts right at the offset is pushed behind the inserted text.
    const auto moved = [offset, count, delta](int start) {
        if (start < 0 || start < offset)
            return start;
        if (start >= offset + count && !(count > 0 && start == offset))
            return start + delta;
        return -1;
    };
    struct SOffsets {
        int parent, current, child;
    };
    const auto capture = [&](const SPosition& p) {
        return SOffsets { moved(toOffset(p.parent)), moved(toOffset(p.current)), moved(toOffset(p.child)) };
    };
    const SOffsets position = capture(m_pos);
    std::vector<std::pair<std::wstring, SOffsets>> saved;
    for (const auto& [name, p] : m_saved)
        saved.emplace_back(name, capture(p));

    const std::wstring removed
        = m_doc.substr(static_cast<std::size_t>(std::clamp(offset, 0, static_cast<int>(m_doc.size()))),
            static_cast<std::size_t>(std::max(count, 0)));
    x_DocChange(offset, count, insert);
    std::vector<SElement> elements;
    std::wstring error;
    if (!Parse(m_doc, elements, error)) {
        // An edit that would leave a text beyond the limits is taken back.
        x_DocChange(offset, static_cast<int>(insert.size()), removed);
        m_error = error;
        return false;
    }
    m_elements = std::move(elements);
    const auto back = [this](const SOffsets& o) {
        const auto index = [this](int start) { return start >= 0 ? ElementAtOffset(start) : 0; };
        return SPosition { index(o.parent), index(o.current), index(o.child) };
    };
    m_pos = back(position);
    // The node offsets refer to the old text. A caller that wants a node selected sets it after
    // the edit, as AddNode does.
    m_nodeType = m_nodeOffset = m_nodeLength = 0;
    m_saved.clear();
    for (const auto& [name, o] : saved)
        m_saved[name] = back(o);
    return true;
}

// A cheaper edit for changes inside one start tag: just that tag is parsed, and offsets and
// lengths are shifted instead of building the table anew. No element is added or removed, so
// indexes, m_pos and m_saved stay valid. offset counts from the start of the document and must lie
// in the tag.
bool CMarkup::EditInTag(int element, int offset, int count, std::wstring_view insert)
{
    SElement& e = m_elements[static_cast<std::size_t>(element)];
    std::wstring tag = m_doc.substr(static_cast<std::size_t>(e.start), static_cast<std::size_t>(e.tagLength));
    tag.replace(static_cast<std::size_t>(offset - e.start), static_cast<std::size_t>(count), insert);
    // The changed start tag must still read as this one start tag.
    std::vector<SElement> check;
    std::wstring error;
    // A tag that is not empty gets an end tag for the test, as Parse refuses an open element. The
    // result must then be one element whose start tag covers the whole string, which rules out a >
    // that ends it early.
    const std::wstring closed = e.endTagLength ? tag + L"</" + TagOf(element) + L">" : tag;
    if (!Parse(closed, check, error) || check.size() != 2
        || check[1].tagLength != static_cast<int>(tag.size())) {
        m_error = error;
        return false;
    }
    const int delta = static_cast<int>(insert.size()) - count;
    x_DocChange(offset, count, insert);
    e.tagLength += delta;
    e.length += delta;
    // The loop stops at index 0, so the document's own length is adjusted separately below it.
    for (int a = e.parent; a; a = m_elements[static_cast<std::size_t>(a)].parent)
        m_elements[static_cast<std::size_t>(a)].length += delta;
    m_elements[0].length += delta;
    // Table order is document order, so the elements behind this one in the table are those that
    // start after the edited place.
    for (std::size_t i = static_cast<std::size_t>(element) + 1; i < m_elements.size(); ++i)
        m_elements[i].start += delta;
    m_nodeType = m_nodeOffset = m_nodeLength = 0;
    return true;
}

// Splices a parsed fragment into the table without parsing the document again. parsed is the
// fragment's own table, whose entry 0 is left out, and at must lie in the content of parent but
// not inside one of its children. The depth test comes before the first change, so a refusal
// leaves everything as it was.
bool CMarkup::InsertElements(int at, int parent, std::wstring_view text, const std::vector<SElement>& parsed)
{
    // The inserted elements must not nest deeper than the limit below their parent.
    std::size_t depth = 0;
    for (int a = parent; a; a = m_elements[static_cast<std::size_t>(a)].parent)
        ++depth;
    for (std::size_t j = 1; j < parsed.size(); ++j) {
        // The levels inside the fragment are added to the depth of the parent, so a fragment that
        // keeps the limit by itself may still be refused here.
        std::size_t d = depth + 1;
        for (int a = parsed[j].parent; a; a = parsed[static_cast<std::size_t>(a)].parent)
            ++d;
        if (d > kMaxDepth)
            return false;
    }
    const int n = static_cast<int>(m_elements.size()) - 1;
    const int m = static_cast<int>(parsed.size()) - 1;
    const int delta = static_cast<int>(text.size());
    // k: where the new elements go in document order; the elements from k on move up by m.
    const auto first = std::lower_bound(m_elements.begin() + 1, m_elements.end(), at,
        [](const SElement& e, int value) { return e.start < value; });
    // Putting <x/> at 7 in <a><b/><c/></a> gives k 3, next 3 (c) and prev 2 (b). With m 1 and
    // delta 4, c moves to index 4 and start 11, and x takes index 3.
    const int k = static_cast<int>(first - m_elements.begin());
    // If the element at k has another parent, or there is none, the new ones go to the end of the
    // level: next is 0 and prev is the last child.
    int next = k <= n && m_elements[static_cast<std::size_t>(k)].parent == parent ? k : 0;
    int prev = next ? m_elements[static_cast<std::size_t>(next)].prev
                    : m_elements[static_cast<std::size_t>(parent)].lastChild;
    x_DocChange(at, 0, text);
    // k is at least 1, so the 0 that means no element never moves. parent and prev start before
    // at, hence lie below k and need no shift of their own.
    const auto shift = [k, m](int& index) {
        if (index >= k)
            index += m;
    };
    if (k <= n) {
        for (std::size_t i = 0; i < m_elements.size(); ++i) {
            SElement& e = m_elements[i];
            shift(e.parent);
            shift(e.firstChild);
            shift(e.lastChild);
            shift(e.next);
            shift(e.prev);
            if (static_cast<int>(i) >= k)
                e.start += delta;
        }
        shift(next);
        shift(m_pos.parent);
        shift(m_pos.current);
        shift(m_pos.child);
        for (auto& [name, pos] : m_saved) {
            shift(pos.parent);
            shift(pos.current);
            shift(pos.child);
        }
    }
    for (int a = parent; a; a = m_elements[static_cast<std::size_t>(a)].parent)
        m_elements[static_cast<std::size_t>(a)].length += delta;
    m_elements[0].length += delta;
    std::vector<SElement> added(parsed.begin() + 1, parsed.end());
    // Fragment index 1 lands at k and index 2 at k + 1, while 0 stays 0.
    const auto place = [k](int index) { return index ? k + index - 1 : 0; };
    int firstTop = 0;
    int lastTop = 0;
    for (std::size_t j = 0; j < added.size(); ++j) {
        SElement& e = added[j];
        const int index = k + static_cast<int>(j);
        e.start += at;
        // Top-level elements of the fragment become children of parent. The links among them are
        // already right; only the two outer ends are tied to prev and next below.
        const bool top = e.parent == 0;
        e.parent = top ? parent : place(e.parent);
        e.firstChild = place(e.firstChild);
        e.lastChild = place(e.lastChild);
        e.next = place(e.next);
        e.prev = place(e.prev);
        if (top) {
            if (!firstTop)
                firstTop = index;
            lastTop = index;
        }
    }
    if (firstTop) {
        added[static_cast<std::size_t>(firstTop - k)].prev = prev;
        added[static_cast<std::size_t>(lastTop - k)].next = next;
    }
    m_elements.insert(m_elements.begin() + k, added.begin(), added.end());
    if (firstTop) {
        // Taken after the insert, since growing the table can move its entries.
        SElement& p = m_elements[static_cast<std::size_t>(parent)];
        if (prev)
            m_elements[static_cast<std::size_t>(prev)].next = firstTop;
        else
            p.firstChild = firstTop;
        if (next)
            m_elements[static_cast<std::size_t>(next)].prev = lastTop;
        else
            p.lastChild = lastTop;
    }
    m_nodeType = m_nodeOffset = m_nodeLength = 0;
    return true;
}

// Replaces the value of the first attribute of that name, or adds the attribute at the end of the
// start tag. False for an unusable name or index, or when EditInTag refuses the result.
bool CMarkup::SetAttribOf(int element, std::wstring_view name, std::wstring_view value)
{
    if (element <= 0 || element >= static_cast<int>(m_elements.size()) || !IsName(name))
        return false;
    std::vector<SAttribute> attributes;
    ParseAttributes(element, attributes);
    const std::wstring escaped = EscapeText(value, true);
    for (const SAttribute& a : attributes) {
        if (static_cast<std::size_t>(a.nameLength) == name.size()
            && m_doc.compare(static_cast<std::size_t>(a.nameStart), name.size(), name) == 0) {
            // The character before the value is its opening quote. Between double quotes the
            // escaped value fits as it is, because EscapeText has turned each double quote into a
            // reference.
            if (m_doc[static_cast<std::size_t>(a.valueStart - 1)] != L'\'')
                return EditInTag(element, a.valueStart, a.valueLength, escaped);
            // A value between apostrophes keeps them: an apostrophe in it is written as a reference.
            std::wstring quoted;
            for (const wchar_t c : escaped)
                quoted += c == L'\'' ? std::wstring(L"&apos;") : std::wstring(1, c);
            return EditInTag(element, a.valueStart, a.valueLength, quoted);
        }
    }
    const SElement& e = m_elements[static_cast<std::size_t>(element)];
    // Steps back over /> or >: for <b/> at offset 9 this is 9 + 4 - 2 = 11, right behind the name.
    const int at = e.start + e.tagLength - (e.endTagLength == 0 ? 2 : 1);
    return EditInTag(element, at, 0, L" " + std::wstring(name) + L"=\"" + escaped + L"\"");
}

bool CMarkup::SetAttrib(std::wstring_view name, int value)
{
    return SetAttribOf(m_pos.current, name, std::to_wstring(value));
}

bool CMarkup::RemoveAttribOf(int element, std::wstring_view name)
{
    std::vector<SAttribute> attributes;
    ParseAttributes(element, attributes);
    for (const SAttribute& a : attributes) {
        if (static_cast<std::size_t>(a.nameLength) == name.size()
            && m_doc.compare(static_cast<std::size_t>(a.nameStart), name.size(), name) == 0) {
            int from = a.nameStart;
            // The white space before the attribute goes with it, and the + 1 below takes the
            // closing quote: in <a x="1"> from becomes 2 and 6 characters go, which leaves <a>.
            while (from > 0 && IsSpace(m_doc[static_cast<std::size_t>(from - 1)]))
                --from;
            return EditInTag(element, from, a.valueStart + a.valueLength + 1 - from, L"");
        }
    }
    return false;
}

// Replaces the whole content, comments included. An element with child elements is refused, as
// they would be lost.
bool CMarkup::SetDataOf(int element, std::wstring_view text, bool cdata)
{
    if (element <= 0 || element >= static_cast<int>(m_elements.size())
        || m_elements[static_cast<std::size_t>(element)].firstChild)
        return false;
    // A CDATA section cannot contain its own end mark, so a text with that mark is written escaped
    // instead.
    const std::wstring content = cdata && text.find(L"]]>") == std::wstring_view::npos
        ? L"<![CDATA[" + std::wstring(text) + L"]]>"
        : EscapeText(text, false);
    // A copy and not a reference, since Edit replaces the table.
    const SElement e = m_elements[static_cast<std::size_t>(element)];
    if (e.endTagLength == 0) {
        if (content.empty())
            return true;
        // The /> makes way for >, the content and an end tag: <b/> with the text hi turns into
        // <b>hi</b>.
        Edit(e.start + e.tagLength - 2, 2, L">" + content + L"</" + TagOf(element) + L">");
        return true;
    }
    int begin = 0;
    int end = 0;
    ContentRange(element, begin, end);
    Edit(begin, end - begin, content);
    return true;
}

bool CMarkup::AddElem(std::wstring_view tag, std::wstring_view value, int flags)
{
    // Checked before the name is pasted into a tag, where a space or a > in it would change what
    // the tag says.
    if (!IsName(tag))
        return false;
    const std::wstring name(tag);
    const std::wstring text = value.empty()
        ? L"<" + name + L"/>"
        : L"<" + name + L">" + EscapeText(value, false) + L"</" + name + L">";
    return AddSubDoc(text, flags);
}

// Finds where a new sibling or child goes and sets parent to the element that will hold it: next
// to the reference element if there is one, else at the start or end of the parent's content.
// Gives -1 when a child is asked for without a current element. It may change the text itself,
// when the parent has no end tag yet.
int CMarkup::InsertOffset(bool child, bool before, int& parent)
{
    int reference = child ? m_pos.child : m_pos.current;
    parent = child ? m_pos.current : m_pos.parent;
    if (child && !m_pos.current)
        return -1;
    if (IsEmptyElement(parent)) {
        // An empty element gets an end tag before it can hold children.
        const SElement e = m_elements[static_cast<std::size_t>(parent)];
        Edit(e.start + e.tagLength - 2, 2, L"></" + TagOf(parent) + L">");
        // Read again from m_pos, which Edit has carried over to the new table. The element was
        // empty, so there is no child to serve as reference.
        parent = child ? m_pos.current : m_pos.parent;
        reference = 0;
    }
    if (reference) {
        const SElement& r = m_elements[static_cast<std::size_t>(reference)];
        return before ? r.start : r.start + r.length;
    }
    int begin = 0;
    int end = 0;
    ContentRange(parent, begin, end);
    return before ? begin : end;
}

bool CMarkup::AddSubDoc(std::wstring_view text, int flags)
{
    const bool child = (flags & ADD_CHILD) != 0;
    int parent = 0;
    const int at = InsertOffset(child, (flags & ADD_BEFORE) != 0, parent);
    if (at < 0)
        return false;
    std::vector<SElement> check;
    std::wstring error;
    // Fewer than two entries mean that the text holds no element: a fragment of just comments or
    // white space is refused.
    if (!Parse(std::wstring(text), check, error) || check.size() < 2)
        return false;
    if (!InsertElements(at, parent, text, check))
        return false;
    const int added = ElementAtOffset(at);
    if (child)
        m_pos.child = added;
    else
        m_pos.current = added, m_pos.child = 0;
    return added != 0;
}

bool CMarkup::AddNode(int type, std::wstring_view text, int flags)
{
    std::wstring node;
    switch (type) {
    case MNT_PROCESSING_INSTRUCTION:
        node = L"<?" + std::wstring(text) + L"?>";
        break;
    case MNT_COMMENT:
        node = L"<!--" + std::wstring(text) + L"-->";
        break;
    case MNT_DOCUMENT_TYPE:
        node = L"<!DOCTYPE " + std::wstring(text) + L">";
        break;
    default:
        return false;
    }
    // A text that would end its node early, or leave it open, is refused.
    std::vector<SElement> check;
    std::wstring error;
    // The extra element shows where the node ends: characters left over after an early end fail as
    // text outside the root, and a node that is still open would take the element in.
    if (!Parse(node + L"<x/>", check, error) || check.size() != 2)
        return false;
    const bool before = (flags & ADD_BEFORE) != 0;
    int at = 0;
    // A selected node is the reference point if there is one; otherwise InsertOffset goes by the
    // current element.
    if (m_nodeType && m_nodeLength)
        at = before ? m_nodeOffset : m_nodeOffset + m_nodeLength;
    else {
        int parent = 0;
        at = InsertOffset(false, before, parent);
    }
    if (!Edit(at, 0, node))
        return false;
    // Set after Edit, which clears the selection. The new node is selected, so a following
    // FindNode goes on behind it, while m_pos.current is not moved.
    m_nodeType = type;
    m_nodeOffset = at;
    m_nodeLength = static_cast<int>(node.size());
    return true;
}

// slot is m_pos.current or m_pos.child itself and not a copy. Comparing addresses tells which,
// because a child position means nothing once the current element has changed.
bool CMarkup::RemoveAt(int& slot)
{
    if (!slot)
        return false;
    // The previous sibling becomes current, so that a search goes on after the removed one.
    const SElement e = m_elements[static_cast<std::size_t>(slot)];
    // Done before Edit, so that Edit carries the new position over. Without a previous sibling it
    // is 0, and the next search starts with the first element of the level, which is then the one
    // after the removed.
    slot = e.prev;
    if (&slot == &m_pos.current)
        m_pos.child = 0;
    Edit(e.start, e.length, L"");
    return true;
}

// order lists the element indexes of all children in their new order. Table order is document
// order, so children is ascending, and equality with the sorted list proves that no child is left
// out, repeated or foreign.
bool CMarkup::ReorderChildren(int parent, const std::vector<int>& order)
{
    std::vector<int> children;
    for (int e = FirstChild(parent); e; e = NextSibling(e))
        children.push_back(e);
    if (children.size() != order.size())
        return false;
    std::vector<int> sorted(order);
    std::sort(sorted.begin(), sorted.end());
    if (sorted != children)
        return false;
    if (children.empty())
        return true;
    const SElement& first = m_elements[static_cast<std::size_t>(children.front())];
    const SElement& last = m_elements[static_cast<std::size_t>(children.back())];
    const int begin = first.start;
    const int end = last.start + last.length;
    std::wstring text;
    text.reserve(static_cast<std::size_t>(end - begin));
    for (std::size_t i = 0; i < children.size(); ++i) {
        const SElement& e = m_elements[static_cast<std::size_t>(order[i])];
        text.append(m_doc, static_cast<std::size_t>(e.start), static_cast<std::size_t>(e.length));
        // What stands between the children keeps its place while the elements change theirs: A 1 B
        // 2 C with the order C, A, B becomes C 1 A 2 B.
        if (i + 1 < children.size()) {
            const SElement& here = m_elements[static_cast<std::size_t>(children[i])];
            const int gapStart = here.start + here.length;
            const int gapEnd = m_elements[static_cast<std::size_t>(children[i + 1])].start;
            text.append(
                m_doc, static_cast<std::size_t>(gapStart), static_cast<std::size_t>(gapEnd - gapStart));
        }
    }
    // The replaced range covers all the children, so a position on one of them, or on an element
    // inside one, comes back as 0.
    return Edit(begin, end - begin, text);
}

bool CMarkup::RemoveElem()
{
    return RemoveAt(m_pos.current);
}

bool CMarkup::RemoveChildElem()
{
    return RemoveAt(m_pos.child);
}

bool CMarkup::RemoveNode()
{
    if (m_nodeType == MNT_ELEMENT || (!m_nodeType && m_pos.current))
        return RemoveElem();
    if (!m_nodeType || !m_nodeLength)
        return false;
    // Edit clears the selection, so the next FindNode goes on behind the current element or,
    // without one, from the start of the level.
    Edit(m_nodeOffset, m_nodeLength, L"");
    return true;
}

// ---- saved positions -----------------------------------------------------------------------

bool CMarkup::SavePos(std::wstring_view name)
{
    if (name.empty())
        return false;
    // A name already in use is overwritten. Only the element position is stored, not a selected
    // node.
    m_saved[std::wstring(name)] = m_pos;
    return true;
}

bool CMarkup::RestorePos(std::wstring_view name)
{
    const auto it = m_saved.find(name);
    if (it == m_saved.end())
        return false;
    SetPos(it->second);
    return true;
}

const CMarkup::SPosition* CMarkup::FindSavedPos(std::wstring_view name) const
{
    const auto it = m_saved.find(name);
    // Points into m_saved, which a successful Edit empties and fills again, so the pointer must
    // not be kept across changes of the document.
    return it == m_saved.end() ? nullptr : &it->second;
}

bool CMarkup::RemoveSavedPos(std::wstring_view name)
{
    const auto it = m_saved.find(name);
    if (it == m_saved.end())
        return false;
    m_saved.erase(it);
    return true;
}

// ---- escapes ---------------------------------------------------------------------------------

std::wstring CMarkup::EscapeText(std::wstring_view text, bool attribute)
{
    // Apostrophes pass unchanged, which is why SetAttribOf has an extra step for values in single
    // quotes. For example a<b" becomes a&lt;b" as text and a&lt;b&quot; as an attribute value.
    std::wstring out;
    out.reserve(text.size());
    for (const wchar_t c : text) {
        switch (c) {
        case L'&':
            out += L"&amp;";
            break;
        case L'<':
            out += L"&lt;";
            break;
        case L'>':
            out += L"&gt;";
            break;
        case L'"':
            out += attribute ? L"&quot;" : L"\"";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// One pass that does not look at its own output again: &amp;lt; gives &lt; and not <. An & that
// starts no known reference is kept, and the characters after it are copied as they are.
std::wstring CMarkup::UnescapeText(std::wstring_view text)
{
    if (text.find(L'&') == std::wstring_view::npos)
        return std::wstring(text);
    struct SEntity {
        const wchar_t* name;
        wchar_t c;
    };
    static constexpr SEntity kEntities[]
        = { { L"lt;", L'<' }, { L"gt;", L'>' }, { L"amp;", L'&' }, { L"quot;", L'"' }, { L"apos;", L'\'' } };
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'&') {
            out += text[i];
            continue;
        }
        const std::wstring_view rest = text.substr(i + 1);
        bool done = false;
        for (const SEntity& e : kEntities) {
            const std::wstring_view name(e.name);
            if (rest.substr(0, name.size()) == name) {
                out += e.c;
                // Lands on the semicolon; the ++i of the loop steps past it.
                i += name.size();
                done = true;
                break;
            }
        }
        if (!done && !rest.empty() && rest.front() == L'#') {
            const std::size_t semi = rest.find(L';');
            // semi counts from the #, so more than 1 asks for at least one character between them,
            // and less than 12 keeps a stray # from pairing with a distant semicolon.
            if (semi != std::wstring_view::npos && semi > 1 && semi < 12) {
                const bool hex = rest[1] == L'x' || rest[1] == L'X';
                const std::wstring digits(rest.substr(hex ? 2 : 1, semi - (hex ? 2 : 1)));
                wchar_t* end = nullptr;
                const unsigned long value = std::wcstoul(digits.c_str(), &end, hex ? 16 : 10);
                // For &#x41; semi is 4, digits is 41 and value is 65, an A. The number must reach
                // the end of digits; 0 and values above 0x10FFFF, the last Unicode code point, are
                // left as text.
                if (!digits.empty() && end && *end == 0 && value > 0 && value <= 0x10FFFF) {
                    out += static_cast<wchar_t>(value);
                    i += semi + 1;
                    done = true;
                }
            }
        }
        if (!done)
            out += L'&';
    }
    return out;
}

} // namespace qor
