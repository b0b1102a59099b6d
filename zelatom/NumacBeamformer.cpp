// FASTDSBF: a time-domain delay-and-sum beamformer. Each step takes a block of multichannel
// samples (rows = frames), optionally band-pass filters and decimates the microphones, delays
// every microphone by its propagation time from each image point (linear or windowed-sinc
// interpolation), sums the weighted microphones into one beam per image point, optionally
// filters and decimates the beams, smooths their power and outputs the image:
//
//   FASTDSBF  X, SR, C, MIC, MAP, PAR, SIG -> Y, NDEL, NOPS, NSIG
//
// Filter and delay states carry over from step to step. The beams can be written to a WAVE
// item of one channel per image point; a partly filled block is written when the atom goes.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "dsp/filters/NumacFir.h"
#include "runtime/items/ShellTable.h"
#include "runtime/spu/SPData.h"
#include "runtime/spu/SPUnit.h"
#include "zelatom/AtomPrototypes.h"
#include "zelatom/NumacGeometry.h"
#include "zelatom/WaveItemStream.h"

namespace qor {

namespace {

// The order is the port numbering: X is input 1 and SIG is input 7 in the 1-based calls of the
// set-up code. The list ends with nullptr, so a new port goes before it and shifts the numbers of
// those after it.
constexpr const wchar_t* kBeamInputs[] = { L"X", L"SR", L"C", L"MIC", L"MAP", L"PAR", L"SIG", nullptr };
// Set-up creates these outputs by 1-based number, while Step reaches them from 0, so NSIG is
// output 4 in Build and out[3] in Step.
constexpr const wchar_t* kBeamOutputs[] = { L"Y", L"NDEL", L"NOPS", L"NSIG", nullptr };

constexpr int kParCount = 16;
// Each enumerator is the entry index in table PAR, and also the index into v and m_par. The order
// is therefore part of the table's format, and kParCount must stay one above the last enumerator.
enum EBeamPar {
    PAR_SIGFILTER,
    PAR_SIGFL,
    PAR_SIGFU,
    PAR_SIGFT,
    PAR_SIGDAMP,
    PAR_SIGDOWN,
    PAR_DELTYPE,
    PAR_DELLEN,
    PAR_IMGFILTER,
    PAR_IMGFL,
    PAR_IMGFU,
    PAR_IMGFT,
    PAR_IMGDAMP,
    PAR_IMGDOWN,
    PAR_TAVR,
    PAR_OUTTYPE,
};

class CSPAtomNUMAC_FASTDSBF final : public CSPAtomNUMAC {
public:
    // The flush runs in the destructor body, while m_sig and its buffer are still alive; members
    // are destroyed only after it.
    ~CSPAtomNUMAC_FASTDSBF() override { FlushSignal(); }

    static constexpr SAtomPorts kPorts { kBeamInputs, kBeamOutputs };

    // Set-up in order of dependence: the channel check needs the column count of X, the rate
    // checks in ReadParameters need m_sr, BindSignal needs the number of image points and both
    // decimations, and Build needs all of them.
    bool SecondPass() override
    {
        // Pending frames belong to the previous binding, so they are written before Unbind and
        // before a new block size is set. This also zeroes m_blockFrames, so if set-up then fails,
        // the destructor has nothing left to write.
        FlushSignal();
        m_sig.Unbind();
        if (!ReadSignalBlock(1, m_rows, m_columns))
            return Fail(L"first input is not an array", 601);
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // rates.
        if (!GetInput(2)->GetNumber(m_sr) || !(m_sr > 0))
            return Fail(L"bad input SR", 604);
        if (!GetInput(3)->GetNumberParam(m_c, 343) || !(m_c > 0))
            return Fail(L"bad input C", 606);
        static constexpr STableTexts kMicTexts {
            L"input MIC is not a string and, hence, does not denote a table item",
            L"input MIC does not denote an existing table item",
            L"input table MIC has bad structure - check documentation",
            L"input table MIC has bad structure - check documentation"
        };
        if (const ETableRead code = ReadMicTable(4, 2, m_mics); code != READ_OK)
            return FailRead(code, kMicTexts, 609);
        // Step turns a channel into a column with channel - 1 and checks nothing there, so every
        // channel has to be proved to lie within X here.
        if (!ChannelsFit(m_mics, m_columns))
            return Fail(L"bad channel mapping in input table MIC", 613);
        if (!ReadMap() || !ReadParameters())
            return false;
        if (!BindSignal())
            return false;
        return Build();
    }

    // Runs the block through ProcessRow one frame at a time, then converts the smoothed powers
    // once at the end. Y thus shows the state after the last row, not one value per row.
    EStep Step(InputSpan, OutputSpan out) override
    {
        const CSPData* x = StepMatrix(1, m_rows, m_columns);
        if (!x)
            return AbortShape(1);
        const std::size_t nM = m_mics.size();
        // Column pointers are fetched anew in each step because they point into the block of that
        // step. Two microphones may name the same channel.
        for (std::size_t m = 0; m < nM; ++m)
            m_inputs[m] = NumacColumn(x, m_mics[m].channel - 1);
        for (int row = 0; row < m_rows; ++row) {
            for (std::size_t m = 0; m < nM; ++m)
                m_sample[m] = m_inputs[m][row];
            ProcessRow();
        }
        double* y = out[0]->GetVector(0);
        for (std::size_t p = 0; p < m_power.size(); ++p) {
            const double power = m_power[p];
            // m_power holds mean squares, so type 0 takes the root for an RMS value and type 2
            // uses a factor of 10, not 20. A power of 0, as before the first beam, gives minus
            // infinity in dB.
            y[p] = m_outType == 0 ? std::sqrt(power) : m_outType == 1 ? power : 10 * std::log10(power);
        }
        // Counts frames handed back by WriteBuffer; frames still waiting in a partly filled block
        // are not included.
        out[3]->UpdateNumber(static_cast<double>(m_written));
        return EStep::Done;
    }

private:
    bool ReadMap()
    {
        ETableRead code = READ_OK;
        CShellTable* table = LookUpTable(5, code);
        if (!table)
            return Fail(code == READ_NOT_TEXT
                    ? L"input MAP is not a string and, hence, does not denote a table item"
                    : L"input MAP does not denote an existing table item",
                616);
        CShellTableLock lock(*table);
        if (table->GetNumEntries() < 2 || !table->AreNumericFields(0, 3))
            return Fail(L"input table MAP has bad layout", 620);
        m_points = ReadNumacPointTable(*table, 3);
        return true;
    }

    bool ReadParameters()
    {
        ETableRead code = READ_OK;
        CShellTable* table = LookUpTable(6, code);
        if (!table)
            return Fail(code == READ_NOT_TEXT
                    ? L"input PAR is not a string and, hence, does not denote a table item"
                    : L"input PAR does not denote an existing table item",
                624);
        double v[kParCount] = {};
        {
            // The lock is held only while the numbers are copied to v; the checks below work on
            // the copy.
            CShellTableLock lock(*table);
            const CShellTableNumbers numbers(*table);
            if (numbers.GetNumEntries() < kParCount || !table->AreNumericFields(0, 1))
                return Fail(L"input table PAR has bad layout", 628);
            for (int e = 0; e < kParCount; ++e)
                numbers.GetAddressedNumber(e, 0, v[e]);
        }
        // Build later takes the filter edges, transition widths, attenuations and the smoothing
        // time from this copy.
        std::copy(std::begin(v), std::end(v), m_par);
        m_sigDown = NumacInteger(v[PAR_SIGDOWN]);
        if (m_sigDown < 1)
            return Fail(L"bad sigdown in input table PAR", 633);
        m_sigFilter = v[PAR_SIGFILTER] != 0;
        const double rate1 = m_sr / m_sigDown;
        // The upper edge is limited by half the decimated rate, since anything above it would
        // alias. With SR 48000 and a decimation of 4, rate1 is 12000 and the edge may reach 6000
        // Hz. The values are checked only when the filter is on, and the negated form refuses NaN
        // too.
        if (m_sigFilter
            && !(v[PAR_SIGFL] >= 0 && v[PAR_SIGFL] < v[PAR_SIGFU] && v[PAR_SIGFU] <= rate1 * 0.5
                && v[PAR_SIGFT] > 0 && v[PAR_SIGDAMP] > 0))
            return Fail(L"bad dSigFl/dSigFu/srate/sigdown/dSigFt/dSigDamp in input table PAR", 637);
        m_delType = NumacInteger(v[PAR_DELTYPE]);
        // The cast turns a negative number into a very large one, so one comparison refuses both
        // -1 and 2.
        if (static_cast<unsigned>(m_delType) > 1)
            return Fail(L"bad deltype in input table PAR", 641);
        m_delLen = NumacInteger(v[PAR_DELLEN]);
        if (m_delType == 1 && m_delLen < 1)
            return Fail(L"bad deltype/dellen combination in input table PAR", 644);
        m_imgDown = NumacInteger(v[PAR_IMGDOWN]);
        if (m_imgDown < 1)
            return Fail(L"bad imgdown in input table PAR", 647);
        m_imgFilter = v[PAR_IMGFILTER] != 0;
        const double rate2 = rate1 / m_imgDown;
        // Same rule after the second decimation: with rate1 12000 and a beam decimation of 2,
        // rate2 is 6000 and the upper edge may reach 3000 Hz.
        if (m_imgFilter
            && !(v[PAR_IMGFL] >= 0 && v[PAR_IMGFL] < v[PAR_IMGFU] && v[PAR_IMGFU] <= rate2 * 0.5
                && v[PAR_IMGFT] > 0 && v[PAR_IMGDAMP] > 0))
            return Fail(
                L"bad combination of dImgFl/dImgFu/dImgFt/dImgDamp/srate/sigdown/imgdown in input table PAR",
                651);
        m_outType = NumacInteger(v[PAR_OUTTYPE]);
        if (!(v[PAR_TAVR] > 0 && v[PAR_TAVR] <= 3) || static_cast<unsigned>(m_outType) > 2)
            return Fail(L"bad dOutTavr and/or outtype in input table PAR", 655);
        return true;
    }

    // SIG is optional: if it is no string or names no WAVE item, set-up succeeds with writing
    // turned off. A WAVE item that exists but does not fit makes set-up fail.
    bool BindSignal()
    {
        // Cleared first and set again only after Bind and Reserve have succeeded, so no other way
        // out leaves writing turned on.
        m_useSig = false;
        const CSPData* sig = InputData(7);
        if (!sig || sig->GetType() != SPDATA_STRING
            || !GetOwner()->FindShellItem(sig->GetString(), ITEM_WAVE))
            return true;
        const int nP = static_cast<int>(m_points.size());
        switch (m_sig.Bind(GetOwner(), sig, true, nP)) {
        case WAVE_BOUND:
            break;
        case WAVE_NO_ACCESS:
            return Fail(L"input SIG is not writable, or it is not of type FLOAT", 662);
        default:
            return FailFmt(L"input SIG is not a valid wave item or has more or less than %d channels", nP);
        }
        // A block holds about 1/20 s of beam frames, but at least 100. SR 48000 with decimations 4
        // and 2 gives 6000 frames per second and blocks of 300; SR 8000 would give 50 and is
        // raised to 100.
        m_block = std::max(100, NumacInteger(m_sr / m_sigDown / m_imgDown / 20));
        if (!m_sig.Reserve(m_block))
            return Fail(L"cannot set an appropriate wave buffer for input SIG", 667);
        m_useSig = true;
        m_blockFrames = 0;
        return true;
    }

    // Designs the filters, builds the delays and resets all running state, so a renewed set-up
    // starts from silence. The outputs come last because their sizes and values depend on the
    // results.
    bool Build()
    {
        const int nM = static_cast<int>(m_mics.size());
        const int nP = static_cast<int>(m_points.size());
        const double rate1 = m_sr / m_sigDown;
        if (m_sigFilter) {
            // Designed for the full rate m_sr, because this filter sees every row before
            // decimation.
            std::vector<double> taps = DesignKaiserBandpass(
                m_par[PAR_SIGDAMP], m_sr, m_par[PAR_SIGFL], m_par[PAR_SIGFU], m_par[PAR_SIGFT]);
            if (taps.empty())
                return Fail(L"dSigDamp and dSigFt in input table PAR give a filter of no length", 675);
            m_sigFir.Reset(std::move(taps), nM);
        }
        if (m_imgFilter) {
            // Designed for rate1, because with this filter on, beams are formed at every sample
            // kept by the first decimation and thinned out only by the filter.
            std::vector<double> taps = DesignKaiserBandpass(
                m_par[PAR_IMGDAMP], rate1, m_par[PAR_IMGFL], m_par[PAR_IMGFU], m_par[PAR_IMGFT]);
            if (taps.empty())
                return Fail(L"dImgDamp and dImgFt in input table PAR give a filter of no length", 680);
            m_imgFir.Reset(std::move(taps), nP);
        }
        // The delays are in samples of rate1, the rate at which ProcessRow writes to the rings.
        m_delays.Build(ArrayPointsOf(m_mics), ArrayPointsOf(m_points), m_c, rate1, m_delType, m_delLen);
        m_ndel = m_delays.GetLength();
        // Smoothing factor of a one-pole average, from the number of beam frames in the smoothing
        // time. With 0.1 s at 6000 frames per second it is 1 / 601. The added 1 keeps it below 1
        // for every positive time.
        m_a = 1 / (m_par[PAR_TAVR] * rate1 / m_imgDown + 1);
        m_power.assign(static_cast<std::size_t>(nP), 0.0);
        m_sample.assign(static_cast<std::size_t>(nM), 0.0);
        // Both filters share this buffer, first for microphones and then for beams, hence the
        // larger of the two sizes.
        m_filtered.assign(static_cast<std::size_t>(std::max(nM, nP)), 0.0);
        m_beam.assign(static_cast<std::size_t>(nP), 0.0);
        m_inputs.assign(static_cast<std::size_t>(nM), nullptr);
        m_sigCounter = m_imgCounter = 0;
        m_written = 0;
        if (!MakeVectorOutput(1, nP))
            return Fail(L"cannot create first output (image vector)", 690);
        if (!MakeNumberOutput(2, m_ndel))
            return Fail(L"cannot create second output (maximum sample delay)", 692);
        const double ls = m_sigFilter ? m_sigFir.GetLength() : 0;
        const double li = m_imgFilter ? m_imgFir.GetLength() : 0;
        const double d = (m_delType == 0 ? 1.0 : 2.0) * nM * nP;
        // Filter costs are counted per output sample: taps times channels at rate1 for the
        // microphones, and divided by m_imgDown for the beams. With no filters, 32 microphones,
        // 100 points, linear delays, rate1 12000 and m_imgDown 2, this is (3200 + 200) * 12000, or
        // 40.8 million.
        const double nops = (ls * nM + d + li * nP / m_imgDown + 4.0 * nP / m_imgDown) * rate1;
        if (!MakeNumberOutput(3, nops))
            return Fail(L"cannot create third output (average no. of ops/sec)", 697);
        if (!MakeNumberOutput(4, 0))
            return Fail(L"cannot create fourth output (number of saved samples)", 699);
        return true;
    }

    // One row of samples: input stage, delay rings, beams, image stage, power.
    void ProcessRow()
    {
        const std::size_t nP = m_points.size();
        const double* s = m_sample.data();
        // Either way one row in m_sigDown goes on. The filter must still be given every row, and
        // it ends the row early when Push has no output. Without it the counter decides: for 4,
        // rows 0, 4 and 8 pass. The counter runs on across steps, so block lengths need not be
        // multiples of the decimation.
        if (m_sigFilter) {
            if (!m_sigFir.Push(m_sample.data(), m_filtered.data(), m_sigDown))
                return;
            s = m_filtered.data();
        } else if (m_sigCounter++ % m_sigDown != 0) {
            return;
        }
        // Written even when no beam is formed for this sample, since later beams look back into an
        // unbroken history.
        m_delays.Write(s);
        const long long c = m_imgCounter++;
        // Without the image filter, beams that would be dropped are not computed at all. With it,
        // none may be skipped here, because the filter needs every beam sample and decimates by
        // itself.
        if (!m_imgFilter && c % m_imgDown != 0)
            return;
        m_delays.Beam(m_beam.data());
        const double* b = m_beam.data();
        if (m_imgFilter) {
            // Reusing m_filtered is fine at this point: the microphone samples in it were last
            // read by the Write call above.
            if (!m_imgFir.Push(m_beam.data(), m_filtered.data(), m_imgDown))
                return;
            b = m_filtered.data();
        }
        if (m_useSig)
            WriteSignalFrame(b);
        // Exponential average of the squared beam. With m_a 0.25 and a steady beam of 2, the power
        // goes 0, 1, 1.75 and on towards 4.
        for (std::size_t p = 0; p < nP; ++p)
            m_power[p] = (1 - m_a) * m_power[p] + m_a * b[p] * b[p];
    }

    void WriteSignalFrame(const double* b)
    {
        float* frame = m_sig.Frame(m_blockFrames);
        for (std::size_t p = 0; p < m_points.size(); ++p)
            frame[p] = static_cast<float>(b[p]);
        // With a block of 300, the frame at index 299 triggers the write and the next one starts
        // at 0 again, so the index passed to Frame stays below the reserved size.
        if (++m_blockFrames == m_block) {
            m_written += m_sig.WriteBuffer(m_block);
            m_blockFrames = 0;
        }
    }

    // The frames of a partly filled block (a run that ends keeps them for the next step;
    // the atom's end writes them).
    void FlushSignal()
    {
        if (m_useSig && m_blockFrames > 0)
            m_written += m_sig.WriteBuffer(m_blockFrames);
        // Makes a second call harmless, as when a renewed set-up is followed by the destructor.
        m_blockFrames = 0;
    }

    int m_rows = 0, m_columns = 0;
    double m_sr = 0, m_c = 343;
    double m_par[kParCount] = {};
    bool m_sigFilter = false, m_imgFilter = false;
    int m_sigDown = 1, m_imgDown = 1, m_delType = 0, m_delLen = 0, m_outType = 0;
    std::vector<NumacWorkspace> m_mics, m_points;
    CNumacFir m_sigFir, m_imgFir;
    CDelaySum m_delays;
    int m_ndel = 0;
    // Count samples since set-up, not since the start of a step, which keeps both decimations in
    // phase from block to block.
    long long m_sigCounter = 0, m_imgCounter = 0;
    double m_a = 1;
    std::vector<double> m_power, m_sample, m_filtered, m_beam;
    // Point into the input block of the current step and are not valid after it.
    std::vector<const double*> m_inputs;
    CWaveItemStream m_sig;
    bool m_useSig = false;
    int m_block = 100, m_blockFrames = 0;
    long long m_written = 0;
};

constexpr SAtomClass kNumacBeamClasses[] = {
    { L"NUMAC_", L"FASTDSBF", &MakePrototype<CSPAtomNUMAC_FASTDSBF>,
        L"A time-domain delay-and-sum beamformer over blocks of multichannel samples.",
        { L"FASTDSBF X SR C MIC MAP PAR SIG",
            L"X: the signal block, read each step; an array of rows of samples (frames) by channel columns "
            L"(or a vector) whose shape stays as at set-up; filter and delay states run on across steps\n"
            L"SR[Hz]: the sampling rate of X, above 0\n"
            L"C[m/s]=343: the speed of sound, above 0; lengths are in its unit\n"
            L"MIC: the name of a TABLE item with one entry per microphone, at least 2, fields 0 to 4 "
            L"numeric: x, y, z, the channel (column of X, from 1) and the weight\n"
            L"MAP: the name of a TABLE item of the image points, at least 2 entries, fields 0 to 2 numeric: "
            L"x, y, z\n"
            L"PAR: the name of a TABLE item of at least 16 entries, field 0 (entries from 0): 0 band-pass "
            L"the microphones (not 0: yes), 1 and 2 its lower and upper edge in Hz (0 to the decimated rate "
            L"/ 2), 3 its transition width in Hz, 4 its stop-band attenuation in dB, 5 the decimation of the "
            L"microphones (1 or more), 6 the delay interpolation (0 linear, 1 windowed sinc), 7 the half "
            L"length of the sinc (1 or more for 1), 8 to 13 the same band-pass and decimation for the beams, "
            L"14 the smoothing time of the beam powers in s (above 0, at most 3), 15 what Y gives (0 RMS, 1 "
            L"power, 2 level in dB)\n"
            L"SIG: the name of a WAVE item with a writable FLOAT stream of one channel per image point, to "
            L"which the beams are written in blocks; anything that names no WAVE item writes nothing\n"
            L"Y: the smoothed beam of every image point as PAR element 15 says; a vector of one value per "
            L"image point\n"
            L"NDEL[samples]: the length of the delay rings, fixed at set-up; a number\n"
            L"NOPS: the estimated operations per second, fixed at set-up; a number\n"
            L"NSIG[frames]: the frames written to SIG so far; a number",
            L"101: X not a signal block, SR or C not above 0, MIC, MAP or PAR not a TABLE item of that "
            L"form or with bad values, a channel of MIC outside X, SIG a WAVE item not writable, not "
            L"FLOAT or with another number of channels, or a band-pass of no length" } },
};

} // namespace

// The span refers to a constant array with static lifetime, so callers may keep it and own
// nothing.
std::span<const SAtomClass> NumacBeamAtoms()
{
    return kNumacBeamClasses;
}

} // namespace qor
