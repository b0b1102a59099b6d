// The wave-item analysers of the multirate library:
//
//   WLANA  WAVE, HOPSIZE, ITYP, MAXSIZE, FTYP, FCNT, FPAR1, FPAR2, WTYP, F0, ACUT, ORDER, USEDS,
//          OTYP, AMAX, AREF, K0FLAG, K0 -> Y1, Y2, F, LMAX, I, N, SR
//          wavelet coefficients of a mono WAVE item at a grid, list or table of frequencies,
//          one frame per step (real and imaginary parts, or amplitude and phase)
//
//   CCANA  WAVE, HOPSIZE, ITYP, IFLT, MAXSIZE, DTYP, LSIG, WSIG, LSMO, WSMO, EPS, DB, AMAX, AREF
//          -> Y, DT, DF, LMAX, I, N, SR
//          one spectrum of a Wigner-Ville or Choi-Williams distribution per frame
//
// CSPAtomTESTWLLIB holds what the analysers share: the sound, the reading plan and the
// scaling of the first output.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/multirate/WLCohenAnalyser.h"
#include "dsp/multirate/WLWaveletAnalyser.h"
#include "runtime/items/ShellTable.h"
#include "zelatom/AtomItems.h"
#include "zelatom/AtomValues.h"
#include "zelatom/WaveItemStream.h"

namespace qor {

namespace {

constexpr const wchar_t* kSource = L"wlTestAtom";

// The bytes a sample of a block costs: the block, the sound's float buffer, and the queue's
// levels of one or two values, doubled as the queue grows.
constexpr std::uint64_t kBytesPerBlockSample = sizeof(double) + sizeof(float) + 8 * sizeof(double);

// Both analysers run through this base in a fixed order. In SecondPass, PrepareCommon comes first,
// since it binds the sound and yields the flags, hop, rate and m_maxSize that the analyser's Init
// call needs. PlanOutputs comes after that Init, because it asks the analyser's queue for its
// levels and frame length. Each Step then calls FillQueue before it analyses, which relies on the
// m_chunk, m_block and m_toFeed left by PlanOutputs.
class CSPAtomTESTWLLIB : public CSPAtom {
protected:
    // The sound, the hop and the frame alignment; rate and the option word out.
    bool PrepareCommon(double& rate, std::uint32_t& flags, int& hop)
    {
        // Both directions are double because FillQueue pushes m_block, a vector of doubles, and
        // the Step methods handle results as double arrays. The later choices are ORed onto these
        // bits.
        flags = CWLQueue::kOutputDouble | CWLQueue::kInputDouble;
        const int wave = FindInput(L"WAVE");
        // Port numbers count from 1, so a result below 1 means the atom has no input of that name.
        if (wave < 1)
            return FailAt(L"missing input WAVE", kSource, __LINE__);
        if (m_wave.Bind(GetOwner(), InputData(wave), false) != WAVE_BOUND)
            return FailAt(L"input WAVE is not a valid wave, or its number of channels differs from one",
                kSource, __LINE__);
        rate = m_wave.GetSampleRate();
        const int hopInput = FindInput(L"HOPSIZE");
        if (hopInput < 1)
            return FailAt(L"missing input HOPSIZE", kSource, __LINE__);
        // 32 is the default hop. A hop of 0 or less is refused here, before it can reach the
        // queue.
        if (!GetInput(hopInput)->GetIntParam(hop, 32) || hop < 1)
            return FailAt(L"bad input HOPSIZE", kSource, __LINE__);
        // The position in this list is the value: 0 begin, 1 center. The starting value 1 holds
        // for an atom without an ITYP port; where the port exists, as in both atoms here, the
        // default passed to GetKeywordParam is 0, begin.
        static const wchar_t* const kAlignments[] = { L"begin", L"center", nullptr };
        int alignment = 1;
        if (const int ityp = FindInput(L"ITYP");
            ityp >= 1 && !GetInput(ityp)->GetKeywordParam(alignment, kAlignments, 0))
            return FailAt(L"bad value for input ITYP, must be 'begin' or 'center'", kSource, __LINE__);
        if (alignment == 1)
            flags |= CWLQueue::kCentred;
        static const wchar_t* const kConditioning[]
            = { L"none", L"doublesrate", L"halfbandwidth", L"analyticsignal", nullptr };
        // Of the two atoms here, only CCANA lists IFLT. For WLANA the port is not found and the
        // conditioning bits stay clear.
        if (const int iflt = FindInput(L"IFLT"); iflt >= 1) {
            int mode = 0;
            if (!GetInput(iflt)->GetKeywordParam(mode, kConditioning, 0))
                return FailAt(L"bad value for input IFLT, must be 'none', 'doublesrate', 'halfbandwidth', or "
                              L"'analyticsignal'",
                    kSource, __LINE__);
            // Modes 1, 2 and 3 shift kDoubleRate by 0, 1 and 2 places, so the resampler's three
            // flags have to be neighbouring bits in the order of the keywords. Mode 0 sets none.
            if (mode > 0)
                flags |= CWLResampler::kDoubleRate << (mode - 1);
        }
        // -1 stands for no limit. The value goes to the analyser's Init call as it is, and
        // PlanOutputs treats anything below 1 as a request to choose the block size itself.
        m_maxSize = -1;
        if (const int max = FindInput(L"MAXSIZE"); max >= 1 && !GetInput(max)->GetIntParam(m_maxSize, -1))
            return FailAt(L"bad or missing input MAXSIZE", kSource, __LINE__);
        return true;
    }

    // The reading plan and the outputs LMAX, I, N, SR.
    bool PlanOutputs(CWLQueue& queue, double rate)
    {
        // The length is cut to 2^30 samples while it is still 64 bits wide, so the cast to int
        // cannot overflow. Of a longer sound, only the first 1073741824 samples are planned.
        const std::int64_t length = m_wave.GetLength();
        const int total = static_cast<int>(std::min<std::int64_t>(length, 1 << 30));
        m_toFeed = 0;
        m_frames = 0;
        // Plan turns the length into the samples to push and the frames they give. An empty sound
        // skips it and passes set-up with N = 0; FillQueue then has nothing to read.
        if (total >= 1 && !queue.Plan(total, &m_toFeed, &m_frames))
            return false;
        // Blocks are whole steps of the pyramid, so that every level gets whole samples.
        const int unit = 1 << queue.Levels();
        // Without a MAXSIZE, a block is the whole sound but at most 100000 samples. The inner max
        // keeps it at 1 or more when there is nothing to feed.
        m_chunk = m_maxSize >= 1 ? m_maxSize : std::min(std::max(m_toFeed, 1), 100000);
        // Rounds down to a multiple of the unit but never below one unit. With 3 levels the unit
        // is 8: a MAXSIZE of 100 gives blocks of 96, and a MAXSIZE of 5 gives 8, more than was
        // asked for. The last block of the sound may still be shorter, because FillQueue takes
        // what is left.
        m_chunk = std::max(unit, m_chunk / unit * unit);
        // A block is read, converted and queued (the queue's levels, twice over as it grows):
        // what a block of MAXSIZE costs is asked for whole before any of it is made.
        if (!FitsInMemory(static_cast<std::uint64_t>(m_chunk), kBytesPerBlockSample))
            return false;
        // Both buffers get their full size here, after the memory check, so that FillQueue can
        // reuse them for each block. With 8-byte doubles and 4-byte floats the check counts 76
        // bytes a sample, or 7.6 MB for a block of 100000.
        if (!m_wave.Reserve(m_chunk))
            return false;
        m_block.assign(static_cast<std::size_t>(m_chunk), 0.0);
        return PrepareNumberOutput(*this, FindOutput(L"LMAX"), queue.GetFrameLength(0))
            && PrepareNumberOutput(*this, FindOutput(L"I"), 0)
            && PrepareNumberOutput(*this, FindOutput(L"N"), m_frames)
            && PrepareNumberOutput(*this, FindOutput(L"SR"), rate);
    }

    // Reads until the queue holds a frame or the sound is used up; every block is checked.
    bool FillQueue(CWLQueue& queue)
    {
        // Stops as soon as one frame is ready, so a step that finds a frame still queued reads
        // nothing. One large block can thus serve many steps, while a frame longer than a block
        // takes several rounds.
        while (queue.FramesAvailable() < 1 && m_toFeed > 0) {
            const int n = std::min(m_chunk, m_toFeed);
            // A short read counts as a failure: the plan was made for a fixed number of samples,
            // and the rest of m_block would still hold the previous block.
            if (m_wave.Read(m_block.data(), n) != n)
                return false;
            if (!queue.Push(m_block.data(), n))
                return false;
            // The count drops only after a successful push. Flush follows the last block and runs
            // once, since with m_toFeed at 0 the loop is not entered again; it lets the queue
            // finish the frames at the end of the sound.
            m_toFeed -= n;
            if (m_toFeed == 0 && !queue.Flush())
                return false;
        }
        // False here means that the sound is used up and no frame is left. The caller sees the
        // same result as for a failed read or push, and aborts the step.
        return queue.FramesAvailable() >= 1;
    }

    static void Scale(double* v, int n, double factor)
    {
        for (int i = 0; i < n; ++i)
            v[i] *= factor;
    }
    // Expects values already multiplied by the gain, and a ref above 0, which each SecondPass
    // checks. With ref 1, 0.1 becomes -20 and 10 becomes 20. Zero, negative values and NaN fail
    // the comparison and give -1000 instead of an infinity or NaN. This is a marker and not a
    // floor: a positive ratio below 1e-50 comes out lower still.
    static void ToDecibels(double* v, int n, double ref)
    {
        for (int i = 0; i < n; ++i)
            v[i] = v[i] > 0 ? 20 * std::log10(v[i] / ref) : -1000;
    }

    // Bound in PrepareCommon, given its block buffer in PlanOutputs, and read from front to back
    // by FillQueue.
    CWaveItemStream m_wave;
    // One block of m_chunk samples, overwritten by each read; a short last block fills only its
    // beginning.
    std::vector<double> m_block;
    // Input MAXSIZE as given, before the rounding that makes m_chunk.
    int m_maxSize = -1;
    // Samples still to be read and pushed. It falls to 0 block by block, and reaching 0 triggers
    // the flush.
    int m_toFeed = 0;
    // The planned number of frames, for output N. FillQueue does not consult it: the steps run on
    // until the queue has no more frames.
    int m_frames = 0;
    // Block size in samples, a multiple of 2 to the number of queue levels and at least 1.
    int m_chunk = 0;
    int m_analysed = 0; // frames analysed (output I)
    // AMAX and AREF, both checked to be above 0. The gain is applied before the level is taken, so
    // in dB an AMAX of 10 adds 20 to each nonzero value, and an AREF of 10 takes 20 away.
    double m_gain = 1;
    double m_ref = 1;
    // Set for OTYP=LogAmpPhase in WLANA and for DB=Yes in CCANA.
    bool m_db = false;
};

// These names are what FindInput looks up, and the nullptr ends the list. In() hands the number it
// finds straight to GetInput, so a name read through In() has to stand here. The help text in
// WaveletAtoms.cpp gives the inputs in the same order.
constexpr const wchar_t* kWlanaInputs[]
    = { L"WAVE", L"HOPSIZE", L"ITYP", L"MAXSIZE", L"FTYP", L"FCNT", L"FPAR1", L"FPAR2", L"WTYP", L"F0",
          L"ACUT", L"ORDER", L"USEDS", L"OTYP", L"AMAX", L"AREF", L"K0FLAG", L"K0", nullptr };
constexpr const wchar_t* kWlanaOutputs[] = { L"Y1", L"Y2", L"F", L"LMAX", L"I", L"N", L"SR", nullptr };
// The position is the value of FTYP. SecondPass moves it into the flags and compares it with
// GRID_VECTOR and GRID_TABLE, so reordering the list changes which grid is computed.
constexpr const wchar_t* kGridTypes[]
    = { L"rangeDelta", L"rangeQuotient", L"delta", L"quotient", L"vector", L"tableFF0", nullptr };
// The position goes into the flags unchanged apart from a shift, so the order has to follow the
// analyser's numbering of the families.
constexpr const wchar_t* kFamilies[] = { L"morlet", L"gaussgeneral", L"laplace", L"gaussNderiv",
    L"mexicanhat", L"gouppillaud", L"morletii", nullptr };
constexpr const wchar_t* kOutputTypes[] = { L"RealImag", L"LinAmpPhase", L"LogAmpPhase", nullptr };
// 'delta' and 'quotient' both read K0; only 'quotient', at position 2, sets the geometric flag as
// well.
constexpr const wchar_t* kK0Flags[] = { L"none", L"delta", L"quotient", nullptr };

// Positions of 'vector' and 'tableFF0' in kGridTypes. The values below 4 are grids computed from
// FCNT, FPAR1 and FPAR2; these two take listed frequencies from FPAR1.
enum { GRID_VECTOR = 4, GRID_TABLE = 5 };

// SecondPass packs the keyword inputs into one flag word, picks one of three Init calls by the
// kind of grid, and sizes the outputs by the resulting number of frequencies. Each Step fills the
// queue, lets the analyser write one frame straight into Y1 and Y2, and applies gain and level in
// place.
class CSPAtomTESTWLANA final : public CSPAtomTESTWLLIB {
public:
    static constexpr SAtomPorts kPorts { kWlanaInputs, kWlanaOutputs };

    bool SecondPass() override
    {
        double rate = 0;
        std::uint32_t flags = 0;
        int hop = 0;
        // PrepareCommon has already reported the exact cause; this adds the general message of the
        // atom.
        if (!PrepareCommon(rate, flags, hop)) {
            FailAt(
                L"failed to initialize queue - srate, flags, or step size may be invalid", kSource, __LINE__);
            return false;
        }
        int grid = 0;
        if (!In(L"FTYP")->GetKeywordParam(grid, kGridTypes, 0))
            return FailAt(L"bad value for input FTYP, should be 'rangeDelta', 'rangeQuotient', 'delta', "
                          L"'quotient', or 'vector'",
                kSource, __LINE__);
        // Bits 4 and up hold the grid type. 'tableFF0' (5) is lowered to 4 and shares the code of
        // 'vector', since both hand over a list: 3 gives 48, while 4 and 5 both give 64.
        flags |= static_cast<std::uint32_t>(std::min(grid, static_cast<int>(GRID_VECTOR))) << 4;
        double count = 1, p1 = 80, p2 = 8000;
        std::vector<double> list, k0s;
        if (grid < GRID_VECTOR) {
            if (!In(L"FCNT")->GetNumberParam(count, 1) || !In(L"FPAR1")->GetNumberParam(p1, 80)
                || !In(L"FPAR2")->GetNumberParam(p2, 8000))
                return FailAt(L"bad or missing input FCNT, FPAR1, and/or FPAR2", kSource, __LINE__);
        } else {
            // FPAR1 has three readings: a number for the computed grids, a vector of frequencies,
            // or a string naming a table. The table pointer stays null unless the input is a
            // string.
            const CSPData* par = InputData(FindInput(L"FPAR1"));
            CShellTable* table = TypeOf(par) == SPDATA_STRING ? FindTable(GetOwner(), par) : nullptr;
            // 'tableFF0' needs fields 0 and 1 to be numeric. A vector in FPAR1 is refused here
            // too, so the vector branch below is reached for FTYP 'vector' only.
            if (grid == GRID_TABLE && !(table && table->AreNumericFields(0, 2)))
                return FailAt(
                    L"for 'FTYP=tableFF0' the input FPAR1 must be a table with two numeric fields (F and F0)",
                    kSource, __LINE__);
            if (TypeOf(par) == SPDATA_VECTOR) {
                list.assign(par->GetVector(0), par->GetVector(0) + par->GetLength());
            } else if (table && table->AreNumericFields(0, 1)) {
                // The lock is held over the whole loop, so the entry count and the values belong
                // to the same state of the table. It is released at the end of this branch.
                CShellTableLock lock(*table);
                for (int e = 0; e < table->GetNumEntries(); ++e) {
                    double f = 0, k = 0;
                    table->GetNumber(e, 0, f);
                    list.push_back(f);
                    // Both lists grow together, so for 'tableFF0' the k0 at a position belongs to
                    // the frequency at the same position. For 'vector' only field 0 is used and
                    // k0s stays empty.
                    if (grid == GRID_TABLE) {
                        table->GetNumber(e, 1, k);
                        k0s.push_back(k);
                    }
                }
            }
            // Also catches an FPAR1 that is neither a vector nor a table with a numeric field 0,
            // because the list is then still empty.
            if (list.size() < 2)
                return FailAt(L"too few bins (FPAR1)", kSource, __LINE__);
        }
        int family = 0;
        if (!In(L"WTYP")->GetKeywordParam(family, kFamilies, 0))
            return FailAt(L"bad value for input WTYP (see documentation)", kSource, __LINE__);
        // The family sits from bit 8 up, above the grid type. 'mexicanhat' (4) gives 1024; with a
        // 'vector' grid the two add up to 1088.
        flags |= static_cast<std::uint32_t>(family) << 8;
        double cut = 3;
        if (!In(L"ACUT")->GetNumberParam(cut, 3))
            return FailAt(L"input ACUT must be a number", kSource, __LINE__);
        double k0 = 5, order = 2, k0Step = 0;
        // A table brings a k0 for each frequency, so F0, ORDER, K0FLAG and K0 are neither read nor
        // checked for it, and InitTable does not receive them.
        if (grid != GRID_TABLE) {
            if (!In(L"F0")->GetNumberParam(k0, 5))
                return FailAt(L"input F0 must be a number", kSource, __LINE__);
            if (!In(L"ORDER")->GetNumberParam(order, 2))
                return FailAt(L"input ORDER must be a number", kSource, __LINE__);
            int k0Flag = 0;
            if (!In(L"K0FLAG")->GetKeywordParam(k0Flag, kK0Flags, 0))
                return FailAt(L"bad value for input K0FLAG, should be 'none', 'delta' or 'quotient'", kSource,
                    __LINE__);
            // For 'none' K0 is not read and the step stays 0. From F0=5, 'delta' with K0=0.5 gives
            // 5, 5.5, 6 along the frequencies, and 'quotient' with K0=2 gives 5, 10, 20.
            if (k0Flag != 0 && !In(L"K0")->GetNumberParam(k0Step, 0))
                return FailAt(L"input K0 must be a number", kSource, __LINE__);
            if (k0Flag == 2)
                flags |= CWLWaveletAnalyser::kK0Geometric;
        }
        int useds = 0;
        if (!In(L"USEDS")->GetBoolParam(useds, 0))
            return FailAt(L"bad input USEDS", kSource, __LINE__);
        if (useds)
            flags |= CWLWaveletAnalyser::kDecimate;
        int otyp = 0;
        if (!In(L"OTYP")->GetKeywordParam(otyp, kOutputTypes, 0))
            return FailAt(
                L"bad input OTYP, should be 'RealImag', 'LinAmpPhase', or 'LogAmpPhase'", kSource, __LINE__);
        // Both amplitude types set kAmpPhase and differ only in m_db: the analyser returns a
        // linear magnitude, and Step turns it into a level.
        m_realImag = otyp == 0;
        m_db = otyp == 2;
        if (!m_realImag)
            flags |= CWLWaveletAnalyser::kAmpPhase;
        // Written as !(x > 0) and not x <= 0, so that NaN is refused as well.
        if (!In(L"AMAX")->GetNumberParam(m_gain, 1) || !(m_gain > 0))
            return FailAt(L"input AMAX must be a number higher than zero", kSource, __LINE__);
        if (!In(L"AREF")->GetNumberParam(m_ref, 1) || !(m_ref > 0))
            return FailAt(L"input AREF must be a number higher than zero", kSource, __LINE__);
        bool ok = false;
        // InitTable takes the k0 list in place of k0, order and step; the other two calls take
        // these three and differ in how the frequencies are given. For the computed grids a
        // fractional FCNT is cut, so 12.7 gives 12 frequencies.
        if (grid == GRID_TABLE)
            ok = m_analyser.InitTable(flags, hop, rate, cut, list, k0s, m_maxSize);
        else if (grid == GRID_VECTOR)
            ok = m_analyser.InitList(flags, hop, rate, k0, cut, order, list, m_maxSize, 0.45, 0.4, k0Step);
        else
            // A count below 1 (or NaN) is refused by the grid as 0 is; one beyond the int range
            // cannot be had.
            ok = count < INT_MAX
                && m_analyser.InitGrid(flags, hop, rate, k0, cut, order,
                    count >= 1 ? static_cast<int>(count) : 0, p1, p2, m_maxSize, 0.45, 0.4, k0Step);
        if (!ok)
            return FailAt(L"failed to initialize analyzer - this may due to bad input values, or to a "
                          L"shortness on storage",
                kSource, __LINE__);
        // The number of frequencies is known only once the analyser is set up. Y1, Y2 and F share
        // this length, and Step relies on it when it scales.
        const int n = m_analyser.Count();
        CSPOut* f = GetOutput(FindOutput(L"F"));
        // The order counts: f is tested before it is used, and PlanOutputs needs the queue of an
        // analyser that has been set up. F is written here and not touched again by Step.
        if (!PrepareVectorOutput(*this, FindOutput(L"Y1"), n)
            || !PrepareVectorOutput(*this, FindOutput(L"Y2"), n) || !f
            || f->WaitForConsumers()->SetVector(n, m_analyser.Frequencies().data()) != SPDATA_VECTOR
            || !PlanOutputs(*m_analyser.GetQueue(), rate))
            return FailAt(L"failed to initialize analyzer - this may due to bad input values, or to a "
                          L"shortness on storage",
                kSource, __LINE__);
        return true;
    }
    void InvalidState() override { FailAt(L"invalid state", kSource, __LINE__); }

    EStep Step(InputSpan, OutputSpan out) override
    {
        if (!FillQueue(*m_analyser.GetQueue()))
            return AbortStep(L"atom WLANA, FillQueue() failed");
        // FindOutput counts from 1 and the span from 0, hence the -1.
        double* y1 = out[FindOutput(L"Y1") - 1]->GetVector(0);
        double* y2 = out[FindOutput(L"Y2") - 1]->GetVector(0);
        if (!m_analyser.Analyse(y1, y2))
            return AbortStep(L"atom WLANA, analyser object failed");
        const int n = m_analyser.Count();
        // The gain goes to both outputs only when they are real and imaginary parts. Otherwise Y2
        // is a phase, which must not be scaled, and only Y1 is turned into dB.
        Scale(y1, n, m_gain);
        if (m_realImag)
            Scale(y2, n, m_gain);
        else if (m_db)
            ToDecibels(y1, n, m_ref);
        // Counted up before it is written, so the first step gives 1. A step that fails earlier
        // leaves the count alone.
        out[FindOutput(L"I") - 1]->UpdateNumber(++m_analysed);
        return EStep::Done;
    }

private:
    CSPIn* In(const wchar_t* name) const { return GetInput(FindInput(name)); }

    // Its queue is the one that PlanOutputs plans and FillQueue feeds, reached through GetQueue.
    CWLWaveletAnalyser m_analyser;
    bool m_realImag = true;
};

// WSMO has two meanings: a window keyword for 'wignerville' and a number, sigma, for
// 'choiwilliams'. SecondPass therefore reads DTYP before it reads WSMO.
constexpr const wchar_t* kCcanaInputs[] = { L"WAVE", L"HOPSIZE", L"ITYP", L"IFLT", L"MAXSIZE", L"DTYP",
    L"LSIG", L"WSIG", L"LSMO", L"WSMO", L"EPS", L"DB", L"AMAX", L"AREF", nullptr };
constexpr const wchar_t* kCcanaOutputs[] = { L"Y", L"DT", L"DF", L"LMAX", L"I", L"N", L"SR", nullptr };
constexpr const wchar_t* kDistributions[] = { L"wignerville", L"choiwilliams", nullptr };
// Serves WSIG and the Wigner-Ville WSMO. The position is not the analyser's number: 'hanning' is 1
// here and 2 there, 'hamming' the reverse, so it has to go through kLagWindowTypes.
constexpr const wchar_t* kLagWindows[] = { L"rectangle", L"hanning", L"hamming", nullptr };
// The analyser's window types of the keywords above.
constexpr int kLagWindowTypes[] = { 0, 2, 1 };

// Follows the same course as WLANA with another analyser: SecondPass chooses between two Init
// calls by DTYP, and Y takes its length from the analyser's spectrum. Each Step fills the queue,
// has one frame processed and copies the spectrum out before scaling it.
class CSPAtomTESTCCANA final : public CSPAtomTESTWLLIB {
public:
    static constexpr SAtomPorts kPorts { kCcanaInputs, kCcanaOutputs };

    bool SecondPass() override
    {
        double rate = 0;
        std::uint32_t flags = 0;
        int hop = 0;
        if (!PrepareCommon(rate, flags, hop)) {
            FailAt(L"failed to init queue - this may indicate bad values for srate, flags, and/or nstep",
                kSource, __LINE__);
            return false;
        }
        int type = 0, lagLen = 0, lagWindow = 0, smoothLen = 0, db = 0;
        if (!In(L"DTYP")->GetKeywordParam(type, kDistributions, 0))
            return FailAt(L"bad value for input DTYP", kSource, __LINE__);
        // The default lag window is a tenth of a second. LSIG has to be read before LSMO, whose
        // default derives from it: at 44100 Hz LSIG is 4410, and LSMO is 4410 / 20 = 220 in whole
        // numbers.
        if (!In(L"LSIG")->GetIntParam(lagLen, static_cast<int>(rate) / 10))
            return FailAt(L"bad value for input LSIG", kSource, __LINE__);
        if (!In(L"WSIG")->GetKeywordParam(lagWindow, kLagWindows, 0))
            return FailAt(L"bad value for input WSIG", kSource, __LINE__);
        if (!In(L"LSMO")->GetIntParam(smoothLen, lagLen / 20))
            return FailAt(L"bad value for input LSMO", kSource, __LINE__);
        if (!In(L"AMAX")->GetNumberParam(m_gain, 1) || !(m_gain > 0))
            return FailAt(L"bad value for input AMAX", kSource, __LINE__);
        if (!In(L"AREF")->GetNumberParam(m_ref, 1) || !(m_ref > 0))
            return FailAt(L"bad value for input AREF", kSource, __LINE__);
        if (!In(L"DB")->GetBoolParam(db, 0))
            return FailAt(L"bad value for input DB", kSource, __LINE__);
        m_db = db != 0;
        // EPS is read in this branch only, so for 'wignerville' a bad EPS goes unnoticed.
        if (type == 1) {
            double sigma = 1, eps = 1e-8;
            if (!In(L"WSMO")->GetNumberParam(sigma, 1))
                return FailAt(L"input WSMO must be a number", kSource, __LINE__);
            if (!In(L"EPS")->GetNumberParam(eps, 1e-8))
                return FailAt(L"input EPS must be a number", kSource, __LINE__);
            if (!m_analyser.InitChoiWilliams(
                    flags, hop, rate, m_maxSize, lagLen, kLagWindowTypes[lagWindow], smoothLen, sigma, eps))
                return FailAt(
                    L"cannot initCW analyzer - this may indicate bad input values or a shortness on storage",
                    kSource, __LINE__);
        } else {
            int smoothWindow = 0;
            if (!In(L"WSMO")->GetKeywordParam(smoothWindow, kLagWindows, 0))
                return FailAt(L"bad value for input WSMO", kSource, __LINE__);
            if (!m_analyser.InitWignerVille(flags, hop, rate, m_maxSize, lagLen, kLagWindowTypes[lagWindow],
                    smoothLen, kLagWindowTypes[smoothWindow]))
                return FailAt(
                    L"cannot initWD analyzer - this may indicate bad input values or a shortness on storage",
                    kSource, __LINE__);
        }
        // Taken after the Init call, which gives the spectrum its size. Step copies the whole
        // spectrum into Y, so that size must not change during the run.
        m_count = static_cast<int>(m_analyser.Spectrum().size());
        // DT and DF get their 0 here, and Step does not write them.
        if (!PrepareVectorOutput(*this, FindOutput(L"Y"), m_count)
            || !PrepareNumberOutput(*this, FindOutput(L"DT"), 0)
            || !PrepareNumberOutput(*this, FindOutput(L"DF"), 0)
            || !PlanOutputs(*m_analyser.GetQueue(), rate))
            return FailAt(L"cannot init analyzer outputs - short on storage", kSource, __LINE__);
        return true;
    }

    EStep Step(InputSpan, OutputSpan out) override
    {
        if (!FillQueue(*m_analyser.GetQueue()))
            return AbortStep(L"atom CCANA, FillQueue() failed");
        if (!m_analyser.ProcessFrame())
            return AbortStep(L"atom CCANA, analyser object failed");
        double* y = out[FindOutput(L"Y") - 1]->GetVector(0);
        // The spectrum is copied first, so the gain and the level change Y and leave the
        // analyser's own values as they were.
        std::copy(m_analyser.Spectrum().begin(), m_analyser.Spectrum().end(), y);
        Scale(y, m_count, m_gain);
        if (m_db)
            ToDecibels(y, m_count, m_ref);
        out[FindOutput(L"I") - 1]->UpdateNumber(++m_analysed);
        return EStep::Done;
    }

private:
    CSPIn* In(const wchar_t* name) const { return GetInput(FindInput(name)); }

    CWLCohenAnalyser m_analyser;
    int m_count = 0;
};

} // namespace

// The class lives in an unnamed namespace, so other files reach it through this function. The
// WLANA row of the table in WaveletAtoms.cpp holds its address.
std::unique_ptr<CSPAtom> MakeWlanaPrototype()
{
    return CSPAtom::MakePrototype<CSPAtomTESTWLANA>();
}

// The counterpart for CCANA, named in that atom's row of the same table.
std::unique_ptr<CSPAtom> MakeCcanaPrototype()
{
    return CSPAtom::MakePrototype<CSPAtomTESTCCANA>();
}

} // namespace qor
