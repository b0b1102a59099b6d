// The DDE table formats: the input is read as XlTable (first byte even) or CSV (odd) into a
// table whose fields the second byte chooses (text, number or integer fields, one to four),
// as a DDECONV item reads what a peer sends; the table is then written back in both formats.
#include <vector>

#include "ipc/dde/ShellDDEConv.h"
#include "runtime/items/ShellTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using qor::CShellDDEConv;
    if (size < 2)
        return 0;
    static const int kTypes[]
        = { qor::TFIELD_STRING, qor::TFIELD_NUMBER, qor::TFIELD_INTEGER, qor::TFIELD_NAME };
    const int fields = 1 + (data[1] & 3);
    qor::CShellTablePtr table(new qor::CShellTable(nullptr, fields, 0, 0, 0));
    for (int i = 0; i < fields; ++i)
        table->DefineField(
            false, nullptr, i, kTypes[(data[1] >> (2 + 2 * (i % 3))) & 3], L"F" + std::to_wstring(i));
    const std::span<const std::uint8_t> bytes(data + 2, size - 2);
    const bool read = (data[0] & 1) ? CShellDDEConv::TextToTable(*table, bytes)
                                    : CShellDDEConv::ReadXlTable(*table, bytes);
    if (!read)
        return 0;
    qor::DdeData out;
    CShellDDEConv::TableToXlTable(*table, out);
    CShellDDEConv::TableToText(*table, out);
    return 0;
}
