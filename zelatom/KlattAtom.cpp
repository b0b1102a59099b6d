// KLATTSYN: formant synthesis of speech, one frame of 40 parameters per step.
//
//   KLATTSYN  SR, N, SYNMODE, OUTMODE, TCONFIG, TFRAME, PARINDEX -> Y, I, T
//             SR the sample rate, N the samples per step; SYNMODE loop (the entry PARINDEX of
//             TFRAME at every step), list (every entry once, then the run ends) or listloop;
//             OUTMODE the tap that is output; TCONFIG an extended table of fields "ID",
//             "NumVal", "StrVal" holding the configuration and fixed parameters; TFRAME a table
//             with a field per parameter. Y the N samples, I the frame counter, T its time (s).
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/shell/IdList.h"
#include "dsp/synth/KlattSynth.h"
#include "runtime/items/ShellTable.h"
#include "runtime/spu/SPUnit.h"
#include "zelatom/AtomItems.h"
#include "zelatom/AtomValues.h"

namespace qor {

namespace {

// Each list ends with nullptr. The code finds ports by name, so a name here must match its
// FindInput or FindOutput call.
constexpr const wchar_t* kInputs[]
    = { L"SR", L"N", L"SYNMODE", L"OUTMODE", L"TCONFIG", L"TFRAME", L"PARINDEX", nullptr };
constexpr const wchar_t* kOutputs[] = { L"Y", L"I", L"T", nullptr };
// The order matches ESynMode, because m_mode takes the position of the matched keyword.
constexpr const wchar_t* kSynModes[] = { L"loop", L"list", L"listloop", nullptr };
constexpr const wchar_t* kOutModes[] = { L"all", L"voice", L"aspiration", L"frics", L"glotout",
    L"par_glotout", L"outbypas", L"sourc", nullptr };

enum ESynMode { SYN_LOOP, SYN_LIST, SYN_LISTLOOP };

// SecondPass reads the settings, builds the synthesizer and sizes the outputs. Each Step then
// picks one table entry, turns it into a frame of integers and lets the synthesizer fill Y. The
// synthesizer, the table pointer and the counter carry over from step to step, so SecondPass must
// have succeeded before Step runs.
class CSPAtomTESTKLATTSYN final : public CSPAtom {
public:
    static constexpr SAtomPorts kPorts { kInputs, kOutputs };

    bool SecondPass() override
    {
        m_synth = std::make_unique<SKlattSynth>();
        // SR is accepted from 1 to 2260509: 2260509·950 = 2147483550 still fits a 32-bit int, one
        // more does not.
        SKlattConfig config;
        // The glottal low-pass takes SR·950/10000 in int arithmetic: SR·950 must be an int.
        if (!Input(L"SR")->GetInt(config.rate) || config.rate < 1
            || config.rate > std::numeric_limits<int>::max() / 950)
            return Fail(L"Argument SR must be a number");
        if (!Input(L"N")->GetInt(config.samples) || config.samples < 1)
            return Fail(L"Argument N must be a number");
        // This is the starting entry of loop mode. It is not checked against the table here; Step
        // does that.
        if (!Input(L"PARINDEX")->GetIntParam(m_index, 0))
            return Fail(L"Argument PARINDEX must be a number");
        if (!Input(L"SYNMODE")->GetKeywordParam(m_mode, kSynModes, SYN_LOOP))
            return Fail(L"Illegal value for argument SYNMODE");
        if (!Input(L"OUTMODE")->GetKeywordParam(config.output, kOutModes, KLATT_OUT_ALL))
            return Fail(L"Illegal value for argument OUTMODE");
        // ReadConfig has already reported its own failure text, so only the result is passed on.
        if (!ReadConfig(config))
            return false;
        CShellTable* frames = FindTable(GetOwner(), InputData(FindInput(L"TFRAME")));
        if (!frames)
            return Fail(L"Argument TFRAME must be a QOr shell table item");
        int frameCount = 0;
        {
            CShellTableLock lock(*frames);
            frameCount = frames->GetNumEntries();
        }
        // Counting frames modulo an empty table would divide by zero.
        if (m_mode != SYN_LOOP && frameCount < 1)
            return Fail(L"Argument TFRAME must have at least one entry in list or listloop mode");
        m_frameShare = ShareItem(frames);
        m_frames = frames;
        // KlattInit needs the complete configuration: SR, N and OUTMODE from the inputs, the rest
        // from ReadConfig.
        KlattInit(*m_synth, config);
        m_counter = 0;
        // Y gets N samples here, the length that Step relies on when it hands the bare sample
        // pointer to the synthesizer.
        if (!PrepareVectorOutput(*this, FindOutput(L"Y"), config.samples)
            || !PrepareNumberOutput(*this, FindOutput(L"I"), 0)
            || !PrepareNumberOutput(*this, FindOutput(L"T"), 0))
            return Fail(L"KLATTSYN: cannot create the outputs");
        return true;
    }

    EStep Step(InputSpan in, OutputSpan out) override
    {
        SKlattFrame frame;
        // A parameter left at −1 counts as not given. If no valid entry is found below, the whole
        // frame stays that way and is still synthesized.
        frame.fill(-1);
        {
            // One lock covers both the count and the read, so the entry is checked against the
            // table it is read from. It is released before the synthesis.
            CShellTableLock lock(*m_frames);
            const int count = m_frames->GetNumEntries();
            int entry = -1;
            if (m_mode == SYN_LOOP) {
                // FindInput counts ports from 1 and the span from 0, hence the −1.
                const CSPData* index = in[FindInput(L"PARINDEX") - 1];
                if (TypeOf(index) == SPDATA_NUMBER) {
                    const int wanted = static_cast<int>(index->GetNumber());
                    // An index outside the table keeps the last good one: with 10 entries, 12
                    // after 3 reads entry 3 again.
                    if (wanted >= 0 && wanted < count)
                        m_index = wanted;
                }
                entry = m_index;
            } else if (count > 0) {
                // With 3 entries the steps read 0, 1, 2, 0, 1, 2. The count is taken anew each
                // step, so the test above also covers a table emptied during the run.
                entry = m_counter % count;
            }
            if (entry >= 0 && entry < count)
                ReadFrame(*m_frames, entry, frame);
        }
        CSPData& y = *out[FindOutput(L"Y") - 1];
        KlattSynthesizeFrame(*m_synth, frame, y.GetVector(0));
        out[FindOutput(L"I") - 1]->UpdateNumber(m_counter);
        // The cast comes first so that the product is formed in double and cannot overflow an int.
        // With N = 80, SR = 16000 and counter 3, T is 0.015, the start of the frame.
        out[FindOutput(L"T") - 1]->UpdateNumber(
            static_cast<double>(m_synth->config.samples) * m_counter / m_synth->config.rate);
        // A list played once is finished with its last frame: the next step ends the run.
        if (m_mode != SYN_LOOP) {
            ++m_counter;
            if (m_mode == SYN_LIST) {
                CShellTableLock lock(*m_frames);
                // With 3 entries the third step raises the counter to 3 and returns Last, after
                // its frame has been written to Y.
                if (m_counter >= m_frames->GetNumEntries())
                    return EStep::Last;
            }
        }
        return EStep::Done;
    }

private:
    CSPIn* Input(const wchar_t* name) const { return GetInput(FindInput(name)); }

    // The configuration and fixed parameters from TCONFIG.
    bool ReadConfig(SKlattConfig& config)
    {
        CShellTable* table = FindTable(GetOwner(), InputData(FindInput(L"TCONFIG")));
        if (!table)
            return Fail(L"Argument TCONFIG must be a QOr shell table item");
        CShellTableLock lock(*table);
        if (!table->IsExtended())
            return Fail(L"Argument TCONFIG must be a extended table");
        // The GetConfig helpers below read these members, so they must be set before the first
        // lookup.
        m_idField = table->FindField(L"ID");
        m_numField = table->FindField(L"NumVal");
        m_textField = table->FindField(L"StrVal");
        if (table->GetNumFields(false) != 3 || m_idField < 0 || m_numField < 0 || m_textField < 0)
            return Fail(L"Argument TCONFIG must have 3 fields: ID,NumVal,StrVal");
        std::wstring text;
        config.model = KLATT_ALL_PARALLEL;
        config.cascadeCount = 0;
        if (GetConfigText(*table, L"synthesismodel", text) && EqualNoCase(text, L"cascadeparallel")) {
            config.model = KLATT_CASCADE_PARALLEL;
            config.cascadeCount = 5;
        }
        int n = 0;
        // A nonzero count replaces the 5 or 0 chosen by the model; a missing or zero one leaves
        // it.
        if (GetConfigInt(*table, L"nfcascade", n) && n != 0)
            config.cascadeCount = n;
        // A missing or unknown glsource keeps the natural source.
        config.source = KLATT_NATURAL;
        if (GetConfigText(*table, L"glsource", text)) {
            if (EqualNoCase(text, L"impulsive"))
                config.source = KLATT_IMPULSIVE;
            else if (EqualNoCase(text, L"sampled"))
                config.source = KLATT_SAMPLED;
        }
        double factor = 0;
        if (GetConfigNumber(*table, L"samplefactor", factor))
            config.sampleFactor = factor;
        if (!GetConfigInt(*table, L"f0flutter", config.flutter))
            config.flutter = 0;
        for (int i = 0; i < kKlattParameterCount; ++i) {
            int v = -1;
            // F0 is held at ten times the table's number: 120 becomes 1200. A missing key leaves v
            // at −1, unscaled.
            if (GetConfigInt(*table, kKlattParameterNames[i], v) && i == KP_F0)
                v *= 10;
            config.fixed[static_cast<std::size_t>(i)] = v;
        }
        return true;
    }

    static bool EqualNoCase(const std::wstring& a, const wchar_t* b) { return EqualIdNames(a, b); }

    // Returns the entry whose ID field matches key, or −1 if there is none.
    int FindConfigEntry(const CShellTable& table, const wchar_t* key) const
    {
        int entry = -1;
        if (!table.FindEntry(entry, false, m_idField, key, false, CShellTable::MATCH_WILDCARD))
            return -1;
        return entry;
    }
    bool GetConfigNumber(const CShellTable& table, const wchar_t* key, double& value) const
    {
        const int entry = FindConfigEntry(table, key);
        return entry >= 0 && table.GetNumber(entry, m_numField, value);
    }
    // Rounds to the nearest integer, halves upward: 2.5 gives 3, −2.5 gives −2. On failure value
    // is left untouched, so callers can preset a default.
    bool GetConfigInt(const CShellTable& table, const wchar_t* key, int& value) const
    {
        double v = 0;
        if (!GetConfigNumber(table, key, v) || !std::isfinite(v))
            return false;
        value = static_cast<int>(std::floor(v + 0.5));
        return true;
    }
    bool GetConfigText(const CShellTable& table, const wchar_t* key, std::wstring& text) const
    {
        const int entry = FindConfigEntry(table, key);
        return entry >= 0 && table.GetText(entry, m_textField, text);
    }

    // The 40 parameters of the entry; −1 where the table has no field or no number.
    static void ReadFrame(const CShellTable& table, int entry, SKlattFrame& frame)
    {
        for (int i = 0; i < kKlattParameterCount; ++i) {
            // Fields are looked up by name, so their order in the table does not matter.
            const int field = table.FindField(kKlattParameterNames[i]);
            double v = 0;
            int value = -1;
            if (field >= 0 && table.GetNumber(entry, field, v) && std::isfinite(v))
                value = static_cast<int>(std::floor(v + 0.5));
            // The marker −1 must not be scaled to −10, which would no longer read as missing.
            // Rounding comes before scaling, so 120.4 gives 1200, not 1204.
            if (i == KP_F0 && value != -1)
                value *= 10;
            frame[static_cast<std::size_t>(i)] = value;
        }
    }

    std::unique_ptr<SKlattSynth> m_synth;
    CShellTable* m_frames = nullptr;
    CItemShare m_frameShare;
    int m_mode = SYN_LOOP;
    // Last valid entry of loop mode, kept while PARINDEX is not a number or is out of range.
    int m_index = 0;
    int m_counter = 0;
    int m_idField = -1, m_numField = -1, m_textField = -1;
};

} // namespace

std::unique_ptr<CSPAtom> MakeKlattSynPrototype()
{
    return CSPAtom::MakePrototype<CSPAtomTESTKLATTSYN>();
}

} // namespace qor
