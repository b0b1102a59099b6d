// Data files of the viewers (meshes, colour index lists, the tract centre line) and their
// key=value command lines.
#pragma once

#include <string>
#include <vector>

namespace viewer {

// A mesh of quads (a triangle repeats its first index as its fourth) with per-vertex colours
// (RGBA) and normals.
struct SMesh {
    std::vector<float> vertices; // 3 per vertex
    std::vector<unsigned> quads; // 4 per face
    std::vector<float> colours; // 4 per vertex
    std::vector<float> normals; // 3 per vertex
    int VertexCount() const { return static_cast<int>(vertices.size() / 3); }
    int FaceCount() const { return static_cast<int>(quads.size() / 4); }
};

// The path of a data file: as given (the current folder) when it is there, else beside the
// program, where the installed copies are.
std::string DataPath(const std::string& name);

// An OFF mesh: a header word, vertex, face and edge counts, vertices (the file's second value
// becomes z and the third y), faces of 3 or 4 indices. False when the file cannot be read or
// an index lies outside the mesh.
bool ReadOffGeometry(const std::string& name, SMesh& mesh);
// Per-vertex normals: each face adds (P1 - P0) x (P2 - P1) to its vertices; then normalised.
void ComputeMeshNormals(SMesh& mesh);
// Every colour set to (r, g, b, a).
void FillColour(SMesh& mesh, float r, float g, float b, float a);
// Decimal vertex indices until the end of the file; false when it cannot be opened.
bool ReadIndexList(const std::string& name, std::vector<int>& indices);

// A key=value option: the key compared without case; the value as text.
struct SOption {
    std::string key;
    std::string value;
};
std::vector<SOption> ParseOptions(int argc, char** argv);
bool SameKey(const std::string& a, const char* b);

} // namespace viewer
