// ASEG1  DT, TabP, TabC, TabS, TabM, TabO, P0, P1, P2, P3 -> (none)
//        segments a stream of parameter values (one set per step at P0 .. P3, one value per
//        track) into labelled time segments: channels turn tracks into on/off states by
//        thresholds, segment classes are patterns of channel states with a minimum duration,
//        a bridging gap and lead and lag times. Each finished segment is appended to the
//        table TabO as (class, begin, end). The configuration comes from four more extended
//        tables (tracks, channels, classes and their pattern rows).
#include <algorithm>
#include <vector>

#include "platform/WideFormat.h"
#include "zelatom/AtomPrototypes.h"
#include "zelatom/TableInput.h"
#include "zelatom/TwoPassAtom.h"

namespace qor {

namespace {

constexpr const wchar_t* kSegmentationSource = L"lib_spatomSegmentation";
constexpr const wchar_t* kAsegInputs[]
    = { L"DT", L"TabP", L"TabC", L"TabS", L"TabM", L"TabO", L"P0", L"P1", L"P2", L"P3", nullptr };
constexpr const wchar_t* kNoOutputs[] = { nullptr };
// Port numbers start at 1, as GetInput and InputData take them; the span given to Step starts at
// 0, which is why Step subtracts 1.
enum EAsegInput { IN_DT = 1, IN_TABP, IN_TABC, IN_TABS, IN_TABM, IN_TABO, IN_P0 };
constexpr int kTrackInputs = 4;
constexpr int kTextBuffer = 4096;

// CELL_OFF and CELL_ON must keep the values 0 and 1, because Matches compares a cell directly with
// SASChannel::state.
enum ECell { CELL_OFF = 0, CELL_ON = 1, CELL_EITHER = 2 };

struct SASTrack {
    bool marked = false; // the marker value stands for missing data
    double marker = 0;
    // Starts at 0, so a track that has not yet received a value is judged by the thresholds as 0.
    double value = 0;
};

// Under hysteresis lo is the switch-on level and hi the switch-off level, so hi is normally the
// smaller. With lo 5 and hi 3, the values 4, 6, 4, 3 give the states off, on, on, off.
struct SASChannel {
    int track = 0;
    int mode = 0; // 0 window lo..hi, 1 hysteresis
    double lo = 0, hi = 0;
    int type = 0; // state at a marker: 0 off, 1 on, 2 kept
    int state = 0;
};

// Alternatives for one class: the cells of a row must all agree, but one agreeing row is enough.
// Rows lie one after another, so cell (r, m) is at r * channels + m.
struct SASPattern {
    int channels = 0;
    int rows = 0;
    std::vector<unsigned char> cells; // rows x channels

    // The states must hold at least as many channels as the pattern was built for. With three
    // channels the row text "01" is stored as off, on, either, and matches the states 0, 1, 0 as
    // well as 0, 1, 1.
    bool Matches(const std::vector<SASChannel>& states) const
    {
        for (int r = 0; r < rows; ++r) {
            const unsigned char* row = cells.data() + static_cast<std::size_t>(r) * channels;
            bool match = true;
            for (int m = 0; m < channels && match; ++m)
                match = row[m] == CELL_EITHER || row[m] == states[m].state;
            if (match)
                return true;
        }
        return false;
    }
};

// One class with its settings and its running state. A negative start means idle, a start with a
// negative end means open and matching, and both at 0 or more means the pattern is broken but the
// gap may still be bridged. Times begin at 0 and grow, so -1 can never be a real time.
struct SASSegment {
    double dt = 0;
    double minimum = 0, gap = 0, lead = 0, lag = 0;
    SASPattern pattern;
    double start = -1, end = -1;
    double time = 0;
};

// SecondPass reads the whole configuration into plain vectors, so a step needs no table except
// TabO. Each step then runs from track values to channel states to segment states, and Emit writes
// a row when a segment is finished. Stop closes what is still open.
class CSPAtomASCASEG1 final : public CSPAtomTwoPass {
public:
    static constexpr SAtomPorts kPorts { kAsegInputs, kNoOutputs, kStepInputsOnly };

    EStep Step(InputSpan in, OutputSpan) override
    {
        // Values beyond the prepared track count are ignored; missing ones keep their last.
        std::size_t track = 0;
        // One index runs on over the four ports, in the order in which SecondPass counted the
        // tracks: a number at P0 and a vector of three at P1 fill track 0 and tracks 1 to 3.
        for (int p = 0; p < kTrackInputs && track < m_tracks.size(); ++p) {
            const CSPData* value = in[IN_P0 - 1 + p];
            if (!value)
                continue;
            if (value->GetType() == SPDATA_NUMBER) {
                m_tracks[track++].value = value->GetNumber();
            } else if (value->GetType() == SPDATA_VECTOR) {
                const double* v = value->GetVector(0);
                for (int i = 0; i < value->GetLength() && track < m_tracks.size(); ++i)
                    m_tracks[track++].value = v[i];
            }
        }
        // The channels must be brought up to date first, since the segment patterns are matched
        // against the states of this step.
        UpdateChannels();
        UpdateSegments();
        return EStep::Done;
    }

    // Open segments are written out before the base class stops the atom. Emit clears the start,
    // so a repeated call finds nothing left to append.
    bool Stop() override
    {
        if (GetState() == ATOM_RUNNING) {
            for (std::size_t k = 0; k < m_segments.size(); ++k) {
                SASSegment& segment = m_segments[k];
                if (segment.start >= 0) {
                    // UpdateSegments has already moved the clock on, so one dt is taken off to get
                    // the time of the last step. After five steps of 0.1 the clock is at 0.5 and
                    // the end becomes 0.4.
                    segment.end = segment.time - segment.dt;
                    Emit(static_cast<int>(k), segment);
                }
            }
        }
        return CSPAtom::Stop();
    }

private:
    void InvalidState() override { FailAt(L"invalid state", kSegmentationSource, 1); }

    // The format needs exactly one %s, which receives the port's name; input counts from 1. The
    // result of FailAt is passed on so that a reader can fail in a single return.
    bool FailInput(const wchar_t* format, int input, int line)
    {
        return FailAt(FormatW(format, GetInputName(input)), kSegmentationSource, line);
    }

    // Checks the inputs and loads the configuration. The track count comes from the values present
    // at P0 to P3 now; it fixes how many entries of TabP are read and which track numbers TabC may
    // use.
    bool SecondPass() override
    {
        int tracks = 0;
        for (int p = 0; p < kTrackInputs; ++p) {
            const CSPData* value = InputData(IN_P0 + p);
            if (value && value->GetType() == SPDATA_NUMBER)
                ++tracks;
            else if (value && value->GetType() == SPDATA_VECTOR)
                tracks += value->GetLength();
        }
        if (tracks < 1)
            return FailInput(
                L"there must be at least one input %s sqq. that is a number or a vector", IN_P0, 101);
        double dt = 0;
        // Written as a negated comparison so that NaN is refused too. A dt of 0 would stop the
        // clock, and no duration or gap could ever grow.
        if (!GetInput(IN_DT)->GetNumber(dt) || !(dt > 0))
            return FailInput(L"input %s must be a number higher than zero", IN_DT, 104);
        // The order matters: ReadSegments takes the pattern width from m_channels, and
        // ReadPatterns takes the row counts from m_segments. The chain ends at the first reader
        // that fails.
        return ReadTracks(tracks) && ReadChannels(tracks) && ReadSegments(dt) && ReadPatterns()
            && TakeOutput();
    }

    // Entry i of TabP belongs to track i; entries past the track count are not read. The list is
    // built locally and moved in at the end, so a bad entry leaves m_tracks as it was.
    bool ReadTracks(int tracks)
    {
        CItemShare share = FindExtendedTable(*this, IN_TABP);
        if (!share.Get())
            return FailInput(L"input %s is not an extended table", IN_TABP, 110);
        CShellTable& table = *TableOf(share);
        // Declared after the share, so on any return the lock is released before the share is.
        CShellTableLock hold(table);
        std::vector<SASTrack> list(tracks);
        for (int i = 0; i < tracks; ++i) {
            double flag = 0, marker = 0;
            if (!table.GetNumber(i, 0, flag) || !table.GetNumber(i, 1, marker))
                return FailInput(L"input table %s has a bad layout", IN_TABP, 118);
            list[i].marked = flag != 0;
            list[i].marker = marker;
        }
        m_tracks = std::move(list);
        return true;
    }

    // Reads one channel per entry of TabC, with the fields in the order track, mode, lo, hi, type.
    // As in ReadTracks, m_channels is replaced only after the last entry has passed.
    bool ReadChannels(int tracks)
    {
        CItemShare share = FindExtendedTable(*this, IN_TABC);
        if (!share.Get())
            return FailInput(L"input %s is not an extended table", IN_TABC, 128);
        CShellTable& table = *TableOf(share);
        CShellTableLock hold(table);
        const int count = table.GetNumEntries();
        if (count < 1)
            return FailInput(L"input table %s does not contain data for at least one channel", IN_TABC, 133);
        std::vector<SASChannel> list(count);
        for (int e = 0; e < count; ++e) {
            double v[5] = {};
            for (int f = 0; f < 5; ++f) {
                if (!table.GetNumber(e, f, v[f]))
                    return FailInput(
                        L"input table %s has a bad layout and/or contains invalid data", IN_TABC, 139);
            }
            // The ranges are tested on the doubles, before the casts, and in a form that NaN
            // fails. Fractions are cut off: with 3 tracks a track number of 2.9 passes and becomes
            // 2. This check is what keeps the index into m_tracks in UpdateChannels within bounds.
            if (!(v[0] >= 0 && v[0] < tracks) || !(v[1] >= 0 && v[1] <= 1) || !(v[4] >= 0 && v[4] <= 2))
                return FailInput(
                    L"input table %s has a bad layout and/or contains invalid data", IN_TABC, 142);
            // The closing 0 is the state: each channel starts off, which is also the starting
            // point of the hysteresis.
            list[e]
                = { static_cast<int>(v[0]), static_cast<int>(v[1]), v[2], v[3], static_cast<int>(v[4]), 0 };
        }
        m_channels = std::move(list);
        return true;
    }

    // Must run after ReadChannels, because each pattern row is as wide as the number of channels.
    // The cells themselves are filled later by ReadPatterns.
    bool ReadSegments(double dt)
    {
        CItemShare share = FindExtendedTable(*this, IN_TABS);
        if (!share.Get())
            return FailInput(L"input %s is not an extended table", IN_TABS, 151);
        CShellTable& table = *TableOf(share);
        CShellTableLock hold(table);
        const int count = table.GetNumEntries();
        if (count < 1)
            return FailInput(L"input table %s does not contain data for at least one segment", IN_TABS, 156);
        // Fresh elements have the clock at 0 and no open segment, so a new set-up starts the time
        // axis again.
        std::vector<SASSegment> list(count);
        for (int e = 0; e < count; ++e) {
            double v[5] = {};
            for (int f = 0; f < 5; ++f) {
                if (!table.GetNumber(e, f, v[f]))
                    return FailInput(
                        L"input table %s has a bad layout and/or contains invalid data", IN_TABS, 162);
            }
            // The least duration must be above 0, while gap, lead and lag may be 0. The row count
            // is limited to 1e6, which keeps the cast to int and the cell storage in bounds; a
            // fraction is cut off, so 1.9 means one row.
            if (!(v[0] > 0) || !(v[1] >= 0) || !(v[2] >= 0) || !(v[3] >= 0) || !(v[4] >= 1) || v[4] > 1e6)
                return FailInput(
                    L"input table %s has a bad layout and/or contains invalid data", IN_TABS, 165);
            SASSegment& segment = list[e];
            segment.dt = dt;
            segment.minimum = v[0];
            segment.gap = v[1];
            segment.lead = v[2];
            segment.lag = v[3];
            segment.pattern.rows = static_cast<int>(v[4]);
            segment.pattern.channels = static_cast<int>(m_channels.size());
        }
        m_segments = std::move(list);
        return true;
    }

    // The entry index is not reset between classes: if class 0 has two rows and class 1 has three,
    // they take entries 0 to 1 and 2 to 4 of TabM. Changing a row count in TabS therefore shifts
    // the rows of all later classes.
    bool ReadPatterns()
    {
        CItemShare share = FindExtendedTable(*this, IN_TABM);
        if (!share.Get())
            return FailInput(L"input %s is not an extended table", IN_TABM, 182);
        CShellTable& table = *TableOf(share);
        CShellTableLock hold(table);
        std::vector<wchar_t> text(kTextBuffer);
        int entry = 0;
        for (SASSegment& segment : m_segments) {
            SASPattern& pattern = segment.pattern;
            // Filled with "either" beforehand, so a text shorter than the channel count leaves its
            // remaining channels open.
            pattern.cells.assign(static_cast<std::size_t>(pattern.rows) * pattern.channels, CELL_EITHER);
            for (int r = 0; r < pattern.rows; ++r, ++entry) {
                if (entry >= table.GetNumEntries()
                    || !table.GetTextBuffer(entry, 0, text.data(), kTextBuffer))
                    return FailInput(L"input table %s has too few entries", IN_TABM, 192);
                unsigned char* row = pattern.cells.data() + static_cast<std::size_t>(r) * pattern.channels;
                for (int m = 0; m < pattern.channels && text[m] != 0; ++m)
                    row[m] = text[m] == L'0' ? CELL_OFF : text[m] == L'1' ? CELL_ON : CELL_EITHER;
            }
        }
        return true;
    }

    // Comes last, so m_output is replaced only when the rest of the configuration has been
    // accepted.
    bool TakeOutput()
    {
        CItemShare share = FindExtendedTable(*this, IN_TABO);
        if (!share.Get())
            return FailInput(L"input %s is not an extended table", IN_TABO, 204);
        {
            // The inner block releases the lock before the share is moved into m_output; Emit
            // takes its own lock for each row.
            CShellTableLock hold(*TableOf(share));
            if (!TableOf(share)->AreNumericFields(0, 3))
                return FailInput(
                    L"input table %s has a bad layout (needs three numerical fields)", IN_TABO, 208);
        }
        m_output = std::move(share);
        return true;
    }

    // Gives each channel its state for this step from the current value of its track. Several
    // channels may watch the same track with different thresholds.
    void UpdateChannels()
    {
        for (SASChannel& channel : m_channels) {
            const SASTrack& track = m_tracks[channel.track];
            const double v = track.value;
            // The marker counts only when the flag in TabP was 0, and the comparison is exact. It
            // comes before the thresholds so that a missing value is not judged as a measurement.
            // Type 2 enters neither branch below and so keeps the last state.
            if (!track.marked && v == track.marker) {
                if (channel.type == 0)
                    channel.state = 0;
                else if (channel.type == 1)
                    channel.state = 1;
            } else if (channel.mode == 0) {
                channel.state = channel.lo <= v && v <= channel.hi;
            } else if (channel.state == 0) {
                // While off, only reaching lo switches the channel on; hi plays no part.
                channel.state = v >= channel.lo;
            } else {
                // While on, only falling to hi or below switches it off. The negation keeps the
                // channel on for NaN, so a NaN leaves a hysteresis channel as it was, whereas a
                // window channel goes off.
                channel.state = !(v <= channel.hi);
            }
        }
    }

    // Moves each class on by one step. With dt 1, minimum 2 and gap 2, a match at times 0 to 2 and
    // none from 3 on sets the end to 3; at 5 the gap is reached, the length 3 passes the minimum,
    // and 0 to 3 is emitted. A match at 4 would have cleared the end and continued the same
    // segment.
    void UpdateSegments()
    {
        for (std::size_t k = 0; k < m_segments.size(); ++k) {
            SASSegment& segment = m_segments[k];
            const double t = segment.time;
            if (segment.pattern.Matches(m_channels)) {
                // Set only when idle, so a segment that resumes after a short gap keeps its first
                // begin.
                if (segment.start < 0)
                    segment.start = t;
                segment.end = -1;
            } else if (segment.start >= 0) {
                // The end is the time of the first step without a match and stays there while the
                // gap is measured.
                if (segment.end < 0)
                    segment.end = t;
                // With a gap of 0 this already holds at the first step without a match. The
                // duration is tested without lead and lag, and a segment that is too short is
                // dropped silently.
                if (t - segment.end >= segment.gap) {
                    if (segment.end - segment.start >= segment.minimum)
                        Emit(static_cast<int>(k), segment);
                    segment.start = segment.end = -1;
                }
            }
            // Advances on each step, matching or not; otherwise the classes would drift apart in
            // time.
            segment.time = t + segment.dt;
        }
    }

    // Appends (k, begin, end) to TabO; a failed append drops the segment.
    void Emit(int k, SASSegment& segment)
    {
        if (CShellTable* table = TableOf(m_output)) {
            CShellTableLock hold(*table);
            // Receives the index of the new row. The lock stays held over the append and the three
            // writes, so the index is used under the same lock that produced it.
            int entry = -1;
            if (table->AppendEntries(&entry, 1)) {
                table->SetNumber(entry, 0, k);
                // The lead may reach back before the start of the run: a start of 0.2 with a lead
                // of 0.5 gives 0, not -0.3. The lag has no such limit and may pass the last step.
                table->SetNumber(entry, 1, std::max(0.0, segment.start - segment.lead));
                table->SetNumber(entry, 2, segment.end + segment.lag);
            }
        }
        segment.start = segment.end = -1;
    }

    std::vector<SASTrack> m_tracks;
    std::vector<SASChannel> m_channels;
    std::vector<SASSegment> m_segments;
    CItemShare m_output; // TabO, held until the atom goes
};

constexpr SAtomClass kSegmentationClasses[] = {
    { L"ASC", L"ASEG1", &MakePrototype<CSPAtomASCASEG1>,
        L"Segments a stream of parameter values into labelled time segments by thresholds and patterns.",
        { L"ASEG1 DT TabP TabC TabS TabM TabO P0 P1 P2 P3",
            L"DT: the time between steps, above 0, in the unit of the segment times (step k, from 0, is at k "
            L"DT)\n"
            L"TabP: the name of an extended TABLE item with one entry per track, fields 0 and 1 numeric: a "
            L"flag and a marker value; when the flag is 0, a track value equal to the marker counts as "
            L"missing and the channel's field 4 sets its state\n"
            L"TabC: the name of an extended TABLE item with one entry per channel, at least 1, fields 0 to 4 "
            L"numeric: the track (from 0), the mode (0: on while lo <= value <= hi; 1: hysteresis, on from "
            L"value >= lo, off from value <= hi), lo, hi, and the state at a missing value (0 off, 1 on, 2 "
            L"kept)\n"
            L"TabS: the name of an extended TABLE item with one entry per segment class, at least 1, fields "
            L"0 to 4 numeric: the least duration (above 0), the longest gap bridged, the lead and the lag "
            L"time (0 or more), and the number of pattern rows (1 or more)\n"
            L"TabM: the name of an extended TABLE item whose field 0 holds the pattern rows of the classes "
            L"in order, one text per row with one character per channel: 0 off, 1 on, anything else (or a "
            L"short text) either; a class matches when one of its rows matches the channel states\n"
            L"TabO: the name of an extended TABLE item with 3 numeric fields, to which each finished segment "
            L"is appended: the class (from 0), its begin less the lead (not below 0) and its end plus the "
            L"lag; a segment still open when the run stops is appended then\n"
            L"P0: track values, read each step; a number (one track) or a vector (one track per element); "
            L"the tracks are counted at set-up over P0 to P3 in order\n"
            L"P1: more track values, as P0\n"
            L"P2: more track values, as P0\n"
            L"P3: more track values, as P0",
            L"101: no track among P0 to P3, DT not above 0, a table not an extended TABLE item, TabC or "
            L"TabS empty or with bad values, TabM with too few entries, or TabO without 3 numeric fields" } },
};

} // namespace

// The span refers to an array with static lifetime, so it stays valid after the return.
std::span<const SAtomClass> SegmentationAtoms()
{
    return kSegmentationClasses;
}

} // namespace qor
