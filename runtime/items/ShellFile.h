// CShellFile: the FILE item of scripts. One class serves seven kinds: a file-information
// holder (FILE), a folder search (LIST), a text file (TEXT), a file of numeric data blocks
// (BINARY), a binary data file with one fixed header (GDX), an INI-like section file
// (SECTION) and an XML document (XML).
//
// File information on Linux: statx gives the times (the birth time where the file system
// records one, else the status-change time), attributes are mapped (directory; hidden = a
// name that begins with a dot; read-only = not writable by this process) and times are
// shown in local time. Every whole-file save (section files, XML documents, COPY) goes
// through a temporary file in the same folder that is renamed over the old one, and leaves
// alone a file that another open description holds locked (CReplaceLock); a text, binary or
// GDX file is not opened for writing while it is held that way (OpenUnlessHeld).
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/File.h"
#include "runtime/items/BinDataFile.h"
#include "runtime/items/ShellItem.h"

namespace qor {

class CExtMarkup;
class CExtMarkupUndoMark;
class CXmlDocType;
class CShellTable;
struct SItemMade;
struct SItemNewCall;
class qorNumber;

class CShellFile : public CShellItem {
public:
    // The item kind of these objects (ItemCast).
    static constexpr int kItemKind = ITEM_FILE;

    // Kind codes (bits 4 to 11 of the kind-and-mode word) and creation flags.
    static constexpr std::uint32_t KIND_FILE = 0x000;
    static constexpr std::uint32_t KIND_LIST = 0x010;
    static constexpr std::uint32_t KIND_TEXT = 0x020;
    static constexpr std::uint32_t KIND_BINARY = 0x040;
    static constexpr std::uint32_t KIND_SECTION = 0x080;
    static constexpr std::uint32_t KIND_XML = 0x100;
    static constexpr std::uint32_t KIND_GDX = 0x200;
    static constexpr std::uint32_t KIND_MASK = 0xFF0;
    static constexpr std::uint32_t MODE_READ = 1;
    static constexpr std::uint32_t MODE_WRITE = 2;
    static constexpr std::uint32_t MODE_APPEND = 4;
    static constexpr std::uint32_t MODE_TRUNCATE = 8;
    static constexpr std::uint32_t MODE_MASK = 0xF;
    static constexpr std::uint32_t FLAG_EXCLUSIVE = 0x1000;
    static constexpr std::uint32_t FLAG_CONTINUATION = 0x2000;
    static constexpr std::uint32_t FLAG_PREPROCESS = 0x4000;
    static constexpr std::uint32_t FLAG_UTF8 = 0x8000;
    // Search modes of LIST.
    enum { FIND_FILES = 1, FIND_DIRECTORIES = 2 };
    // Attribute bits of the file information.
    static constexpr std::uint32_t ATTR_READONLY = 0x1;
    static constexpr std::uint32_t ATTR_HIDDEN = 0x2;
    static constexpr std::uint32_t ATTR_SYSTEM = 0x4;
    static constexpr std::uint32_t ATTR_DIRECTORY = 0x10;

    // FILE, LIST, TEXT, BINARY, SECTION and XML. path may be empty. code receives 0 or the
    // failure's code; a failed construction leaves GetKindAndMode() 0.
    CShellFile(CItemOwner* shell, std::uint32_t flags, std::wstring_view path, int& code);
    // GDX: element kind, values per record and records for a new file.
    CShellFile(CItemOwner* shell, std::uint32_t flags, std::wstring_view path, int kind, int values,
        int records, int& code);
    ~CShellFile() override;

    // "CShellFile %p, %s (filename \"%s\", path \"%s\"), usage count %d".
    std::wstring Describe() const override;

    std::uint32_t GetKindAndMode() const { return m_kindAndMode; }
    std::uint32_t GetKind() const { return m_kindAndMode & KIND_MASK; }
    bool IsKind(std::uint32_t kind) const { return GetKind() == kind; }
    // "FILE", "LIST", "TEXT", "BINARY", "SECTION", "XML" or "GDX".
    void GetKindName(std::wstring& text) const;
    int NextSerial() { return ++m_serial; }

    // ---- file information --------------------------------------------------------------
    bool ReadFileInfo(std::wstring_view path);
    bool SplitPath(std::wstring_view path);
    // The full path from its parts ("/" for an empty directory).
    std::wstring MakePath() const;
    bool HasInfo() const { return m_hasInfo; }
    std::wstring GetPath() const;
    std::wstring GetName(bool withExtension) const;
    std::wstring GetDrive() const;
    std::wstring GetDirectory() const;
    std::wstring GetExtension() const;
    std::wstring GetSize() const;
    std::wstring GetAttributes() const;
    std::wstring GetAccessMode() const;
    std::wstring GetCreated(bool minutes) const;
    std::wstring GetModified(bool minutes) const;
    std::wstring GetLastAccess(bool minutes) const;
    // With minutes: whole minutes from 1970-01-03 00:00 local time; else
    // "%.04d.%.02d.%.02d  %.02d.%.02d" in local time.
    static std::wstring FormatFileTime(std::int64_t time, bool minutes);

    // ---- file-system operations --------------------------------------------------------
    bool DeleteFile(std::wstring_view path, int& code);
    bool RenameTo(std::wstring_view oldPath, std::wstring_view newPath, int& code);
    bool CopyTo(std::wstring_view source, std::wstring_view destination, int& code);
    bool FindFirst(std::wstring_view pattern, int mode);
    bool FindNext();

    // ---- text files ----------------------------------------------------------------------
    bool ReadLine(std::wstring& line);
    bool WriteText(std::wstring_view text);

    // ---- change flag ---------------------------------------------------------------------
    void SetChanged();
    void ClearChanged();
    int IsChanged() const;

    // ---- section files (and TEXT items as one section) -----------------------------------
    bool ReadSections(int& code);
    bool WriteSections();
    bool SyncSections();
    bool ListSectionHeaders(
        CShellTable& table, const std::wstring* name, const std::wstring* qualifier, int& code);
    bool LoadSectionLines(
        CShellTable& table, const std::wstring* name, const std::wstring* qualifier, int& code);
    bool SaveSectionLines(
        CShellTable& table, const std::wstring* name, const std::wstring* qualifier, int& code);

    // ---- binary data files ---------------------------------------------------------------
    bool ListBlocks(CShellTable& table, int& code);
    // target is the item's node in the list of host (a TABLE item is replaced there).
    bool LoadBlock(CItemOwner& host, SIdNode* target, int block, int& code);
    // source null: clear the file (block < 0) or delete the block.
    bool SaveBlocks(SIdNode* source, int block, int kind, int& code);
    int GetLastBlock() const { return m_lastBlock; }
    CBinDataFile& GetDataFile() { return m_data; }

    // ---- XML -----------------------------------------------------------------------------
    CExtMarkup* GetDocument() { return m_document.get(); }
    // Loads the document from path (the item's path when empty); code 0 or the failure's.
    bool XMLLoad(std::wstring_view path, int& code);
    bool XMLSave(std::wstring_view path, int& code);

    // ---- XML document model (ShellFileXmlNav.cpp, ShellFileXmlFind.cpp) -------------------
    // Node kinds of navigation: 1 element, 2 comment, 4 processing instruction, 8 document
    // type; any other value: any node.
    // Reports a call without the item lock and a document that does not begin with "<".
    void XMLBugSearch(const wchar_t* operation);
    // Appends the report to the bug log and shows it.
    void ReportBug(const std::wstring& message);
    std::wstring XMLGetTag() const;
    std::wstring XMLGetAttribute(std::wstring_view name) const;
    std::wstring XMLGetAttributeName(int n) const;
    int XMLCountAttributes() const;
    std::wstring XMLGetData() const;
    std::wstring XMLGetSubDoc() const;
    std::wstring XMLGetDocText() const;
    std::wstring XMLGetNodeType() const;
    std::wstring XMLGetParent() const;
    std::wstring XMLGetParentPath() const;
    std::wstring XMLGetRoot() const;
    int XMLCountChildren() const;
    int XMLCountElements() const;
    bool XMLHasCurrent() const;
    bool XMLTagMatches(std::wstring_view tag, bool typeFlag) const;
    bool XMLNext(std::wstring_view tag, int kind);
    bool XMLFirst(std::wstring_view tag, int kind);
    bool XMLLast(std::wstring_view tag, int kind);
    bool XMLIn();
    bool XMLOut();
    bool XMLSelectNone();
    bool XMLGotoRootElement();
    bool XMLSavePosition(std::wstring_view name);
    bool XMLGotoPosition(std::wstring_view name);
    bool XMLGotoAndDropPosition(std::wstring_view name);
    bool XMLDropPosition(const std::wstring* name, bool subtree);
    bool XMLSamePosition(std::wstring_view first, std::wstring_view second) const;
    // "P#%d" with the next running number.
    std::wstring NextPositionName() { return L"P#" + std::to_wstring(NextSerial()); }
    bool XMLSelectIRef(std::wstring_view reference, std::wstring_view attribute, bool caseSensitive,
        const std::wstring* start);
    bool XMLFormatIRef(std::wstring& text, std::wstring_view attribute, const std::wstring* position);
    // words: the tag, then conditions joined by connectors. 0 or the code.
    int XMLFind(std::span<const std::wstring> words, bool fromStart, bool typeFlag, int kind);
    int XMLFindToTable(
        CShellTable& table, int field, std::span<const std::wstring> words, bool recursive, bool typeFlag);
    // The document state to come back to: an undo mark of the document.
    std::unique_ptr<CExtMarkupUndoMark> XMLSaveState();
    void XMLRestoreState(std::unique_ptr<CExtMarkupUndoMark> state, bool apply);

    // ---- XML editing and sorting (ShellFileXmlEdit.cpp) -----------------------------------
    bool XMLAddElement(std::wstring_view tag, bool before);
    bool XMLAddNode(int kind, std::wstring_view text, bool before);
    bool XMLDeleteChildren(const std::wstring* tag);
    bool XMLDeleteElement(const std::wstring* tag);
    bool XMLDeleteNode();
    bool XMLAddSubDoc(
        std::wstring_view text, bool before, bool check, bool asChild, CShellTable* table, int& code);
    bool XMLSetAttribute(std::wstring_view name, std::wstring_view value);
    bool XMLSetAttribute(std::wstring_view selector, std::span<const std::wstring> names,
        std::span<const std::wstring> values, bool recursive, bool typeFlag, bool keep);
    bool XMLSetParentAttribute(std::wstring_view name, std::wstring_view value);
    bool XMLSetRootAttribute(std::wstring_view name, std::wstring_view value);
    bool XMLSetRootName(const std::wstring* name);
    // Outlines: a second XML item mirrors the elements with the given tags (flag not 0:
    // with what they hold), each named by a "P#%d" position of this document in the
    // attribute; RemoveSubDoc undoes it.
    bool XMLRemoveSubDoc(CShellFile& other, std::wstring_view attribute);
    bool XMLExtractSubDoc(CShellFile* other, std::wstring_view attribute, std::span<const std::wstring> tags,
        std::span<const int> flags);
    void XMLSetSortAttr(const std::wstring* name);
    void XMLSetSortFlag(const std::wstring* name);
    void XMLSort();
    void XMLSortLevel(std::wstring_view attribute);

    // ---- XML document types (ShellFileXmlDocType.cpp) -------------------------------------
    bool DTDAddText(std::span<const std::wstring> words);
    // Flags: 1 position, 2 children, 4 attributes, 8 recursive, 16 text is a sub-document,
    // 32 name positions in the report.
    bool XMLSetDocType(int flags, CShellTable* table, const std::wstring* text);
    bool XMLValidate(bool recursive, CShellTable* table, int flags);
    bool DTDCheckCurrentAttributes(bool checkValues, bool passDocument);
    // Whether an element of the type may stand at the current level.
    bool DTDCheckPosition(std::wstring_view type);
    void XMLSetDefaultAttributes();
    // The model accepts the value for the current element's attribute (the element itself
    // may hold it already).
    bool XMLCheckAttributeValue(std::wstring_view name, std::wstring_view value);
    bool XMLDescribeAttributes(std::span<const std::wstring> words, std::wstring& text);
    // For the XML views: whether an element of the tag (the current one's without) is shown
    // (1 without a model or a definition), and the current element's one-line description.
    int DTDGetElementFlag(const std::wstring* tag);
    bool DTDDescribeCurrent(std::wstring& text);
    CXmlDocType* GetDocType() { return m_docType.get(); }

    // ---- XML data and tables (ShellFileXmlData.cpp) -------------------------------------------
    bool XMLSetData(std::wstring_view text, bool cdata);
    bool XMLSetData(CShellTable& table, bool cdata);
    bool XMLSetData(CShellTable& table, bool cdata, bool vector, std::span<const int> fields);
    bool XMLGetDataToTable(CShellTable& table);
    bool XMLGetNumericDataToTable(CShellTable& table, bool vector, std::span<const int> fields);
    // mode 0 any element, 1 at least one listed attribute set, 2 all of them.
    bool XMLExtractTable(CShellTable& table, int positionField, int tagField, std::wstring_view selector,
        std::span<const int> fields, std::span<const std::wstring> names, int mode, bool parent,
        bool recursive, bool typeFlag);

    bool XMLExtractAttributeValues(CShellTable& table, std::span<const int> fields,
        std::span<const std::wstring> selectors, bool recursive, bool typeFlag);
    bool XMLCountData(CShellTable& table, std::wstring_view tag, int keyField, int countField, bool recursive,
        bool typeFlag);
    bool XMLCountAttributeValues(CShellTable& table, std::wstring_view tag, std::wstring_view attribute,
        int keyField, int countField, bool recursive, bool typeFlag);
    bool XMLReadReferencedElements(CShellTable& table, int referenceField, int tagField,
        std::span<const int> fields, std::span<const std::wstring> attributes, bool taggedOnly);
    // Every element of the current level from the first, each one's children first when
    // recursive; visit(level, element) with the element current; false from visit stops.
    // The position is put back afterwards.
    void XMLWalkLevel(bool recursive, const std::function<bool(int level, int element)>& visit);

    // One line of a section file as held in memory.
    struct SSectionLine {
        std::wstring text;
        int value = 0; // 0 content; -1 or the name's length for a header
        int chunk = -1; // the header's section as read: index into m_chunks; -1 when added
    };
    const std::vector<SSectionLine>& GetSectionLines() const { return m_lines; }

private:
    struct SLevelSearch;
    friend struct SLevelSearch;
    void ResetInfo();
    bool OpenText(std::wstring_view path, std::uint32_t mode, int& code);
    bool OpenBinary(std::wstring_view path, std::uint32_t mode, int& code);
    bool ContinueFind();
    void CloseFind();
    int FindSection(std::wstring_view header) const;
    bool WriteEncodedText(std::wstring_view text);
    bool PrepareXmlPath(std::wstring_view path, int& code);
    // 0 when a TEXT item is open for the mode, else the code (notOpenForMode or 219).
    int CheckTextOpen(std::uint32_t modes, int notOpenForMode) const;
    // The numbers of a source item for a block write; false with code 230 for another kind.
    bool SourceNumber(SIdNode* source, qorNumber& number, int& code);

    CBinDataFile m_data;
    int m_lastBlock = -1;
    std::vector<SSectionLine> m_lines;
    // The text of the section file as read, cut into the part above the first header and
    // one piece per header with its lines and comments; unchanged sections are written
    // back from here.
    std::wstring m_preamble;
    std::vector<std::wstring> m_chunks;
    std::unique_ptr<CExtMarkup> m_document;
    std::unique_ptr<CXmlDocType> m_docType;
    int m_serial = 0;
    CFile m_file;
    std::wstring m_text;
    std::size_t m_textPos = 0;
    std::uint32_t m_kindAndMode = 0;
    // The search of a LIST item: the matching entries of the folder, sorted, and the next.
    bool m_searching = false;
    std::wstring m_findFolder;
    std::vector<std::wstring> m_found;
    std::size_t m_foundNext = 0;
    bool m_hasInfo = false;
    bool m_sectionsChanged = false;
    std::uint32_t m_attributes = 0;
    std::wstring m_drive;
    std::wstring m_directory;
    std::wstring m_name;
    std::wstring m_extension;
    std::int64_t m_created = 0;
    std::int64_t m_modified = 0;
    std::int64_t m_accessed = 0;
    std::uint64_t m_size = 0;
    bool m_changed = false;
    bool m_utf8 = false;
    bool m_continuation = false;
    bool m_preprocess = false;
    bool m_exclusive = false;
};

// A file item held by its creator until it is handed on: the share is released otherwise.
struct SReleaseFileShare {
    void operator()(CShellFile* file) const { file->ReleaseShare(); }
};
using CShellFilePtr = std::unique_ptr<CShellFile, SReleaseFileShare>;

// NEW FILE (the kind's row; shell thread): the option F, L, T, B, Y, S or X names the kind,
// argument 3 the path, arguments 4 to 6 the shape of a new GDX file.
SItemMade NewFileItem(const SItemNewCall& call);

} // namespace qor
