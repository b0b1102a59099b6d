// Audio-descriptor block atoms:
//
//   ADSET2  N, A, AREF, HTH, DF, FMIN, M, TYPE -> RES1
//           per step (up to N) the levels of M critical bands (TYPE 1, from the Bark value
//           FMIN) or third-octave bands (from FMIN Hz) of an amplitude spectrum, optionally
//           weighted by the threshold of hearing; neighbouring bands share their edge bin
//
// Preparation failures carry no text of their own. After N steps the outputs stay as they are.
#include <cmath>
#include <memory>
#include <vector>

#include "zelatom/AtomPrototypes.h"
#include "zelatom/FilterAtom.h"
#include "zellib/base/SimpleEval.h"
#include "zellib/spu/SPData.h"

namespace qor {

namespace {

// max(0, 20 log10(sqrt(sum p^2) / ref)).
double BandLevel(const double* p, int n, double ref)
{
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += p[i] * p[i];
    return std::max(0.0, 20 * std::log10(std::sqrt(sum) / ref));
}

// Amplitude weights of the threshold of hearing for bins of width df.
std::vector<double> HearingThresholdWeights(int bins, double df)
{
    std::vector<double> g(static_cast<std::size_t>(bins));
    for (int i = 0; i < bins; ++i) {
        const double f = i * df;
        const double k = f == 0 ? 1 : f / 1000;
        const double t = 3.64 * std::pow(k, -0.8) - 6.5 * std::exp(-0.6 * (k - 3.3) * (k - 3.3)) + 0.001 * std::pow(k, 4);
        g[static_cast<std::size_t>(i)] = 1 / std::pow(10, t / 20);
    }
    return g;
}

constexpr const wchar_t* kSet2Inputs[] = { L"N", L"A", L"AREF", L"HTH", L"DF", L"FMIN", L"M", L"TYPE", nullptr };
constexpr const wchar_t* kSet2Outputs[] = { L"RES1", nullptr };

class CSPAtomADESCADSET2 final : public CSPAtomFLT {
public:
    CSPAtomADESCADSET2()
        : CSPAtomFLT(L"Lib_ADesc")
    {
    }

    std::unique_ptr<CSPAtom> Create(CSPUnit* owner) const override
    {
        return MakeAtom<CSPAtomADESCADSET2>(owner, kSet2Inputs, kSet2Outputs);
    }

    bool Prepare() override
    {
        if (m_nState == ATOM_CREATED)
            return PassDone();
        if (m_nState != ATOM_HALF_PREPARED)
            return false;
        m_nState = ATOM_INVALID;
        const CSPData* nValue = InputData(1);
        const CSPData* a = InputData(2);
        double n = 0, df = 0, fmin = 0;
        int hth = 0, type = 0;
        if (!nValue || nValue->GetType() != SPDATA_NUMBER || !GetInput(1)->GetNumber(n) || !(n >= 2) || n > 1e8)
            return false;
        m_blocks = static_cast<int>(std::trunc(n));
        if (!a || a->GetType() != SPDATA_VECTOR || !GetInput(3)->GetNumber(m_ref) || !(m_ref > 0)
            || !GetInput(4)->GetBoolParam(hth, 0) || !GetInput(5)->GetNumber(df) || !(df > 0) || !GetInput(6)->GetNumber(fmin)
            || !GetInput(7)->GetInt(m_bands) || m_bands < 1 || m_bands > 10000 || !GetInput(8)->GetIntParam(type, 0))
            return false;
        m_len = a->GetLength();
        m_edges.assign(static_cast<std::size_t>(m_bands) + 1, 0);
        double frequency = fmin;
        for (int k = 0; k <= m_bands; ++k) {
            if (type == 1)
                frequency = BarkToHz(fmin + k);
            else if (k > 0)
                frequency *= std::pow(2.0, 1.0 / 3);
            const double edge = std::trunc(frequency / df + 0.5);
            if (!(edge >= 0) || !(edge < m_len))
                return false;
            m_edges[static_cast<std::size_t>(k)] = static_cast<int>(edge);
            if (k > 0 && m_edges[static_cast<std::size_t>(k)] < m_edges[static_cast<std::size_t>(k) - 1])
                return false;
        }
        m_weights = hth ? HearingThresholdWeights(m_len, df) : std::vector<double>();
        m_work.assign(static_cast<std::size_t>(m_len), 0.0);
        if (GetOutput(1)->WaitForConsumers()->SetArrayFilled(m_bands, m_blocks, 0.0) != SPDATA_ARRAY)
            return false;
        m_step = 0;
        return PassDone();
    }

    bool Evaluate() override
    {
        bool ok = false;
        if (!FetchData(ok, m_ppInputValues.get(), m_ppOutputValues.get(), true))
            return ok;
        if (m_step >= m_blocks)
            return ReleaseData(true, true);
        const CSPData* a = m_ppInputValues[1];
        if (a->GetType() != SPDATA_VECTOR || a->GetLength() != m_len)
            return AbortStepW(L"atom ADSET2, input A changed its length since the preparation", true, true);
        const double* x = a->GetVector(0);
        for (int i = 0; i < m_len; ++i)
            m_work[static_cast<std::size_t>(i)] = m_weights.empty() ? x[i] : x[i] * m_weights[static_cast<std::size_t>(i)];
        const CSPData::ColumnPointers res = m_ppOutputValues[0]->GetMatrix();
        for (int b = 0; b < m_bands; ++b) {
            const int first = m_edges[static_cast<std::size_t>(b)];
            const int last = m_edges[static_cast<std::size_t>(b) + 1];
            res[b][m_step] = BandLevel(m_work.data() + first, last - first + 1, m_ref);
        }
        ++m_step;
        return ReleaseData(true, true);
    }

private:
    int m_blocks = 0, m_bands = 0, m_len = 0, m_step = 0;
    double m_ref = 1;
    std::vector<int> m_edges; // M + 1 bins
    std::vector<double> m_weights, m_work;
};

constexpr SAtomClass kDescriptorClasses[] = {
    { L"ADSET2", &MakePrototype<CSPAtomADESCADSET2> },
};

} // namespace

std::span<const SAtomClass> AudioDescriptorAtoms()
{
    return kDescriptorClasses;
}

} // namespace qor
