// The DSP atoms that make values or reshape vectors:
//
//   NOISE   TYPE, A, B, L -> Y          uniform or near-Gaussian numbers of a 16-bit generator
//   TONE    A, F, P, N, SR, L -> Y      a bank of sine oscillators with continuous phase
//   STEPS   X, DX, N, TYP -> Y          an arithmetic or geometric sequence
//   VMERGE  X, L, S, DIR -> Y, N        numbers or blocks collected into a sliding frame
//   VSPLIT  X, L, O, INC, REF -> Y      a strided selection of a vector, forwards or backwards
//   WINDOW  X, TYP, C, MODE -> Y, K     a window, or each frame multiplied by it
//
// Inputs whose size preparation fixed are checked in every step; a changed size ends the step
// with a text and is never read or written past.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "dsp/spectra/SpectrumKernels.h"
#include "dsp/spectra/WindowShapes.h"
#include "platform/WideFormat.h"
#include "zelatom/AtomPrototypes.h"
#include "zelatom/DspAtom.h"

namespace qor {

namespace {

// FailAt receives this name together with __LINE__, so each refusal in preparation carries its
// place in the source.
constexpr const wchar_t* kFile = L"DspGenerators.cpp";
constexpr double kTwoPi = 2 * std::numbers::pi;

// A nullptr ends each list. The position in a list is the port number: GetInput and InputData
// count from 1, while the in array of a step counts from 0, so B is GetInput(3) but in[2].
constexpr const wchar_t* kNoiseInputs[] = { L"TYPE", L"A", L"B", L"L", nullptr };
// The index in the list is the value stored in m_type, and Next tests for 0, so the order matters.
constexpr const wchar_t* kNoiseTypes[] = { L"linear", L"gauss", nullptr };
constexpr const wchar_t* kToneInputs[] = { L"A", L"F", L"P", L"N", L"SR", L"L", nullptr };
constexpr const wchar_t* kStepsInputs[] = { L"X", L"DX", L"N", L"TYP", nullptr };
constexpr const wchar_t* kStepsTypes[] = { L"arithmetical", L"geometrical", nullptr };
constexpr const wchar_t* kVmergeInputs[] = { L"X", L"L", L"S", L"DIR", nullptr };
constexpr const wchar_t* kVmergeOutputs[] = { L"Y", L"N", nullptr };
constexpr const wchar_t* kVsplitInputs[] = { L"X", L"L", L"O", L"INC", L"REF", nullptr };
constexpr const wchar_t* kWindowInputs[] = { L"X", L"TYP", L"C", L"MODE", nullptr };
constexpr const wchar_t* kWindowOutputs[] = { L"Y", L"K", nullptr };
constexpr const wchar_t* kPortsY[] = { L"Y", nullptr };

// Each row is one signature: four inputs, then two outputs. Row 0 takes X as single numbers with a
// numeric S, row 1 takes X as a block and lets S be anything. SecondPass and Step test
// m_nSignature against 1, so the rows must keep their order.
constexpr int kVmergeTable[] = {
    SIG_NUMBER, SIG_NUMBER, SIG_NUMBER, SIG_ANY, SIG_VECTOR, SIG_NUMBER, //
    SIG_VECTOR, SIG_NUMBER, SIG_ANY, SIG_ANY, SIG_VECTOR, SIG_NUMBER, //
};
constexpr int kVsplitTable[] = { SIG_VECTOR, SIG_ANY, SIG_ANY, SIG_ANY, SIG_ANY, SIG_VECTOR };

// --- NOISE ------------------------------------------------------------------------------------

class CSPAtomDSPNOISE final : public CSPAtomDSP {
public:
    static constexpr SAtomPorts kPorts { kNoiseInputs, kPortsY };

    // Only the shape of Y is settled here, from L alone: an empty L counts as 1, and an L below 1
    // is refused.
    bool FirstPass() override
    {
        int length = 0;
        return GetInput(4)->GetIntParam(length, 1) && length >= 1 && MakeNumberOrVector(1, length);
    }

    bool SecondPass() override
    {
        // Step reads A and B with GetNumber and no further test, so their types are settled here.
        // Their values may still change from step to step.
        if (GetInput(2)->GetDataType() != SPDATA_NUMBER || GetInput(3)->GetDataType() != SPDATA_NUMBER
            || !GetInput(1)->GetKeywordParam(m_type, kNoiseTypes, 0))
            return false;
        // Each instance starts its own sequence; QOR_NOISE_SEED fixes it for tests.
        const char* seed = std::getenv("QOR_NOISE_SEED");
        // Base 0 lets the seed be written in decimal, in hexadecimal with 0x, or in octal with a
        // leading 0. Text that is no number gives 0. Without the variable the object's address
        // serves, shifted because alignment leaves its low bits alike in all instances.
        m_state = seed ? static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 0))
                       : static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this) >> 4);
        // The generator has 16 bits of state, so higher seed bits have no effect: 65537 starts the
        // same sequence as 1. A seed of 0, or one whose low 16 bits are 0, also becomes 1 below.
        m_state &= 0xFFFF;
        if (m_state == 0)
            m_state = 1;
        return true;
    }

    EStep Step(InputSpan, OutputSpan) override
    {
        // A and B are read once per step and hold for the whole vector. The generator state runs
        // on from element to element and from step to step, so the same seed gives the same
        // numbers whether they come singly or in vectors.
        return RunStep([this](const CSPData** in, CSPData& y) {
            const double a = in[1]->GetNumber(), b = in[2]->GetNumber();
            if (y.GetType() == SPDATA_NUMBER)
                return StoreNumber(y, Next(a, b));
            double* out = y.GetVector(0);
            for (int i = 0, n = y.GetLength(); i < n; ++i)
                out[i] = Next(a, b);
            return true;
        });
    }

private:
    // Draws one number from the lower bound up to, but in exact arithmetic not including, the
    // upper one. The bounds may come in either order, and equal bounds give that value.
    double Uniform(double a, double b)
    {
        // The product stays below 2^32, so nothing is lost before the mask. From state 1 the next
        // state is 25173 + 13849 = 39022, which gives about 0.595 between 0 and 1. The multiplier
        // and the odd increment make the state run through all 65536 values before it repeats.
        m_state = (m_state * 25173u + 13849u) & 0xFFFF;
        return m_state / 65536.0 * std::fabs(b - a) + std::min(a, b);
    }
    // A linear number takes one draw, a gauss number twelve, so changing the type also changes how
    // fast the sequence is used up.
    double Next(double a, double b)
    {
        if (m_type == 0)
            return Uniform(a, b);
        // Each term has variance (2b)^2 / 12 = b^2 / 3, and twelve of them add up to 4 b^2. With a
        // = 0 and b = 0.5 the deviation is 1, and no result lies further than 6 from the mean, so
        // the tails are cut there.
        double sum = a;
        for (int i = 0; i < 12; ++i)
            sum += Uniform(-b, b);
        return sum;
    }

    int m_type = 0;
    std::uint32_t m_state = 1;
};

// --- TONE -------------------------------------------------------------------------------------

class CSPAtomDSPTONE final : public CSPAtomDSP {
public:
    static constexpr SAtomPorts kPorts { kToneInputs, kPortsY };

    // L decides between a number and a vector for Y. The count of partials has no influence on the
    // shape and is left to SecondPass.
    bool FirstPass() override
    {
        int length = 0;
        return GetInput(6)->GetIntParam(length, 1) && length >= 1 && MakeNumberOrVector(1, length);
    }

    // Settles the count of partials, writes the defaults of N and P back into their inputs, and
    // makes one phase per partial. N is checked even when a vector P then replaces it.
    bool SecondPass() override
    {
        // Kept as a double until the phases are made: a count no int holds is a request for
        // storage that cannot be had, not a number to wrap.
        double partials = 1;
        const int nType = GetInput(4)->GetDataType();
        if (nType == SPDATA_NUMBER)
            partials = std::trunc(InputData(4)->GetNumber());
        // Written as a negated comparison so that a NaN is refused too. The fraction is already
        // cut off, so 3.9 means 3 partials and 0.9 is refused.
        if ((nType != SPDATA_EMPTY && nType != SPDATA_NUMBER) || !(partials >= 1))
            return FailAt(L"bad fourth input, must be a number >= 1", kFile, __LINE__);
        GetInput(4)->StoreNumber(partials);
        // An empty P is stored as 0, so the first step finds a number there. A vector P sets the
        // count by its length, whatever N says.
        const int pType = GetInput(3)->GetDataType();
        if (pType == SPDATA_EMPTY)
            GetInput(3)->StoreNumber(0);
        else if (pType == SPDATA_VECTOR)
            partials = InputData(3)->GetLength();
        else if (pType != SPDATA_NUMBER)
            return FailAt(L"third input is neither a number nor a vector", kFile, __LINE__);
        if (!GetInput(5)->GetNumberParam(m_rate, 1.0))
            return FailAt(L"bad fifth input (srate)", kFile, __LINE__);
        // Both tests must come before the cast and the allocation: converting a double that is out
        // of range is undefined, and assign would throw instead of ending preparation with a text.
        // The first test also keeps an infinite count away from the cast in the second.
        if (partials > INT_MAX || !FitsInMemory(static_cast<std::uint64_t>(partials), sizeof(double)))
            return FailAt(L"cannot create phase", kFile, __LINE__);
        m_phases.assign(static_cast<std::size_t>(partials), 0.0);
        // The zeros are placeholders: the first step reads the start phases from P, so a value of
        // P that arrives only then still counts.
        m_first = true;
        return true;
    }

    // Each sample is the sum over all partials at their present phases, after which every phase
    // moves on by one sample. Because the phases are kept between steps, a change of F bends the
    // wave without a jump.
    EStep Step(InputSpan, OutputSpan) override
    {
        return RunStep([this](const CSPData** in, CSPData& y) {
            const int n = static_cast<int>(m_phases.size());
            const CSPData& a = *in[0];
            const CSPData& f = *in[1];
            const bool aVector = a.GetType() == SPDATA_VECTOR;
            const bool fVector = f.GetType() == SPDATA_VECTOR;
            // Vectors of amplitudes or frequencies must cover every partial in every step.
            if ((aVector && a.GetLength() < n) || (aVector && fVector && f.GetLength() < n)) {
                m_pStepFailure = L"TONE: the amplitudes A or frequencies F hold fewer values than partials";
                return false;
            }
            // This comes after the length checks, so a first step that fails there leaves the
            // start phases still to be read.
            if (m_first) {
                const CSPData* p = in[2];
                for (int i = 0; i < n; ++i) {
                    double start = 0;
                    if (p && p->GetType() == SPDATA_NUMBER)
                        start = p->GetNumber();
                    else if (p && p->GetType() == SPDATA_VECTOR && i < p->GetLength())
                        start = p->GetVector(0)[i];
                    // fmod keeps the sign, so a phase lies between -2 pi and 2 pi, and a start of
                    // -7 becomes about -0.717. Partials beyond the end of a vector P start at 0.
                    m_phases[i] = std::fmod(start, kTwoPi);
                }
                m_first = false;
            }
            // The phase advance per sample for 1 Hz. With SR = 8000 and a partial of 1000 Hz the
            // advance is 2 pi / 8, so one period takes eight samples.
            const double w = kTwoPi / m_rate;
            const double fundamental = f.GetType() == SPDATA_NUMBER ? f.GetNumber() : 0;
            // A vector A weighs the partials one by one, so the sum needs no further factor. A
            // number A leaves each partial at amplitude 1 and scales the sum once.
            const double scale = aVector ? 1 : (a.GetType() == SPDATA_NUMBER ? a.GetNumber() : 0);
            const int m = y.GetType() == SPDATA_VECTOR ? y.GetLength() : 1;
            double* out = y.GetType() == SPDATA_VECTOR ? y.GetVector(0) : nullptr;
            for (int j = 0; j < m; ++j) {
                double sum = 0;
                for (int i = 0; i < n; ++i) {
                    const double amplitude = aVector ? a.GetVector(0)[i] : 1;
                    // Partials count from 0 here, hence i + 1: a fundamental of 100 Hz gives 100,
                    // 200, 300 Hz and so on. The harmonics are used unless both A and F are
                    // vectors.
                    const double frequency = aVector && fVector ? f.GetVector(0)[i] : (i + 1) * fundamental;
                    // The sine is taken before the phase advances, so the very first sample shows
                    // the start phases. Wrapping the phase in each sample keeps it small, and so
                    // keeps its precision over a long run.
                    sum += amplitude * std::sin(m_phases[i]);
                    m_phases[i] = std::fmod(m_phases[i] + w * frequency, kTwoPi);
                }
                if (out)
                    out[j] = sum * scale;
                else
                    StoreNumber(y, sum * scale);
            }
            return true;
        });
    }

private:
    std::vector<double> m_phases; // one per partial
    bool m_first = true;
    double m_rate = 1;
};

// --- STEPS ------------------------------------------------------------------------------------

class CSPAtomDSPSTEPS final : public CSPAtomDSP {
public:
    static constexpr SAtomPorts kPorts { kStepsInputs, kPortsY };

    // Fixes the kind and the count of values, and with them the size of Y. X and DX are checked
    // only for type, since Step reads their values anew.
    bool SecondPass() override
    {
        if (GetInput(1)->GetDataType() != SPDATA_NUMBER || GetInput(2)->GetDataType() != SPDATA_NUMBER)
            return FailAt(L"first and second input must be numbers", kFile, __LINE__);
        int n = 0;
        if (!GetInput(3)->GetInt(n) || n < 2)
            return FailAt(L"bad third input (must be a number >= 2)", kFile, __LINE__);
        if (!GetInput(4)->GetKeywordParam(m_type, kStepsTypes, 0))
            return FailAt(L"bad fourth input (must be 'arithmetical' or 'geometrical')", kFile, __LINE__);
        if (GetOutput(1)->WaitForConsumers()->SetVectorFilled(n, 0) != SPDATA_VECTOR)
            return FailAt(L"cannot create first output", kFile, __LINE__);
        return true;
    }

    EStep Step(InputSpan, OutputSpan) override
    {
        return RunStep([this](const CSPData** in, CSPData& y) {
            const double dx = in[1]->GetNumber();
            double* out = y.GetVector(0);
            const int n = y.GetLength();
            // The length comes from Y itself, so the loop cannot run past the output, and an empty
            // Y is left alone.
            if (n > 0)
                out[0] = in[0]->GetNumber();
            // Each value builds on the one before, so rounding errors add up along the sequence. X
            // = 2, DX = 3 and N = 4 give 2, 5, 8, 11 as an arithmetic sequence and 2, 6, 18, 54 as
            // a geometric one.
            for (int k = 1; k < n; ++k)
                out[k] = m_type == 0 ? out[k - 1] + dx : out[k - 1] * dx;
            return true;
        });
    }

private:
    int m_type = 0;
};

// --- VMERGE -----------------------------------------------------------------------------------

class CSPAtomDSPVMERGE final : public CSPAtomDSP {
public:
    static constexpr SAtomPorts kPorts { kVmergeInputs, kVmergeOutputs, kStepAllPorts,
        DspSignature(kVmergeTable, 2, 1) };

    // The frame length is read first, because the shift is measured against it. The shift is the
    // length of the block in signature 1, otherwise the whole part of S.
    bool SecondPass() override
    {
        if (!GetInput(2)->GetInt(m_length) || m_length < 2)
            return FailAt(L"invalid second input (length)", kFile, __LINE__);
        if (m_nSignature == 1)
            m_shift = InputData(1)->GetLength();
        else {
            // Checked as a double: a NaN or a number no int holds is no shift.
            const double shift = std::trunc(InputData(3)->GetNumber());
            // The range is tested before the cast, and 0 marks a bad shift for the test below,
            // which serves both signatures. S = 2.9 becomes 2, while 0.5 and a NaN become 0 and
            // are refused.
            m_shift = shift >= 1 && shift <= m_length ? static_cast<int>(shift) : 0;
        }
        if (m_shift < 1 || m_shift > m_length)
            return FailAt(
                L"invalid first input (shift) must be >= 1 and <= second input (length)", kFile, __LINE__);
        if (!GetInput(4)->GetBoolParam(m_front, 0))
            return FailAt(L"invalid fourth input (directional switch)", kFile, __LINE__);
        // The zeros are the first content of the sliding frame, so early frames are padded with
        // them until enough values have come in.
        if (GetOutput(1)->WaitForConsumers()->SetVectorFilled(m_length, 0) != SPDATA_VECTOR)
            return FailAt(L"failed to create first output", kFile, __LINE__);
        if (!StoreNumber(*GetOutput(2)->WaitForConsumers(), 0))
            return FailAt(L"failed to create second output", kFile, __LINE__);
        // Preparing again starts over: the zeroed frame, the fill count and the frame count must
        // be reset together.
        m_filled = 0;
        m_frames = 0;
        return true;
    }

    // The history lives in Y itself; there is no second buffer. Each step shifts and overwrites
    // the values that the step before left there, which is why the length of Y is checked before
    // anything is touched.
    EStep Step(InputSpan in, OutputSpan out) override
    {
        const CSPData& x = *in[0];
        CSPData& y = *out[0];
        if (y.GetType() != SPDATA_VECTOR || y.GetLength() != m_length)
            return AbortStep(L"VMERGE: the frame Y changed its length");
        double* frame = y.GetVector(0);
        if (m_nSignature == 1) {
            if (x.GetType() != SPDATA_VECTOR || x.GetLength() != m_shift)
                return AbortStep(L"VMERGE: the block X changed its length since preparation");
            // The shift must come first, since the block then overwrites the m_shift places it
            // frees. With L = 5 and a block of 2, the frame 1 2 3 4 5 becomes 3 4 5 followed by
            // the block, or with DIR = 1 the block followed by 1 2 3.
            Shift(frame);
            std::copy(x.GetVector(0), x.GetVector(0) + m_shift, frame + (m_front ? 0 : m_length - m_shift));
            StoreNumber(*out[1], ++m_frames);
            return EStep::Done;
        }
        // The shift waits until the first number of the next group, so a finished frame stays
        // whole in Y until then. With L = 4 and S = 2 the numbers 1 and 2 give 0 0 1 2. The 3
        // first shifts this and leaves 1 2 3 2 unannounced, and the 4 completes 1 2 3 4.
        if (m_filled == m_shift) {
            Shift(frame);
            m_filled = 0;
        }
        // Numbers of one group stand in order of arrival in both directions. With DIR = 1, L = 4
        // and S = 2, the numbers 1 to 4 end as 3 4 1 2; only S = 1 puts the newest value first
        // every time.
        frame[m_front ? m_filled : m_length - m_shift + m_filled] = x.GetNumber();
        // Until the group is full, the frame in Y is a mixture of old and new values, so the step
        // reports no new outputs and N does not advance.
        if (++m_filled < m_shift)
            return EStep::KeepOutputs;
        StoreNumber(*out[1], ++m_frames);
        return EStep::Done;
    }

private:
    // Moves the m_length - m_shift values that stay and leaves stale copies in the places to be
    // filled. The ranges may overlap, so the direction of copying matters: towards the end it must
    // run backwards, towards the front forwards. A shift equal to the frame length moves nothing.
    void Shift(double* frame) const
    {
        const int kept = m_length - m_shift;
        if (m_front)
            std::copy_backward(frame, frame + kept, frame + m_length);
        else
            std::copy(frame + m_shift, frame + m_length, frame);
    }

    int m_length = 0; // L
    int m_shift = 1; // d
    int m_front = 0; // DIR
    // Numbers received in the current group, unused for blocks. A value equal to m_shift means
    // that the frame is complete and its shift still pending.
    int m_filled = 0;
    // Frames given since preparation; this is the value of output N.
    int m_frames = 0;
};

// --- VSPLIT -----------------------------------------------------------------------------------

class CSPAtomDSPVSPLIT final : public CSPAtomDSP {
public:
    static constexpr SAtomPorts kPorts { kVsplitInputs, kPortsY, kStepAllPorts,
        DspSignature(kVsplitTable, 1, 1) };

    bool SecondPass() override
    {
        if (!GetInput(2)->GetInt(m_count))
            return FailAt(L"bad second input (length)", kFile, __LINE__);
        if (!GetInput(3)->GetIntParam(m_offset, 0))
            return FailAt(L"bad third input (offset)", kFile, __LINE__);
        if (!GetInput(4)->GetIntParam(m_step, 1))
            return FailAt(L"bad fourth input (step width)", kFile, __LINE__);
        if (!GetInput(5)->GetBoolParam(m_backward, 0))
            return FailAt(L"bad fifth input (direction)", kFile, __LINE__);
        // The signs are tested before Fits, whose sum is a meaningful bound only for a positive
        // count and step and an offset of at least 0.
        if (m_count <= 0 || m_offset < 0 || m_step <= 0 || !Fits(InputData(1)->GetLength()))
            return FailAt(L"numerically bad count, offset, and/or step", kFile, __LINE__);
        if (GetOutput(1)->WaitForConsumers()->SetVectorFilled(m_count, 0) != SPDATA_VECTOR)
            return FailAt(L"cannot create first output", kFile, __LINE__);
        return true;
    }

    // X may change its length between steps as long as the selection still fits. Backwards, the
    // selection is measured from the present end of X, so it moves with that length.
    EStep Step(InputSpan, OutputSpan) override
    {
        return RunStep([this](const CSPData** in, CSPData& y) {
            const CSPData& x = *in[0];
            if (x.GetType() != SPDATA_VECTOR || !Fits(x.GetLength()) || y.GetLength() != m_count) {
                m_pStepFailure = L"VSPLIT: the vector X is now too short for the selection";
                return false;
            }
            const double* v = x.GetVector(0);
            double* out = y.GetVector(0);
            // The index of the first value selected backwards. With 10 values, L = 3, O = 1 and
            // INC = 2, the backward indices are 7, 5, 3 and the forward ones 1, 3, 5. Fits
            // guarantees that the last backward index, length - O - INC L, is not below 0.
            const int c = x.GetLength() - m_step - m_offset;
            for (int i = 0; i < m_count; ++i)
                out[i] = m_backward ? v[c - i * m_step] : v[m_offset + i * m_step];
            return true;
        });
    }

private:
    // The sum is made in long long, because the product of two ints can exceed an int. The bound
    // is the one the backward selection needs, and forwards it is stricter: O = 1, INC = 2 and L =
    // 3 need 7 values, although the last forward index is 5.
    bool Fits(int length) const { return static_cast<long long>(m_step) * m_count + m_offset <= length; }

    int m_count = 0; // L
    int m_offset = 0; // O
    int m_step = 1; // INC
    int m_backward = 0; // REF
};

// --- WINDOW -----------------------------------------------------------------------------------

class CSPAtomDSPWINDOW final : public CSPAtomDSP {
public:
    static constexpr SAtomPorts kPorts { kWindowInputs, kWindowOutputs };

    // The type of X chooses the mode. A number makes the window directly in Y, once; a vector
    // makes it in m_window, for each step to apply. K is stored here in both modes and does not
    // change in the steps.
    bool SecondPass() override
    {
        const CSPData* x = InputData(1);
        const int type = x ? x->GetType() : SPDATA_EMPTY;
        if (type == SPDATA_NUMBER) {
            // A NaN or a length no int holds is refused as too short.
            const double length = std::trunc(x->GetNumber());
            // The range is tested before the cast, and 0 leads to the refusal of short lengths
            // below. 5.7 gives a window of 5, while 2.9 is refused.
            m_length = length >= 3 && length <= INT_MAX ? static_cast<int>(length) : 0;
        } else if (type == SPDATA_VECTOR) {
            m_length = x->GetLength();
        } else {
            return Fail(FormatW(L"input 0 has bad type %d - number or vector expected", type));
        }
        m_frameMode = type == SPDATA_VECTOR;
        if (m_length < 3)
            return FailAt(L"bad length < 3", kFile, __LINE__);
        // These defaults stand for an empty TYP and MODE: keyword index 1, which is Hanning, and
        // normalisation on.
        int windowType = 1, normalise = 1;
        double parameter = 0;
        if (!GetInput(2)->GetKeywordParam(windowType, GetWindowKeywords().data(), 1))
            return FailAt(L"bad window type", kFile, __LINE__);
        if (!GetInput(3)->GetNumberParam(parameter, 0))
            return FailAt(L"bad window parameter (coef)", kFile, __LINE__);
        if (!GetInput(4)->GetBoolParam(normalise, 1))
            return FailAt(L"bad normalization mode (fourth input)", kFile, __LINE__);
        CSPData* y = GetOutput(1)->WaitForConsumers();
        // Y starts with ones when the window is made in it, and with zeros when it will receive
        // windowed frames. Either way the target handed to MakeWindow holds ones.
        if (y->SetVectorFilled(m_length, m_frameMode ? 0 : 1) != SPDATA_VECTOR)
            return FailAt(L"cannot create first output", kFile, __LINE__);
        // With a number X the vector stays empty, because the window is kept in Y alone.
        m_window.assign(static_cast<std::size_t>(m_frameMode ? m_length : 0), 1.0);
        double* target = m_frameMode ? m_window.data() : y->GetVector(0);
        const double factor = MakeWindow(windowType, normalise != 0, target, m_length, parameter);
        return StoreNumber(*GetOutput(2)->WaitForConsumers(), factor);
    }

    // With a number X there is nothing left to compute, and Y keeps the window made in
    // preparation. With a vector each frame is multiplied by the stored window.
    EStep Step(InputSpan, OutputSpan) override
    {
        return RunStep([this](const CSPData** in, CSPData& y) {
            if (!m_frameMode)
                return true;
            const CSPData& x = *in[0];
            // The stored window has exactly m_length values, so a longer frame would read past it.
            // A shorter one is refused as well, since the window and K belong to one length.
            if (x.GetType() != SPDATA_VECTOR || x.GetLength() != m_length || y.GetLength() != m_length) {
                m_pStepFailure = L"WINDOW: the frame X changed its length since preparation";
                return false;
            }
            WindowFrame(x.GetVector(0), m_window.data(), m_length, y.GetVector(0));
            return true;
        });
    }

private:
    std::vector<double> m_window; // frame mode
    int m_length = 0;
    bool m_frameMode = false;
};

// Each entry joins the group, the name, the prototype maker, a one-line summary and the help text:
// first the call, then one line per port. The texts repeat defaults, limits and keyword orders
// that the classes above set in code, so a change there must be carried over here.
constexpr SAtomClass kGeneratorClasses[] = {
    { L"DSP", L"NOISE", &MakePrototype<CSPAtomDSPNOISE>, L"Uniform or near-Gaussian random numbers.",
        { L"NOISE TYPE A B L",
            L"TYPE=linear: the distribution, a keyword or its index {linear: uniform between A and B; gauss: "
            L"A plus the sum of 12 uniform numbers between -B and B, mean A and standard deviation 2 B}\n"
            L"A: a number; linear: one bound; gauss: the mean\n"
            L"B: a number; linear: the other bound; gauss: half the width of each of the 12 terms\n"
            L"L=1: the count of numbers each step, at least 1\n"
            L"Y: a number (L is 1) or a vector of L new random numbers each step, from a 16-bit "
            L"congruential generator; the environment variable QOR_NOISE_SEED fixes its start" } },
    { L"DSP", L"TONE", &MakePrototype<CSPAtomDSPTONE>, L"A bank of sine oscillators with continuous phase.",
        { L"TONE A F P N SR L",
            L"A: a number: the factor of the sum of the partials, each of amplitude 1; a vector: the "
            L"amplitude of each partial, at least one value per partial; read every step\n"
            L"F[Hz]: a number: the fundamental, partial i having i times F; a vector, when A is a vector "
            L"too: the frequency of each partial (with a number A, a vector F gives every partial 0 Hz); "
            L"read every step\n"
            L"P[rad]=0: the start phase: a number for every partial, or a vector with one per partial, whose "
            L"length then sets the count of partials\n"
            L"N=1: the count of partials, a number of at least 1; a vector P overrides it\n"
            L"SR[Hz]=1: the sampling rate the frequencies are relative to\n"
            L"L[samples]=1: the samples each step, at least 1\n"
            L"Y: a number (L is 1) or a vector of L samples of the sum of amplitude times sine of the "
            L"phase; the phases go on from step to step, the first sample at the start phases" } },
    { L"DSP", L"STEPS", &MakePrototype<CSPAtomDSPSTEPS>, L"An arithmetic or geometric sequence.",
        { L"STEPS X DX N TYP",
            L"X: the first value, a number read every step\n"
            L"DX: a number: the increment (arithmetical) or the factor (geometrical), read every step\n"
            L"N: the count of values, at least 2\n"
            L"TYP=arithmetical: the kind of sequence, a keyword or its index {arithmetical: each value is "
            L"the one before plus DX; geometrical: each value is the one before times DX}\n"
            L"Y: a vector of N values each step, beginning with X" } },
    { L"DSP", L"VMERGE", &MakePrototype<CSPAtomDSPVMERGE>,
        L"Numbers or blocks collected into a sliding frame.",
        { L"VMERGE X L S DIR",
            L"X: a number each step, or a block (a vector) each step whose length is the shift\n"
            L"L[samples]: the frame length, at least 2\n"
            L"S[samples]: for a number X, the shift: a new frame after every S numbers, from 1 to L; not "
            L"read for a vector X\n"
            L"DIR=0: where new values enter the frame {0: at the end, older values moving to the front; 1: "
            L"at the front, older values moving to the end}\n"
            L"Y: a vector of L: the frame, zeros at first; for a number X, given only in every S-th step\n"
            L"N: a number: the count of frames given so far" } },
    { L"DSP", L"VSPLIT", &MakePrototype<CSPAtomDSPVSPLIT>,
        L"A strided selection of a vector, forwards or backwards.",
        { L"VSPLIT X L O INC REF",
            L"X: a vector of n values, n at least O + INC L\n"
            L"L: the count of values selected, at least 1\n"
            L"O=0: the offset, at least 0\n"
            L"INC=1: the stride, at least 1\n"
            L"REF=0: the direction, i counting from 0 {0: forwards, Y(i) = X(O + i INC); 1: backwards, Y(i) "
            L"= X(n - INC - O - i INC)}\n"
            L"Y: a vector of L each step" } },
    { L"DSP", L"WINDOW", &MakePrototype<CSPAtomDSPWINDOW>, L"A window, or each frame multiplied by it.",
        { L"WINDOW X TYP C MODE",
            L"X: a number: the window length, at least 3, the window made once; a vector: a frame of at "
            L"least 3 values, multiplied each step by the window of its length\n"
            L"TYP=Hanning: the window, a keyword or its index from 0 {Rectangle; Hanning; Hamming; Blackman; "
            L"Kaiser; Bartlett; TapRectangle; NutTall; FlatTop; Gaussian}\n"
            L"C=0: the window parameter: Blackman alpha (0 to 0.25, else 0.16), Kaiser beta (above 0, else "
            L"8), Gaussian width (0 to 20, else 3); not read by the other windows\n"
            L"MODE=1: normalisation {0: the window as it is; 1: the window times K}\n"
            L"Y: a vector of the length of X: the window (a number X), or the windowed frame\n"
            L"K: a number: the noise-gain correction factor of the window, the root of the sum of r "
            L"squared over the sum of (w r) squared for a fixed pseudo-random sequence r" } },
};

} // namespace

std::span<const SAtomClass> DspGeneratorAtoms()
{
    // The span refers to a constant array with static storage, so it stays valid for the whole run
    // and the caller owns nothing.
    return kGeneratorClasses;
}

} // namespace qor
