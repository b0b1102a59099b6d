// Swap files of graph data sets: the stored forms of values (IEEE binary32 limited to the
// float range, binary16 rounded to nearest even; expected values from numpy's float16 and the
// IEEE rules), the counters, the file's name, mode and lock, mode switches on the same file,
// and failures that are reported and change no counter.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <unistd.h>

#include "app/StartupSettings.h"
#include "platform/Text.h"
#include "platform/UserPrompt.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/support/ScopedCurrentFolder.h"
#include "tests/support/ScratchFolder.h"
#include "zelgraph/data/DSFile.h"
#include "zelgraph/data/DataSet.h"

namespace qor {
namespace {

constexpr double kFloatMax = 3.4028234663852886e38;
constexpr double kInf = std::numeric_limits<double>::infinity();

// Swap files of a test live in a scratch folder of their own.
class DSFileTest : public testing::Test {
protected:
    DSFileTest()
        : env("TMPDIR", folder.Name("").c_str())
    {
        previousPrompt = UserPrompt::Install(&prompt);
        prompt.ForceAnswer(PromptAnswer::Ok);
    }
    ~DSFileTest() override { UserPrompt::Install(previousPrompt); }

    static std::string Native(const std::wstring& path) { return ToUtf8(path); }
    static off_t FileSize(const std::wstring& path)
    {
        struct stat info { };
        return ::stat(Native(path).c_str(), &info) == 0 ? info.st_size : -1;
    }
    // One double per record, written and read back.
    static double RoundTrip(CDSFile& file, double value)
    {
        file.SetMode(0);
        file.SetRecordSize(8);
        file.WriteRecord(&value);
        file.SetMode(1);
        file.Rewind();
        double back = -12345;
        file.ReadRecord(&back);
        return back;
    }

    test::CScratchFolder folder { "swap" };
    test::ScopedEnv env;
    HeadlessPrompt prompt;
    UserPrompt* previousPrompt = nullptr;
};

TEST_F(DSFileTest, FloatRecordsRoundToNearestAndLimitToTheFloatRange)
{
    struct Case {
        double value;
        double stored;
    } cases[] = {
        { 0.1, 0.100000001490116119384765625 },
        { -1e300, -kFloatMax },
        { 1e300, kFloatMax },
        { std::nan(""), -kFloatMax },
        { kInf, kFloatMax },
        { -2.5, -2.5 },
    };
    CDSFile file;
    for (const Case& c : cases)
        EXPECT_EQ(RoundTrip(file, c.value), c.stored) << c.value;
}

TEST_F(DSFileTest, HalfRecordsRoundToNearestEven)
{
    struct Case {
        double value;
        double stored;
    } cases[] = {
        { 65519, 65504 }, // below the overflow threshold: the largest half
        { 65520, kInf }, // the threshold
        { 70000, kInf }, //
        { -70000, -kInf }, //
        { 3e38, kInf }, //
        { 0.1, 0.0999755859375 }, //
        { std::ldexp(1.0, -24), std::ldexp(1.0, -24) }, // the smallest subnormal
        { std::ldexp(1.0, -25), 0 }, // halfway to zero: even
        { 1.5 * std::ldexp(1.0, -25), std::ldexp(1.0, -24) }, //
        { -1.5 * std::ldexp(1.0, -25), -std::ldexp(1.0, -24) }, //
        { 1e-10, 0 }, //
        { 1 + std::ldexp(1.0, -11), 1 }, // tie, down to even
        { 1 + 3 * std::ldexp(1.0, -11), 1 + std::ldexp(1.0, -9) }, // tie, up to even
        { 6.097555160522461e-05, 6.097555160522461e-05 }, // the largest subnormal
        { std::nan(""), -kInf }, // a NaN is the negative float limit first
    };
    CDSFSpec file;
    for (const Case& c : cases)
        EXPECT_EQ(RoundTrip(file, c.value), c.stored) << c.value;
    const double negativeZero = RoundTrip(file, -0.0);
    EXPECT_EQ(negativeZero, 0.0);
    EXPECT_TRUE(std::signbit(negativeZero));
}

TEST_F(DSFileTest, RecordsAreStoredLittleEndianWithoutHeader)
{
    CDSFSpec half;
    half.SetRecordSize(16);
    const double values[2] = { 0.1, -70000 };
    half.WriteRecord(values);
    half.SetMode(1);
    // 0x2E66 and 0xFC00, low byte first.
    EXPECT_EQ(test::ReadFile(Native(half.GetPath())), std::string("\x66\x2E\x00\xFC", 4));
}

TEST_F(DSFileTest, CountersOfRecordsAndStoredBytes)
{
    std::vector<double> records(8 * 10);
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i] = static_cast<double>(i);
    struct Kind {
        std::unique_ptr<CDSFile> file;
        std::uint64_t bytes;
    } kinds[2];
    kinds[0] = { std::make_unique<CDSFile>(), 320 };
    kinds[1] = { std::make_unique<CDSFSpec>(), 160 };
    for (Kind& k : kinds) {
        CDSFile& file = *k.file;
        file.SetRecordSize(64);
        file.WriteRecords(records.data(), 10);
        EXPECT_EQ(file.GetCounter(DSF_RECORDS_WRITTEN), 10u);
        EXPECT_EQ(file.GetCounter(DSF_BYTES_WRITTEN), k.bytes);
        EXPECT_EQ(file.GetWriteCount(), 10u);
        file.SetMode(1);
        EXPECT_EQ(FileSize(file.GetPath()), static_cast<off_t>(k.bytes));
        // Reading starts at the first record right after writing.
        std::vector<double> back(8);
        file.ReadRecord(back.data());
        EXPECT_EQ(back, std::vector<double>(records.begin(), records.begin() + 8));
        EXPECT_EQ(file.GetCounter(DSF_RECORDS_READ), 1u);
        EXPECT_EQ(file.GetCounter(DSF_BYTES_READ), k.bytes / 10);
        file.Rewind();
        EXPECT_EQ(file.GetCounter(DSF_RECORDS_READ), 0u);
        EXPECT_EQ(file.GetCounter(DSF_BYTES_READ), 0u);
        EXPECT_EQ(file.GetCounter(DSF_RECORDS_WRITTEN), 10u);
        EXPECT_EQ(file.GetCounter(DSF_BYTES_WRITTEN), k.bytes);
    }
}

TEST_F(DSFileTest, SkipMovesHalfARecordSizePerRecordInAFloatFile)
{
    CDSFile file;
    file.SetRecordSize(8);
    const double values[5] = { 10, 11, 12, 13, 14 };
    file.WriteRecords(values, 5);
    file.SetMode(1);
    file.Skip(3);
    EXPECT_EQ(file.GetCounter(DSF_BYTES_READ), 12u);
    EXPECT_EQ(file.GetCounter(DSF_RECORDS_READ), 3u);
    double next = 0;
    file.ReadRecord(&next);
    EXPECT_EQ(next, 13);
    // Positions are 64-bit: a skip far beyond 32 bits is counted exactly (nothing is read).
    file.Rewind();
    file.Skip(std::uint64_t { 1 } << 33);
    EXPECT_EQ(file.GetCounter(DSF_RECORDS_READ), std::uint64_t { 1 } << 33);
    EXPECT_EQ(file.GetCounter(DSF_BYTES_READ), std::uint64_t { 1 } << 35);
}

TEST_F(DSFileTest, ANewRecordSizeRescalesTheCounters)
{
    CDSFile file;
    file.SetRecordSize(8);
    std::vector<double> values(10, 1.0);
    file.WriteRecords(values.data(), 10);
    file.SetRecordSize(16);
    EXPECT_EQ(file.GetCounter(DSF_RECORDS_WRITTEN), 5u);
    EXPECT_EQ(file.GetCounter(DSF_BYTES_WRITTEN), 40u);
}

TEST_F(DSFileTest, TheFileIsPrivateLockedAndKeptAcrossModeSwitches)
{
    auto file = std::make_unique<CDSFile>();
    const std::wstring path = file->GetPath();
    const test::CScratchFolder& scratch = folder;
    ASSERT_EQ(path.rfind(scratch.Path() + L"/qor", 0), 0u) << Native(path);
    ASSERT_TRUE(path.ends_with(L".tmp"));
    struct stat info { };
    ASSERT_EQ(::lstat(Native(path).c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Another instance's clean-up cannot take it.
    const int other = ::open(Native(path).c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
    EXPECT_EQ(DeleteSwapFiles(scratch.Path()), 0);
    EXPECT_EQ(FileSize(path), 0);

    file->SetRecordSize(8);
    const double values[3] = { 1, 2, 3 };
    file->WriteRecords(values, 3);
    file->SetMode(1);
    double first = 0;
    file->ReadRecord(&first);
    EXPECT_EQ(first, 1);
    // Back to writing: the same file, emptied, every counter 0.
    file->SetMode(0);
    struct stat after { };
    ASSERT_EQ(::lstat(Native(path).c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, info.st_ino);
    EXPECT_EQ(after.st_size, 0);
    for (int kind : { DSF_BYTES_WRITTEN, DSF_BYTES_READ, DSF_RECORDS_WRITTEN, DSF_RECORDS_READ })
        EXPECT_EQ(file->GetCounter(kind), 0u) << kind;
    EXPECT_EQ(file->GetRecordSize(), 8u);
    file.reset();
    EXPECT_EQ(FileSize(path), -1) << "deleted with its object";
    EXPECT_EQ(prompt.AskedCount(), 0);
}

// The temporary folder is made when it is missing; when it cannot be made (its parent is
// missing too) the file goes to the current folder, named by its full path so that a later
// change of folder does not lose it; a temporary "folder" that is a plain file leaves no
// file anywhere, and a data set then counts no component.
TEST_F(DSFileTest, TheFileGoesToTheCurrentFolderWhenTheTemporaryFolderCannotBeMade)
{
    folder.Write("plain", "not a folder");
    const test::CScratchFolder work { "swapwork" };
    const test::CScopedCurrentFolder inWork(work.Dir());
    ASSERT_TRUE(inWork.IsEntered());
    const auto swapFilesIn = [](const std::filesystem::path& dir) {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            count += name.starts_with("qor") && name.ends_with(".tmp");
        }
        return count;
    };
    struct Case {
        const char* tmpdir;
        std::filesystem::path expected; // empty: no file
    } cases[] = {
        { "", folder.Dir() },
        { "made", folder / "made" },
        { "no/such", work.Dir() },
        { "plain", {} },
    };
    for (const Case& c : cases) {
        const test::ScopedEnv tmpdir("TMPDIR", folder.Name(c.tmpdir).c_str());
        CDSFile file;
        const std::filesystem::path path(file.GetPath());
        if (c.expected.empty()) {
            EXPECT_TRUE(path.empty()) << c.tmpdir;
            EXPECT_FALSE(file.Open()) << c.tmpdir;
        } else {
            ASSERT_TRUE(path.is_absolute()) << c.tmpdir << ": " << path;
            EXPECT_TRUE(std::filesystem::equivalent(path.parent_path(), c.expected))
                << c.tmpdir << ": " << path;
            EXPECT_TRUE(file.Open()) << c.tmpdir;
        }
        EXPECT_EQ(swapFilesIn(work.Dir()), c.expected == work.Dir() ? 1 : 0) << c.tmpdir;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "no")) << "only the last folder is made";
    EXPECT_EQ(swapFilesIn(work.Dir()), 0) << "deleted with their objects";

    const test::ScopedEnv plain("TMPDIR", folder.Name("plain").c_str());
    class TwoComponents : public CDataSet {
    public:
        using CDataSet::CDataSet;
        bool AppendData(CSPIn&) override { return false; }
    } dataSet(L"Y1", true);
    dataSet.ResetComponents(2);
    EXPECT_EQ(dataSet.GetComponentCount(), 0);
}

// A failed write is reported with the C library's text; the counters keep describing what
// the file holds, and a read past it fails without counting.
TEST_F(DSFileTest, AFailedWriteIsReportedAndNotCounted)
{
    CDSFile file;
    file.SetRecordSize(64);
    std::vector<double> values(8 * 40, 0.25);
    file.WriteRecords(values.data(), 10); // 320 bytes
    file.Rewind(); // written through
    ASSERT_EQ(FileSize(file.GetPath()), 320);

    struct rlimit saved { };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    limited.rlim_cur = 1000;
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    file.WriteRecords(values.data(), 30); // 960 more bytes: the file may hold 680 of them
    file.Rewind();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(prompt.AskedCount(), 1);
    EXPECT_EQ(prompt.LastRequest().text, FromUtf8(std::strerror(EFBIG)));
    EXPECT_EQ(file.GetCounter(DSF_RECORDS_WRITTEN), 10u);
    EXPECT_EQ(file.GetCounter(DSF_BYTES_WRITTEN), 320u);
    EXPECT_EQ(FileSize(file.GetPath()), 320);

    file.SetMode(1);
    std::vector<double> back(8 * 11, -1);
    file.ReadRecords(back.data(), 10);
    EXPECT_EQ(file.GetCounter(DSF_RECORDS_READ), 10u);
    EXPECT_EQ(back[79], 0.25);
    file.ReadRecord(back.data());
    EXPECT_EQ(prompt.AskedCount(), 2);
    EXPECT_EQ(file.GetCounter(DSF_RECORDS_READ), 10u);
    EXPECT_EQ(back[0], 0) << "nothing of a failed read is left in the record";
}

} // namespace
} // namespace qor
