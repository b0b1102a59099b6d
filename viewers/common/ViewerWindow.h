// What both viewers do alike around their window: the settings lines of the window's place
// and size, and freeglut's set-up of a double-buffered RGB window with a depth buffer.
#pragma once

namespace viewer {

void PrintWindowSettings(int xOrigin, int yOrigin, int width, int height);
void InitGlutDisplay(int& argc, char** argv, int xOrigin, int yOrigin, int width, int height);

} // namespace viewer
