// The XML markup layer: documents decoded by mark and declaration, declarations rewritten on
// save, positions that follow their elements through edits, transactional parsing, the
// exclusive file lock, the files that cannot be loaded, and saves that leave alone a file
// that another open description holds locked.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/File.h"
#include "runtime/items/ExtMarkup.h"
#include "tests/support/ScratchFolder.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// Gives each test its own scratch folder, so the tests can reuse file names and one of them can
// count the files left behind.
class ExtMarkupTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with a folder
    // that was not created.
    void SetUp() override { ASSERT_TRUE(m_folder.IsValid()); }

    // Returns the wide path that Load and Save take, so a test can write a file and open it in one
    // expression.
    std::wstring Write(const std::string& name, const std::string& bytes)
    {
        m_folder.Write(name, bytes);
        return m_folder.File(name);
    }
    // Returns the bytes as they are on disk, without decoding, which lets the tests compare
    // encodings and declarations exactly.
    std::string Read(const std::wstring& path) { return test::ReadFile(fs::path(path)); }

    test::CScratchFolder m_folder { "markup" };
};

TEST_F(ExtMarkupTest, DocumentsAreDecodedByMarkThenDeclaration)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::wstring value; // the attribute v of the root
    };
    // The values are chosen so that a wrong decoder shows. Byte 0x80 is the euro sign in
    // windows-1252 but a control character in ISO-8859-1, and C3 A9 is one letter in UTF-8 but two
    // in windows-1252. The UTF-16 strings contain zero bytes, so their length is given: a 2-byte
    // mark and 10 characters of 2 bytes make 22. The bytes 42 26 read little-endian are U+2642.
    const Case cases[] = {
        { "UTF-8 without declaration", "<r v=\"\xC3\xA9\"/>", L"\u00E9" },
        { "UTF-8 mark wins over a windows-1252 declaration",
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1252\"?><r v=\"\xC3\xA9\"/>", L"\u00E9" },
        { "windows-1252 declared", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r v=\"\x80\xE9\"/>",
            L"\u20AC\u00E9" },
        { "ISO-8859-1 declared reads as windows-1252",
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r v=\"\x80\"/>", L"\u20AC" },
        { "UTF-16 little-endian mark", std::string("\xFF\xFE<\0r\0 \0v\0=\0\"\0\x42\x26\"\0/\0>\0", 22),
            L"\u2642" },
        { "UTF-16 big-endian mark", std::string("\xFE\xFF\0<\0r\0 \0v\0=\0\"\x26\x42\0\"\0/\0>", 22),
            L"\u2642" },
        { "UTF-16 declared without a mark",
            [] {
                // Puts a zero byte after each ASCII character, which is UTF-16 little-endian
                // without a mark. The declaration is itself in that form, so the loader must
                // recognise the wide layout before it can read the encoding name.
                const std::string ascii = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><r v=\"a\"/>";
                std::string wide;
                for (char c : ascii)
                    wide += std::string { c, '\0' };
                return wide;
            }(),
            L"a" },
    };
    for (const Case& c : cases) {
        const std::wstring path = Write("doc.xml", c.bytes);
        CExtMarkup doc(false);
        // Starts at a value no case expects, so the check for 0 proves that Load stores the code
        // on success too.
        int code = -1;
        ASSERT_TRUE(doc.Load(path, code)) << c.what << " " << code;
        EXPECT_EQ(code, 0) << c.what;
        ASSERT_TRUE(doc.FindElem(L"r")) << c.what;
        EXPECT_EQ(doc.GetAttrib(L"v"), c.value) << c.what;
        // Neither decoding nor moving to an element counts as an edit.
        EXPECT_EQ(doc.GetChangeCount(), 0) << c.what;
    }
}

TEST_F(ExtMarkupTest, FilesThatCannotBeLoaded)
{
    struct Case {
        const char* what;
        std::string name;
        std::string bytes;
        int code;
    };
    // Documents that decode but are not well formed fail with code 0, so a caller must go by the
    // return value and not by the code alone. In the third row C3 opens a two-byte UTF-8 sequence,
    // but 28 cannot continue it, so loading stops at the decoding with 282.
    const Case cases[] = {
        { "an empty file", "empty.xml", "", 50 },
        { "a hidden file", ".hidden.xml", "<r/>", 46 },
        { "bytes that are not UTF-8", "bad.xml", "<r v=\"\xC3\x28\"/>", 282 },
        { "binary garbage", "garbage.xml", std::string("\x01\x02<<\xFF>\0\x7F", 9), 282 },
        { "a truncated document", "cut.xml", "<r><a>text</a", 0 },
        { "mismatched tags", "tags.xml", "<r><a></b></r>", 0 },
        { "text outside the root", "outside.xml", "junk<r/>", 0 },
        { "a document without an element", "noelement.xml", "<?xml version=\"1.0\"?>  ", 0 },
    };
    for (const Case& c : cases) {
        const std::wstring path = Write(c.name, c.bytes);
        CExtMarkup doc(false);
        int code = -1;
        EXPECT_FALSE(doc.Load(path, code)) << c.what;
        EXPECT_EQ(code, c.code) << c.what;
    }
    CExtMarkup doc(false);
    int code = 0;
    // A missing file gives the same code as the hidden one above.
    EXPECT_FALSE(doc.Load((m_folder / "missing.xml").wstring(), code));
    EXPECT_EQ(code, 46);
}

TEST_F(ExtMarkupTest, AFailedLoadKeepsTheDocumentHeldBefore)
{
    CExtMarkup doc(false);
    int code = 0;
    ASSERT_TRUE(doc.Load(Write("good.xml", "<keep><a/></keep>"), code));
    // The second file has mismatched tags, so the failure comes after reading, while parsing. The
    // old text must survive, and so must the element index that FindElem and GetElementCount use:
    // keep and a make 2.
    EXPECT_FALSE(doc.Load(Write("bad.xml", "<broken><a></broken>"), code));
    EXPECT_EQ(doc.GetDoc(), L"<keep><a/></keep>");
    ASSERT_TRUE(doc.FindElem(L"keep"));
    EXPECT_EQ(doc.GetElementCount(), 2);
}

TEST_F(ExtMarkupTest, SavingRewritesADeclarationItCannotWrite)
{
    struct Case {
        const char* what;
        std::string source;
        std::string saved;
    };
    // The declaration and the bytes must change together. For ISO-8859-1 the letter E9 is written
    // as C3 A9 under a UTF-8 declaration, while windows-1252 keeps both. A missing declaration
    // goes in front with no line break added, and existing line breaks stay. A UTF-8 mark is
    // dropped on saving.
    const Case cases[] = {
        { "no declaration gets the UTF-8 one", "<r>\xC3\xA9</r>",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>\xC3\xA9</r>" },
        { "ISO-8859-1 becomes UTF-8", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE9</r>",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>\xC3\xA9</r>" },
        { "windows-1252 stays windows-1252",
            "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<r>\x80\xE9</r>",
            "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<r>\x80\xE9</r>" },
        { "another instruction is no declaration and stays", "<?xml-stylesheet href=\"s.xsl\"?>\n<r/>",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><?xml-stylesheet href=\"s.xsl\"?>\n<r/>" },
        { "UTF-8 stays without a mark", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>" },
    };
    for (const Case& c : cases) {
        CExtMarkup doc(false);
        int code = 0;
        ASSERT_TRUE(doc.Load(Write("in.xml", c.source), code)) << c.what;
        const std::wstring out = (m_folder / "out.xml").wstring();
        ASSERT_TRUE(doc.Save(out, code)) << c.what << " " << code;
        EXPECT_EQ(Read(out), c.saved) << c.what;
        // A successful save resets the change state, even where the written declaration differs
        // from the loaded one.
        EXPECT_FALSE(doc.IsChanged()) << c.what;
        EXPECT_EQ(doc.GetChangeCount(), 0) << c.what;
    }
}

TEST_F(ExtMarkupTest, Windows1252SaveKeepsCharactersItLacksAsReferences)
{
    CExtMarkup doc(false);
    // The text is held as wide characters, so both letters fit here. The declared encoding matters
    // only once Save has to produce bytes.
    ASSERT_TRUE(doc.SetDoc(L"<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>\u00E9\u2642</r>"));
    int code = 0;
    const std::wstring out = (m_folder / "out.xml").wstring();
    ASSERT_TRUE(doc.Save(out, code));
    // U+00E9 has a windows-1252 byte, E9. U+2642 has none and is written as a decimal reference,
    // 0x2642 being 9794.
    EXPECT_EQ(Read(out), "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>\xE9&#9794;</r>");
    // Loading the file again turns the reference back into the character, so the round trip loses
    // nothing.
    CExtMarkup back(false);
    ASSERT_TRUE(back.Load(out, code));
    ASSERT_TRUE(back.FindElem(L"r"));
    EXPECT_EQ(back.GetData(), L"\u00E9\u2642");
}

TEST_F(ExtMarkupTest, PositionsFollowTheirElementsThroughEdits)
{
    CExtMarkup doc(false);
    ASSERT_TRUE(doc.SetDoc(L"<r><a id=\"1\"/><b id=\"2\"/><c id=\"3\"/></r>"));
    ASSERT_TRUE(doc.FindElem(L"r"));
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.FindElem(L"c"));
    // The name is stored for element c. The main position then moves to a, so the later RestorePos
    // has a real move to make.
    ASSERT_TRUE(doc.SavePos(L"third"));
    doc.ResetMainPos();
    ASSERT_TRUE(doc.FindElem(L"a"));
    // The bracket parks the positions in the document and brings them back.
    doc.BeginEdit();
    // The second call nests inside the first. The positions must stay parked until both brackets
    // are closed.
    doc.BeginEdit();
    EXPECT_EQ(doc.GetSavedPositions().size(), 0u);
    // While parked, a position is a marker in the text of its element. It moves with the element
    // when text before it is removed, which a stored offset would not do.
    EXPECT_NE(doc.GetDoc().find(L"#posmap=\"third\""), std::wstring::npos);
    // Removes a, the main position set before the bracket, and so shifts the text of c.
    ASSERT_TRUE(doc.RemoveElem());
    doc.EndEdit();
    EXPECT_EQ(doc.GetSavedPositions().size(), 0u) << "only the outermost bracket restores";
    doc.EndEdit();
    ASSERT_TRUE(doc.RestorePos(L"third"));
    EXPECT_EQ(doc.GetAttrib(L"id"), L"3");
    // The marker is gone from the text again once the outer bracket has closed.
    EXPECT_EQ(doc.GetDoc(), L"<r><b id=\"2\"/><c id=\"3\"/></r>");
    // Outside a bracket too: an element added before it leaves the position on it.
    doc.ResetMainPos();
    // After ResetMainPos there is no main position, but the parent is still r, so ADD_BEFORE
    // places the new element as its first child. The data is escaped on the way in: "1 < 2" is
    // stored with &lt;.
    ASSERT_TRUE(doc.AddElem(L"z", L"1 < 2", CMarkup::ADD_BEFORE));
    ASSERT_TRUE(doc.RestorePos(L"third"));
    EXPECT_EQ(doc.GetTagName(), L"c");
    EXPECT_EQ(doc.GetDoc(), L"<r><z>1 &lt; 2</z><b id=\"2\"/><c id=\"3\"/></r>");
    EXPECT_GT(doc.GetChangeCount(), 0);
}

TEST_F(ExtMarkupTest, EditsInPlace)
{
    CExtMarkup doc(false);
    ASSERT_TRUE(doc.SetDoc(L"<r x=\"1\"><e/><d>old</d></r>"));
    // A path descends and leaves r as the parent, so the next FindElem can go on to the sibling d
    // without IntoElem.
    ASSERT_TRUE(doc.FindElem(L"r/e"));
    // The empty element is opened into a start and an end tag to hold the data, and the ampersand
    // is escaped.
    ASSERT_TRUE(doc.SetData(L"a&b", false));
    ASSERT_TRUE(doc.FindElem(L"d"));
    // With true the data goes into a CDATA section, so the angle brackets are stored unescaped and
    // read back unchanged.
    ASSERT_TRUE(doc.SetData(L"<raw>", true));
    EXPECT_TRUE(doc.IsCData());
    EXPECT_EQ(doc.GetData(), L"<raw>");
    // The attributes set next belong to the main position, so it must first move up from d to r.
    ASSERT_TRUE(doc.OutOfElem());
    // The value contains the quote character that also delimits attributes. Removing x afterwards
    // must still find where the value ends and leave y intact.
    ASSERT_TRUE(doc.SetAttrib(L"x", L"q\""));
    ASSERT_TRUE(doc.SetAttrib(L"y", 7));
    ASSERT_TRUE(doc.RemoveAttrib(L"x"));
    EXPECT_EQ(doc.GetDoc(), L"<r y=\"7\"><e>a&amp;b</e><d><![CDATA[<raw>]]></d></r>");
    EXPECT_EQ(doc.GetAttribName(0), L"y");
    // An index past the last attribute gives an empty name, which a loop over the attributes can
    // use as its end.
    EXPECT_EQ(doc.GetAttribName(1), L"");
    // Names and node texts that would break the document are refused; it stays as it was.
    const std::wstring before = doc.GetDoc();
    EXPECT_FALSE(doc.SetAttrib(L"a b", L"1"));
    EXPECT_FALSE(doc.SetAttrib(L"a>", L"1"));
    EXPECT_FALSE(doc.AddElem(L"x y", L"", 0));
    // The text contains the characters that close a comment, so the rest of it would spill into
    // the document as plain text. The instruction below has the same problem with its own closing
    // mark.
    EXPECT_FALSE(doc.AddNode(CMarkup::MNT_COMMENT, L"a --> b", 0));
    EXPECT_FALSE(doc.AddNode(CMarkup::MNT_PROCESSING_INSTRUCTION, L"pi ?> x", 0));
    EXPECT_FALSE(doc.AddSubDoc(L"<open>", 0));
    EXPECT_EQ(doc.GetDoc(), before);
    ASSERT_TRUE(doc.AddNode(CMarkup::MNT_COMMENT, L" note ", 0));
    // The added node becomes the main position, so its data and name can be read without a search.
    EXPECT_EQ(doc.GetData(), L" note ");
    EXPECT_EQ(doc.GetTagName(), L"#comment");
}

TEST_F(ExtMarkupTest, AnExclusiveDocumentHoldsItsFileLockedAcrossSaves)
{
    const std::wstring path = Write("locked.xml", "<r/>");
    CExtMarkup doc(true);
    int code = 0;
    ASSERT_TRUE(doc.Load(path, code));
    EXPECT_TRUE(doc.HasOpenFile());
    // Tries the file as a second user would, through a CFile of its own. Being refused at opening
    // and being refused the lock both count as locked. Any other error at opening fails the test.
    const auto lockedByOther = [&] {
        CFile other;
        // A held file is not even opened for writing; a free one is, and takes the lock.
        const int error = other.Open(path, O_RDWR);
        if (error == EWOULDBLOCK)
            return true;
        EXPECT_EQ(error, 0);
        return !other.Lock(true);
    };
    EXPECT_TRUE(lockedByOther());
    // Another exclusive document is refused at loading, not at its first save.
    CExtMarkup second(true);
    EXPECT_FALSE(second.Load(path, code));
    EXPECT_EQ(code, 49);
    // The save replaces the file; the lock is taken again on the new one.
    ASSERT_TRUE(doc.Save(path, code));
    // Without a lock on the replacement the document would go on holding the old file, which the
    // path no longer names.
    EXPECT_TRUE(lockedByOther());
    doc.CloseFile();
    EXPECT_FALSE(lockedByOther());
}

TEST_F(ExtMarkupTest, AWriteProtectedTargetIsRefused)
{
    const std::wstring path = Write("ro.xml", "<r/>");
    CExtMarkup doc(false);
    int code = 0;
    ASSERT_TRUE(doc.Load(path, code));
    fs::permissions(fs::path(path), fs::perms::owner_read, fs::perm_options::replace);
    // Permission bits do not bind a privileged user such as root, so the refusal cannot be
    // provoked there and the test is skipped.
    if (::access(fs::path(path).c_str(), W_OK) == 0)
        GTEST_SKIP() << "running with permission to write anything";
    // Replacing a file by a rename needs write permission on the folder, not on the file. The
    // refusal therefore has to come from a look at the target itself.
    EXPECT_FALSE(doc.Save(path, code));
    EXPECT_EQ(code, 388);
    EXPECT_EQ(Read(path), "<r/>");
}

// ---- atomic saves ------------------------------------------------------------------------------

TEST_F(ExtMarkupTest, ASaveInterruptedBeforeTheRenameLeavesTheOldFile)
{
    const std::wstring path = Write("keep.txt", "old contents");
    std::string temporary;
    {
        CAtomicFileWriter writer;
        ASSERT_EQ(writer.Begin(path), 0);
        // The path is copied out because the writer no longer exists when the test checks that the
        // temporary file is gone.
        temporary = writer.GetTemporaryPath();
        ASSERT_EQ(writer.Append("new contents that never arrive"), 0);
        // The new contents sit in a file of their own until Commit, so the target is not touched
        // by Begin or Append. Destroying an uncommitted writer removes that file.
        EXPECT_TRUE(fs::exists(temporary));
        // The writer dies before Commit, as a save interrupted before the rename.
    }
    EXPECT_EQ(Read(path), "old contents");
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(WriteFileAtomically(path, "replaced"), 0);
    EXPECT_EQ(Read(path), "replaced");
    // A folder that does not exist: nothing is written and the error comes back.
    EXPECT_NE(WriteFileAtomically((m_folder / "no" / "such.txt").wstring(), "x"), 0);
}

TEST_F(ExtMarkupTest, AChildProcessKilledBeforeTheRenameLeavesTheOldFile)
{
    const std::wstring path = Write("killed.txt", "old contents");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CAtomicFileWriter writer;
        // One megabyte (1 << 20 bytes) is appended so that real data has been handed over before
        // the end. Unlike in the test above no destructor runs, so the old file must survive
        // without any cleanup. _exit also keeps the child from running the test program's own exit
        // handlers.
        if (writer.Begin(path) == 0 && writer.Append(std::string(1 << 20, 'n')) == 0)
            ::_exit(0); // gone without Commit and without destructors
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(Read(path), "old contents");
}

// A process that holds a file locked until it is told to let go: a child that takes the lock
// and says so through a pipe, then waits for a byte on another.
class CLockingChild {
public:
    // how: the lock the child takes on its own open description of the file.
    enum class EHow { recordWrite, recordRead, flockExclusive, flockShared };

    // Returns only after the child has tried to take the lock and reported the result, so IsLocked
    // is settled from then on and the tests need no waiting or polling.
    CLockingChild(const std::wstring& path, EHow how)
    {
        // ready carries the child's answer to the parent, and release carries the parent's signal
        // to the child.
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        // Each side closes the ends it does not use. If the child kept release[1], it would hold
        // its own pipe open and never see the end of file that lets it go.
        m_child = ::fork();
        if (m_child == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            // The child opens the file itself because a flock belongs to the open description, and
            // one inherited through fork would be shared with the parent. Read and write access is
            // needed since a write record lock requires a writable descriptor and a read lock a
            // readable one.
            const int fd = ::open(fs::path(path).c_str(), O_RDWR);
            // The zeroed start and length, counted from SEEK_SET, cover the whole file, however
            // long it grows.
            struct flock lock { };
            lock.l_type = how == EHow::recordRead ? F_RDLCK : F_WRLCK;
            lock.l_whence = SEEK_SET;
            bool locked = false;
            if (how == EHow::recordWrite || how == EHow::recordRead)
                locked = ::fcntl(fd, F_SETLK, &lock) == 0;
            else
                locked = ::flock(fd, (how == EHow::flockShared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0;
            // The answer is sent on failure as well, so the parent gets a definite no.
            const char answer = locked ? 'y' : 'n';
            char ignored = 0;
            // The read blocks while the parent keeps its end open. A result of 0 is the end of
            // file and the normal way out; only a negative one is an error. Either exit drops the
            // lock.
            if (::write(ready[1], &answer, 1) != 1 || ::read(release[0], &ignored, 1) < 0)
                ::_exit(2);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        // This end is kept open as long as the lock should be held. Nothing is written to it,
        // since closing it is the signal.
        m_release = release[1];
        char answer = 0;
        // A failed fork, a child that dies before answering and a refused lock all end as not
        // locked.
        m_locked = m_child > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    ~CLockingChild() { LetGo(); }
    // One object owns the child and the pipe end. A copy would close the descriptor and wait for
    // the child a second time.
    CLockingChild(const CLockingChild&) = delete;
    CLockingChild& operator=(const CLockingChild&) = delete;

    bool IsLocked() const { return m_locked; }
    // Ends the child and waits for it, so the lock is gone when this returns. Both members are set
    // to -1 as they are used, which makes a second call, such as the destructor's after an
    // explicit one, do nothing.
    void LetGo()
    {
        if (m_release >= 0)
            ::close(std::exchange(m_release, -1));
        if (m_child > 0) {
            int status = 0;
            ::waitpid(std::exchange(m_child, -1), &status, 0);
        }
    }

private:
    // These defaults describe an object without a child. They remain when a pipe cannot be made,
    // and then LetGo has nothing to do.
    pid_t m_child = -1;
    int m_release = -1;
    bool m_locked = false;
};

TEST_F(ExtMarkupTest, ASaveLeavesAFileThatAnotherProcessHoldsLocked)
{
    struct Case {
        const char* what;
        CLockingChild::EHow how;
    };
    // Record locks and flock are separate on Linux, and a test for one does not see the other, so
    // a save has to ask about both. Shared locks are included because a reader must not have the
    // file replaced under it either.
    const Case cases[] = {
        { "an exclusive record lock", CLockingChild::EHow::recordWrite },
        { "a shared record lock", CLockingChild::EHow::recordRead },
        { "an exclusive flock", CLockingChild::EHow::flockExclusive },
        { "a shared flock", CLockingChild::EHow::flockShared },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round starts from the same contents, as the previous one ended by replacing them.
        const std::wstring path = Write("held.xml", "<held/>");
        CLockingChild holder(path, c.how);
        // Without a lock really in place the refusals below would prove nothing.
        ASSERT_TRUE(holder.IsLocked());
        EXPECT_EQ(WriteFileAtomically(path, "<new/>"), EWOULDBLOCK);
        CExtMarkup doc(false);
        ASSERT_TRUE(doc.SetDoc(L"<new/>"));
        int code = 0;
        EXPECT_FALSE(doc.Save(path, code));
        EXPECT_EQ(code, 49);
        CExtMarkup exclusive(true);
        ASSERT_TRUE(exclusive.SetDoc(L"<new/>"));
        EXPECT_FALSE(exclusive.Save(path, code));
        EXPECT_EQ(code, 49);
        // A refused save must not leave an exclusive document holding a file it never managed to
        // write.
        EXPECT_FALSE(exclusive.HasOpenFile());
        EXPECT_EQ(Read(path), "<held/>");
        // The one entry is held.xml itself, so none of the three refused saves left its temporary
        // file behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(m_folder.Dir()), fs::directory_iterator()), 1)
            << "no temporary file is left";
        holder.LetGo();
        // The same call that was refused now succeeds, which shows that the lock alone had stopped
        // it.
        EXPECT_EQ(WriteFileAtomically(path, "<new/>"), 0);
        EXPECT_EQ(Read(path), "<new/>");
    }
}

TEST_F(ExtMarkupTest, AnExclusiveDocumentKeepsOutTheSavesOfOtherDocuments)
{
    const std::wstring mine = Write("mine.xml", "<mine/>");
    const std::wstring theirs = Write("theirs.xml", "<theirs/>");
    // The documents of this test share one process, where record locks do not conflict with each
    // other. The refusals therefore have to rest on something finer than the process.
    CExtMarkup holder(true);
    CExtMarkup other(true);
    int code = 0;
    ASSERT_TRUE(holder.Load(mine, code));
    ASSERT_TRUE(other.Load(theirs, code));
    CExtMarkup plain(false);
    ASSERT_TRUE(plain.SetDoc(L"<plain/>"));
    // A document that is not exclusive takes no lasting hold of files, yet it still has to respect
    // the hold of others.
    EXPECT_FALSE(plain.Save(mine, code));
    EXPECT_EQ(code, 49);
    // Saving into another document's file, the holder keeps the file it has.
    EXPECT_FALSE(holder.Save(theirs, code));
    EXPECT_EQ(code, 49);
    EXPECT_EQ(Read(theirs), "<theirs/>");
    EXPECT_EQ(Read(mine), "<mine/>");
    // A fresh exclusive document shows that holder still has its first file locked after the
    // failed save elsewhere.
    CExtMarkup third(true);
    EXPECT_FALSE(third.Load(mine, code));
    EXPECT_EQ(code, 49);
    // Its own file it saves, and holds the new one.
    ASSERT_TRUE(holder.Save(mine, code));
    // The successful save has replaced the file, so this repeats the check against the new one.
    EXPECT_FALSE(plain.Save(mine, code));
    EXPECT_EQ(code, 49);
    EXPECT_FALSE(third.Load(mine, code));
    EXPECT_EQ(code, 49);
    holder.CloseFile();
    EXPECT_TRUE(plain.Save(mine, code));
    // Only the element is looked for, because the save also writes a declaration in front of it.
    EXPECT_NE(Read(mine).find("<plain/>"), std::string::npos);
}

} // namespace
} // namespace qor
