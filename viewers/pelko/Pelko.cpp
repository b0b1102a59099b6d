// Pelko: a vocal tract drawn as a tube of short segments, each with its own cross-section,
// inside a transparent head, in one perspective window. Numeric frames from the main program
// set the segments' radii; "getwindow" asks for the window geometry and "exit" ends it.
//
// freeglut calls back without a context pointer, so the viewer's state is one object of this
// file, used by the display thread only.
#include <GL/freeglut.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "viewers/common/ViewerCommands.h"
#include "viewers/common/ViewerFiles.h"
#include "viewers/common/ViewerNet.h"
#include "viewers/common/ViewerWindow.h"

namespace {

using namespace viewer;

constexpr double kPi = 3.14159265358979323846;
// A ring vertex every 360 / 20 = 18 degrees.
constexpr int kRing = 20; // vertices per ring

struct SSettings {
    int port = 2000;
    int nsegs = 30;
    int ups = 30;
    double radmin = 0.5;
    double radmax = 10;
    int width = 600;
    int height = 600;
    int xOrigin = 0;
    int yOrigin = 0;
    std::string bindAddress = "127.0.0.1";
};

// One piece of the tube: its centre, its cross-section and its direction in the x-z plane, in
// radians. A is the radius used in circle mode; otherwise B is the half-width along y and C the
// half-height along the piece's own z.
struct SSegment {
    double x = 0, y = 0, z = 0;
    double A = 1, B = 1, C = 1;
    double angle = 0;
    double length = 0;
};

// Three floats per vertex for positions and normals and four for colours, all indexed by the same
// zero-based vertex numbers in quads and triangles.
struct SHead {
    std::vector<float> vertices;
    std::vector<unsigned> quads;
    std::vector<unsigned> triangles;
    std::vector<float> colours;
    std::vector<float> normals;
};

struct SViewer {
    SSettings settings;
    CReceiverState receiver;
    std::vector<SSegment> seg;
    // Scratch arrays for one segment at a time, three rings each. The index array holds 2 bands of
    // 20 quads with 4 indices, 160 in all, and is filled once.
    float ringVertices[3 * kRing * 3];
    float ringNormals[3 * kRing * 3];
    float ringColours[3 * kRing * 4];
    unsigned ringQuads[8 * kRing];
    float eye[3] = { 0, 50, 0 };
    float direction[3] = { 0, -50, 0 };
    int rotX = -20;
    int rotZ = -110;
    int lastX = 0;
    int lastY = 0;
    int straight = 0; // 0 the centre line of tract.txt, 1 the straight tube
    int circle = 1;
    int transparent = 1;
    int blendMode = 0;
    int pelkoHead = 1; // 1 pelkohead3.txt, 0 head2.off
    SHead head;
    int window = 0;
};

// Set at the start of RunTractViewer, before the functions here that read it.
SViewer* g_viewer = nullptr;

// _Exit runs no destructors, so the receiver is not torn down while the detached network thread
// still uses it. It does not flush stdio either, hence the two flushes.
[[noreturn]] void Quit(int code)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

// Joins ring k to ring k + 1 and wraps the last vertex round to the first: for k = 0 and j = 19
// the quad is 19, 0, 20, 39.
void BuildRingQuadIndices()
{
    unsigned* q = g_viewer->ringQuads;
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < kRing; ++j) {
            const int next = j + 1 == kRing ? 0 : j + 1;
            *q++ = static_cast<unsigned>(k * kRing + j);
            *q++ = static_cast<unsigned>(k * kRing + next);
            *q++ = static_cast<unsigned>((k + 1) * kRing + next);
            *q++ = static_cast<unsigned>((k + 1) * kRing + j);
        }
}

// Lays out nsegs segments over a length of 17 units and places the eye. The segments are made
// anew, so their radii fall back to 1 until the next numeric frame.
void LoadTractGeometry()
{
    SViewer& v = *g_viewer;
    const int n = v.settings.nsegs;
    v.seg.assign(static_cast<std::size_t>(n), SSegment {});
    if (v.straight) {
        for (int i = 0; i < n; ++i) {
            SSegment& s = v.seg[static_cast<std::size_t>(i)];
            s.x = 17.0 * i / n - 8.94465;
            s.z = 2.8358595;
            s.length = 17.0 / n;
        }
        v.eye[0] = static_cast<float>(v.seg.back().x / 2);
        v.eye[2] = 10;
    } else {
        std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(DataPath("tract.txt").c_str(), "r"), &std::fclose);
        int P = 0;
        // At least two points are needed, since the spacing below divides by P - 1.
        if (!f || std::fscanf(f.get(), "%d", &P) != 1 || P < 2 || P > 100000) {
            std::fprintf(stderr, "\nSorry, could not open tract.txt\n");
            Quit(-1);
        }
        std::vector<double> px(static_cast<std::size_t>(P)), py(static_cast<std::size_t>(P)),
            pz(static_cast<std::size_t>(P));
        for (int i = 0; i < P; ++i)
            if (std::fscanf(f.get(), "%lf %lf %lf", &px[i], &py[i], &pz[i]) != 3) {
                std::fprintf(stderr, "\nSorry, could not open tract.txt\n");
                Quit(-1);
            }
        const double e = 17.0 / n;
        const double fs = 17.0 / (P - 1);
        double xmin = 1e300, xmax = -1e300, zmin = 1e300, zmax = -1e300;
        for (int i = 0; i < n; ++i) {
            // The centre of segment i, measured along the line, falls between points k and k1,
            // with t as the fraction between them. With n = 30 and P = 35, e is 0.567 and fs is
            // 0.5: segment 3 has g = 1.983, so k = 3 and t = 0.967.
            const double g = e / 2 + i * e;
            // The clamps on k and k1 keep rounding at the far end from reaching past the last
            // point.
            const int k = std::min(static_cast<int>(g / fs), P - 1);
            const int k1 = std::min(k + 1, P - 1);
            const double t = g / fs - k;
            SSegment& s = v.seg[static_cast<std::size_t>(i)];
            s.x = px[k] + (px[k1] - px[k]) * t;
            s.z = pz[k] + (pz[k1] - pz[k]) * t;
            const double dx = px[k1] - px[k];
            const double dz = pz[k1] - pz[k];
            // A vertical step gets a quarter turn and two coincident points get 0. The sign of dz
            // does not matter for a vertical step, since the cross-section looks the same turned
            // by half a circle.
            s.angle = std::fabs(dx) > 1e-10 ? std::atan2(dz, dx) : std::fabs(dz) > 1e-10 ? kPi / 2 : 0;
            s.length = fs;
            xmin = std::min(xmin, s.x);
            xmax = std::max(xmax, s.x);
            zmin = std::min(zmin, s.z);
            zmax = std::max(zmax, s.z);
        }
        // The eye stands above the middle of the line's extent, 10 units up in z.
        v.eye[0] = static_cast<float>((xmin + xmax) / 2);
        v.eye[2] = static_cast<float>((zmin + zmax) / 2 + 10);
    }
    // Both layouts look along negative y from y = 50.
    v.eye[1] = 50;
    v.direction[0] = 0;
    v.direction[1] = -50;
    v.direction[2] = 0;
}

// Sums the face normals at each vertex and scales the sums to length 1. The cross product is as
// long as twice the area of the triangle P0 P1 P2, so large faces weigh more. With reverse the
// length is made negative, which turns the normals round.
void ComputeHeadNormals(SHead& h, bool reverse)
{
    h.normals.assign(h.vertices.size(), 0.0f);
    // Only computes and returns the face's normal; the loops below do the adding.
    auto add = [&h](const unsigned* idx) {
        const float* p0 = &h.vertices[3 * idx[0]];
        const float* p1 = &h.vertices[3 * idx[1]];
        const float* p2 = &h.vertices[3 * idx[2]];
        const float a[3] = { p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2] };
        const float b[3] = { p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2] };
        return std::array<float, 3> { a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
            a[0] * b[1] - a[1] * b[0] };
    };
    for (std::size_t f = 0; f + 3 < h.quads.size(); f += 4) {
        const auto n = add(&h.quads[f]);
        for (int k = 0; k < 4; ++k)
            for (int c = 0; c < 3; ++c)
                h.normals[3 * h.quads[f + k] + c] += n[c];
    }
    for (std::size_t f = 0; f + 2 < h.triangles.size(); f += 3) {
        const auto n = add(&h.triangles[f]);
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c)
                h.normals[3 * h.triangles[f + k] + c] += n[c];
    }
    for (std::size_t i = 0; i + 2 < h.normals.size(); i += 3) {
        float* n = &h.normals[i];
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) * (reverse ? -1.0f : 1.0f);
        // A vertex without a face, or whose normals cancel out, keeps a zero normal instead of a
        // division by zero.
        if (length != 0)
            for (int c = 0; c < 3; ++c)
                n[c] /= length;
    }
}

// Takes the vertex count from h.vertices, so the vertices must be loaded first.
void Colour(SHead& h, float r, float g, float b, float a)
{
    h.colours.resize(h.vertices.size() / 3 * 4);
    for (std::size_t i = 0; i < h.colours.size(); i += 4) {
        h.colours[i] = r;
        h.colours[i + 1] = g;
        h.colours[i + 2] = b;
        h.colours[i + 3] = a;
    }
}

// Reads the counts, the vertices and then the quad and triangle indices into a local head, which
// replaces the current one only when complete. A missing, short or inconsistent file ends the
// program.
void LoadHeadModel()
{
    SHead h;
    std::unique_ptr<FILE, int (*)(FILE*)> f(
        std::fopen(DataPath("pelkohead3.txt").c_str(), "r"), &std::fclose);
    int nv = 0, nq = 0, nt = 0;
    if (!f || std::fscanf(f.get(), "%d %d %d", &nv, &nq, &nt) != 3 || nv <= 0 || nq < 0 || nt < 0
        || nv > 10000000 || nq > 10000000 || nt > 10000000) {
        std::fprintf(stderr, "Sorry could not open pelkohead3.txt\n");
        Quit(-1);
    }
    const double n = g_viewer->settings.nsegs;
    for (int i = 0; i < nv; ++i) {
        float x = 0, y = 0, z = 0;
        if (std::fscanf(f.get(), "%f %f %f", &x, &z, &y) != 3)
            break;
        // The file's second value is z and its third y. With 30 segments the shift is 20.4 / 30 =
        // 0.68, so the line "1 2 3" becomes (8.32, 27, -18). The shift uses the segment count at
        // the time of loading.
        h.vertices.insert(h.vertices.end(), { static_cast<float>(9 * x - 20.4 / n), 9 * y, -9 * z });
    }
    auto read = [&](int count, int per, std::vector<unsigned>& out) {
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < per; ++k) {
                int index = 0;
                // The file counts vertices from 1. An index outside 1 to nv is refused, because
                // the normals and the draw calls use it without a further check.
                if (std::fscanf(f.get(), "%d", &index) != 1 || index < 1 || index > nv)
                    return false;
                out.push_back(static_cast<unsigned>(index - 1));
            }
        return true;
    };
    // The vertex loop stops early on a bad line; comparing the sizes here is what catches it.
    if (static_cast<int>(h.vertices.size()) != 3 * nv || !read(nq, 4, h.quads) || !read(nt, 3, h.triangles)) {
        std::fprintf(stderr, "Sorry, cannot allocate Headdata\n");
        Quit(-1);
    }
    Colour(h, 1, 0, 0, 0.5f);
    ComputeHeadNormals(h, false);
    g_viewer->head = std::move(h);
}

// The mesh reader stores triangles as quads too, so this head's triangle list stays empty and the
// quads draw everything.
void LoadOffHeadModel()
{
    SMesh mesh;
    if (!ReadOffGeometry("head2.off", mesh)) {
        std::fprintf(stderr, "\nSorry, could not open head2.off\n");
        Quit(-1);
    }
    SHead h;
    h.vertices = mesh.vertices;
    for (std::size_t i = 0; i + 2 < h.vertices.size(); i += 3) {
        // Scales by 0.8, mirrors z and moves the head: (1, 1, 1) becomes (-1, 0.8, 1.2).
        h.vertices[i] = 0.8f * h.vertices[i] - 1.8f;
        h.vertices[i + 1] = 0.8f * h.vertices[i + 1];
        h.vertices[i + 2] = -0.8f * h.vertices[i + 2] + 2;
    }
    h.quads = mesh.quads;
    Colour(h, 0, 0, 1, 0.9f);
    ComputeHeadNormals(h, true);
    g_viewer->head = std::move(h);
}

void SetupTractLighting()
{
    glEnable(GL_LIGHTING);
    // The head is drawn under a scale of 20, which also changes the length of its normals;
    // GL_NORMALIZE restores it before lighting.
    glEnable(GL_NORMALIZE);
    // Lets the colour arrays supply the ambient and diffuse material, without which lighting would
    // ignore them.
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    const GLfloat ambient[] = { 0.1f, 0.1f, 0.1f, 1 };
    const GLfloat diffuse[] = { 0.8f, 0.8f, 0.8f, 1 };
    // The fourth value 0 makes this a direction, not a place. It is set while the modelview matrix
    // is still the identity, so the light stays fixed to the eye when the scene turns.
    const GLfloat position[] = { 100, 100, 100, 0 };
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHT0);
    const GLfloat specular[] = { 0.01f, 0.01f, 0.01f, 0 };
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 90);
}

// Needs a current GL context, so it runs after the window is created, and the parsed nsegs for the
// tract's layout.
void InitTractScene()
{
    SViewer& v = *g_viewer;
    glClearColor(0.1f, 0.1f, 0.1f, 1);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);
    glShadeModel(GL_SMOOTH);
    BuildRingQuadIndices();
    LoadTractGeometry();
    std::fill(std::begin(v.ringColours), std::end(v.ringColours), 1.0f);
    // The three arrays stay enabled from here on; both the tube and the head supply all of them
    // before drawing.
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnable(GL_DEPTH_TEST);
    SetupTractLighting();
    v.rotZ = -110;
    v.rotX = -20;
}

// Draws one segment as two bands between three rings. The first band keeps the segment's own
// radii, and the second runs to those of the next segment. With length 0.5, A = 2 and a next A of
// 3, the radii are 2, 2 and 3 at x = -0.25, 0 and 0.25.
void BuildSegmentRings(std::size_t s)
{
    SViewer& v = *g_viewer;
    const SSegment& seg = v.seg[s];
    const SSegment& next = s + 1 < v.seg.size() ? v.seg[s + 1] : seg;
    const bool last = s + 1 >= v.seg.size();
    for (int ring = 0; ring < 3; ++ring) {
        const SSegment& radii = ring == 2 && !last ? next : seg;
        const double ry = v.circle ? radii.A : radii.B;
        const double rz = v.circle ? radii.A : radii.C;
        // The last segment has no neighbour, so its third ring falls onto the second and the tube
        // ends at that segment's centre.
        const double x = ring == 0 ? -seg.length / 2 : ring == 1 || last ? 0 : seg.length / 2;
        for (int j = 0; j < kRing; ++j) {
            const double theta = 2 * kPi * j / kRing;
            float* p = &v.ringVertices[3 * (ring * kRing + j)];
            p[0] = static_cast<float>(x);
            p[1] = static_cast<float>(ry * std::cos(theta));
            p[2] = static_cast<float>(rz * std::sin(theta));
            float* n = &v.ringNormals[3 * (ring * kRing + j)];
            n[0] = static_cast<float>(-std::sin(seg.angle) * std::sin(theta));
            n[1] = static_cast<float>(std::cos(theta));
            n[2] = static_cast<float>(std::cos(seg.angle) * std::sin(theta));
        }
    }
    glPushMatrix();
    glTranslated(seg.x, seg.y, seg.z);
    // Turns the local x axis towards (cos angle, 0, sin angle), the direction of the centre line.
    // OpenGL wants degrees, and its positive turn about y goes the other way, hence the minus
    // sign.
    glRotated(-seg.angle * 180 / kPi, 0, 1, 0);
    glVertexPointer(3, GL_FLOAT, 0, v.ringVertices);
    glNormalPointer(GL_FLOAT, 0, v.ringNormals);
    glColorPointer(4, GL_FLOAT, 0, v.ringColours);
    // The vertices are read during this call, so the next segment may overwrite the shared arrays.
    glDrawElements(GL_QUADS, 8 * kRing, GL_UNSIGNED_INT, v.ringQuads);
    glPopMatrix();
}

// Draws the opaque tube first and the head over it. That order lets a transparent head blend with
// a tube already in the colour buffer.
void DisplayTract()
{
    SViewer& v = *g_viewer;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(v.eye[0], v.eye[1], v.eye[2], v.eye[0] + v.direction[0], v.eye[1] + v.direction[1],
        v.eye[2] + v.direction[2], 0, 0, 1);
    // Applied after the camera, so the scene turns about its origin while the eye stays put.
    glRotatef(static_cast<float>(v.rotX), 1, 0, 0);
    glRotatef(static_cast<float>(v.rotZ), 0, 0, 1);
    glDisable(GL_BLEND);
    for (std::size_t s = 0; s < v.seg.size(); ++s)
        BuildSegmentRings(s);
    if (v.transparent) {
        glEnable(GL_BLEND);
        // The depth test still hides head faces behind the tube, but without depth writes the
        // transparent faces do not hide one another.
        glDepthMask(GL_FALSE);
    }
    glPushMatrix();
    // These act on a vertex in reverse order: the two turns, the shift, then the scale. The point
    // (1, 0, 0) becomes (0, -1, 0), then (2.2, -2.8, 0.4), then (44, -56, 8).
    glScalef(20, 20, 20);
    glTranslatef(2.2f, -1.8f, 0.4f);
    glRotatef(90, 1, 0, 0);
    glRotatef(-90, 0, 1, 0);
    const SHead& h = v.head;
    glVertexPointer(3, GL_FLOAT, 0, h.vertices.data());
    glNormalPointer(GL_FLOAT, 0, h.normals.data());
    glColorPointer(4, GL_FLOAT, 0, h.colours.data());
    glDrawElements(GL_QUADS, static_cast<GLsizei>(h.quads.size()), GL_UNSIGNED_INT, h.quads.data());
    glDrawElements(
        GL_TRIANGLES, static_cast<GLsizei>(h.triangles.size()), GL_UNSIGNED_INT, h.triangles.data());
    glPopMatrix();
    // Must be restored before the next frame, because glClear leaves the depth buffer alone while
    // depth writes are off.
    glDepthMask(GL_TRUE);
    glutSwapBuffers();
}

void ReshapeTractWindow(int w, int h)
{
    h = std::max(h, 1);
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Only what lies between 1.5 and 200 units in front of the eye is drawn.
    gluPerspective(50, 1, 1.5, 200);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
}

void OnTractViewerKey(unsigned char key, int, int)
{
    SViewer& v = *g_viewer;
    switch (key) {
    case 27:
    case 'q':
        Quit(0);
    case 'a':
        v.eye[0] -= 1;
        break;
    case 'd':
        v.eye[0] += 1;
        break;
    case 's':
    case 'w':
        // One press moves the eye by 5% of the direction vector: from y = 50, 'w' goes to 50 - 2.5
        // = 47.5.
        for (int c = 0; c < 3; ++c)
            v.eye[c] += (key == 'w' ? 0.05f : -0.05f) * v.direction[c];
        break;
    case 't':
        v.straight = !v.straight;
        // Rebuilding also puts the eye back in its starting place and sets the radii to 1.
        LoadTractGeometry();
        break;
    case 'b':
        // Cycles through adding the head's full colour, adding it weighted by its alpha, and
        // drawing it opaque.
        v.blendMode = (v.blendMode + 1) % 3;
        if (v.blendMode == 1) {
            glBlendFunc(GL_ONE, GL_ONE);
            glClearColor(0.1f, 0.1f, 0.1f, 1);
            v.transparent = 1;
        } else if (v.blendMode == 2) {
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            glClearColor(0.7f, 0.7f, 0.7f, 1);
            v.transparent = 1;
        } else {
            v.transparent = 0;
            glClearColor(0.7f, 0.7f, 0.7f, 1);
        }
        break;
    case 'c':
        // Each shape keeps its own radii, so the switch shows the values last stored for the other
        // one.
        v.circle = !v.circle;
        break;
    case 'h':
        v.pelkoHead = !v.pelkoHead;
        // The model is read from its file at each switch.
        if (v.pelkoHead)
            LoadHeadModel();
        else
            LoadOffHeadModel();
        break;
    default:
        break;
    }
    glutPostRedisplay();
}

void OnTractMouseButton(int button, int state, int x, int y)
{
    if (button == GLUT_LEFT_BUTTON && state == GLUT_DOWN) {
        // Stores where the drag begins, so its first movement counts from the press and not from
        // an earlier drag.
        g_viewer->lastX = x;
        g_viewer->lastY = y;
    }
}

void OnTractDrag(int x, int y)
{
    SViewer& v = *g_viewer;
    // One degree per pixel: from -20 and -110, dragging 5 down and 10 to the right gives rotX -15
    // and rotZ -100.
    v.rotX += y - v.lastY;
    v.rotZ += x - v.lastX;
    v.lastX = x;
    v.lastY = y;
    glutPostRedisplay();
}

// Timer callback that empties the incoming queue. When the network thread holds the lock, the
// messages simply wait for the next tick.
void PollTractMessages(int)
{
    SViewer& v = *g_viewer;
    CReceiverState& r = v.receiver;
    if (r.TryLock()) {
        auto& incoming = r.Incoming();
        const SMessage* latest = nullptr;
        // Only the newest numeric frame matters, since each sets the current radii; older ones are
        // passed over below, while text messages are handled in order. The pointer stays valid
        // because the queue does not change until it is cleared, still under the lock.
        for (const SMessage& m : incoming)
            if (m.Type() == 1)
                latest = &m;
        for (const SMessage& m : incoming) {
            if (&m == latest) {
                std::vector<double> radii;
                if (ReadSegmentRadii(m, v.seg.size(), v.settings.radmin, v.settings.radmax, radii)) {
                    // Keeps the setting in step with the frame, so a later 't' lays out the same
                    // number of segments.
                    v.settings.nsegs = static_cast<int>(radii.size());
                    v.seg.resize(radii.size());
                    for (std::size_t i = 0; i < radii.size(); ++i) {
                        SSegment& s = v.seg[i];
                        // Only the radii of the shape now shown are updated.
                        if (v.circle)
                            s.A = radii[i];
                        else
                            s.B = s.C = radii[i];
                    }
                }
                continue;
            }
            std::string text;
            if (!m.Text(text))
                continue;
            const EViewerCommand command = ParseViewerCommand(text).command;
            if (command == EViewerCommand::Exit)
                Quit(0);
            if (command == EViewerCommand::GetWindow) {
                char reply[128];
                // Four integers of at most 11 characters with the word and spaces take 55 bytes
                // including the terminator, so 128 are enough.
                std::snprintf(reply, sizeof reply, "window %d %d %d %d", glutGet(GLUT_WINDOW_X),
                    glutGet(GLUT_WINDOW_Y), glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
                r.QueueReply(MakeTextFrame(reply));
            }
        }
        incoming.clear();
        r.Unlock();
    }
    glutPostRedisplay();
    // GLUT timers fire once, so the callback sets the next one. ups lies between 1 and 30, which
    // gives 1000 down to 33 ms.
    glutTimerFunc(static_cast<unsigned>(1000 / v.settings.ups), PollTractMessages, 0);
}

// Takes options in the order given; a value outside its range leaves the setting as it was.
void ParseSettings(int argc, char** argv, SSettings& s)
{
    for (const SOption& o : ParseOptions(argc, argv)) {
        if (SameKey(o.key, "interface")) {
            s.bindAddress = o.value;
            continue;
        }
        // Signs are dropped, so -5 counts as 5. Text that is no number gives 0, which the range
        // checks refuse, but the two origins accept.
        const int value = std::abs(std::atoi(o.value.c_str()));
        const double real = std::fabs(std::atof(o.value.c_str()));
        if (SameKey(o.key, "port") && value >= 2000 && value <= 65535)
            s.port = value;
        else if (SameKey(o.key, "nsegs") && value >= 1 && value <= 1999)
            s.nsegs = value;
        else if (SameKey(o.key, "ups") && value >= 1 && value <= 30)
            s.ups = value;
        else if (SameKey(o.key, "radmin") && real > 0 && real < s.radmax)
            s.radmin = real;
        else if (SameKey(o.key, "radmax") && real > s.radmin)
            s.radmax = real;
        else if (SameKey(o.key, "width") && value > 0)
            s.width = value;
        else if (SameKey(o.key, "height") && value > 0)
            s.height = value;
        else if (SameKey(o.key, "xOrigin"))
            s.xOrigin = value;
        else if (SameKey(o.key, "yOrigin"))
            s.yOrigin = value;
    }
}

} // namespace

int RunTractViewer(int argc, char** argv)
{
    // Static, because the network thread and the GLUT callbacks use it for as long as the process
    // runs.
    static SViewer viewer;
    g_viewer = &viewer;
    std::printf("Pelko - vocal tract viewer\n\n");
    std::printf("Usage: pelko.exe [ port=2000 nsegs=30 ups=30 varLen=1 radMin=0.5 radMax=10 xOrigin=0 "
                "yOrigin=0 width=600 height=600]\n\n");
    SSettings& s = viewer.settings;
    // Runs before glutInit, which may change argv, and before LoadHeadModel, which uses nsegs.
    ParseSettings(argc, argv, s);
    viewer.receiver.port = s.port;
    viewer.receiver.bindAddress = s.bindAddress;
    std::printf("port (port): %d\n", s.port);
    std::printf("number of segments (nsegs): %d\n", s.nsegs);
    std::printf("updates per second (ups): %d\n", s.ups);
    std::printf("minimum radian value (radmin): %g\n", s.radmin);
    std::printf("maximum radian value (radmax): %g\n", s.radmax);
    PrintWindowSettings(s.xOrigin, s.yOrigin, s.width, s.height);
    InitGlutDisplay(argc, argv, s.xOrigin, s.yOrigin, s.width, s.height);
    viewer.window
        = glutCreateWindow("Pelko - vocal tract (keys: a d s w move, t tube, b blend, c circle, h head)");
    InitTractScene();
    LoadHeadModel();
    glutDisplayFunc(DisplayTract);
    glutReshapeFunc(ReshapeTractWindow);
    glutKeyboardFunc(OnTractViewerKey);
    glutMouseFunc(OnTractMouseButton);
    glutMotionFunc(OnTractDrag);
    glutTimerFunc(static_cast<unsigned>(1000 / s.ups), PollTractMessages, 0);
    // Started after the receiver has its port and address. Messages that arrive before the main
    // loop runs stay queued until the first timer tick.
    if (!StartServerThread(viewer.receiver, false))
        return 1;
    glutMainLoop();
    return 0;
}

int main(int argc, char** argv)
{
    return RunTractViewer(argc, argv);
}
