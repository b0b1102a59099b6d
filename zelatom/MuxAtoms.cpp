// The routing atoms of two-channel real-time chains:
//
//   MUXIN   SEL, L, A, B, PAR, SR -> A, B, X, Y, LX, LY, PLX, PLY
//           A and B scaled (PAR a number or two gains) or fully processed (PAR of 15 or more),
//           then routed to X and Y by one of seven matrices
//   MUXOUT  SEL, L, AX, AY, BX, BY, PAR, SR -> X, Y, LX, LY, PLX, PLY
//           AY and BY processed, one of thirteen combinations with AX and BX routed out
// Both meter X and Y in dB while the processor runs. Frames must keep the length L they had
// at preparation: a frame that changed ends the step with an error.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "dsp/dynamics/MuxProcessor.h"
#include "runtime/spu/SPAtom.h"
#include "zelatom/AtomPrototypes.h"

namespace qor {

namespace {

// Prepares and runs two real-time atoms that send two processed channels through a routing matrix,
// frame by frame. A shared base class checks SEL and L and makes the outputs in the first pass;
// the second pass checks the frames and PAR and starts the processor. A step then processes,
// routes and last of all meters, since the meters read the finished X and Y. SEL and PAR are read
// anew in a step, while L, SR and whether the processor may run are fixed at preparation.
// GetInput, GetOutput and InputData count ports from 1, the spans of a step from 0.
constexpr const wchar_t* kMuxInInputs[] = { L"SEL", L"L", L"A", L"B", L"PAR", L"SR", nullptr };
constexpr const wchar_t* kMuxInOutputs[] = { L"A", L"B", L"X", L"Y", L"LX", L"LY", L"PLX", L"PLY", nullptr };
constexpr const wchar_t* kMuxOutInputs[]
    = { L"SEL", L"L", L"AX", L"AY", L"BX", L"BY", L"PAR", L"SR", nullptr };
// The order is relied on by index: X and Y at 0 and 1, the four levels from 2, as Step passes them
// to Meter.
constexpr const wchar_t* kMuxOutOutputs[] = { L"X", L"Y", L"LX", L"LY", L"PLX", L"PLY", nullptr };

constexpr double kDefaultRate = 48000;
constexpr int kMinimumLength = 16;

// The length must match exactly, because the sample loops run to m_length and do not look at the
// frame's own length again.
bool IsFrame(const CSPData* value, int length)
{
    return value && value->GetType() == SPDATA_VECTOR && value->GetLength() == length;
}

// What both atoms share: SEL and L, the outputs made at the first pass, the processor.
class CSPAtomRTMUX : public CSPAtom {
protected:
    // First pass: SEL and L numbers (L >= 16); the vectors become L zeros, the levels 0.
    bool PrepareOutputs(int vectors)
    {
        // SEL is read here just to prove that it is a number; Selector() takes the value again in
        // a step.
        double sel = 0;
        double length = 0;
        // The negated range also turns away a NaN, which fails both comparisons. The upper bound
        // keeps the cast to int below defined.
        if (!GetInput(1)->GetNumber(sel) || !GetInput(2)->GetNumber(length)
            || !(length >= kMinimumLength && length <= INT_MAX))
            return false;
        // A fraction is dropped, so 1024.7 gives 1024. For MUXIN with its 4 vectors the request
        // below is then 1024 times 12 doubles, 98304 bytes.
        m_length = static_cast<int>(length);
        // The outputs, the work frames and the processor's: a few frames of L, asked for whole.
        RequireStorage(
            static_cast<std::uint64_t>(m_length), (static_cast<std::uint64_t>(vectors) + 8) * sizeof(double));
        // The vector outputs come first in the port lists and the levels after them. With 4
        // vectors, outputs 1 to 4 get L zeros and 5 to 8 the number 0.
        for (int o = 1; o <= GetOutputCount(); ++o) {
            CSPData* value = GetOutput(o)->WaitForConsumers();
            const bool made = o <= vectors ? value->SetVectorFilled(m_length, 0) == SPDATA_VECTOR
                                           : value->SetNumber(0) == SPDATA_NUMBER;
            if (!made)
                return false;
        }
        return true;
    }

    // Starts the processor for frames of m_length, so PrepareOutputs must have run before. The
    // rate falls back to 48000 through the default handed to GetNumberParam; a rate below 1 or a
    // NaN fails, and m_active then stays unset.
    bool InitProcessor(int rateInput)
    {
        double rate = 0;
        if (!GetInput(rateInput)->GetNumberParam(rate, kDefaultRate) || !(rate >= 1))
            return false;
        m_processor.Init(m_length, rate);
        m_active = true;
        return true;
    }

    // The parameter vector of the step, or null when it has fewer than 15 elements.
    double* Parameters(int i) const
    {
        // The index counts from 0: PAR is input 5 of MUXIN for GetInput but 4 here.
        const CSPData* par = m_ppInputValues[i];
        if (!par || par->GetType() != SPDATA_VECTOR || par->GetLength() < kMuxParameters)
            return nullptr;
        // Element 14 is written back: the meter reset is a one-step request.
        return par->GetVector(0);
    }

    // Measures the X and Y frames already written in this step, so it has to follow the routing.
    // Both indices count outputs from 0; Y is taken from the output right after X.
    void Meter(double* par, int xOutput, int firstLevel)
    {
        // Filled in the order of the level outputs: LX, LY, PLX, PLY.
        double levels[4];
        m_processor.UpdateMeters(par, m_ppOutputValues[xOutput]->GetVector(0),
            m_ppOutputValues[xOutput + 1]->GetVector(0), levels);
        for (int k = 0; k < 4; ++k)
            m_ppOutputValues[firstLevel + k]->UpdateNumber(levels[k]);
    }

    // The cast cuts toward zero, so 2.9 selects 2 and -0.5 selects 0.
    int Selector() const { return static_cast<int>(m_ppInputValues[0]->GetNumber()); }

    // The frame length from the first pass, and the bound of the sample loops here.
    int m_length = 0;
    // Set only once the processor has been initialised; MUXIN must not call Process or Meter while
    // it is false.
    bool m_active = false;
    SMuxProcessor m_processor;
};

class CSPAtomRTMUXIN final : public CSPAtomRTMUX {
public:
    static constexpr SAtomPorts kPorts { kMuxInInputs, kMuxInOutputs };

    bool FirstPass() override { return PrepareOutputs(4); }

    bool SecondPass() override
    {
        // Cleared first, so that preparing again with plain gains does not keep the processor of
        // an earlier preparation in use.
        m_active = false;
        if (!IsFrame(InputData(3), m_length) || !IsFrame(InputData(4), m_length))
            return false;
        const CSPData* par = InputData(5);
        // Only a vector that is not a pair of gains asks for the processor: lengths 1 or 7 fail,
        // 15 starts it. With a number or a pair, SR is not read at all.
        if (par && par->GetType() == SPDATA_VECTOR && par->GetLength() != 2) {
            if (par->GetLength() < kMuxParameters || !InitProcessor(6))
                return false;
        }
        return true;
    }

    // Writes the processed channels to the outputs A and B and routes from those, not from the
    // inputs, so the gains also reach X and Y.
    EStep Step(InputSpan in, OutputSpan out) override
    {
        const CSPData* a = in[2];
        const CSPData* b = in[3];
        if (!IsFrame(a, m_length) || !IsFrame(b, m_length))
            return AbortStep(L"MUXIN: the frames A and B must keep the length L");
        const double* inA = a->GetVector(0);
        const double* inB = b->GetVector(0);
        double* outA = out[0]->GetVector(0);
        double* outB = out[1]->GetVector(0);
        const CSPData* par = in[4];
        // Two conditions must hold: the processor was started at preparation, and PAR still has
        // its 15 elements now. If either fails, the step falls back to gains: a 20-element vector
        // arriving after a preparation with a number just supplies its first two elements.
        double* full = m_active ? Parameters(4) : nullptr;
        if (full) {
            m_processor.Process(full, inA, inB, outA, outB);
        } else {
            // Unity gains stand for a PAR that is neither a number nor a vector of at least two
            // elements.
            double ga = 1;
            double gb = 1;
            if (par->GetType() == SPDATA_NUMBER) {
                ga = gb = par->GetNumber();
            } else if (par->GetType() == SPDATA_VECTOR && par->GetLength() >= 2) {
                ga = par->GetVector(0)[0];
                gb = par->GetVector(0)[1];
            }
            for (int i = 0; i < m_length; ++i) {
                outA[i] = ga * inA[i];
                outB[i] = gb * inB[i];
            }
        }
        // X and Y from the processed A and B by SEL: A, B, A + B, A - B; 4 and others A | B;
        // 5 B | A; 6 A + B | A - B.
        double* x = out[2]->GetVector(0);
        double* y = out[3]->GetVector(0);
        const int sel = Selector();
        // With A = 3 and B = 1 in a sample, SEL 3 gives 2 on both outputs, 5 gives 1 | 3 and 6
        // gives 4 | 2.
        for (int i = 0; i < m_length; ++i) {
            const double sa = outA[i];
            const double sb = outB[i];
            switch (sel) {
            case 0:
                x[i] = y[i] = sa;
                break;
            case 1:
                x[i] = y[i] = sb;
                break;
            case 2:
                x[i] = y[i] = sa + sb;
                break;
            case 3:
                x[i] = y[i] = sa - sb;
                break;
            case 5:
                x[i] = sb;
                y[i] = sa;
                break;
            case 6:
                x[i] = sa + sb;
                y[i] = sa - sb;
                break;
            // SEL 4 lands here together with values outside 0 to 6, so an unknown selector passes
            // A and B straight through.
            default:
                x[i] = sa;
                y[i] = sb;
                break;
            }
        }
        // Without the processor the four levels are not touched and keep their last values, 0 if
        // it has not run since preparation.
        if (full)
            Meter(full, 2, 4);
        return EStep::Done;
    }
};

class CSPAtomRTMUXOUT final : public CSPAtomRTMUX {
public:
    static constexpr SAtomPorts kPorts { kMuxOutInputs, kMuxOutOutputs };

    bool FirstPass() override { return PrepareOutputs(2); }

    bool SecondPass() override
    {
        const CSPData* par = InputData(7);
        // Unlike MUXIN, this atom has no plain gain mode, so PAR must be a full parameter vector
        // from the start.
        if (!par || par->GetType() != SPDATA_VECTOR || par->GetLength() < kMuxParameters)
            return false;
        for (int i = 3; i <= 6; ++i)
            if (!IsFrame(InputData(i), m_length))
                return false;
        // The processed AY and BY need frames of their own, because X and Y may want them combined
        // with AX and BX. They are allocated here so that a step does not allocate them.
        m_work[0].assign(static_cast<std::size_t>(m_length), 0.0);
        m_work[1].assign(static_cast<std::size_t>(m_length), 0.0);
        return InitProcessor(8);
    }

    EStep Step(InputSpan in, OutputSpan out) override
    {
        double* par = Parameters(6);
        // A frame of the wrong form clears par, so that one test below covers both PAR and the
        // four frames.
        for (int i = 2; i <= 5; ++i)
            if (!IsFrame(in[i], m_length))
                par = nullptr;
        if (!par)
            return AbortStep(L"MUXOUT: PAR and the frames must keep their forms");
        const double* ax = in[2]->GetVector(0);
        const double* bx = in[4]->GetVector(0);
        double* w1 = m_work[0].data();
        double* w2 = m_work[1].data();
        // Only AY and BY are processed. This happens whatever SEL says, so the processor sees an
        // unbroken signal while the routing changes.
        m_processor.Process(par, in[3]->GetVector(0), in[5]->GetVector(0), w1, w2);
        double* x = out[0]->GetVector(0);
        double* y = out[1]->GetVector(0);
        const int sel = Selector();
        // For other selectors nothing is written, and the metering below then measures the X and Y
        // frames left from before.
        if (sel >= 0 && sel <= 12) {
            for (int i = 0; i < m_length; ++i) {
                // The thirteen combinations of the X channels and the processed Y channels.
                const double choices[] = { ax[i], w1[i], ax[i] - w1[i], bx[i], w2[i], bx[i] - w2[i] };
                // A row is a SEL value and holds the indices into choices for X and Y. SEL 9 is {
                // 3, 5 }, which is BX and BX - BY'. Reordering rows or choices would change what
                // the documented SEL numbers mean.
                static constexpr int kRoutes[13][2] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 0, 1 }, { 0, 2 },
                    { 3, 3 }, { 4, 4 }, { 5, 5 }, { 3, 4 }, { 3, 5 }, { 0, 3 }, { 1, 4 }, { 2, 5 } };
                x[i] = choices[kRoutes[sel][0]];
                y[i] = choices[kRoutes[sel][1]];
            }
        }
        Meter(par, 0, 2);
        return EStep::Done;
    }

private:
    std::vector<double> m_work[2];
};

// Ties the atom names to their classes and help. The routings and the meaning of the PAR elements
// are spelled out in these texts, so a change to the switch or to kRoutes has to be repeated here.
constexpr SAtomClass kMuxAtoms[] = {
    { L"RT", L"MUXIN", &MakePrototype<CSPAtomRTMUXIN>,
        L"Two input channels scaled or processed and routed to two outputs by one of seven matrices.",
        { L"MUXIN SEL L A B PAR SR",
            L"SEL: the routing of the processed A and B to X | Y, read each step; a number {0: A | A; 1: B | "
            L"B; 2: A + B | A + B; 3: A - B | A - B; 4: A | B, also any other value; 5: B | A; 6: A + B | A "
            L"- B}\n"
            L"L[samples]: the frame length, 16 or more\n"
            L"A: as an input, the first channel, read each step, a vector of L; as an output, that channel "
            L"scaled or processed, a vector of L\n"
            L"B: as an input, the second channel, read each step, a vector of L; as an output, that channel "
            L"scaled or processed, a vector of L\n"
            L"PAR: read each step; a number, the gain of both channels; a vector of 2, the gains of A and B; "
            L"or a vector of 15 or more that drives the processor (elements from 0): 0 and 1 the gains of A "
            L"and B, 2 the channels of the tilt filter (1 A, 2 B, 3 both), 3 the tilt -0.99 to 0.99, 4 the "
            L"gain control (1 A, 2 B, 3 each, 4 joint, others off), 5 its upper level and 7 its lower level "
            L"in dB, 6 and 8 their slopes 0 to 1, 9 the smoothing time 0.01 to 0.2 s, 10 the ramp time 0.01 "
            L"to 0.2 s, 11 the gain step 0.5 to 3 dB, 12 the meter kind (odd: peak, even: mean power), 13 "
            L"the meter time 0.01 to 3 s, 14 a meter reset when not 0 (set back to 0); anything else leaves "
            L"the channels as they are\n"
            L"SR[Hz]=48000: the sampling rate of the processor, 1 or more\n"
            L"X: the first routed output; a vector of L\n"
            L"Y: the second routed output; a vector of L\n"
            L"LX[dB]: the smoothed level of X, -100 for silence; a number, only with the processor (else 0)\n"
            L"LY[dB]: the smoothed level of Y, as LX\n"
            L"PLX[dB]: the peak level of X since the last meter reset, as LX\n"
            L"PLY[dB]: the peak level of Y since the last meter reset, as LX",
            L"101: SEL or L not a number, L below 16, A or B not a vector of L, PAR a vector of other "
            L"than 2 and fewer than 15 elements, or SR below 1" } },
    { L"RT", L"MUXOUT", &MakePrototype<CSPAtomRTMUXOUT>,
        L"Four channels scaled or processed and routed to two outputs.",
        { L"MUXOUT SEL L AX AY BX BY PAR SR",
            L"SEL: the routing to X | Y, read each step, with AY' and BY' the processed AY and BY; a number; "
            L"other values leave X and Y as they were {0: AX | AX; 1: AY' | AY'; 2: AX - AY' | AX - AY'; 3: "
            L"AX | AY'; 4: AX | AX - AY'; 5: BX | BX; 6: BY' | BY'; 7: BX - BY' | BX - BY'; 8: BX | BY'; 9: "
            L"BX | BX - BY'; 10: AX | BX; 11: AY' | BY'; 12: AX - AY' | BX - BY'}\n"
            L"L[samples]: the frame length, 16 or more\n"
            L"AX: a channel routed as it is, read each step; a vector of L\n"
            L"AY: the first processed channel, read each step; a vector of L\n"
            L"BX: a channel routed as it is, read each step; a vector of L\n"
            L"BY: the second processed channel, read each step; a vector of L\n"
            L"PAR: the processor's parameters, read each step; a vector of 15 or more (elements from 0): 0 "
            L"and 1 the gains of AY and BY, 2 the channels of the tilt filter (1 AY, 2 BY, 3 both), 3 the "
            L"tilt -0.99 to 0.99, 4 the gain control (1 AY, 2 BY, 3 each, 4 joint, others off), 5 its upper "
            L"level and 7 its lower level in dB, 6 and 8 their slopes 0 to 1, 9 the smoothing time 0.01 to "
            L"0.2 s, 10 the ramp time 0.01 to 0.2 s, 11 the gain step 0.5 to 3 dB, 12 the meter kind (odd: "
            L"peak, even: mean power), 13 the meter time 0.01 to 3 s, 14 a meter reset when not 0 (set back "
            L"to 0)\n"
            L"SR[Hz]=48000: the sampling rate of the processor, 1 or more\n"
            L"X: the first routed output; a vector of L\n"
            L"Y: the second routed output; a vector of L\n"
            L"LX[dB]: the smoothed level of X, -100 for silence; a number\n"
            L"LY[dB]: the smoothed level of Y; a number\n"
            L"PLX[dB]: the peak level of X since the last meter reset; a number\n"
            L"PLY[dB]: the peak level of Y since the last meter reset; a number",
            L"101: SEL or L not a number, L below 16, PAR not a vector of 15 or more, a frame not a "
            L"vector of L, or SR below 1" } },
};

} // namespace

// The span points into a constant array with static storage, so it stays valid as long as the
// program runs.
std::span<const SAtomClass> MuxAtoms()
{
    return kMuxAtoms;
}

} // namespace qor
