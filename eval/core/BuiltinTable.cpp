// The rows of the script language's built-in functions, in their fixed order, each with its
// handler and its line of description.
#include "eval/core/BuiltinTable.h"

#include <cmath>
#include <numbers>

#include "dsp/hearing/FrequencyScales.h"
#include "dsp/spectra/WindowShapes.h"
#include "eval/amud/AmudBuiltins.h"
#include "eval/core/BuiltinAdaptors.h"
#include "eval/math/ComplexBuiltins.h"
#include "eval/math/DecompositionBuiltins.h"
#include "eval/math/ElementaryBuiltins.h"
#include "eval/math/HistogramBuiltins.h"
#include "eval/math/InterpolationBuiltins.h"
#include "eval/math/LinearSystemBuiltins.h"
#include "eval/math/PolynomialBuiltins.h"
#include "eval/math/RandomBuiltins.h"
#include "eval/math/StatisticsBuiltins.h"
#include "eval/math/VectorBuiltins.h"
#include "eval/models/ClusteringBuiltins.h"
#include "eval/models/GaussianMixture.h"
#include "eval/polygons/PolygonBuiltins.h"
#include "eval/signal/ChannelBuiltins.h"
#include "eval/signal/EnergyConcentration.h"
#include "eval/signal/FilterBuiltins.h"
#include "eval/signal/LpcBuiltins.h"
#include "eval/signal/OrderAnalysis.h"
#include "eval/signal/PathSearch.h"
#include "eval/signal/PeakBuiltins.h"
#include "eval/signal/PitchBuiltins.h"
#include "eval/signal/PoleZeroBuiltins.h"
#include "eval/signal/PsaMeasure.h"
#include "eval/signal/SignalCodingBuiltins.h"
#include "eval/signal/SignalStatistics.h"
#include "eval/signal/TrackSegmentation.h"
#include "eval/signal/TransformBuiltins.h"
#include "eval/signal/WindowBuiltins.h"
#include "eval/synthesis/SusyEnvelope.h"
#include "eval/synthesis/SusyFilters.h"
#include "eval/synthesis/SusyState.h"
#include "eval/synthesis/SusyTones.h"

namespace qor {

namespace {

constexpr int any = kAnyArgs;

// clang-format off
constexpr SBuiltinRow kBuiltinRows[] = {
    // shapes
    {L"Cols", 1, 1, ColumnCount, {},
        L"The number of columns of a value."},
    {L"NCol", 1, 1, ColumnCount, {},
        L"The same as Cols."},
    {L"Rows", 1, 1, RowCount, {},
        L"The number of rows of a value."},
    {L"NRow", 1, 1, RowCount, {},
        L"The same as Rows."},
    // statistics
    {L"Min", 1, any, MinimumOf, {},
        L"The smallest element of its arguments."},
    {L"AbsMin", 1, any, AbsoluteMinimumOf, {},
        L"The element of smallest magnitude of its arguments."},
    {L"IMin", 1, 1, MinimumIndexOf, {},
        L"The index of the smallest element of a vector."},
    {L"Max", 1, any, MaximumOf, {},
        L"The largest element of its arguments."},
    {L"AbsMax", 1, any, AbsoluteMaximumOf, {},
        L"The element of largest magnitude of its arguments."},
    {L"IMax", 1, 1, MaximumIndexOf, {},
        L"The index of the largest element of a vector."},
    {L"Sum", 1, 4, SumOf, {},
        L"The sum of the elements, over the whole value or over a list of index ranges."},
    {L"WSum", 5, 8, WeightedBandSums, {},
        L"Weighted band sums of a spectrum over a list of ranges, with a window and normalisation."},
    {L"Avr", 1, any, AverageOf, {},
        L"The mean of the elements of its arguments."},
    {L"Avg", 1, any, AverageOf, {},
        L"The same as Avr."},
    {L"Var", 1, 2, VarianceOf, {},
        L"The variance of the elements."},
    {L"StdDev", 1, 1, DeviationOf, {},
        L"The standard deviation of the elements."},
    {L"Dev", 1, 1, DeviationOf, {},
        L"The same as StdDev."},
    {L"Corr", 1, 2, CorrelationOf, {},
        L"The correlation coefficient of two vectors, or the correlation matrix of the columns of one."},
    // frequency scales, cents and levels
    {L"Hz2Bark", 1, 1, Elementwise, {.unary = HzToBark},
        L"Frequencies in Hz to the Bark scale, element by element."},
    {L"Bark2Hz", 1, 1, Elementwise, {.unary = BarkToHz},
        L"Bark values to frequencies in Hz."},
    {L"Hz2Mel", 1, 1, Elementwise, {.unary = HzToMel},
        L"Frequencies in Hz to the mel scale."},
    {L"Mel2Hz", 1, 1, Elementwise, {.unary = MelToHz},
        L"Mel values to frequencies in Hz."},
    {L"Hz2ERB", 1, 1, Elementwise, {.unary = HzToErb},
        L"Frequencies in Hz to the ERB-rate scale."},
    {L"ERB2Hz", 1, 1, Elementwise, {.unary = ErbToHz},
        L"ERB-rate values to frequencies in Hz."},
    {L"Hz2Cent", 1, 3, Elementwise3, {.ternary = HzToCent, .second = 1, .third = 0},
        L"Frequencies to cents above a reference frequency (default 1 Hz)."},
    {L"Cent2Hz", 1, 3, Elementwise3, {.ternary = CentToHz, .second = 1, .third = 0},
        L"Cents above a reference frequency back to frequencies in Hz."},
    {L"Cent", 1, 3, Elementwise3, {.ternary = CentToHz, .second = 1, .third = 0},
        L"The same as Cent2Hz."},
    {L"Lin2Log", 1, 3, Elementwise3, {.ternary = LinToLog, .second = 1, .third = 20},
        L"Linear values to a logarithmic scale: c log10(x / r), by default 20 log10 (decibels)."},
    {L"Log2Lin", 1, 3, Elementwise3, {.ternary = LogToLin, .second = 1, .third = 20},
        L"Logarithmic values back to linear: r 10^(x / c), by default from decibels."},
    {L"dB", 1, 3, Elementwise3, {.ternary = LogToLin, .second = 1, .third = 20},
        L"The same as Log2Lin."},
    // elementary functions
    {L"Sin", 1, 1, Elementwise, {.unary = [](double e) { return std::sin(e); }},
        L"The sine, element by element (radians)."},
    {L"ASin", 1, 1, Elementwise, {.unary = [](double e) { return std::asin(e); }},
        L"The arc sine, element by element."},
    {L"Cos", 1, 1, Elementwise, {.unary = [](double e) { return std::cos(e); }},
        L"The cosine, element by element (radians)."},
    {L"ACos", 1, 1, Elementwise, {.unary = [](double e) { return std::acos(e); }},
        L"The arc cosine, element by element."},
    {L"Tan", 1, 1, Elementwise, {.unary = [](double e) { return std::tan(e); }},
        L"The tangent, element by element (radians)."},
    {L"ATan", 1, 2, ArcTangent, {},
        L"The arc tangent; with two arguments atan2 of the pair."},
    // The two-argument form (a base) is part of the function, so the row admits it.
    {L"Exp", 1, 2, Exponential, {},
        L"The exponential e^x, element by element."},
    {L"Log", 1, 2, Logarithm, {.constant = 10},
        L"The logarithm to base 10, or to the base given as second argument."},
    {L"Ln", 1, 1, Logarithm, {.constant = std::numbers::e},
        L"The natural logarithm, element by element."},
    {L"Ld", 1, 1, Logarithm, {.constant = 2},
        L"The logarithm to base 2, element by element."},
    {L"Sqrt", 1, 1, SquareRoot, {},
        L"The square root, element by element."},
    {L"CorrFun", 1, 4, CorrelationFunction, {},
        L"The auto- or cross-correlation function of vectors over a range of lags, with a normalisation."},
    // vector building
    {L"Fill", 1, 3, FillRamp, {},
        L"A column of n values from a start value in equal steps."},
    {L"VSubC", 3, 5, SelectRowsByCondition, {},
        L"The rows of a vector (or of a data matrix) whose values meet a comparison with one or two bounds."},
    {L"VSubN", 1, 3, SubRows, {},
        L"A run of rows of every column of a value, by start and count."},
    // matrices and constants
    {L"Abs", 1, 1, CopyAndApply, {.method = &qorNumber::Magnitude},
        L"The absolute value of a scalar, the length of a vector or the determinant of a square matrix."},
    {L"Det", 1, 1, CopyAndApply, {.method = &qorNumber::Magnitude},
        L"The same as Abs."},
    {L"QDet", 1, 1, CopyAndApply, {.method = &qorNumber::ToDeterminant},
        L"The determinant of a square matrix from the product of its non-zero pivots."},
    {L"Absv", 1, 1, Elementwise, {.unary = [](double e) { return std::fabs(e); }},
        L"The absolute value of every element."},
    {L"Pi", 0, 0, Constant, {.constant = std::numbers::pi},
        L"The constant pi."},
    {L"E", 0, 0, Constant, {.constant = std::numbers::e},
        L"The constant e."},
    {L"True", 0, 0, Constant, {.constant = 1},
        L"The value 1."},
    {L"False", 0, 0, Constant, {.constant = 0},
        L"The value 0."},
    {L"Trn", 1, 1, CopyAndApply, {.method = &qorNumber::Transpose},
        L"The transpose of a matrix."},
    {L"Mul", 2, 2, OuterProduct, {},
        L"The matrix product of two values."},
    {L"Inv", 1, 1, CopyAndApply, {.method = &qorNumber::Invert},
        L"The inverse of a square matrix."},
    // random numbers and sampling
    {L"Rand", 0, 3, UniformRandom, {},
        L"Uniformly distributed pseudo-random numbers, as a scalar or a matrix of a given size."},
    {L"GRand", 0, 5, GaussianRandom, {},
        L"Normally distributed pseudo-random numbers with a mean and standard deviation."},
    {L"Sample", 2, 2, SampleIndices, {},
        L"A random sample of indices drawn from a range."},
    {L"Shuffle", 1, any, ShuffleRows, {},
        L"The rows of its arguments in one random order."},
    // rounding
    {L"Int", 1, 2, Integer, {},
        L"Truncation toward zero; with a mode, rounding or the floor instead."},
    {L"Floor", 1, 1, Elementwise, {.unary = FloorElement},
        L"The largest whole number not above each element."},
    {L"Round", 1, 1, Elementwise, {.unary = RoundElement},
        L"Each element rounded to the nearest whole number."},
    {L"Sign", 1, 1, Elementwise, {.unary = SignElement},
        L"The sign of each element: -1, 0 or 1."},
    {L"SinX", 1, 1, Elementwise, {.unary = SinXElement},
        L"sin(x) / x, element by element, with 1 at 0."},
    {L"SinC", 1, 1, Elementwise, {.unary = SinXElement},
        L"The same as SinX."},
    // vectors and matrices from parts
    {L"VVGet", 1, 4, GetStrided, {},
        L"Elements of a column vector from a start index in steps, as a new column."},
    {L"VVSet", 2, 5, SetStrided, {},
        L"A copy of a column vector with elements from a start index in steps replaced by those of another."},
    {L"VV", 2, any, JoinVectors, {},
        L"One column vector of all elements of its arguments in order."},
    {L"VVCat", 2, any, InterleaveVectors, {},
        L"The elements of column vectors of equal length interleaved into one column."},
    {L"VMCol", 2, any, JoinColumns, {},
        L"A matrix of its arguments' columns side by side."},
    {L"VMRow", 2, any, JoinRows, {},
        L"A matrix of its arguments' columns as rows."},
    // interpolation
    {L"Interp", 2, any, Interpolate, {},
        L"A curve resampled to a number of points, or a natural cubic spline through points evaluated at new abscissae."},
    {L"Map2Map", 1, any, ResampleMap, {},
        L"The rows of a map stretched or shrunk to a common length."},
    // complex numbers
    {L"CR2P", 1, 1, ComplexToPolar, {},
        L"Complex values from real and imaginary parts to modulus and phase."},
    {L"CP2R", 1, 1, PolarToComplex, {},
        L"Complex values from modulus and phase to real and imaginary parts."},
    {L"CR2Len", 1, 1, ComplexModulus, {},
        L"The magnitudes of complex values."},
    {L"CR2Phi", 1, 1, ComplexPhase, {},
        L"The phases of complex values."},
    {L"CGet", 2, 2, ComplexPart, {},
        L"The real or imaginary parts of complex values."},
    {L"CSet", 2, 2, ComplexFromParts, {},
        L"Complex values made of a real and an imaginary part."},
    {L"CDot", 1, 2, ComplexDot, {},
        L"The complex dot product of two complex column vectors (of one with itself when alone)."},
    {L"Conj", 1, 1, ComplexConjugate, {},
        L"The complex conjugate."},
    {L"CTrn", 1, 1, ComplexTranspose, {},
        L"The complex transpose of a complex matrix."},
    {L"CMul", 2, 2, ComplexMultiply, {},
        L"A complex value scaled by a real scalar."},
    {L"CMulV", 2, 2, ComplexMatrixMultiply, {},
        L"The outer product of two complex column vectors."},
    {L"CDiv", 1, 2, ComplexDivide, {},
        L"The reciprocal of complex values, or their quotient by one complex number."},
    // windows and transforms
    {L"Window", 2, 4, NumberedWindow, {},
        L"An analysis window chosen by number, made at a length or applied to data."},
    {L"WHanning", 1, 3, NamedWindow, {.constant = WINDOW_HANNING},
        L"A Hanning window of a length, or the data windowed by it."},
    {L"WHamming", 1, 3, NamedWindow, {.constant = WINDOW_HAMMING},
        L"A Hamming window of a length, or the data windowed by it."},
    {L"WBartlett", 1, 3, NamedWindow, {.constant = WINDOW_BARTLETT},
        L"A Bartlett (triangular) window of a length, or the data windowed by it."},
    {L"WTapRect", 1, 3, NamedWindow, {.constant = WINDOW_TAPRECTANGLE},
        L"A tapered rectangular window of a length, or the data windowed by it."},
    {L"WNutTall", 1, 3, NamedWindow, {.constant = WINDOW_NUTTALL},
        L"A Nuttall window of a length, or the data windowed by it."},
    {L"WFlatTop", 1, 3, NamedWindow, {.constant = WINDOW_FLATTOP},
        L"A flat-top window of a length, or the data windowed by it."},
    {L"WBlackman", 1, 3, NamedWindow, {.constant = WINDOW_BLACKMAN},
        L"A Blackman window of a length, or the data windowed by it."},
    {L"WKaiser", 1, 3, NamedWindow, {.constant = WINDOW_KAISER},
        L"A Kaiser window of a length, or the data windowed by it."},
    {L"WGauss", 1, 3, NamedWindow, {.constant = WINDOW_GAUSSIAN},
        L"A Gaussian window of a length, or the data windowed by it."},
    {L"WConvert", 1, 3, ConvertWindow, {},
        L"A window renormalised (to unit sum, energy or peak)."},
    {L"NPow2", 1, 1, PowerOfTwoAbove, {},
        L"The next power of two not below a number."},
    {L"FFT", 1, any, SpectrumOf, {},
        L"The spectrum of a real signal by the fast Fourier transform, in one of several forms (complex, magnitude, power, dB)."},
    {L"IFFT", 1, any, SignalOfSpectrum, {},
        L"The real signal of a spectrum by the inverse fast Fourier transform."},
    {L"DFT", 1, 2, DiscreteFourier, {},
        L"The real or complex discrete Fourier transform of any even length, forward or inverse."},
    {L"Cepstrum", 1, 3, CepstrumOf, {},
        L"The real cepstrum of a signal, or its spectrum smoothed by cepstral liftering."},
    {L"LPC", 1, any, LpcBuiltin, {},
        L"An autocorrelation linear-prediction model of a frame: model spectrum, predictor polynomial, reflection coefficients and more."},
    {L"DCT", 1, 3, CosineTransform, {},
        L"The discrete cosine transform, or its inverse."},
    // histograms
    {L"Hist", 2, 4, Histogram, {},
        L"A histogram: the count of elements in each of a list of ranges."},
    {L"HistLin", 4, 4, LinearHistogram, {},
        L"A histogram over equal bins of a width between a low and a high bound."},
    {L"HistMap", 1, any, HistogramMap, {},
        L"Histograms of the rows or columns of a matrix mapped onto common bins."},
    // selection and sorting
    {L"Select", 4, 4, SelectByThreshold, {},
        L"Element by element, the high value where a threshold is below x and the low value elsewhere."},
    {L"Sort", 2, 3, SortValues, {},
        L"The elements or rows sorted ascending or descending, or the sorting order, optionally by a key."},
    {L"Median", 1, 2, QuantileOrConcentration, {},
        L"The median, or another quantile, of a column vector."},
    {L"XCut", 3, 4, QuantileOrConcentration, {},
        L"The position where a fraction of the total mass of a vector is reached."},
    // peaks and zero crossings
    {L"IPeak", 1, any, IndexedPeaks, {},
        L"The indices or refined positions of the local maxima of a vector."},
    {L"KPeak", 2, any, PickPeaks, {},
        L"Peak pickers for signals and rate measures over an event list."},
    {L"QInterp", 3, 4, InterpolateMaxima, {},
        L"The position and value of an extremum refined by a parabola through three points."},
    {L"ZCross", 1, 4, ZeroCrossings, {},
        L"The number or positions of the zero crossings of a signal."},
    {L"Dist", 1, 2, DistanceOf, {},
        L"Absolute differences of values, or Euclidean distances between rows, columns or vectors."},
    {L"Init", 1, 3, InitMatrix, {},
        L"An n by c matrix filled with one value (default 0)."},
    // filters and resampling
    {L"FIR1", 3, any, FirFilterBuiltin, {},
        L"A windowed-sinc band-pass FIR filter designed and applied, or FIR filtering with a state kept by the script."},
    {L"IIR1", 2, any, IirFilterBuiltin, {},
        L"A recursive (IIR) filter designed and applied, or IIR filtering with a state kept by the script."},
    {L"Resample", 2, any, ResampleBuiltin, {},
        L"A signal resampled by windowed-sinc interpolation at a fractional step."},
    {L"HTH", 1, 2, HearingThresholdOf, {},
        L"The threshold of hearing in quiet in dB at the given frequencies."},
    {L"ASeg1", 4, any, SegmentTrack, {},
        L"The segments of a parameter track that rise above thresholds."},
    // polynomials and linear equations
    {L"RPoly", 2, 2, EvaluatePolynomial, {},
        L"A polynomial evaluated at the given values."},
    {L"RPolyReg", 2, 3, PolynomialRegression, {},
        L"The least-squares polynomial fit of a degree to points."},
    {L"RLEQS", 2, any, SolveRealSystem, {},
        L"The solution of a real system of linear equations."},
    {L"CLEQS", 2, any, SolveComplexSystem, {},
        L"The solution of a complex system of linear equations."},
    // smoothing, differences, integration
    {L"Smooth", 1, any, SmoothValues, {},
        L"A curve smoothed by a moving window of a shape and width."},
    {L"YDiff", 1, any, Differences, {},
        L"Differences (the numeric derivative) of a curve."},
    {L"YInt", 1, any, RunningIntegral, {},
        L"The running integral of a curve."},
    // order analysis
    {L"Ticks2F1", 3, 5, TicksToRotation, {},
        L"Rotation frequencies from a tacho pulse signal."},
    {L"ASp2OSp", 3, 6, AmplitudeToOrderSpectrum, {},
        L"An order spectrum (levels over multiples of the rotation frequency) from an amplitude spectrum."},
    {L"Sig2OSp", 3, 6, SignalToOrderSpectrum, {},
        L"An order spectrum from a signal and its rotation frequency."},
    {L"OTrack1", 4, 6, OrderTrack, {},
        L"The levels of given orders picked from a spectrum."},
    // clustering, mixtures, decomposition
    {L"ModClust", 1, any, ModelBasedClustering, {},
        L"A Ward hierarchy over feature vectors, cut into clusters."},
    {L"HAClust", 1, any, HierarchicalClustering, {},
        L"Agglomerative hierarchical clustering of a distance matrix with one of seven linkage rules."},
    {L"EM", 10, 10, MixtureTraining, {},
        L"A mixture of Gaussians trained on feature vectors by expectation maximisation."},
    {L"Density", 7, 9, MixtureDensity, {},
        L"The log-likelihood of feature vectors under a mixture of Gaussians."},
    {L"SVD", 1, any, SingularValueBuiltin, {},
        L"The singular value decomposition of a matrix and the analyses built on it (scores, Gram matrix)."},
    // pitch and formants
    {L"FORMANTS", 0, any, FormantsBuiltin, {},
        L"Formant tracks from linear-prediction models of the frames of a signal."},
    {L"F0AC", 2, any, PitchByAutocorrelation, {},
        L"The fundamental frequency track of a signal by autocorrelation and a best path over the frames."},
    {L"FOTDP", 3, any, MultiTrackPathSearch, {},
        L"Per-frame frequency candidates assigned to numbered tracks (such as formants) by a trained model and a best path."},
    // polygon graphs
    {L"PGINIT", 1, any, PolygonInit, {},
        L"A polygon listing made from a closed list of points."},
    {L"PGGET", 1, any, PolygonGet, {},
        L"One polygon read from a polygon listing."},
    {L"PGITEST", 2, any, PolygonTest, {},
        L"Tests points, segments and polygons against a polygon (inside, outside, crossing)."},
    {L"PGILINE", 2, any, PolygonLine, {},
        L"The points where a segment crosses a polygon."},
    {L"PGXGRID", 2, any, PolygonGrid, {},
        L"A polygon measured against a rectangular grid."},
    {L"PGSplit", 2, any, PolygonSplit, {},
        L"A polygon cut in two along a segment."},
    {L"PGTRANS", 2, any, PolygonTransform, {},
        L"A polygon moved, scaled and rotated."},
    {L"PGHULL", 2, any, PolygonHull, {},
        L"The outline of two overlapping polygons."},
    {L"HCOMB", 1, any, HarmonicComb, {},
        L"The fundamental of a magnitude spectrum and the peaks of its harmonics, as a table or a mask."},
    {L"OPTMM", 1, any, ChannelCorrelationSum, {},
        L"The sum of the centred correlations of signal columns with as many coefficient columns."},
    {L"CVPhase", 12, 12, ConvertPhaseRun, {},
        L"A run of phase values converted between two linear phase references."},
    // clipping
    {L"limit", 3, 3, Limit, {},
        L"Each element clipped to a low and a high bound."},
    {L"limitlow", 2, 2, LimitLow, {},
        L"Each element raised to at least a low bound."},
    {L"limithigh", 2, 2, LimitHigh, {},
        L"Each element lowered to at most a high bound."},
    {L"MAPMIND", 3, any, AlignOrGather, {},
        L"The path of least distance between two sequences of rows (dynamic time warping), or the rows a path selects."},
    // signal statistics and the synthesiser
    {L"SIGSTAT", 1, any, SignalStatistics, {},
        L"Statistics of a signal at a quantisation: levels, digital silence and the histogram of code magnitudes."},
    {L"susySet", 1, any, SusyConfigure, {},
        L"Sets the synthesiser's settings kept for scripts (rate, base frequency, amplitude, duration, length)."},
    {L"susyReset", 0, 0, SusyConfigure, {},
        L"Resets the synthesiser's settings kept for scripts."},
    {L"susyFS", 0, 1, SusySampleRate, {},
        L"The sampling rate kept in the synthesiser's settings, or sets it."},
    {L"susyF0", 0, 1, SusyBaseFrequency, {},
        L"The base frequency kept in the synthesiser's settings, or sets it."},
    {L"susyA0", 0, 1, SusyAmplitude, {},
        L"The amplitude kept in the synthesiser's settings, or sets it."},
    {L"susyT", 0, 1, SusyDuration, {},
        L"The duration kept in the synthesiser's settings, or sets it."},
    {L"susyL", 0, 1, SusyLength, {},
        L"The length kept in the synthesiser's settings, or sets it."},
    {L"susyRNG", 0, 2, SusyRandomChannels, {},
        L"The synthesiser's random-number channels: their count, or one channel's seed."},
    {L"susyEnv", 1, any, SusyEnvelopeBuiltin, {},
        L"An envelope matrix (piecewise curve of shaped segments) made or evaluated at positions."},
    {L"susyNoise", 1, any, SusyNoiseBuiltin, {},
        L"Noise samples from a random channel of the synthesiser, with an optional envelope."},
    {L"susySTone", 1, any, SusySineTone, {},
        L"A simple tone with onset and offset: its state made, or its next samples."},
    {L"susyCTone", 1, any, SusyComplexTone, {},
        L"A complex tone of partials: its state made, or its next samples."},
    {L"susyETone", 1, any, SusyEnvelopeTone, {},
        L"A tone whose frequency and level follow envelopes: its state made, or its next samples."},
    {L"susyRTone", 1, any, SusyVoiceTone, {},
        L"A tone of several voices started and stopped at random: its state made, or its next samples."},
    {L"susyMix", 1, any, SusyMixBuiltin, {},
        L"Samples of several sources mixed with gains."},
    {L"susyFilter", 1, any, SusyFilterBuiltin, {},
        L"Samples run through a cascade of first- and second-order filter sections with a kept state."},
    {L"susyEcho", 1, any, SusyEchoBuiltin, {},
        L"Samples given echoes by delayed and filtered taps with a kept state."},
    // signal coding and descriptors
    {L"sigICode", 1, any, ConvertSampleCoding, {},
        L"Samples converted between codings: floating point, 16-bit or 8-bit linear, A-law and mu-law."},
    {L"sigIStat", 1, any, IntegerSampleStatistics, {},
        L"Statistics of integer-coded samples."},
    {L"f0sp", 1, any, SpectralF0Builtin, {},
        L"The fundamental frequency from the harmonic peaks of a spectrum."},
    {L"spenv", 1, any, SpectralEnvelopeBuiltin, {},
        L"The smoothed spectral envelope of a spectrum."},
    {L"pztf", 1, any, PoleZeroTransfer, {},
        L"A pole-zero transfer function: the roots of a model, its response in dB, or a pole-zero fit of a response."},
    {L"rpolyroots", 1, any, PolynomialRoots, {},
        L"The roots of a real polynomial."},
    {L"zplane", 2, any, PoleZeroPlane, {},
        L"Conversions between coefficient and pole-zero models, their magnitude responses and a response-weighted oscillator."},
    {L"Miau", 1, any, EnergyConcentration, {},
        L"Energy concentration statistics of a signal or spectrum."},
    {L"AMUD2", 2, any, Amud2, {},
        L"Track and region analyses of a signal (segments, paths, measures over regions)."},
    {L"AMUD3", 2, any, Amud3, {},
        L"Spectrum analyses of a signal frame by frame (tracks and regions in time and frequency)."},
    {L"Entropy", 1, any, EntropyOf, {},
        L"The entropy of a distribution given as a column vector."},
    {L"SpecADesc", 2, any, SpectralDescriptors, {},
        L"Spectral descriptors of weighted frequencies: centroid, spread, skewness and others."},
    {L"WaveADesc", 2, any, WaveformDescriptors, {},
        L"Waveform descriptors of a signal (level, zero-crossing rate and others)."},
    {L"PsaMeasure", 1, any, PsaMeasure, {},
        L"The loudness of a stationary sound from third-octave band levels by Zwicker's method (ISO 532 B)."},
};
// clang-format on

} // namespace

std::span<const SBuiltinRow> GetBuiltinRows()
{
    return kBuiltinRows;
}

CBuiltinTable::CBuiltinTable(std::span<const SBuiltinRow> rows)
    : m_rows(rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        m_names.Add(std::wstring_view(rows[i].name), nullptr, static_cast<std::uint32_t>(i));
}

const CBuiltinTable& CBuiltinTable::Standard()
{
    static const CBuiltinTable table(GetBuiltinRows());
    return table;
}

const SBuiltinRow* CBuiltinTable::Find(std::wstring_view name) const
{
    const SIdNode* node = m_names.FindN(name, 0);
    return node ? &m_rows[node->value] : nullptr;
}

} // namespace qor
