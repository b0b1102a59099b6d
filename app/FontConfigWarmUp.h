// Reading the font configuration (fontconfig parses every file below /etc/fonts) is the
// longest single step of a start-up, and the window cannot be sized before it is done. It
// starts on a thread of its own as the program starts, beside the application object's
// set-up; the font database waits for it before its first use. The configuration read is
// the one Qt's own first call would read.
#pragma once

#include <memory>

#include "platform/Thread.h"

namespace qor {

class CFontConfigWarmUp {
public:
    // Starts reading, when the process has fontconfig loaded (Qt's font database on Unix).
    CFontConfigWarmUp();
    ~CFontConfigWarmUp() { Wait(); }
    CFontConfigWarmUp(const CFontConfigWarmUp&) = delete;
    CFontConfigWarmUp& operator=(const CFontConfigWarmUp&) = delete;

    // Returns once the configuration has been read (at once when nothing was started).
    void Wait();

private:
    std::unique_ptr<Thread> m_thread;
};

} // namespace qor
