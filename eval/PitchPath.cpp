// Candidate slots and the dynamic-programming path of the autocorrelation pitch trackers.
#include "eval/PitchPath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

#include "eval/RealFFT.h"

namespace qor {

namespace {

// Zero, negative and NaN frequencies and those above fmax count as unvoiced; fmax itself is still
// voiced.
bool IsVoiced(double frequency, double fmax)
{
    return frequency > 0 && frequency <= fmax;
}

} // namespace

// Slot 0 is a placeholder that no candidate replaces, and it counts towards maxSlots. The
// frequency must be positive because its logarithm is taken.
void OfferPitchCandidate(
    PitchFrame& frame, int maxSlots, double frequency, double strength, double octaveCost, double fmin)
{
    if (frame.empty())
        frame.push_back({});
    // The logarithm is negative above fmin, so higher candidates gain: at octaveCost 0.01, fmin 75
    // and frequency 300 it is -2 and the rank is strength + 0.02.
    const double rank = strength - octaveCost * std::log2(fmin / frequency);
    if (static_cast<int>(frame.size()) < maxSlots) {
        frame.push_back({ frequency, strength, rank });
        return;
    }
    // Index 0 doubles as "none found yet", which works because the search starts behind the
    // placeholder.
    std::size_t weakest = 0;
    for (std::size_t i = 1; i < frame.size(); ++i)
        if (weakest == 0 || frame[i].rank < frame[weakest].rank)
            weakest = i;
    // On equal rank the earlier candidate stays.
    if (weakest != 0 && rank > frame[weakest].rank)
        frame[weakest] = { frequency, strength, rank };
}

// Rewrites the strengths in place, so it may run once per frame, after the last offer; a second
// run would charge the octave cost again. With fmax 600 and octaveCost 0.01, a slot at 150 loses
// 0.02.
void SetLocalStrengths(PitchFrame& frame, double unvoicedStrength, double octaveCost, double fmax)
{
    for (SPitchSlot& slot : frame)
        slot.strength = IsVoiced(slot.frequency, fmax)
            ? slot.strength - octaveCost * std::log2(fmax / slot.frequency)
            : unvoicedStrength;
}

double UnvoicedStrength(double intensity, double silence, double voicing)
{
    // A silence of zero or less switches the intensity term off and keeps the division below
    // defined.
    if (silence <= 0)
        return voicing;
    // With silence 0.03 and voicing 0.5 the divisor is 0.02: intensity 0.01 gives 0.5 + 1.5 = 2,
    // and from 0.04 upwards the result stays at 0.5.
    return voicing + std::max(0.0, 2 - intensity / (silence / (1 + voicing)));
}

// Viterbi search: a forward pass keeps the best score and predecessor of each slot, a backward
// pass reads the path. Slot strengths must already be final; unvoiced frames return 0.
std::vector<double> BestPitchPath(const std::vector<PitchFrame>& frames, const SPitchPathCosts& costs)
{
    const std::size_t n = frames.size();
    std::vector<double> result(n, 0.0);
    if (n == 0)
        return result;
    // Per frame: the log2 frequency of each slot (NaN when unvoiced), the path score and the
    // back pointer.
    std::vector<std::vector<double>> logs(n), scores(n);
    std::vector<std::vector<int>> back(n);
    for (std::size_t k = 0; k < n; ++k) {
        const PitchFrame& frame = frames[k];
        logs[k].resize(frame.size());
        scores[k].resize(frame.size());
        back[k].assign(frame.size(), 0);
        for (std::size_t j = 0; j < frame.size(); ++j)
            logs[k][j] = IsVoiced(frame[j].frequency, costs.fmax) ? std::log2(frame[j].frequency) : NAN;
    }
    for (std::size_t j = 0; j < frames[0].size(); ++j)
        scores[0][j] = frames[0][j].strength;
    for (std::size_t k = 1; k < n; ++k) {
        const std::vector<double>& prevLog = logs[k - 1];
        const std::vector<double>& prevScore = scores[k - 1];
        for (std::size_t j = 0; j < frames[k].size(); ++j) {
            const double lj = logs[k][j];
            const bool voiced = !std::isnan(lj);
            double best = -INFINITY;
            int from = 0;
            for (std::size_t l = 0; l < prevLog.size(); ++l) {
                const bool prevVoiced = !std::isnan(prevLog[l]);
                // Staying unvoiced is free, a change of voicing costs a fixed amount, and a voiced
                // step costs octaveJump per octave in either direction.
                double cost = 0;
                if (voiced && prevVoiced)
                    cost = costs.octaveJump * std::fabs(prevLog[l] - lj);
                else if (voiced != prevVoiced)
                    cost = costs.voicedUnvoiced;
                const double score = prevScore[l] - cost;
                if (score > best) {
                    best = score;
                    from = static_cast<int>(l);
                }
            }
            // After an empty frame best is still minus infinity, so the score starts afresh from
            // the slot's own strength.
            scores[k][j] = frames[k][j].strength + (prevLog.empty() ? 0.0 : best);
            back[k][j] = from;
        }
    }
    // The end slot among the slots the last frame used (first of equal ones).
    const std::vector<double>& last = scores[n - 1];
    int slot = static_cast<int>(std::max_element(last.begin(), last.end()) - last.begin());
    for (std::size_t k = n; k-- > 0;) {
        if (frames[k].empty())
            slot = 0;
        else {
            const double f = frames[k][static_cast<std::size_t>(slot)].frequency;
            result[k] = IsVoiced(f, costs.fmax) ? f : 0.0;
            // The back pointer of frame k is an index into frame k - 1, the next one visited.
            if (k > 0)
                slot = back[k][static_cast<std::size_t>(slot)];
        }
    }
    return result;
}

CFrameAutocorrelation::CFrameAutocorrelation() = default;
CFrameAutocorrelation::~CFrameAutocorrelation() = default;

bool CFrameAutocorrelation::Init(int width, int lags)
{
    m_fft.reset();
    m_width = 0;
    // The upper bound keeps width + lags within 2^29, so the doubling below cannot overflow an
    // int.
    if (width < 2 || width > (1 << 28) || lags < 1 || lags > width)
        return false;
    // Zero padding keeps the circular correlation from wrapping into the wanted lags: width 1000
    // with 500 lags takes length 2048, where lag 500 would meet lag 1548, which is zero for 1000
    // samples.
    int length = 8;
    while (length < width + lags)
        length *= 2;
    try {
        // Estimated plans: measuring the two transforms would take longer than a track of
        // minutes spends in them.
        m_fft = std::make_unique<CRealFFT>(length, 1.0, true);
        // The two extra values make room for length / 2 + 1 complex bins in place.
        m_buffer.assign(static_cast<std::size_t>(length) + 2, 0.0);
    } catch (const std::bad_alloc&) {
        m_fft.reset();
        return false;
    }
    if (!m_fft->IsUsable())
        return false;
    m_width = width;
    return true;
}

// Needs a successful Init and a frame in the first m_width samples with zeros behind it. The
// result overwrites the frame.
double* CFrameAutocorrelation::Compute()
{
    double* data = m_buffer.data();
    m_fft->Forward(data);
    const std::size_t bins = m_buffer.size() / 2;
    for (std::size_t k = 0; k < bins; ++k) {
        // The squared magnitude with zero phase is the power spectrum, whose inverse transform is
        // the autocorrelation.
        data[2 * k] = data[2 * k] * data[2 * k] + data[2 * k + 1] * data[2 * k + 1];
        data[2 * k + 1] = 0;
    }
    m_fft->Inverse(data, data);
    // Restores the zero padding for the next frame, so values at m_width and beyond are not
    // available to the caller.
    std::fill(m_buffer.begin() + m_width, m_buffer.end(), 0.0);
    return data;
}

} // namespace qor
