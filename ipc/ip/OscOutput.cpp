// OSC output of the IP item (SEND /P=o): every packet is a bundle with the immediate time tag
// holding one message, "/vector" or "/matrix" for the numbers of a numeric table, "/string"
// for each entry of a text table. On TCP, SendPacket puts the packet's big-endian size before
// it, as OSC 1.0 streams do.
#include <oscpack/osc/OscOutboundPacketStream.h>

#include <exception>
#include <vector>

#include "ipc/ip/ShellIP.h"
#include "platform/Text.h"
#include "runtime/items/ShellTable.h"

namespace qor {

namespace {

// Room for one bundle: its head, the address and type tags, and the arguments.
std::size_t PacketRoom(std::size_t arguments, std::size_t textBytes)
{
    return 64 + 12 * arguments + textBytes;
}

std::vector<std::uint8_t> Take(const osc::OutboundPacketStream& p)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(p.Data());
    return std::vector<std::uint8_t>(data, data + p.Size());
}

} // namespace

bool CShellIP::SendOsc(CIPSocket* socket, CShellTable& table, int field, int flags)
{
    const int entries = table.GetNumEntries();
    try {
        if (IsNumberField(table, field) && (table.IsExtended() || table.IsParameter())) {
            const int columns = table.GetNumFields(false);
            std::vector<char> buffer(PacketRoom(static_cast<std::size_t>(entries) * columns + 2, 0));
            osc::OutboundPacketStream p(buffer.data(), buffer.size());
            p << osc::BeginBundleImmediate << osc::BeginMessage(entries == 1 ? "/vector" : "/matrix")
              << static_cast<osc::int32>(columns);
            if (entries > 1)
                p << static_cast<osc::int32>(entries);
            std::vector<double> row(static_cast<std::size_t>(std::max(columns, 1)));
            for (int i = 0; i < entries; ++i) {
                std::fill(row.begin(), row.end(), 0.0);
                table.GetRow(i, row.data(), columns);
                for (int c = 0; c < columns; ++c)
                    p << row[static_cast<std::size_t>(c)];
            }
            p << osc::EndMessage << osc::EndBundle;
            return SendPacket(socket, flags, Take(p));
        }
        if (!IsTextField(table, field))
            return false;
        bool all = true;
        for (int i = 0; i < entries; ++i) {
            int entry = i;
            std::wstring text;
            if (table.MapIndex(entry, i))
                table.GetText(entry, field, text);
            const std::string narrow = ToCp1252(text);
            std::vector<char> buffer(PacketRoom(1, narrow.size()));
            osc::OutboundPacketStream p(buffer.data(), buffer.size());
            p << osc::BeginBundleImmediate << osc::BeginMessage("/string") << narrow.c_str()
              << osc::EndMessage << osc::EndBundle;
            all = SendPacket(socket, flags, Take(p)) && all;
        }
        return all;
    } catch (const std::exception& e) {
        ReportError(FromUtf8(e.what()), -1);
        return false;
    }
}

} // namespace qor
