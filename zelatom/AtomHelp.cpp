// The descriptions of the atom types, one row per atom class of the families (AtomFamilies).
// A class added to a family gets its row here; the reference test fails without it.
#include "zelatom/AtomHelp.h"

#include <array>

namespace qor {

namespace {

// Turns the type name of an atom into a one-sentence description for display, or into a null
// pointer when the name is not listed. The texts sit in a constant table whose rows pair a name
// with its sentence, and a single lookup function walks that table from the top and hands out the
// pointer stored in the first matching row. The table is fixed at compile time and nothing writes
// to it, so lookups share no changing state and may come in any order, even while other globals
// are still being constructed.
struct SAtomHelpRow {
    // The key, compared character by character including case, so it must be spelled exactly as
    // callers pass it. It must not be null, because the lookup builds a string view from it, which
    // reads up to the terminator. This ties the rows to the array size, now 116 for 116 rows: a
    // row added without raising the size fails to compile, but a size of 117 with 116 rows
    // compiles and leaves a last row with null pointers, which a lookup for an unlisted name would
    // then reach. Raise or lower the size together with the rows.
    const wchar_t* type;
    // The sentence handed to callers as it stands, without a copy. It points to a string literal,
    // which lives as long as the program, so the row owns nothing and nobody may free or change
    // it. Unlike the key it is never read here, so a row with a key but no text would still
    // compile and return null, which a caller could not tell from an unlisted name.
    const wchar_t* text;
};

// clang-format off
constexpr std::array<SAtomHelpRow, 116> kAtomHelp = { {
    { L"ABS", L"The absolute value of a number, vector or array, element by element." },
    { L"TRUNC", L"Each element truncated toward zero." },
    { L"ROUND", L"Each element rounded to the nearest whole number." },
    { L"ADD", L"A + B, element by element." },
    { L"SUB", L"A - B, element by element." },
    { L"MUL", L"A times B, element by element." },
    { L"DIV", L"A divided by B, element by element." },
    { L"MOD", L"The remainder of A divided by B, element by element." },
    { L"POW", L"A to the power B, element by element." },
    { L"LOG", L"The logarithm of A to the base B, element by element." },
    { L"MIX", L"The weighted sum KA A + KB B." },
    { L"SELECTAB", L"A or B, as SEL chooses at every step." },
    { L"MASKABC", L"A, B or C element by element, as the condition COND chooses." },
    { L"CEPSTRUM", L"The real cepstrum of a half spectrum, or the spectrum smoothed by a lifter." },
    { L"SPECTRUM", L"The short-time spectrum of a frame by FFT or DFT: complex, power, magnitude or level, with the phases." },
    { L"FFTPAR", L"The FFT length SPECTRUM takes for frames of X and its bin width." },
    { L"SUM", L"The sum of the elements." },
    { L"RMS", L"The root mean square of the elements." },
    { L"DOT", L"The dot product of A and B." },
    { L"RANGE", L"The smallest and largest element." },
    { L"STAT", L"The mean and standard deviation of the elements." },
    { L"LENGTH", L"The shape of the input: length, rows, columns and element count." },
    { L"EXSTAT", L"Weighted moments of values X with weights PX." },
    { L"ZEROCROSS", L"The zero-crossing rate with a hysteresis of XMIN." },
    { L"AVR", L"Frame averaging: moving or running linear mean, or exponential." },
    { L"ACNV", L"A column or row of an array per step, or its transpose." },
    { L"DELAY", L"The input of the step before (a delay of one step)." },
    { L"LPCOEFS", L"Linear-prediction coefficients of a frame: predictor or reflection coefficients or an area function." },
    { L"LPSPECTRUM", L"The linear-prediction analysis of a frame with its all-pole model spectrum as power, amplitude or level." },
    { L"PEAKS", L"The local maxima of Y over X with flank and threshold tests, refined by a parabola." },
    { L"NOISE", L"Uniform or near-Gaussian random numbers." },
    { L"TONE", L"A bank of sine oscillators with continuous phase." },
    { L"STEPS", L"An arithmetic or geometric sequence." },
    { L"VMERGE", L"Numbers or blocks collected into a sliding frame." },
    { L"VSPLIT", L"A strided selection of a vector, forwards or backwards." },
    { L"WINDOW", L"A window, or each frame multiplied by it." },
    { L"CCONV", L"Conversions between spectrum representations: complex, power, amplitude and level." },
    { L"UCONV", L"Conversions between physical and perceptual units." },
    { L"AWEIGHTS", L"A or C weighting, the hearing threshold or phon weighting of a spectrum." },
    { L"AGCR", L"Automatic gain control with a look-ahead delay and quantised gain steps." },
    { L"LIMITER", L"Hard, arc-tangent or exponential limiting." },
    { L"PPM", L"A level meter with hold, decay or RMS." },
    { L"SPBCOEFS", L"Sums of a spectrum over bands of rectangular or shaped weights." },
    { L"DCTRANS", L"The orthonormal DCT-II or DCT-III of a frame, or its cepstral smoothing." },
    { L"HILBERT", L"The Hilbert transform or the envelope of a frame, by FFT or FIR filter." },
    { L"WIGNER", L"The smoothed pseudo Wigner-Ville spectrum of a frame in dB." },
    { L"PZTF", L"A pole-zero transfer function fitted to the harmonic envelope of a voiced level spectrum in each step." },
    { L"RMSB", L"Band levels of an amplitude spectrum (direct, equal-width or constant-ratio bands), one table row per step." },
    { L"F0SIFT", L"The fundamental frequency of one frame per step by inverse-filter autocorrelation (SIFT)." },
    { L"F0HGRID", L"The fundamental frequency that best explains a list of spectral peaks." },
    { L"FORMANTS", L"Formant tracks linked from per-frame candidates, written into a table when the run stops." },
    { L"IN2TABLE", L"Stores its inputs into an extended TABLE item: one entry per step, or whole columns." },
    { L"TABLE2OUT", L"Delivers numeric cells of a TABLE item as numbers, vectors or an array, or one entry or field per step." },
    { L"NSEND", L"Copies every numeric input to its output in every N-th step." },
    { L"NPOST", L"Every N-th step, writes the numeric inputs as a row into a TABLE item." },
    { L"TRIGGER", L"A threshold detector with hysteresis that posts ON and OFF events or stops the run." },
    { L"RSIGIN", L"A frame of a WAVE item centred on a position." },
    { L"ASIGIN", L"Consecutive frames of a WAVE item." },
    { L"CSIGIN", L"Frames of a WAVE item, the first centred on its start." },
    { L"SSIGIN", L"A frame of a WAVE item that slides by a step." },
    { L"RTSIGIN", L"Blocks of a mono or stereo WAVE item as it is recorded or played." },
    { L"SIGOUT", L"Numbers, vectors or array columns written as channels into a WAVE item." },
    { L"RTSIGOUT", L"Blocks of one or two channels into a mono or stereo WAVE item until it is full." },
    { L"RESAMPLE", L"A mono WAVE item converted to the rate of another by band-limited interpolation." },
    { L"MIXALL", L"The sum, average or weighted sum of vectors and array columns." },
    { L"FFANA", L"The spectra of the frames of a mono WAVE item." },
    { L"FFSYN", L"Spectra back into a WAVE item by overlap-add." },
    { L"FFTFILTER1", L"Signal blocks filtered by a real frequency response." },
    { L"PVANA", L"Phase-vocoder analysis of a mono WAVE item: magnitude and frequency, phase difference or locked phase per bin." },
    { L"PVSYN", L"Phase-vocoder spectra back into a WAVE item by overlap-add, stretching time by the ratio of hops." },
    { L"MULACGA", L"Short-time spectra (amplitudes and phases to one time origin) of a mono WAVE item, one frame per step." },
    { L"MULACGS", L"Such spectra back into a WAVE item, one hop per step." },
    { L"MULACRTA", L"Short-time spectra to one time origin of one or two channels arriving as vectors." },
    { L"MULACRTS", L"Such spectra of one or two channels back into vectors of samples." },
    { L"MULACRTALOG", L"Level spectra in dB of up to four channels, optionally averaged." },
    { L"WAVEIN2", L"Two channels recorded from an audio device, block by block." },
    { L"WAVEOUT2", L"Two channels played on an audio device, block by block." },
    { L"MUXIN", L"Two input channels scaled or processed and routed to two outputs by one of seven matrices." },
    { L"MUXOUT", L"Four channels scaled or processed and routed to two outputs." },
    { L"DENOISE1", L"Spectral noise reduction of one spectrum per step." },
    { L"DENOISE2", L"Spectral noise reduction of one or two channels with weighting curves and a joint mode." },
    { L"XCORR", L"The full cross-correlation of two vectors, or the autocorrelation of one." },
    { L"ADDSYN", L"Additive synthesis of sine partials." },
    { L"SHEPARD", L"A Shepard-Risset glide between two frequencies." },
    { L"FUNGEN1", L"A carrier with frequency and amplitude modulators." },
    { L"IRMORVIK", L"Irrelevance reduction of a power spectrum by a masking threshold on the Bark scale." },
    { L"ASEG1", L"Segments a stream of parameter values into labelled time segments by thresholds and patterns." },
    { L"LARGEIN2TABLE", L"Writes up to thirty inputs into the columns of an extended TABLE item." },
    { L"LARGETABLE2OUT", L"Reads up to thirty outputs from the columns of a TABLE item." },
    { L"IF", L"Then or Else, as the comparison of A and B by Operator holds." },
    { L"F0AC", L"The F0 track of a whole mono WAVE item by autocorrelation and a best path." },
    { L"PERIODS", L"The glottal pulses of every voiced stretch of an F0 track, written into a table." },
    { L"PERTURBATION", L"Jitter or shimmer of every voiced stretch of a pulse table." },
    { L"MACSM1", L"Spectra of every microphone at the listed frequencies." },
    { L"MACSM2", L"FFT bins of every microphone, or their sum." },
    { L"MACSM3", L"Cross-spectral matrices or coherences." },
    { L"MACSMMF", L"Source maps over a grid by one of eight steering rules, or a peak analysis per map." },
    { L"MACSMSIMU", L"The cross-spectral matrix that point sources or plane waves give." },
    { L"MACSMTEST", L"The source map of one cross-spectral matrix over a grid and its approximation by sources." },
    { L"FASTDSBF", L"A time-domain delay-and-sum beamformer over blocks of multichannel samples." },
    { L"CALIBS", L"The amplitude and energy share of a calibration tone, frame by frame." },
    { L"HRTFR1", L"A spectrum rendered for both ears from the nearest measured head-related transfer function." },
    { L"MYATOM", L"An example of a user atom: a vector and any data in, a result out." },
    { L"CISIM1", L"A channel vocoder that simulates hearing with a cochlear implant." },
    { L"ADSET2", L"The levels of critical bands or third-octave bands of an amplitude spectrum per step." },
    { L"ADSET1", L"Eight spectral descriptors of a band per step." },
    { L"ADPAR1", L"The level of a band per step, with its band spectrum and descriptors." },
    { L"MORLET", L"Wavelet analysis of a signal frame at a grid of frequencies." },
    { L"KLATTSYN", L"Formant synthesis of speech (Klatt), one frame of parameters per step." },
    { L"WLANA", L"Wavelet coefficients of a mono WAVE item at a grid, list or table of frequencies." },
    { L"CCANA", L"One spectrum of a Wigner-Ville or Choi-Williams distribution per frame." },
    { L"ADANA1", L"Level, centroid, spread, skewness, correlation and slope of a dB spectrum per step." },
    { L"ADANA3", L"Power sum, centroid, spread and slope of a spectrum per step." },
    { L"ADANA2", L"Signal-state measures of a level spectrum and the running time of steps above a score." },
    { L"ADASEG", L"Events in one or two magnitude spectra, each written into a table with its measures." },
    { L"ADRECORD", L"The blocks of every event recorded into a WAVE item, with pre-roll and post-roll." },
} };
// clang-format on

} // namespace

// Takes a view, so a caller can pass a literal, a std::wstring or a part of a longer string
// without allocating; the characters need no terminator, since the view carries its own length.
// The view is used only during the call and not kept. The result does not depend on the argument's
// lifetime: it points into the program's constant data and stays valid after the caller's string
// is gone. Callers must test it for null before printing it or building a string from it.
const wchar_t* GetAtomDescription(std::wstring_view type)
{
    // A linear search, because the rows are not in alphabetical order (ADANA3 stands before
    // ADANA2, ABS before TRUNC before ROUND); a binary search would need them sorted first. The
    // comparison covers the whole name, so a prefix does not match: "RMS" stops at row 18, and
    // "RMSB" passes that row and stops at row 48. If a name stood in two rows, the upper one would
    // win and the lower one would never be returned, with no message from the compiler. An
    // unlisted name costs 116 comparisons, one for each row.
    for (const SAtomHelpRow& row : kAtomHelp)
        if (type == row.type)
            return row.text;
    // Reached when no row matches, which includes an empty name, since each key has at least one
    // character, and a name in other case, such as "abs" for "ABS". Null rather than an empty text
    // keeps "not listed" distinct from a description, so a missing row can be detected by the
    // caller. Returning some default sentence here instead would hide that difference.
    return nullptr;
}

} // namespace qor
