// The block operations of BINARY items: the listing, loading a block into a table, value or
// number item, and writing (appending, overwriting, deleting, clearing) blocks.
#include <memory>

#include <unistd.h>

#include "base/codes/ErrorCodes.h"
#include "base/number/qorNumber.h"
#include "base/shell/IdList.h"
#include "runtime/items/NumberItem.h"
#include "runtime/items/ShellFile.h"
#include "runtime/items/ShellTable.h"
#include "runtime/items/ShellValue.h"
#include "runtime/spu/SPData.h"

namespace qor {

namespace {

// Moves numbers between the blocks of a binary file and the items that hold them. Each operation
// first rewinds m_data and sets m_lastBlock to -1, so its outcome does not depend on where an
// earlier one stopped; m_lastBlock is set again once the result is known. Loading picks its path
// by the kind of the target item, while saving first has SourceNumber turn a table, value or
// number into one qorNumber and then writes that. Failures return false, usually with a reason in
// the code argument.
CShellTable* TableOf(SIdNode* node)
{
    return ItemCast<CShellTable>(node);
}

} // namespace

// Adds one table entry for each block and puts the block's format description into its first
// column. After a full walk m_lastBlock holds the number of blocks found, so three blocks leave 3;
// a failure leaves it at -1.
bool CShellFile::ListBlocks(CShellTable& table, int& code)
{
    if (!IsKind(KIND_BINARY)) {
        code = kNotSectionOrBinary;
        return false;
    }
    m_data.Rewind();
    m_lastBlock = -1;
    std::wstring format;
    int count = 0;
    while (m_data.NextBlock()) {
        int entry = 0;
        if (!table.AppendEntries(&entry, 1)) {
            code = kCannotGrow;
            return false;
        }
        m_data.DescribeFormat(format);
        int setCode = 0;
        table.SetCellFromText(format, entry, 0, setCode);
        ++count;
    }
    // NextBlock also returns false at a damaged header, so the status has to tell that from the
    // normal end. The entries added up to there stay in the table.
    if (m_data.GetStatus() == CBinDataFile::STATUS_BAD_HEADER) {
        code = kHeaderCorrupted;
        return false;
    }
    m_lastBlock = count;
    return true;
}

// The target must already hold a table, value or number, since its present kind decides how the
// block is read. m_lastBlock becomes the block's index only after the item was filled.
bool CShellFile::LoadBlock(CItemOwner& host, SIdNode* target, int block, int& code)
{
    if (IsKind(KIND_BINARY)) {
        m_data.Rewind();
        m_lastBlock = -1;
    }
    if (!target || !target->data) {
        code = kNoItem;
        return false;
    }
    if (block < 0) {
        code = kBadRecordIndex;
        return false;
    }
    if (!IsKind(KIND_BINARY) || !m_data.SeekRecord(block)) {
        // A failed seek has two causes: a damaged header met on the way, or an index past the
        // blocks there are.
        code = m_data.GetStatus() == CBinDataFile::STATUS_BAD_HEADER ? kHeaderCorrupted : kNoSuchRecord;
        return false;
    }
    const int kind = ItemKindOf(target->value);
    switch (kind) {
    case ITEM_TABLE: {
        qorNumber number;
        if (!m_data.ReadIntoData(number)) {
            code = kDataTruncated;
            return false;
        }
        CShellTable* old = TableOf(target);
        // The new table takes over the start and chunk sizes of the one it replaces, so the item
        // keeps its growth settings.
        CShellTablePtr table = CShellTable::CShellTableFromData(
            GetOwner(), number, false, L"X", old->GetStartSize(), old->GetChunkSize());
        if (!table) {
            code = kDataTruncated;
            return false;
        }
        // The node gets the new table before the old one's share is released, so it does not point
        // at a table already given up. release() hands the new table over to the node.
        host.ReplaceItemObject(*target, table.release());
        old->ReleaseShare();
        break;
    }
    case ITEM_VALUE: {
        // Reading into a separate number first leaves the value's present data as it was when the
        // block turns out to be truncated.
        auto number = std::make_unique<qorNumber>();
        if (!m_data.ReadIntoData(*number)) {
            code = kDataTruncated;
            return false;
        }
        auto* value = ItemCast<CShellValue>(target);
        CSPData* data = value->LockData(false);
        if (!data) {
            code = kDataTruncated;
            return false;
        }
        data->SetNumeric(std::move(number));
        value->UnlockData(true);
        break;
    }
    case ITEM_NUMBER:
        if (!m_data.ReadIntoData(*ItemNumberOf(target))) {
            code = kDataTruncated;
            return false;
        }
        break;
    default:
        code = kHeaderCorrupted;
        return false;
    }
    m_lastBlock = block;
    return true;
}

bool CShellFile::SourceNumber(SIdNode* source, qorNumber& number, int& code)
{
    switch (ItemKindOf(source->value)) {
    case ITEM_TABLE: {
        CShellTable& table = *TableOf(source);
        // Declared before the cell reader, so the lock outlives it and covers the whole
        // conversion.
        CShellTableLock hold(table);
        CShellTableNumbers cells(table);
        return number.FromTable(cells, -1, -1);
    }
    case ITEM_VALUE: {
        auto* value = ItemCast<CShellValue>(source);
        CSPData* data = value->LockData(false);
        if (!data)
            return false;
        const qorNumber* held = data->GetNumeric();
        // The copy is made before UnlockData, because held points into the locked data. A value
        // without a numeric form gives false and leaves code unchanged.
        const bool copied = held && number.Copy(*held);
        value->UnlockData(false);
        return copied;
    }
    case ITEM_NUMBER:
        return number.Copy(*ItemNumberOf(source));
    default:
        code = kCannotWriteKind;
        return false;
    }
}

// Without a source, a negative block clears the file and any other index deletes that block. With
// a source, a negative block appends and any other index overwrites. The kind argument matters
// only for appending, as an overwritten block keeps its header.
bool CShellFile::SaveBlocks(SIdNode* source, int block, int kind, int& code)
{
    if (!IsKind(KIND_BINARY)) {
        code = kOnlyBinaryFiles;
        return false;
    }
    m_data.Rewind();
    m_lastBlock = -1;
    // Takes out any count left from before, so that the check at the end sees only the values
    // clipped by this write.
    m_data.TakeClippedCount();
    if (!source) {
        if (block < 0) {
            if (!m_data.Clear()) {
                code = kBinaryWriteError;
                return false;
            }
            m_lastBlock = -1;
            return true;
        }
        if (!m_data.SeekRecord(block) || !m_data.DeleteCurrentBlock()) {
            m_lastBlock = m_data.GetCurrentBlock();
            code = kBinaryWriteError;
            return false;
        }
        m_lastBlock = block;
        return true;
    }

    qorNumber number;
    if (!source->data || !SourceNumber(source, number, code) || !number.IsValid())
        return false;
    bool written = false;
    if (block >= 0) {
        // Overwrite in place: the block must have the number's shape.
        written = m_data.SeekRecord(block) && m_data.WriteFromData(number);
    } else {
        // Walks to the end of the last block, where the new header has to go. The file position is
        // noted before anything is written, as the length to cut back to.
        while (m_data.NextBlock()) { }
        block = m_data.GetCurrentBlock();
        const long long end = m_file.GetPosition();
        // A vector is one record of its values.
        const int values = number.GetRows();
        // Rows become the values of a record and columns the records: a number of 3 rows and 2
        // columns is written as 2 records of 3 values.
        const int records = number.GetCols();
        // The walk also stops at a damaged header, and nothing may be appended there, hence the
        // test for a regular end before the header is written.
        written = m_data.GetStatus() == CBinDataFile::STATUS_END
            && m_data.WriteHeader(kind, values, records, false) && m_data.WriteFromData(number);
        // A header without all its data is no block: the file is cut back to where it ended.
        if (!written && end >= 0 && m_data.GetStatus() == CBinDataFile::STATUS_END)
            m_file.SetLength(end);
    }
    if (!written) {
        m_lastBlock = m_data.GetCurrentBlock();
        code = kBinaryWriteError;
        return false;
    }
    m_lastBlock = block;
    // Values outside an integer type were stored at its limits.
    if (m_data.TakeClippedCount() > 0)
        code = kWarningBit | kBinaryWriteError;
    return true;
}

} // namespace qor
