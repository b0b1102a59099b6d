/*
 * Describes three families of atoms as constant tables, each entry joining a family name, an atom
 * name, the function that makes its prototype, a one-sentence summary and a help text. The help
 * text has two parts, a syntax line with the inputs in order and a block with one line per port,
 * the inputs first and then the outputs. Lines that several atoms share are macros, pasted in by
 * the joining of adjacent string literals and undefined after their table. Callers reach the
 * tables through three functions that return read-only spans; nothing is computed or registered
 * here.
 */
#include "zelatom/AtomMakers.h"
#include "zelatom/AtomPrototypes.h"

namespace qor {

namespace {

// The port lines follow one pattern: name, unit in brackets, default after the equals sign, then
// the meaning, with the choices of a keyword in braces. By the rule for K in F0SIFT, SR = 16000
// and FMAX = 400 give 16000 over the larger of 2000 and 1600, so K = 8 and SRD = 2000, and a frame
// needs at least 120 samples to leave 15. In FORMANTS, with B = 1000, candidates at 500 and 800 Hz
// count as near, 300 / 3300 being 0.091, while 500 and 850 Hz do not, 350 / 3350 being 0.104.
const SAtomClass kParAtoms[] = {
    { L"PAR", L"RMSB", MakeRmsbPrototype,
        L"Band levels of an amplitude spectrum (direct, equal-width or constant-ratio bands), one table row "
        L"per step.",
        { L"RMSB X SR DEF P1 P2 P3 REF TYP TABLE COL WIN DBREF",
            L"X: the amplitude spectrum, a vector of L bins, L at least 2, from 0 Hz to SR / 2; read every "
            L"step\n"
            L"SR[Hz]=1: the sampling rate\n"
            L"DEF=Direct: how the bands are given; each edge is rounded to the nearest bin, both edge bins "
            L"counting {Direct: P1 to P2, numbers for one band or vectors of the lower and upper edges of "
            L"each band; Equal: P3 bands of equal width from P1 to P2; Geometric: P3 bands of equal ratio "
            L"from P1 (0 counting as 1 Hz) to P2}\n"
            L"P1[Hz]=0: the lower edge or edges, at least 0\n"
            L"P2[Hz]: the upper edge or edges, above P1 and at most SR / 2; for one Direct band SR / 2 when "
            L"empty\n"
            L"P3: Equal and Geometric: the count of bands, a number of at least 1 or a vector whose length "
            L"counts\n"
            L"REF=Full: the reference of the band sums {Full: none; Absolute: none; Band: each sum times the "
            L"band's bin count over L; Relative: as Band}\n"
            L"TYP=Power: the scale of Y {Power: half the sum of the squared bins times WIN / (4 L - 4); "
            L"Linear: its root; Logarithmic: 10 log10 of it over DBREF squared, -1000 for 0}\n"
            L"TABLE: the name of an extended TABLE item that gets one row of the band values per step; when "
            L"empty, none\n"
            L"COL=0: the first field of the rows\n"
            L"WIN[samples]=2 L - 2: the length of the analysis window, a number, or a vector whose length "
            L"counts\n"
            L"DBREF=1: the amplitude of 0 dB for Logarithmic\n"
            L"Y: a number for one band, else a vector of one value per band, each step" } },
    { L"PAR", L"F0SIFT", MakeF0SiftPrototype,
        L"The fundamental frequency of one frame per step by inverse-filter autocorrelation (SIFT).",
        { L"F0SIFT X SR FMIN FMAX MODE TABLE COL",
            L"X: the frame, a vector of N samples, read every step; it is low-pass filtered and decimated by "
            L"K to D = N / K values, at least 15\n"
            L"SR[Hz]: the sampling rate, a number of at least 1; K is SR over the larger of 2000 Hz and 4 "
            L"FMAX, at least 2, at most 50\n"
            L"FMIN[Hz]=50: the lowest fundamental, at least 0\n"
            L"FMAX[Hz]=400: the highest fundamental, above FMIN and at most SR / 2\n"
            L"MODE=1: tracking {0: each frame alone; 1: the lag smoothed over the frames, two frames late: "
            L"the first two steps give no F0 and no row, and the stop of the run writes the two rows owed}\n"
            L"TABLE: the name of an extended TABLE item that gets one row per frame, its F0; when empty, "
            L"none\n"
            L"COL=0: the field of the rows\n"
            L"F0[Hz]: a number: the fundamental, 0 for a frame without a clear peak or outside FMIN to FMAX\n"
            L"ACF: a vector of D / 2: the autocorrelation of the windowed inverse-filter residual over the "
            L"lags in samples of SRD\n"
            L"SRD[Hz]: a number: the decimated rate SR / K" } },
    { L"PAR", L"F0HGRID", MakeF0HGridPrototype,
        L"The fundamental frequency that best explains a list of spectral peaks.",
        { L"F0HGRID F A M DF FMIN FMAX N TABLE COL WIN FFT",
            L"F[Hz]: the peak frequencies, a vector read every step; values of 0 and below are left out\n"
            L"A[dB]: the peak levels, a vector of the length of F; when empty, no RMSH\n"
            L"M: the count of peaks used from the start of F, a number\n"
            L"DF[Hz]=1: the tolerance of the harmonic grid, read every step; 0 and below count as 1\n"
            L"FMIN[Hz]=50: the lowest fundamental, read every step; 0 and below count as 1\n"
            L"FMAX[Hz]=400: the highest fundamental, read every step; at most FMIN counts as 2 FMIN\n"
            L"N=1: the fewest peaks the grid must hold, read every step\n"
            L"TABLE: the name of an extended TABLE item that gets one row per step: F0, and RMSH when it is "
            L"made; when empty, none\n"
            L"COL=0: the first field of the rows\n"
            L"WIN[samples]: the analysis window length, a number, or a vector whose length counts; needed "
            L"for RMSH\n"
            L"FFT[samples]: the transform length, a number, or a spectrum of n bins counting 2 n - 2; needed "
            L"for RMSH\n"
            L"F0[Hz]: a number: the fundamental of the candidate (the last F0, a peak, or a difference of "
            L"two peaks) whose grid holds the most peaks, refined over them; first searched within a factor "
            L"1.2 of the last F0; 0 when fewer than N peaks fit\n"
            L"RMSH: a number, with A, WIN and FFT: 10 times the natural logarithm of the sum of the "
            L"powers of the harmonic peaks times WIN / (2 FFT); -6140 when there are none; 0 otherwise" } },
    { L"PAR", L"FORMANTS", MakeFormantsPrototype,
        L"Formant tracks linked from per-frame candidates, written into a table when the run stops.",
        { L"FORMANTS F A M F0 N B T MODE TABLE COL",
            L"F[Hz]: the candidate frequencies of a frame, a vector of K values, read every step; values of "
            L"0 and below are left out\n"
            L"A: the companion values of the candidates, a vector of K; when empty, 0\n"
            L"M: the count of candidates used from the start of F, a number read every step, at most K\n"
            L"F0[Hz]: voicing: a number, the frame voiced when above 0; or a vector, value i for frame i; "
            L"when empty, every frame voiced; an unvoiced frame has no candidates\n"
            L"N=4: the count of formants written per frame, 1 to K\n"
            L"B[Hz]=1000: the offset of the nearness test of two candidates: their distance over the sum of "
            L"their frequencies plus 2 B must be below 0.1; above 0\n"
            L"T[frames]=3: the shortest track kept, at least 3\n"
            L"MODE=0: the fields of a row {0: f1 to fN; 1: f1, a1, f2, a2 and so on; 2: f1 to fN, then a1 to "
            L"aN}\n"
            L"TABLE: the name of an extended TABLE item; when the run stops, one row per frame, the tracks "
            L"numbered from the lowest up, zeros where a formant has no track or with fewer than 3 frames\n"
            L"COL=0: the first field of the rows" } },
};

// clang-format off
// The inputs X1 to X9 of NSEND and NPOST; without the last line feed.
#define QOR_NUMERIC_INPUT_LINES                                                                          \
    L"X1: a numeric value, as X0\n"                                                                      \
    L"X2: a numeric value, as X0\n"                                                                      \
    L"X3: a numeric value, as X0\n"                                                                      \
    L"X4: a numeric value, as X0\n"                                                                      \
    L"X5: a numeric value, as X0\n"                                                                      \
    L"X6: a numeric value, as X0\n"                                                                      \
    L"X7: a numeric value, as X0\n"                                                                      \
    L"X8: a numeric value, as X0\n"                                                                      \
    L"X9: a numeric value, as X0"

// The shared input lines end without a line feed, so NSEND adds one before its output lines, while
// NPOST, which has no outputs, ends with them. Joining literals is silent: a comma lost between
// the syntax line and the port block would merge the two, and a lost line feed would merge two
// ports. As TRIGGER is described, Xon = 5, Xoff = 3 and NX = 2 with the values 6, 6, 4, 2, 2
// switch on at the second step, stay on at 4 and switch off at the fifth.
const SAtomClass kDataIOAtoms[] = {
    { L"IO", L"IN2TABLE", MakeIn2TablePrototype,
        L"Stores its inputs into an extended TABLE item: one entry per step, or whole columns.",
        { L"IN2TABLE TABLE C MODE X0 X1 X2 X3 X4 X5 X6 X7 X8 X9",
            L"TABLE: the name of an extended TABLE item\n"
            L"C=0: the first field written, from 0 to the field count less 1\n"
            L"MODE=0: how the inputs are stored {0: one entry per step from entry 0 on, entries there "
            L"rewritten and others appended past the end: texts into text fields, numbers into numeric "
            L"fields and a vector of n into n numeric fields, in input order; 1: whole columns: each number "
            L"or vector into one numeric field, entries 0 to L - 1 rewritten every step, L the common length "
            L"of the vectors}\n"
            L"X0: a value to store, read every step: a text, a number or a vector (MODE 1: a number or a "
            L"vector of the common length); when empty, nothing; its type and length must stay as at "
            L"preparation\n"
            L"X1: a value to store, as X0\n"
            L"X2: a value to store, as X0\n"
            L"X3: a value to store, as X0\n"
            L"X4: a value to store, as X0\n"
            L"X5: a value to store, as X0\n"
            L"X6: a value to store, as X0\n"
            L"X7: a value to store, as X0\n"
            L"X8: a value to store, as X0\n"
            L"X9: a value to store, as X0" } },
    { L"IO", L"TABLE2OUT", MakeTable2OutPrototype,
        L"Delivers numeric cells of a TABLE item as numbers, vectors or an array, or one entry or field per "
        L"step.",
        { L"TABLE2OUT TABLE MODE C NC R NR",
            L"TABLE: the name of an extended TABLE item; the fields C to C + NC - 1 must be numeric\n"
            L"MODE=Number: what is given, s counting the steps from 0; a cell past the table fails the run "
            L"{Number: entry R + s of field C + i as the number Xi; Vector: entries R to R + NR - 1 of field "
            L"C + i as the vector Xi; Array: the block as a matrix X0 of NC columns and NR rows; TArray: its "
            L"transpose, NR columns and NC rows; Rows: entry R + s of the NC fields as the vector X0; "
            L"Columns: field C + s of the NR entries as the vector X0}\n"
            L"C=0: the first field, at least 0\n"
            L"NC=the fields less C: the count of fields, at least 1; at most 10 for Number and Vector\n"
            L"R=0: the first entry, at least 0\n"
            L"NR=the entries less R: the count of entries, at least 1; R + NR at most the entry count\n"
            L"X0: a number (Number) or a vector (Vector) from field C + 0; or the matrix (Array, TArray) or "
            L"the vector (Rows, Columns)\n"
            L"X1: a number (Number) or a vector (Vector) from field C + 1\n"
            L"X2: a number (Number) or a vector (Vector) from field C + 2\n"
            L"X3: a number (Number) or a vector (Vector) from field C + 3\n"
            L"X4: a number (Number) or a vector (Vector) from field C + 4\n"
            L"X5: a number (Number) or a vector (Vector) from field C + 5\n"
            L"X6: a number (Number) or a vector (Vector) from field C + 6\n"
            L"X7: a number (Number) or a vector (Vector) from field C + 7\n"
            L"X8: a number (Number) or a vector (Vector) from field C + 8\n"
            L"X9: a number (Number) or a vector (Vector) from field C + 9" } },
    { L"IO", L"NSEND", MakeNSendPrototype, L"Copies every numeric input to its output in every N-th step.",
        { L"NSEND N X0 X1 X2 X3 X4 X5 X6 X7 X8 X9",
            L"N: the period, a number read every step: the values are copied in steps 0, N, 2 N and so on; 0 "
            L"and below: never\n"
            L"X0: a numeric value (number, vector or matrix); when empty, none; its type and size must stay "
            L"as at preparation\n"
            QOR_NUMERIC_INPUT_LINES L"\n"
            L"Y0: a copy of X0, renewed in the steps that copy; before the first, X0 as at preparation\n"
            L"Y1: a copy of X1, as Y0\n"
            L"Y2: a copy of X2, as Y0\n"
            L"Y3: a copy of X3, as Y0\n"
            L"Y4: a copy of X4, as Y0\n"
            L"Y5: a copy of X5, as Y0\n"
            L"Y6: a copy of X6, as Y0\n"
            L"Y7: a copy of X7, as Y0\n"
            L"Y8: a copy of X8, as Y0\n"
            L"Y9: a copy of X9, as Y0" } },
    { L"IO", L"NPOST", MakeNPostPrototype,
        L"Every N-th step, writes the numeric inputs as a row into a TABLE item.",
        { L"NPOST TABLE N X0 X1 X2 X3 X4 X5 X6 X7 X8 X9",
            L"TABLE: the name of a TABLE item whose first fields, one per column of the values, are numeric\n"
            L"N: the period, a number read every step: the values are written in steps 0, N, 2 N and so on, "
            L"and the shell gets the text NPOST and the table name; 0 and below: never\n"
            L"X0: a numeric value, a number, vector or matrix of the same row count as the others; each of "
            L"its columns fills the next field; when empty, none\n"
            QOR_NUMERIC_INPUT_LINES } },
    { L"IO", L"TRIGGER", MakeTriggerPrototype,
        L"A threshold detector with hysteresis that posts ON and OFF events or stops the run.",
        { L"TRIGGER X Xon Xoff NX Todo Text",
            L"X: the value tested, a number read every step\n"
            L"Xon: the threshold to switch on: X above it, a number read every step\n"
            L"Xoff: the threshold to switch off: X below it, a number read every step\n"
            L"NX=1: the count of steps in a row the threshold must be passed, at least 1\n"
            L"Todo=msg: what switching on does, a keyword or its index; switching off always posts the text "
            L"Text: OFF step count {msg: the shell gets the text Text: ON step count; stop: the run stops "
            L"after the step; both: the text, then the stop}\n"
            L"Text=TRIGGER: the first word of the texts posted\n"
            L"Stat: a number: 1 while on, else 0\n"
            L"Pos: a number: the step, counted from 0\n"
            L"Num: a number: the count of times it switched on" } },
};

#undef QOR_NUMERIC_INPUT_LINES
// clang-format on

// clang-format off
// The lines shared by the atoms that read frames of a WAVE item.
#define QOR_WAVEIN_SOURCE_LINES                                                                          \
    L"SIG: the name of a WAVE item of 1 to 8 channels\n"                                                 \
    L"REV=0: the direction {0: forwards from the first sample; 1: backwards from the last}\n"

// For the atoms whose frame length has no rule beyond the minimum, RSIGIN and CSIGIN. ASIGIN and
// SSIGIN write their own line for L, because there it also says which samples a frame holds or
// that L is a multiple of S; a change of the default or the minimum has to be made in those two as
// well. The line feed at the end is needed, as the line for POS or S follows directly.
#define QOR_WAVEIN_LENGTH_LINE                                                                           \
    L"L[samples]=1024: the frame length, at least 4\n"

// Holds the last three inputs, K, D and TYP, and the outputs X1 to X8 in one piece, so an atom
// that uses it must end its syntax line with K D TYP and can have no input line after it. An
// example of the damping: with K = 1, D = 0.5, a constant x of 1 and y' = 0 at the start, y runs
// 1, 0.5, 0.75. Every line but the last ends in a backslash; a comment with two slashes between
// them would swallow the lines that follow, since lines are joined before comments are removed.
#define QOR_WAVEIN_FRAME_LINES                                                                           \
    L"K=1: the gain: a number for every channel, or a vector with one per channel\n"                     \
    L"D=0: the damping, 0 to 1: each channel becomes y = K x - D y', y' its value before\n"              \
    L"TYP=0: the shape of the frames {0: one vector per channel in X1 to X8; 1: one matrix in X1, "      \
    L"one column per channel}\n"                                                                         \
    L"X1: a vector of L: the frame of channel 1 (or, with TYP 1, the matrix of L rows and a column "     \
    L"per channel)\n"                                                                                    \
    L"X2: a vector of L: the frame of channel 2; not made for fewer channels or with TYP 1\n"            \
    L"X3: a vector of L: the frame of channel 3; not made for fewer channels or with TYP 1\n"            \
    L"X4: a vector of L: the frame of channel 4; not made for fewer channels or with TYP 1\n"            \
    L"X5: a vector of L: the frame of channel 5; not made for fewer channels or with TYP 1\n"            \
    L"X6: a vector of L: the frame of channel 6; not made for fewer channels or with TYP 1\n"            \
    L"X7: a vector of L: the frame of channel 7; not made for fewer channels or with TYP 1\n"            \
    L"X8: a vector of L: the frame of channel 8; not made for fewer channels or with TYP 1\n"

// The sampling rate port; without its line feed.
#define QOR_WAVE_RATE_LINE                                                                               \
    L"SR[Hz]: a number: the sampling rate of the item"

// Used by ASIGIN, CSIGIN and SSIGIN, which walk through the item and so have a last frame. RSIGIN
// leaves it out, because its frame follows the position it is given and no count applies. The
// index starts at 0, so the last frame has I = N - 1. In ASIGIN, for example, 2500 samples with L
// = 1024 make 3 frames, the last with 452 samples and 572 zeros. The final line feed leaves room
// for the XMAX line.
#define QOR_WAVEIN_COUNT_LINES                                                                           \
    L"N: a number: the count of frames; the step that gives the last one reports the end, and the "      \
    L"run stops after it\n"                                                                              \
    L"I: a number: the index of the frame of this step, from 0\n"

// The last line of the four atoms that use it, hence no line feed; a port added after it would
// need one in between. SIGOUT has a separate wording, as its maximum is over the samples written
// and not over those given.
#define QOR_WAVEIN_XMAX_LINE                                                                             \
    L"XMAX: a number: the largest magnitude of the samples given so far"

// The entries for frame readers differ mainly in where frame i lies, and the texts must keep that
// apart. With L = 1024 and S = 256, frame 3 of CSIGIN is centred on sample 768 and holds samples
// 256 to 1279, while frame 3 of SSIGIN ends with sample 1023 and is the first without leading
// zeros. ASIGIN has no shift, so its frame 3 starts at sample 3072. The shared macros exist only
// up to the lines that undefine them below, so a new entry that uses them belongs inside this
// table.
const SAtomClass kWaveIOAtoms[] = {
    { L"SF", L"RSIGIN", MakeRsiginPrototype, L"A frame of a WAVE item centred on a position.",
        { L"RSIGIN SIG REV L POS K D TYP",
            QOR_WAVEIN_SOURCE_LINES
            QOR_WAVEIN_LENGTH_LINE
            L"POS[samples]: the centre of the frame, a number read every step: the frame holds samples POS - "
            L"L / 2 to POS + L / 2 - 1, zeros outside the item; another value, or a position outside the "
            L"item, leaves the frame as it was\n"
            QOR_WAVEIN_FRAME_LINES
            QOR_WAVE_RATE_LINE L"\n"
            QOR_WAVEIN_XMAX_LINE } },
    { L"SF", L"ASIGIN", MakeAsiginPrototype, L"Consecutive frames of a WAVE item.",
        { L"ASIGIN SIG REV L K D TYP",
            QOR_WAVEIN_SOURCE_LINES
            L"L[samples]=1024: the frame length, at least 4: frame i holds samples i L to i L + L - 1, the "
            L"last one padded with zeros\n"
            QOR_WAVEIN_FRAME_LINES
            QOR_WAVE_RATE_LINE L"\n"
            QOR_WAVEIN_COUNT_LINES
            QOR_WAVEIN_XMAX_LINE } },
    { L"SF", L"CSIGIN", MakeCsiginPrototype, L"Frames of a WAVE item, the first centred on its start.",
        { L"CSIGIN SIG REV L S K D TYP",
            QOR_WAVEIN_SOURCE_LINES
            QOR_WAVEIN_LENGTH_LINE
            L"S[samples]=L / 4: the shift, 1 to L: frame i is centred on sample i S, position L / 2 of the "
            L"frame; the first frame is L / 2 zeros and samples 0 to L / 2 - 1\n"
            QOR_WAVEIN_FRAME_LINES
            QOR_WAVE_RATE_LINE L"\n"
            QOR_WAVEIN_COUNT_LINES
            QOR_WAVEIN_XMAX_LINE } },
    { L"SF", L"SSIGIN", MakeSsiginPrototype, L"A frame of a WAVE item that slides by a step.",
        { L"SSIGIN SIG REV L S K D TYP",
            QOR_WAVEIN_SOURCE_LINES
            L"L[samples]=1024: the frame length, at least 4, a multiple of S\n"
            L"S[samples]=L / 4: the shift, 1 to L: the frame starts as zeros and takes S new samples each "
            L"step at its end, so that frame i ends with sample (i + 1) S - 1; the first frame is L - S "
            L"zeros and samples 0 to S - 1\n"
            QOR_WAVEIN_FRAME_LINES
            QOR_WAVE_RATE_LINE L"\n"
            QOR_WAVEIN_COUNT_LINES
            QOR_WAVEIN_XMAX_LINE } },
    { L"SF", L"RTSIGIN", MakeRtsiginPrototype,
        L"Blocks of a mono or stereo WAVE item as it is recorded or played.",
        { L"RTSIGIN SIG L LOOP DONE",
            L"SIG: the name of a WAVE item of 1 or 2 channels, at least 2 L samples long\n"
            L"L[samples]=1024: the block length, at least 16: block i holds samples i L to i L + L - 1, the "
            L"last one padded with zeros\n"
            L"LOOP=0: after the last block {0: zeros; 1: the first block again}\n"
            L"DONE=1: without LOOP, the step after the last block {0: zeros, the run going on; 1: zeros, the "
            L"run stopping after it}\n"
            L"X1: a vector of L: the block of channel 1\n"
            L"X2: a vector of L: the block of channel 2, or of channel 1 for a mono item\n"
            QOR_WAVE_RATE_LINE } },
    { L"SF", L"SIGOUT", MakeSigoutPrototype,
        L"Numbers, vectors or array columns written as channels into a WAVE item.",
        { L"SIGOUT SIG X1 X2 X3 X4 X5 X6 X7 X8",
            L"SIG: the name of a WAVE item whose channel count equals the channels of the inputs; written "
            L"from the start of its range, one frame of L samples per step\n"
            L"X1: channel values read every step: a number (every sample of the frame), a vector of L (one "
            L"channel) or a matrix of L rows (one channel per column); when empty, none; vectors and "
            L"matrices share one length L, and type and size must stay as at preparation\n"
            L"X2: channel values, as X1, for the channels that follow\n"
            L"X3: channel values, as X1, for the channels that follow\n"
            L"X4: channel values, as X1, for the channels that follow\n"
            L"X5: channel values, as X1, for the channels that follow\n"
            L"X6: channel values, as X1, for the channels that follow\n"
            L"X7: channel values, as X1, for the channels that follow\n"
            L"X8: channel values, as X1, for the channels that follow\n"
            QOR_WAVE_RATE_LINE L"\n"
            L"I: a number: the count of frames written\n"
            L"XMAX: a number: the largest magnitude of the samples written so far" } },
    { L"SF", L"RTSIGOUT", MakeRtsigoutPrototype,
        L"Blocks of one or two channels into a mono or stereo WAVE item until it is full.",
        { L"RTSIGOUT SIG X1 X2 ON",
            L"SIG: the name of a WAVE item of 1 or 2 channels, written from the start of its range; the run "
            L"stops once it is full\n"
            L"X1: a block of L samples, L at least 16: channel 1, and channel 2 too when X2 is not given\n"
            L"X2: a block of L samples for channel 2; when empty, X1 goes to both channels; a mono item "
            L"takes X1 only\n"
            L"ON: a number of 0 or below pauses the writing in that step; any other value writes\n"
            QOR_WAVE_RATE_LINE L"\n"
            L"L[samples]: a number: the samples written so far" } },
    { L"SF", L"RESAMPLE", MakeResamplePrototype,
        L"A mono WAVE item converted to the rate of another by band-limited interpolation.",
        { L"RESAMPLE WI WO M WND NIO NBL FL FU DAMP ORDER",
            L"WI: the name of the mono WAVE item read\n"
            L"WO: the name of the mono WAVE item written from the start of its range; its sampling rate is "
            L"the target, R the rate of WI over it\n"
            L"M=32: half the kernel length, 2 M + 1 taps, at least 16; another value gives the larger of 16 "
            L"and (20 with WND, else 100) R / pi + 1\n"
            L"WND=1: the kernel window {1: a raised cosine; another number: none}\n"
            L"NIO[samples]=4096: the length of the input and output buffers, raised to at least 4 M + 1024\n"
            L"NBL[samples]=4096: the most output samples made in one step, at least 100, else NIO; the run "
            L"stops after the step that uses up the input\n"
            L"FL[Hz]: the lower edge of an elliptic filter applied to the input first; without a number in "
            L"FL and FU, no filter\n"
            L"FU[Hz]: the upper edge of that filter\n"
            L"DAMP[dB]=60: the stop-band attenuation of the filter, its pass-band ripple being 0.5 dB\n"
            L"ORDER=4: the order of the filter\n"
            L"LI[samples]: a number: the length of the input\n"
            L"LO[samples]: a number: the expected output length, LI / R rounded down\n"
            L"LR[samples]: a number: the input samples read so far\n"
            L"LW[samples]: a number: the output samples written so far\n"
            L"PP[%]: a number: LW over LO in percent, 100 for an LO of 0" } },
    { L"SF", L"MIXALL", MakeMixallPrototype,
        L"The sum, average or weighted sum of vectors and array columns.",
        { L"MIXALL MODE X1 X2 X3 X4 X5 X6 X7 X8",
            L"MODE: how the channels are mixed, read every step: a vector of at least one weight per channel "
            L"gives the weighted sum; a number above 0 the average; anything else the sum\n"
            L"X1: a vector of L values (one channel) or a matrix of L rows (one channel per column); a "
            L"number or an empty value adds none; every vector and matrix has the same length L\n"
            L"X2: channels, as X1\n"
            L"X3: channels, as X1\n"
            L"X4: channels, as X1\n"
            L"X5: channels, as X1\n"
            L"X6: channels, as X1\n"
            L"X7: channels, as X1\n"
            L"X8: channels, as X1\n"
            L"Y: a vector of L: the mix of every channel each step\n"
            L"YMax: a number: the largest magnitude of Y so far" } },
};

#undef QOR_WAVEIN_SOURCE_LINES
#undef QOR_WAVEIN_LENGTH_LINE
#undef QOR_WAVEIN_FRAME_LINES
#undef QOR_WAVE_RATE_LINE
#undef QOR_WAVEIN_COUNT_LINES
#undef QOR_WAVEIN_XMAX_LINE
// clang-format on

} // namespace

// Lies outside the unnamed namespace, unlike the table, so this function is the way for other
// source files to reach the entries. The family name stored in them is SF, which differs from the
// name of the function; a search by family has to use the stored text.
std::span<const SAtomClass> WaveIOAtoms()
{
    // The span takes its length from the array type, so an entry added to the table is included
    // without a count to maintain.
    return kWaveIOAtoms;
}

// Gives a view and no copy: the caller owns nothing and must not free it. The table has static
// storage, so the span and pointers to its entries stay valid until the program ends.
std::span<const SAtomClass> ParAtoms()
{
    // The entries come in the order in which they are written in the table, RMSB first and
    // FORMANTS last, with no sorting by name.
    return kParAtoms;
}

// The entries are const, so a caller can read the texts and call the prototype functions but
// cannot change or extend the family at run time; a new atom needs an entry in the table.
std::span<const SAtomClass> DataIOAtoms()
{
    // Converting the array to a span runs no atom code; a prototype is made only when a caller
    // uses the function stored in an entry.
    return kDataIOAtoms;
}

} // namespace qor
