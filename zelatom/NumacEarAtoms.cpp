// Two stand-alone atoms of the numerical-acoustics family:
//
//   CALIBS  X, DF, FC, BW, N -> A, E, AC, IB, IE, N
//           the amplitude of the strongest bin of a band around FC and the band's share of
//           the energy, one value per frame of a calibration tone (frames 3 .. N-2 of a run)
//   HRTFR1  A, P, POS, SR, DF, HL, HR, D, C, TYPE -> AL, PL, HL, AR, PR, HR
//           a spectrum rendered for both ears from the nearest measured transfer function of
//           each ear's table, with the gain and delay of the ear's distance from the source
//
// IB and IE of CALIBS carry the band's first and last bin; AC is left empty.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "runtime/spu/SPData.h"
#include "zelatom/AtomPrototypes.h"
#include "zelatom/NumacGeometry.h"

namespace qor {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kDegree = std::numbers::pi / 180;

// ---- CALIBS --------------------------------------------------------------------------------

constexpr const wchar_t* kCalibsInputs[] = { L"X", L"DF", L"FC", L"BW", L"N", nullptr };
// The order fixes the 1-based output numbers used in SecondPass: IB is output 4 and IE is output
// 5, so inserting a name shifts those after it. Step reaches A and E through a 0-based span, as
// out[0] and out[1].
constexpr const wchar_t* kCalibsOutputs[] = { L"A", L"E", L"AC", L"IB", L"IE", L"N", nullptr };

// Set-up turns FC, BW and DF into a fixed range of bins; after that Step reads only X and its own
// frame counter, so changes to the other inputs during a run have no effect.
class CSPAtomNUMAC_CALIBS final : public CSPAtomNUMAC {
public:
    static constexpr SAtomPorts kPorts { kCalibsInputs, kCalibsOutputs };

    // Settles everything Step indexes with: the length of X, the band and the frame count. The
    // outputs are made after all input checks, so a rejected input creates none of them here.
    bool SecondPass() override
    {
        const CSPData* x = InputData(1);
        if (!x || x->GetType() != SPDATA_VECTOR)
            return Fail(L"input is not a vector", 701);
        m_len = x->GetLength();
        double df = 0, fc = 0, bw = 0;
        if (!GetInput(2)->GetNumber(df))
            return Fail(L"DF is not a number", 704);
        if (!GetInput(3)->GetNumber(fc))
            return Fail(L"FC is not a number", 706);
        if (!GetInput(4)->GetNumber(bw))
            return Fail(L"BW is not a number", 708);
        if (!GetInput(5)->GetInt(m_frames))
            return Fail(L"N is not a number", 710);
        // The negated form also refuses NaN, which a test such as df <= 0 would let through. At
        // the minimum of 6 frames the vectors still hold 6 - 4 = 2 values.
        if (!(df > 0 && fc > 0 && bw > 0) || m_frames < 6)
            return Fail(L"bad DF, FC, BW, and/or no. of frames", 713);
        // One extra bin is taken on either side of the band. With FC 1000, BW 100 and DF 10 the
        // edges 950 and 1050 fall on bins 95 and 105, so the band runs from 94 to 106, 13 bins in
        // all.
        const double first = std::trunc((fc - bw * 0.5) / df) - 1;
        const double last = std::trunc((fc + bw * 0.5) / df) + 1;
        // The limits are compared as doubles, before the casts below, so a huge or NaN quotient is
        // refused here and never converted to int. Passing also guarantees that Step can read
        // x[m_first] to x[m_last].
        if (!(first >= 0) || !(last < m_len) || last - first + 1 < 5)
            return Fail(L"calculated a bad number of pins - check FC, BW, and DF", 718);
        m_first = static_cast<int>(first);
        m_last = static_cast<int>(last);
        if (!MakeVectorOutput(1, m_frames - 4) || !MakeVectorOutput(2, m_frames - 4)
            || !MakeNumberOutput(4, m_first) || !MakeNumberOutput(5, m_last)
            || !MakeNumberOutput(6, m_frames))
            return Fail(L"failed to create outputs (short on storage?)", 722);
        // Starting at -2 makes the third step write index 0. The counter doubles as the output
        // index, so the two skipped frames need no separate flag.
        m_frame = -2;
        return true;
    }

    EStep Step(InputSpan in, OutputSpan out) override
    {
        const double* x = StepVector(in[0], m_len);
        // The band was checked against m_len at set-up, so a frame of another length is refused
        // rather than read with stale limits.
        if (!x || in[0]->GetLength() != m_len)
            return AbortShape(1);
        // With N = 10 the indices 0 to 5 are written, in steps 3 to 8. Steps before and after that
        // range still check the shape of X but write nothing.
        if (m_frame >= 0 && m_frame < m_frames - 4) {
            double total = 0;
            // The total covers the whole frame, band included, so for non-negative powers the
            // share lies between 0 and 1.
            for (int i = 0; i < m_len; ++i)
                total += x[i];
            double top = x[m_first];
            double band = 0;
            for (int i = m_first; i <= m_last; ++i) {
                band += x[i];
                if (x[i] > top)
                    top = x[i];
            }
            // X holds powers, so the root turns the peak into an amplitude: a top of 4 gives 2. A
            // band without positive power gives 0 instead of the root of a negative number.
            out[0]->GetVector(0)[m_frame] = top > 0 ? std::sqrt(top) : 0;
            // A silent frame has a total of 0; the test avoids the division and stores 0.
            out[1]->GetVector(0)[m_frame] = total > 0 && band > 0 ? band / total : 0;
        }
        ++m_frame;
        return EStep::Done;
    }

private:
    int m_len = 0;
    int m_frames = 0;
    int m_first = 0, m_last = 0;
    // Index of the next output value, negative during the skipped frames. It keeps counting after
    // the last stored frame for as long as steps arrive.
    long long m_frame = -2;
};

// ---- HRTFR1 --------------------------------------------------------------------------------

constexpr const wchar_t* kHrtfInputs[]
    = { L"A", L"P", L"POS", L"SR", L"DF", L"HL", L"HR", L"D", L"C", L"TYPE", nullptr };
// CombineEar relies on each ear's three outputs lying next to each other: the left ear starts at
// index 0 and the right ear at index 3.
constexpr const wchar_t* kHrtfOutputs[] = { L"AL", L"PL", L"HL", L"AR", L"PR", L"HR", nullptr };

// Numbers the inputs from 1 in the order of kHrtfInputs, so both must change together. Step
// subtracts 1 because its span counts from 0.
enum EHrtfPort { IN_A = 1, IN_P, IN_POS, IN_SR, IN_DF, IN_HL, IN_HR, IN_D, IN_C, IN_TYPE };

// For each ear in turn, Step runs PickDirection, ApplyDistance and CombineEar. The first
// overwrites the work vectors, the second modifies them in place and the third reads them, so the
// order within an ear cannot change.
class CSPAtomNUMAC_HRTFR1 final : public CSPAtomNUMAC {
public:
    static constexpr SAtomPorts kPorts { kHrtfInputs, kHrtfOutputs };

    // Both passes shape the spectrum outputs once A is a vector; the second checks the rest.
    bool FirstPass() override { return ShapeOutputs(); }

    // The order matters: ShapeOutputs supplies m_n, which gives the bin spacing that DF is checked
    // against, and TYPE has to be known before a table's columns can be counted.
    bool SecondPass() override
    {
        if (!ShapeOutputs())
            return false;
        const CSPData* a = InputData(IN_A);
        // m_n stays 0 if A was never a vector, and it keeps the length the outputs were made with,
        // so this also catches an A whose length no longer matches them. Two bins are needed
        // because the next spacing divides by m_n - 1.
        if (!a || a->GetType() != SPDATA_VECTOR || a->GetLength() != m_n || m_n < 2)
            return Fail(L"first input (A) is not a vector of at least two values", 804);
        const CSPData* pos = InputData(IN_POS);
        if (!pos || pos->GetType() != SPDATA_VECTOR || pos->GetLength() < 4)
            return Fail(L"third input (POS) is not a vector, or its length is lower than four", 807);
        if (!GetInput(IN_SR)->GetNumber(m_sr) || !(m_sr >= 8000))
            return Fail(L"bad fourth input (SR), must be a number not lower than 8000", 810);
        // The bins span 0 to SR/2 inclusive, hence n - 1 intervals: SR 48000 with 513 bins gives
        // 46.875 Hz.
        m_dfspe = m_sr * 0.5 / (m_n - 1);
        // DF may not be finer than the bin spacing, so neighbouring bins lie at most one table
        // value apart in PickDirection.
        if (!GetInput(IN_DF)->GetNumber(m_df) || !(m_df >= m_dfspe && m_df <= m_sr / 10))
            return Fail(L"bad fifth input (DF), or invalid combination with dfspe and srate", 813);
        if (!GetInput(IN_D)->GetNumberParam(m_d, 0.1) || !(m_d > 0))
            return Fail(L"bad eighth input (R)", 815);
        if (!GetInput(IN_C)->GetNumberParam(m_c, 343) || !(m_c > 0))
            return Fail(L"bad ninth input (C)", 817);
        int type = 0;
        if (!GetInput(IN_TYPE)->GetBoolParam(type, 0))
            return Fail(L"bad tenth input (TYPE)", 819);
        // Must be set before the TableShape calls below, which divide the column count by 2 when
        // it is true.
        m_phases = type != 0;
        const CSPData* hl = InputData(IN_HL);
        const CSPData* hr = InputData(IN_HR);
        // Only an array counts as a table; an input of another type is treated as absent and the
        // other ear's table takes over.
        m_hasLeft = hl && hl->GetType() == SPDATA_ARRAY;
        m_hasRight = hr && hr->GetType() == SPDATA_ARRAY;
        if (m_hasLeft && !TableShape(hl, m_rows, m_columns))
            return Fail(L"bad input HL", 825);
        // The right table sets the shape only when there is no left one; otherwise it is compared
        // with the left table's shape further down.
        if (m_hasRight && !m_hasLeft && !TableShape(hr, m_rows, m_columns))
            return Fail(L"bad input HR", 827);
        if (!m_hasLeft && !m_hasRight)
            return Fail(L"bad input HL and/or HR (one of them is NULL)", 829);
        int rows = 0, columns = 0;
        if (m_hasLeft && m_hasRight
            && (!NumacShape(hr, rows, columns) || rows != m_rows || columns != m_columns))
            return Fail(L"bad layout in input HL and/or HR", 832);
        // The two angle columns are not values. A table of 66 columns holds 64 magnitudes, or 32
        // pairs when phases are present.
        m_values = (m_columns - 2) / (m_phases ? 2 : 1);
        m_magnitude.assign(static_cast<std::size_t>(m_n), 0.0);
        m_phase.assign(static_cast<std::size_t>(m_n), 0.0);
        return true;
    }

    EStep Step(InputSpan in, OutputSpan) override
    {
        const double* a = StepVector(in[IN_A - 1], m_n);
        if (!a || in[IN_A - 1]->GetLength() != m_n)
            return AbortShape(IN_A);
        const double* p = StepVector(in[IN_P - 1], m_n);
        if (!p || in[IN_P - 1]->GetLength() != m_n)
            return AbortShape(IN_P);
        // No exact length test as for A and P, because a longer POS is allowed and only its first
        // four values are used.
        const double* pos = StepVector(in[IN_POS - 1], 4);
        if (!pos)
            return AbortShape(IN_POS);
        const CSPData* hl = m_hasLeft ? StepMatrix(IN_HL, m_rows, m_columns) : nullptr;
        if (m_hasLeft && !hl)
            return AbortShape(IN_HL);
        const CSPData* hr = m_hasRight ? StepMatrix(IN_HR, m_rows, m_columns) : nullptr;
        if (m_hasRight && !hr)
            return AbortShape(IN_HR);
        const double rho = pos[0], elevation = pos[1], azimuth = pos[2], gain = pos[3];
        // When the left table is missing, the right one is searched at the opposite azimuth: a
        // source at 30 degrees is looked up at -30, which assumes a symmetrical head.
        PickDirection(hl ? hl : hr, elevation, hl ? azimuth : -azimuth);
        // The distance step takes the true azimuth even when the lookup was mirrored, since the
        // ear's position is already expressed by the sign of m_d.
        ApplyDistance(rho, elevation, azimuth, gain, m_d);
        CombineEar(a, p, 0);
        PickDirection(hr ? hr : hl, elevation, hr ? azimuth : -azimuth);
        ApplyDistance(rho, elevation, azimuth, gain, -m_d);
        CombineEar(a, p, 3);
        return EStep::Done;
    }

private:
    // The six spectrum outputs as long as A, made once A is a vector.
    bool ShapeOutputs()
    {
        const CSPData* al = GetOutput(1)->WaitForConsumers();
        const CSPData* a = InputData(IN_A);
        // Outputs made in an earlier pass are kept and m_n is left as it was. An A that is not yet
        // a vector is no error here; SecondPass refuses it.
        if (al->GetType() == SPDATA_VECTOR || !a || a->GetType() != SPDATA_VECTOR)
            return true;
        m_n = a->GetLength();
        const CSPData* p = InputData(IN_P);
        if (!p || p->GetType() != SPDATA_VECTOR || p->GetLength() != m_n)
            return FailFmt(L"input P is not a vector of length %d", m_n);
        for (int i = 1; i <= 6; ++i)
            if (!MakeVectorOutput(i, m_n))
                return Fail(L"cannot create spectrum outputs (shortage on memory?)", 801);
        return true;
    }

    bool TableShape(const CSPData* table, int& rows, int& columns) const
    {
        // Interpolation needs at least three values after the angles: 5 columns of magnitudes, or
        // 8 columns with phases.
        return NumacShape(table, rows, columns) && (columns - 2) / (m_phases ? 2 : 1) >= 3;
    }

    // The row nearest to (elevation, azimuth), resampled to the spectrum's bins.
    void PickDirection(const CSPData* table, double elevation, double azimuth)
    {
        const double* az = NumacColumn(table, 0);
        const double* el = NumacColumn(table, 1);
        int best = 0;
        double bestDistance = 0;
        for (int i = 0; i < m_rows; ++i) {
            double a = az[i];
            double b = azimuth;
            if (a < 0 && b > 0)
                a += 360;
            else if (a > 0 && b < 0)
                b += 360;
            // Reduces the azimuth difference to the shorter way round the circle: -170 against 170
            // becomes 190 against 170, so 20, and a difference of 340 folds to 20.
            double g = std::fmod(std::fabs(a - b), 360);
            if (g > 180)
                g = 360 - g;
            const double h = std::fabs(el[i] - elevation);
            // Squared degrees are enough for ranking, so no root is taken. Both angles weigh the
            // same, whatever the elevation.
            const double distance = g * g + h * h;
            // The strict comparison keeps the first of several equally near rows.
            if (i == 0 || distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        const int stride = m_phases ? 2 : 1;
        // Magnitudes sit in columns 2, 3, 4 without phases and in 2, 4, 6 with them, each phase
        // directly after its magnitude.
        const auto value = [&](int j) { return NumacColumn(table, 2 + stride * j)[best]; };
        const auto phase = [&](int j) { return m_phases ? NumacColumn(table, 3 + stride * j)[best] : 0.0; };
        for (int k = 0; k < m_n; ++k) {
            // The table starts at DF, not at 0 Hz, hence the -1. With bins of 46.875 Hz and DF
            // 187.5, bin 4 lands on value 0 and bin 6 at 0.5, halfway between values 0 and 1.
            const double position = k * m_dfspe / m_df - 1; // in values: value j sits at j
            double mag = 0, ph = 0;
            // Below the first and above the last table frequency the end value is held, not
            // extrapolated.
            if (position <= 0) {
                mag = value(0);
                ph = phase(0);
            } else if (position >= m_values - 1) {
                mag = value(m_values - 1);
                ph = phase(m_values - 1);
            } else {
                // The position is below m_values - 1 here, so j + 1 is still a valid value.
                const int j = static_cast<int>(std::floor(position));
                const double r = position - j;
                mag = (1 - r) * value(j) + r * value(j + 1);
                ph = (1 - r) * phase(j) + r * phase(j + 1);
            }
            m_magnitude[static_cast<std::size_t>(k)] = mag;
            m_phase[static_cast<std::size_t>(k)] = ph;
        }
    }

    // Scales and rotates the spectrum left by PickDirection; ear is the signed offset added on the
    // y axis, positive for the left ear and negative for the right.
    void ApplyDistance(double rho, double elevation, double azimuth, double gain, double ear)
    {
        const double e = elevation * kDegree;
        const double a = azimuth * kDegree;
        // At azimuth 90 and elevation 0, a source at distance 1 with D = 0.1 is 1.1 from the left
        // ear and 0.9 from the right, so positive azimuths lie on the right.
        const double y = std::cos(e) * rho * std::sin(a) + ear;
        const double x = std::cos(e) * rho * std::cos(a);
        const double z = std::sin(e) * rho;
        const double o = std::sqrt(x * x + y * y + z * z);
        // The gain falls with 1/distance but is held at twice the gain within 0.5, which limits
        // the boost close to the ear; both branches agree at exactly 0.5.
        const double g = o > 0.5 ? gain / o : 2 * gain;
        // Phase step per bin for the path relative to the head's centre. An extra 0.1 at C = 343
        // and 46.875 Hz spacing gives about 0.086 rad, and bin k gets k times that.
        const double delta = (o - rho) / m_c * kTwoPi * m_dfspe;
        for (int k = 0; k < m_n; ++k) {
            m_magnitude[static_cast<std::size_t>(k)] *= g;
            m_phase[static_cast<std::size_t>(k)] += k * delta;
        }
    }

    // Outputs first .. first + 2: amplitude, phase and level of one ear.
    void CombineEar(const double* a, const double* p, int first)
    {
        double* amplitude = m_ppOutputValues[first]->GetVector(0);
        double* phase = m_ppOutputValues[first + 1]->GetVector(0);
        double* level = m_ppOutputValues[first + 2]->GetVector(0);
        for (int k = 0; k < m_n; ++k) {
            const std::size_t i = static_cast<std::size_t>(k);
            amplitude[i] = a[k] * m_magnitude[i];
            // fmod keeps the sign of its argument, so the result lies between -2 pi and 2 pi and
            // may be negative.
            phase[i] = std::fmod(p[k] + m_phase[i], kTwoPi);
            // The level describes the transfer function with distance and gain applied, not the
            // rendered spectrum: A does not enter, and a magnitude of 0.1 gives -20 dB.
            level[i] = 20 * std::log10(m_magnitude[i]);
        }
    }

    int m_n = 0;
    double m_sr = 0, m_dfspe = 0, m_df = 0, m_d = 0.1, m_c = 343;
    bool m_phases = false, m_hasLeft = false, m_hasRight = false;
    // Shape shared by both tables and the number of values per direction; Step refuses a table
    // that no longer matches it.
    int m_rows = 0, m_columns = 0, m_values = 0;
    std::vector<double> m_magnitude, m_phase; // the work matrix
};

// The help texts repeat limits and defaults enforced in the SecondPass methods, such as 8000 for
// SR and 0.1 for D, so a changed check needs its text changed too.
constexpr SAtomClass kNumacEarClasses[] = {
    { L"NUMAC_", L"CALIBS", &MakePrototype<CSPAtomNUMAC_CALIBS>,
        L"The amplitude and energy share of a calibration tone, frame by frame.",
        { L"CALIBS X DF FC BW N",
            L"X: the power spectrum of a frame, read each step; a vector whose length stays as at set-up\n"
            L"DF[Hz]: the bin spacing of X, above 0\n"
            L"FC[Hz]: the centre of the band of the tone, above 0\n"
            L"BW[Hz]: the width of the band, above 0; the band takes bins trunc((FC - BW/2)/DF) - 1 to "
            L"trunc((FC + BW/2)/DF) + 1, at least 5, all inside X\n"
            L"N: as an input, the number of frames of the run, 6 or more; as an output, that number\n"
            L"A: the square root of the largest power in the band, one value per frame for steps 3 to N-2 "
            L"(from 1) of the run; a vector of N-4\n"
            L"E: the power in the band divided by the power of the whole frame, for the same frames; a "
            L"vector of N-4\n"
            L"AC: left empty\n"
            L"IB[bins]: the first bin of the band, counted from 0; a number\n"
            L"IE[bins]: the last bin of the band; a number",
            L"101: X not a vector, DF, FC, BW or N not a number, DF, FC or BW not above 0, N below 6, "
            L"or the band outside X or narrower than 5 bins" } },
    { L"NUMAC_", L"HRTFR1", &MakePrototype<CSPAtomNUMAC_HRTFR1>,
        L"A spectrum rendered for both ears from the nearest measured head-related transfer function.",
        { L"HRTFR1 A P POS SR DF HL HR D C TYPE",
            L"A: the magnitude spectrum of the source, read each step; a vector of n bins from 0 to SR/2, n "
            L"2 or more\n"
            L"P[rad]: the phase spectrum of the source, read each step; a vector of n\n"
            L"POS: the source, read each step; a vector of at least 4: the distance (in the unit of C), the "
            L"elevation and the azimuth in degrees, and the gain\n"
            L"SR[Hz]: the sampling rate, 8000 or more\n"
            L"DF[Hz]: the frequency spacing of the table values, from the bin spacing SR/2/(n-1) to SR/10; "
            L"value j (from 0) stands for frequency (j+1) DF\n"
            L"HL: as an input, the left ear's table, read each step: an array of one row per measured "
            L"direction, column 0 the azimuth and column 1 the elevation in degrees, then at least 3 "
            L"magnitudes (or with TYPE magnitude and phase pairs); without it the right table serves with "
            L"the azimuth mirrored; as an output, the level of the left ear's transfer function in dB, a "
            L"vector of n\n"
            L"HR: as an input, the right ear's table, shaped as HL (one of the two may be left empty); as an "
            L"output, the level of the right ear's transfer function in dB, a vector of n\n"
            L"D=0.1: the distance of each ear from the centre of the head, above 0, in the unit of C\n"
            L"C[m/s]=343: the speed of sound, above 0\n"
            L"TYPE=No: what the tables hold after the two angles {No: magnitudes; Yes: magnitude and phase "
            L"pairs}\n"
            L"AL: A times the left transfer function (the nearest direction, interpolated to the bins, with "
            L"the gain over the ear's distance); a vector of n\n"
            L"PL[rad]: P plus the left transfer phase and the delay of the ear's distance, modulo 2 pi; a "
            L"vector of n\n"
            L"AR: as AL for the right ear\n"
            L"PR[rad]: as PL for the right ear",
            L"101: A or P not vectors of the same length of at least 2, POS not a vector of at least 4, "
            L"SR below 8000, DF out of range, D or C not above 0, TYPE not a yes/no value, neither HL "
            L"nor HR an array of at least 3 values, or HL and HR of different shapes" } },
};

} // namespace

// The span refers to a constant array with static storage, so it stays valid for the whole run of
// the program.
std::span<const SAtomClass> NumacEarAtoms()
{
    return kNumacEarClasses;
}

} // namespace qor
