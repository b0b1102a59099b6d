// What the microphone-array atoms share: the point record NumacWorkspace (a microphone, an
// image point, a source or a grid point with its focus vector), the microphone, map and
// source-grid tables, the position types, and the base CSPAtomNUMAC with the report of a bad
// state, the table look-up by input and the matrix shapes of the port values.
//
// Lengths are in the unit of the speed of sound C (metres with C = 343); angles in degrees.
// A cross-spectral matrix of n microphones is two columns of n*n values (real, imaginary):
// element (r, c) = X(r) conj(X(c)) at index r + c*n.
#pragma once

#include <complex>
#include <span>
#include <vector>

#include "dsp/arrays/DelaySum.h"
#include "runtime/items/ShellItem.h"
#include "zelatom/FilterAtom.h"

namespace qor {

class CShellTable;
class CSPData;

// Position types of a point given as (a, b, c).
inline constexpr int NUMAC_CARTESIAN = 0;
inline constexpr int NUMAC_TANGENT = 1;
inline constexpr int NUMAC_SINE = 2;

struct NumacWorkspace {
    double x = 0, y = 0, z = 0;
    int channel = 0; // 1-based column of the signal input (microphones only)
    double weight = 0; // shading (microphones only)
    std::vector<double> focus; // one value per microphone: distances or projections
    double distanceSum = 0; // of the distances (spherical focus)

    // Sets the position from (a, b, c) by the position type and makes the focus vector:
    // distances |P - Mm| (and their sum), or with planeWave the projections Mm . P/|P|.
    void SetGridPoint(
        int type, double a, double b, double c, bool planeWave, std::span<const NumacWorkspace> mics);
};

// The positions and weights of points, for the delay-and-sum core.
std::vector<SArrayPoint> ArrayPointsOf(std::span<const NumacWorkspace> points);

// (a, b, c) of a position type as Cartesian x, y, z; other types leave them. False when a
// sine-angle point lies off its sphere (x^2 + y^2 > c^2), which has no z.
bool NumacPosition(int type, double a, double b, double c, double& x, double& y, double& z);

// A table value as an integer, truncated toward zero; invalid for values out of int range.
int NumacInteger(double v, int invalid = -1);

// 2 pi f / C.
double NumacWavenumber(double f, double c);

// Adds the matrix of one source of squared amplitude a2 with focus vector d (distances, or
// projections for a plane wave) to re, im: the diagonal and C(j, i) for j > i at i n + j.
// A monopole gives a2/d_i^2 and a2/(d_i d_j) e^(j k (d_i - d_j)), a plane wave a2 and
// a2 e^(j k (d_j - d_i)).
void AddNumacSource(std::span<const double> d, double k, double a2, bool planeWave, double* re, double* im);

// The steered sum of a matrix (layout r + c n) for the steering values q of its n microphones:
// [diagonal] sum |q_m|^2 Re C(m, m) + 2 sum_{a<b} Re(q_b conj(q_a) C(b, a)). Reads the diagonal and
// C(b, a) for b > a only (column a at a n holds them contiguously).
double SteeredMatrixSum(
    const std::complex<double>* q, const double* re, const double* im, std::size_t n, bool diagonal);

// One record per addressable entry of table: fields 0..2 into x, y, z, with fields > 3 field 3
// into the channel (truncated) and with fields > 4 field 4 into the weight. The caller holds the
// table's lock and has checked the fields.
std::vector<NumacWorkspace> ReadNumacPointTable(const CShellTable& table, int fields);

// The ten settings of a source-grid table.
struct SNumacGrid {
    int type = 0;
    int j0 = 0, j1 = 0; // first coordinate: indices
    double u0 = 0, du = 0;
    int i0 = 0, i1 = 0; // second coordinate
    double v0 = 0, dv = 0;
    double w = 0; // distance of the grid plane

    int Nu() const { return j1 - j0 + 1; }
    int Nv() const { return i1 - i0 + 1; }
    double U(int j) const { return (j0 + j) * du + u0; }
    double V(int i) const { return (i0 + i) * dv + v0; }
    // Type 0..2, nu, nv >= 1, du, dv, w > 0, and every point of a sine-angle grid on its sphere.
    bool IsValid() const;
    // Point p = i*nu + j (first coordinate fastest), focused on the microphones.
    std::vector<NumacWorkspace> Build(bool planeWave, std::span<const NumacWorkspace> mics) const;
};

// The grid of a table of exactly ten entries with field 0 numeric (lock held); false when the
// table has another shape.
bool ReadNumacGrid(const CShellTable& table, SNumacGrid& grid);

// The rows and columns of a numeric port value: a number 1 x 1, a vector n x 1, an array its
// shape; false for other types. Column c of it is at NumacColumn(value, c).
bool NumacShape(const CSPData* value, int& rows, int& cols);
const double* NumacColumn(const CSPData* value, int c);
double* NumacColumn(CSPData* value, int c);

// The base of the microphone-array, calibration, HRTF, vocoder and example atoms.
class CSPAtomNUMAC : public CSPAtomFLT {
protected:
    CSPAtomNUMAC();

    // The report of a later preparation that finds the atom Invalid: format with the state
    // as its "%d".
    void ReportBadState(const wchar_t* format);

    // Reading a named table: the result codes and the atom's texts for them.
    enum ETableRead { READ_OK, READ_NOT_TEXT, READ_MISSING, READ_SHAPE, READ_VALUES };

    // The table that input i (1-based) names. Found: the table (code READ_OK), and the atom
    // holds a share of it while it lives. Else null and code READ_NOT_TEXT or READ_MISSING.
    CShellTable* LookUpTable(int input, ETableRead& code);

    // A signal block (an array or a vector) at input i: its rows and columns; false otherwise.
    bool ReadSignalBlock(int input, int& rows, int& columns) const;
    struct STableTexts {
        const wchar_t* notText;
        const wchar_t* missing;
        const wchar_t* shape;
        const wchar_t* values;
    };
    // Reports the text of code (READ_OK reports nothing); false.
    bool FailRead(ETableRead code, const STableTexts& texts, int line);
    // The microphone table of input i: at least minEntries entries (else READ_SHAPE), fields 0
    // to 4 numeric (else READ_VALUES).
    ETableRead ReadMicTable(int input, int minEntries, std::vector<NumacWorkspace>& mics);
    // The source-grid table of input i: ten entries with field 0 numeric (else READ_SHAPE),
    // valid settings (else READ_VALUES).
    ETableRead ReadGridTable(int input, SNumacGrid& grid);
    // Field 0 of every entry of the table of input i: at least one entry with field 0
    // numeric, else READ_SHAPE.
    ETableRead ReadNumberColumn(int input, std::vector<double>& values);

    // Output i as rows x cols zeros (a vector for one column); false when refused.
    bool MakeMatrixOutput(int i, int rows, int cols);

    // Every microphone's channel in 1 .. columns.
    static bool ChannelsFit(std::span<const NumacWorkspace> mics, int columns);

    // Input i (1-based) of this step when it still has the shape it had at Prepare, else null.
    const CSPData* StepMatrix(int i, int rows, int cols) const;
    // Ends the step with "input NAME changed its shape since the preparation" (which stops
    // the unit).
    EStep AbortShape(int i);

private:
    std::vector<CItemShare> m_shares;
};

} // namespace qor
