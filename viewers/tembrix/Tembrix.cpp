// tembrix: a listener's head and a sound source on a sphere around it, in three orthographic
// views (front, top, right). The user moves the source with the mouse; every change is
// reported to the main program as "sourcepos az el dist". The main program sets the position
// with "setsourcepos az el dist", asks "getwindow" and ends the viewer with "exit".
//
// freeglut calls back without a context pointer, so the viewer's state is one object of this
// file, used by the display thread only (the network thread has its own, ViewerNet).
#include <GL/freeglut.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "viewers/common/ViewerCommands.h"
#include "viewers/common/ViewerFiles.h"
#include "viewers/common/ViewerNet.h"
#include "viewers/common/ViewerWindow.h"

namespace {

using namespace viewer;

constexpr double kPi = 3.14159265358979323846;

// Defaults that ParseSettings may replace; an option outside its range is ignored and the default
// stays. radmin and radmax bound the distance exchanged with the main program, not the radius in
// the scene, which the mouse wheel keeps within 15 to 35.
struct SSettings {
    int port = 7000;
    int ups = 10;
    int radmin = 10;
    int radmax = 35;
    int width = 500;
    int height = 750;
    int xOrigin = 50;
    int yOrigin = 50;
    std::string bindAddress = "127.0.0.1";
};

struct SViewer {
    SSettings settings;
    CReceiverState receiver;
    // In degrees. Azimuth 0 lies on the scene's +y axis, the side the front view looks at, and
    // grows towards -x; elevation grows towards +z.
    float azimuth = 0.01f;
    float elevation = 0;
    // In scene units; ReportedDistance maps 15 to 35 onto radmin to radmax.
    int radius = 35;
    // Two points of the sphere lie under one pointer position in the front view; 1 picks the one
    // on the near half, 0 the one behind the head.
    int front = 1;
    // The azimuth of the front end of the vertical plane in which a right view drag moves the
    // source; renewed by each button event in that view.
    float savedAzimuth = 0;
    // 1 while a front view drag is outside the circle, so that one crossing flips front once and
    // not at every mouse event.
    int outside = 0;
    int colourMode = 1;
    int headModel = 0; // 0 head2.off, 1 suzful2.off
    SMesh head;
    SMesh marker;
    int mainWindow = 0;
    int frontView = 0;
    int topView = 0;
    int rightView = 0;
    int width = 500; // the main window's size from its last reshape
    int height = 750;
};

// Points to the static object in RunSourceViewer. The callbacks use it without a null check, so it
// must be set before the first of them can run.
SViewer* g_viewer = nullptr;

// Frame timing for benchmarks: with QOR_VIEWER_TIMING set, the drawing time of every view
// (rendering finished) is summed and the mean frame time (the three views) is written to the
// standard error stream when the viewer ends.
struct STiming {
    // The variable only has to exist; its value is not looked at.
    bool on = std::getenv("QOR_VIEWER_TIMING") != nullptr;
    double total = 0; // seconds, all views
    double worst = 0;
    long views = 0;
} g_timing;

void ReportTiming()
{
    if (!g_timing.on || g_timing.views == 0)
        return;
    // One frame is three view drawings: 6 views that took 0.03 s in total are 2 frames of 15 ms
    // each.
    const double frames = g_timing.views / 3.0;
    std::fprintf(stderr, "frame time: %.3f ms mean over %.0f frames (slowest view %.3f ms)\n",
        1000 * g_timing.total / frames, frames, 1000 * g_timing.worst);
}

// _Exit runs no destructors and no atexit handlers, so the process can end at once from inside a
// callback, even with the queue lock held. It need not flush the streams either, hence the two
// explicit flushes.
[[noreturn]] void Quit(int code)
{
    ReportTiming();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

[[noreturn]] void CannotOpen(const std::string& name)
{
    std::fprintf(stderr, "Sorry, could not open %s\n", name.c_str());
    Quit(-1);
}

const char* HeadFile()
{
    return g_viewer->headModel == 0 ? "head2.off" : "suzful2.off";
}

// Replaces red, green and blue of the listed vertices and leaves alpha as it was. Where two lists
// share a vertex, the list applied later wins.
void Recolour(const std::string& list, float r, float g, float b)
{
    std::vector<int> indices;
    if (!ReadIndexList(list, indices))
        CannotOpen(list);
    SMesh& head = g_viewer->head;
    for (int i : indices) {
        if (i < 0 || i >= head.VertexCount())
            continue; // an index outside the mesh colours nothing
        // Four floats per vertex: vertex 5 has its colour at 20 to 22 and its alpha at 23.
        float* c = &head.colours[4 * static_cast<std::size_t>(i)];
        c[0] = r;
        c[1] = g;
        c[2] = b;
    }
}

// The base colour goes over the whole mesh first and the index lists then paint parts of it, so
// the fill has to precede every Recolour. The lists hold vertex numbers of one particular mesh and
// must match the file HeadFile names.
void LoadColourIndexFiles()
{
    SMesh& head = g_viewer->head;
    if (!g_viewer->colourMode) {
        FillColour(head, 0.3f, 0.3f, 0.3f, 1);
        return;
    }
    if (g_viewer->headModel == 0) {
        FillColour(head, 220 / 255.0f, 167 / 255.0f, 167 / 255.0f, 1);
        Recolour("headblack.txt", 0, 0, 0);
        Recolour("headwhite.txt", 1, 1, 1);
    } else {
        FillColour(head, 100 / 255.0f, 40 / 255.0f, 10 / 255.0f, 1);
        Recolour("ears.txt", 0.3f, 0.3f, 0.3f);
        Recolour("black.txt", 0, 0, 0);
        Recolour("white.txt", 1, 1, 1);
        Recolour("snout.txt", 206 / 255.0f, 11 / 255.0f, 45 / 255.0f);
    }
}

// Builds the mesh in a local object and moves it in whole, so no vertices or normals of the
// previous head remain. The colours come last because LoadColourIndexFiles works on
// g_viewer->head.
void read_data()
{
    SMesh head;
    if (!ReadOffGeometry(HeadFile(), head))
        CannotOpen(HeadFile());
    ComputeMeshNormals(head);
    g_viewer->head = std::move(head);
    LoadColourIndexFiles();
}

void LoadMarker()
{
    if (!ReadOffGeometry("megaphon.off", g_viewer->marker))
        CannotOpen("megaphon.off");
    // A file that was read but holds no vertices or no faces also ends the viewer, so DrawScene
    // can count on a marker to draw.
    if (g_viewer->marker.VertexCount() == 0 || g_viewer->marker.FaceCount() == 0) {
        std::fprintf(stderr, "Sorry, could not allocate data for megaphon\n");
        Quit(-1);
    }
    ComputeMeshNormals(g_viewer->marker);
    FillColour(g_viewer->marker, 1, 1, 1, 1);
}

void DrawMesh(const SMesh& mesh)
{
    // Set every time: glutSolidSphere leaves the vertex and normal arrays disabled.
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    // OpenGL reads these arrays from the mesh's own memory during glDrawElements, so the colours
    // and normals must cover every vertex that the quads refer to.
    glVertexPointer(3, GL_FLOAT, 0, mesh.vertices.data());
    glColorPointer(4, GL_FLOAT, 0, mesh.colours.data());
    glNormalPointer(GL_FLOAT, 0, mesh.normals.data());
    glDrawElements(GL_QUADS, static_cast<GLsizei>(mesh.quads.size()), GL_UNSIGNED_INT, mesh.quads.data());
}

// Lighting state belongs to an OpenGL context and each GLUT window has its own, so SubWindow calls
// this once per view, while the new window is current.
void SetupHeadLighting()
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnable(GL_LIGHTING);
    // DrawScene scales the meshes and their normals with them; without renormalising, the
    // brightness would change with the scale.
    glEnable(GL_NORMALIZE);
    glEnable(GL_COLOR_MATERIAL);
    // Lets the vertex colours act as the ambient and diffuse material, so a recoloured mesh shows
    // its colours under lighting.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    const GLfloat ambient0[] = { 0.1f, 0.1f, 0.1f, 1 };
    const GLfloat diffuse0[] = { 0.2f, 0.2f, 0.2f, 1 };
    // With w = 0 this is a direction, and it is set under the identity matrix, so the light comes
    // from the viewer's side in every view whatever the camera.
    const GLfloat position0[] = { 0, 0, 10, 0 };
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient0);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse0);
    glLightfv(GL_LIGHT0, GL_POSITION, position0);
    const GLfloat ambient1[] = { 0.2f, 0.2f, 0.2f, 1 };
    const GLfloat diffuse1[] = { 0.2f, 0.2f, 0.3f, 0 };
    const GLfloat position1[] = { 0, 1, 0, 0 };
    glLightfv(GL_LIGHT1, GL_AMBIENT, ambient1);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse1);
    glLightfv(GL_LIGHT1, GL_POSITION, position1);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    const GLfloat black[] = { 0, 0, 0, 1 };
    const GLfloat emission[] = { 0.3f, 0.2f, 0.2f, 0 };
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.1f);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glShadeModel(GL_SMOOTH);
}

// Draws the head at scale s and the marker at a third of it. The source's distance from the head
// is in unscaled scene units, so it is the same in all views.
void DrawScene(float s)
{
    const SViewer& v = *g_viewer;
    glPushMatrix();
    glScalef(s, s, s);
    if (v.headModel == 0)
        glRotatef(90, 1, 0, 0);
    DrawMesh(v.head);
    glPopMatrix();

    const double a = v.azimuth * kPi / 180;
    const double e = v.elevation * kPi / 180;
    const double r = v.radius;
    glPushMatrix();
    // For azimuth 90, elevation 0 and radius 35 this gives (-35, 0, 0); for azimuth 0 it gives (0,
    // 35, 0), in front of the face.
    glTranslated(-r * std::sin(a) * std::cos(e), r * std::cos(a) * std::cos(e), r * std::sin(e));
    const GLfloat here[] = { 0, 0, 0, 1 };
    // A light position passes through the current modelview matrix, so the origin with w = 1,
    // given after the translation, places the light at the source.
    glLightfv(GL_LIGHT1, GL_POSITION, here);
    glScalef(s / 3, s / 3, s / 3);
    glPushMatrix();
    glRotatef(v.azimuth, 0, 0, 1);
    // This rotation acts on the mesh before the azimuth one. The added 180 degrees turn the
    // marker's own +y axis towards the head: at azimuth 0 and elevation 0 the source is at +y and
    // that axis points to -y.
    glRotatef(v.elevation + 180, 1, 0, 0);
    DrawMesh(v.marker);
    glPopMatrix();
    // With the colour array enabled the single colour below would not be used; DrawMesh enables
    // the array again for the next mesh.
    glDisableClientState(GL_COLOR_ARRAY);
    glColor4f(0.5f, 0.5f, 0.7f, 1);
    glutSolidSphere(0.5, 10, 10);
    glPopMatrix();
}

// Expects the projection of DisplayView and an identity modelview matrix, so it has to run before
// the camera is applied. With the depth test off the strip writes no depth, and the scene can be
// drawn over it.
void DrawViewTitle(const char* title)
{
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    glVertex3f(-40, 34, 0);
    glVertex3f(40, 34, 0);
    glVertex3f(40, 40, 0);
    glVertex3f(-40, 40, 0);
    glEnd();
    glColor3f(0, 0, 0);
    // glRasterPos takes over the current colour for the bitmaps, so black must be set before it
    // and not after.
    glRasterPos2f(-7, 35);
    for (const char* c = title; *c; ++c)
        glutBitmapCharacter(GLUT_BITMAP_HELVETICA_18, *c);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

// One sub-view: projection, title, camera and scene.
void DisplayView(const char* title, double depth, float scale, void (*camera)())
{
    const auto start = std::chrono::steady_clock::now();
    glClearColor(0.6f, 0.6f, 0.6f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Every view shows 80 by 80 units whatever the window's shape, so a window that is not square
    // stretches the picture.
    glOrtho(-40, 40, -40, 40, -depth, depth);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    DrawViewTitle(title);
    camera();
    DrawScene(scale);
    glutSwapBuffers();
    if (g_timing.on) {
        // Waits until the drawing is really finished; without it the time would cover little more
        // than the issuing of the commands.
        glFinish();
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        g_timing.total += seconds;
        g_timing.worst = std::max(g_timing.worst, seconds);
        ++g_timing.views;
    }
}

void DisplayFrontView()
{
    // The eye looks along -y, so -x is on the right and positive azimuths appear there. A source
    // behind the head at y = -35 is 45 units from the eye, within the depth of 60.
    DisplayView("Vorne", 60, 8, [] { gluLookAt(0, 10, 0, 0, 0, 0, 0, 0, 1); });
}

void DisplayTopView()
{
    // The identity camera looks down the z axis with +y upwards, so the face points to the top
    // edge and positive azimuths lie on the left.
    DisplayView("Oben", 40, 6, [] {});
}

void DisplayRightView()
{
    DisplayView("Rechts", 40, 6, [] { gluLookAt(10, 0, 0, 0, 0, 0, 0, 0, 1); });
}

void DisplayMainWindow()
{
    glClearColor(0.3f, 0.3f, 0.3f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
}

// Leaves 10 pixels around and between the views. A window of 500 by 750 gives a front view of 480
// by 480 and two side views of 235 by 240 at y = 500. The drag handlers compute the view sizes
// from the width and height stored here, so a change of layout must be made there too.
void ReshapeMainWindow(int w, int h)
{
    SViewer& v = *g_viewer;
    v.width = w;
    v.height = h;
    glViewport(0, 0, w, h);
    const int frontHeight = (h - 30) * 2 / 3;
    const int sideWidth = (w - 30) / 2;
    const int sideHeight = (h - 30) / 3;
    const struct {
        int window, x, y, w, h;
    } places[] = { { v.frontView, 10, 10, w - 20, frontHeight },
        { v.topView, 10, frontHeight + 20, sideWidth, sideHeight },
        { v.rightView, sideWidth + 20, frontHeight + 20, sideWidth, sideHeight } };
    for (const auto& p : places) {
        glutSetWindow(p.window);
        glutReshapeWindow(p.w, p.h);
        glutPositionWindow(p.x, p.y);
    }
    glutSetWindow(v.mainWindow);
}

void ReshapeView(int w, int h)
{
    glViewport(0, 0, w, h);
}

// glutPostRedisplay marks only the current window, hence the loop. It leaves the right view
// current, so code that needs another window must select it.
void RedisplayAllViews()
{
    const SViewer& v = *g_viewer;
    for (int window : { v.mainWindow, v.frontView, v.topView, v.rightView }) {
        glutSetWindow(window);
        glutPostRedisplay();
    }
}

// Under the queue lock.
void QueueTextFrame(const std::string& text)
{
    g_viewer->receiver.QueueReply(MakeTextFrame(text));
}

// Maps the scene radius linearly onto radmin to radmax, rounding half up. With 10 and 35, radius
// 15 gives 10, radius 25 gives 13 + 10 = 23 and radius 35 gives 35.
int ReportedDistance()
{
    const SSettings& s = g_viewer->settings;
    return static_cast<int>((s.radmax - s.radmin) * (g_viewer->radius - 15) / 20.0 + 0.5) + s.radmin;
}

// A position report, dropped when the queue is busy.
void SendSourcePos()
{
    CReceiverState& r = g_viewer->receiver;
    // The display thread does not wait for the network thread here; the next change of the
    // position sends a newer report.
    if (!r.TryLock())
        return;
    char text[128];
    std::snprintf(text, sizeof text, "sourcepos %.0f %.0f %d", g_viewer->azimuth, g_viewer->elevation,
        ReportedDistance());
    QueueTextFrame(text);
    r.Unlock();
}

// For changes made by the user. A position set by the main program only redraws, so it is not
// echoed back.
void RedrawAndReport()
{
    RedisplayAllViews();
    SendSourcePos();
}

void OnSourceViewerKey(unsigned char key, int, int)
{
    SViewer& v = *g_viewer;
    if (key == 27 || key == 'q')
        Quit(0);
    if (key == 'c') {
        // Only the colours change here, while a new head model needs its own mesh, so that branch
        // goes through read_data, which also recolours it for the current mode.
        v.colourMode = !v.colourMode;
        LoadColourIndexFiles();
    } else if (key == 'h') {
        v.headModel = !v.headModel;
        read_data();
    }
    RedisplayAllViews();
}

void OnMouseWheel(int, int direction, int, int)
{
    SViewer& v = *g_viewer;
    // The limits are those that ReportedDistance assumes; a wider range would report distances
    // outside radmin to radmax.
    v.radius = std::min(35, std::max(15, v.radius + direction));
    RedrawAndReport();
}

// GLUT calls this on press and on release, so the position is reported once more when a drag ends.
void OnViewMouseButton(int, int, int, int)
{
    RedrawAndReport();
}

void OnRightViewMouseButton(int, int, int, int)
{
    SViewer& v = *g_viewer;
    // A source behind the head is turned by half a circle to name the front end of its plane: -170
    // becomes 10, and OnRightViewDrag adds the 180 again when the pointer is on the rear side.
    v.savedAzimuth = std::fabs(v.azimuth) > 90 ? v.azimuth + 180 : v.azimuth;
    std::fprintf(stderr, "%f\n", v.savedAzimuth);
    RedrawAndReport();
}

float Sign(float x)
{
    return x < 0 ? -1.0f : 1.0f;
}

// Turns the pointer into a point (u, w) on the disc of the sphere seen from the front, then into
// angles. At a width of 500, x = 20 gives u = -35, x = 240 gives 0 and x = 460 gives 35. w grows
// downwards, hence the minus sign in the elevation.
void OnFrontViewDrag(int x, int y)
{
    SViewer& v = *g_viewer;
    const float r = static_cast<float>(v.radius);
    float u = (x - 20.0f) / (v.width - 60) * 70 - 35;
    float w = (y - 20.0f) / ((v.height - 30) * 2 / 3 - 40) * 70 - 35;
    if (u * u + w * w > r * r) {
        // Leaving the circle carries the source over the rim to the other half; moving on outside
        // changes nothing more until the pointer has been inside again.
        if (!v.outside)
            v.front = !v.front;
        v.outside = 1;
        u = 0.999f * r * u / std::sqrt(u * u + w * w);
        w = 0.999f * r * w / std::sqrt(u * u + w * w);
    } else {
        v.outside = 0;
    }
    const float e = -std::asin(std::max(-1.0f, std::min(1.0f, w / r)));
    if (u * u > r * r - w * w)
        u = Sign(u) * std::sqrt(std::max(0.0f, r * r - w * w));
    // The radius of the horizontal circle at this elevation. With t = 35 and u = 17.5 the azimuth
    // is 30 in front or 150 behind; at the rim, where u reaches t, it is 90 with the sign of u.
    const float t = r * std::cos(e);
    float a = 0;
    if (t > std::fabs(u))
        a = v.front ? std::asin(u / t) : static_cast<float>(kPi) - std::asin(u / t);
    else
        a = Sign(u) * static_cast<float>(kPi / 2);
    v.azimuth = static_cast<float>(a * 180 / kPi);
    // Behind the head with u negative the angle passes 180: u / t = -0.5 gives 210, which becomes
    // -150.
    if (v.azimuth > 180)
        v.azimuth -= 360;
    v.elevation = static_cast<float>(e * 180 / kPi);
    RedrawAndReport();
}

// Changes the azimuth alone. The offsets are taken from the centre of the view, and the arc cosine
// gives the angle from straight up, 0 to 180. A pointer directly to the right gives 90, then 270,
// and finally -90.
void OnTopViewDrag(int x, int y)
{
    SViewer& v = *g_viewer;
    const double c = x - (v.width - 30) / 4.0;
    const double d = y - (v.height - 30) / 6.0;
    const double length = std::sqrt(c * c + d * d);
    // The centre has no direction, and the division below would fail.
    if (length == 0)
        return;
    double azimuth = std::acos(-d / length) * 180 / kPi;
    if (c > 0)
        azimuth = 360 - azimuth;
    if (azimuth > 180)
        azimuth -= 360;
    v.azimuth = static_cast<float>(azimuth);
    RedrawAndReport();
}

void OnRightViewDrag(int x, int y)
{
    SViewer& v = *g_viewer;
    double elevation = -std::atan2(y - (v.height - 30) / 6.0, x - (v.width - 30) / 4.0) * 180 / kPi;
    double azimuth = v.savedAzimuth;
    v.front = 1;
    if (elevation < -90 || elevation > 90) {
        // Past the vertical the source is on the rear side, so the elevation is folded back: 120
        // becomes 60 and -120 becomes -60.
        elevation = elevation < -90 ? -elevation - 180 : 180 - elevation;
        v.front = 0;
        azimuth = std::fabs(azimuth) + 180;
    }
    while (azimuth > 180)
        azimuth -= 360;
    while (azimuth < -180)
        azimuth += 360;
    v.azimuth = static_cast<float>(azimuth);
    v.elevation = static_cast<float>(elevation);
    RedrawAndReport();
}

// One message of the main program; under the queue lock.
void HandleText(const std::string& text)
{
    SViewer& v = *g_viewer;
    const SViewerCommand c = ParseViewerCommand(text);
    switch (c.command) {
    case EViewerCommand::Exit:
        Quit(0);
    case EViewerCommand::GetWindow: {
        // glutGet reports on the current window, which may be one of the views.
        glutSetWindow(v.mainWindow);
        char reply[128];
        std::snprintf(reply, sizeof reply, "window %d %d %d %d", glutGet(GLUT_WINDOW_X),
            glutGet(GLUT_WINDOW_Y), glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
        QueueTextFrame(reply);
        return;
    }
    case EViewerCommand::SetSourcePos:
        v.azimuth = static_cast<float>(c.azimuth);
        v.elevation = static_cast<float>(c.elevation);
        // The main program's distance lies on the radmin to radmax scale and is turned into a
        // scene radius for drawing.
        v.radius = RadiusFromDistance(c.distance, v.settings.radmin, v.settings.radmax);
        RedisplayAllViews();
        return;
    case EViewerCommand::None:
        return;
    }
}

void PollSourceMessages(int)
{
    CReceiverState& r = g_viewer->receiver;
    // When the lock is taken, the messages stay queued until the next tick.
    if (r.TryLock()) {
        auto& incoming = r.Incoming();
        while (!incoming.empty()) {
            SMessage message = std::move(incoming.front());
            incoming.pop_front();
            std::string text;
            if (message.Text(text))
                HandleText(text);
        }
        r.Unlock();
    }
    // A GLUT timer fires once, so each call arms the next. ups is at least 1, which keeps the
    // division valid; 10 gives 100 ms and 15 gives 66 ms.
    glutTimerFunc(static_cast<unsigned>(1000 / g_viewer->settings.ups), PollSourceMessages, 0);
}

// Options take effect in their order: radmax is compared with the radmin known so far, so in
// "radmax=8 radmin=5" the 8 is dropped against the default 10, while the reverse order takes both.
// Text that is no number counts as 0.
void ParseSettings(int argc, char** argv, SSettings& s, CReceiverState& receiver)
{
    for (const SOption& o : ParseOptions(argc, argv)) {
        if (SameKey(o.key, "interface")) {
            s.bindAddress = o.value;
            continue;
        }
        const int value = std::atoi(o.value.c_str());
        if (SameKey(o.key, "port") && std::abs(value) >= 2000 && std::abs(value) <= 65535)
            s.port = std::abs(value);
        else if (SameKey(o.key, "ups") && std::abs(value) >= 1 && std::abs(value) <= 15) {
            s.ups = std::abs(value);
            receiver.waitTimeoutMs = s.ups;
        } else if (SameKey(o.key, "radmin") && value > 0)
            s.radmin = value;
        else if (SameKey(o.key, "radmax") && value > s.radmin)
            s.radmax = value;
        else if (SameKey(o.key, "width") && value > 0)
            s.width = value;
        else if (SameKey(o.key, "height") && value > 0)
            s.height = value;
        else if (SameKey(o.key, "xOrigin") && value >= 0)
            s.xOrigin = value;
        else if (SameKey(o.key, "yOrigin") && value >= 0)
            s.yOrigin = value;
    }
}

// A sub-window at the place that ReshapeMainWindow gives it for the initial window size.
int SubWindow(void (*display)(), int x, int y, int w, int h)
{
    // The new window becomes the current one, so the callbacks set here, and those the caller sets
    // right after, belong to it.
    const int window = glutCreateSubWindow(g_viewer->mainWindow, x, y, w, h);
    glutDisplayFunc(display);
    glutReshapeFunc(ReshapeView);
    SetupHeadLighting();
    return window;
}

} // namespace

int RunSourceViewer(int argc, char** argv)
{
    static SViewer viewer;
    g_viewer = &viewer;
    std::printf("Tembrix - 3D input for source location (azimuth, elevation, distance)\n\n");
    std::printf("Usage: tembrix.exe [ port=2000 ups=10 varLen=1 radMin=15 radMax=35 xOrigin=0 yOrigin=0 "
                "width=600 height=600]\n\n");
    // Set before ParseSettings, which replaces it when ups is given.
    viewer.receiver.waitTimeoutMs = 30;
    SSettings& s = viewer.settings;
    ParseSettings(argc, argv, s, viewer.receiver);
    viewer.receiver.port = s.port;
    viewer.receiver.bindAddress = s.bindAddress;
    std::printf("port (port): %d\n", s.port);
    std::printf("updates per second (ups): %d\n", s.ups);
    std::printf("minimum distance value (radmin): %d\n", s.radmin);
    std::printf("maximum distance value (radmax): %d\n", s.radmax);
    PrintWindowSettings(s.xOrigin, s.yOrigin, s.width, s.height);
    InitGlutDisplay(argc, argv, s.xOrigin, s.yOrigin, s.width, s.height);
    // The meshes are loaded before the main loop starts, as the display callbacks draw them
    // without checking for their presence.
    read_data();
    LoadMarker();

    viewer.mainWindow = glutCreateWindow("Tembrix");
    glShadeModel(GL_SMOOTH);
    glutReshapeFunc(ReshapeMainWindow);
    glutDisplayFunc(DisplayMainWindow);
    glutKeyboardFunc(OnSourceViewerKey);
    glutMouseWheelFunc(OnMouseWheel);
    // The same layout as in ReshapeMainWindow; the two must be changed together.
    const int frontHeight = (s.height - 30) * 2 / 3;
    const int sideWidth = (s.width - 30) / 2;
    const int sideHeight = (s.height - 30) / 3;
    viewer.frontView = SubWindow(DisplayFrontView, 10, 10, s.width - 20, frontHeight);
    glutMouseFunc(OnViewMouseButton);
    glutMotionFunc(OnFrontViewDrag);
    glutMouseWheelFunc(OnMouseWheel);
    glutKeyboardFunc(OnSourceViewerKey);
    viewer.topView = SubWindow(DisplayTopView, 10, frontHeight + 20, sideWidth, sideHeight);
    glutMouseFunc(OnViewMouseButton);
    glutMotionFunc(OnTopViewDrag);
    viewer.rightView = SubWindow(DisplayRightView, sideWidth + 20, frontHeight + 20, sideWidth, sideHeight);
    glutMouseFunc(OnRightViewMouseButton);
    glutMotionFunc(OnRightViewDrag);

    glutSetWindow(viewer.mainWindow);
    glutTimerFunc(100, PollSourceMessages, 0);
    // Started after the port, the address and the timeout are in the receiver. The callbacks run
    // only from the main loop, so the window numbers they use are all set by then.
    if (!StartServerThread(viewer.receiver, true)) {
        LogError("failed to start TCP Server thread");
        return 1;
    }
    glutMainLoop();
    return 0;
}

int main(int argc, char** argv)
{
    return RunSourceViewer(argc, argv);
}
