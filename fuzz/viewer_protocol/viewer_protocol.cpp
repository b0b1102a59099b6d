// The viewers' protocol: the bytes a viewer's network thread receives, torn into pieces as
// the second byte chooses, are cut into messages by the viewers' splitter (first byte even:
// tembrix, frames must carry the magic; odd: Pelko, any frame type), and each message is read
// as the display thread reads it: a text command with its numbers, or Pelko's segment radii.
//
// A stream the splitter takes whole (every byte in a message) must give the same messages
// however it is torn apart.
#include <deque>
#include <string>
#include <vector>

#include "fuzz/FuzzPieces.h"
#include "viewers/common/ViewerCommands.h"
#include "viewers/common/ViewerNet.h"

namespace {

std::deque<viewer::SMessage> Split(
    const std::uint8_t* data, std::size_t size, bool checkMagic, std::uint8_t seed)
{
    viewer::CFrameSplitter splitter(checkMagic);
    std::deque<viewer::SMessage> messages;
    std::size_t done = 0;
    for (const std::size_t length : qor::fuzz::PieceLengths(seed, size)) {
        splitter.Split(data + done, length, messages);
        done += length;
    }
    return messages;
}

void Read(const viewer::SMessage& message)
{
    std::string text;
    if (message.Text(text)) {
        const viewer::SViewerCommand c = viewer::ParseViewerCommand(text);
        if (c.command == viewer::EViewerCommand::SetSourcePos) {
            const int radius = viewer::RadiusFromDistance(c.distance, 10, 35);
            qor::fuzz::Require(
                radius >= 15 && radius <= 35, "a source distance gives a radius from 15 to 35");
        }
        return;
    }
    std::vector<double> radii;
    if (viewer::ReadSegmentRadii(message, 30, 0.5, 10, radii))
        qor::fuzz::Require(radii.size() <= 30, "no more radii than segments");
    for (int column = 0; column < message.Columns() && column < 4; ++column)
        for (int row = 0; row < message.Rows() && row < 64; ++row)
            (void)message.Value(row, column);
}

bool Same(const std::deque<viewer::SMessage>& a, const std::deque<viewer::SMessage>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].bytes != b[i].bytes || std::string(a[i].tag) != b[i].tag)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const bool checkMagic = !(data[0] & 1);
    const std::deque<viewer::SMessage> pieces = Split(data + 2, size - 2, checkMagic, data[1]);
    for (const viewer::SMessage& message : pieces)
        Read(message);
    const std::deque<viewer::SMessage> whole = Split(data + 2, size - 2, checkMagic, 0);
    std::size_t taken = 0;
    for (const viewer::SMessage& message : whole)
        taken += message.bytes.size();
    if (taken == size - 2)
        qor::fuzz::Require(Same(whole, pieces), "messages survive any tearing of the stream");
    return 0;
}
