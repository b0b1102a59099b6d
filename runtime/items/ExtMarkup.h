// CExtMarkup: the document of an XML item. Adds to the markup kit a lock per document, a
// change counter and changed flag, loading and saving files with their encodings, the file
// lock of exclusive documents, named positions that survive structural edits (parked in a
// "#posmap" attribute inside an edit bracket) and the check that reports a document whose
// text no longer begins with "<".
//
// Loading parses into a new document and takes it only when the parse succeeds, so a file
// that is not well formed leaves the document held before. Saving writes a temporary file
// beside the target and renames it over the old one, unless another open description holds
// the target locked (49, sharing violation); an exclusive document locks the new file before
// the rename and keeps it open. Its locks are a flock and an open-file-description record
// lock on the file. On Linux both are advisory: they keep out the loads and saves of QOR and
// programs that ask for either kind of lock (flock(1), fcntl locks), not a program that
// writes without asking.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/File.h"
#include "platform/Markup.h"

namespace qor {

class CExtMarkupUndoMark;

class CExtMarkup : public CMarkup {
public:
    explicit CExtMarkup(bool exclusive);
    // A copy of another document's text and positions; not exclusive, no file.
    static std::unique_ptr<CExtMarkup> CExtMarkupCopy(CExtMarkup& source);
    // A document parsed from a text (null when it is not well formed).
    static std::unique_ptr<CExtMarkup> CExtMarkupText(std::wstring text);
    ~CExtMarkup() override;

    std::recursive_mutex& GetLock() { return m_lock; }
    void CopyFrom(CExtMarkup& source);
    std::unique_ptr<CExtMarkup> Clone() { return CExtMarkupCopy(*this); }
    // With apply copies the copy back; the copy is deleted in any case.
    void RestoreFrom(std::unique_ptr<CExtMarkup> copy, bool apply);

    // An undo mark: the edits made after it can be taken back (RollBack with apply) until
    // it is dropped. Marks nest and are dropped in the reverse order of making; the journal
    // of edits is kept only while a mark exists, so a mark costs what its edits change,
    // not a copy of the document.
    std::unique_ptr<CExtMarkupUndoMark> MarkUndo();
    // With apply takes the edits since the mark back; the mark is dropped in any case.
    void RollBack(std::unique_ptr<CExtMarkupUndoMark> mark, bool apply);

    void BeginEdit();
    void EndEdit();
    int GetEditNesting() const { return m_editNesting; }

    // Flags: 2 parents, 1 elements, 4 children.
    bool SamePosition(std::wstring_view first, std::wstring_view second, int flags) const;
    // With a name: that position; without: every position on the current element (and with
    // subtree, inside it).
    bool RemoveSavedPosition(const std::wstring* name, bool subtree);
    // The next sibling whose attribute equals value (or, without one, is not empty).
    bool FindSiblingByAttribute(std::wstring_view attribute, const std::wstring* value, bool caseSensitive);
    bool IsCData() const;

    // The native path; code 0 or the failure's code.
    bool Load(std::wstring_view path, int& code);
    bool Save(std::wstring_view path, int& code);
    void CloseFile();
    bool HasOpenFile() const { return m_file && m_file->IsOpen(); }

    int GetChangeCount() const { return m_changeCount; }
    bool IsChanged() const { return m_changed; }
    void MarkChanged();
    void ClearChanged();
    int GetUnsortedCount() const { return m_unsorted; }
    void SetUnsortedCount(int count) { m_unsorted = count; }

protected:
    void x_DocChange(int offset, int count, std::wstring_view insert) override;

private:
    friend class CExtMarkupUndoMark;
    int OpenExclusive(const std::wstring& path);

    struct SJournalEntry {
        int offset;
        int insertLength;
        std::wstring removed;
    };
    std::vector<SJournalEntry> m_journal;
    int m_openMarks = 0;
    std::size_t m_journalMark = 0; // of a copy: the journal length when it was taken
    std::recursive_mutex m_lock;
    int m_unsorted = 0;
    int m_changeCount = 1;
    std::unique_ptr<CFile> m_file;
    bool m_exclusive;
    bool m_changed = true;
    int m_editNesting = 0;
};

// An undo mark: the edits made to a document after it can be taken back (RollBack with
// apply) until it is dropped. Marks nest and are dropped in the reverse order of making; the
// journal of edits is kept only while a mark exists, so a mark costs what its edits change,
// not a copy of the document.
class CExtMarkupUndoMark {
public:
    explicit CExtMarkupUndoMark(CExtMarkup& doc);
    ~CExtMarkupUndoMark();
    CExtMarkupUndoMark(const CExtMarkupUndoMark&) = delete;
    CExtMarkupUndoMark& operator=(const CExtMarkupUndoMark&) = delete;

private:
    friend class CExtMarkup;
    CExtMarkup& m_doc;
    std::size_t m_journalMark;
    CMarkup::SPosition m_pos;
    std::map<std::wstring, CMarkup::SPosition, std::less<>> m_saved;
    int m_unsorted;
};

// The text of a document file's bytes: by byte-order mark (UTF-8, UTF-16 LE or BE), else by
// the encoding its first 1023 bytes declare (UTF-8, UTF-16, windows-1252, ISO-8859-1), else
// UTF-8; UTF-16 without a mark is known by its first character "<". 0, or 282 for bytes
// that are not in the encoding.
int DecodeXmlBytes(std::string_view bytes, std::wstring& text);
// The bytes of a document text for the encoding its declaration names (windows-1252 or
// UTF-8); a character that windows-1252 lacks is written as a character reference.
std::string EncodeXmlText(std::wstring_view text, bool windows1252);

} // namespace qor
