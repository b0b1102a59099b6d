// CMarkup: an XML document held as its text with a table of element positions, navigated,
// read and edited in place. The text is what was loaded, unchanged except where an edit
// touched it; every edit replaces a range of the text (x_DocChange, which a derived class
// may extend) and the positions are indexed again, with the current and saved positions
// following their elements. Parsing is transactional: a text that is not well formed
// leaves the document as it was. Nothing outside the text is read: a document type
// declaration is kept as text and only the predefined entities and character references
// are expanded. Elements nested deeper than 2000 levels or with more than 4000 attributes
// make a text not well formed.
//
// A position is three element indexes (parent, current element, current child; 0 = none,
// elements numbered from 1 in document order) plus a current non-element node (type,
// offset, length).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class CMarkup {
public:
    enum NodeType {
        MNT_ELEMENT = 1,
        MNT_TEXT = 2,
        MNT_WHITESPACE = 4,
        MNT_CDATA_SECTION = 8,
        MNT_PROCESSING_INSTRUCTION = 16,
        MNT_COMMENT = 32,
        MNT_DOCUMENT_TYPE = 64,
    };
    // Flags of AddElem and AddNode.
    enum { ADD_BEFORE = 1, ADD_CHILD = 2 };

    struct SPosition {
        int parent = 0;
        int current = 0;
        int child = 0;
        bool operator==(const SPosition&) const = default;
    };

    CMarkup() = default;
    virtual ~CMarkup() = default;
    CMarkup(const CMarkup&) = default;
    CMarkup& operator=(const CMarkup&) = default;
    CMarkup(CMarkup&&) = default;
    CMarkup& operator=(CMarkup&&) = default;

    // Parses text; false (document unchanged) when it is not well formed. An empty text
    // gives an empty document. The position is reset.
    bool SetDoc(std::wstring text);
    const std::wstring& GetDoc() const { return m_doc; }
    const std::wstring& GetError() const { return m_error; }
    int GetElementCount() const { return static_cast<int>(m_elements.size()) - 1; }

    // ---- navigation ----
    // The next sibling element with the tag ("", "*": any) after the current one; a tag
    // with "/" is a path (a leading "/" starts at the top).
    bool FindElem(std::wstring_view tag = {});
    bool FindChildElem(std::wstring_view tag = {});
    // The next node of the type (0: any) at the current level.
    bool FindNode(int type = 0);
    // Into the current element: it becomes the parent, with no element of its own selected.
    bool IntoElem();
    // Into the current element with its current child (say, one just added as a child) as
    // the current element; false without a child.
    bool IntoChildElem();
    // Out to the parent, which becomes current with the element left as its child.
    bool OutOfElem();
    void ResetPos();
    void ResetMainPos();
    void ResetChildPos() { m_pos.child = 0; }
    SPosition GetPos() const { return m_pos; }
    void SetPos(const SPosition& pos);
    int GetNodeType() const { return m_nodeType; }
    int GetNodeOffset() const { return m_nodeOffset; }
    int GetNodeLength() const { return m_nodeLength; }

    // ---- reading (current element, or the element given) ----
    std::wstring GetTagName() const;
    std::wstring GetChildTagName() const { return TagOf(m_pos.child); }
    std::wstring TagOf(int element) const;
    std::wstring GetAttrib(std::wstring_view name) const { return GetAttribOf(m_pos.current, name); }
    std::wstring GetAttribOf(int element, std::wstring_view name) const;
    // The name of attribute n, "" beyond the last.
    std::wstring GetAttribName(int n) const;
    std::wstring GetData() const;
    std::wstring GetDataOf(int element) const;
    std::wstring GetChildData() const { return GetDataOf(m_pos.child); }
    // The element's whole text.
    std::wstring GetSubDoc(int element) const;
    bool IsEmptyElement(int element) const;
    int CountChildren(int element) const;

    // Element tree (document order) for walks.
    int FirstChild(int element) const;
    int NextSibling(int element) const;
    int ParentOf(int element) const;
    int ElementStart(int element) const;

    // ---- editing ----
    bool SetAttribOf(int element, std::wstring_view name, std::wstring_view value);
    bool SetAttrib(std::wstring_view name, std::wstring_view value)
    {
        return SetAttribOf(m_pos.current, name, value);
    }
    bool SetAttrib(std::wstring_view name, int value);
    bool RemoveAttribOf(int element, std::wstring_view name);
    bool RemoveAttrib(std::wstring_view name) { return RemoveAttribOf(m_pos.current, name); }
    // Replaces an element's content (which must hold no element) by text, as one CDATA
    // section when asked and possible.
    bool SetDataOf(int element, std::wstring_view text, bool cdata);
    bool SetData(std::wstring_view text, bool cdata) { return SetDataOf(m_pos.current, text, cdata); }
    bool AddElem(std::wstring_view tag, std::wstring_view value, int flags);
    bool AddSubDoc(std::wstring_view text, int flags);
    bool AddNode(int type, std::wstring_view text, int flags);
    // Puts the child elements of parent in the order given (a permutation of them, by
    // index); the text between the children stays in place. One edit.
    bool ReorderChildren(int parent, const std::vector<int>& order);
    bool RemoveElem();
    bool RemoveChildElem();
    bool RemoveNode();

    // ---- saved positions ----
    bool SavePos(std::wstring_view name);
    bool RestorePos(std::wstring_view name);
    const SPosition* FindSavedPos(std::wstring_view name) const;
    bool RemoveSavedPos(std::wstring_view name);
    const std::map<std::wstring, SPosition, std::less<>>& GetSavedPositions() const { return m_saved; }
    void ClearSavedPositions() { m_saved.clear(); }

    // Escapes &, <, > and (in attributes) the double quote.
    static std::wstring EscapeText(std::wstring_view text, bool attribute);
    static std::wstring UnescapeText(std::wstring_view text);

protected:
    // Takes a text back with its position and saved positions (undo); false when it does
    // not parse.
    bool x_Restore(
        std::wstring text, const SPosition& pos, std::map<std::wstring, SPosition, std::less<>> saved);
    // Replaces count characters at offset by insert; every edit of the text goes here.
    virtual void x_DocChange(int offset, int count, std::wstring_view insert);

private:
    struct SElement {
        int start = 0; // offset of '<'
        int tagLength = 0; // length of the start tag
        int length = 0; // the whole element
        int endTagLength = 0; // 0 for an empty element
        int parent = 0;
        int firstChild = 0;
        int lastChild = 0;
        int next = 0;
        int prev = 0;
    };
    struct SAttribute {
        int nameStart;
        int nameLength;
        int valueStart; // inside the quotes
        int valueLength;
    };

    bool Parse(const std::wstring& text, std::vector<SElement>& elements, std::wstring& error) const;
    void ParseAttributes(int element, std::vector<SAttribute>& out) const;
    // Edit with re-indexing; positions follow their elements by offset. An edit after which
    // the text would not parse is taken back (false).
    bool Edit(int offset, int count, std::wstring_view insert);
    // An edit inside an element's start tag (attributes), indexed in place; refused when
    // the tag would not read back as one start tag.
    bool EditInTag(int element, int offset, int count, std::wstring_view insert);
    // Inserts a well-formed text (parsed: its elements) at a node boundary inside parent,
    // indexed in place.
    bool InsertElements(int at, int parent, std::wstring_view text, const std::vector<SElement>& parsed);
    int ElementAtOffset(int offset) const;
    bool FindSibling(int parent, int after, std::wstring_view tag, int& found) const;
    bool IsTag(int element, std::wstring_view tag) const;
    // Where new content goes: the offset for an element added at the position.
    int InsertOffset(bool child, bool before, int& parent);
    bool ContentRange(int element, int& begin, int& end) const;
    // Removes the element in the position slot (current or child).
    bool RemoveAt(int& slot);

    std::wstring m_doc;
    std::vector<SElement> m_elements { SElement {} }; // entry 0: the document itself
    SPosition m_pos;
    int m_nodeType = 0;
    int m_nodeOffset = 0;
    int m_nodeLength = 0;
    std::map<std::wstring, SPosition, std::less<>> m_saved;
    std::wstring m_error;
};

} // namespace qor
