/*
 * Reads what the main program sends a viewer, turning text messages into commands and numeric
 * frames into radii. The text goes through ParseViewerCommand, which uses ReadInt for the numbers
 * of a position, and RadiusFromDistance maps a distance to the drawn radius. The functions share
 * no state, and unusable input is reported through the result.
 */
#include "viewers/common/ViewerCommands.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <strings.h>

namespace viewer {

namespace {

// A whole number after optional blanks; false when there is none or it does not fit an int.
bool ReadInt(const char*& p, int& value)
{
    // strtol sets errno on overflow but does not clear it, so it is set to 0 first. The limits
    // matter where long is wider than int. The caller's pointer and value change only on success.
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    if (end == p || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    value = static_cast<int>(v);
    p = end;
    return true;
}

} // namespace

SViewerCommand ParseViewerCommand(const std::string& text)
{
    SViewerCommand c;
    if (strcasecmp(text.c_str(), "exit") == 0)
        c.command = EViewerCommand::Exit;
    else if (strcasecmp(text.c_str(), "getwindow") == 0)
        c.command = EViewerCommand::GetWindow;
    else if (strncasecmp(text.c_str(), "setsourcepos", 12) == 0) {
        // The word has 12 letters, and the rest up to a blank is skipped, so "setsourceposition 1
        // 2 3" is read as well.
        const char* p = text.c_str() + 12;
        while (*p && !std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        // The command is set after all three numbers were read. With "setsourcepos 10 20" the
        // azimuth and elevation are filled in but the command stays None, so it has to be checked
        // before the numbers are used.
        if (ReadInt(p, c.azimuth) && ReadInt(p, c.elevation) && ReadInt(p, c.distance))
            c.command = EViewerCommand::SetSourcePos;
    }
    return c;
}

// The range is cut into 20 steps above radius 15, rounded to the nearest. With radmin 0 and radmax
// 100, distance 50 gives 10.5, cut to 10, and so radius 25. A radmin above radmax works too and
// turns the direction round.
int RadiusFromDistance(int distance, int radmin, int radmax)
{
    const double span = static_cast<double>(radmax) - radmin;
    if (span == 0)
        return 35;
    // In double and bounded before the conversion: any int distance maps without overflow.
    const double steps = std::clamp((static_cast<double>(distance) - radmin) / span * 20 + 0.5, -1.0, 21.0);
    return std::clamp(static_cast<int>(steps) + 15, 15, 35);
}

bool ReadSegmentRadii(
    const SMessage& message, std::size_t maxSegments, double low, double high, std::vector<double>& values)
{
    if (message.Columns() < 1 || message.Rows() < 0)
        return false;
    // The smaller of the two counts wins, so values may end up shorter than maxSegments; a frame
    // with columns but no rows gives an empty list and true.
    const std::size_t n = std::min(maxSegments, static_cast<std::size_t>(message.Rows()));
    values.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        values[i] = std::clamp(message.Value(static_cast<int>(i), 0), low, high);
    return true;
}

} // namespace viewer
