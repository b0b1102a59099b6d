// RMSB: band levels of an amplitude spectrum.
//
//   RMSB  X, SR, DEF, P1, P2, P3, REF, TYP, TABLE, COL, WIN, DBREF -> Y
//         the power, amplitude or level in dB of each band of the spectrum X (L bins from 0
//         to SR/2); bands given by their edges (Direct), or as equal-width (Equal) or
//         constant-ratio (Geometric) bands; one table row per step
#include <cmath>
#include <vector>

#include "zelatom/AtomValues.h"
#include "zelatom/ParAtom.h"

namespace qor {

namespace {

constexpr const wchar_t* kInputs[] = { L"X", L"SR", L"DEF", L"P1", L"P2", L"P3", L"REF", L"TYP", L"TABLE",
    L"COL", L"WIN", L"DBREF", nullptr };
constexpr const wchar_t* kOutputs[] = { L"Y", nullptr };
constexpr const wchar_t* kDefinitions[] = { L"Direct", L"Equal", L"Geometric", nullptr };
// Only the pair matters later: SecondPass halves the index, so Full and Absolute (0, 1) behave
// alike, as do Band and Relative (2, 3).
constexpr const wchar_t* kReferences[] = { L"Full", L"Absolute", L"Band", L"Relative", nullptr };
constexpr const wchar_t* kLevelTypes[] = { L"Power", L"Linear", L"Logarithmic", nullptr };

// These values are positions in kDefinitions, and the TYP_ values are positions in kLevelTypes, so
// each list and its enum must change together.
enum { DEF_DIRECT, DEF_EQUAL, DEF_GEOMETRIC };
enum { TYP_POWER, TYP_LINEAR, TYP_LOG };
// Zero-based and in the order of kInputs. Step indexes its inputs with them directly, while
// InputData and GetInput count from 1 and need the + 1.
enum { IN_X, IN_SR, IN_DEF, IN_P1, IN_P2, IN_P3, IN_REF, IN_TYP, IN_TABLE, IN_COL, IN_WIN, IN_DBREF };

struct SBand {
    double lower;
    double upper;
};

// v + 0.5 truncated toward zero.
int RoundHalfUp(double v)
{
    return static_cast<int>(v + 0.5);
}

// SecondPass turns the band edges in Hz into ranges of bins once; Step then sums the squared bins
// of each range and scales the sum to the chosen type. The number of bands is fixed between the
// two, since the output, the table binding and m_values are all sized by it.
class CSPAtomPARRMSB final : public CSPAtomPAR {
public:
    static constexpr SAtomPorts kPorts { kInputs, kOutputs };

    bool SecondPass() override
    {
        const CSPData* x = InputData(IN_X + 1);
        // At least two bins are needed, because SetBands divides by L - 1 and Step by 4L - 4.
        if (TypeOf(x) != SPDATA_VECTOR || x->GetLength() < 2)
            return false;
        m_nLength = x->GetLength();
        int definition = 0;
        if (!In(IN_SR)->GetNumberParam(m_sampleRate, 1.0)
            || !In(IN_DEF)->GetKeywordParam(definition, kDefinitions, DEF_DIRECT))
            return false;
        std::vector<SBand> bands;
        // A rate of zero or less needs no test of its own: no band can then satisfy 0 <= lower <
        // upper <= SR/2, so MakeBands fails.
        if (!MakeBands(definition, m_sampleRate / 2, bands))
            return false;
        SetBands(bands, m_sampleRate / 2);
        int reference = 0;
        if (!In(IN_REF)->GetKeywordParam(reference, kReferences, 0)
            || !In(IN_TYP)->GetKeywordParam(m_nType, kLevelTypes, TYP_POWER))
            return false;
        m_bBandReference = reference / 2 != 0;
        if (!BindTable(IN_TABLE, IN_COL, static_cast<int>(m_bands.size())))
            return false;
        const bool shaped = m_bands.size() == 1
            ? PrepareNumberOutput(*this, 1, 0)
            : PrepareVectorOutput(*this, 1, static_cast<int>(m_bands.size()));
        if (!shaped)
            return false;
        // Without WIN the spectrum is taken to come from a frame of 2L - 2 samples.
        const CSPData* win = InputData(IN_WIN + 1);
        if (TypeOf(win) == SPDATA_VECTOR)
            m_nWindow = win->GetLength();
        else if (!In(IN_WIN)->GetIntParam(m_nWindow, 2 * m_nLength - 2))
            return false;
        if (m_nType == TYP_LOG && !In(IN_DBREF)->GetNumberParam(m_dbReference, 1.0))
            return false;
        m_values.assign(m_bands.size(), 0.0);
        return true;
    }

    EStep Step(InputSpan in, OutputSpan out) override
    {
        const CSPData* x = in[IN_X];
        if (TypeOf(x) != SPDATA_VECTOR || x->GetLength() != m_nLength)
            return AbortStep(L"atom RMSB, the spectrum X changed its length since preparation");
        const double* bins = x->GetVector(0);
        // With the default window of 2L - 2 this is 0.5: L = 513 gives 1024 / 2048. A WIN of 512
        // would give 0.25.
        const double scale = static_cast<double>(m_nWindow) / (4.0 * m_nLength - 4.0);
        for (std::size_t b = 0; b < m_bands.size(); ++b) {
            double s = 0;
            for (int k = m_bands[b].first; k < m_bands[b].first + m_bands[b].count; ++k)
                s += bins[k] * bins[k];
            // Weights the sum by the band's share of the spectrum: 65 of 513 bins multiply it by
            // about 0.127.
            if (m_bBandReference)
                s = s * m_bands[b].count / m_nLength;
            double v = s * 0.5 * scale;
            if (m_nType == TYP_LINEAR)
                v = v > 0 ? std::sqrt(v) : 0;
            else if (m_nType == TYP_LOG)
                v = v > 0 ? 10 * std::log10(v / (m_dbReference * m_dbReference)) : -1000;
            m_values[b] = v;
        }
        CSPData& y = *out[0];
        if (m_values.size() == 1)
            y.UpdateNumber(m_values[0]);
        else
            std::copy(m_values.begin(), m_values.end(), y.GetVector(0));
        WriteRow(m_values); // a failed row is reported and ends the run after this step
        return EStep::Done;
    }

protected:
    const wchar_t* AtomName() const override { return L"RMSB"; }

private:
    struct SBins {
        int first;
        int count;
    };

    CSPIn* In(int index) const { return GetInput(index + 1); }

    // The bands of the definition, each inside 0 .. nyquist; false for a bad setting.
    bool MakeBands(int definition, double nyquist, std::vector<SBand>& bands)
    {
        const CSPData* p1 = InputData(IN_P1 + 1);
        const CSPData* p2 = InputData(IN_P2 + 1);
        const int t1 = TypeOf(p1), t2 = TypeOf(p2);
        if (definition == DEF_DIRECT) {
            if (t1 == SPDATA_VECTOR) {
                // Edges are paired by index, so both vectors need one length. The bands may
                // overlap or come in any order.
                if (t2 != SPDATA_VECTOR || p2->GetLength() != p1->GetLength())
                    return false;
                for (int i = 0; i < p1->GetLength(); ++i)
                    bands.push_back({ p1->GetVector(0)[i], p2->GetVector(0)[i] });
            } else {
                if ((t1 != SPDATA_EMPTY && t1 != SPDATA_NUMBER)
                    || (t2 != SPDATA_EMPTY && t2 != SPDATA_NUMBER))
                    return false;
                // Without P1 and P2 this is a single band over the whole spectrum.
                bands.push_back({ NumberOr(p1, 0), NumberOr(p2, nyquist) });
            }
        } else {
            if ((t1 != SPDATA_EMPTY && t1 != SPDATA_NUMBER) || (t2 != SPDATA_EMPTY && t2 != SPDATA_NUMBER))
                return false;
            const CSPData* p3 = InputData(IN_P3 + 1);
            int count = 0;
            // P3 gives the count either as a number, cut to an integer (3.9 makes 3 bands), or by
            // the length of a vector, whose values are not read.
            if (TypeOf(p3) == SPDATA_NUMBER)
                count = static_cast<int>(p3->GetNumber());
            else if (TypeOf(p3) == SPDATA_VECTOR)
                count = p3->GetLength();
            else
                return false;
            double lower = NumberOr(p1, 0);
            const double upper = NumberOr(p2, 0);
            // P2 has no usable default here: its fallback of 0 can't exceed a lower edge of 0 or
            // more.
            if (count < 1 || lower < 0 || lower >= upper || upper > nyquist)
                return false;
            if (definition == DEF_EQUAL) {
                const double step = (upper - lower) / count;
                double edge = lower;
                for (int i = 0; i < count; ++i, edge += step)
                    bands.push_back({ edge, edge + step });
            } else {
                // A ratio can't start from 0, so the first edge moves to 1 Hz; the test against
                // upper is repeated because that may pass it.
                if (lower == 0)
                    lower = 1.0;
                if (lower >= upper)
                    return false;
                // For 125 to 1000 Hz in 3 bands the ratio is 2, giving 125-250, 250-500 and
                // 500-1000.
                const double ratio = std::pow(upper / lower, 1.0 / count);
                double edge = lower;
                for (int i = 0; i < count; ++i, edge *= ratio)
                    bands.push_back({ edge, edge * ratio });
            }
        }
        if (bands.empty())
            return false;
        for (const SBand& band : bands) {
            // The only range check for Direct bands. The small tolerance admits a last edge that
            // repeated adding or multiplying has pushed just past SR/2, and the negated form also
            // rejects NaN.
            if (!(band.lower >= 0 && band.lower < band.upper && band.upper <= nyquist * (1 + 1e-12)))
                return false;
        }
        return true;
    }

    void SetBands(const std::vector<SBand>& bands, double nyquist)
    {
        const double binHz = nyquist / (m_nLength - 1);
        m_bands.clear();
        for (const SBand& band : bands) {
            // With L = 513 and SR/2 = 8000 a bin is 15.625 Hz wide, so 1000-2000 Hz becomes bins
            // 64 to 128, a count of 65. Both ends are included, so a neighbouring band from 2000
            // Hz also counts bin 128. The clamps to L - 1 keep Step's reads inside X.
            const int first = std::min(m_nLength - 1, std::max(0, RoundHalfUp(band.lower / binHz)));
            const int last = std::min(m_nLength - 1, RoundHalfUp(band.upper / binHz));
            m_bands.push_back({ first, std::max(1, last - first + 1) });
        }
    }

    double m_sampleRate = 1;
    int m_nLength = 0; // L, the bins of X at preparation
    std::vector<SBins> m_bands;
    bool m_bBandReference = false;
    int m_nType = TYP_POWER;
    int m_nWindow = 0;
    double m_dbReference = 1;
    std::vector<double> m_values;
};

} // namespace

std::unique_ptr<CSPAtom> MakeRmsbPrototype()
{
    return CSPAtom::MakePrototype<CSPAtomPARRMSB>();
}

} // namespace qor
