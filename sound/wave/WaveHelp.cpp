/*
 * Holds the help texts of the WAVE item as constant data: one table for its sub-commands, one for
 * its attributes, and one record for NEW WAVE. Each record carries a usage text, an argument text
 * and a text of error codes, with null where a word has none. Lines that several entries share are
 * macros, which the compiler joins to the neighbouring literals, so a line feed inside a macro
 * decides what may follow it. The macros are undefined once their table is complete. Two functions
 * hand out views of the tables, while the NEW WAVE record is a constant of its own; nothing here
 * changes at run time.
 */
#include "sound/wave/WaveHelp.h"

#include <array>

namespace qor {

namespace {

// clang-format off
// The help shared by PLAY and RECORD, around the gain, which only PLAY applies.
#define QOR_WAVE_RUN_ARGUMENTS(gain)                                                                     \
    L"buffers: the number of device buffers; * or missing: the engine's choice\n"                        \
    L"frames: the frames of a device buffer; * or missing: the engine's choice\n"                        \
    L"begin[samples]=0: the first frame; a position with a unit (s, ms, %, ...) or a segment\n"          \
    L"end[samples]=the signal's length: the frame after the last; begin and end are put in order\n"      \
    L"progress: a VALUE item that follows the run\n"                                                     \
    L"gain=1: " gain L"; * keeps 1; a TABLE item here is the routing table\n"                             \
    L"routing: a TABLE item whose entries pair a signal channel (field) with a device channel (field + 1)\n" \
    L"field=0: the first routing field\n"                                                                \
    L"/1: 8-bit device samples\n"                                                                        \
    L"/2: 16-bit device samples (the default)\n"                                                         \
    L"/3: 24-bit device samples\n"                                                                       \
    L"/4: 32-bit device samples\n"                                                                       \
    L"/R: backwards"

// The numbers rise down the list, but WavePlayOrRecord tests in another order: the range is
// checked before the gain and the routing, so a run with an empty range and a bad gain answers
// 150, not 71. 66 and 71 appear only when the evaluator gives no code of its own, while 67 covers
// every frame count that cannot be evaluated. Begin and end are swapped before the range test: 800
// and 200 become 200 to 800 and pass on a signal of 1000 frames, while 500 and 500 give 150. The
// closing line feed is needed because more lines follow in both entries.
#define QOR_WAVE_RUN_ERRORS                                                                              \
    L"63: the item has no signal\n"                                                                      \
    L"66: buffers is not an integer\n"                                                                   \
    L"67: frames is not an integer\n"                                                                    \
    L"68: begin is not a position\n"                                                                     \
    L"69: end is not a position\n"                                                                       \
    L"71: gain is not a number\n"                                                                        \
    L"72: the word after gain is no TABLE item\n"                                                        \
    L"150: the range is empty or outside the signal\n"

// Kept apart from the run errors because RECORD lists 218 between the two groups; one joint macro
// would break the rising order of the numbers there. 450 is the fallback for a start that fails
// without an error code of its own. 451 is tested on the item itself, before a device is looked
// for, so an item that still holds an engine gets it even when there is no device. 452 stays in
// the entries because its words name the output device in one and the input device in the other.
// The last line needs its line feed, since 452 follows in both.
#define QOR_WAVE_ENGINE_ERRORS                                                                           \
    L"450: the engine did not start\n"                                                                   \
    L"451: the item plays or records already\n"

// The help shared by AMOD and FMOD.
#define QOR_WAVE_MODULATION_LINES                                                                        \
    L"frequency[Hz]: the modulation frequency, above 0 and at most half the rate\n"                      \
    L"phase=0: the phase of the sine (/S)\n"                                                             \
    L"shape=0.5: the shape of the rectangle or triangle, between 0 and 1\n"

// Serves two forms of AMOD and FMOD at once: the first three lines describe the table form, the
// last three the form with a frequency, whose usage shows /S, /R and /T. They sit together because
// the lists put arguments before switches. Each entry writes its own table line just before this
// macro, as the values are a gain curve in one and a frequency curve in the other, and its own
// unit switches just after it: /D for AMOD; /W, /H, /K and /C for FMOD. FMOD also puts its power
// line before the table line, so this block cannot be merged with the modulation lines above.
#define QOR_WAVE_CURVE_LINES                                                                             \
    L"timefield: the field of the times; *: the entry index\n"                                           \
    L"valuefield: the field of the values\n"                                                             \
    L"scale=1: the factor of the values\n"                                                               \
    L"/S: a sine (the default)\n"                                                                        \
    L"/R: a rectangle\n"                                                                                 \
    L"/T: a triangle\n"

// The codes of the sequence sub-commands.
#define QOR_WAVE_FEW_ARGUMENTS_LINE                                                                      \
    L"2: fewer than two arguments\n"

// Shared by SIGNAL, ENVELOPE, FILTER, AMOD, FMOD and END, the sub-commands that WaveCommand passes
// on to WaveSequenceCommand. The number is the one that COPY, PLAY and RECORD explain as an item
// without a signal; only the wording is fitted to sequences, so a change of the code has to reach
// those texts too. It keeps its line feed because a further error line follows in all six entries:
// in SIGNAL it stands between 4 and 64, in END before 448. Used as the last line of an entry, it
// would leave an empty line at the end.
#define QOR_WAVE_NO_SEQUENCE_LINE                                                                        \
    L"63: the item is no sequence\n"

// Without its line feed.
#define QOR_WAVE_NO_ITEM_LINE                                                                            \
    L"447: the sequence has no item yet"

// In the order of the WAVE command keywords.
constexpr std::array<SWordHelp, 11> kCommands = { {
    { L"COPY", L"Copies the signal into another WAVE item, or between the signal and the fields of a table "
               L"or the numbers of an output port.",
      { L"w COPY target [block] /R | w COPY table [field] /W | w COPY port [column] /W",
        L"target: a WAVE item with a signal of as many channels; written from its first frame until either ends\n"
        L"block[frames]=10000: the frames copied at a time into a WAVE item; at least 2\n"
        L"table: a TABLE item; without /W its numbers are written into the signal (frames past its last entry get 0)\n"
        L"field=0: the first of the numeric fields, one a channel, by name or index\n"
        L"port: an output port: a VALUE item, or an SPU or GRAPH item and one of its outputs (item.output); "
        L"without /W its numbers are written into the signal (frames past its last row get 0); "
        L"a running SPU's output is held once its consumers have taken its previous value; "
        L"a port holding a text or a single number moves no frames\n"
        L"column=0: the first of the port's array columns, one a channel (an integer; not one: the evaluator's code, "
        L"else 60); a vector is the one column of a one-channel signal\n"
        L"/R: writes the target WAVE item backwards\n"
        L"/W: reads the whole signal and appends it to the table as new entries, or writes it into the port's rows "
        L"(as many as both have)",
        L"2: no target given\n"
        L"57: no such field\n"
        L"58: the fields from field on are not numeric, one a channel\n"
        L"60: the port holds nothing, a vector for a signal of several channels, or an array without a column for each "
        L"channel from column on\n"
        L"62: no buffer of the block or signal size\n"
        L"63: the item has no signal (table and port copies)\n"
        L"66: the target is no WAVE item, TABLE item or output port, or a WAVE item without a signal, or this signal "
        L"cannot be read\n"
        L"67: block is not an integer of at least 2\n"
        L"61: the signal cannot be read or written at once\n"
        L"150: the signal is longer than 2147483647 frames\n"
        L"166: the two signals differ in their channel counts\n"
        L"218: the target is a sound file open for reading only\n"
        L"264: the table cannot take the new entries\n"
        L"445: a transfer failed" } },
    { L"PLAY", L"Plays a range of the signal on the output device.",
      { L"w PLAY [buffers] [frames] [begin] [end] [progress] [gain] [routing] [field] /1 /2 /3 /4 /R",
        QOR_WAVE_RUN_ARGUMENTS(L"the factor of the played samples"),
        QOR_WAVE_RUN_ERRORS
        QOR_WAVE_ENGINE_ERRORS
        L"452: there is no output device\n"
        L"453: the output device is busy" } },
    { L"RECORD", L"Records from the input device into a range of the signal.",
      { L"w RECORD [buffers] [frames] [begin] [end] [progress] [gain] [routing] [field] /1 /2 /3 /4 /R",
        QOR_WAVE_RUN_ARGUMENTS(L"not applied: the signal takes the samples as the device gives them"),
        QOR_WAVE_RUN_ERRORS
        L"218: the signal is a sound file open for reading only\n"
        QOR_WAVE_ENGINE_ERRORS
        L"452: there is no input device" } },
    { L"STOP", L"Stops the item's play or record run.",
      { L"w STOP", nullptr, nullptr } },
    { L"DEVICE", L"Selects the input and output devices, and makes the device lists again.",
      { L"w DEVICE [input] [output] /I /A",
        L"input: the input device by index; Auto: the default device (0); anything else keeps the selection\n"
        L"output: the output device by index; Auto: the default device (0); anything else keeps the selection\n"
        L"/I: makes the device lists and engines (when not made yet)\n"
        L"/A: with /I, tries the devices",
        nullptr } },
    { L"SIGNAL", L"Adds an item of a kind to the sequence of a sequence WAVE item.",
      { L"w SIGNAL timing begin channel kind [source] params... /M /N /R",
        L"timing: where begin counts from; ignored for the first item {Absolute: the sequence's start; "
        L"Begin: the begin of the last item added; End: the end of the last item added; *: the sequence's start}\n"
        L"begin[samples]: the item's start, a position with a unit (s, ms, ...); the start must not be negative\n"
        L"channel=0: the channel of the item, from 1; 0 or *: every channel\n"
        L"kind: what the item is, with its params {Pause: duration; Value: duration, value; "
        L"Rectangle: duration, amplitude=1, frequency=rate/4, shape=0.5; "
        L"Triangle: duration, amplitude=1, frequency=rate/4, shape=0.5; Noise: duration, amplitude=1; "
        L"Tone: duration, amplitude=1, frequency=rate/4, phase=0, harmonics=1, factor=1, offset=0; "
        L"Segment: range, channel=1, gain=1 of the current sound file; Wave: gain=1 of the one-channel source; "
        L"Table: duration, amplitude, field, step denominator, step numerator of the extended source table; "
        L"LPSyn: frame length, coefficient field, order, F0 field, F0 mode, F0 value, gain field, gain mode, "
        L"gain value, weighting, excitation of the source table}\n"
        L"source: the WAVE item of Wave, the TABLE item of Table and LPSyn\n"
        L"params: the kind's parameters, in order; * keeps a default\n"
        L"/M: the item multiplies the sum of the other items instead of adding to it\n"
        L"/N: normalises the amplitude (Tone: by the harmonics; Table: by the peak of the field)\n"
        L"/R: plays a Segment backwards",
        L"2: fewer than four arguments\n"
        L"4: the kind's parameters are refused\n"
        QOR_WAVE_NO_SEQUENCE_LINE
        L"64: timing is none of the words\n"
        L"65: begin is not a position, or the start is negative\n"
        L"66: channel is not an integer from 0 to the channel count\n"
        L"67: kind is none of the words\n"
        L"94: a Segment without a current sound file\n"
        L"446: the sequence is not set up" } },
    { L"ENVELOPE", L"Gives the last item added to the sequence an envelope of gain points.",
      { L"w ENVELOPE time gain [time gain]... /L /C /E",
        L"time[samples]: a point's time from the item's begin, a position with a unit; negative: from its end\n"
        L"gain: the factor at that point; up to eight points, at different times; points of gain 0 are added "
        L"at the item's begin and end where missing\n"
        L"/L: straight lines between the points (the default)\n"
        L"/C: half-sine steps between the points\n"
        L"/E: the same as /L",
        QOR_WAVE_NO_SEQUENCE_LINE
        L"95: no point, a bad or repeated time, or the item has an envelope already\n"
        QOR_WAVE_NO_ITEM_LINE } },
    { L"FILTER", L"Filters the last item added to the sequence with an IIR or a linear-prediction filter.",
      { L"w FILTER low high [order] [ripple] [attenuation] /B /C /E /I | w FILTER table field order [gain...] /S",
        L"low[Hz]=0: the lower edge; 0 gives a low-pass\n"
        L"high[Hz]: the upper edge, above low and at most half the rate; half the rate gives a high-pass\n"
        L"order=3: the prototype order; above 1\n"
        L"ripple[dB]=1: the pass-band ripple of the Chebyshev and elliptic designs\n"
        L"attenuation[dB]=30: the stop-band attenuation of the elliptic design\n"
        L"/B: the elliptic design\n"
        L"/C: the Butterworth design\n"
        L"/E: the Chebyshev design (the default)\n"
        L"/I: band-stop instead of band-pass\n"
        L"/S: a linear-prediction filter from a table of frames spread over the item: "
        L"coefficient field, order (at least 2), then the gain field, gain mode, gain value and weighting",
        QOR_WAVE_NO_SEQUENCE_LINE
        L"95: the filter is refused, or the item has one already\n"
        QOR_WAVE_NO_ITEM_LINE } },
    { L"AMOD", L"Modulates the amplitude of the last item added to the sequence.",
      { L"w AMOD depth frequency [phase or shape] /S /R /T /D | w AMOD table timefield valuefield scale /D",
        L"depth: the modulation depth, 0 to 1\n"
        QOR_WAVE_MODULATION_LINES
        L"table: an extended TABLE item of at least two entries whose values give the gain curve\n"
        QOR_WAVE_CURVE_LINES
        L"/D: the table values are in dB",
        QOR_WAVE_FEW_ARGUMENTS_LINE
        QOR_WAVE_NO_SEQUENCE_LINE
        L"95: the modulation is refused, or the item has one already\n"
        QOR_WAVE_NO_ITEM_LINE } },
    { L"FMOD", L"Modulates the frequency of the last item added to the sequence, a generated one.",
      { L"w FMOD deviation frequency [phase or shape] /S /R /T | w FMOD deviation power /W | "
        L"w FMOD table timefield valuefield scale /H /K /C",
        L"deviation[Hz]: the frequency deviation, at most half the rate\n"
        QOR_WAVE_MODULATION_LINES
        L"power=1: the power of the sweep curve (/W)\n"
        L"table: an extended TABLE item of at least two entries whose values give the frequency curve\n"
        QOR_WAVE_CURVE_LINES
        L"/W: a sweep over the item\n"
        L"/H: the table values are in Hz (the default)\n"
        L"/K: the table values are in kHz\n"
        L"/C: the table values are in cents",
        QOR_WAVE_FEW_ARGUMENTS_LINE
        QOR_WAVE_NO_SEQUENCE_LINE
        L"95: the modulation is refused, the item is not generated, or it has one already\n"
        QOR_WAVE_NO_ITEM_LINE } },
    { L"END", L"Completes the sequence so that it can be read and played.",
      { L"w END /E",
        L"/E: renders the sequence in advance",
        QOR_WAVE_NO_SEQUENCE_LINE
        L"448: the sequence could not be completed" } },
} };

#undef QOR_WAVE_RUN_ARGUMENTS
#undef QOR_WAVE_RUN_ERRORS
#undef QOR_WAVE_ENGINE_ERRORS
#undef QOR_WAVE_MODULATION_LINES
#undef QOR_WAVE_CURVE_LINES
#undef QOR_WAVE_FEW_ARGUMENTS_LINE
#undef QOR_WAVE_NO_SEQUENCE_LINE
#undef QOR_WAVE_NO_ITEM_LINE

// The index of the device attributes.
#define QOR_DEVICE_INDEX_LINE                                                                            \
    L"index: the device whose name is given; missing: the count is given"

// Makes up the whole argument text of both INCAPS and OUTCAPS, so it ends without a line feed; an
// entry that adds a line after it must supply one first. The two literals form a single line, and
// the space that closes the first keeps the words apart. The separators are part of what is
// documented: semicolons divide name, driver and channels, spaces divide the values from channels
// on, and two semicolons end the text. Anyone who changes how the attribute value is put together
// must change this line as well, and the change then shows for input and output devices alike.
#define QOR_DEVICE_CAPS_LINE                                                                             \
    L"index: the device; the text is name;driver;channels default-rate maximum-rate selected;; "         \
    L"with * for what the device does not say {ASIO; DAQ; MME; *}"

// In the order of the WAVE attribute keywords. Without a signal every attribute is empty.
constexpr std::array<SWordHelp, 18> kAttributes = { {
    { L"TYPE", L"The kind of the signal: Stream, Sequence, ADC or DAC.", { L"w[!TYPE]", nullptr, nullptr } },
    { L"BEGIN", L"The first frame of the signal, in samples.", { L"w[!BEGIN]", nullptr, nullptr } },
    { L"LENGTH", L"The length of the signal, in frames.", { L"w[!LENGTH]", nullptr, nullptr } },
    { L"CHANNELS", L"The number of channels.", { L"w[!CHANNELS]", nullptr, nullptr } },
    { L"SRATE", L"The sampling rate, in Hz.", { L"w[!SRATE]", nullptr, nullptr } },
    { L"DEVICE", L"Play or Record while the item plays or records, else empty.", { L"w[!DEVICE]", nullptr, nullptr } },
    { L"POSITION", L"The frame the run has reached; empty when nothing runs.", { L"w[!POSITION]", nullptr, nullptr } },
    { L"PROGRESS", L"The percentage of the run done; empty when nothing runs.", { L"w[!PROGRESS]", nullptr, nullptr } },
    { L"INDEVICES", L"The number of input devices, or the name of one.",
      { L"w[!INDEVICES,index]", QOR_DEVICE_INDEX_LINE, nullptr } },
    { L"INSELECTED", L"The index of the selected input device.", { L"w[!INSELECTED]", nullptr, nullptr } },
    { L"OUTDEVICES", L"The number of output devices, or the name of one.",
      { L"w[!OUTDEVICES,index]", QOR_DEVICE_INDEX_LINE, nullptr } },
    { L"OUTSELECTED", L"The index of the selected output device.", { L"w[!OUTSELECTED]", nullptr, nullptr } },
    { L"INCAPS", L"An input device's name, driver, channels, rates and whether it is selected.",
      { L"w[!INCAPS,index]", QOR_DEVICE_CAPS_LINE, nullptr } },
    { L"OUTCAPS", L"An output device's name, driver, channels, rates and whether it is selected.",
      { L"w[!OUTCAPS,index]", QOR_DEVICE_CAPS_LINE, nullptr } },
    { L"SIGNAL", L"Reads samples into a new number item and gives its name.",
      { L"w[!SIGNAL,channel,begin,length]",
        L"channel=0: the channel, from 1; 0: every channel, one column each\n"
        L"begin[samples]=0: the first frame; frames outside the signal read as 0\n"
        L"length[frames]=0: the frames read, at least 2; 0: up to the end", nullptr } },
    { L"PLAYGAIN", L"The play gain; a number given sets it first.",
      { L"w[!PLAYGAIN,gain]", L"gain: the new play gain", nullptr } },
    { L"PLAYSRATE", L"The device rate of the signal, in Hz; a number given sets it first.",
      { L"w[!PLAYSRATE,rate]", L"rate[Hz]: the new device rate", nullptr } },
    { L"MODE", L"Write when the signal takes writes, else Read.", { L"w[!MODE]", nullptr, nullptr } },
} };

#undef QOR_DEVICE_INDEX_LINE
#undef QOR_DEVICE_CAPS_LINE
// clang-format on

} // namespace

// clang-format off
const SArgumentHelp kWaveNewHelp = {
    L"NEW WAVE name | NEW WAVE name range [channel...] | NEW WAVE name [channels] [rate] /Q | "
    L"NEW WAVE name [channels] [rate] [length] [buffers] [block] /A /D /4 | NEW WAVE name master [begin] [end] /V /R",
    L"range[samples]: the range first_second of the current sound file that the item shows; each position a "
    L"number with an optional unit (none: samples; ms, s; % per cent and %% per mille of the file's "
    L"length) or a segment name, the second also +length: 0_100% is the whole file, 0_1s its first "
    L"second; without it the item has no signal\n"
    L"channel=*: the channels of the sound file shown, from 1; *: all\n"
    L"channels=1: the channel count of a sequence or device stream; * keeps 1\n"
    L"rate[Hz]=the current sound file's rate: the sampling rate of a sequence or device stream; * takes the "
    L"default for a sequence only\n"
    L"length[samples]: the length of a device stream, a position with a unit\n"
    L"buffers: the device buffer count of a device stream\n"
    L"block[frames]: the block size of a device stream; *: chosen from the rate\n"
    L"master: the WAVE item whose signal a slave item shows\n"
    L"begin[samples]: the first frame of the master shown; * or missing: the master's own\n"
    L"end[samples]: the frame after the last shown; * or missing: the master's own\n"
    L"/I: soft: refusals of bad arguments 66 to 70 of a view, sequence or device stream are warnings\n"
    L"/u: the item is protected: DELETE refuses it\n"
    L"/U: the items that exist now are guarded until this item goes\n"
    L"/S: accepted; no effect\n"
    L"/G: the item is temporary: it goes when the macro that made it ends\n"
    L"/Q: a synthesised sequence, built with SIGNAL and END\n"
    L"/V: a slave item that shows a range of the signal of master\n"
    L"/R: with /V, begin and end count from the master's first frame\n"
    L"/A: a device stream that records\n"
    L"/D: a device stream that plays\n"
    L"/2: 16-bit device samples (the default)\n"
    L"/4: 32-bit device samples",
    L"5: with /V, master is no WAVE item with a signal\n"
    L"7: a view whose stream cannot be made, or a sequence without rate and without a current sound file\n"
    L"66: range is not a range of the sound file, channels is not a positive integer\n"
    L"67: a channel, the rate or begin is bad\n"
    L"68: length or end is bad\n"
    L"69: buffers is not an integer\n"
    L"70: block is not an integer\n"
    L"108: no current sound file for a view, or for a device stream without rate\n"
    L"189: the range's first part is bad\n"
    L"190: the range's second part is bad\n"
    L"207: the master has no signal\n"
    L"208: begin lies outside the master\n"
    L"209: end lies outside the master\n"
    L"210: begin is not before end\n"
    L"326: the slave could not be made"
};
// clang-format on

std::span<const SWordHelp> WaveCommandHelp()
{
    // The view points at constant data with static lifetime, so callers may keep it and own
    // nothing. Positions matter: they match the verbs in WaveCommand, where COPY is 0, DEVICE 4
    // and SIGNAL 5, and the sequence words are passed on less 5, which makes END, entry 10, number
    // 5 there. An entry inserted or dropped in the middle shifts the help of all later words by
    // one. The array size of 11 is written out: a surplus entry does not compile, but a missing
    // one leaves an empty record at the end without a compile error, so size and entries must
    // change together.
    return kCommands;
}

// Kept separate from the command help because two words occur in both tables with different
// meanings. DEVICE is entry 4 of the commands, where it selects devices, and entry 5 here, where
// it tells whether the item plays or records; SIGNAL is entry 5 there, adding an item to a
// sequence, and entry 14 here, reading samples. A position or a word found in one table must
// therefore not be looked up in the other.
std::span<const SWordHelp> WaveAttributeHelp()
{
    // No attribute has an error text, and plain ones such as TYPE or LENGTH have no argument text
    // either, so a reader of these entries must test for null before using those fields as
    // strings. The view carries the length of 18 with it, which lets callers loop without a count
    // of their own. That length is the declared array size, so a new attribute needs both its
    // entry, at the place of its keyword, and a higher number in the declaration.
    return kAttributes;
}

} // namespace qor
