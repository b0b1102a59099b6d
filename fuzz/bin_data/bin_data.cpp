// Binary data and GDX files. The first byte chooses the mode: even, a BINARY file whose blocks
// are walked, described and each read into a number, as BINARY items list and load them;
// odd, a GDX file of one block (its shape from the header, or from the next bytes for a file
// without one) read record by record and all at once.
#include <fcntl.h>

#include <vector>

#include "base/number/qorNumber.h"
#include "fuzz/FuzzInput.h"
#include "platform/File.h"
#include "runtime/items/BinDataFile.h"

namespace {

void WalkBlocks(qor::CBinDataFile& data)
{
    std::wstring format;
    int blocks = 0;
    while (data.NextBlock()) {
        data.DescribeFormat(format);
        ++blocks;
    }
    for (int block = 0; block < blocks; ++block) {
        if (!data.SeekRecord(block))
            break;
        qor::qorNumber number;
        data.ReadIntoData(number);
    }
}

void ReadSingleBlock(qor::CBinDataFile& data)
{
    const long long perRecord = data.GetValues();
    if (perRecord <= 0 || perRecord > 4096)
        return;
    std::vector<double> values(static_cast<std::size_t>(perRecord));
    for (int n = 0; n < data.GetFillCount() && n < 64; ++n)
        if (!data.ReadRecord(values.data(), n))
            break;
    qor::qorNumber number;
    data.ReadRecordsInto(number, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const bool gdx = data[0] & 1;
    const int kind = 1 + (data[1] & 3);
    const int values = 1 + (data[2] & 15);
    qor::fuzz::CInputFile input(data + 3, size - 3);
    qor::CFile file;
    if (!input.IsOpen() || file.Open(input.Path(), O_RDWR) != 0)
        return 0;
    qor::CBinDataFile reader;
    if (gdx) {
        if (reader.Attach(&file, kind, values, 0))
            ReadSingleBlock(reader);
    } else if (reader.AttachOpen(&file)) {
        WalkBlocks(reader);
    }
    return 0;
}
