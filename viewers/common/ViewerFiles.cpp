/*
 * Finds the viewers' data files, loads meshes and index lists from them, and splits command line
 * options. Both file readers open their file through Open, which asks DataPath where it lies.
 * ReadOffGeometry sizes the colour and normal arrays along with the vertices; ComputeMeshNormals
 * and FillColour then work on the loaded mesh. FillColour does not resize the colours, so it needs
 * a mesh prepared that way.
 */
#include "viewers/common/ViewerFiles.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>

namespace viewer {

namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// The pointer closes the file on every way out of a reader, and it does not call fclose when the
// file could not be opened and it holds null.
File Open(const std::string& name)
{
    return File(std::fopen(DataPath(name).c_str(), "r"), &std::fclose);
}

std::string ProgramFolder()
{
    char path[4096];
    // readlink adds no terminating zero, so one byte is kept back for it and set below.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    path[n] = 0;
    std::string folder(path);
    const auto slash = folder.rfind('/');
    // The slash stays at the end, so a file name can be appended directly; "/opt/x/viewer" gives
    // "/opt/x/". On failure the folder is empty and the name is looked up as it was given.
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

} // namespace

std::string DataPath(const std::string& name)
{
    // A user's own copy in the folder the viewer was started from wins over the installed one.
    if (access(name.c_str(), R_OK) == 0)
        return name;
    const std::string beside = ProgramFolder() + name;
    if (access(beside.c_str(), R_OK) == 0)
        return beside;
    // Neither place has a readable file. The plain name is returned all the same, and the failure
    // shows when the file is opened.
    return name;
}

// The mesh is filled while reading, so after a false result it may hold part of the new data and
// should not be drawn.
bool ReadOffGeometry(const std::string& name, SMesh& mesh)
{
    File f = Open(name);
    if (!f)
        return false;
    char header[64];
    int vertices = 0;
    int faces = 0;
    int edges = 0;
    // The width 63 leaves room for the terminating zero in header. The edge count is read just to
    // get past it. The upper limits keep the int index sums below in range: 4 * 10000000 is 40
    // million.
    if (std::fscanf(f.get(), "%63s", header) != 1
        || std::fscanf(f.get(), "%d %d %d", &vertices, &faces, &edges) != 3 || vertices <= 0 || faces < 0
        || vertices > 10000000 || faces > 10000000)
        return false;
    mesh.vertices.resize(3 * static_cast<std::size_t>(vertices));
    for (int i = 0; i < vertices; ++i) {
        float x = 0;
        float y = 0;
        float z = 0;
        // The second number in the file goes to z and the third to y, so the line "1 2 3" is
        // stored as 1, 3, 2.
        if (std::fscanf(f.get(), "%f %f %f", &x, &z, &y) != 3)
            return false;
        mesh.vertices[3 * i] = x;
        mesh.vertices[3 * i + 1] = y;
        mesh.vertices[3 * i + 2] = z;
    }
    mesh.quads.resize(4 * static_cast<std::size_t>(faces));
    for (int i = 0; i < faces; ++i) {
        int count = 0;
        int idx[4] = { 0, 0, 0, 0 };
        if (std::fscanf(f.get(), "%d", &count) != 1 || (count != 3 && count != 4))
            return false;
        // Checking the indices here lets ComputeMeshNormals use them without a test of its own.
        for (int k = 0; k < count; ++k)
            if (std::fscanf(f.get(), "%d", &idx[k]) != 1 || idx[k] < 0 || idx[k] >= vertices)
                return false;
        // Faces are stored with four corners, so a triangle repeats its first one: 0 1 2 becomes 0
        // 1 2 0.
        if (count == 3)
            idx[3] = idx[0];
        for (int k = 0; k < 4; ++k)
            mesh.quads[4 * i + k] = static_cast<unsigned>(idx[k]);
    }
    mesh.colours.assign(4 * static_cast<std::size_t>(vertices), 1.0f);
    mesh.normals.assign(3 * static_cast<std::size_t>(vertices), 0.0f);
    return true;
}

// Adds the normal of a face to its corners, then scales the sums to length 1. The face normal is
// the cross product of the first two edges and is not scaled before, so larger faces weigh more.
// Corners (0,0,0), (1,0,0), (1,1,0) give (0,0,1). The first corner of a triangle is listed twice
// and so receives its normal twice.
void ComputeMeshNormals(SMesh& mesh)
{
    mesh.normals.assign(mesh.vertices.size(), 0.0f);
    const float* v = mesh.vertices.data();
    for (int f = 0; f < mesh.FaceCount(); ++f) {
        const unsigned* q = &mesh.quads[4 * f];
        const float* p0 = v + 3 * q[0];
        const float* p1 = v + 3 * q[1];
        const float* p2 = v + 3 * q[2];
        const float a[3] = { p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2] };
        const float b[3] = { p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2] };
        const float n[3]
            = { a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0] };
        for (int k = 0; k < 4; ++k)
            for (int c = 0; c < 3; ++c)
                mesh.normals[3 * q[k] + c] += n[c];
    }
    for (int i = 0; i < mesh.VertexCount(); ++i) {
        float* n = &mesh.normals[3 * i];
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A vertex that belongs to no face, or whose normals cancel out, has length 0; it keeps
        // the zero normal, as dividing would give NaN.
        if (length > 0)
            for (int c = 0; c < 3; ++c)
                n[c] /= length;
    }
}

void FillColour(SMesh& mesh, float r, float g, float b, float a)
{
    for (int i = 0; i < mesh.VertexCount(); ++i) {
        float* c = &mesh.colours[4 * i];
        c[0] = r;
        c[1] = g;
        c[2] = b;
        c[3] = a;
    }
}

// The indices are appended to what the list already holds. Reading stops at the end or at the
// first text that is not a number, and both count as success; false means that the file could not
// be opened.
bool ReadIndexList(const std::string& name, std::vector<int>& indices)
{
    File f = Open(name);
    if (!f)
        return false;
    int index = 0;
    while (std::fscanf(f.get(), "%d", &index) == 1)
        indices.push_back(index);
    return true;
}

std::vector<SOption> ParseOptions(int argc, char** argv)
{
    std::vector<SOption> options;
    for (int i = 1; i < argc; ++i) {
        const char* eq = std::strchr(argv[i], '=');
        // An argument without "=" or with nothing after it is skipped. The split is at the first
        // "=", so "a=b=c" gives key "a" and value "b=c". Repeated keys are kept, in the order
        // given.
        if (!eq || !eq[1])
            continue;
        options.push_back(
            { std::string(argv[i], static_cast<std::size_t>(eq - argv[i])), std::string(eq + 1) });
    }
    return options;
}

bool SameKey(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

} // namespace viewer
