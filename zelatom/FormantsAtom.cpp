// FORMANTS: formant tracks from per-frame candidates.
//
//   FORMANTS  F, A, M, F0, N, B, T, MODE, TABLE, COL
//             collects the candidate frequencies F (with companion values A) of every voiced
//             frame; when the run stops, links them into tracks across frames, numbers the
//             tracks from the lowest up and writes one table row per frame with the first N
//             formants (MODE 0: f1..fN; 1: f1,a1,f2,a2,...; 2: f1..fN, a1..aN)
#include <algorithm>
#include <cmath>
#include <vector>

#include "zelatom/AtomValues.h"
#include "zelatom/ParAtom.h"

namespace qor {

namespace {

constexpr const wchar_t* kInputs[]
    = { L"F", L"A", L"M", L"F0", L"N", L"B", L"T", L"MODE", L"TABLE", L"COL", nullptr };
constexpr const wchar_t* kOutputs[] = { nullptr };
enum { IN_F, IN_A, IN_M, IN_F0, IN_N, IN_B, IN_T, IN_MODE, IN_TABLE, IN_COL };

constexpr int kEmpty = -3;
constexpr int kFree = -2;
constexpr int kContinued = -1;
constexpr int kFrameListStep = 100;

struct SFormantCandidate {
    double frequency = 0;
    double value = 0;
    int link = kEmpty;
};

struct SFormantTrack {
    int start = 0;
    int length = 0;
    int index = 0;
    std::vector<double> frequencies;
    std::vector<double> values;
};

using Frame = std::vector<SFormantCandidate>;

class CSPAtomPARFORMANTS final : public CSPAtomPAR {
public:
    std::unique_ptr<CSPAtom> Create(CSPUnit* owner) const override
    {
        return MakeAtom<CSPAtomPARFORMANTS>(owner, kInputs, kOutputs);
    }

    bool Prepare() override
    {
        if (m_nState == ATOM_CREATED) {
            m_nState = ATOM_HALF_PREPARED;
            return true;
        }
        if (m_nState != ATOM_HALF_PREPARED)
            return false;
        m_nState = ATOM_INVALID;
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
        m_frames.clear();
        m_frames.reserve(kFrameListStep);
        m_bCapacity = true;
        m_nState = ATOM_READY;
        return true;
    }

    bool Evaluate() override
    {
        bool ok = false;
        if (!FetchData(ok, m_ppInputValues.get(), nullptr, true))
            return ok;
        const CSPData* const* in = m_ppInputValues.get();
        bool voiced = true;
        const CSPData* f0 = in[IN_F0];
        if (TypeOf(f0) == SPDATA_NUMBER)
            voiced = f0->GetNumber() > 0;
        else if (TypeOf(f0) == SPDATA_VECTOR && static_cast<int>(m_frames.size()) < f0->GetLength())
            voiced = f0->GetVector(0)[m_frames.size()] > 0;
        const int count = voiced ? static_cast<int>(NumberOr(in[IN_M], 0)) : 0;
        if (!CollectFrame(in[IN_F], in[IN_A], count))
            ReportErrorW(L"atom FORMANTS, collect data error");
        return ReleaseData(true, false);
    }

    bool Stop() override
    {
        if (m_nState == ATOM_RUNNING) {
            const bool assigned = AssignTracks();
            std::vector<double> row(static_cast<std::size_t>(m_nMode == 0 ? m_nN : 2 * m_nN), 0.0);
            for (const Frame& frame : m_frames) {
                if (assigned) {
                    for (int i = 0; i < m_nN; ++i) {
                        const SFormantCandidate& c = frame[static_cast<std::size_t>(i)];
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

    bool CollectFrame(const CSPData* f, const CSPData* a, int count)
    {
        if (!m_bCapacity || count > m_nK || TypeOf(f) != SPDATA_VECTOR)
            return false;
        if (m_frames.size() == m_frames.capacity())
            m_frames.reserve(m_frames.size() + kFrameListStep);
        Frame frame(static_cast<std::size_t>(m_nK));
        const int available = std::min(count, f->GetLength());
        const bool values = TypeOf(a) == SPDATA_VECTOR;
        for (int i = 0; i < available; ++i) {
            const double freq = f->GetVector(0)[i];
            if (freq > 0)
                frame[static_cast<std::size_t>(i)]
                    = { freq, values && i < a->GetLength() ? a->GetVector(0)[i] : 0.0, kFree };
        }
        m_frames.push_back(std::move(frame));
        return true;
    }

    void FreeFrames()
    {
        m_frames.clear();
        m_frames.shrink_to_fit();
        m_bCapacity = false;
    }

    bool IsNear(const SFormantCandidate& a, const SFormantCandidate& b, double& distance) const
    {
        const double df = a.frequency - b.frequency, dv = a.value - b.value;
        distance = std::sqrt(df * df + dv * dv);
        return distance / (2 * m_offset + a.frequency + b.frequency) < 0.1;
    }

    // Whether a free candidate of frame e is nearer to k than d.
    bool HasNearerRival(const Frame& frame, const SFormantCandidate& k, double d) const
    {
        for (const SFormantCandidate& m : frame) {
            double dm = 0;
            if (m.link == kFree && IsNear(m, k, dm) && dm < d)
                return true;
        }
        return false;
    }

    void BuildTracks(std::vector<SFormantTrack>& tracks)
    {
        const int nF = static_cast<int>(m_frames.size());
        int s = 0;
        while (s < nF - 1) {
            Frame& a = m_frames[static_cast<std::size_t>(s)];
            Frame& b = m_frames[static_cast<std::size_t>(s + 1)];
            int bi = -1, bj = -1;
            double best = 0;
            for (int i = 0; i < m_nK; ++i) {
                if (a[i].link != kFree)
                    continue;
                for (int j = 0; j < m_nK; ++j) {
                    double d = 0;
                    if (b[j].link == kFree && IsNear(a[i], b[j], d) && (bi < 0 || d < best)) {
                        bi = i;
                        bj = j;
                        best = d;
                    }
                }
            }
            if (bi < 0) {
                ++s;
                continue;
            }
            a[bi].link = bj;
            b[bj].link = kContinued;
            int e = s + 1, cur = bj;
            while (e < nF - 1) {
                Frame& here = m_frames[static_cast<std::size_t>(e)];
                Frame& next = m_frames[static_cast<std::size_t>(e + 1)];
                int bk = -1;
                double bd = 0;
                for (int k = 0; k < m_nK; ++k) {
                    double d = 0;
                    if (next[k].link == kFree && IsNear(here[cur], next[k], d) && (bk < 0 || d < bd)) {
                        bk = k;
                        bd = d;
                    }
                }
                if (bk < 0 || HasNearerRival(here, next[bk], bd))
                    break;
                here[cur].link = bk;
                next[bk].link = kContinued;
                ++e;
                cur = bk;
            }
            const int length = e - s + 1;
            if (length >= m_nT) {
                SFormantTrack track;
                track.start = s;
                track.length = length;
                int c = bi;
                for (int fr = s; fr <= e; ++fr) {
                    const SFormantCandidate& cand
                        = m_frames[static_cast<std::size_t>(fr)][static_cast<std::size_t>(c)];
                    track.frequencies.push_back(cand.frequency);
                    track.values.push_back(cand.value);
                    c = cand.link;
                }
                tracks.push_back(std::move(track));
            }
        }
        std::stable_sort(tracks.begin(), tracks.end(),
            [](const SFormantTrack& l, const SFormantTrack& r) { return l.start < r.start; });
        for (std::size_t i = 0; i < tracks.size(); ++i)
            tracks[i].index = TrackDepth(tracks, static_cast<int>(i), 0);
    }

    // Frequency of a track at frame f (inside it).
    static double FrequencyAt(const SFormantTrack& t, int f)
    {
        return t.frequencies[static_cast<std::size_t>(f - t.start)];
    }

    int TrackDepth(const std::vector<SFormantTrack>& tracks, int i, int depth) const
    {
        const SFormantTrack& ti = tracks[static_cast<std::size_t>(i)];
        int a = depth;
        for (int n = i - 1; n >= 0 && a < m_nK; --n) {
            const SFormantTrack& tn = tracks[static_cast<std::size_t>(n)];
            if (ti.start < tn.start + tn.length && ti.start >= tn.start
                && ti.frequencies[0] > FrequencyAt(tn, ti.start))
                a = std::max(a, TrackDepth(tracks, n, depth + 1));
        }
        int b = depth;
        for (int n = i + 1; n < static_cast<int>(tracks.size()) && b < m_nK; ++n) {
            const SFormantTrack& tn = tracks[static_cast<std::size_t>(n)];
            if (tn.start < ti.start + ti.length && tn.start >= ti.start
                && FrequencyAt(ti, tn.start) > tn.frequencies[0])
                b = std::max(b, TrackDepth(tracks, n, depth + 1));
        }
        return std::max(a, b);
    }

    bool AssignTracks()
    {
        if (m_frames.size() < 3)
            return false;
        std::vector<SFormantTrack> tracks;
        BuildTracks(tracks);
        for (Frame& frame : m_frames)
            for (SFormantCandidate& c : frame)
                c.frequency = c.value = 0;
        for (const SFormantTrack& t : tracks) {
            if (t.index >= m_nK)
                continue;
            for (int k = 0; k < t.length; ++k) {
                SFormantCandidate& c
                    = m_frames[static_cast<std::size_t>(t.start + k)][static_cast<std::size_t>(t.index)];
                c.frequency = t.frequencies[static_cast<std::size_t>(k)];
                c.value = t.values[static_cast<std::size_t>(k)];
            }
        }
        return true;
    }

    std::vector<Frame> m_frames;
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
    return std::make_unique<CSPAtomPARFORMANTS>();
}

} // namespace qor
