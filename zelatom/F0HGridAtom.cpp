// F0HGRID: the fundamental frequency that best explains a list of spectral peaks.
//
//   F0HGRID  F, A, M, DF, FMIN, FMAX, N, TABLE, COL, WIN, FFT -> F0, RMSH
//            candidates are the previous estimate, every peak and every difference of two
//            peaks inside FMIN .. FMAX; the one whose harmonic grid (tolerance DF) holds the
//            most peaks wins, the smaller relative error breaking ties; RMSH is the level of
//            the harmonic peaks when levels A, WIN and FFT are given
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "zelatom/AtomValues.h"
#include "zelatom/ParAtom.h"

namespace qor {

namespace {

// Each step turns the frequencies and optional levels into a sorted peak list, scores candidate
// fundamentals against it and writes the winner to the table and the outputs. SecondPass settles
// whether levels are used, which fixes the width of the table rows, so it must run before Step.
// SearchGrid proposes candidates and TryCandidate keeps the better fit, while FitGrid and the
// level sum both rely on HarmonicNumber to decide which peaks belong. The F0 output doubles as
// memory, since its last value steers the next search.
constexpr const wchar_t* kInputs[]
    = { L"F", L"A", L"M", L"DF", L"FMIN", L"FMAX", L"N", L"TABLE", L"COL", L"WIN", L"FFT", nullptr };
constexpr const wchar_t* kOutputs[] = { L"F0", L"RMSH", nullptr };
// Positions in Step's input span, in the order of kInputs; InputData counts from 1, hence the + 1
// at its calls.
enum { IN_F, IN_A, IN_M, IN_DF, IN_FMIN, IN_FMAX, IN_N, IN_TABLE, IN_COL, IN_WIN, IN_FFT };

constexpr double kNoLevel = -6140;
constexpr double kSmallestLevel = 1.1754943508222875e-38;

struct SHarmonicPeak {
    double frequency;
    double level;
    int mark;
};

struct SGridFit {
    double f0 = 0;
    double error = 0;
    int count = 0;
};

class CSPAtomPARF0HGRID final : public CSPAtomPAR {
public:
    static constexpr SAtomPorts kPorts { kInputs, kOutputs };

    static int HarmonicNumber(double f, double f0, double tol)
    {
        const int h = static_cast<int>(std::floor(f / f0 + 0.5));
        // Multiplied out, and while tol / h stays below f0, the tests let f differ from h * f0 by
        // up to twice tol. With f0 100 and tol 5, 209 passes as harmonic 2 (204 / 102.5 = 1.99),
        // while 212 fails (207 / 102.5 = 2.02). h > 0 comes first because both bounds divide by h.
        if (h > 0 && h >= (f - tol) / (tol / h + f0) && h <= (f + tol) / (f0 - tol / h))
            return h;
        return 0;
    }

    bool SecondPass() override
    {
        const CSPData* f = InputData(IN_F + 1);
        if (TypeOf(f) != SPDATA_VECTOR)
            return false;
        const CSPData* a = InputData(IN_A + 1);
        m_bLevels = false;
        if (TypeOf(a) != SPDATA_EMPTY) {
            if (TypeOf(a) != SPDATA_VECTOR || a->GetLength() != f->GetLength())
                return false;
            m_nWindow = LengthParam(IN_WIN, false);
            m_nFFT = LengthParam(IN_FFT, true);
            // A without a usable WIN and FFT is no error: the atom then works on frequencies alone
            // and its rows hold one value.
            m_bLevels = m_nWindow != 0 && m_nFFT != 0;
        }
        if (TypeOf(InputData(IN_M + 1)) != SPDATA_NUMBER)
            return false;
        if (!BindTable(IN_TABLE, IN_COL, m_bLevels ? 2 : 1))
            return false;
        if (!PrepareNumberOutput(*this, 1, 0) || !PrepareNumberOutput(*this, 2, 0))
            return false;
        m_peaks.reserve(static_cast<std::size_t>(f->GetLength()));
        return true;
    }

    EStep Step(InputSpan in, OutputSpan) override
    {
        double tol = NumberOr(in[IN_DF], 1.0);
        if (!(tol > 0))
            tol = 1;
        double fmin = NumberOr(in[IN_FMIN], 50.0);
        if (!(fmin > 0))
            fmin = 1;
        double fmax = NumberOr(in[IN_FMAX], 400.0);
        if (!(fmax > fmin))
            fmax = 2 * fmin;
        const double peaks = NumberOr(in[IN_N], 1.0);
        // The range is tested before the cast because converting a double that int cannot hold is
        // undefined; NaN fails the test too and gives 1.
        const int minPeaks = peaks >= 1 && peaks <= INT_MAX ? static_cast<int>(peaks) : 1;
        CollectPeaks(in[IN_F], in[IN_A], in[IN_M]);

        CSPData& f0Out = *m_ppOutputValues[0];
        // Must be read before the output is updated below; 0 after a step without a result makes
        // the next step search the whole range.
        const double previous = f0Out.GetNumber();
        SGridFit best;
        best.f0 = previous;
        if (previous > 0) {
            // An estimate of 120 is first sought between 100 and 144, as far as fmin and fmax
            // allow. If too few peaks fit there, the whole range is searched, again starting from
            // best.f0, which SearchGrid does not reset.
            SearchGrid(tol, std::max(fmin, previous / 1.2), std::min(fmax, previous * 1.2), best);
            if (best.count < minPeaks)
                SearchGrid(tol, fmin, fmax, best);
        } else {
            SearchGrid(tol, fmin, fmax, best);
        }
        const double f0 = best.count >= minPeaks ? best.f0 : 0;
        if (m_bLevels) {
            double level = kNoLevel;
            if (f0 != 0 && !m_peaks.empty()) {
                double s = 0;
                for (const SHarmonicPeak& peak : m_peaks) {
                    // The same test and tolerance as in the search, but against the refined f0, so
                    // the peaks summed here can differ from those counted there.
                    if (HarmonicNumber(peak.frequency, f0, tol) > 0)
                        s += std::pow(10.0, peak.level / 10);
                }
                if (s > kSmallestLevel)
                    level = 10 * std::log(s * m_nWindow / (2.0 * m_nFFT));
            }
            const double row[] = { f0, level };
            WriteRow(row);
            f0Out.UpdateNumber(f0);
            m_ppOutputValues[1]->UpdateNumber(level);
        } else {
            const double row[] = { f0 };
            WriteRow(row);
            f0Out.UpdateNumber(f0);
        }
        return EStep::Done;
    }

protected:
    const wchar_t* AtomName() const override { return L"F0HGRID"; }

private:
    // WIN: a number (truncated) or a window vector's length; FFT: a number or a spectrum
    // vector of n bins (2n - 2); anything else 0.
    int LengthParam(int input, bool spectrum) const
    {
        const CSPData* v = InputData(input + 1);
        if (TypeOf(v) == SPDATA_NUMBER)
            return static_cast<int>(v->GetNumber());
        if (TypeOf(v) == SPDATA_VECTOR)
            return spectrum ? 2 * v->GetLength() - 2 : v->GetLength();
        return 0;
    }

    void CollectPeaks(const CSPData* f, const CSPData* a, const CSPData* m)
    {
        m_peaks.clear();
        if (TypeOf(f) != SPDATA_VECTOR)
            return;
        const bool levels = TypeOf(a) == SPDATA_VECTOR;
        int n = static_cast<int>(NumberOr(m, 0));
        n = std::min(n, f->GetLength());
        if (levels)
            n = std::min(n, a->GetLength());
        const double* freq = f->GetVector(0);
        for (int i = 0; i < n; ++i) {
            if (freq[i] > 0)
                m_peaks.push_back({ freq[i], levels ? a->GetVector(0)[i] : 0.0, 0 });
        }
        // SearchGrid leaves its inner loop early on the strength of this order; each level moves
        // along with its frequency.
        std::sort(m_peaks.begin(), m_peaks.end(),
            [](const SHarmonicPeak& l, const SHarmonicPeak& r) { return l.frequency < r.frequency; });
    }

    int FitGrid(double tol, double candidate, SGridFit& fit) const
    {
        int count = 0, sh = 0;
        double sf = 0, sr = 0;
        for (const SHarmonicPeak& peak : m_peaks) {
            const int h = HarmonicNumber(peak.frequency, candidate, tol);
            if (h > 0) {
                ++count;
                sf += peak.frequency;
                sh += h;
                sr += peak.frequency / candidate;
            }
        }
        // Peaks 200, 303 and 404 on candidate 100 have harmonics 2, 3 and 4: f0 becomes 907 / 9 =
        // 100.78 and the error |9.07 / 9 - 1| = 0.0078. With no match, fit is left untouched.
        if (count > 0)
            fit = { sf / sh, std::fabs(sr / sh - 1), count };
        return count;
    }

    void TryCandidate(double tol, double candidate, SGridFit& best) const
    {
        SGridFit fit;
        // On a full tie the earlier candidate stays, which favours the previous estimate because
        // SearchGrid tries it first.
        if (FitGrid(tol, candidate, fit) > 0
            && (fit.count > best.count || (fit.count == best.count && fit.error < best.error)))
            best = fit;
    }

    void SearchGrid(double tol, double lo, double hi, SGridFit& best) const
    {
        // Only the score is cleared; f0 stays as the first candidate. lo and hi limit the
        // candidates, not the refined result, which may end slightly outside them.
        best.count = 0;
        best.error = 0;
        if (best.f0 >= lo && best.f0 <= hi)
            TryCandidate(tol, best.f0, best);
        for (std::size_t i = 0; i < m_peaks.size(); ++i) {
            const double fi = m_peaks[i].frequency;
            if (fi >= lo && fi <= hi)
                TryCandidate(tol, fi, best);
            for (std::size_t j = i + 1; j < m_peaks.size(); ++j) {
                const double fj = m_peaks[j].frequency;
                const double diff = fj - fi;
                // Frequencies ascend, so every later difference from fi would be at least as
                // large.
                if (diff >= hi)
                    break;
                // Both peaks must lie on the grid of their own difference. With tol 5, 200 and 300
                // pass as harmonics 2 and 3 of 100, but 250 and 350 do not. Since lo is above 0,
                // equal frequencies are dropped before anything is divided by diff.
                if (diff >= lo && HarmonicNumber(fi, diff, tol) && HarmonicNumber(fj, diff, tol))
                    TryCandidate(tol, diff, best);
            }
        }
    }

    bool m_bLevels = false;
    int m_nWindow = 0;
    int m_nFFT = 0;
    std::vector<SHarmonicPeak> m_peaks;
};

} // namespace

std::unique_ptr<CSPAtom> MakeF0HGridPrototype()
{
    return CSPAtom::MakePrototype<CSPAtomPARF0HGRID>();
}

} // namespace qor
