/*
 * Turns table entries into points in space, derives each grid point's distances or projections for
 * a set of microphones, and builds and evaluates Hermitian matrices from them. SNumacGrid
 * generates the points, and its validity check should come before Build because point creation
 * ignores a failed conversion. The matrix functions share one convention: row-major storage with
 * only the upper triangle used. The CSPAtomNUMAC methods connect this to atoms: they find and lock
 * named tables, translate failures into codes, and check or create values by shape, with a vector
 * standing for a single column.
 */
#include "zelatom/NumacGeometry.h"

#include <cmath>
#include <numbers>
#include <string>

#include "platform/WideFormat.h"
#include "runtime/items/ShellTable.h"
#include "runtime/spu/SPData.h"
#include "zelatom/AtomItems.h"

namespace qor {

namespace {

constexpr double kDegree = std::numbers::pi / 180;

} // namespace

// Keeps the order of the points but drops the channel and focus data.
std::vector<SArrayPoint> ArrayPointsOf(std::span<const NumacWorkspace> points)
{
    std::vector<SArrayPoint> positions(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        positions[i] = { points[i].x, points[i].y, points[i].z, points[i].weight };
    return positions;
}

// Angles are in degrees. A false return leaves x, y and z untouched, and so does an unknown type,
// although that returns true.
bool NumacPosition(int type, double a, double b, double c, double& x, double& y, double& z)
{
    switch (type) {
    case NUMAC_CARTESIAN:
        x = a;
        y = b;
        z = c;
        return true;
    case NUMAC_TANGENT:
        // c is the distance of a flat plane here: 45 degrees at c = 2 gives x = 2, and z is 2 for
        // each point.
        x = std::tan(a * kDegree) * c;
        y = std::tan(b * kDegree) * c;
        z = c;
        return true;
    case NUMAC_SINE: {
        const double px = std::sin(a * kDegree) * c;
        const double py = std::sin(b * kDegree) * c;
        // c is a radius here. Angles of 30 and 30 with c = 2 give x = y = 1 and z = 1.41; 60 and
        // 60 give 4 - 3 - 3 = -2, a point off the sphere, so the call fails.
        const double zz = c * c - px * px - py * py;
        if (zz < 0)
            return false;
        x = px;
        y = py;
        z = std::sqrt(zz);
        return true;
    }
    default:
        return true;
    }
}

double NumacWavenumber(double f, double c)
{
    return 2 * std::numbers::pi * f / c;
}

// Sets the position and one focus value per microphone, in the order of mics. For a plane wave the
// position becomes a unit direction and focus holds projections; otherwise focus holds distances.
void NumacWorkspace::SetGridPoint(
    int type, double a, double b, double c, bool planeWave, std::span<const NumacWorkspace> mics)
{
    NumacPosition(type, a, b, c, x, y, z);
    focus.assign(mics.size(), 0.0);
    if (planeWave) {
        const double norm = std::sqrt(x * x + y * y + z * z);
        // A point at the origin has no direction; it stays zero and all its projections are 0.
        if (norm > 0) {
            x /= norm;
            y /= norm;
            z /= norm;
        }
        for (std::size_t m = 0; m < mics.size(); ++m)
            focus[m] = mics[m].x * x + mics[m].y * y + mics[m].z * z;
        // distanceSum is set only on the spherical path below, so it means nothing for plane
        // waves.
        return;
    }
    distanceSum = 0;
    for (std::size_t m = 0; m < mics.size(); ++m) {
        focus[m] = std::hypot(x - mics[m].x, y - mics[m].y, z - mics[m].z);
        distanceSum += focus[m];
    }
}

// Adds to what re and im already hold, so the caller clears them before the first source. Both are
// n by n, and without plane waves each distance must be above 0, as it is a divisor.
void AddNumacSource(std::span<const double> d, double k, double a2, bool planeWave, double* re, double* im)
{
    const std::size_t n = d.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The diagonal is real, so im is not touched: a2 = 4 at distance 2 adds 1.
        re[i * n + i] += planeWave ? a2 : a2 / (d[i] * d[i]);
        for (std::size_t j = i + 1; j < n; ++j) {
            if (planeWave) {
                // The sign is opposite to the spherical case because a larger projection towards
                // the source means a shorter path, while a larger distance means a longer one.
                const double phase = k * (d[j] - d[i]);
                re[i * n + j] += a2 * std::cos(phase);
                im[i * n + j] += a2 * std::sin(phase);
            } else {
                const double phase = k * (d[i] - d[j]);
                const double g = a2 / (d[i] * d[j]);
                re[i * n + j] += std::cos(phase) * g;
                im[i * n + j] += std::sin(phase) * g;
            }
        }
    }
}

// Evaluates conj(q) C q for a Hermitian C from its upper triangle. With diagonal false the
// matrix's own diagonal is left out of the sum.
double SteeredMatrixSum(
    const std::complex<double>* q, const double* re, const double* im, std::size_t n, bool diagonal)
{
    double diag = 0;
    double pairs = 0;
    for (std::size_t a = 0; a < n; ++a) {
        const double* cr = re + a * n;
        const double* ci = im + a * n;
        if (diagonal)
            diag += std::norm(q[a]) * cr[a];
        double tr = 0, ti = 0;
        for (std::size_t b = a + 1; b < n; ++b) {
            tr += q[b].real() * cr[b] - q[b].imag() * ci[b];
            ti += q[b].real() * ci[b] + q[b].imag() * cr[b];
        }
        pairs += q[a].real() * tr + q[a].imag() * ti;
    }
    // Each pair below the diagonal is the conjugate of its twin above, so doubling the real part
    // covers both. Two unit weights and an all-one matrix give 2 + 2 * 1 = 4, or 2 without the
    // diagonal.
    return diag + 2 * pairs;
}

// The fields are x, y, z, channel and weight; the last two are read only when fields asks for
// them. A channel of 2.9 becomes 2.
std::vector<NumacWorkspace> ReadNumacPointTable(const CShellTable& table, int fields)
{
    const CShellTableNumbers numbers(table);
    std::vector<NumacWorkspace> records(static_cast<std::size_t>(std::max(numbers.GetNumEntries(), 0)));
    for (std::size_t e = 0; e < records.size(); ++e) {
        NumacWorkspace& r = records[e];
        const int entry = static_cast<int>(e);
        numbers.GetAddressedNumber(entry, 0, r.x);
        numbers.GetAddressedNumber(entry, 1, r.y);
        numbers.GetAddressedNumber(entry, 2, r.z);
        double value = 0;
        if (fields > 3 && numbers.GetAddressedNumber(entry, 3, value))
            r.channel = static_cast<int>(std::trunc(value));
        if (fields > 4)
            numbers.GetAddressedNumber(entry, 4, r.weight);
    }
    return records;
}

bool SNumacGrid::IsValid() const
{
    // The unsigned cast makes negative types large, so one comparison refuses both ends. The
    // negated tests also refuse NaN.
    if (static_cast<unsigned>(type) > NUMAC_SINE || Nu() < 1 || Nv() < 1 || !(du > 0) || !(dv > 0)
        || !(w > 0))
        return false;
    if (type != NUMAC_SINE)
        return true;
    // Only the sine type can fail to yield a position, so each of its points is tried out here.
    double x = 0, y = 0, z = 0;
    for (int i = 0; i < Nv(); ++i)
        for (int j = 0; j < Nu(); ++j)
            if (!NumacPosition(type, U(j), V(i), w, x, y, z))
                return false;
    return true;
}

// Points are stored row by row with u running fastest: with 5 columns, row 2 and column 3 is index
// 13.
std::vector<NumacWorkspace> SNumacGrid::Build(bool planeWave, std::span<const NumacWorkspace> mics) const
{
    std::vector<NumacWorkspace> points(static_cast<std::size_t>(Nu()) * Nv());
    for (int i = 0; i < Nv(); ++i)
        for (int j = 0; j < Nu(); ++j)
            points[static_cast<std::size_t>(i) * Nu() + j].SetGridPoint(type, U(j), V(i), w, planeWave, mics);
    return points;
}

// Checks only the layout, ten numeric entries in this fixed order; ranges are left to IsValid. A
// false return leaves grid unchanged.
bool ReadNumacGrid(const CShellTable& table, SNumacGrid& grid)
{
    const CShellTableNumbers numbers(table);
    if (numbers.GetNumEntries() != 10 || !table.AreNumericFields(0, 1))
        return false;
    double v[10] = {};
    for (int e = 0; e < 10; ++e)
        numbers.GetAddressedNumber(e, 0, v[e]);
    // An unusable number becomes a large negative integer; as a type, IsValid then refuses it.
    const auto toInt = [](double d) { return NumacInteger(d, -1000000000); };
    grid.type = toInt(v[0]);
    grid.j0 = toInt(v[1]);
    grid.j1 = toInt(v[2]);
    grid.u0 = v[3];
    grid.du = v[4];
    grid.i0 = toInt(v[5]);
    grid.i1 = toInt(v[6]);
    grid.v0 = v[7];
    grid.dv = v[8];
    grid.w = v[9];
    return true;
}

// A number counts as 1 by 1 and a vector of 8 as 8 rows by 1 column. An array must have rows and
// columns, whereas an empty vector is accepted with 0 rows.
bool NumacShape(const CSPData* value, int& rows, int& cols)
{
    if (!value)
        return false;
    switch (value->GetType()) {
    case SPDATA_NUMBER:
        rows = cols = 1;
        return true;
    case SPDATA_VECTOR:
        rows = value->GetLength();
        cols = 1;
        return true;
    case SPDATA_ARRAY: {
        const CSPData::ColumnPointers m = value->GetMatrix();
        rows = m.GetRows();
        cols = m.GetCount();
        return rows > 0 && cols > 0;
    }
    default:
        return false;
    }
}

// The column index counts only for arrays and is otherwise ignored. The value must not be null and
// c must be within the shape from NumacShape.
const double* NumacColumn(const CSPData* value, int c)
{
    if (value->GetType() == SPDATA_ARRAY)
        return value->GetMatrix()[c];
    return value->GetVector(0);
}

double* NumacColumn(CSPData* value, int c)
{
    if (value->GetType() == SPDATA_ARRAY)
        return value->GetMatrix()[c];
    return value->GetVector(0);
}

CSPAtomNUMAC::CSPAtomNUMAC()
    : CSPAtomFLT(L"lib_numAcoust")
{
}

// The format must hold exactly one integer conversion, which receives the current state.
void CSPAtomNUMAC::ReportBadState(const wchar_t* format)
{
    Fail(FormatW(format, static_cast<int>(GetState())));
}

// Sets code on each path and returns null unless it is READ_OK. The share is stored before the
// caller checks the contents, so a table rejected later has still been added to m_shares.
CShellTable* CSPAtomNUMAC::LookUpTable(int input, ETableRead& code)
{
    const CSPData* value = InputData(input);
    if (!value || value->GetType() != SPDATA_STRING) {
        code = READ_NOT_TEXT;
        return nullptr;
    }
    CShellTable* table = FindTable(GetOwner(), value);
    if (!table) {
        code = READ_MISSING;
        return nullptr;
    }
    m_shares.push_back(ShareItem(table));
    code = READ_OK;
    return table;
}

bool CSPAtomNUMAC::ReadSignalBlock(int input, int& rows, int& columns) const
{
    const CSPData* x = InputData(input);
    // Single numbers are refused here, although NumacShape would accept them as 1 by 1.
    return x && (x->GetType() == SPDATA_ARRAY || x->GetType() == SPDATA_VECTOR)
        && NumacShape(x, rows, columns);
}

int NumacInteger(double v, int invalid)
{
    // The 2e9 limit stays inside the int range, so the cast is defined; -2.7 becomes -2, and NaN
    // or infinity gives the invalid value.
    return std::isfinite(v) && std::fabs(v) < 2e9 ? static_cast<int>(std::trunc(v)) : invalid;
}

bool CSPAtomNUMAC::FailRead(ETableRead code, const STableTexts& texts, int line)
{
    // Indexed by the code, so the order must follow the values of ETableRead. A null text, as for
    // READ_OK, returns false without a report.
    const wchar_t* const text[] = { nullptr, texts.notText, texts.missing, texts.shape, texts.values };
    return text[code] ? Fail(text[code], line) : false;
}

// mics is replaced only on READ_OK. The lock is taken before the first check and held until the
// points have been copied.
CSPAtomNUMAC::ETableRead CSPAtomNUMAC::ReadMicTable(
    int input, int minEntries, std::vector<NumacWorkspace>& mics)
{
    ETableRead code = READ_OK;
    CShellTable* table = LookUpTable(input, code);
    if (!table)
        return code;
    CShellTableLock lock(*table);
    if (table->GetNumEntries() < minEntries)
        return READ_SHAPE;
    if (!table->AreNumericFields(0, 5))
        return READ_VALUES;
    mics = ReadNumacPointTable(*table, 5);
    return READ_OK;
}

CSPAtomNUMAC::ETableRead CSPAtomNUMAC::ReadGridTable(int input, SNumacGrid& grid)
{
    ETableRead code = READ_OK;
    CShellTable* table = LookUpTable(input, code);
    if (!table)
        return code;
    CShellTableLock lock(*table);
    if (!ReadNumacGrid(*table, grid))
        return READ_SHAPE;
    // grid has already been overwritten when READ_VALUES is returned, so callers may use it only
    // after READ_OK.
    return grid.IsValid() ? READ_OK : READ_VALUES;
}

CSPAtomNUMAC::ETableRead CSPAtomNUMAC::ReadNumberColumn(int input, std::vector<double>& values)
{
    ETableRead code = READ_OK;
    CShellTable* table = LookUpTable(input, code);
    if (!table)
        return code;
    CShellTableLock lock(*table);
    const CShellTableNumbers numbers(*table);
    // A non-numeric column counts as a shape error here, unlike in ReadMicTable, which reports
    // READ_VALUES.
    if (numbers.GetNumEntries() < 1 || !table->AreNumericFields(0, 1))
        return READ_SHAPE;
    values.assign(static_cast<std::size_t>(numbers.GetNumEntries()), 0.0);
    for (std::size_t e = 0; e < values.size(); ++e)
        numbers.GetAddressedNumber(static_cast<int>(e), 0, values[e]);
    return READ_OK;
}

bool CSPAtomNUMAC::MakeMatrixOutput(int i, int rows, int cols)
{
    CSPData* out = GetOutput(i)->WaitForConsumers();
    // One column becomes a vector, matching how NumacShape and NumacColumn read it back.
    if (cols == 1)
        return out->SetVectorFilled(rows, 0.0) == SPDATA_VECTOR;
    // The fill call takes columns before rows, the reverse of this method's own parameters.
    return out->SetArrayFilled(cols, rows, 0.0) == SPDATA_ARRAY;
}

// Channels count from 1, so with 8 columns 1 to 8 fit. An empty list passes.
bool CSPAtomNUMAC::ChannelsFit(std::span<const NumacWorkspace> mics, int columns)
{
    for (const NumacWorkspace& m : mics)
        if (m.channel < 1 || m.channel > columns)
            return false;
    return true;
}

// Takes a 1-based input number and returns the input itself, not a copy, or null if its shape
// differs from the prepared one.
const CSPData* CSPAtomNUMAC::StepMatrix(int i, int rows, int cols) const
{
    const CSPData* value = m_ppInputValues[static_cast<std::size_t>(i - 1)];
    int r = 0, c = 0;
    if (!NumacShape(value, r, c) || r != rows || c != cols)
        return nullptr;
    return value;
}

EStep CSPAtomNUMAC::AbortShape(int i)
{
    return AbortStep(std::wstring(L"input ") + GetInputName(i) + L" changed its shape since the preparation");
}

} // namespace qor
