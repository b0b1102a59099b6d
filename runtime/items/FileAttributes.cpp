// Attribute queries of FILE items: the file information, the records of binary data files
// written by the program (GDX) and the position in an XML document, and the one-line
// description. The item is locked for the query.
#include "runtime/items/FileAttributes.h"

#include <array>
#include <iterator>
#include <mutex>

#include "base/number/SimpleEval.h"
#include "base/number/qorNumber.h"
#include "base/text/FilePaths.h"
#include "base/text/KeywordTables.h"
#include "platform/WideFormat.h"
#include "runtime/items/ExtMarkup.h"
#include "runtime/items/ItemAttributes.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ItemKind.h"
#include "runtime/items/ShellFile.h"

namespace qor {

namespace {

using Words = std::span<const std::wstring>;

// Bundles what one query needs, so that the table entries share a single signature. It holds
// references and a view of the caller's words, not copies, so it must not outlive the
// GetFileAttribute call that builds it. That call fills it after locking the item, so the entries
// run with the lock already held and do not take it themselves.
struct SFileQuery {
    CItemHost& host;
    CShellFile& file;
    Words words;

    // Word 0 is the attribute's keyword and its arguments start at 1. A missing argument gives
    // null, which lets an entry tell it from an argument that is present but empty; test the
    // pointer before using it. The pointer leads into the caller's words.
    const std::wstring* Word(std::size_t k) const { return k < words.size() ? &words[k] : nullptr; }
};

using FileAttribute = void (*)(const SFileQuery& q, std::wstring& text);

std::wstring UncPath(const std::wstring& path)
{
    // The text starts empty, and whatever GetUniversalName leaves in it is the answer.
    std::wstring universal;
    GetUniversalName(path, universal, true);
    return universal;
}

// By keyword index: PATH ... UNCDIRECTORY.
constexpr std::array<FileAttribute, 22> kFileAttributes = { {
    [](const SFileQuery& q, std::wstring& t) { t = q.file.GetPath(); },
    [](const SFileQuery& q, std::wstring& t) { t = q.file.GetDrive(); },
    [](const SFileQuery& q, std::wstring& t) { t = q.file.GetDirectory(); },
    [](const SFileQuery& q, std::wstring& t) { t = q.file.GetName(false); },
    [](const SFileQuery& q, std::wstring& t) { t = q.file.GetExtension(); },
    [](const SFileQuery& q, std::wstring& t) { t = q.file.GetCreated(false); },
    [](const SFileQuery& q, std::wstring& t) { t = q.file.GetModified(false); },
    [](const SFileQuery& q, std::wstring& t) { t = q.file.GetAttributes(); },
    [](const SFileQuery& q, std::wstring& t) { t = q.file.GetAccessMode(); },
    [](const SFileQuery& q, std::wstring& t) { t = q.file.GetSize(); },
    [](const SFileQuery& q, std::wstring& t) { q.file.GetKindName(t); },
    [](const SFileQuery& q, std::wstring& t) { t = FormatOwningShell(q.file); },
    [](const SFileQuery& q, std::wstring& t) { t = FormatW(L"%d", q.file.GetShareCount()); },
    [](const SFileQuery& q, std::wstring& t) {
        // Without file information the answer is an empty text, and the time is not asked for. The
        // stamp and network path entries below keep to the same rule.
        t = q.file.HasInfo() ? q.file.GetLastAccess(false) : std::wstring();
    },
    [](const SFileQuery& q, std::wstring& t) {
        // Only a binary item is asked for its last block; -1 stands for the other kinds.
        // DescribeFile makes the same test but leaves the part out instead.
        t = FormatW(L"%d", q.file.IsKind(CShellFile::KIND_BINARY) ? q.file.GetLastBlock() : -1);
    },
    [](const SFileQuery& q, std::wstring& t) {
        // The flag is written to the text before it can be cleared, so the caller gets the state
        // from before the query. On a changed file an argument of 1 answers 1, and the next query
        // answers 0 if nothing changed in between. Clearing first would lose the very value asked
        // for.
        t = FormatW(L"%d", q.file.IsChanged());
        int clear = 0;
        // Only an argument that evaluates to exactly 1 clears the flag; 0, 2 or a text that is no
        // integer just reads it. The tests run from left to right, so a missing argument is not
        // dereferenced.
        if (q.Word(1) && EvaluateInteger(*q.Word(1), clear) && clear == 1)
            q.file.ClearChanged();
    },
    [](const SFileQuery& q, std::wstring& t) { t = q.file.GetName(true); },
    [](const SFileQuery& q, std::wstring& t) {
        // The argument true asks for the stamp form of the time, in minutes; the entries further
        // up pass false for the readable date.
        t = q.file.HasInfo() ? q.file.GetModified(true) : std::wstring();
    },
    [](const SFileQuery& q, std::wstring& t) {
        t = q.file.HasInfo() ? q.file.GetCreated(true) : std::wstring();
    },
    [](const SFileQuery& q, std::wstring& t) {
        t = q.file.HasInfo() ? q.file.GetLastAccess(true) : std::wstring();
    },
    [](const SFileQuery& q, std::wstring& t) {
        // The path is converted at each query, as no universal form is kept here. The next entry
        // does the same for the folder alone.
        t = q.file.HasInfo() ? UncPath(q.file.GetPath()) : std::wstring();
    },
    [](const SFileQuery& q, std::wstring& t) {
        t = q.file.HasInfo() ? UncPath(q.file.GetDirectory()) : std::wstring();
    },
} };

// ---- binary data files written by the program ------------------------------------------------

void GdxData(const SFileQuery& q, std::wstring& text)
{
    // The data file is taken without a test, because GetFileAttribute uses the table of these
    // entries only for an item of the GDX kind. A call from elsewhere has to make that test first.
    CBinDataFile& data = q.file.GetDataFile();
    // Without arguments the query covers all filled records, from 0 on. With arguments it covers a
    // range: "2 3" reads three records starting at record 2, and "2" alone reads just record 2.
    int first = 0;
    int count = data.GetFillCount();
    if (q.Word(1)) {
        // A first index that is negative or no integer falls back to 0 instead of refusing the
        // query, so -4 reads from record 0.
        if (!EvaluateInteger(*q.Word(1), first) || first < 0)
            first = 0;
        // Once a first index is given, the fill count no longer applies and one record is the
        // default. A count of 0, a negative one or a text that is no integer also becomes 1. The
        // end of the range is not compared with the number of records here; that is left to
        // ReadRecordsInto.
        count = 1;
        if (q.Word(2) && (!EvaluateInteger(*q.Word(2), count) || count < 1))
            count = 1;
    }
    qorNumber number;
    // The order matters: the count is tested first, then the number is given its shape of values
    // per record by records, and only then is it filled. A file without filled records has a count
    // of 0 and stops here. On each failure the text stays empty, since GetFileAttribute cleared it
    // before the call.
    if (count < 1 || !number.Allocate(data.GetValues(), count) || !data.ReadRecordsInto(number, first))
        return;
    std::wstring name;
    // The number is moved to the host, so it must not be used after this call. The text gets the
    // item's name only when the host accepted it; otherwise it stays empty and the caller sees no
    // name of an item that does not exist.
    if (q.host.AddNumberItem(name, std::move(number)))
        text = name;
}

// Indexed by the position of the word in the BinaryFileAttributes keyword table, so both must keep
// the same order. An entry inserted here without its keyword at the same place shifts the answers
// of all the words after it.
constexpr std::array<FileAttribute, 5> kGdxAttributes = { {
    &GdxData,
    [](const SFileQuery& q, std::wstring& t) { t = FormatW(L"%d", q.file.GetDataFile().GetKind()); },
    [](const SFileQuery& q, std::wstring& t) { t = FormatW(L"%d", q.file.GetDataFile().GetValues()); },
    [](const SFileQuery& q, std::wstring& t) { t = FormatW(L"%d", q.file.GetDataFile().GetRecords()); },
    [](const SFileQuery& q, std::wstring& t) { t = FormatW(L"%d", q.file.GetDataFile().GetFillCount()); },
} };

// ---- XML documents ---------------------------------------------------------------------------

CExtMarkup& Doc(const SFileQuery& q)
{
    // Dereferences without a test: the XML entries run only after GetFileAttribute has found a
    // document and taken its lock. Use the reference within the query and do not keep it, because
    // the lock ends with the query.
    return *q.file.GetDocument();
}

int Current(const SFileQuery& q)
{
    // Reads the position afresh at each call, so it gives the element that is current at that
    // moment.
    return Doc(q).GetPos().current;
}

std::wstring RootTag(CExtMarkup& doc)
{
    // The search starts from node 0 and not from the current element, so the description shows the
    // same root wherever the document's position stands.
    return doc.TagOf(doc.FirstChild(0));
}

// Indexed by the position of the word in the XmlAttributes keyword table; keep both in the same
// order. The entries run with the item's lock and the document's lock held, and most answer for
// the element that is current at that time. Two of them count the children, so two keywords give
// the same answer.
constexpr std::array<FileAttribute, 16> kXmlAttributes = { {
    [](const SFileQuery& q, std::wstring& t) { t = q.file.XMLGetRoot(); },
    [](const SFileQuery& q, std::wstring& t) { t = q.file.XMLGetParent(); },
    [](const SFileQuery& q, std::wstring& t) { t = q.file.XMLGetParentPath(); },
    [](const SFileQuery& q, std::wstring& t) { t = FormatW(L"%d", q.file.XMLCountElements()); },
    [](const SFileQuery& q, std::wstring& t) {
        CExtMarkup& doc = Doc(q);
        const int count = q.file.XMLCountAttributes();
        // The data is fetched once and serves both the empty flag and the length.
        const std::wstring data = doc.GetData();
        // The order is tag, 1 for no data, 1 for CDATA, children, data length, number of
        // attributes, then the attributes' names. For an element a with the attributes x and y and
        // the data abc the line is "a 0 0 0 3 2 x y". The number of attributes comes last among
        // the numbers, so a reader knows how many names follow.
        t = FormatW(L"%ls %d %d %d %d %d", doc.GetTagName().c_str(), data.empty() ? 1 : 0,
            doc.IsCData() ? 1 : 0, q.file.XMLCountChildren(), static_cast<int>(data.size()), count);
        for (int i = 0; i < count; ++i)
            t += L" " + doc.GetAttribName(i);
    },
    [](const SFileQuery& q, std::wstring& t) { t = Doc(q).GetTagName(); },
    [](const SFileQuery& q, std::wstring& t) {
        CExtMarkup& doc = Doc(q);
        // Without an argument the entry answers the number of attributes, which is also the limit
        // for the indexes it accepts in its other form.
        if (!q.Word(1)) {
            t = FormatW(L"%d", q.file.XMLCountAttributes());
            return;
        }
        int index = 0;
        // An argument that evaluates to an integer is an index and gives an attribute's name;
        // another text is a name and gives that attribute's value. So 0 answers the name of the
        // first attribute and "id" the value of id. Trying the number first hides no plain
        // attribute, because an XML name cannot begin with a digit.
        t = EvaluateInteger(*q.Word(1), index) ? doc.GetAttribName(index) : doc.GetAttrib(*q.Word(1));
    },
    [](const SFileQuery& q, std::wstring& t) { t = Doc(q).GetData().empty() ? L"1" : L"0"; },
    [](const SFileQuery& q, std::wstring& t) { t = Doc(q).IsCData() ? L"1" : L"0"; },
    [](const SFileQuery& q, std::wstring& t) { t = FormatW(L"%d", q.file.XMLCountChildren()); },
    [](const SFileQuery& q, std::wstring& t) {
        // Counts wide characters of the text in memory, not bytes in the file. The cast is needed
        // because %d takes an int and size() gives a wider type.
        t = FormatW(L"%d", static_cast<int>(Doc(q).GetData().size()));
    },
    [](const SFileQuery& q, std::wstring& t) { t = Doc(q).GetData(); },
    [](const SFileQuery& q, std::wstring& t) { t = q.file.XMLGetNodeType(); },
    [](const SFileQuery& q, std::wstring& t) { t = FormatW(L"%d", q.file.XMLCountChildren()); },
    [](const SFileQuery& q, std::wstring& t) {
        CExtMarkup& doc = Doc(q);
        int framed = 0;
        // The angle brackets are added only for an argument that evaluates to something other than
        // 0. For an element a with x set to 1 the plain form is a x="1", and the tagged form is
        // the same text between "<" and " >" or " />".
        const bool tagged = q.Word(1) && EvaluateInteger(*q.Word(1), framed) && framed != 0;
        t = (tagged ? L"<" : L"") + doc.GetTagName();
        // The loop has no count and ends at the first index whose name is empty, so it relies on
        // GetAttribName giving an empty text past the last attribute. An element without
        // attributes leaves just its tag.
        for (int i = 0; !doc.GetAttribName(i).empty(); ++i) {
            const std::wstring name = doc.GetAttribName(i);
            t += L" " + name + L"=\"" + doc.GetAttrib(name) + L"\"";
        }
        // The ending follows the element itself: " />" when IsEmptyElement holds for the current
        // one, else " >" for a start tag whose content follows. The plain form gets no ending, to
        // match its missing "<".
        if (tagged)
            t += doc.IsEmptyElement(Current(q)) ? L" />" : L" >";
    },
    [](const SFileQuery& q, std::wstring& t) {
        // The position is taken once, so the three numbers belong to the same moment. They are the
        // document's internal indexes and say nothing about an element's rank among its siblings.
        const CMarkup::SPosition p = Doc(q).GetPos();
        t = FormatW(L"Parent: %d Self: %d Child: %d", p.parent, p.current, p.child);
    },
} };

// Builds the one-line description and expects the caller to hold the item's lock. An XML item
// reads like "type=XML, root=book; path=/tmp/b.xml, size=120, attr=Normal/Write"; the root part
// and the bininfo part appear only for the kinds that have them.
void DescribeFile(CShellFile& file, std::wstring& text)
{
    std::wstring kind;
    file.GetKindName(kind);
    text = FormatW(L"type=%ls, ", kind.c_str());
    // An XML item may have no document, so the pointer is tested as well as the kind; the root
    // part is then left out.
    if (file.IsKind(CShellFile::KIND_XML) && file.GetDocument())
        text += FormatW(L"root=%ls; ", RootTag(*file.GetDocument()).c_str());
    // The getters give temporary strings. They live until the end of the whole statement, so the
    // pointers from c_str() stay valid while FormatW reads them; do not store such a pointer in a
    // variable first.
    text += FormatW(L"path=%ls, size=%ls, attr=%ls/%ls", file.GetPath().c_str(), file.GetSize().c_str(),
        file.GetAttributes().c_str(), file.GetAccessMode().c_str());
    if (file.IsKind(CShellFile::KIND_BINARY))
        text += FormatW(L", bininfo=%d", file.GetLastBlock());
}

} // namespace

// Tries the general FILE keywords first and turns to the words of the item's kind only when none
// matches, so a general keyword hides a kind's word of the same spelling. The entry found writes
// the answer into text. A word that no table knows is no error here: the text just stays empty,
// except for an XML document, where the words go on to XMLDescribeAttributes.
void GetFileAttribute(
    CItemHost& host, std::wstring& text, const std::span<const std::wstring>* words, CShellFile& file)
{
    // Clearing first makes the empty text the answer of each path that writes nothing. For the
    // same reason text must not be one of the strings in words: it would be wiped before the
    // keyword is read.
    text.clear();
    // An empty list is turned away before the lock is taken, because the first word is read below
    // without a further test.
    if (words && words->empty())
        return;
    // The lock is released by hand, once for the description and once at the end. A return added
    // between here and there needs its own Unlock, or the item stays locked.
    file.Lock();
    if (!words) {
        DescribeFile(file, text);
        file.Unlock();
        return;
    }
    // Built after the null test on words, since it copies the span that the pointer leads to.
    const SFileQuery query { host, file, *words };
    const std::wstring& word = (*words)[0];
    const int keyword = FindAttributeKeyword(word, GetKeywordTable(KeywordTableId::FileAttributes), true);
    // A negative result means no match, so the sign is tested before the cast; cast first, -1
    // would become a huge index. The comparison with the size keeps a keyword table longer than
    // the array from reading past its end.
    if (keyword >= 0 && static_cast<std::size_t>(keyword) < kFileAttributes.size()) {
        kFileAttributes[static_cast<std::size_t>(keyword)](query, text);
    } else if (file.IsKind(CShellFile::KIND_GDX)) {
        const int gdx
            = FindAttributeKeyword(word, GetKeywordTable(KeywordTableId::BinaryFileAttributes), true);
        // A word unknown here leaves the text empty; the XML words are not tried for such an item.
        if (gdx >= 0 && static_cast<std::size_t>(gdx) < kGdxAttributes.size())
            kGdxAttributes[static_cast<std::size_t>(gdx)](query, text);
    } else if (file.IsKind(CShellFile::KIND_XML) && file.GetDocument()) {
        const int xml = FindAttributeKeyword(word, GetKeywordTable(KeywordTableId::XmlAttributes), true);
        // The item's lock is taken first and the document's second; code that needs both must keep
        // this order, or two threads can block each other. The mutex is recursive, so an entry may
        // lock the document again on the same thread. The guard ends with this block, before the
        // item is unlocked, so the document is released while the item is still held.
        std::lock_guard hold(file.GetDocument()->GetLock());
        if (xml >= 0 && static_cast<std::size_t>(xml) < kXmlAttributes.size())
            kXmlAttributes[static_cast<std::size_t>(xml)](query, text);
        else
            file.XMLDescribeAttributes(*words, text); // the document-type queries
    }
    // Reached by all the keyword paths, including those that found no match.
    file.Unlock();
}

} // namespace qor
