// FORMANTS: formant tracks from per-frame candidates.
//
//   FORMANTS  F, A, M, F0, N, B, T, MODE, TABLE, COL
//             collects the candidate frequencies F (with companion values A) of every voiced
//             frame; when the run stops, links them into tracks across frames, numbers the
//             tracks from the lowest up and writes one table row per frame with the first N
//             formants (MODE 0: f1..fN; 1: f1,a1,f2,a2,...; 2: f1..fN, a1..aN)
#include <algorithm>
#include <vector>

#include "dsp/lpc/FormantTracks.h"
#include "zelatom/AtomValues.h"
#include "zelatom/ParAtom.h"

namespace qor {

namespace {

constexpr const wchar_t* kInputs[]
    = { L"F", L"A", L"M", L"F0", L"N", L"B", L"T", L"MODE", L"TABLE", L"COL", nullptr };
constexpr const wchar_t* kOutputs[] = { nullptr };
enum { IN_F, IN_A, IN_M, IN_F0, IN_N, IN_B, IN_T, IN_MODE, IN_TABLE, IN_COL };

class CSPAtomPARFORMANTS final : public CSPAtomPAR {
public:
    static constexpr SAtomPorts kPorts { kInputs, kOutputs, kStepInputsOnly };

    bool SecondPass() override
    {
        const CSPData* f = InputData(IN_F + 1);
        if (TypeOf(f) != SPDATA_VECTOR)
            return false;
        m_nK = f->GetLength();
        const CSPData* a = InputData(IN_A + 1);
        if (TypeOf(a) != SPDATA_EMPTY && (TypeOf(a) != SPDATA_VECTOR || a->GetLength() != m_nK))
            return false;
        if (TypeOf(InputData(IN_M + 1)) != SPDATA_NUMBER)
            return false;
        if (!In(IN_N)->GetIntParam(m_nN, 4) || m_nN < 1 || m_nN > m_nK)
            return false;
        if (!In(IN_B)->GetNumberParam(m_offset, 1000.0) || !(m_offset > 0))
            return false;
        if (!In(IN_T)->GetIntParam(m_nT, 3) || m_nT < 3)
            return false;
        if (!In(IN_MODE)->GetIntParam(m_nMode, 0) || m_nMode < 0 || m_nMode > 2)
            return false;
        if (!BindTable(IN_TABLE, IN_COL, m_nMode == 0 ? m_nN : 2 * m_nN) || !HasTable())
            return false;
        m_grid.clear();
        m_nFrames = 0;
        m_bCapacity = true;
        return true;
    }

    EStep Step(InputSpan in, OutputSpan) override
    {
        bool voiced = true;
        const CSPData* f0 = in[IN_F0];
        if (TypeOf(f0) == SPDATA_NUMBER)
            voiced = f0->GetNumber() > 0;
        else if (TypeOf(f0) == SPDATA_VECTOR && m_nFrames < f0->GetLength())
            voiced = f0->GetVector(0)[m_nFrames] > 0;
        const int count = voiced ? static_cast<int>(NumberOr(in[IN_M], 0)) : 0;
        if (!CollectFrame(in[IN_F], in[IN_A], count))
            return AbortStep(L"atom FORMANTS, collect data error");
        return EStep::Done;
    }

    bool Stop() override
    {
        if (GetState() == ATOM_RUNNING) {
            const bool assigned = AssignTracks();
            std::vector<double> row(static_cast<std::size_t>(m_nMode == 0 ? m_nN : 2 * m_nN), 0.0);
            for (int f = 0; f < m_nFrames; ++f) {
                if (assigned) {
                    const SFormantCell* frame = FrameCells(f);
                    for (int i = 0; i < m_nN; ++i) {
                        const SFormantCell& c = frame[i];
                        if (m_nMode == 0) {
                            row[i] = c.frequency;
                        } else if (m_nMode == 1) {
                            row[2 * i] = c.frequency;
                            row[2 * i + 1] = c.value;
                        } else {
                            row[i] = c.frequency;
                            row[m_nN + i] = c.value;
                        }
                    }
                }
                if (!WriteRow(row))
                    break;
            }
            FreeFrames();
        }
        return CSPAtomPAR::Stop();
    }

protected:
    const wchar_t* AtomName() const override { return L"FORMANTS"; }

private:
    CSPIn* In(int index) const { return GetInput(index + 1); }

    SFormantCell* FrameCells(int f) { return m_grid.data() + static_cast<std::size_t>(f) * m_nK; }

    // Appends a frame of K cells to the grid, which grows geometrically: a step copies
    // nothing already collected but now and then, and allocates nothing most of the time.
    bool CollectFrame(const CSPData* f, const CSPData* a, int count)
    {
        if (!m_bCapacity || count > m_nK || TypeOf(f) != SPDATA_VECTOR)
            return false;
        m_grid.resize(m_grid.size() + static_cast<std::size_t>(m_nK));
        SFormantCell* frame = FrameCells(m_nFrames++);
        const int available = std::min(count, f->GetLength());
        const bool values = TypeOf(a) == SPDATA_VECTOR;
        for (int i = 0; i < available; ++i) {
            const double freq = f->GetVector(0)[i];
            if (freq > 0)
                frame[i] = { freq, values && i < a->GetLength() ? a->GetVector(0)[i] : 0.0, kFormantFree };
        }
        return true;
    }

    void FreeFrames()
    {
        m_grid.clear();
        m_grid.shrink_to_fit();
        m_nFrames = 0;
        m_bCapacity = false;
    }

    bool AssignTracks()
    {
        if (m_nFrames < 3)
            return false;
        std::vector<SFormantTrack> tracks
            = LinkFormantTracks(m_grid, m_nK, { m_offset, m_nT, EFormantExtension::NearestOrEnd });
        NumberFormantTracks(tracks, m_nK);
        for (SFormantCell& c : m_grid)
            c.frequency = c.value = 0;
        for (const SFormantTrack& t : tracks) {
            if (t.index >= m_nK)
                continue;
            for (int k = 0; k < t.Length(); ++k) {
                SFormantCell& c = FrameCells(t.start + k)[t.index];
                c.frequency = t.frequencies[static_cast<std::size_t>(k)];
                c.value = t.values[static_cast<std::size_t>(k)];
            }
        }
        return true;
    }

    std::vector<SFormantCell> m_grid; // K cells a frame, the frames one after the other
    int m_nFrames = 0;
    bool m_bCapacity = false; // the list has room (Prepare gives it, Stop takes it)
    int m_nK = 0;
    int m_nN = 4;
    double m_offset = 1000;
    int m_nT = 3;
    int m_nMode = 0;
};

} // namespace

std::unique_ptr<CSPAtom> MakeFormantsPrototype()
{
    return CSPAtom::MakePrototype<CSPAtomPARFORMANTS>();
}

} // namespace qor
