// The 188 rows of the script language's built-in functions, in their fixed order, each with
// its handler.
#include "eval/BuiltinTable.h"

#include <cmath>
#include <numbers>

#include "dsp/hearing/FrequencyScales.h"
#include "dsp/spectra/WindowShapes.h"
#include "eval/AmudBuiltins.h"
#include "eval/BuiltinAdaptors.h"
#include "eval/ChannelBuiltins.h"
#include "eval/ClusteringBuiltins.h"
#include "eval/ComplexBuiltins.h"
#include "eval/DecompositionBuiltins.h"
#include "eval/ElementaryBuiltins.h"
#include "eval/EnergyConcentration.h"
#include "eval/FilterBuiltins.h"
#include "eval/GaussianMixture.h"
#include "eval/HistogramBuiltins.h"
#include "eval/InterpolationBuiltins.h"
#include "eval/LinearSystemBuiltins.h"
#include "eval/LpcBuiltins.h"
#include "eval/OrderAnalysis.h"
#include "eval/PathSearch.h"
#include "eval/PeakBuiltins.h"
#include "eval/PitchBuiltins.h"
#include "eval/PoleZeroBuiltins.h"
#include "eval/PolygonBuiltins.h"
#include "eval/PolynomialBuiltins.h"
#include "eval/PsaMeasure.h"
#include "eval/RandomBuiltins.h"
#include "eval/SignalCodingBuiltins.h"
#include "eval/SignalStatistics.h"
#include "eval/StatisticsBuiltins.h"
#include "eval/SusyEnvelope.h"
#include "eval/SusyFilters.h"
#include "eval/SusyState.h"
#include "eval/SusyTones.h"
#include "eval/TrackSegmentation.h"
#include "eval/TransformBuiltins.h"
#include "eval/VectorBuiltins.h"
#include "eval/WindowBuiltins.h"

namespace qor {

namespace {

// Used in the column for the largest argument count. A row holds the name, the smallest and
// largest count, the handler and the rule that the handler reads. Handlers with code of their own
// mostly take {}, but the general ones need their field set: unary for Elementwise, ternary for
// Elementwise3, constant for Constant, method for CopyAndApply. Hz2Bark(x) thus runs HzToBark on
// each element, and Hz2Cent(x) runs HzToCent(e, 1, 0). Log, Ln and Ld share one handler and differ
// in their constant: 10, e and 2.
constexpr int any = kAnyArgs;

// clang-format off
constexpr SBuiltinRow kBuiltinRows[] = {
    // shapes
    {L"Cols", 1, 1, ColumnCount, {}},
    {L"NCol", 1, 1, ColumnCount, {}},
    {L"Rows", 1, 1, RowCount, {}},
    {L"NRow", 1, 1, RowCount, {}},
    // statistics
    {L"Min", 1, any, MinimumOf, {}},
    {L"AbsMin", 1, any, AbsoluteMinimumOf, {}},
    {L"IMin", 1, 1, MinimumIndexOf, {}},
    {L"Max", 1, any, MaximumOf, {}},
    {L"AbsMax", 1, any, AbsoluteMaximumOf, {}},
    {L"IMax", 1, 1, MaximumIndexOf, {}},
    {L"Sum", 1, 4, SumOf, {}},
    {L"WSum", 5, 8, WeightedBandSums, {}},
    {L"Avr", 1, any, AverageOf, {}},
    {L"Avg", 1, any, AverageOf, {}},
    {L"Var", 1, 2, VarianceOf, {}},
    {L"StdDev", 1, 1, DeviationOf, {}},
    {L"Dev", 1, 1, DeviationOf, {}},
    {L"Corr", 1, 2, CorrelationOf, {}},
    // frequency scales, cents and levels
    {L"Hz2Bark", 1, 1, Elementwise, {.unary = HzToBark}},
    {L"Bark2Hz", 1, 1, Elementwise, {.unary = BarkToHz}},
    {L"Hz2Mel", 1, 1, Elementwise, {.unary = HzToMel}},
    {L"Mel2Hz", 1, 1, Elementwise, {.unary = MelToHz}},
    {L"Hz2ERB", 1, 1, Elementwise, {.unary = HzToErb}},
    {L"ERB2Hz", 1, 1, Elementwise, {.unary = ErbToHz}},
    {L"Hz2Cent", 1, 3, Elementwise3, {.ternary = HzToCent, .second = 1, .third = 0}},
    {L"Cent2Hz", 1, 3, Elementwise3, {.ternary = CentToHz, .second = 1, .third = 0}},
    {L"Cent", 1, 3, Elementwise3, {.ternary = CentToHz, .second = 1, .third = 0}},
    {L"Lin2Log", 1, 3, Elementwise3, {.ternary = LinToLog, .second = 1, .third = 20}},
    {L"Log2Lin", 1, 3, Elementwise3, {.ternary = LogToLin, .second = 1, .third = 20}},
    {L"dB", 1, 3, Elementwise3, {.ternary = LogToLin, .second = 1, .third = 20}},
    // elementary functions
    {L"Sin", 1, 1, Elementwise, {.unary = [](double e) { return std::sin(e); }}},
    {L"ASin", 1, 1, Elementwise, {.unary = [](double e) { return std::asin(e); }}},
    {L"Cos", 1, 1, Elementwise, {.unary = [](double e) { return std::cos(e); }}},
    {L"ACos", 1, 1, Elementwise, {.unary = [](double e) { return std::acos(e); }}},
    {L"Tan", 1, 1, Elementwise, {.unary = [](double e) { return std::tan(e); }}},
    {L"ATan", 1, 2, ArcTangent, {}},
    // The two-argument form (a base) is part of the function, so the row admits it.
    {L"Exp", 1, 2, Exponential, {}},
    {L"Log", 1, 2, Logarithm, {.constant = 10}},
    {L"Ln", 1, 1, Logarithm, {.constant = std::numbers::e}},
    {L"Ld", 1, 1, Logarithm, {.constant = 2}},
    {L"Sqrt", 1, 1, SquareRoot, {}},
    {L"CorrFun", 1, 4, CorrelationFunction, {}},
    // vector building
    {L"Fill", 1, 3, FillRamp, {}},
    {L"VSubC", 3, 5, SelectRowsByCondition, {}},
    {L"VSubN", 1, 3, SubRows, {}},
    // matrices and constants
    {L"Abs", 1, 1, CopyAndApply, {.method = &qorNumber::Magnitude}},
    {L"Det", 1, 1, CopyAndApply, {.method = &qorNumber::Magnitude}},
    {L"QDet", 1, 1, CopyAndApply, {.method = &qorNumber::ToDeterminant}},
    {L"Absv", 1, 1, Elementwise, {.unary = [](double e) { return std::fabs(e); }}},
    {L"Pi", 0, 0, Constant, {.constant = std::numbers::pi}},
    {L"E", 0, 0, Constant, {.constant = std::numbers::e}},
    {L"True", 0, 0, Constant, {.constant = 1}},
    {L"False", 0, 0, Constant, {.constant = 0}},
    {L"Trn", 1, 1, CopyAndApply, {.method = &qorNumber::Transpose}},
    {L"Mul", 2, 2, OuterProduct, {}},
    {L"Inv", 1, 1, CopyAndApply, {.method = &qorNumber::Invert}},
    // random numbers and sampling
    {L"Rand", 0, 3, UniformRandom, {}},
    {L"GRand", 0, 5, GaussianRandom, {}},
    {L"Sample", 2, 2, SampleIndices, {}},
    {L"Shuffle", 1, any, ShuffleRows, {}},
    // rounding
    {L"Int", 1, 2, Integer, {}},
    {L"Floor", 1, 1, Elementwise, {.unary = FloorElement}},
    {L"Round", 1, 1, Elementwise, {.unary = RoundElement}},
    {L"Sign", 1, 1, Elementwise, {.unary = SignElement}},
    {L"SinX", 1, 1, Elementwise, {.unary = SinXElement}},
    {L"SinC", 1, 1, Elementwise, {.unary = SinXElement}},
    // vectors and matrices from parts
    {L"VVGet", 1, 4, GetStrided, {}},
    {L"VVSet", 2, 5, SetStrided, {}},
    {L"VV", 2, any, JoinVectors, {}},
    {L"VVCat", 2, any, InterleaveVectors, {}},
    {L"VMCol", 2, any, JoinColumns, {}},
    {L"VMRow", 2, any, JoinRows, {}},
    // interpolation
    {L"Interp", 2, any, Interpolate, {}},
    {L"Map2Map", 1, any, ResampleMap, {}},
    // complex numbers
    {L"CR2P", 1, 1, ComplexToPolar, {}},
    {L"CP2R", 1, 1, PolarToComplex, {}},
    {L"CR2Len", 1, 1, ComplexModulus, {}},
    {L"CR2Phi", 1, 1, ComplexPhase, {}},
    {L"CGet", 2, 2, ComplexPart, {}},
    {L"CSet", 2, 2, ComplexFromParts, {}},
    {L"CDot", 1, 2, ComplexDot, {}},
    {L"Conj", 1, 1, ComplexConjugate, {}},
    {L"CTrn", 1, 1, ComplexTranspose, {}},
    {L"CMul", 2, 2, ComplexMultiply, {}},
    {L"CMulV", 2, 2, ComplexMatrixMultiply, {}},
    {L"CDiv", 1, 2, ComplexDivide, {}},
    // windows and transforms
    {L"Window", 2, 4, NumberedWindow, {}},
    {L"WHanning", 1, 3, NamedWindow, {.constant = WINDOW_HANNING}},
    {L"WHamming", 1, 3, NamedWindow, {.constant = WINDOW_HAMMING}},
    {L"WBartlett", 1, 3, NamedWindow, {.constant = WINDOW_BARTLETT}},
    {L"WTapRect", 1, 3, NamedWindow, {.constant = WINDOW_TAPRECTANGLE}},
    {L"WNutTall", 1, 3, NamedWindow, {.constant = WINDOW_NUTTALL}},
    {L"WFlatTop", 1, 3, NamedWindow, {.constant = WINDOW_FLATTOP}},
    {L"WBlackman", 1, 3, NamedWindow, {.constant = WINDOW_BLACKMAN}},
    {L"WKaiser", 1, 3, NamedWindow, {.constant = WINDOW_KAISER}},
    {L"WGauss", 1, 3, NamedWindow, {.constant = WINDOW_GAUSSIAN}},
    {L"WConvert", 1, 3, ConvertWindow, {}},
    {L"NPow2", 1, 1, PowerOfTwoAbove, {}},
    {L"FFT", 1, any, SpectrumOf, {}},
    {L"IFFT", 1, any, SignalOfSpectrum, {}},
    {L"DFT", 1, 2, DiscreteFourier, {}},
    {L"Cepstrum", 1, 3, CepstrumOf, {}},
    {L"LPC", 1, any, LpcBuiltin, {}},
    {L"DCT", 1, 3, CosineTransform, {}},
    // histograms
    {L"Hist", 2, 4, Histogram, {}},
    {L"HistLin", 4, 4, LinearHistogram, {}},
    {L"HistMap", 1, any, HistogramMap, {}},
    // selection and sorting
    {L"Select", 4, 4, SelectByThreshold, {}},
    {L"Sort", 2, 3, SortValues, {}},
    {L"Median", 1, 2, QuantileOrConcentration, {}},
    {L"XCut", 3, 4, QuantileOrConcentration, {}},
    // peaks and zero crossings
    {L"IPeak", 1, any, IndexedPeaks, {}},
    {L"KPeak", 2, any, PickPeaks, {}},
    {L"QInterp", 3, 4, InterpolateMaxima, {}},
    {L"ZCross", 1, 4, ZeroCrossings, {}},
    {L"Dist", 1, 2, DistanceOf, {}},
    {L"Init", 1, 3, InitMatrix, {}},
    // filters and resampling
    {L"FIR1", 3, any, FirFilterBuiltin, {}},
    {L"IIR1", 2, any, IirFilterBuiltin, {}},
    {L"Resample", 2, any, ResampleBuiltin, {}},
    {L"HTH", 1, 2, HearingThresholdOf, {}},
    {L"ASeg1", 4, any, SegmentTrack, {}},
    // polynomials and linear equations
    {L"RPoly", 2, 2, EvaluatePolynomial, {}},
    {L"RPolyReg", 2, 3, PolynomialRegression, {}},
    {L"RLEQS", 2, any, SolveRealSystem, {}},
    {L"CLEQS", 2, any, SolveComplexSystem, {}},
    // smoothing, differences, integration
    {L"Smooth", 1, any, SmoothValues, {}},
    {L"YDiff", 1, any, Differences, {}},
    {L"YInt", 1, any, RunningIntegral, {}},
    // order analysis
    {L"Ticks2F1", 3, 5, TicksToRotation, {}},
    {L"ASp2OSp", 3, 6, AmplitudeToOrderSpectrum, {}},
    {L"Sig2OSp", 3, 6, SignalToOrderSpectrum, {}},
    {L"OTrack1", 4, 6, OrderTrack, {}},
    // clustering, mixtures, decomposition
    {L"ModClust", 1, any, ModelBasedClustering, {}},
    {L"HAClust", 1, any, HierarchicalClustering, {}},
    {L"EM", 10, 10, MixtureTraining, {}},
    {L"Density", 7, 9, MixtureDensity, {}},
    {L"SVD", 1, any, SingularValueBuiltin, {}},
    // pitch and formants
    {L"FORMANTS", 0, any, FormantsBuiltin, {}},
    {L"F0AC", 2, any, PitchByAutocorrelation, {}},
    {L"FOTDP", 3, any, MultiTrackPathSearch, {}},
    // polygon graphs
    {L"PGINIT", 1, any, PolygonInit, {}},
    {L"PGGET", 1, any, PolygonGet, {}},
    {L"PGITEST", 2, any, PolygonTest, {}},
    {L"PGILINE", 2, any, PolygonLine, {}},
    {L"PGXGRID", 2, any, PolygonGrid, {}},
    {L"PGSplit", 2, any, PolygonSplit, {}},
    {L"PGTRANS", 2, any, PolygonTransform, {}},
    {L"PGHULL", 2, any, PolygonHull, {}},
    {L"HCOMB", 1, any, HarmonicComb, {}},
    {L"OPTMM", 1, any, ChannelCorrelationSum, {}},
    {L"CVPhase", 12, 12, ConvertPhaseRun, {}},
    // clipping
    {L"limit", 3, 3, Limit, {}},
    {L"limitlow", 2, 2, LimitLow, {}},
    {L"limithigh", 2, 2, LimitHigh, {}},
    {L"MAPMIND", 3, any, AlignOrGather, {}},
    // signal statistics and the synthesiser
    {L"SIGSTAT", 1, any, SignalStatistics, {}},
    {L"susySet", 1, any, SusyConfigure, {}},
    {L"susyReset", 0, 0, SusyConfigure, {}},
    {L"susyFS", 0, 1, SusySampleRate, {}},
    {L"susyF0", 0, 1, SusyBaseFrequency, {}},
    {L"susyA0", 0, 1, SusyAmplitude, {}},
    {L"susyT", 0, 1, SusyDuration, {}},
    {L"susyL", 0, 1, SusyLength, {}},
    {L"susyRNG", 0, 2, SusyRandomChannels, {}},
    {L"susyEnv", 1, any, SusyEnvelopeBuiltin, {}},
    {L"susyNoise", 1, any, SusyNoiseBuiltin, {}},
    {L"susySTone", 1, any, SusySineTone, {}},
    {L"susyCTone", 1, any, SusyComplexTone, {}},
    {L"susyETone", 1, any, SusyEnvelopeTone, {}},
    {L"susyRTone", 1, any, SusyVoiceTone, {}},
    {L"susyMix", 1, any, SusyMixBuiltin, {}},
    {L"susyFilter", 1, any, SusyFilterBuiltin, {}},
    {L"susyEcho", 1, any, SusyEchoBuiltin, {}},
    // signal coding and descriptors
    {L"sigICode", 1, any, ConvertSampleCoding, {}},
    {L"sigIStat", 1, any, IntegerSampleStatistics, {}},
    {L"f0sp", 1, any, SpectralF0Builtin, {}},
    {L"spenv", 1, any, SpectralEnvelopeBuiltin, {}},
    {L"pztf", 1, any, PoleZeroTransfer, {}},
    {L"rpolyroots", 1, any, PolynomialRoots, {}},
    {L"zplane", 2, any, PoleZeroPlane, {}},
    {L"Miau", 1, any, EnergyConcentration, {}},
    {L"AMUD2", 2, any, Amud2, {}},
    {L"AMUD3", 2, any, Amud3, {}},
    {L"Entropy", 1, any, EntropyOf, {}},
    {L"SpecADesc", 2, any, SpectralDescriptors, {}},
    {L"WaveADesc", 2, any, WaveformDescriptors, {}},
    {L"PsaMeasure", 1, any, PsaMeasure, {}},
};
// clang-format on

static_assert(std::size(kBuiltinRows) == kBuiltinCount);

} // namespace

// Gives the rows in table order, the order from which the lookup takes its indices. A new function
// needs its row and a kBuiltinCount raised by one, since the static_assert compares the two at
// compile time. Elementwise, Elementwise3 and CopyAndApply read args[0] without looking at the
// count, so a row that uses them must ask for at least one argument; Constant reads no argument,
// and its rows have the counts 0 and 0. Where names share a handler, the counts can keep them
// apart: Median takes 1 or 2 arguments, XCut 3 or 4.
std::span<const SBuiltinRow> GetBuiltinRows()
{
    // The array converts to a span without copying a row. Being constexpr at namespace scope, it
    // exists before any dynamic initialisation and lasts until the program ends, so the span and
    // pointers to its rows never dangle. The lambdas in the rows capture nothing, which is what
    // lets them convert to plain function pointers inside a constant table; they also pick the
    // double overload of the overloaded std::sin and its like.
    return kBuiltinRows;
}

// Builds the index that leads from a name to its row. The names go into m_names, the rows are
// reached through m_rows, and the position of a row is the only tie between the two. The rows
// passed in must therefore keep their order and stay alive as long as the table is used;
// reordering them afterwards would make names lead to the wrong handlers. An empty span adds no
// names.
CBuiltinTable::CBuiltinTable(std::span<const SBuiltinRow> rows)
    : m_rows(rows)
{
    // The value stored with a name is the row's index: 0 for Cols, 1 for NCol, 4 for Min. The
    // pointer argument stays null because Find reads nothing but the value. The cast narrows the
    // index to the 32 bits given to Add, far more than the 188 standard rows need.
    for (std::size_t i = 0; i < rows.size(); ++i)
        m_names.Add(std::wstring_view(rows[i].name), nullptr, static_cast<std::uint32_t>(i));
}

// The table over the built-in rows, one object shared by its callers. Constructing another over
// the same rows would give the same answers but add every name again. The reference is const and
// can be kept, as the object lives until the program shuts down.
const CBuiltinTable& CBuiltinTable::Standard()
{
    // A local static is built at the first call, not at program start, and the language makes
    // other threads that arrive meanwhile wait for the constructor. No caller can therefore look
    // up a name in a half-filled index, and later calls cost only the check that it is built.
    static const CBuiltinTable table(GetBuiltinRows());
    return table;
}

// Returns the row of a name, or null when the name is not in the index. The name alone decides:
// argument counts are not compared here, so the caller has to hold its count against the row's
// limits before running the handler. Names for the same function have rows of their own, so Avr
// and Avg give different pointers with the same handler; compare handlers, not rows, to see
// whether two names do the same.
const SBuiltinRow* CBuiltinTable::Find(std::wstring_view name) const
{
    const SIdNode* node = m_names.FindN(name, 0);
    // The test is on the node and not on its value, because 0 is a valid index, that of Cols. The
    // result is the address of the row itself, not of a copy, so it stays valid as long as the
    // rows do.
    return node ? &m_rows[node->value] : nullptr;
}

} // namespace qor
