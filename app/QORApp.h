// The application object: prepares the process (GUI services, swap-file clean-up, font
// names), runs the main window until it ends and returns the program's exit status.
#pragma once

namespace qor {

class CQORApp {
public:
    // Runs the whole program on the calling (main) thread. Qt's own options (-platform ...)
    // are taken out of the arguments before the rest becomes the command line.
    int Run(int argc, char** argv);

private:
    // Collects the installed font family names for the font lists.
    static void CollectInstalledFonts();
};

} // namespace qor
