// The records of the segments and markers a script puts on a graph's panes: the request
// records the proxy sends and the graph copies unchanged into each pane's lists. The flags say
// how they are drawn (zelgraph/objects/Segments.h).
#pragma once

#include <string>

namespace qor {

struct SSegmentInfo {
    double start = 0;
    double end = 0;
    double y = 0;
    std::wstring text;
    int flags = 0;
};

struct SMarkerInfo {
    double x = 0;
    double y = 0;
    std::wstring text;
    int flags = 0;
};

} // namespace qor
