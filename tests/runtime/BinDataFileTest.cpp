// Binary data files: the block format's bytes, walking and deleting blocks, integer writes
// that clip instead of wrapping, GDX files that grow record by record, and files whose
// headers promise more than they hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>

#include "base/number/qorNumber.h"
#include "platform/File.h"
#include "runtime/items/BinDataFile.h"
#include "tests/support/ScratchFolder.h"

namespace qor {
namespace {

// Packs the 12 bytes that open a block: the element code at offset 0, the values per record at 4
// and the record count at 8, each copied in the machine's own byte order.
std::string Header(std::uint32_t code, std::int32_t values, std::int32_t records)
{
    std::string bytes(12, '\0');
    std::memcpy(bytes.data(), &code, 4);
    std::memcpy(bytes.data() + 4, &values, 4);
    std::memcpy(bytes.data() + 8, &records, 4);
    return bytes;
}

// Appends the raw bytes of each value, so T must have the width of the block's element type:
// Values<double>({ 1, 2 }) gives the 16 data bytes of one block.
template <class T> std::string Values(std::initializer_list<T> values)
{
    std::string bytes;
    for (T v : values)
        bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
    return bytes;
}

// Gives each test its own scratch folder with one file name in it. Put and Bytes work on the whole
// file by name, beside whatever CFile the test holds open on the same path.
class BinDataFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.IsValid()); }

    void Put(const std::string& bytes) { m_folder.Write(kName, bytes); }
    std::string Bytes() { return m_folder.Read(kName); }
    // A failed assertion here returns from this helper only; the calling test goes on.
    void Open(CFile& file) { ASSERT_EQ(file.Open(m_folder.File(kName), O_RDWR | O_CREAT), 0); }

    static constexpr const char* kName = "data.bin";
    test::CScratchFolder m_folder { "bindata" };
};

TEST_F(BinDataFileTest, BlocksAreWrittenInTheirFormatAndIntegersClip)
{
    Put("");
    CFile file;
    Open(file);
    CBinDataFile data;
    ASSERT_TRUE(data.AttachOpen(&file));
    qorNumber number(2, 2); // columns are records
    const double values[] = { 40000, -40000.5, 1.9, -1.9 };
    // One copy fills the whole number, column after column: 40000 and -40000.5 become record 0,
    // 1.9 and -1.9 become record 1.
    std::memcpy(number.GetElementPtr(0, 0), values, sizeof values);
    ASSERT_TRUE(data.WriteHeader(CBinDataFile::ELEMENT_INT16, 2, 2, false));
    ASSERT_TRUE(data.WriteFromData(number));
    // 40000 clips to 32767 and -40000.5 to -32768. Losing a fraction, as 1.9 does when it becomes
    // 1, is not counted as clipping.
    EXPECT_EQ(data.TakeClippedCount(), 2);
    ASSERT_TRUE(data.WriteHeader(CBinDataFile::ELEMENT_FLOAT32, 2, 2, false));
    ASSERT_TRUE(data.WriteFromData(number));
    EXPECT_EQ(Bytes(),
        Header(0x102, 2, 2) + Values<std::int16_t>({ 32767, -32768, 1, -1 }) + Header(0x304, 2, 2)
            + Values<float>({ 40000.0f, -40000.5f, 1.9f, -1.9f }));

    // Walk, read back, delete the first block: the second moves to offset 0.
    ASSERT_TRUE(data.SeekRecord(1));
    qorNumber back;
    ASSERT_TRUE(data.ReadIntoData(back));
    EXPECT_EQ(back.GetValue(0, 0), 40000.0);
    // The value went through a 32-bit float, so it equals -1.9f widened to double and not the
    // double -1.9.
    EXPECT_EQ(back.GetValue(1, 1), static_cast<double>(-1.9f));
    std::wstring format;
    data.DescribeFormat(format);
    EXPECT_EQ(format, L"3 2 2 F32");
    ASSERT_TRUE(data.SeekRecord(0));
    // Removes the 20 bytes of the first block, 12 of header and 8 of data, and leaves the second
    // block's bytes as they were.
    ASSERT_TRUE(data.DeleteCurrentBlock());
    EXPECT_EQ(Bytes(), Header(0x304, 2, 2) + Values<float>({ 40000.0f, -40000.5f, 1.9f, -1.9f }));
}

TEST_F(BinDataFileTest, BadFilesEndTheWalkWithoutReadingBeyondThem)
{
    struct Case {
        const char* what;
        std::string bytes;
        int blocks; // blocks passed before the walk stops
        int status;
    };
    const std::string block = Header(0x408, 1, 2) + Values<double>({ 1, 2 });
    // STATUS_END is expected only where the last block stops exactly at the end of the file. Fewer
    // than 12 bytes left over, an unknown code, a negative count or a shape larger than the rest
    // of the file is a bad header, and the blocks before it still count. 1 << 30 records of one
    // double would need 8 GiB.
    const Case cases[] = {
        { "exactly two blocks", block + block, 2, CBinDataFile::STATUS_END },
        { "five stray bytes", block + "12345", 1, CBinDataFile::STATUS_BAD_HEADER },
        { "a truncated header", block + Header(0x408, 1, 2).substr(0, 7), 1,
            CBinDataFile::STATUS_BAD_HEADER },
        { "a block beyond the file", Header(0x408, 1, 1 << 30) + Values<double>({ 1 }), 0,
            CBinDataFile::STATUS_BAD_HEADER },
        { "an unknown element code", Header(0x999, 1, 1) + Values<double>({ 1 }), 0,
            CBinDataFile::STATUS_BAD_HEADER },
        { "a negative record count", Header(0x408, 1, -1), 0, CBinDataFile::STATUS_BAD_HEADER },
        // Found by fuzzing: the shape's byte count overflowed before it was compared with the
        // file's length.
        { "a shape no file can hold", Header(0x408, 0x7fffffff, 0x7fffffff) + Values<double>({ 1 }), 0,
            CBinDataFile::STATUS_BAD_HEADER },
        { "a shape no file can hold after a good block", block + Header(0x408, 0x63636363, 0x63636363), 1,
            CBinDataFile::STATUS_BAD_HEADER },
    };
    for (const Case& c : cases) {
        Put(c.bytes);
        CFile file;
        Open(file);
        CBinDataFile data;
        ASSERT_TRUE(data.AttachOpen(&file));
        int blocks = 0;
        while (data.NextBlock())
            ++blocks;
        EXPECT_EQ(blocks, c.blocks) << c.what;
        EXPECT_EQ(data.GetStatus(), c.status) << c.what;
        // Reading a block whose data the file does not hold allocates nothing and fails.
        qorNumber number;
        // Seeking to block 0 may fail for a bad file. Where it succeeds, the read must succeed
        // exactly when the walk passed at least one block.
        if (data.SeekRecord(0)) {
            EXPECT_EQ(data.ReadIntoData(number), c.blocks > 0) << c.what;
        }
    }
}

TEST_F(BinDataFileTest, AGdxHeaderWhoseShapeNoFileCanHoldIsRefused)
{
    Put(Header(0x408, 0x7fffffff, 0x7fffffff) + Values<double>({ 1, 2 }));
    CFile file;
    Open(file);
    CBinDataFile data;
    EXPECT_FALSE(data.Attach(&file, CBinDataFile::ELEMENT_FLOAT64, 1, 0));
    EXPECT_FALSE(data.IsAttached());
}

TEST_F(BinDataFileTest, AGrowableFileGrowsAndOpensAgainEvenWithoutRecords)
{
    Put("");
    {
        CFile file;
        Open(file);
        CBinDataFile data;
        // On an empty file Attach writes the header itself. A record count of 0 makes the file
        // growable, while the 1 passed in the fixed-file test limits it to one record.
        ASSERT_TRUE(data.Attach(&file, CBinDataFile::ELEMENT_INT32, 2, 0));
        EXPECT_TRUE(data.IsGrowable());
    }
    EXPECT_EQ(Bytes(), Header(0x204, 2, 0));
    CFile file;
    Open(file);
    CBinDataFile data;
    ASSERT_TRUE(data.Attach(&file, 0, 0, 0)) << "a file created with no record opens again";
    const double first[] = { 1, 2 };
    const double second[] = { 3, 4 };
    // Index -1 appends. An index past the end, such as 5 with two records, is refused and leaves
    // no gap, and index 0 overwrites in place, so the fill count stays 2 while the header's count
    // has gone from 0 to 2.
    ASSERT_TRUE(data.WriteRecord(first, -1));
    ASSERT_TRUE(data.WriteRecord(second, -1));
    EXPECT_FALSE(data.WriteRecord(first, 5));
    ASSERT_TRUE(data.WriteRecord(second, 0));
    EXPECT_EQ(data.GetFillCount(), 2);
    EXPECT_EQ(Bytes(), Header(0x204, 2, 2) + Values<std::int32_t>({ 3, 4, 3, 4 }));
    double read[2] = {};
    ASSERT_TRUE(data.ReadRecord(read, 1));
    EXPECT_EQ(read[1], 4);
    EXPECT_FALSE(data.ReadRecord(read, 2));
}

TEST_F(BinDataFileTest, AFixedFileRefusesMoreRecordsAndAWrongLength)
{
    Put("");
    {
        CFile file;
        Open(file);
        CBinDataFile data;
        ASSERT_TRUE(data.Attach(&file, CBinDataFile::ELEMENT_FLOAT64, 1, 1));
        const double value = 7;
        ASSERT_TRUE(data.WriteRecord(&value, -1));
        EXPECT_FALSE(data.WriteRecord(&value, -1));
    }
    // The header promises 12 + 8 = 20 bytes and the file now has 21, which must be refused even
    // though the promised record is complete.
    Put(Bytes() + "x");
    CFile file;
    Open(file);
    CBinDataFile data;
    EXPECT_FALSE(data.Attach(&file, 4, 1, 1)) << "one byte more than the header promises";
}

} // namespace
} // namespace qor
