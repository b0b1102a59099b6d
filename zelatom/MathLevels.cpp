// The MATH atoms that process samples one at a time with memory across steps:
//
//   AGCR     X, FULL, AMAX, NULL, GMAX, GREF, GINT, DELAY, PAUSE -> Y
//            automatic gain control with a look-ahead delay and quantised gain steps
//   LIMITER  X, TYPE, MAX, LIM -> Y, Q    hard, arc-tangent or exponential limiting
//   PPM      X, TYPE, T, UNIT, REF, SIZE -> Y, M, P   level meter with hold, decay or RMS
//
// A step processes one number or every element of a vector; state carries over, so a stream
// of blocks is processed as one signal.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/WideFormat.h"
#include "zelatom/AtomPrototypes.h"
#include "zelatom/MathAtom.h"

namespace qor {

namespace {

// Feeds each sample in order through a state held by the atom, so cutting a stream into shorter or
// longer vectors does not change the processing. SecondPass has to succeed before the steps: it
// reads the parameters once, refuses bad values and resets the state, except for PPM's maximum.
// After that a step reads nothing but X. AGCR and LIMITER hand their sample function to Process in
// the shared base class, which writes one output sample for each input sample. PPM runs its own
// loop, because its outputs are single numbers whatever the shape of X.
constexpr const wchar_t* kFile = L"MathLevels.cpp";

constexpr const wchar_t* kAgcrInputs[]
    = { L"X", L"FULL", L"AMAX", L"NULL", L"GMAX", L"GREF", L"GINT", L"DELAY", L"PAUSE", nullptr };
constexpr const wchar_t* kLimiterInputs[] = { L"X", L"TYPE", L"MAX", L"LIM", nullptr };
constexpr const wchar_t* kLimiterOutputs[] = { L"Y", L"Q", nullptr };
// The order must match ELimiter, because the position of the keyword is stored in m_kind and
// compared with those constants.
constexpr const wchar_t* kLimiterKinds[] = { L"Rectangle", L"Atan", L"Exponential", nullptr };
constexpr const wchar_t* kPpmInputs[] = { L"X", L"TYPE", L"T", L"UNIT", L"REF", L"SIZE", nullptr };
constexpr const wchar_t* kPpmOutputs[] = { L"Y", L"M", L"P", nullptr };
// Matches EEnvelope by position, and the list of units below matches EMeterUnit in the same way.
constexpr const wchar_t* kPpmKinds[] = { L"Hold", L"Exponential", L"RMS", nullptr };
constexpr const wchar_t* kPpmUnits[] = { L"Value", L"Square", L"Ratio", L"DB", nullptr };
constexpr const wchar_t* kPortsY[] = { L"Y", nullptr };

// The sample atoms: Y made from X (a number 0 or a vector of zeros), and a step that runs
// one sample operation over X into Y.
class CSPAtomMATHSamples : public CSPAtomMATH {
protected:
    // Gives Y the shape of X and fills it with zeros. It returns false when X is missing or of
    // another type, and also when a setter does not report the type asked for, so the caller has
    // one result to test.
    bool MakeOutputFromX()
    {
        const CSPData* x = InputData(1);
        CSPData* y = GetOutput(1)->WaitForConsumers();
        if (x && x->GetType() == SPDATA_NUMBER)
            return y->SetNumber(0) == SPDATA_NUMBER;
        if (x && x->GetType() == SPDATA_VECTOR)
            return y->SetVectorFilled(x->GetLength(), 0) == SPDATA_VECTOR;
        return false;
    }
    // Fails with a formatted text naming inputs, with our location when located.
    bool Refuse(const wchar_t* format, std::initializer_list<int> inputs, bool located, int line)
    {
        std::vector<const wchar_t*> names;
        for (int i : inputs)
            names.push_back(GetInputName(i));
        // The format call below takes three names whatever the text needs, so shorter lists are
        // filled up with empty strings. The lists passed in this file hold at most three inputs.
        names.resize(3, L"");
        const std::wstring text = FormatW(format, names[0], names[1], names[2]);
        return located ? FailAt(text, kFile, line) : Fail(text);
    }
    // Runs sample over the number X or over X's elements (at most Y's length) into Y.
    template <class Sample> bool Process(const CSPData& x, CSPData& y, Sample sample)
    {
        // The type of Y decides, not that of X, because Y was shaped during preparation and the
        // step has to fit it.
        if (y.GetType() == SPDATA_NUMBER)
            return StoreNumber(y, sample(x.GetNumber()));
        const int n = ElementCount(y, { &x });
        if (n < 0)
            return false;
        const double* in = x.GetVector(0);
        double* out = y.GetVector(0);
        // The sample function is called exactly once for each element and in rising order. AGCR
        // and LIMITER depend on this, since each call changes their state. The function object is
        // a copy, but it captures the atom's this pointer, so the state itself is not copied.
        for (int i = 0; i < n; ++i)
            out[i] = sample(in[i]);
        return true;
    }
};

// --- AGCR -------------------------------------------------------------------------------------

class CSPAtomMATHAGCR final : public CSPAtomMATHSamples {
public:
    // No signature table is given here: the shape of X is checked in SecondPass instead.
    static constexpr SAtomPorts kPorts { kAgcrInputs, kPortsY };

    // Pass 1 shapes Y as a first guess; pass 2 needs it shaped.
    bool FirstPass() override
    {
        MakeOutputFromX();
        return true;
    }

    bool SecondPass() override
    {
        if (!MakeOutputFromX())
            return Refuse(L"input %s is neither a number nor a vector", { 1 }, true, __LINE__);
        // FULL has to be read before AMAX, whose default is half of it. The || chain keeps that
        // order and stops at the first value that cannot be read.
        if (!GetInput(2)->GetNumberParam(m_full, 1.0) || !GetInput(3)->GetNumberParam(m_amax, m_full * 0.5)
            || !GetInput(4)->GetNumberParam(m_null, 0))
            return Refuse(L"bad input(s) %s, %s, and/or %s", { 2, 3, 4 }, true, __LINE__);
        // Written as a negated condition so that NaN is refused too. AMAX above 0 matters because
        // ComputeGain divides it by the peak and takes the logarithm.
        if (!(m_null <= m_amax && m_amax > 0 && m_amax < m_full))
            return Refuse(L"bad value(s) for input(s) %s, %s, and/or %s", { 2, 3, 4 }, true, __LINE__);
        if (!GetInput(5)->GetNumberParam(m_gmax, 8.0) || !GetInput(6)->GetNumberParam(m_gref, 1.5)
            || !GetInput(7)->GetNumberParam(m_gint, 1.1))
            return Refuse(L"bad input(s) %s, %s, and/or %s", { 5, 6, 7 }, true, __LINE__);
        // GINT must be above 1, or the loop in ComputeGain that multiplies by it would not grow
        // and might never end.
        if (!(m_gint > 1 && m_gmax > 1 && m_gref > 1))
            return Refuse(L"bad value(s) for input(s) %s, %s, and/or %s", { 5, 6, 7 }, true, __LINE__);
        // The default pause limit, 16 delays, is an int too: a delay beyond a 16th of the int
        // range is refused with the other bad delays.
        const bool delayRead = GetInput(8)->GetIntParam(m_delay, 64);
        // Computed in 64 bits, where 16 times any int fits. The largest delay whose default still
        // fits an int is 134217727.
        const std::int64_t defaultPause = std::int64_t { 16 } * m_delay;
        const bool pauseFits = defaultPause >= std::numeric_limits<int>::min()
            && defaultPause <= std::numeric_limits<int>::max();
        // DELAY is read first because the default of PAUSE derives from it. If that default does
        // not fit, 0 is passed in its place, and the test of pauseFits below refuses the values.
        if (!delayRead
            || !GetInput(9)->GetIntParam(m_pauseLimit, pauseFits ? static_cast<int>(defaultPause) : 0))
            return Refuse(L"bad input(s) %s and/or %s", { 8, 9 }, false, 0);
        // A delay of at least 3 keeps DELAY / 2 at 1 or more, which ComputeGain needs when it
        // divides by the countdown.
        if (m_delay < 3 || !pauseFits || m_pauseLimit < m_delay)
            return Refuse(L"bad values for input(s) %s and/or %s", { 8, 9 }, false, 0);
        // Checked before the two buffers are made, so that an impossible size ends in an error
        // text. The cast to unsigned is valid because negative delays were refused above.
        if (!FitsInMemory(2 * static_cast<std::uint64_t>(m_delay), sizeof(double)))
            return FailAt(
                L"short on storage when allocating internal buffers m_Ymem and m_Xmem", kFile, __LINE__);
        m_line.assign(static_cast<std::size_t>(m_delay), 0.0);
        m_magnitudes.assign(static_cast<std::size_t>(m_delay), 0.0);
        m_position = 0;
        m_peak = 0;
        m_target = 1;
        m_gain = 1;
        m_ratio = 1;
        // The first block runs at gain 1 for DELAY samples, and only then is a peak taken. Until
        // that point the line still delivers its initial zeros.
        m_countdown = m_delay;
        m_pause = 0;
        return true;
    }

    EStep Step(InputSpan, OutputSpan) override
    {
        return RunStep([this](const CSPData** in, CSPData& y) {
            return Process(*in[0], y, [this](double x) { return Sample(x); });
        });
    }

private:
    double Sample(double x)
    {
        // The slot is read before it is overwritten, so the sample leaving was stored exactly
        // DELAY calls earlier. The gain applied is the one reached by the previous call.
        const double out = m_line[m_position] * m_gain;
        m_line[m_position] = x;
        m_magnitudes[m_position] = std::fabs(x);
        m_position = (m_position + 1) % m_delay;
        // Tests the new sample against the target and not the present gain, because the gain may
        // still be climbing toward it. With FULL = 1 and a target of 2, a sample of 0.6 would
        // reach 1.2 and starts a new gain at once.
        if (std::fabs(x) * m_target > m_full) {
            m_peak = std::fabs(x);
            m_pause = 0;
            // The correction is spread over half the delay, so it is complete before the loud
            // sample leaves the line: with DELAY = 64 the gain arrives after 32 samples and the
            // sample after 64.
            m_countdown = m_delay / 2;
            ComputeGain(true);
        } else if (m_countdown == 0) {
            // The window holds the last DELAY magnitudes, including the present one. The search
            // over the whole buffer runs once for each completed countdown, not for each sample.
            m_peak = *std::max_element(m_magnitudes.begin(), m_magnitudes.end());
            m_countdown = m_delay;
            // The pause is counted in samples, a whole block at a time, and one louder block
            // clears it. With NULL at 0 no block counts as a pause, as magnitudes are not below 0.
            // With the default PAUSE the 16th quiet block in a row brings the gain back to 1.
            m_pause = m_peak < m_null ? m_pause + m_delay : 0;
            ComputeGain(m_pause < m_pauseLimit);
        }
        // Must follow the new ratio: the multiplication in this call is the first of the
        // countdown's steps, and the decrement below counts it.
        m_gain *= m_ratio;
        --m_countdown;
        return out;
    }

    // Needs m_peak and m_countdown set by the caller. Without active the target stays 1, which is
    // how a long pause releases the gain.
    void ComputeGain(bool active)
    {
        m_target = 1;
        if (active) {
            // A silent block has no finite ratio to AMAX, so it gets the largest gain directly.
            if (m_peak <= 0) {
                m_target = m_gmax;
            } else if (m_peak < m_amax) {
                // The gain sought is GREF to the power of the number of halvings below AMAX.
                // Dividing by the root of GINT makes the loop below end on the nearest power in
                // ratio terms. By default, a peak of 0.25 is one halving below 0.5, so q = 1.5 /
                // 1.0488 = 1.43.
                const double q
                    = std::pow(m_gref, std::log(m_amax / m_peak) / std::log(2.0)) / std::sqrt(m_gint);
                if (q > 1) {
                    double g = m_gint;
                    // Steps through 1.1, 1.21, 1.331 and 1.4641 and stops at the first value not
                    // below q, here 1.4641. The test against GMAX ends the climb early for very
                    // small peaks.
                    while (g < q && g < m_gmax)
                        g *= m_gint;
                    m_target = g;
                }
                // The last step of the loop may overshoot, so the cap can give a gain that is not
                // a power of GINT: by default 1.1 to the 22nd is 8.14 and becomes 8.
                m_target = std::min(m_target, m_gmax);
            }
        }
        // The factor which, applied once for each remaining sample, carries the gain to the
        // target. Going from 1 to 2 in 64 samples takes about 1.0109 each time. It starts from the
        // actual gain, so rounding left over from one ramp is not carried into the next.
        m_ratio = m_target == m_gain ? 1 : std::pow(m_target / m_gain, 1.0 / m_countdown);
    }

    double m_full = 1, m_amax = 0.5, m_null = 0, m_gmax = 8, m_gref = 1.5, m_gint = 1.1;
    int m_delay = 64;
    int m_pauseLimit = 1024;
    std::vector<double> m_line; // the last n input samples
    std::vector<double> m_magnitudes; // their absolute values
    // The slot written next, which is also the oldest sample and the next one to leave.
    int m_position = 0;
    double m_peak = 0;
    // The target is the gain aimed at, the gain is the one applied now, and the ratio moves one
    // toward the other at each sample.
    double m_target = 1;
    double m_gain = 1;
    double m_ratio = 1;
    int m_countdown = 0;
    int m_pause = 0;
};

// --- LIMITER ----------------------------------------------------------------------------------

enum ELimiter { LIMIT_RECTANGLE, LIMIT_ATAN, LIMIT_EXPONENTIAL };

class CSPAtomMATHLIMITER final : public CSPAtomMATHSamples {
public:
    static constexpr SAtomPorts kPorts { kLimiterInputs, kLimiterOutputs };

    // Pass 1 shapes the outputs as a first guess; pass 2 needs them shaped.
    bool FirstPass() override
    {
        MakeOutputs();
        return true;
    }

    bool SecondPass() override
    {
        // The outputs come first, so an unsuitable X is reported before the parameters are looked
        // at.
        if (!MakeOutputs())
            return FailAt(
                FormatW(L"output %s is neither a number nor a vector", GetOutputName(1)), kFile, __LINE__);
        if (!GetInput(2)->GetKeywordParam(m_kind, kLimiterKinds, LIMIT_RECTANGLE))
            return Refuse(L"bad value for input %s", { 2 }, true, __LINE__);
        if (!GetInput(3)->GetNumberParam(m_max, 1) || !(m_max > 0))
            return Refuse(L"bad value for input %s", { 3 }, true, __LINE__);
        // LIM is checked against MAX, so MAX has to be read before it.
        if (!GetInput(4)->GetNumberParam(m_lim, 1) || !(m_lim > 0 && m_lim <= m_max))
            return Refuse(L"bad value for input %s", { 4 }, true, __LINE__);
        m_ratio = m_lim / m_max;
        // The knee scales the soft curves so that they leave LIM with slope 1 and approach MAX;
        // std::asin(1.0) is half of pi, the limit of the arc tangent. When LIM equals MAX the knee
        // would be 0 and the curves would divide by it, so the kind becomes Rectangle.
        if (m_max > m_lim)
            m_knee = m_kind == LIMIT_ATAN ? (1 - m_ratio) / std::asin(1.0) : 1 - m_ratio;
        else
            m_kind = LIMIT_RECTANGLE;
        m_passed = 0;
        m_limited = 0;
        return true;
    }
    void InvalidState() override { FailAt(L"invalid state", kFile, __LINE__); }

    EStep Step(InputSpan, OutputSpan) override
    {
        return RunStep([this](const CSPData** in, CSPData& y) {
            if (!Process(*in[0], y, [this](double x) { return Limit(x); }))
                return false;
            // Follows Process, which updates the counters, so Q includes the samples of this step.
            // The cast makes the division a floating-point one.
            return StoreNumber(*m_ppOutputValues[1], static_cast<double>(m_limited) / (m_limited + m_passed));
        });
    }

private:
    bool MakeOutputs() { return MakeOutputFromX() && StoreNumber(*GetOutput(2)->WaitForConsumers(), 0); }

    double Limit(double x)
    {
        // Both limits count as passed, so a sample of exactly LIM is returned unchanged.
        if (x >= -m_lim && x <= m_lim) {
            ++m_passed;
            return x;
        }
        ++m_limited;
        const double sign = x > m_lim ? 1 : -1;
        // Dividing by the signed maximum gives the magnitude as a fraction of MAX. One curve then
        // serves both signs, and the sign is put back at the end.
        const double u = x / (sign * m_max);
        double y = m_lim;
        // For MAX = 1, LIM = 0.5 and x = 1 the arc tangent gives about 0.82 and the exponential 1
        // - 0.5 / e = 0.816. Both start from LIM itself, so the output has no jump there.
        if (m_kind == LIMIT_ATAN)
            y = m_max * (m_ratio + m_knee * std::atan((u - m_ratio) / m_knee));
        else if (m_kind == LIMIT_EXPONENTIAL)
            y = m_max * (1 - m_knee * std::exp(-(u - m_ratio) / m_knee));
        return sign * y;
    }

    int m_kind = LIMIT_RECTANGLE;
    double m_max = 1, m_lim = 1, m_ratio = 1, m_knee = 0;
    long long m_passed = 0;
    long long m_limited = 0;
};

// --- PPM --------------------------------------------------------------------------------------

enum EEnvelope { ENVELOPE_HOLD, ENVELOPE_EXPONENTIAL, ENVELOPE_RMS };
enum EMeterUnit { UNIT_VALUE, UNIT_SQUARE, UNIT_RATIO, UNIT_DB };

// The meter scale: dB below the reference and the marks counted down from the top.
constexpr double kMeterDb[] = { 0, 20, 50, 80, 140 };
// The two tables are read as pairs and must have the same length.
constexpr double kMeterMarks[] = { 0, 19.5, 25.5, 28.5, 32 };

double MeterDeflection(double level, double size)
{
    // Turned into dB below the reference, so 0 is full deflection and larger values are quieter. A
    // silent envelope arrives as minus infinity and is caught by the test for 140.
    const double d = -level;
    if (std::isnan(d) || d >= 140)
        return 0;
    if (d < 0)
        return size;
    int i = 0;
    // The loop needs no bound of its own: d is below 140 here, so it stops at the last interval at
    // the latest.
    while (d > kMeterDb[i + 1])
        ++i;
    // Interpolates linearly between two marks. At -35 dB the interval is 20 to 50, the mark is
    // 19.5 + 15 / 30 * 6 = 22.5, and a size of 100 gives 9.5 * 100 / 32 = 29.7.
    const double mark = kMeterMarks[i]
        + (d - kMeterDb[i]) / (kMeterDb[i + 1] - kMeterDb[i]) * (kMeterMarks[i + 1] - kMeterMarks[i]);
    return (32 - mark) * size / 32;
}

class CSPAtomMATHPPM final : public CSPAtomMATHSamples {
public:
    static constexpr SAtomPorts kPorts { kPpmInputs, kPpmOutputs };

    bool FirstPass() override
    {
        // The three outputs are numbers for either shape of X, so pass 1 can settle them without
        // looking at X.
        for (int i = 1; i <= 3; ++i)
            StoreNumber(*GetOutput(i)->WaitForConsumers(), 0);
        return true;
    }

    bool SecondPass() override
    {
        const int xType = GetInput(1)->GetDataType();
        if (xType != SPDATA_NUMBER && xType != SPDATA_VECTOR)
            return Refuse(L"input %s is neither a number nor a vector", { 1 }, true, __LINE__);
        if (!GetInput(2)->GetKeywordParam(m_kind, kPpmKinds, ENVELOPE_HOLD))
            return Refuse(L"bad value for input %s", { 2 }, true, __LINE__);
        if (!GetInput(3)->GetIntParam(m_length, 100) || m_length <= 0)
            return Refuse(L"bad value for input %s", { 3 }, true, __LINE__);
        m_value = 0;
        m_hold = 0;
        // Needs both the kind and T. For Exponential it is the factor for one sample: with T = 100
        // it is 0.9931, and 100 such factors halve the value. For RMS it is the starting mean
        // square, 0.
        m_state = m_kind == ENVELOPE_EXPONENTIAL ? std::pow(0.5, 1.0 / m_length) : 0;
        if (!GetInput(4)->GetKeywordParam(m_unit, kPpmUnits, UNIT_VALUE))
            return Refuse(L"bad value for input %s", { 4 }, true, __LINE__);
        if (!GetInput(5)->GetNumberParam(m_reference, 1.0) || !(m_reference > 0))
            return Refuse(L"bad value for input %s", { 5 }, true, __LINE__);
        if (!GetInput(6)->GetNumberParam(m_size, 100.0) || !(m_size > 0))
            return Refuse(L"bad value for input %s", { 6 }, true, __LINE__);
        return true;
    }
    void InvalidState() override { FailAt(L"invalid state", kFile, __LINE__); }

    EStep Step(InputSpan, OutputSpan) override
    {
        return RunStep([this](const CSPData** in, CSPData& y) {
            const CSPData& x = *in[0];
            if (x.GetType() == SPDATA_NUMBER) {
                Envelope(x.GetNumber());
            } else {
                const double* v = x.GetVector(0);
                // Envelope runs for each element, but only the state after the last one is shown.
                // A value of another type gives a count of 0 and leaves the envelope as it was.
                for (int i = 0, n = x.GetType() == SPDATA_VECTOR ? x.GetLength() : 0; i < n; ++i)
                    Envelope(v[i]);
            }
            // Computed whatever the unit is, because the deflection P depends on it. An envelope
            // of 0 gives minus infinity.
            const double level = 20 * std::log10(m_value / m_reference);
            double shown = m_value, maximum = m_maximum;
            switch (m_unit) {
            case UNIT_SQUARE:
                shown *= m_value;
                maximum *= m_maximum;
                break;
            case UNIT_RATIO:
                shown /= m_reference;
                maximum /= m_reference;
                break;
            case UNIT_DB:
                shown = level;
                maximum = 20 * std::log10(m_maximum / m_reference);
                break;
            default:
                break;
            }
            y.UpdateNumber(shown);
            m_ppOutputValues[1]->UpdateNumber(maximum);
            m_ppOutputValues[2]->UpdateNumber(MeterDeflection(level, m_size));
            return true;
        });
    }

private:
    void Envelope(double x)
    {
        const double a = std::fabs(x);
        if (m_kind == ENVELOPE_HOLD) {
            if (a > m_value)
                m_hold = 0;
            // A peak keeps its place for T samples after its own, then the current magnitude
            // replaces it, even if smaller. With T = 2 the magnitudes 5, 1, 1, 1 give 5, 5, 5, 1.
            // A larger sample clears the count above and is taken at once.
            if (m_hold > 0) {
                --m_hold;
            } else {
                m_value = a;
                m_hold = m_length;
            }
        } else if (m_kind == ENVELOPE_EXPONENTIAL) {
            // The old envelope decays by one factor, and a louder sample lifts it immediately.
            m_value = std::max(m_state * m_value, a);
        } else {
            // Each sample enters the mean with weight 1 / T. The factor 2 under the root makes a
            // steady sine read as its peak: amplitude 1 has a mean square of 0.5, which gives 1.
            m_state = ((m_length - 1) * m_state + x * x) / m_length;
            m_value = m_state > 0 ? std::sqrt(2 * m_state) : 0;
        }
        m_maximum = std::max(m_maximum, m_value);
    }

    double m_value = 0; // v
    int m_kind = ENVELOPE_HOLD;
    double m_state = 0; // the decay factor, or the running mean square
    // The samples for which the held value still stays, used by Hold only.
    int m_hold = 0;
    int m_length = 100; // T
    int m_unit = UNIT_VALUE;
    double m_reference = 1;
    double m_size = 100;
    // Since construction; never reset.
    double m_maximum = -std::numeric_limits<double>::max();
};

// The defaults and limits in these texts repeat the values in the SecondPass methods, so a change
// there has to be made here as well.
constexpr SAtomClass kLevelClasses[] = {
    { L"MATH", L"AGCR", &MakePrototype<CSPAtomMATHAGCR>,
        L"Automatic gain control with a look-ahead delay and quantised gain steps.",
        { L"AGCR X FULL AMAX NULL GMAX GREF GINT DELAY PAUSE",
            L"X: the signal, read each step; a number or a vector; the samples of successive steps form one "
            L"stream\n"
            L"FULL=1: the full-scale magnitude; an incoming sample that the gain sought would lift above it "
            L"starts a new gain at once, reached within DELAY/2 samples\n"
            L"AMAX=FULL/2: the peak magnitude the gain aims at, above 0, below FULL and not below NULL\n"
            L"NULL=0: the peak magnitude below which a block counts as a pause\n"
            L"GMAX=8: the largest gain, above 1\n"
            L"GREF=1.5: the gain sought for each halving of the peak below AMAX, above 1\n"
            L"GINT=1.1: the gain step: gains are powers of GINT, above 1\n"
            L"DELAY[samples]=64: the look-ahead, the length of the blocks whose peak sets the gain, 3 or "
            L"more\n"
            L"PAUSE[samples]=16 DELAY: after this much pause the gain goes back to 1, not less than DELAY\n"
            L"Y: X delayed by DELAY samples times the gain, which moves smoothly to each new value; the "
            L"shape of X (the first DELAY samples are 0)",
            L"101: X is neither a number nor a vector, FULL, AMAX or NULL out of range, GMAX, GREF or "
            L"GINT not above 1, DELAY below 3 or PAUSE below DELAY" } },
    { L"MATH", L"LIMITER", &MakePrototype<CSPAtomMATHLIMITER>, L"Hard, arc-tangent or exponential limiting.",
        { L"LIMITER X TYPE MAX LIM",
            L"X: the signal, read each step; a number or a vector\n"
            L"TYPE=Rectangle: the curve above LIM, a keyword (or its beginning) or its number {Rectangle: "
            L"clipped at LIM, 0; Atan: an arc tangent from LIM toward MAX, 1; Exponential: an exponential "
            L"from LIM toward MAX, 2}\n"
            L"MAX=1: the magnitude the soft curves approach, above 0\n"
            L"LIM=1: the magnitude up to which X passes unchanged, above 0 and at most MAX (at MAX every "
            L"kind clips)\n"
            L"Y: the limited signal; the shape of X\n"
            L"Q: the share of samples limited since set-up, 0 to 1; a number",
            L"101: X is neither a number nor a vector, TYPE not a known kind, MAX not above 0, or LIM "
            L"not in (0, MAX]" } },
    { L"MATH", L"PPM", &MakePrototype<CSPAtomMATHPPM>, L"A level meter with hold, decay or RMS.",
        { L"PPM X TYPE T UNIT REF SIZE",
            L"X: the signal, read each step; a number or a vector; the samples of successive steps form one "
            L"stream\n"
            L"TYPE=Hold: how the envelope follows the magnitude, a keyword (or its beginning) or its number "
            L"{Hold: a peak held for T samples, 0; Exponential: a peak that halves in T samples, 1; RMS: the "
            L"square root of twice a running mean square over T samples, 2}\n"
            L"T[samples]=100: the hold, half-decay or averaging length, 1 or more\n"
            L"UNIT=Value: the unit of Y and M, a keyword (or its beginning) or its number {Value: the "
            L"envelope, 0; Square: its square, 1; Ratio: divided by REF, 2; DB: 20 log10 of the ratio to "
            L"REF, 3}\n"
            L"REF=1: the reference of Ratio, dB and the meter, above 0\n"
            L"SIZE=100: the full deflection of P, above 0\n"
            L"Y: the envelope at the end of the step in UNIT; a number\n"
            L"M: the largest envelope since the atom was made, in UNIT; a number\n"
            L"P: the meter deflection, 0 to SIZE, on a scale of marks at 0, -20, -50, -80 and -140 dB re "
            L"REF; a number",
            L"101: X is neither a number nor a vector, TYPE or UNIT not a known keyword, T below 1, or "
            L"REF or SIZE not above 0" } },
};

} // namespace

std::span<const SAtomClass> MathLevelAtoms()
{
    // The table has static storage, so the returned view stays valid after the call.
    return kLevelClasses;
}

} // namespace qor
