// Opens for writing into a file that another open description holds locked: refused before
// anything is truncated, while reading stays allowed and an unheld file is opened as asked.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/File.h"
#include "tests/support/ScratchFolder.h"

namespace qor {
namespace {

// A lock held on its own open description of the file; locks of two descriptions conflict
// within one process as between two.
class CHeldFile {
public:
    enum class EHow { none, flockExclusive, flockShared, recordWrite, recordRead, itemLock };

    CHeldFile(const std::string& path, EHow how)
    {
        if (how == EHow::none)
            return;
        if (how == EHow::itemLock) {
            m_held = m_file.Open(std::wstring(path.begin(), path.end()), O_RDWR) == 0 && m_file.Lock(true);
            return;
        }
        m_fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        struct flock lock { };
        lock.l_type = how == EHow::recordRead ? F_RDLCK : F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (how == EHow::recordWrite || how == EHow::recordRead)
            m_held = ::fcntl(m_fd, F_OFD_SETLK, &lock) == 0;
        else
            m_held = ::flock(m_fd, (how == EHow::flockShared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0;
    }
    ~CHeldFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CHeldFile(const CHeldFile&) = delete;
    CHeldFile& operator=(const CHeldFile&) = delete;

    bool IsHeld() const { return m_held; }

private:
    int m_fd = -1;
    CFile m_file;
    bool m_held = false;
};

TEST(FileTest, AWriterIsKeptOutOfAHeldFileBeforeAnythingIsTruncated)
{
    test::CScratchFolder folder("file");
    ASSERT_TRUE(folder.IsValid());
    const std::string path = folder.Name("held.xml");
    struct Lock {
        const char* what;
        CHeldFile::EHow how;
    };
    const Lock locks[] = {
        { "an exclusive flock", CHeldFile::EHow::flockExclusive },
        { "a shared flock", CHeldFile::EHow::flockShared },
        { "an exclusive record lock", CHeldFile::EHow::recordWrite },
        { "a shared record lock", CHeldFile::EHow::recordRead },
        { "the locks of an exclusive document", CHeldFile::EHow::itemLock },
    };
    struct Open {
        const char* what;
        int flags;
    };
    const Open writers[] = {
        { "write, truncate", O_WRONLY | O_TRUNC },
        { "read-write, create, truncate", O_RDWR | O_CREAT | O_TRUNC },
        { "read-write in place", O_RDWR },
        { "append", O_WRONLY | O_CREAT | O_APPEND },
    };
    for (const Lock& lock : locks) {
        for (const Open& open : writers) {
            SCOPED_TRACE(std::string(lock.what) + ", " + open.what);
            folder.Write("held.xml", "<held/>");
            CHeldFile holder(path, lock.how);
            ASSERT_TRUE(holder.IsHeld());
            errno = 0;
            const int fd = OpenUnlessHeld(path, open.flags);
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(errno, EWOULDBLOCK);
            if (fd >= 0)
                ::close(fd);
            CFile file;
            EXPECT_EQ(file.Open(folder.File("held.xml"), open.flags), EWOULDBLOCK);
            EXPECT_FALSE(file.IsOpen());
            EXPECT_EQ(folder.Read("held.xml"), "<held/>");
            // Reading stays allowed.
            EXPECT_EQ(file.Open(folder.File("held.xml"), O_RDONLY), 0);
            char bytes[7] = {};
            EXPECT_EQ(file.Read(bytes, sizeof bytes), 7);
            EXPECT_EQ(std::string(bytes, sizeof bytes), "<held/>");
        }
    }
    // Without a holder the writers write as asked, and hold no lock: an exclusive document
    // can take the file next.
    struct Free {
        const char* what;
        int flags;
        const char* after; // the file after "new" is written through the descriptor
    };
    const Free frees[] = {
        { "truncate", O_WRONLY | O_TRUNC, "new" },
        { "in place", O_RDWR, "newld/>" },
        { "append", O_WRONLY | O_APPEND, "<held/>new" },
    };
    for (const Free& c : frees) {
        SCOPED_TRACE(c.what);
        folder.Write("held.xml", "<held/>");
        const int fd = OpenUnlessHeld(path, c.flags);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::write(fd, "new", 3), 3);
        CHeldFile next(path, CHeldFile::EHow::itemLock);
        EXPECT_TRUE(next.IsHeld());
        ::close(fd);
        EXPECT_EQ(folder.Read("held.xml"), c.after);
    }
    const int fd = OpenUnlessHeld(folder.Name("made.txt"), O_WRONLY | O_CREAT | O_TRUNC);
    EXPECT_GE(fd, 0);
    if (fd >= 0)
        ::close(fd);
    EXPECT_TRUE(std::filesystem::exists(folder / "made.txt"));
}

} // namespace
} // namespace qor
