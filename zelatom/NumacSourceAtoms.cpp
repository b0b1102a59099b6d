// MACSMTEST: the source map of one cross-spectral matrix over a grid, and its approximation by
// a few point sources (or plane waves) found one after the other:
//
//   MACSMTEST  XR, XI, F, MIC, SRC, C, AUTO, QNI, QTYPE, QMODE, QCUT, RES -> Y, YA
//
// Each found source becomes an entry of the result table RES (grid index and u, v of the map
// maximum, amplitude, u, v of the source); its modelled map leaves the residual map and joins
// YA. The radial contour search halves its step a bounded number of times: a search that does
// not settle ends the step's approximation with a notice to the shell.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "runtime/items/ShellTable.h"
#include "runtime/spu/SPData.h"
#include "runtime/spu/SPUnit.h"
#include "zelatom/AtomPrototypes.h"
#include "zelatom/NumacGeometry.h"

namespace qor {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
// The contour search gives up after this many reversals of its step, or this many steps.
constexpr int kMaxHalvings = 60;
constexpr int kMaxContourSteps = 10000;
// AppendResults writes the six values by position and SecondPass demands six numeric fields, so a
// new result column needs both this count and the values array changed.
constexpr int kResultFields = 6;

// The position here is the 1-based number that SecondPass uses in GetInput, InputData and the
// table readers: XR is 1, MIC is 4, RES is 12. Inserting a name shifts the numbers of all that
// follow.
constexpr const wchar_t* kTestInputs[] = { L"XR", L"XI", L"F", L"MIC", L"SRC", L"C", L"AUTO", L"QNI",
    L"QTYPE", L"QMODE", L"QCUT", L"RES", nullptr };
// Y is output 1 and YA output 2 when they are created, but Step reaches them zero-based as out[0]
// and out[1].
constexpr const wchar_t* kTestOutputs[] = { L"Y", L"YA", nullptr };

// (value, angle) of a parabola through three neighbours of a circular table of 32 values.
struct SPeak {
    double value;
    double angle;
};

// Refines an extremum at index i of a table that wraps around, by the vertex of the parabola
// through y[i] and its two neighbours. The angle counts a full turn as n entries, so with n = 32
// position 8 is pi/2.
SPeak InterpolateCircular(const double* y, int n, int i)
{
    const double ym = y[(i - 1 + n) % n];
    const double yp = y[(i + 1) % n];
    // kappa is the quadratic coefficient and (yp - ym)/2 the slope at i. For neighbours 1 and 2
    // around 3, kappa is -1.5, delta 1/6 and the vertex value about 3.042.
    const double kappa = (ym + yp) / 2 - y[i];
    double delta = 0;
    double value = y[i];
    // Three values on a line have no vertex; the sample itself is then kept and the division by a
    // vanishing kappa avoided.
    if (std::fabs(kappa) > FLT_MIN) {
        delta = -(yp - ym) / 4 / kappa;
        value = y[i] + delta * ((yp - ym) / 2 + delta * kappa);
    }
    // A vertex just before entry 0 gives a negative position, which is moved by n to the end of
    // the circle: -0.25 becomes 31.75 for n = 32.
    double position = i + delta;
    if (position < 0)
        position += n;
    else if (position > n)
        position -= n;
    return { value, kTwoPi / n * position };
}

// One source of a FindSource round, in grid coordinates u, v. The amplitude starts at 1, the
// strength of the unit model, and is replaced once the common scale of the model is known.
struct SFoundSource {
    double amplitude = 0;
    double u = 0, v = 0;
    double own = 0; // map value of its own model at itself
};

// SecondPass reads the settings and tables and sizes every buffer; Step then computes the map of
// the current matrix and, with a result table, runs ApproximateI2. That repeats FindSource,
// AppendResults and the subtraction of the modelled map until QNI rounds are done or no source is
// found. The rounds communicate through m_map, the residual, and through the scratch matrix
// m_modelRe, m_modelIm, which FindSource must leave holding the complete model of its sources.
class CSPAtomNUMAC_MACSMTEST final : public CSPAtomNUMAC {
public:
    static constexpr SAtomPorts kPorts { kTestInputs, kTestOutputs };

    bool SecondPass() override
    {
        double c = 343;
        // Written as !(c > 0) so that a NaN is refused too; the tests of F and QCUT work the same
        // way.
        if (!GetInput(6)->GetNumberParam(c, 343) || !(c > 0))
            return Fail(L"bad input C", 501);
        int flag = 0;
        if (!GetInput(7)->GetBoolParam(flag, 0))
            return Fail(L"bad input AUTO", 504);
        m_auto = flag != 0;
        if (!GetInput(9)->GetBoolParam(flag, 0))
            return Fail(L"bad input QTYPE", 507);
        m_planeWave = flag != 0;
        m_result = nullptr;
        // Zero is what switches the approximation off in Step, so it has to be reset before RES is
        // looked up; otherwise a repeated preparation without RES would keep an old count.
        m_qni = 0;
        // A missing or unsuitable RES is no error: the read code is ignored, m_result stays null,
        // and QNI, QMODE and QCUT are not read at all.
        ETableRead resultRead = READ_OK;
        if (CShellTable* table = LookUpTable(12, resultRead)) {
            CShellTableLock lock(*table);
            if (table->AreNumericFields(0, kResultFields))
                m_result = table;
        }
        if (m_result) {
            if (!GetInput(8)->GetIntParam(m_qni, 4) || m_qni < 0)
                return Fail(L"bad input QNI", 512);
            if (!GetInput(10)->GetIntParam(m_qmode, 4))
                return Fail(L"bad input QMODE", 514);
            if (!GetInput(11)->GetNumberParam(m_qcut, 2) || !(m_qcut >= 1.1))
                return Fail(L"bad input QCUT", 516);
        }
        static constexpr STableTexts kMicTexts {
            L"input MIC is not a string and, hence, does not denote a table item",
            L"input MIC does not denote an existing table item",
            L"input table MIC does not consist of at least five numerical fields",
            L"input table MIC does not consist of at least five numerical fields"
        };
        // The microphones come first because the matrix size n*n and the focus vectors of the grid
        // depend on them. Two is the minimum since the norm without the diagonal, sqrt((n - 1) n),
        // is zero for a single one.
        if (const ETableRead code = ReadMicTable(4, 2, m_mics); code != READ_OK)
            return FailRead(code, kMicTexts, 520);
        double f = 0;
        if (!GetInput(3)->GetNumber(f) || !(f > 0))
            return Fail(L"bad input F", 524);
        m_k = NumacWavenumber(f, c);
        const int n2 = static_cast<int>(m_mics.size() * m_mics.size());
        int rows = 0, cols = 0;
        if (!NumacShape(InputData(1), rows, cols) || rows != n2 || cols != 1)
            return Fail(L"bad input XR", 528);
        if (!NumacShape(InputData(2), rows, cols) || rows != n2 || cols != 1)
            return Fail(L"bad input XI", 530);
        static constexpr STableTexts kSrcTexts {
            L"input SRC is not a string and, hence, does not denote a table item",
            L"input SRC does not denote an existing table item",
            L"input table SRC does not contain at least ten entries and/or does not consist of at least one "
            L"numerical field",
            L"input table SRC contains bad values - check documentation"
        };
        if (const ETableRead code = ReadGridTable(5, m_grid); code != READ_OK)
            return FailRead(code, kSrcTexts, 533);
        m_points = m_grid.Build(m_planeWave, m_mics);
        const int nP = static_cast<int>(m_points.size());
        if (!MakeVectorOutput(1, nP) || !MakeVectorOutput(2, nP))
            return Fail(L"failed to create outputs (short on storage?)", 538);
        // Sized once for the whole run; Step and its helpers only overwrite these buffers.
        m_map.assign(static_cast<std::size_t>(nP), 0.0);
        m_modelRe.assign(static_cast<std::size_t>(n2), 0.0);
        m_modelIm.assign(static_cast<std::size_t>(n2), 0.0);
        // Copying a finished grid point gives the scratch points a focus vector of one value per
        // microphone, which later placements reuse.
        m_probe = m_points.front();
        m_sourcePoint = m_points.front();
        return true;
    }
    void InvalidState() override { ReportBadState(L"bad state"); }

    EStep Step(InputSpan, OutputSpan out) override
    {
        const int n2 = static_cast<int>(m_mics.size() * m_mics.size());
        // The shape is checked again in each step because MapValue indexes the data up to n*n - 1
        // without any check of its own.
        const CSPData* xr = StepMatrix(1, n2, 1);
        if (!xr)
            return AbortShape(1);
        const CSPData* xi = StepMatrix(2, n2, 1);
        if (!xi)
            return AbortShape(2);
        // The contour search reads the matrix through these members, so they must be set before
        // ApproximateI2 and hold for this step only.
        m_re = NumacColumn(xr, 0);
        m_im = NumacColumn(xi, 0);
        // Y keeps the full map while m_map receives a second copy, from which the found sources
        // are subtracted.
        double* y = out[0]->GetVector(0);
        for (std::size_t p = 0; p < m_points.size(); ++p)
            y[p] = m_map[p] = MapValue(m_re, m_im, m_points[p]);
        if (m_qni > 0 && !ApproximateI2(out[1]->GetVector(0)))
            return AbortStep(L"CSPAtomNUMAC_MACSMTEST::approximateI2: short on storage");
        return EStep::Done;
    }

private:
    int Nu() const { return m_grid.Nu(); }
    int Nv() const { return m_grid.Nv(); }
    // Column c counts along u and row r along v, matching the point order of the grid, where u
    // runs fastest. There is no range check; ValleyRatio keeps its indices inside.
    double At(int c, int r) const { return m_map[static_cast<std::size_t>(r) * Nu() + c]; }

    // The map value of point for the matrix re, im (diagonal with AUTO; pairs C(j, i), j > i).
    double MapValue(const double* re, const double* im, const NumacWorkspace& point) const
    {
        const std::size_t n = m_mics.size();
        const std::vector<double>& d = point.focus;
        // The norm is n with the diagonal and sqrt(n (n - 1)) without it. For 4 microphones that
        // is 4 or about 3.46. FindSource undoes the same factor when it computes amplitudes, so
        // both places must change together.
        const double norm = m_auto ? static_cast<double>(n) : std::sqrt((static_cast<double>(n) - 1) * n);
        double t = 0, s = 0;
        if (m_planeWave) {
            for (std::size_t i = 0; i < n; ++i) {
                if (m_auto)
                    t += re[i * n + i];
                for (std::size_t j = i + 1; j < n; ++j) {
                    // The phase is opposite to that of a plane wave from this point, so for a
                    // matching source each pair adds its full a2. The lower triangle stands for
                    // both halves, hence the factor 2 on s.
                    const double phase = -m_k * (d[j] - d[i]);
                    s += std::cos(phase) * re[i * n + j] - std::sin(phase) * im[i * n + j];
                }
            }
            return (2 * s + t) / norm;
        }
        // Weighting each pair with d_i d_j cancels the 1/(d_i d_j) decay of a monopole; dividing
        // by the squared mean distance mu brings the result back to the level at the array. A unit
        // monopole thus gives n / mu^2 at its own position with AUTO.
        const double mu = point.distanceSum / static_cast<double>(n);
        for (std::size_t i = 0; i < n; ++i) {
            if (m_auto)
                t += d[i] * d[i] * re[i * n + i];
            for (std::size_t j = i + 1; j < n; ++j) {
                const double phase = m_k * (d[j] - d[i]);
                s += d[i] * d[j] * (std::cos(phase) * re[i * n + j] - std::sin(phase) * im[i * n + j]);
            }
        }
        return (2 * s + t) / (mu * mu * norm);
    }

    // Places a scratch point in the grid plane, with the position type and distance w of the grid;
    // u and v need not fall on grid points.
    void Place(NumacWorkspace& point, double u, double v) const
    {
        point.SetGridPoint(m_grid.type, u, v, m_grid.w, m_planeWave, m_mics);
    }

    // Adds the model of a unit source at (u, v) to the scratch matrix.
    void AddModel(double u, double v)
    {
        Place(m_sourcePoint, u, v);
        AddNumacSource(m_sourcePoint.focus, m_k, 1.0, m_planeWave, m_modelRe.data(), m_modelIm.data());
    }
    void ClearModel()
    {
        std::fill(m_modelRe.begin(), m_modelRe.end(), 0.0);
        std::fill(m_modelIm.begin(), m_modelIm.end(), 0.0);
    }
    // Moves m_sourcePoint, so a focus vector placed there earlier is gone after this call.
    double ModelValueAt(double u, double v)
    {
        Place(m_sourcePoint, u, v);
        return MapValue(m_modelRe.data(), m_modelIm.data(), m_sourcePoint);
    }

    // False only when RES could not take an entry.
    bool ApproximateI2(double* ya)
    {
        std::fill(ya, ya + m_points.size(), 0.0);
        for (int iteration = 0; iteration < m_qni; ++iteration) {
            SFoundSource found[2];
            int peak = 0;
            double scale = 0;
            const int count = FindSource(found, peak, scale);
            if (count == 0)
                break;
            if (!AppendResults(found, count, peak))
                return false;
            for (std::size_t p = 0; p < m_points.size(); ++p) {
                // The map is linear in the matrix, so the unit model is mapped once and scaled
                // here instead of scaling the matrix.
                const double e = scale * MapValue(m_modelRe.data(), m_modelIm.data(), m_points[p]);
                m_map[p] -= e;
                ya[p] += e;
            }
        }
        return true;
    }

    // Appends one entry per source under the table's lock. Entries of earlier rounds and steps are
    // left in place, so the table grows while the atom runs.
    bool AppendResults(const SFoundSource* found, int count, int peak)
    {
        CShellTableLock lock(*m_result);
        int first = -1;
        if (!m_result->AppendEntries(&first, count) || first < 0)
            return false;
        // Undoes index = r * Nu + c: with Nu = 10, peak 23 is row 2, column 3. Two sources from
        // one peak share these first three fields.
        const int r = peak / Nu();
        const int c = peak % Nu();
        for (int s = 0; s < count; ++s) {
            const double values[kResultFields] = { static_cast<double>(peak), m_grid.U(c), m_grid.V(r),
                found[s].amplitude, found[s].u, found[s].v };
            for (int f = 0; f < kResultFields; ++f)
                if (!m_result->SetNumber(first + s, f, values[f]))
                    return false;
        }
        return true;
    }

    // One iteration: 0, 1 or 2 sources, the peak's grid index and the scale of the model, which
    // is left in the scratch matrix.
    int FindSource(SFoundSource* found, int& peak, double& scale)
    {
        peak = -1;
        // Starting at zero means that a residual map without a positive value yields no peak and
        // ends the approximation.
        double top = 0;
        for (std::size_t p = 0; p < m_map.size(); ++p) {
            if (m_map[p] > top) {
                top = m_map[p];
                peak = static_cast<int>(p);
            }
        }
        if (peak < 0)
            return 0;
        const int r = peak / Nu();
        const int c = peak % Nu();
        // q starts at the required ratio and can only be lowered by the eight walks. Falling below
        // 1.1 means a valley lies too close under the peak for it to count as a separate source.
        double q = m_qcut;
        static constexpr int kDirections[8][2]
            = { { 1, 0 }, { 1, 1 }, { 0, 1 }, { -1, 1 }, { -1, 0 }, { -1, -1 }, { 0, -1 }, { 1, -1 } };
        for (const auto& direction : kDirections)
            ValleyRatio(c, r, direction[0], direction[1], top, q);
        if (q < 1.1)
            return 0;
        const double u = m_grid.U(c);
        const double v = m_grid.V(r);
        double uc = 0, vc = 0, du = 0, dv = 0, e = 0;
        bool located = false;
        if (m_qmode == 1)
            located = ContourEllipse(u, v, top / q, uc, vc, du, dv, e);
        if (!located) {
            // ContourEllipse may fail after it has already set e to 0.5 or more. Without this
            // reset the centroid would be treated as a pair of sources with stale offsets.
            e = 0;
            if (!ContourCentroid(u, v, top / 1.1, uc, vc))
                return 0;
        }
        Place(m_probe, uc, vc);
        // The strength is taken from the input matrix at the located centre, not from the residual
        // map at the grid maximum.
        const double d0 = MapValue(m_re, m_im, m_probe);
        int count = 1;
        ClearModel();
        if (e < 0.5) {
            found[0] = { 1, uc, vc, 0 };
            AddModel(uc, vc);
            found[0].own = MapValue(m_modelRe.data(), m_modelIm.data(), m_sourcePoint);
            // Chosen so that the scaled model reproduces d0 at the centre: d0 = 6 and an own value
            // of 1.5 give 4.
            scale = d0 / found[0].own;
        } else {
            count = 2;
            found[0] = { 1, uc + du, vc + dv, 0 };
            found[1] = { 1, uc - du, vc - dv, 0 };
            // Each source is modelled alone first, so that its own value holds no share of the
            // other one.
            for (int s = 0; s < 2; ++s) {
                ClearModel();
                AddModel(found[s].u, found[s].v);
                found[s].own = MapValue(m_modelRe.data(), m_modelIm.data(), m_sourcePoint);
            }
            // The loop left only the second source in the matrix. The caller maps this matrix to
            // update the residual, so both have to be added again.
            ClearModel();
            AddModel(found[0].u, found[0].v);
            AddModel(found[1].u, found[1].v);
            scale = d0 / ModelValueAt(uc, vc);
        }
        const double n = static_cast<double>(m_mics.size());
        for (int s = 0; s < count; ++s) {
            double k = 1;
            if (!m_planeWave) {
                Place(m_sourcePoint, found[s].u, found[s].v);
                k = m_sourcePoint.distanceSum / n;
            }
            // Reverses the norm and distance factor of MapValue. With AUTO, 4 microphones and mean
            // distance 2, a unit monopole has own = 4/4 = 1 and m = 4/4 = 1, so a scale of 9 gives
            // amplitude 3.
            const double m = m_auto ? k * k / n : k * k / std::sqrt((n - 1) * n);
            found[s].amplitude = std::sqrt(scale * found[s].own * m);
        }
        return count;
    }

    // Lowers q when a valley separates the peak from another one in direction (dc, dr).
    void ValleyRatio(int c, int r, int dc, int dr, double top, double& q) const
    {
        int cc = c + dc;
        int rr = r + dr;
        if (cc < 2)
            return;
        // Keeps cc and rr in 2 .. N - 3, because the valley test looks two points ahead; the
        // separate cc < 2 tests guard the low column side.
        while (cc < Nu() - 2 && rr > 1 && rr < Nv() - 2) {
            const double x = At(cc, rr);
            // The map has already dropped by the ratio q here, so this direction needs no lower q.
            if (x < top / q)
                return;
            if (x < At(cc + dc, rr + dr) && x < At(cc + 2 * dc, rr + 2 * dr)) {
                // The previous point passed the test above or is the peak itself, so q cannot
                // rise. A valley right beside the peak gives q = 1, which FindSource rejects.
                q = top / At(cc - dc, rr - dr);
                return;
            }
            cc += dc;
            rr += dr;
            if (cc < 2)
                return;
        }
    }

    // Where the input map falls to level along angle theta from (u, v); false when the search
    // does not settle within its bounds (the shell is told).
    bool ContourPoint(double theta, double u, double v, double level, double& pu, double& pv)
    {
        // h is the distance from (u, v) and m its signed step. Starting with 1 and 1, a level
        // crossed between 2 and 3 gives h = 1, 2, 3, 2.5, 2, 2.25 and so on.
        double h = std::min(m_grid.du, m_grid.dv);
        double m = h;
        int halvings = 0;
        for (int step = 0; step < kMaxContourSteps; ++step) {
            pu = u + h * std::cos(theta);
            pv = v + h * std::sin(theta);
            Place(m_probe, pu, pv);
            // q below 1 means the map is still above the level and h must grow; from 1 on it must
            // shrink. The search accepts a relative error below 1e-4.
            const double q = level / MapValue(m_re, m_im, m_probe);
            if (std::fabs(1 - q) < 1e-4)
                return true;
            // Only a step that points the wrong way is turned and halved; a step in the right
            // direction keeps its length, so a distant contour is still reached.
            if ((q < 1 && m < 0) || (q >= 1 && m > 0)) {
                m = -m / 2;
                if (++halvings > kMaxHalvings)
                    break;
            }
            h += m;
        }
        if (CSPUnit* unit = GetOwner())
            unit->PostText(
                L"MACSMTEST: the contour search around a map maximum did not settle; the approximation ends");
        return false;
    }

    // Averages eight contour points 45 degrees apart; one that does not settle fails the whole
    // centroid.
    bool ContourCentroid(double u, double v, double level, double& uc, double& vc)
    {
        uc = vc = 0;
        for (int i = 0; i < 8; ++i) {
            double pu = 0, pv = 0;
            if (!ContourPoint(kTwoPi * i / 8, u, v, level, pu, pv))
                return false;
            uc += pu / 8;
            vc += pv / 8;
        }
        return true;
    }

    // Fits an ellipse to 32 contour points: e below 0.5 is one source (no offset), else two
    // at the foci (offset du, dv from the centre).
    bool ContourEllipse(
        double u, double v, double level, double& uc, double& vc, double& du, double& dv, double& e)
    {
        constexpr int n = 32;
        double pu[n], pv[n], rho[n];
        uc = vc = 0;
        for (int i = 0; i < n; ++i) {
            if (!ContourPoint(kTwoPi * i / n, u, v, level, pu[i], pv[i]))
                return false;
            uc += pu[i] / n;
            vc += pv[i] / n;
        }
        int imax = 0, imin = 0;
        for (int i = 0; i < n; ++i) {
            // Squared distances from the centroid, so the interpolated extremes below are squared
            // semi-axes and need a square root.
            rho[i] = (pu[i] - uc) * (pu[i] - uc) + (pv[i] - vc) * (pv[i] - vc);
            if (rho[i] > rho[imax])
                imax = i;
            if (rho[i] < rho[imin])
                imin = i;
        }
        const SPeak a1 = InterpolateCircular(rho, n, imax);
        const SPeak b1 = InterpolateCircular(rho, n, imin);
        const int f = (imin + 16) % n;
        const int eIndex = (imax + 16) % n;
        int fBest = f, eBest = eIndex;
        // Looks for the opposite end of each axis within 8 entries, or 90 degrees, of the exact
        // opposite. With imax = 3, eIndex is 19 and entries 11 to 27 are searched; the modulo
        // operations wrap both windows.
        for (int i = f - 8; i <= f + 8; ++i) {
            const int fi = (i + n) % n;
            const int ei = ((i + eIndex - f) % n + n) % n;
            if (rho[fi] < rho[fBest])
                fBest = fi;
            if (rho[ei] > rho[eBest])
                eBest = ei;
        }
        const SPeak a2 = InterpolateCircular(rho, n, eBest);
        const SPeak b2 = InterpolateCircular(rho, n, fBest);
        // The two halves of an axis may differ by a factor of 2 at most. A NaN from a bad root
        // fails both comparisons and is refused as well.
        const auto inRange = [](double x) { return x >= 0.5 && x <= 2; };
        if (!inRange(std::sqrt(a1.value / a2.value)) || !inRange(std::sqrt(b1.value / b2.value)))
            return false;
        const double a = (std::sqrt(a1.value) + std::sqrt(a2.value)) / 2;
        const double b = (std::sqrt(b1.value) + std::sqrt(b2.value)) / 2;
        // Semi-axes 5 and 3 give e = 4/5 = 0.8 and foci e * a = 4 from the centre. The limit of
        // 0.5 corresponds to b/a of about 0.87.
        e = std::sqrt(std::fabs(a * a - b * b)) / std::max(a, b);
        du = dv = 0;
        if (e < 0.5)
            return true;
        // Two sources are accepted only when the ends of each axis lie opposite each other to
        // within 45 degrees; otherwise FindSource falls back to the centroid.
        if (b > a || std::fabs(std::fabs(a1.angle - a2.angle) - kPi) > kPi / 4
            || std::fabs(std::fabs(b1.angle - b2.angle) - kPi) > kPi / 4)
            return false;
        const double theta
            = ((b1.angle - kPi / 2) + (a2.angle - kPi + a1.angle) + (b2.angle - 3 * kPi / 2)) / 4;
        du = std::cos(theta) * e * a;
        dv = std::sin(theta) * e * a;
        return true;
    }

    double m_k = 0;
    bool m_auto = false;
    bool m_planeWave = false;
    // Zero without a usable RES, which keeps Step from touching m_result.
    int m_qni = 0;
    int m_qmode = 4;
    double m_qcut = 2;
    CShellTable* m_result = nullptr; // a share is held (LookUpTable)
    std::vector<NumacWorkspace> m_mics;
    SNumacGrid m_grid;
    std::vector<NumacWorkspace> m_points;
    std::vector<double> m_map; // the current (residual) map
    std::vector<double> m_modelRe, m_modelIm; // nM^2: the model of the found sources
    NumacWorkspace m_probe; // focus vectors sized in Prepare: placing allocates nothing
    NumacWorkspace m_sourcePoint;
    const double* m_re = nullptr; // this step's matrix
    const double* m_im = nullptr;
};

// The defaults in this help text repeat the literals in SecondPass (C 343, QNI 4, QMODE 4, QCUT
// 2), and its port order repeats kTestInputs; change them together.
constexpr SAtomClass kNumacSourceClasses[] = {
    { L"NUMAC_", L"MACSMTEST", &MakePrototype<CSPAtomNUMAC_MACSMTEST>,
        L"The source map of one cross-spectral matrix over a grid and its approximation by sources.",
        { L"MACSMTEST XR XI F MIC SRC C AUTO QNI QTYPE QMODE QCUT RES",
            L"XR: the real parts of one cross-spectral matrix of n microphones, read each step; n*n values "
            L"in one column\n"
            L"XI: the imaginary parts, shaped as XR\n"
            L"F[Hz]: the frequency of the matrix, above 0\n"
            L"MIC: the name of a TABLE item with one entry per microphone, at least 2, fields 0 to 4 "
            L"numeric: x, y, z, the channel and the weight\n"
            L"SRC: the name of a TABLE item of ten entries, field 0: the position type (0 Cartesian, 1 "
            L"tangents of angles in degrees, 2 sines of angles in degrees), j0, j1, u0, du, i0, i1, v0, dv "
            L"and the distance w of the grid plane; the points have u = j du + u0 for j from j0 to j1 and v "
            L"= i dv + v0 for i from i0 to i1, u fastest\n"
            L"C[m/s]=343: the speed of sound, above 0; lengths are in its unit\n"
            L"AUTO=No: whether the map takes the diagonal (the auto-spectra) in {No: the pairs only; Yes: "
            L"with the diagonal}\n"
            L"QNI=4: the most sources found one after the other each step, 0 or more; read only with RES\n"
            L"QTYPE=No: the kind of source {No: point sources (monopoles); Yes: plane waves}\n"
            L"QMODE=4: how a source is placed, read only with RES {1: the centre of an ellipse fitted to the "
            L"contour around the peak, which may split it into two sources; any other number: the centroid "
            L"of the contour}\n"
            L"QCUT=2: the least ratio of a peak to the valleys around it that counts as a source, 1.1 or "
            L"more; read only with RES\n"
            L"RES: the name of a TABLE item with at least 6 numeric fields that takes one entry per source "
            L"found: the grid index, u and v of the map maximum, the amplitude, u and v of the source; "
            L"anything else finds no sources\n"
            L"Y: the map value of every grid point; a vector of one value per point\n"
            L"YA: the sum of the modelled maps of the sources found this step, taken off the map before the "
            L"next search; a vector of one value per point (zeros without RES)",
            L"101: C or F not above 0, AUTO or QTYPE not a yes/no value, QNI negative, QMODE not a "
            L"number, QCUT below 1.1, MIC or SRC not a TABLE item of that form or with bad grid values, "
            L"or XR or XI not n*n values in one column" } },
};

} // namespace

std::span<const SAtomClass> NumacSourceAtoms()
{
    // The span refers to a constant array with static storage, so it stays valid after the return.
    return kNumacSourceClasses;
}

} // namespace qor
