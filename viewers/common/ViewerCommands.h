// The text commands the main program sends the viewers, and the numbers they carry:
// "exit", "getwindow" and "setsourcepos az el dist" (case-insensitive; a command word only
// has to begin with "setsourcepos"). Also the tract radii a numeric frame carries to Pelko.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "viewers/common/ViewerNet.h"

namespace viewer {

enum class EViewerCommand { None, Exit, GetWindow, SetSourcePos };

struct SViewerCommand {
    EViewerCommand command = EViewerCommand::None;
    int azimuth = 0;
    int elevation = 0;
    int distance = 0;
};

// The command of a text message. "setsourcepos" without three whole numbers that fit an int
// is no command (the position stays as it was); anything unknown is None.
SViewerCommand ParseViewerCommand(const std::string& text);

// The drawn radius (15 to 35) of a source distance given the distances radmin and radmax
// that map to radii 15 and 35; 35 when the two are equal.
int RadiusFromDistance(int distance, int radmin, int radmax);

// The radii of a numeric frame for Pelko's segments: column 0 of the first rows, at most
// maxSegments of them, each clamped to [low, high]. False (values untouched) when the frame
// has no column.
bool ReadSegmentRadii(
    const SMessage& message, std::size_t maxSegments, double low, double high, std::vector<double>& values);

} // namespace viewer
