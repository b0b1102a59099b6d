/*
 * Prints the window settings and prepares freeglut for a window that the caller creates
 * afterwards.
 */
#include "viewers/common/ViewerWindow.h"

#include <GL/freeglut.h>

#include <cstdio>

namespace viewer {

void PrintWindowSettings(int xOrigin, int yOrigin, int width, int height)
{
    std::printf("window's x origin (xOrigin): %d\n", xOrigin);
    std::printf("window's y origin  (yOrigin): %d\n", yOrigin);
    std::printf("window width (width): %d\n", width);
    std::printf("window height (height): %d\n", height);
    std::fflush(stdout);
}

void InitGlutDisplay(int& argc, char** argv, int xOrigin, int yOrigin, int width, int height)
{
    // glutInit must precede the other calls. It may take options it knows out of argv, which is
    // why argc is passed by address.
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB | GLUT_DEPTH);
    glutInitWindowPosition(xOrigin, yOrigin);
    glutInitWindowSize(width, height);
}

} // namespace viewer
