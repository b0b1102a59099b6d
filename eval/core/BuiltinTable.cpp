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

// Stands in the third field of a row, the largest argument count, for functions that take an open
// list; the second field is the smallest count. It lifts only the limit in the table, and a
// handler can still be stricter: Avr is declared with 1 to any arguments, yet its error line lists
// more than two as a failure, and HistMap accepts just 4 or 8. A new row with an open count
// therefore needs its own count check in the handler whenever some counts make no sense.
constexpr int any = kAnyArgs;

// clang-format off
// Argument and error lines that a row shares with its alias ("The same as ...").
constexpr const wchar_t* kShapeArguments = L"x: any value";
// Used by Cols, NCol, Rows and NRow. An error line starts with the error code and a colon,
// followed by the causes separated by semicolons. A row without such a line passes nullptr in its
// place, as NPow2 does, or leaves the field out, as Pi does, so code that reads the help texts has
// to allow for a null pointer here.
constexpr const wchar_t* kShapeErrors = L"33: x has no elements";
// Shows the layout of the argument texts: one line per argument, ended by \n, with the name, an
// optional unit in square brackets, an optional default after =, a colon and the meaning, and the
// choices of a mode in braces. Adjacent literals join into one string, so a piece without \n
// continues the same argument, and a missing \n would run two arguments together. For the rows 1 2
// 3 and 4 5 6, d = 0 gives the column means 2.5, 3.5 and 4.5, and d = 1 gives the row means 2 and
// 5.
constexpr const wchar_t* kAverageArguments =
    L"x: any value; alone, the mean of all its elements\n"
    L"d: the direction of the means, only with a matrix x of 2 rows and 2 columns or more "
    L"{0: a column of the column means; "
    L"other: a column of the row means}";
// Shared by Avr and Avg. The last cause is a count error that the row itself does not stop,
// because both rows admit any number of arguments, so it is up to the handler to refuse a third
// one. A direction given with a column vector or a single number is an error as well and is not
// ignored.
constexpr const wchar_t* kAverageErrors =
    L"33: x has no elements; or d is given and x is not a matrix or d is not a single number; "
    L"or more than two arguments";
// Shared by StdDev and Dev. For the elements 1, 2, 3 and 4 the mean is 2.5 and the squared
// deviations add up to 5, so the result is the root of 5 / 3, about 1.29. A single number needs
// the stated special case of 0, because n - 1 would make the divisor 0. A matrix is taken as one
// set of elements, unlike Var, which gives a covariance matrix for it.
constexpr const wchar_t* kDeviationArguments =
    L"x: any value; the deviation is taken over all its elements, the squared deviations from the "
    L"mean divided by n - 1 (0 for a single number)";
// Has the same words as kShapeErrors but is a constant of its own, so a change for StdDev and Dev
// leaves the lines of Cols and Rows alone.
constexpr const wchar_t* kDeviationErrors = L"33: x has no elements";
// Shared by Cent2Hz and Cent. With r = 440 and c = 0, x = 1200 gives 880 and x = -1200 gives 220;
// with c = 1200, x = 1200 gives r itself, because the offset is taken off first. The limit of
// -1000000 matches the value that Hz2Cent returns for a frequency of 0 or below, so such a
// frequency comes back as 0 and not as a tiny positive number. The defaults written here, 1 and 0,
// repeat .second and .third of the two rows; if one side changes, the other has to follow.
constexpr const wchar_t* kCentToHzArguments =
    L"x[cent]: the pitches, any value; r 2^((x - c) / 1200), and 0 where x is -1000000 or below or r "
    L"is 0 or below\n"
    L"r[Hz]=1: the reference frequency; used only when a single number\n"
    L"c[cent]=0: the offset taken from x first; used only when a single number";
// Names only x because r and c cannot make the call fail: Elementwise3 uses them when they are 1 x
// 1 and otherwise keeps the row's defaults. A column passed as r thus gives the result for r = 1,
// with no error to point at the mistake.
constexpr const wchar_t* kCentToHzErrors = L"33: x has no elements";
// Shared by Log2Lin and dB. By r 10^(x / c), the defaults turn x = 20 into 10 and x = -20 into
// 0.1, while c = 10 turns x = 20 into 100. The limit of -1000000 is the value Lin2Log gives for
// inputs it cannot take the logarithm of, so a zero survives the way there and back. The defaults
// 1 and 20 are written a second time in .second and .third of both rows, and the row's values are
// the ones that take effect.
constexpr const wchar_t* kLogToLinArguments =
    L"x: the logarithmic values, any value; -1000000 and below give 0, as does r or c of 0 or below\n"
    L"r=1: the reference, the linear value of 0; used only when a single number\n"
    L"c=20: the factor of the logarithm (20 for amplitude decibels, 10 for power); used only when a "
    L"single number";
// As with the cent conversions, r and c are missing from the causes because a value of another
// shape is passed over in favour of the default. An r or c of 0 or below is no error either: the
// argument text gives 0 as the result.
constexpr const wchar_t* kLogToLinErrors = L"33: x has no elements";
// Shared by Abs and Det, which run the same method through CopyAndApply. The meaning depends on
// the shape and is not element by element: -3 gives 3, the column -3, -4 gives its length 5, and a
// matrix with 2 and 3 on the diagonal and 0 elsewhere gives 6. A script that wants the magnitude
// of every element has to call Absv, which would turn the same column into 3, 4.
constexpr const wchar_t* kAbsArguments =
    L"x: a single number (its magnitude), a column vector (its Euclidean length) or a square matrix "
    L"(its determinant)";
// These causes reach the script through CopyAndApply, which fails when the method reports failure
// or leaves a result that is not valid. The zero pivot is tied to matrices of 3 rows or more, so a
// singular matrix of 2 rows is not among the failures listed.
constexpr const wchar_t* kAbsErrors =
    L"33: x is a matrix that is not square, or its decomposition meets a zero pivot (a singular "
    L"matrix of 3 rows or more)";
// Shared by SinX and SinC, both of which use SinXElement. The argument is in radians and there is
// no factor of pi, so SinC here is sin(x) / x and not the normalised form sin(pi x) / (pi x) that
// signal processing often gives this name: SinC(1) is about 0.841, and the first zero lies at pi
// instead of at 1. A script that expects the normalised form has to multiply x by pi itself.
constexpr const wchar_t* kSinXArguments = L"x[rad]: any value";
// An x of 0 is not among the causes, since the element function gives 1 there. What remains is the
// general failure of the Elementwise adaptor, which refuses an argument that holds no valid value.
constexpr const wchar_t* kSinXErrors = L"33: x has no elements";
// The window rows share their data and normalisation arguments.
constexpr const wchar_t* kWindowArguments =
    L"x: a single number, the length of the window made (truncated, 3 or more), or a value of 3 rows "
    L"or more whose every column is multiplied by the window of its length\n"
    L"norm=0: the scaling of the window {0: none; other: multiplied by its noise-gain correction "
    L"factor, the root of the energy of a fixed pseudo-random sequence over that of the windowed "
    L"sequence}";
// Shared by the six window rows that take no shape parameter: Hanning, Hamming, Bartlett, tapered
// rectangle, Nuttall and flat top. Blackman, Kaiser and Gaussian have a third argument and so
// carry texts of their own. A single number is read as a length, never as data of one sample,
// which is why both forms have the same lower limit of 3: a length of 3.9 is truncated to 3 and
// passes, 2.9 is refused, and so is a column of 2 values.
constexpr const wchar_t* kWindowErrors =
    L"33: x is a single number below 3 or a value of fewer than 3 rows";
// clang-format on

// clang-format off
constexpr SBuiltinRow kBuiltinRows[] = {
    // shapes
    {L"Cols", 1, 1, ColumnCount, {},
        L"The number of columns of a value.",
        {L"Cols(x)", kShapeArguments, kShapeErrors}},
    {L"NCol", 1, 1, ColumnCount, {},
        L"The same as Cols.",
        {L"NCol(x)", kShapeArguments, kShapeErrors}},
    {L"Rows", 1, 1, RowCount, {},
        L"The number of rows of a value.",
        {L"Rows(x)", kShapeArguments, kShapeErrors}},
    {L"NRow", 1, 1, RowCount, {},
        L"The same as Rows.",
        {L"NRow(x)", kShapeArguments, kShapeErrors}},
    // statistics
    {L"Min", 1, any, MinimumOf, {},
        L"The smallest element of its arguments.",
        {L"Min(x, ...)",
            L"x: any value\n"
            L"x...: further values; the smallest element of all of them is the result",
            L"33: an argument has no elements"}},
    {L"AbsMin", 1, any, AbsoluteMinimumOf, {},
        L"The element of smallest magnitude of its arguments.",
        {L"AbsMin(x, ...)",
            L"x: any value\n"
            L"x...: further values; the result is the smaller of the magnitudes of the smallest and the "
            L"largest element of all of them",
            L"33: an argument has no elements"}},
    {L"IMin", 1, 1, MinimumIndexOf, {},
        L"The index of the smallest element of a vector.",
        {L"IMin(x)",
            L"x: any value; the index counts from 0 over all elements column by column, the first of "
            L"equal smallest elements wins, and a single number gives 0",
            L"33: x has no elements"}},
    {L"Max", 1, any, MaximumOf, {},
        L"The largest element of its arguments.",
        {L"Max(x, ...)",
            L"x: any value\n"
            L"x...: further values; the largest element of all of them is the result",
            L"33: an argument has no elements"}},
    {L"AbsMax", 1, any, AbsoluteMaximumOf, {},
        L"The element of largest magnitude of its arguments.",
        {L"AbsMax(x, ...)",
            L"x: any value\n"
            L"x...: further values; the result is the larger of the magnitudes of the smallest and the "
            L"largest element of all of them",
            L"33: an argument has no elements"}},
    {L"IMax", 1, 1, MaximumIndexOf, {},
        L"The index of the largest element of a vector.",
        {L"IMax(x)",
            L"x: any value; the index counts from 0 over all elements column by column, the first of "
            L"equal largest elements wins, and a single number gives 0",
            L"33: x has no elements"}},
    {L"Sum", 1, 4, SumOf, {},
        L"The sum of the elements, over the whole value or over a list of index ranges.",
        {L"Sum(x, r1, r2, r3)",
            L"x: alone, any value (the sum of all its elements); with ranges, a column vector\n"
            L"r1[samples]: the index ranges, from 0, both ends included and truncated to whole numbers: "
            L"alone, a matrix of rows (first, last) or a column of edges (each pair of neighbours one "
            L"range); with r2, the column of first indices; with r2 and r3, the lowest index\n"
            L"r2[samples]: with r1 a column, the column of last indices; with r3, the highest index\n"
            L"r3: the number of equal ranges from r1 to r2; the result is a column of one sum per range",
            L"33: x has no elements; ranges are given and x is not a column vector, a range does not "
            L"end above its start, an index lies outside x, or the range arguments are not of one of "
            L"the forms above"}},
    {L"WSum", 5, 8, WeightedBandSums, {},
        L"Weighted band sums of a spectrum over a list of ranges, with a window and normalisation.",
        {L"WSum(f, y, window, norm, r1, r2, r3)",
            L"f: the abscissae of the spectrum (for example frequencies), a column in ascending order\n"
            L"y: the values, a column of the length of f\n"
            L"window: the weight of the points of f in each range {0: rectangle (as any other number); "
            L"1: triangle, 1 at the centre and 0 at the ends; 2: Hann; 3: Hamming}\n"
            L"norm: what each range gives {0: the weighted sum of y; other: the weighted sum divided by "
            L"the sum of the weights, 0 when no point lies in the range}\n"
            L"r1: the ranges in units of f, both ends included: alone, a matrix of rows (lower, upper) "
            L"or a column of edges (each pair of neighbours one range); with r2, the column of lower "
            L"bounds; with r2 and r3, the lowest bound\n"
            L"r2: with r1 a column, the column of upper bounds; with r3, the highest bound\n"
            L"r3: the number of equal ranges from r1 to r2; the result is a column of one value per range",
            L"33: f or y is not a column or their lengths differ; window or norm is not a single number; "
            L"a range does not end above its start; the range arguments are not of one of the forms "
            L"above, or there are more than seven arguments"}},
    {L"Avr", 1, any, AverageOf, {},
        L"The mean of the elements of its arguments.",
        {L"Avr(x, d)", kAverageArguments, kAverageErrors}},
    {L"Avg", 1, any, AverageOf, {},
        L"The same as Avr.",
        {L"Avg(x, d)", kAverageArguments, kAverageErrors}},
    {L"Var", 1, 2, VarianceOf, {},
        L"The variance of the elements.",
        {L"Var(x, y)",
            L"x: a column vector (its variance, the squared deviations divided by n - 1) or a matrix "
            L"of 2 rows and 2 columns or more (the covariance matrix of its columns)\n"
            L"y: with a column x, a column of its length (the covariance of x and y); with a matrix x, "
            L"the centres used in place of the column means, one number for all columns or a column "
            L"of one per column",
            L"33: x is neither a column vector nor a matrix of 2 rows and 2 columns or more; a column x "
            L"is given with anything but a column y of its length; the centres are neither one number "
            L"nor a column of one per column of x"}},
    {L"StdDev", 1, 1, DeviationOf, {},
        L"The standard deviation of the elements.",
        {L"StdDev(x)", kDeviationArguments, kDeviationErrors}},
    {L"Dev", 1, 1, DeviationOf, {},
        L"The same as StdDev.",
        {L"Dev(x)", kDeviationArguments, kDeviationErrors}},
    {L"Corr", 1, 2, CorrelationOf, {},
        L"The correlation coefficient of two vectors, or the correlation matrix of the columns of one.",
        {L"Corr(x, y)",
            L"x: a column vector (with y: their correlation coefficient) or a matrix of 2 rows and 2 "
            L"columns or more (the correlation matrix of its columns, 0 off the diagonal for a "
            L"constant column)\n"
            L"y: with a column x, a column of its length; with a matrix x, the centres used in place "
            L"of the column means, one number for all columns or a column of one per column",
            L"33: two columns differ in length or one of them is constant; x is not a matrix of 2 rows "
            L"and 2 columns or more when not given with a column y; the centres are neither one number "
            L"nor a column of one per column of x"}},
    // frequency scales, cents and levels
    {L"Hz2Bark", 1, 1, Elementwise, {.unary = HzToBark},
        L"Frequencies in Hz to the Bark scale, element by element.",
        {L"Hz2Bark(f)",
            L"f[Hz]: any value; 13 atan(0.00076 f) + 3.5 atan((f / 7500)^2), 0 for 0 Hz and below",
            L"33: f has no elements"}},
    {L"Bark2Hz", 1, 1, Elementwise, {.unary = BarkToHz},
        L"Bark values to frequencies in Hz.",
        {L"Bark2Hz(z)",
            L"z[Bark]: any value; the inverse of Hz2Bark found by bisection between 0 and 25000 Hz "
            L"(within 0.00001 Bark or 24 halvings), 0 for 0",
            L"33: z has no elements"}},
    {L"Hz2Mel", 1, 1, Elementwise, {.unary = HzToMel},
        L"Frequencies in Hz to the mel scale.",
        {L"Hz2Mel(f)",
            L"f[Hz]: any value; 2595 log10(1 + f / 700), 0 for 0 Hz and below",
            L"33: f has no elements"}},
    {L"Mel2Hz", 1, 1, Elementwise, {.unary = MelToHz},
        L"Mel values to frequencies in Hz.",
        {L"Mel2Hz(m)",
            L"m[mel]: any value; 700 (10^(m / 2595) - 1), 0 for 0 and below",
            L"33: m has no elements"}},
    {L"Hz2ERB", 1, 1, Elementwise, {.unary = HzToErb},
        L"Frequencies in Hz to the ERB-rate scale.",
        {L"Hz2ERB(f)",
            L"f[Hz]: any value; 16.7 log10(1 + f / 165.4), 0 for 0 Hz and below",
            L"33: f has no elements"}},
    {L"ERB2Hz", 1, 1, Elementwise, {.unary = ErbToHz},
        L"ERB-rate values to frequencies in Hz.",
        {L"ERB2Hz(e)",
            L"e: ERB-rate values, any value; 165.4 (10^(e / 16.7) - 1), 0 for 0 and below",
            L"33: e has no elements"}},
    {L"Hz2Cent", 1, 3, Elementwise3, {.ternary = HzToCent, .second = 1, .third = 0},
        L"Frequencies to cents above a reference frequency (default 1 Hz).",
        {L"Hz2Cent(f, r, c)",
            L"f[Hz]: the frequencies, any value; 1200 log2(f / r) + c, and -1000000 where f or r is 0 "
            L"or below\n"
            L"r[Hz]=1: the reference frequency; used only when a single number\n"
            L"c[cent]=0: the offset added to the cents; used only when a single number",
            L"33: f has no elements"}},
    {L"Cent2Hz", 1, 3, Elementwise3, {.ternary = CentToHz, .second = 1, .third = 0},
        L"Cents above a reference frequency back to frequencies in Hz.",
        {L"Cent2Hz(x, r, c)", kCentToHzArguments, kCentToHzErrors}},
    {L"Cent", 1, 3, Elementwise3, {.ternary = CentToHz, .second = 1, .third = 0},
        L"The same as Cent2Hz.",
        {L"Cent(x, r, c)", kCentToHzArguments, kCentToHzErrors}},
    {L"Lin2Log", 1, 3, Elementwise3, {.ternary = LinToLog, .second = 1, .third = 20},
        L"Linear values to a logarithmic scale: c log10(x / r), by default 20 log10 (decibels).",
        {L"Lin2Log(x, r, c)",
            L"x: the linear values, any value; -1000000 where x, r or c is 0 or below\n"
            L"r=1: the reference, the value that gives 0; used only when a single number\n"
            L"c=20: the factor of the logarithm (20 for amplitude decibels, 10 for power); used only "
            L"when a single number",
            L"33: x has no elements"}},
    {L"Log2Lin", 1, 3, Elementwise3, {.ternary = LogToLin, .second = 1, .third = 20},
        L"Logarithmic values back to linear: r 10^(x / c), by default from decibels.",
        {L"Log2Lin(x, r, c)", kLogToLinArguments, kLogToLinErrors}},
    {L"dB", 1, 3, Elementwise3, {.ternary = LogToLin, .second = 1, .third = 20},
        L"The same as Log2Lin.",
        {L"dB(x, r, c)", kLogToLinArguments, kLogToLinErrors}},
    // elementary functions
    {L"Sin", 1, 1, Elementwise, {.unary = [](double e) { return std::sin(e); }},
        L"The sine, element by element (radians).",
        {L"Sin(x)", L"x[rad]: any value", L"33: x has no elements"}},
    {L"ASin", 1, 1, Elementwise, {.unary = [](double e) { return std::asin(e); }},
        L"The arc sine, element by element.",
        {L"ASin(x)", L"x: any value; the result in radians, NaN outside -1 to 1", L"33: x has no elements"}},
    {L"Cos", 1, 1, Elementwise, {.unary = [](double e) { return std::cos(e); }},
        L"The cosine, element by element (radians).",
        {L"Cos(x)", L"x[rad]: any value", L"33: x has no elements"}},
    {L"ACos", 1, 1, Elementwise, {.unary = [](double e) { return std::acos(e); }},
        L"The arc cosine, element by element.",
        {L"ACos(x)", L"x: any value; the result in radians, NaN outside -1 to 1", L"33: x has no elements"}},
    {L"Tan", 1, 1, Elementwise, {.unary = [](double e) { return std::tan(e); }},
        L"The tangent, element by element (radians).",
        {L"Tan(x)", L"x[rad]: any value", L"33: x has no elements"}},
    {L"ATan", 1, 2, ArcTangent, {},
        L"The arc tangent; with two arguments atan2 of the pair.",
        {L"ATan(y, x)",
            L"y: any value; alone, its arc tangent in radians element by element\n"
            L"x: a value of the shape of y; the result is the angle of each point (x, y) in radians, "
            L"-pi to pi",
            L"33: y has no elements, or x and y differ in shape"}},
    // The two-argument form (a base) is part of the function, so the row admits it.
    {L"Exp", 1, 2, Exponential, {},
        L"The exponential e^x, element by element.",
        {L"Exp(x, b)",
            L"x: the exponents, any value\n"
            L"b=e: the base: a single number, or any value when x is a single number, or a value of "
            L"the shape of x (element by element)",
            L"33: x or b has no elements; neither is a single number and their shapes differ"}},
    {L"Log", 1, 2, Logarithm, {.constant = 10},
        L"The logarithm to base 10, or to the base given as second argument.",
        {L"Log(x, b)",
            L"x: any value; elements below 2.2e-308 (zero and negative ones too) are taken as 2.2e-308\n"
            L"b=10: the base, a single number above 1",
            L"33: x has no elements; b is not a single number or not above 1"}},
    {L"Ln", 1, 1, Logarithm, {.constant = std::numbers::e},
        L"The natural logarithm, element by element.",
        {L"Ln(x)",
            L"x: any value; elements below 2.2e-308 (zero and negative ones too) are taken as 2.2e-308",
            L"33: x has no elements"}},
    {L"Ld", 1, 1, Logarithm, {.constant = 2},
        L"The logarithm to base 2, element by element.",
        {L"Ld(x)",
            L"x: any value; elements below 2.2e-308 (zero and negative ones too) are taken as 2.2e-308",
            L"33: x has no elements"}},
    {L"Sqrt", 1, 1, SquareRoot, {},
        L"The square root, element by element.",
        {L"Sqrt(x)", L"x: any value; negative elements give NaN", L"33: x has no elements"}},
    {L"CorrFun", 1, 4, CorrelationFunction, {},
        L"The auto- or cross-correlation function of vectors over a range of lags, with a normalisation.",
        {L"CorrFun(x, y, lags, norm)",
            L"x: a column vector of n values\n"
            L"y=x: a second column of n values, for the cross-correlation sum of x(i) y(i + k); may be "
            L"left out\n"
            L"lags[samples]=n / 2 rounded down: the number of lags k = 0, 1, ..., from 1 to n; the result is a "
            L"column of one value per lag\n"
            L"norm=0: the scaling of each sum {0: none; 1: divided by n; 2: divided by n - k}",
            L"33: x is not a column vector or y is a column of another length; lags or norm is not a "
            L"single number or out of its range; a fourth argument when y is left out"}},
    // vector building
    {L"Fill", 1, 3, FillRamp, {},
        L"A column of n values from a start value in equal steps.",
        {L"Fill(n, start, step)",
            L"n: the number of values, a single number (truncated) or a column vector (its row count)\n"
            L"start=0: the first value, a single number\n"
            L"step=0: the step from each value to the next: a single number, or a column of at least "
            L"n - 1 steps taken in turn",
            L"33: n is below 1 or neither a single number nor a column vector; start is not a single "
            L"number; step is neither a single number nor a column of at least n - 1 values"}},
    {L"VSubC", 3, 5, SelectRowsByCondition, {},
        L"The rows of a vector (or of a data matrix) whose values meet a comparison with one or two bounds.",
        {L"VSubC(x, code, a[, b][, data])",
            L"x: the values tested, a column vector\n"
            L"code: the comparison of each element of x with the bounds {0: x < a; 1: x > a; "
            L"2: a < x < b; 3: x < a or x > b; 4: x <= a; 5: x >= a; 6: a <= x <= b; "
            L"7: x <= a or x >= b}\n"
            L"a: the bound, a single number or a column of the length of x (compared row by row)\n"
            L"b: the upper bound, as a; only for codes 2, 3, 6 and 7 (for the others the argument "
            L"after a is data)\n"
            L"data=x: the value whose rows are taken, with as many rows as x",
            L"33: x is not a column vector; code is not a single number from 0 to 7; b is missing for "
            L"codes 2, 3, 6 and 7; a bound is neither a single number nor a column of the length of x; "
            L"data has another number of rows; no row meets the condition"}},
    {L"VSubN", 1, 3, SubRows, {},
        L"A run of rows of every column of a value, by start and count.",
        {L"VSubN(x, start, count)",
            L"x: any value\n"
            L"start=0: the first row taken, from 0\n"
            L"count=rows of x - start: the number of rows taken",
            L"33: x has no elements; start lies outside the rows of x; count is below 1 or runs past "
            L"the last row; count is 1 and x has more than one column"}},
    // matrices and constants
    {L"Abs", 1, 1, CopyAndApply, {.method = &qorNumber::Magnitude},
        L"The absolute value of a scalar, the length of a vector or the determinant of a square matrix.",
        {L"Abs(x)", kAbsArguments, kAbsErrors}},
    {L"Det", 1, 1, CopyAndApply, {.method = &qorNumber::Magnitude},
        L"The same as Abs.",
        {L"Det(x)", kAbsArguments, kAbsErrors}},
    {L"QDet", 1, 1, CopyAndApply, {.method = &qorNumber::ToDeterminant},
        L"The determinant of a square matrix from the product of its non-zero pivots.",
        {L"QDet(x)", L"x: a square matrix of 2 rows or more",
            L"33: x is not a square matrix of 2 rows or more, or its decomposition meets a zero pivot "
            L"(a singular matrix of 3 rows or more)"}},
    {L"Absv", 1, 1, Elementwise, {.unary = [](double e) { return std::fabs(e); }},
        L"The absolute value of every element.",
        {L"Absv(x)", L"x: any value", L"33: x has no elements"}},
    {L"Pi", 0, 0, Constant, {.constant = std::numbers::pi},
        L"The constant pi.",
        {L"Pi"}},
    {L"E", 0, 0, Constant, {.constant = std::numbers::e},
        L"The constant e.",
        {L"E"}},
    {L"True", 0, 0, Constant, {.constant = 1},
        L"The value 1.",
        {L"True"}},
    {L"False", 0, 0, Constant, {.constant = 0},
        L"The value 0.",
        {L"False"}},
    {L"Trn", 1, 1, CopyAndApply, {.method = &qorNumber::Transpose},
        L"The transpose of a matrix.",
        {L"Trn(x)",
            L"x: any value; a matrix of 2 rows and 2 columns or more is transposed, a single number or "
            L"a column vector comes back unchanged",
            L"33: x has no elements"}},
    {L"Mul", 2, 2, OuterProduct, {},
        L"The matrix product of two values.",
        {L"Mul(a, b)",
            L"a: a column vector (with a column b: the outer product, rows of a by rows of b), a single "
            L"number (b scaled by it) or a matrix of 2 columns or more (the matrix product a b)\n"
            L"b: a column vector, a single number (a scaled by it) or a value with as many rows as a "
            L"has columns",
            L"33: a or b has no elements; a is a column vector and b a matrix; the rows of b differ "
            L"from the columns of a"}},
    {L"Inv", 1, 1, CopyAndApply, {.method = &qorNumber::Invert},
        L"The inverse of a square matrix.",
        {L"Inv(x)", L"x: a single number (its reciprocal) or a square matrix of 2 rows or more",
            L"33: x is 0, a column vector or a matrix that is not square, or the matrix is singular"}},
    // random numbers and sampling
    {L"Rand", 0, 3, UniformRandom, {},
        L"Uniformly distributed pseudo-random numbers, as a scalar or a matrix of a given size.",
        {L"Rand(seed, rows, cols)",
            L"seed=0: above 0, the generator starts again from a state made of it; 0 or below, it goes "
            L"on; the values lie from -1 up to (not including) 1\n"
            L"rows=1: the number of rows of the result\n"
            L"cols=1: the number of columns of the result",
            L"33: rows or cols is below 1"}},
    {L"GRand", 0, 5, GaussianRandom, {},
        L"Normally distributed pseudo-random numbers with a mean and standard deviation.",
        {L"GRand(mean, dev, seed, rows, cols)",
            L"mean=0: the mean\n"
            L"dev=1: the standard deviation; 0 and below are taken as 1; each value is the mean plus "
            L"dev times half the sum of 12 uniform values from -1 to 1\n"
            L"seed=0: above 0, the generator starts again from a state made of it; 0 or below, it goes on\n"
            L"rows=1: the number of rows of the result\n"
            L"cols=1: the number of columns of the result",
            L"33: rows or cols is below 1"}},
    {L"Sample", 2, 2, SampleIndices, {},
        L"A random sample of indices drawn from a range.",
        {L"Sample(n, k)",
            L"n: the size of the range; indices from 0 to n - 1, n from 2 to 65536\n"
            L"k: the number of different indices drawn, from 1 to n - 1; the result is a column of them "
            L"in ascending order",
            L"33: n is below 2 or above 65536; k is below 1 or not below n; the generator reaches no "
            L"further index"}},
    {L"Shuffle", 1, any, ShuffleRows, {},
        L"The rows of a value exchanged in random pairs.",
        {L"Shuffle(x, pairs, distinct, seed)",
            L"x: a value of 2 rows or more whose rows are exchanged in random pairs\n"
            L"pairs=rows of x / 2 rounded down: the number of exchanges; below 1 gives the default\n"
            L"distinct=0: whether each row takes part in one exchange at most {0: no; other: yes}\n"
            L"seed=0: above 0, the generator starts again from a state made of it; 0 or below, it goes on",
            L"33: x has fewer than 2 rows; distinct exchanges are more than half the rows (or 32768); the "
            L"generator finds no further pair"}},
    // rounding
    {L"Int", 1, 2, Integer, {},
        L"Truncation toward zero; with a mode, rounding or the floor instead.",
        {L"Int(x, mode)",
            L"x: any value\n"
            L"mode=0: the rule, a single number truncated; the results of 0 and 1 are held within "
            L"-2147483648 to 2147483647 and NaN gives 0 {0: toward zero (as any other number); "
            L"1: to the nearest whole number, halves away from zero; 2: down (floor)}",
            L"33: x has no elements"}},
    {L"Floor", 1, 1, Elementwise, {.unary = FloorElement},
        L"The largest whole number not above each element.",
        {L"Floor(x)", L"x: any value", L"33: x has no elements"}},
    {L"Round", 1, 1, Elementwise, {.unary = RoundElement},
        L"Each element rounded to the nearest whole number.",
        {L"Round(x)",
            L"x: any value; halves round away from zero, results are held within -2147483648 to "
            L"2147483647 and NaN gives 0",
            L"33: x has no elements"}},
    {L"Sign", 1, 1, Elementwise, {.unary = SignElement},
        L"The sign of each element: 1 for 0 and above, -1 below.",
        {L"Sign(x)", L"x: any value; 1 for 0 and above, -1 below (and for NaN)", L"33: x has no elements"}},
    {L"SinX", 1, 1, Elementwise, {.unary = SinXElement},
        L"sin(x) / x, element by element, with 1 at 0.",
        {L"SinX(x)", kSinXArguments, kSinXErrors}},
    {L"SinC", 1, 1, Elementwise, {.unary = SinXElement},
        L"The same as SinX.",
        {L"SinC(x)", kSinXArguments, kSinXErrors}},
    // vectors and matrices from parts
    {L"VVGet", 1, 4, GetStrided, {},
        L"Elements of a column vector from a start index in steps, as a new column.",
        {L"VVGet(x, start, step, count)",
            L"x: a column vector\n"
            L"start=0: the index of the first element taken, from 0\n"
            L"step=1: the step between the indices taken; may be negative\n"
            L"count=rows of x: the number of elements taken",
            L"33: x is not a column vector; count is below 1; start or the last index "
            L"start + (count - 1) step lies outside x"}},
    {L"VVSet", 2, 5, SetStrided, {},
        L"A copy of a column vector with elements from a start index in steps replaced by those of another.",
        {L"VVSet(x, v, start, step, count)",
            L"x: a column vector; the result is a copy of it\n"
            L"v: the new elements: a column vector (one per index, its length the count) or a single "
            L"number (put at every index)\n"
            L"start=0: the index of the first element replaced, from 0\n"
            L"step=1: the step between the indices replaced; may be negative\n"
            L"count=rows of x: the number of elements replaced; used only with a single number v",
            L"33: x is not a column vector; v is neither a single number nor a column vector; count is "
            L"below 1; start or the last index start + (count - 1) step lies outside x"}},
    {L"VV", 2, any, JoinVectors, {},
        L"One column vector of all elements of its arguments in order.",
        {L"VV(a, b, ...)",
            L"a: a single number or a column vector\n"
            L"b: a single number or a column vector, appended after a\n"
            L"x...: further single numbers or column vectors, appended in order",
            L"33: an argument is neither a single number nor a column vector"}},
    {L"VVCat", 2, any, InterleaveVectors, {},
        L"The elements of column vectors of equal length interleaved into one column.",
        {L"VVCat(a, b, ...)",
            L"a: a column vector of m values\n"
            L"b: a column vector of m values\n"
            L"x...: further column vectors of m values; the result takes element 0 of every argument in "
            L"turn, then element 1, and so on",
            L"33: an argument is not a column vector or its length differs from that of a"}},
    {L"VMCol", 2, any, JoinColumns, {},
        L"A matrix of its arguments' columns side by side.",
        {L"VMCol(a, b, ...)",
            L"a: a value of 2 rows or more (a column vector or a matrix)\n"
            L"b: a value with the rows of a; its columns follow those of a\n"
            L"x...: further values with the rows of a, their columns following in order",
            L"33: an argument has fewer than 2 rows or another number of rows than a"}},
    {L"VMRow", 2, any, JoinRows, {},
        L"A matrix of its arguments' columns as rows.",
        {L"VMRow(a, b, ...)",
            L"a: a value of 2 rows or more (a column vector or a matrix); each of its columns becomes a "
            L"row of the result\n"
            L"b: a value with the rows of a; its columns give the rows that follow\n"
            L"x...: further values with the rows of a, their columns giving rows in order",
            L"33: an argument has fewer than 2 rows or another number of rows than a"}},
    // interpolation
    {L"Interp", 2, any, Interpolate, {},
        L"A curve resampled to a number of points, or a natural cubic spline through points evaluated at new abscissae.",
        {L"Interp(y, n, method, gap) or Interp(x, y, xi)",
            L"y: first form, the curve, a column vector of d values at the indices 0 to d - 1; second "
            L"form, the values at x, a column of the length of x\n"
            L"n: first form, the number of points of the result, 2 or more; the ends are kept and "
            L"point k lies at k (d - 1) / (n - 1)\n"
            L"method=0: first form, the interpolation {0: linear; 1: natural cubic spline, d of 3 or more}\n"
            L"gap: first form, linear only: a value that marks gaps; a point next to a gap takes the "
            L"value of its nearer neighbour, or the gap value when that neighbour is the gap\n"
            L"x: second form, the abscissae of the points, a column vector of 3 or more in ascending order\n"
            L"xi: second form, the abscissae at which the spline is evaluated, any value; the result has "
            L"its shape",
            L"33: first form, n is below 2, method is not 0 or 1, or a spline has fewer than 3 points; "
            L"second form, fewer than 3 arguments, x or y is not a column vector or their lengths "
            L"differ, fewer than 3 points, or xi has no elements"}},
    {L"Map2Map", 1, any, ResampleMap, {},
        L"The rows of a map stretched or shrunk to a common length.",
        {L"Map2Map(mode, M, L, t)",
            L"mode: must be 0\n"
            L"M: the map, c rows (one per time) by n columns, both 3 or more\n"
            L"L: a column of c lengths, each from 3 to n; the first L(i) values of row i are stretched "
            L"to n values by linear interpolation, the ends kept\n"
            L"t: a column of the c times, strictly ascending; when the steps between them differ, the "
            L"result has rows at equal steps of the smallest step from the first time to the last, "
            L"interpolated linearly between the stretched rows",
            L"33: fewer than 4 arguments or mode is not 0; M has fewer than 3 rows or columns; L or t "
            L"is not a column of c values; a length lies outside 3 to n; the times do not ascend"}},
    // complex numbers
    {L"CR2P", 1, 1, ComplexToPolar, {},
        L"Complex values from real and imaginary parts to modulus and phase.",
        {L"CR2P(z)",
            L"z: a complex value, an even number of rows holding (real, imaginary) pairs down each "
            L"column; each pair becomes (modulus, phase in radians), phase 0 for modulus 0",
            L"33: z has no elements or an odd number of rows"}},
    {L"CP2R", 1, 1, PolarToComplex, {},
        L"Complex values from modulus and phase to real and imaginary parts.",
        {L"CP2R(z)",
            L"z: an even number of rows holding (modulus, phase in radians) pairs down each column; "
            L"each pair becomes (real, imaginary)",
            L"33: z has no elements or an odd number of rows"}},
    {L"CR2Len", 1, 1, ComplexModulus, {},
        L"The magnitudes of complex values.",
        {L"CR2Len(z)",
            L"z: a complex value of (real, imaginary) pairs down each column; the result has one value "
            L"per pair, a column of one per column when z has 2 rows",
            L"33: z has no elements or an odd number of rows"}},
    {L"CR2Phi", 1, 1, ComplexPhase, {},
        L"The phases of complex values.",
        {L"CR2Phi(z)",
            L"z: a complex value of (real, imaginary) pairs down each column; the result has one phase "
            L"in radians (-pi to pi) per pair, a column of one per column when z has 2 rows",
            L"33: z has no elements or an odd number of rows"}},
    {L"CGet", 2, 2, ComplexPart, {},
        L"The real or imaginary parts of complex values.",
        {L"CGet(z, part)",
            L"z: a complex value of (real, imaginary) pairs down each column; the result has one value "
            L"per pair, a column of one per column when z has 2 rows\n"
            L"part: the part taken, a single number truncated {0: real; 1: imaginary}",
            L"33: z has no elements or an odd number of rows; part is not a single number 0 or 1"}},
    {L"CSet", 2, 2, ComplexFromParts, {},
        L"Complex values made of a real and an imaginary part.",
        {L"CSet(re, im)",
            L"re: the real parts, any value\n"
            L"im: the imaginary parts, of the shape of re; the result has twice the rows, (re, im) "
            L"pairs down each column",
            L"33: re has no elements or im has another shape"}},
    {L"CDot", 1, 2, ComplexDot, {},
        L"The complex dot product of two complex column vectors (of one with itself when alone).",
        {L"CDot(z, w)",
            L"z: a complex column, one column of (real, imaginary) pairs\n"
            L"w=z: a complex column of the shape of z; the result is the (real, imaginary) pair of the "
            L"sum of z(k) w(k), without conjugation",
            L"33: z has an odd number of rows or more than one column; w has another shape"}},
    {L"Conj", 1, 1, ComplexConjugate, {},
        L"The complex conjugate.",
        {L"Conj(z)", L"z: a complex value of (real, imaginary) pairs down each column",
            L"33: z has no elements or an odd number of rows"}},
    {L"CTrn", 1, 1, ComplexTranspose, {},
        L"The complex transpose of a complex matrix.",
        {L"CTrn(z)",
            L"z: a complex matrix of 2 complex rows (4 rows) or more and 2 columns or more; the "
            L"elements change places without conjugation",
            L"33: z has an odd number of rows, fewer than 4 rows or fewer than 2 columns"}},
    {L"CMul", 2, 2, ComplexMultiply, {},
        L"Complex values multiplied element by element, or scaled by a real or complex number.",
        {L"CMul(a, b)",
            L"a: a single real number, a single complex number (2 rows) or a complex value\n"
            L"b: as a; a real or complex single number scales every complex element of the other, "
            L"and two complex values of one shape are multiplied element by element",
            L"33: a or b has an odd number of rows (or no elements) and is not a real single number "
            L"beside a complex value; two complex values of more than one element differ in shape"}},
    {L"CMulV", 2, 2, ComplexMatrixMultiply, {},
        L"The product of complex vectors and matrices: the outer product of two columns, or a matrix product.",
        {L"CMulV(a, b)",
            L"a: a complex column of m elements (2 or more) or a complex matrix\n"
            L"b: a complex column or matrix; two columns of m elements give the m by m outer product, "
            L"a column a and a matrix b of m complex rows the column of a(k) b(k, j) summed over k, a "
            L"matrix a and a column b of as many elements as a has columns the product a b, and two "
            L"matrices the product a b when a has as many columns as b has complex rows and as many "
            L"complex rows as b has columns",
            L"33: a or b is not complex or is a single complex number; the shapes fit none of the "
            L"forms above"}},
    {L"CDiv", 1, 2, ComplexDivide, {},
        L"The reciprocal of complex values, or their quotient by one complex number.",
        {L"CDiv(z, w)",
            L"z: a complex value of (real, imaginary) pairs down each column; alone, the reciprocal "
            L"of each element (0 for 0)\n"
            L"w: a single complex number (2 rows) or a complex value of the shape of z; the quotient "
            L"z / w element by element, 0 where w is 0",
            L"33: z has no elements or an odd number of rows; w is neither a single complex number "
            L"nor a complex value of the shape of z"}},
    // windows and transforms
    {L"Window", 2, 4, NumberedWindow, {},
        L"An analysis window chosen by number, made at a length or applied to data.",
        {L"Window(type, x, norm, param)",
            L"type: the window, a single number truncated; numbers outside 0 to 9 give the rectangle "
            L"{0: rectangle; 1: Hanning; 2: Hamming; 3: Blackman; 4: Kaiser; 5: Bartlett; 6: tapered "
            L"rectangle; 7: Nuttall; 8: flat top; 9: Gaussian}\n"
            L"x: a single number, the length of the window made (truncated, 3 or more), or a value of 3 "
            L"rows or more whose every column is multiplied by the window of its length\n"
            L"norm=0: the scaling of the window {0: none; other: multiplied by its noise-gain correction "
            L"factor, the root of the energy of a fixed pseudo-random sequence over that of the "
            L"windowed sequence}\n"
            L"param: Blackman, the alpha magnitude (above 0 up to 0.25, else 0.16); Kaiser, beta "
            L"(above 0, else 8); Gaussian, the width (above 0 and below 20, else 3); not used by the "
            L"other windows",
            L"33: type is not a single number; x is a single number below 3 or a value of fewer than 3 "
            L"rows"}},
    {L"WHanning", 1, 3, NamedWindow, {.constant = WINDOW_HANNING},
        L"A Hanning window of a length, or the data windowed by it.",
        {L"WHanning(x, norm)", kWindowArguments, kWindowErrors}},
    {L"WHamming", 1, 3, NamedWindow, {.constant = WINDOW_HAMMING},
        L"A Hamming window of a length, or the data windowed by it.",
        {L"WHamming(x, norm)", kWindowArguments, kWindowErrors}},
    {L"WBartlett", 1, 3, NamedWindow, {.constant = WINDOW_BARTLETT},
        L"A Bartlett (triangular) window of a length, or the data windowed by it.",
        {L"WBartlett(x, norm)", kWindowArguments, kWindowErrors}},
    {L"WTapRect", 1, 3, NamedWindow, {.constant = WINDOW_TAPRECTANGLE},
        L"A tapered rectangular window of a length, or the data windowed by it.",
        {L"WTapRect(x, norm)", kWindowArguments, kWindowErrors}},
    {L"WNutTall", 1, 3, NamedWindow, {.constant = WINDOW_NUTTALL},
        L"A Nuttall window of a length, or the data windowed by it.",
        {L"WNutTall(x, norm)", kWindowArguments, kWindowErrors}},
    {L"WFlatTop", 1, 3, NamedWindow, {.constant = WINDOW_FLATTOP},
        L"A flat-top window of a length, or the data windowed by it.",
        {L"WFlatTop(x, norm)", kWindowArguments, kWindowErrors}},
    {L"WBlackman", 1, 3, NamedWindow, {.constant = WINDOW_BLACKMAN},
        L"A Blackman window of a length, or the data windowed by it.",
        {L"WBlackman(x, norm, alpha)",
            L"x: a single number, the length of the window made (truncated, 3 or more), or a value of 3 "
            L"rows or more whose every column is multiplied by the window of its length\n"
            L"norm=0: the scaling of the window {0: none; other: multiplied by its noise-gain correction "
            L"factor, the root of the energy of a fixed pseudo-random sequence over that of the "
            L"windowed sequence}\n"
            L"alpha=0.16: the alpha magnitude, above 0 up to 0.25; other values give 0.16",
            L"33: x is a single number below 3 or a value of fewer than 3 rows"}},
    {L"WKaiser", 1, 3, NamedWindow, {.constant = WINDOW_KAISER},
        L"A Kaiser window of a length, or the data windowed by it.",
        {L"WKaiser(x, normalise, beta)",
            L"x: a length in samples (above 2), or data of at least 3 rows whose every column is windowed\n"
            L"normalise=0: not 0 to multiply the window by its noise-gain correction factor\n"
            L"beta=8: the Kaiser shape parameter; values not above 0 give 8",
            L"33: a length not above 2 or too large, or data of fewer than 3 rows"}},
    {L"WGauss", 1, 3, NamedWindow, {.constant = WINDOW_GAUSSIAN},
        L"A Gaussian window of a length, or the data windowed by it.",
        {L"WGauss(x, normalise, width)",
            L"x: a length in samples (above 2), or data of at least 3 rows whose every column is windowed\n"
            L"normalise=0: not 0 to multiply the window by its noise-gain correction factor\n"
            L"width=3: the Gaussian width factor, above 0 and below 20; other values give 3",
            L"33: a length not above 2 or too large, or data of fewer than 3 rows"}},
    {L"WConvert", 1, 3, ConvertWindow, {},
        L"A window renormalised (to unit sum, energy or peak).",
        {L"WConvert(w, mode, sections)",
            L"w: the window, a column vector of at least 2 rows\n"
            L"mode: the renormalisation {0: scaled to a sum of 2; 1: scaled to a sum of 2, then each section "
            L"divided by its sum of squares; 2: each section divided by the root of its sum of squares}\n"
            L"sections: the number of interleaved sections (value k belongs to section k mod sections), "
            L"1 up to the length of w; needed by modes 1 and 2",
            L"33: w is not a column of at least 2 rows, mode is missing or unknown, or sections is missing "
            L"or out of range for modes 1 and 2"}},
    {L"NPow2", 1, 1, PowerOfTwoAbove, {},
        L"The next power of two not below a number.",
        {L"NPow2(x)",
            L"x: a number (truncated), or a value of at least 2 rows whose row count is used; "
            L"the result is 0 when the number is below 1",
            nullptr}},
    {L"FFT", 1, any, SpectrumOf, {},
        L"The spectrum of a real signal by the fast Fourier transform, in one of several forms (complex, magnitude, power, dB).",
        {L"FFT(x, [n, type, delay, wrap, ref])",
            L"x: the signal, columns are channels (at least 2 rows); given alone as a number, the result is "
            L"the even transform length of at least 8 taken for it; given alone as a signal, the result is the "
            L"complex spectrum of the next power of two\n"
            L"n[samples]=rows of x: the even transform length, at least 8; values below the rows of x give the "
            L"rows of x\n"
            L"type=0: the form of the result; unknown values give 0 {0: complex, re and im pairs of the bins "
            L"0 to n/2; 1: magnitude and phase pairs; 2: magnitude; 3: power; 4: level in dB}\n"
            L"delay[samples]=0: for type 1, a delay taken off the phase\n"
            L"wrap=0: for type 1, 1 to give the phase between -pi and pi instead of 0 and 2 pi\n"
            L"ref=1: for type 4, the reference magnitude of 0 dB (at least 1)",
            L"33: x has fewer than 2 rows, n is odd or below 8, or no transform of that length can be made"}},
    {L"IFFT", 1, any, SignalOfSpectrum, {},
        L"The real signal of a spectrum by the inverse fast Fourier transform.",
        {L"IFFT(s, [polar, delay, halfmod])",
            L"s: the spectrum as re and im pairs of the bins 0 to n/2 (n + 2 rows, at least 10), columns "
            L"are channels; the result has n rows\n"
            L"polar=0: 1 when s holds magnitude and phase pairs\n"
            L"delay[samples]=0: for polar spectra, a delay added back to the phase\n"
            L"halfmod=0: for polar spectra, not 0 to take the phase modulo pi instead of 2 pi",
            L"33: s has fewer than 10 rows or no transform of its length can be made"}},
    {L"DFT", 1, 2, DiscreteFourier, {},
        L"The real or complex discrete Fourier transform of any even length, forward or inverse.",
        {L"DFT(x, mode)",
            L"x: a column vector of an even number of rows, at least 4\n"
            L"mode=0: the transform {0: forward real, re and im pairs of the bins 0 to r/2 (r + 2 rows); "
            L"1: forward complex of re and im pairs; 2: inverse real of a spectrum of re and im pairs "
            L"(r - 2 samples); 3: inverse complex of re and im pairs, scaled by 2/r}",
            L"33: x is not a column vector of an even number of at least 4 rows, mode is unknown, or no "
            L"transform of that length can be made"}},
    {L"Cepstrum", 1, 3, CepstrumOf, {},
        L"The real cepstrum of a signal, or its spectrum smoothed by cepstral liftering.",
        {L"Cepstrum(s, [[skip,] keep])",
            L"s: a real spectrum, a column of 2^k + 1 bins; alone, the result is the first half of its "
            L"cepstrum (inverse transform divided by the length)\n"
            L"skip=0: the number of low cepstral coefficients set to 0 (given only with keep)\n"
            L"keep: the number of cepstral coefficients kept after skip, at least 2; the result is the "
            L"liftered spectrum of the bins of s",
            L"33: s is not a column of 2^k + 1 rows, keep is below 2, skip is negative, or skip + keep "
            L"exceeds the bins of s less 1"}},
    {L"LPC", 1, any, LpcBuiltin, {},
        L"An autocorrelation linear-prediction model of a frame: model spectrum, predictor polynomial, reflection coefficients and more.",
        {L"LPC(x, [order, emphasis, kind, nfft])",
            L"x: the frame, a column vector; it is Hamming-windowed before the analysis\n"
            L"order=20: the prediction order, 2 up to half the frame length\n"
            L"emphasis=0: the pre-emphasis factor, clipped to 0 to 1; 0 for none\n"
            L"kind=0: what is returned; unknown values give 0 {0: the model magnitude spectrum; "
            L"1: the error power then the predictor polynomial; 2: the error power then the reflection "
            L"coefficients; 3: the error power then the area ratios; 4: the error power then the radius "
            L"ratios}\n"
            L"nfft[samples]=frame length: for kind 0, the transform length, raised to a power of two of at "
            L"least order + 1",
            L"33: x is not a column vector, order is out of range, or nfft is too large"}},
    {L"DCT", 1, 3, CosineTransform, {},
        L"The discrete cosine transform, or its inverse.",
        {L"DCT(x, n, inverse)",
            L"x: a column vector of at least 2 rows\n"
            L"n=rows of x: forward, the number of coefficients returned (when 1 up to the rows of x); "
            L"inverse, only the first n coefficients are used when n is smaller, and the result has the "
            L"larger of n and the rows of x\n"
            L"inverse=0: not 0 for the inverse transform",
            L"33: x is not a column vector of at least 2 rows, or no transform of that length can be made"}},
    // histograms
    {L"Hist", 2, 4, Histogram, {},
        L"A histogram: the count of elements in each of a list of ranges.",
        {L"Hist(x, ranges) or Hist(x, lower, upper) or Hist(x, low, high, count)",
            L"x: the values counted (all elements)\n"
            L"ranges: a two-column matrix of lower and upper bounds, or a column of bounds where each "
            L"neighbouring pair is a range; or, with two more arguments, a column of lower bounds and a "
            L"column of as many upper bounds, or a low bound, a high bound and a number of equal bins\n"
            L"upper: see ranges\n"
            L"count: see ranges",
            L"33: the ranges are malformed, empty, or a range whose lower bound is not below its upper bound"}},
    {L"HistLin", 4, 4, LinearHistogram, {},
        L"A histogram over equal bins of a width between a low and a high bound.",
        {L"HistLin(x, low, high, width)",
            L"x: the values counted, a column vector\n"
            L"low: the lower bound of the first bin\n"
            L"high: the upper bound; the number of bins is (high - low) / width, truncated\n"
            L"width: the bin width, above 0; the result has the counts in column 0 and the bin centres in "
            L"column 1",
            L"33: x is not a column vector, low is not below high, width is not above 0, or there would be "
            L"fewer than 2 bins or too many"}},
    {L"HistMap", 1, any, HistogramMap, {},
        L"A two-dimensional histogram: the counts of pairs of successive values of x, or of pairs x, y, on a grid of bins.",
        {L"HistMap(x, offset, width, count [, y, yoffset, ywidth, ycount])",
            L"x: a column vector; with 4 arguments the map counts pairs of successive values of x\n"
            L"offset=0: the lower bound of the first bin of x\n"
            L"width: the bin width of x, above 0\n"
            L"count: the number of bins of x, 2 to 4096; the map has one column per bin of x\n"
            L"y: a column vector as long as x; with 8 arguments the map counts the pairs x(k), y(k)\n"
            L"yoffset=0: the lower bound of the first bin of y\n"
            L"ywidth: the bin width of y, above 0\n"
            L"ycount=count: the number of bins of y, 2 to 4096; the map has one row per bin of y",
            L"33: not 4 or 8 arguments, x or y is not a column vector, y differs in length, a width is not "
            L"above 0, or a count is out of range"}},
    // selection and sorting
    {L"Select", 4, 4, SelectByThreshold, {},
        L"Element by element, the high value where a threshold is below x and the low value elsewhere.",
        {L"Select(x, threshold, low, high)",
            L"x: a column vector\n"
            L"threshold: a number, or a column as long as x\n"
            L"low: the value where x is not above the threshold; a number or a column as long as x\n"
            L"high: the value where x is above the threshold; a number or a column as long as x",
            L"33: x is not a column vector, or another argument is neither a number nor a column as long as x"}},
    {L"Sort", 2, 3, SortValues, {},
        L"The rows (or columns) of a value sorted ascending or descending by a key column (or row).",
        {L"Sort(mode, x, key)",
            L"mode: the order, a whole number {0: rows ascending by the key column; 1: rows descending by the "
            L"key column; 2: columns ascending by the key row; 3: columns descending by the key row}\n"
            L"x: the values, at least 2 rows; a column vector in mode 0 or 1 is sorted as a whole\n"
            L"key=0: the index of the key column (modes 0 and 1) or key row (modes 2 and 3)",
            L"33: mode is not 0 to 3, x has fewer than 2 rows, or key is not a number in range"}},
    {L"Median", 1, 2, QuantileOrConcentration, {},
        L"The median, or another quantile, of a column vector.",
        {L"Median(x, q)",
            L"x: a column vector; NaNs count as the largest values\n"
            L"q=0.5: the fraction of the quantile, above 0 and below 1; or a column of fractions 0 to 1, "
            L"which gives a column of quantiles",
            L"33: x is not a column vector, or a fraction is out of range"}},
    {L"XCut", 3, 4, QuantileOrConcentration, {},
        L"How many of the largest elements of a vector hold a fraction of its total mass, with statistics of them.",
        {L"XCut(x, f, mode, offset)",
            L"x: a column vector of masses; the largest are collected first until they hold f of the total\n"
            L"f: the fraction of the total mass, above 0 and below 1\n"
            L"mode: what is returned {0: the number of elements collected; 1: that number divided by the "
            L"length of x; 2: a column of 10: count, fraction, index and value of the largest, mean index, "
            L"spread and mass of the collected elements, mean index, spread and mass of all}\n"
            L"offset=0: added to every index, at least 0",
            L"33: x is not a column vector, f is out of range, mode is above 2, or offset is negative"}},
    // peaks and zero crossings
    {L"IPeak", 1, any, IndexedPeaks, {},
        L"The indices or refined positions of the local maxima of a vector.",
        {L"IPeak(y, [max, first, last, w, threshold, x, mode])",
            L"y: the signal, a column vector\n"
            L"max=1: the largest number of peaks, searched from the start; values not above 0 give 1\n"
            L"first=0: the first index searched; values out of range give 0\n"
            L"last=rows of y less 1: the last index searched; values out of range give the last row\n"
            L"w=1: a peak falls strictly for w - 1 samples on each side; out-of-range values give 1\n"
            L"threshold: the least peak value, a number or a column as long as y\n"
            L"x: positions, a column as long as y; given, the result is the parabola-refined positions "
            L"instead of the indices\n"
            L"mode=0: with x, 1 to give max rows (unused ones 0) {0: one row per peak; 1: max rows}",
            L"33: y is not a column vector, threshold or x does not match y, mode is not 0 or 1, or no peak "
            L"is found (without x, or with mode 0)"}},
    {L"KPeak", 2, any, PickPeaks, {},
        L"Peak pickers for signals and rate measures over an event list.",
        {L"KPeak(mode, y, [limits, w, p, offset, scale, marks]) or KPeak(mode, events, window, hop, bin, fraction)",
            L"mode: the method {10: peaks of a shape, falling for w samples and rising p above both sides; "
            L"11: peaks between a rise and a fall at least 2 w samples apart; 12: peaks by prominence, the "
            L"largest first; 20: events per second in each window; 21: 1 / mean event value in each window; "
            L"22: count / sum of the event values of the most frequent value bin and its neighbours; "
            L"23: the same over the most frequent bins holding fraction of the events}\n"
            L"y: modes 10 to 12, the signal, a column of at least 4 w + 3 rows; modes 20 to 23, a three-column "
            L"event list of more than 3 rows, times in column 0 and values in column 2 (the last row is "
            L"not read)\n"
            L"limits: modes 10 to 12, a threshold, or a column: threshold, merge (above 0 on), least distance, "
            L"least difference, cap on (above 0), cap; modes 20 to 23, the window length, above 0\n"
            L"w=2: modes 10 to 12, the half width in samples, at least 1; modes 20 to 23, the hop, above 0 and "
            L"not above the window\n"
            L"p=6: modes 10 to 12, the least rise or prominence, above 0; modes 22 and 23, the value bin width, "
            L"above 0\n"
            L"offset=0: modes 10 to 12, added to each scaled position; modes 20 to 23, for mode 23 the "
            L"fraction, at least 0.1\n"
            L"scale=6: modes 10 to 12, the factor of each peak position\n"
            L"marks: modes 10 to 12, a column as long as y that takes each peak's level at its index\n"
            L"x...: further values are not read",
            L"33: mode is unknown, the signal or event list is too short or malformed, a limit is out of range, "
            L"fewer than 2 peaks are found, or the windows do not fit the events"}},
    {L"QInterp", 3, 4, InterpolateMaxima, {},
        L"The position and value of an extremum refined by a parabola through three points.",
        {L"QInterp(x, y, k, step)",
            L"x: the positions, a column as long as y, or a number: the factor of the index\n"
            L"y: the signal, a column vector\n"
            L"k: the index of a maximum, or a column of indices; the result has one column per index, "
            L"the refined position in row 0 and the level in row 1\n"
            L"step[samples]=1: the distance of the outer points of the parabola, above 0 and below half the "
            L"length of y",
            L"33: y is not a column vector, x does not match y, step is out of range, or an index is outside y"}},
    {L"ZCross", 1, 4, ZeroCrossings, {},
        L"The number of zero crossings of a signal, their rate, or the frequency or period they give.",
        {L"ZCross(x, kind, rate, h)",
            L"x: the signal, a column vector\n"
            L"kind=0: what is returned {0: the number of crossings; 1: crossings per second; 2: half the rate, "
            L"a frequency; 3: the period, 2 / rate}\n"
            L"rate[Hz]=1: the sampling rate, above 0\n"
            L"h=0: the hysteresis; a crossing passes the whole band from -h to h, at least 0",
            L"33: x is not a column vector, rate is not above 0, or h is negative"}},
    {L"Dist", 1, 2, DistanceOf, {},
        L"Absolute differences of values, or Euclidean distances between rows, columns or vectors.",
        {L"Dist(x, y)",
            L"x: a column vector (alone: the matrix of absolute differences of its elements), or a matrix "
            L"(alone: the matrix of distances between its rows)\n"
            L"y: a number: with a number x, the absolute difference; with a column x, the absolute "
            L"differences of its elements to y; with a matrix x, 0 for the distances between rows, else "
            L"between columns; or a column: as long as a column x, their distance, or as long as a row of "
            L"a matrix x, the distance of each row to it",
            L"33: the shapes of x and y do not fit one of these forms"}},
    {L"Init", 1, 3, InitMatrix, {},
        L"An n by c matrix filled with one value (default 0).",
        {L"Init(n, c, value)",
            L"n: the number of rows, at least 1\n"
            L"c=1: the number of columns, at least 1\n"
            L"value=0: the value of every element",
            L"33: n or c is not a number of at least 1"}},
    // filters and resampling
    {L"FIR1", 3, any, FirFilterBuiltin, {},
        L"A windowed-sinc band-pass FIR filter designed and applied, or FIR filtering with a state kept by the script.",
        {L"FIR1(low, high, taps [, x]) or FIR1(h, state, x [, factor])",
            L"low: design form, the lower band edge as a fraction of the rate (0 for a low-pass); state form, "
            L"h, the taps as a column vector\n"
            L"high: design form, the upper band edge as a fraction of the rate (0.5 for a high-pass); state "
            L"form, state, a column as long as h holding the last inputs, stored back after the call\n"
            L"taps: design form, the number of taps (Hamming-windowed), raised to at least 5 and to the next odd "
            L"number; state form, x, "
            L"the samples, one column\n"
            L"x: design form, the signal filtered, columns filtered one after another with one running state; "
            L"without it the result is the taps; state form, factor, the decimation (every factor-th output "
            L"when at least 2)\n"
            L"x...: further values are not read",
            L"33: low is not below high, x has fewer than 2 rows, state does not match h, or the samples are "
            L"not one column"}},
    {L"IIR1", 2, any, IirFilterBuiltin, {},
        L"A recursive (IIR) filter designed and applied, or IIR filtering with a state kept by the script.",
        {L"IIR1(low, high, [order, ripple, attenuation, stop, class, x]) or IIR1(c, state, x [, factor])",
            L"low: design form, the lower band edge as a fraction of the rate (0 for a low-pass); state form, "
            L"c, two columns: numerator b then denominator a, at least 2 rows\n"
            L"high: design form, the upper band edge as a fraction of the rate, up to 0.5 (0.5 for a "
            L"high-pass); state form, state, two columns as long as c of past inputs and outputs, stored "
            L"back after the call\n"
            L"order=5: design form, the prototype order; state form, x, the samples, one column\n"
            L"ripple[dB]=0.5: design form, the pass-band ripple (Chebyshev and elliptic); state form, factor, "
            L"the decimation (every factor-th output when at least 2)\n"
            L"attenuation[dB]=40: the elliptic stop-band attenuation; a negative value -f gives the stop-band "
            L"edge f\n"
            L"stop=0: not 0 for a band-stop instead of a band-pass\n"
            L"class=3: the design {1: Butterworth; 2: Chebyshev; 3: elliptic}\n"
            L"x: the signal filtered, columns one after another with one running state; without it the "
            L"result is the coefficients, numerator in column 0 and denominator in column 1",
            L"33: the filter cannot be designed (edges, order, ripple, class or stop band out of range), x has "
            L"fewer than 2 rows, state does not match c, a(0) is 0, or the samples are not one column"}},
    {L"Resample", 2, any, ResampleBuiltin, {},
        L"A signal resampled by windowed-sinc interpolation at a fractional step.",
        {L"Resample(x, step, half)",
            L"x: the signal, columns are channels; the result has rows of x / step rows, truncated\n"
            L"step[samples]: the distance of output samples in input samples, above 0\n"
            L"half[samples]=8: the half width of the interpolating sinc, at least 8\n"
            L"x...: further values are not read",
            L"33: step is not above 0, x has no more than 2 half rows, or the result length is 0 or too large"}},
    {L"HTH", 1, 2, HearingThresholdOf, {},
        L"The threshold of hearing in quiet in dB at the given frequencies.",
        {L"HTH(f, mode)",
            L"f[Hz]: the frequencies, any shape\n"
            L"mode=0: what is returned for each frequency {0: the threshold in quiet in dB; 1: the threshold "
            L"as an amplitude factor; 2: the A-weighting attenuation in dB (80 where the gain is 0); 3: the "
            L"A-weighting gain; 4: the C-weighting attenuation in dB; 5: the C-weighting gain}",
            L"33: mode is not 0 to 5"}},
    {L"ASeg1", 4, any, SegmentTrack, {},
        L"The segments of a parameter track that rise above thresholds.",
        {L"ASeg1(x, mode, min, smooth, t1, t2)",
            L"x: the track, a column vector\n"
            L"mode: the kind of segments {0: around the maxima above t1, largest first; columns of start, "
            L"rise, fall and end index, rise and fall where the track comes within t2 of the maximum; 1: runs "
            L"of at least min values above t1, widened to the values at or below t2; columns of start and end}\n"
            L"min[samples]: the least segment length, 2 up to a quarter of the track\n"
            L"smooth[samples]: the half width of a moving-average smoothing, 0 for none\n"
            L"t1: the upper threshold\n"
            L"t2: mode 0, the distance below the maximum, above 0; mode 1, the lower threshold, not above t1",
            L"33: fewer than 6 arguments, x is not a column vector, min or smooth is out of range, a threshold "
            L"does not fit the mode, mode is unknown, or no segment is found"}},
    // polynomials and linear equations
    {L"RPoly", 2, 2, EvaluatePolynomial, {},
        L"A polynomial evaluated at the given values.",
        {L"RPoly(c, x)",
            L"c: the coefficients, one column, c(0) the constant term then rising powers\n"
            L"x: the values, any shape; the result has the shape of x",
            L"33: c is not one column or x is empty"}},
    {L"RPolyReg", 2, 3, PolynomialRegression, {},
        L"The least-squares polynomial fit of a degree to points.",
        {L"RPolyReg(x, y, degree)",
            L"x: the abscissae, a column as long as y; or a matrix of at least 2 columns for a linear fit "
            L"in several variables (result: the constant term, then one coefficient per column)\n"
            L"y: the ordinates, a column vector\n"
            L"degree=1: the degree of the polynomial, 1 up to the number of points less 1; the result is "
            L"the coefficients from the constant term up",
            L"33: y is not a column, x differs in length, the degree is out of range, there are too few "
            L"points for the columns of x, or the normal equations are singular"}},
    {L"RLEQS", 2, any, SolveRealSystem, {},
        L"The solution of a real system of linear equations.",
        {L"RLEQS(A, B, mode)",
            L"A: the matrix of the system, at least 2 x 2, one row per equation and one column per unknown\n"
            L"B: the right-hand sides, as many rows as A, one column per system\n"
            L"mode=0: the method; a least-squares result keeps the rows of B, the solution in its first rows "
            L"{0: exact solution of a square system, least squares otherwise; 1: least squares}\n"
            L"x...: further values are not read",
            L"33: A is smaller than 2 x 2, B differs in rows, a value is not finite, mode is not 0 or 1, "
            L"there are fewer equations than unknowns, or the system is singular"}},
    {L"CLEQS", 2, any, SolveComplexSystem, {},
        L"The solution of a complex system of linear equations.",
        {L"CLEQS(A, B, mode)",
            L"A: the complex matrix of the system, re and im pairs down each column (2 m rows for m "
            L"equations, more than 2), one column per unknown (at least 2)\n"
            L"B: the complex right-hand sides, as many rows as A, one column per system\n"
            L"mode=0: the method; a least-squares result keeps the rows of B, the solution in its first rows "
            L"{0: exact solution of a square system, least squares otherwise; 1: least squares}\n"
            L"x...: further values are not read",
            L"33: A has an odd number of rows, too few rows or columns, B differs in rows, a value is not "
            L"finite, mode is not 0 or 1, there are fewer equations than unknowns, or the system is "
            L"singular"}},
    // smoothing, differences, integration
    {L"Smooth", 1, any, SmoothValues, {},
        L"A curve smoothed by a moving window of a shape and width.",
        {L"Smooth(y, [mode, w, hop])",
            L"y: the values, at least 2 rows; columns are smoothed one by one (mode 3: as a surface)\n"
            L"mode=0: the window {0: moving average; 1: weights 1 / (distance + 1); 2: moving maximum; "
            L"3: two-dimensional average over a square of cells, weights 1 / (8 distance)}\n"
            L"w[samples]=1: the half width of the window, 1 up to half the rows of y\n"
            L"hop[samples]=1: modes 0 to 2, the distance of the window centres, 1 up to half the rows; "
            L"the result has rows of y / hop rows\n"
            L"x...: further values are not read",
            L"33: y has fewer than 2 rows, or mode, w or hop is out of range"}},
    {L"YDiff", 1, any, Differences, {},
        L"Differences (the numeric derivative) of a curve.",
        {L"YDiff(y, [x]) or YDiff(f, y)",
            L"y: the curve, a column vector; the result has one value fewer: y(k+1) - y(k)\n"
            L"x: a column as long as y, giving (y(k+1) - y(k)) / (x(k+1) - x(k)) (0 where x does not rise); "
            L"or a number above 0 that divides the differences; or, when the first argument is a number f, "
            L"the curve, giving y(k+1) - f y(k)\n"
            L"x...: further values are not read",
            L"33: the curve is not a column vector, x differs in length, or the second argument is neither "
            L"a number nor a column"}},
    {L"YInt", 1, any, RunningIntegral, {},
        L"The running integral of a curve.",
        {L"YInt(y, [w, start])",
            L"y: the curve, a column vector; the result is the running sum of y(k) w(k)\n"
            L"w=1: the weight of every value, a number; or a column as long as y of weights; or a column of "
            L"one more row, edges whose differences are the weights\n"
            L"start: with a column w, the start value put before the sums (the result has one row more)\n"
            L"x...: further values are not read",
            L"33: y is not a column vector, or w is neither a number nor a column of a fitting length"}},
    // order analysis
    {L"Ticks2F1", 3, 5, TicksToRotation, {},
        L"Rotation frequencies from a tacho pulse signal.",
        {L"Ticks2F1(x, fs, pulses, [block, hop])",
            L"x: the tacho signal, a column vector; pulses are rising edges through its upper quarter after "
            L"it was below its lower quarter\n"
            L"fs[Hz]: the sampling rate, above 0\n"
            L"pulses: the pulses per revolution, above 0\n"
            L"block[samples]: given, one rotation frequency per block of this length (above 4, not above the "
            L"length of x); without it, one for the whole signal; 0 where fewer than 2 pulses are found\n"
            L"hop[samples]=block: the distance of the blocks, 1 up to block",
            L"33: x is not a column vector, fs or pulses is not above 0, or block or hop is out of range"}},
    {L"ASp2OSp", 3, 6, AmplitudeToOrderSpectrum, {},
        L"An order spectrum (levels over multiples of the rotation frequency) from an amplitude spectrum.",
        {L"ASp2OSp(a, df, f1, [step, orders, fill])",
            L"a: the amplitude spectrum, a column vector of bins from 0 Hz\n"
            L"df[Hz]: the bin width, above 0\n"
            L"f1[Hz]: the rotation frequency, above 0\n"
            L"step=0.1: the order step of the result; for steps above one bin each value is the maximum over "
            L"the step\n"
            L"orders=500: the number of values of the result, above 1\n"
            L"fill=0: the value of orders beyond the spectrum",
            L"33: a is not a column vector, df or f1 is not above 0, or orders is not above 1 or too large"}},
    {L"Sig2OSp", 3, 6, SignalToOrderSpectrum, {},
        L"An order spectrum from a signal and its rotation frequency.",
        {L"Sig2OSp(x, fs, f1, [step, orders, fill])",
            L"x: the signal, a column vector; its magnitude spectrum is taken over the next power of two\n"
            L"fs[Hz]: the sampling rate, above 0\n"
            L"f1[Hz]: the rotation frequency, above 0 and below fs / 4\n"
            L"step=0.1: the order step of the result, above 0; for steps above one bin each value is the "
            L"maximum over the step\n"
            L"orders=500: the number of values of the result, above 1\n"
            L"fill=0: the value of orders beyond the spectrum",
            L"33: x is not a column vector or too long, fs or f1 is out of range, step is not above 0, or "
            L"orders is not above 1 or too large"}},
    {L"OTrack1", 4, 6, OrderTrack, {},
        L"The levels of given orders picked from a spectrum.",
        {L"OTrack1(a, df, f1, orders, [width, floor])",
            L"a: the spectrum, a column vector of bins from 0 Hz\n"
            L"df[Hz]: the bin width, above 0\n"
            L"f1[Hz]: the rotation frequency, above 0\n"
            L"orders: the orders picked, a number or a column; each gives the parabola-refined maximum of "
            L"a over its band\n"
            L"width=0.1: the width of the band of each order, in orders\n"
            L"floor=0: the least value returned; also the value of an order beyond the spectrum",
            L"33: a is not a column vector, df or f1 is not above 0, or orders is neither a number nor a "
            L"column"}},
    // clustering, mixtures, decomposition
    {L"ModClust", 1, any, ModelBasedClustering, {},
        L"A Ward hierarchy over feature vectors, cut into clusters.",
        {L"ModClust(X, T, S, [mode, kmin, kmax, penalty]) or ModClust(T, k) or ModClust(L, c [, data])",
            L"X: the feature vectors, one per row, at least 2 rows and 2 columns; the result is the row of S "
            L"with the best score\n"
            L"T: takes the merge table of the Ward hierarchy (merged item, kept item, distance per row)\n"
            L"S: takes one row per cluster count: count, log-likelihood and penalised score\n"
            L"mode=0: the distance of the vectors; unknown values give 0 {0: squared Euclidean; 1: kernel "
            L"product; 2: log of the kernel product}\n"
            L"kmin=2: the least cluster count, at least 2\n"
            L"kmax=rows of X: the largest cluster count; out of range gives the rows of X\n"
            L"penalty=1: the factor of the penalty on the number of parameters, 0 to 100; else 1\n"
            L"x...: with fewer than 4 arguments, the call of HAClust with a merge table or a label column",
            L"33: X is too small, kmin exceeds the rows of X, a model cannot be fitted, or the cut or "
            L"extraction fails"}},
    {L"HAClust", 1, any, HierarchicalClustering, {},
        L"Agglomerative hierarchical clustering of a distance matrix with one of seven linkage rules.",
        {L"HAClust(D, rule) or HAClust(T, k) or HAClust(L, c [, data])",
            L"D: a square distance matrix (its part above the diagonal is used); the result is the merge "
            L"table, one row per merge: merged item, kept item, distance (two items give the one row as the "
            L"column 1, 0, distance); or T, a merge table of 3 columns or that column, cut into k clusters "
            L"(the result is a label 0 to k - 1 per item); or L, a column of labels\n"
            L"rule: with T, k, the number of clusters, 2 up to the items; with L, c, the cluster whose members "
            L"are returned (labels renumbered 0 to K - 1 in order of value); with D, the linkage {0: single; "
            L"1: complete; 2: weighted average; 3: average; 4: median; 5: centroid; 6: Ward}\n"
            L"data: with L, rows as many as L whose rows of cluster c are returned instead of the indices\n"
            L"x...: further values are not read",
            L"33: a distance is not finite, rule or k or c is out of range, the table or labels are "
            L"malformed, data differs in rows, or the table has exactly 3 rows"}},
    {L"EM", 10, 10, MixtureTraining, {},
        L"A mixture of Gaussians trained on feature vectors by expectation maximisation.",
        {L"EM(X, M, labels, V, W, R, floor, iterations, threshold, hint)",
            L"X: the feature vectors, one per row, at least 2 rows and 2 columns\n"
            L"M: takes the means, one row per component\n"
            L"labels: a column as long as X of the starting component of each vector (0 up; negative for "
            L"none); every component needs a vector\n"
            L"V: takes the diagonal variances, one row per component\n"
            L"W: takes the component weights\n"
            L"R: takes the responsibilities when it is not a number\n"
            L"floor=0: the variance floor\n"
            L"iterations=0: the most iterations; 0 runs until the log-likelihood settles\n"
            L"threshold=0: the change of the log-likelihood that ends the training; a log-likelihood below "
            L"the previous one ends it too, with success, after a message box that shows the two\n"
            L"hint=0: kept in the summary; the result is a column of 10: rows, columns, components, "
            L"iterations, log-likelihood, -1, iterations, threshold, hint, 0",
            L"33: X is too small, labels are malformed or leave a component empty, an argument is not finite, "
            L"or a step of the training fails"}},
    {L"Density", 7, 9, MixtureDensity, {},
        L"The log-likelihood of feature vectors under a mixture of Gaussians.",
        {L"Density(X, M, V, W, hint, average, each, [low, high])",
            L"X: the feature vectors, one per row, at least 2 rows and 2 columns\n"
            L"M: the means, one row per component (at least 2), as many columns as X\n"
            L"V: the diagonal variances, the shape of M\n"
            L"W: the component weights, one column\n"
            L"hint: read but without effect\n"
            L"average: 1 to divide the total by the number of vectors\n"
            L"each: not 0 to return the log-likelihood of each vector instead of the total\n"
            L"low: with high, the lower quantile fraction (0 up) of the values kept\n"
            L"high: the upper quantile fraction (up to 1, above low); only values strictly between the two "
            L"quantiles are kept",
            L"33: the shapes do not match, a variance is not positive, a weight is negative, or a "
            L"log-likelihood is not finite"}},
    {L"SVD", 1, any, SingularValueBuiltin, {},
        L"The singular value decomposition of a matrix and the analyses built on it (scores, Gram matrix).",
        {L"SVD(mode, A, [centre, U, s, V])",
            L"mode: the analysis {0: A centred; 1: the Gram matrix A'A; 2: the scores U s, with U, s and V "
            L"given back in arguments 4 to 6; 3: A projected onto the singular vectors W of A'A, with s and "
            L"W given back in arguments 4 and 5; 4: a square A decomposed, s and V given back in arguments "
            L"3 and 4, result 0}\n"
            L"A: the matrix, at least 2 x 2 (mode 4: square)\n"
            L"centre=0: modes 0 to 3, the centring of A first {0: none; 1: the overall mean removed; 2: each "
            L"column's mean removed; 3: each column centred and scaled to unit length; 4: double centring}\n"
            L"U: takes a result as listed under mode\n"
            L"s: takes a result as listed under mode\n"
            L"V: takes a result as listed under mode",
            L"33: fewer than 2 arguments, mode is not 0 to 4, A is too small or not square in mode 4, centre "
            L"is out of range, or the decomposition fails"}},
    // pitch and formants
    {L"FORMANTS", 0, any, FormantsBuiltin, {},
        L"Formant tracks linked from candidate frequencies per frame (such as the resonances of each frame's LPC roots).",
        {L"FORMANTS(C, B, valid, offset, min)",
            L"C[Hz]: the candidate frequencies, one row per frame (at least 5) and one column per slot (at "
            L"least 2), rising along each row up to the first value not above 0; the result has one row "
            L"per frame and one column per numbered track, 0 where a track is absent\n"
            L"B: a number, or a matrix of the shape of C; only its shape is checked\n"
            L"valid: a number, or a column with one value per frame; frames whose value is not above 0 take "
            L"no part\n"
            L"offset[Hz]: added twice to the sum of two frequencies in the nearness test of the linking, "
            L"at least 1\n"
            L"min[frames]: the least track length, 3 up to the frames; shorter tracks are dropped\n"
            L"x...: further values are not read",
            L"33: fewer than 5 arguments, C is too small, B or valid does not match, offset or min is out "
            L"of range, the candidates of a frame do not rise, or no track is found"}},
    {L"F0AC", 2, any, PitchByAutocorrelation, {},
        L"The fundamental frequency track of a signal by autocorrelation and a best path over the frames.",
        {L"F0AC(x, fs, [step, fmin, fmax, periods, slots, silence, voicing, octave, jump, vuv])",
            L"x: the signal, a column vector; the result has the frequency of each frame\n"
            L"fs[Hz]: the sampling rate, above 0\n"
            L"step[s]=window / 4: the frame step, at most half the window of periods / fmin\n"
            L"fmin[Hz]=75: the lowest frequency\n"
            L"fmax[Hz]=400: the highest frequency, above fmin and up to fs / 4\n"
            L"periods=3: the window length in periods of fmin, 1 to 1000\n"
            L"slots=15: the candidates per frame, up to 10000 (at least fmax / fmin)\n"
            L"silence=0.05: the silence threshold relative to the signal peak\n"
            L"voicing=0.4: the voicing threshold\n"
            L"octave=0.01: the octave cost of a candidate\n"
            L"jump=0.4: the octave-jump cost of the path\n"
            L"vuv=0.2: the cost of a change between voiced and unvoiced",
            L"33: x is not a column vector, fs is not above 0, the frequencies, periods or slots are out of "
            L"range, the signal is shorter than two windows or silent, or there is no frame"}},
    {L"FOTDP", 3, any, MultiTrackPathSearch, {},
        L"Per-frame frequency candidates assigned to numbered tracks (such as formants) by a trained model and a best path.",
        {L"FOTDP(mode, ...): FOTDP(1, labels, model, fhist, a, jhist, b), FOTDP(2, labels, stats), "
         L"FOTDP(3, C, grid, hist), FOTDP(11, C, valid, model, fhist, jhist [, diag]), "
         L"FOTDP(12, C, valid, stats [, diag])",
            L"mode: the task {1: accumulate a histogram model from labelled tracks, or finalise it; 2: accumulate "
            L"Gaussian track statistics, or finalise them; 3: accumulate a joint histogram of candidates; "
            L"11: decode with a histogram model; 12: decode with Gaussian statistics}\n"
            L"labels: modes 1 and 2, the labelled track frequencies, one row per frame (at least 3) and one "
            L"column per track (1 to 16), 0 where absent; or the number of tracks, to finalise; modes 3, 11 "
            L"and 12, C, the candidate frequencies, one row per frame (modes 11 and 12: at least 5), values "
            L"not above 0 unused; decoding gives one row per frame and one column per track, 0 where absent\n"
            L"model: mode 1, the model table, updated (rows: the larger of 2^K and 2 K + 5; columns: 2^K + 5); "
            L"mode 2, stats, one row per track and 10 columns (lower bound, upper bound, largest jump, then "
            L"the sums), updated; mode 3, grid, one row per dimension (at least 3): lowest, highest, bins; "
            L"modes 11 and 12, valid, a column with a value per frame, frames not above 0 skipped\n"
            L"fhist: mode 1, the frequency histogram (more than 2 rows, one column per track), updated; mode 3, "
            L"the joint histogram, a column of the product of (bins + 1) cells, updated; mode 11, the model "
            L"table; mode 12, stats, one row per track (3 to 16), 10 columns\n"
            L"a[Hz]: mode 1, the bin width of the frequency histogram, above 0; mode 11, the frequency "
            L"histogram; mode 12, diag, a matrix as many rows as C that takes up to 6 diagnostic columns\n"
            L"jhist: mode 1, the histogram of relative jumps (at least 3 rows, one column per track), updated; "
            L"mode 11, the jump histogram\n"
            L"b: mode 1, the bin width of the jump histogram, above 0; mode 11, diag, as in mode 12\n"
            L"x...: further values are not read",
            L"33: mode is unknown, too few arguments, a track count, table or histogram has the wrong shape, a "
            L"bin width is not above 0, or a finalised model has no frames"}},
    // polygon graphs
    {L"PGINIT", 1, any, PolygonInit, {},
        L"A polygon listing made from a closed list of points.",
        {L"PGINIT(P, [expected, tolerance])",
            L"P: a closed point list or a listing, two columns x and y; it is split into simple polygons at "
            L"self-crossings; the result is their listing (per polygon 8 header rows, then the vertices)\n"
            L"expected=0: when 1 or more, the number of polygons that must result\n"
            L"tolerance=0: above 0, the tolerance of a Douglas-Peucker simplification first\n"
            L"x...: further values are not read",
            L"33: no polygon results, or not the expected number"}},
    {L"PGGET", 1, any, PolygonGet, {},
        L"One polygon read from a polygon listing.",
        {L"PGGET(P, [i, mode])",
            L"P: a listing or a closed point list, two columns; alone, the result is the number of polygons\n"
            L"i: the index of the polygon, from 0\n"
            L"mode=0: the rows returned {0: header and vertices; 1: the vertices; 2: the 8 header rows}\n"
            L"x...: further values are not read",
            L"33: i is not a number or out of range, or mode is not 0 to 2"}},
    {L"PGITEST", 2, any, PolygonTest, {},
        L"Tests points, segments and polygons against a polygon (inside, outside, crossing).",
        {L"PGITEST(P, i, x, y) or PGITEST(P, i, P2, i2) or PGITEST(P, i, x1, y1, x2, y2)",
            L"P: a listing or a closed point list, two columns\n"
            L"i: the index of the polygon tested against, from 0\n"
            L"x: a number or column of x of points (the result is 1 inside, 0 outside, per point); or P2, a "
            L"second listing; or x1, the first end of a segment\n"
            L"y: a number or column of y of points; or i2, the index of the polygon of P2 (result: 0 apart; "
            L"1 P2's polygon inside; 2 boundaries cross; 3 inside P2's polygon); or y1\n"
            L"x2: the segment's second end (result: 0 outside; 1 left end inside; 2 crosses an edge)\n"
            L"y2: the segment's second end",
            L"33: not 4 or 6 arguments, an index is out of range, a polygon is not valid, or the segment is "
            L"degenerate"}},
    {L"PGILINE", 2, any, PolygonLine, {},
        L"The points where a segment crosses a polygon.",
        {L"PGILINE(P, i, x1, y1, x2, y2)",
            L"P: a listing or a closed point list, two columns\n"
            L"i: the index of the polygon, from 0\n"
            L"x1: the first end of the segment; the result has one row per end and crossing, sorted along "
            L"the segment: x, y, and 1 where the stretch to the next point lies inside\n"
            L"y1: the first end of the segment\n"
            L"x2: the second end of the segment\n"
            L"y2: the second end of the segment",
            L"33: the index is out of range, a coordinate is missing or not a number, the polygon is not "
            L"valid, or the segment is degenerate"}},
    {L"PGXGRID", 2, any, PolygonGrid, {},
        L"A polygon measured against a rectangular grid.",
        {L"PGXGRID(P, i, gx, gy)",
            L"P: a listing or a closed point list, two columns\n"
            L"i: the index of the polygon, from 0\n"
            L"gx: the grid's x values, a column; the result has a summary row, then one row per grid column "
            L"inside: column, first grid row, count of grid rows, lowest y, highest y, length, index length\n"
            L"gy: the grid's y values, a column",
            L"33: not 4 arguments, gx or gy is not a column, the index is out of range, no grid column lies "
            L"inside, or a vertical line cuts the polygon more than twice"}},
    {L"PGSplit", 2, any, PolygonSplit, {},
        L"A polygon cut in two along a segment.",
        {L"PGSplit(P, i, x1, y1, x2, y2)",
            L"P: a listing or a closed point list, two columns\n"
            L"i: the index of the polygon, from 0; the result is the listing of the two pieces\n"
            L"x1: the first end of the segment\n"
            L"y1: the first end of the segment\n"
            L"x2: the second end of the segment\n"
            L"y2: the second end of the segment",
            L"33: the index is out of range, a coordinate is missing, the polygon is not valid, the segment "
            L"is degenerate, or it does not cross exactly two edges"}},
    {L"PGTRANS", 2, any, PolygonTransform, {},
        L"A polygon moved, scaled and rotated.",
        {L"PGTRANS(P, i, [dx, dy, sx, sy, angle])",
            L"P: a listing or a closed point list, two columns\n"
            L"i: the index of the polygon, from 0; the result is the listing of the new polygon\n"
            L"dx=0: the move in x\n"
            L"dy=0: the move in y\n"
            L"sx=1: the scale in x about the centroid, above 0\n"
            L"sy=1: the scale in y about the centroid, above 0\n"
            L"angle=0: the rotation in degrees about the centroid, in coordinates normalised by the scaled "
            L"bounding box",
            L"33: fewer than 3 arguments, the index is out of range, a scale is not above 0, or the new "
            L"polygon is not valid"}},
    {L"PGHULL", 2, any, PolygonHull, {},
        L"The outline of two overlapping polygons.",
        {L"PGHULL(P, i, P2, i2)",
            L"P: a listing or a closed point list, two columns\n"
            L"i: the index of the first polygon, from 0\n"
            L"P2: a second listing or point list\n"
            L"i2: the index of the second polygon; the result is the listing of the outline of both",
            L"33: not 4 arguments, an index is out of range, a polygon is not valid, or the polygons do not "
            L"overlap"}},
    {L"HCOMB", 1, any, HarmonicComb, {},
        L"The fundamental of a magnitude spectrum and the peaks of its harmonics, as a table or a mask.",
        {L"HCOMB(comb, marks, y, low, high, [divisor, step, offset, search, share, width, mark])",
            L"comb=0: not 0 to find the fundamental by a harmonic comb over low to high (the smallest local "
            L"maximum of the mean squared comb values), else as the strongest peak between low and high\n"
            L"marks=0: not 0 to return a mask as long as y with 1 at the harmonic peaks (all 0 when none); "
            L"else a table: row 0 the fundamental estimate, then per harmonic its position, level and number\n"
            L"y: the magnitude spectrum, a column vector\n"
            L"low[bins]=0: the lowest bin searched\n"
            L"high[bins]=0: the highest bin searched\n"
            L"divisor=1: the divisor of the peak position that gives the fundamental, at least 1\n"
            L"step=1: the step of the harmonic numbers searched, at least 1\n"
            L"offset=0: added to every harmonic number; negative values give 1\n"
            L"search[bins]=4: the half width searched around each expected harmonic, at least 3\n"
            L"share=0: above 0, the least share of the peak's energy (three bins) in the energy around it; "
            L"1 or more accepts no peak\n"
            L"width[bins]=4: the half width of the energy test, at least 2\n"
            L"mark[bins]=1: the half width marked around each peak in the mask; 0 marks the peak's slopes",
            L"33: y is not a column vector, an argument is out of range, or no fundamental is found and no "
            L"mask is asked for"}},
    {L"OPTMM", 1, any, ChannelCorrelationSum, {},
        L"The sum of the centred correlations of signal columns with as many coefficient columns.",
        {L"OPTMM(mode, x, h)",
            L"mode: must be 0\n"
            L"x: the signals, at least 2 rows and an odd number of columns, at least 3\n"
            L"h: the coefficients, an odd number of rows (at least 3), as many columns as x; the result is "
            L"the sum over the columns of each column of x correlated with its column of h, centred",
            L"33: not 3 arguments, mode is not 0, or the shapes do not fit"}},
    {L"CVPhase", 12, 12, ConvertPhaseRun, {},
        L"A run of phase values converted between two linear phase references.",
        {L"CVPhase(p, a, b, c, d, e, f, n, g, h, l, m)",
            L"p[rad]: the phase values, a column vector\n"
            L"a: the source reference {1: linear; 2: none}\n"
            L"b: the source phase step, in units of 2 pi m / l, at least 0\n"
            L"c: the first index of p used, also the start of the source reference, at least 0\n"
            L"d: the target reference {1: linear; 2: none}\n"
            L"e: the target phase step, in units of 2 pi m / l, at least 0\n"
            L"f: the start of the target reference, at least 0, with f + n within p\n"
            L"n: the number of values converted, above 0, with c + n within p\n"
            L"g: not 0 to mirror the phase (2 pi less it)\n"
            L"h: above 0; checked only\n"
            L"l: the transform length, above 15\n"
            L"m: the bin, 1 up to l",
            L"33: p is not a column vector, or a value is missing or out of range"}},
    // clipping
    {L"limit", 3, 3, Limit, {},
        L"Each element clipped to a low and a high bound.",
        {L"limit(x, low, high)",
            L"x: the values, any shape\n"
            L"low: the low bound, a number\n"
            L"high: the high bound, a number; applied after low, so with low above high every element "
            L"becomes high",
            L"33: low or high is not a number"}},
    {L"limitlow", 2, 2, LimitLow, {},
        L"Each element raised to at least a low bound.",
        {L"limitlow(x, low)",
            L"x: the values, any shape\n"
            L"low: the low bound, a number",
            L"33: low is not a number"}},
    {L"limithigh", 2, 2, LimitHigh, {},
        L"Each element lowered to at most a high bound.",
        {L"limithigh(x, high)",
            L"x: the values, any shape\n"
            L"high: the high bound, a number",
            L"33: high is not a number"}},
    {L"MAPMIND", 3, any, AlignOrGather, {},
        L"The path of least distance between two sequences of rows (dynamic time warping), or the rows a path selects.",
        {L"MAPMIND(mode, X, Y)",
            L"mode: the task {0: the warping path of least summed squared distance from the first rows to the "
            L"last rows, two columns of row indices of X and Y; 1: the rows of Y at the indices in X}\n"
            L"X: mode 0, a sequence of rows (more than 2); mode 1, a column of row indices of Y\n"
            L"Y: mode 0, a sequence of rows (more than 2) with as many columns as X; mode 1, the rows\n"
            L"x...: further values are not read",
            L"33: mode is not 0 or 1, a sequence is too short or the columns differ, the path is too large, "
            L"or an index is outside Y"}},
    // signal statistics and the synthesiser
    {L"SIGSTAT", 1, any, SignalStatistics, {},
        L"Statistics of a signal at a quantisation: levels, digital silence and the histogram of code magnitudes.",
        {L"SIGSTAT(mode, x, bits, [difference])",
            L"mode: what is returned {0: a column of 10: count, mean, RMS, lowest, highest, smallest code, "
            L"largest code, number of zero codes, longest run of zero codes, its start; 1: the histogram of "
            L"code magnitudes, from 0}\n"
            L"x: the signal, a column of more than 15 values, full scale 1; codes are trunc(x 2^(bits-1))\n"
            L"bits: the word length, 4 to 32\n"
            L"difference=0: not 0 to take the differences of neighbouring codes instead of the codes\n"
            L"x...: further values are not read",
            L"33: fewer than 3 arguments, mode is not 0 or 1, x is too short, bits is out of range, a code "
            L"does not fit 64 bits, or the histogram would exceed 2^24 + 1 rows"}},
    {L"susySet", 1, any, SusyConfigure, {},
        L"Sets the synthesiser's settings kept for scripts (rate, base frequency, amplitude, duration, length).",
        {L"susySet(fs, [f0, a0, t, l, channels, seed])",
            L"fs[Hz]: the sampling rate; only values above 0 change a setting\n"
            L"f0[Hz]: the base frequency\n"
            L"a0: the amplitude\n"
            L"t[s]: the duration\n"
            L"l[samples]: the length\n"
            L"channels: the number of random channels, made anew when above 0\n"
            L"seed: with channels, a new seed when not 0; the channels are reseeded in any case and the "
            L"result is their number",
            nullptr}},
    {L"susyReset", 0, 0, SusyConfigure, {},
        L"Restarts the synthesiser's random-number channels from their seed; gives the channel count.",
        {L"susyReset()",
            nullptr,
            nullptr}},
    {L"susyFS", 0, 1, SusySampleRate, {},
        L"The sampling rate kept in the synthesiser's settings, or sets it.",
        {L"susyFS([fs])",
            L"fs[Hz]: the new sampling rate, when a number above 0; the result is the setting (initially 48000)",
            nullptr}},
    {L"susyF0", 0, 1, SusyBaseFrequency, {},
        L"The base frequency kept in the synthesiser's settings, or sets it.",
        {L"susyF0([f0])",
            L"f0[Hz]: the new base frequency, when a number above 0; the result is the setting (initially 440)",
            nullptr}},
    {L"susyA0", 0, 1, SusyAmplitude, {},
        L"The amplitude kept in the synthesiser's settings, or sets it.",
        {L"susyA0([a0])",
            L"a0: the new amplitude, when a number above 0; the result is the setting (initially 1)",
            nullptr}},
    {L"susyT", 0, 1, SusyDuration, {},
        L"The duration kept in the synthesiser's settings, or sets it.",
        {L"susyT([t])",
            L"t[s]: the new duration, when a number above 0; the result is the setting (initially 1)",
            nullptr}},
    {L"susyL", 0, 1, SusyLength, {},
        L"The length kept in the synthesiser's settings, or sets it.",
        {L"susyL([l])",
            L"l[samples]: the new length, when a number of at least 1; the result is the setting (initially 2400)",
            nullptr}},
    {L"susyRNG", 0, 2, SusyRandomChannels, {},
        L"The synthesiser's random-number channels: makes and seeds n of them; gives their count.",
        {L"susyRNG([n, seed])",
            L"n: when above 0, the number of random channels, made anew and reseeded; the result is the "
            L"number of channels\n"
            L"seed: with n, a new seed when not 0",
            nullptr}},
    {L"susyEnv", 1, any, SusyEnvelopeBuiltin, {},
        L"An envelope matrix (piecewise curve of shaped segments) made or evaluated at positions.",
        {L"susyEnv(E) or susyEnv(mode, points, [from, to, default]) or susyEnv(E, x)",
            L"E: alone, an envelope matrix to check (result 1 when valid, else 0); with x, the envelope "
            L"evaluated at every element of x; or mode, to make an envelope {0: shaped segments; 1: blended "
            L"parabolas through at least 3 points}\n"
            L"points: the points, one per row: position, value, [position kind, [shape]]; kind 1: a fraction "
            L"of to - from, kind 2: a fraction 0 to 1 (negative values count from the end), else a position "
            L"from from; the shape of the segment that starts there (mode 0) {0: constant; 1: step at the "
            L"middle; 2: linear; 3: raised cosine; 4: exponential; 5: exponential, mirrored; 6: sine; "
            L"7: cosine}\n"
            L"from=0: the position of the envelope's start\n"
            L"to=1: the position of the envelope's end, above from\n"
            L"default=0: the value outside the envelope\n"
            L"x...: further values are not read",
            L"33: an envelope matrix is not valid (5 columns, segment bounds rising within 0 to 1, known "
            L"shapes), the points are too few or do not rise within the span, or to is not above from"}},
    {L"susyNoise", 1, any, SusyNoiseBuiltin, {},
        L"Noise samples from a random channel of the synthesiser, with an optional envelope.",
        {L"susyNoise(type, [smoothing, clip]) or susyNoise(S) or susyNoise(S, n, [a, envelope]) "
         L"or susyNoise(S, a, [envelope])",
            L"type: a column of type, smoothing and clip; or S, a state of 6 values (alone, S gives its "
            L"position in samples); or, making a state, the noise {0: uniform from -1 to 1; 1: half the sum "
            L"of 12 uniform values, near Gaussian}\n"
            L"smoothing=0: making a state, the factor of the previous sample, 0 up to below 1; with S, n, the "
            L"number of samples made, 0 resets S and gives it a new channel; or a column a of amplitude "
            L"factors, whose length is the count\n"
            L"clip=0: making a state, above 0 the magnitude samples are clipped to; with S and n, a, the "
            L"amplitude factor, a number or a column of n values\n"
            L"envelope: an envelope matrix over the position in samples; S is stored back after each call",
            L"33: type is not 0 or 1, a count is negative, a factor has the wrong length, or the envelope is "
            L"not valid"}},
    {L"susySTone", 1, any, SusySineTone, {},
        L"A simple tone with onset and offset: its state made, or its next samples.",
        {L"susySTone(p) or susySTone(S) or susySTone(S, n, f, [a, time, curve]) or susySTone(S, f, [a, time, curve])",
            L"p: the parameters, a column of up to 16: frequency in cycles per sample, amplitude, phase, "
            L"FM kind, FM depth, FM smoothing, AM kind, AM depth, AM smoothing, onset kind, start level, "
            L"attack start, attack end, release start, release end, end level; the result is the state S, "
            L"a column of 23; alone, S gives its time in samples; kinds of FM and AM: 0 none, 1 added, "
            L"2 relative random modulation; onset kinds 0 to 4 (0 none, 1 and 3 linear attack, 2 and 4 "
            L"exponential attack, 3 and 4 exponential release); smoothing 0 up to below 1\n"
            L"n[samples]: the number of samples made, with at least 3 arguments; below 1 resets S (with at "
            L"least 3 arguments); or a column f, whose length is the count and which gives the frequency "
            L"factors\n"
            L"f=1: the frequency factor, a number or a column of one value per sample\n"
            L"a=1: the amplitude factor, a number or a column of one value per sample\n"
            L"time: an envelope matrix over the time in samples, used when valid\n"
            L"curve: an envelope matrix over the frequency, used when valid; S is stored back after each call",
            L"33: the parameters are out of range, a factor has the wrong length, or a count is given with "
            L"fewer than 3 arguments or is too large"}},
    {L"susyCTone", 1, any, SusyComplexTone, {},
        L"A complex tone of partials: its state made, or its next samples.",
        {L"susyCTone(P, [mode]) or susyCTone(D) or susyCTone(D, n, F, [A, time, curve]) "
         L"or susyCTone(D, F, [A, time, curve])",
            L"P: the parameters of the partials, one column per partial (at least 2 rows, rows as for "
            L"susySTone); the result is the state D (23 columns, a row per partial); alone, D gives its time "
            L"in samples\n"
            L"mode=0: with D, n, the number of samples made (at least 3 arguments), below 1 resets D; or F as "
            L"a value of the count's length; with P, the normalisation of the sum {0: none; 1: divided by the "
            L"number of partials; 2: divided by the sum of the amplitudes}\n"
            L"F: the frequency factors: a number, a value per partial, a value per sample, or a matrix of "
            L"samples by partials\n"
            L"A=1: the amplitude factors, shaped as F\n"
            L"time: an envelope matrix over the time in samples, used when valid\n"
            L"curve: an envelope matrix over the frequency, used when valid; D is stored back after each call",
            L"33: P has fewer than 2 rows, mode is not 0 to 2, the parameters are out of range, a factor has "
            L"the wrong shape, or a count is given with fewer than 3 arguments"}},
    {L"susyETone", 1, any, SusyEnvelopeTone, {},
        L"A tone whose frequency and level follow envelopes: its state made, or its next samples.",
        {L"susyETone(mode, W, [phase]) or susyETone(D) or susyETone(D, n, [k, a, time]) or susyETone(D, k, [a, time])",
            L"mode: D, a state (an envelope matrix with its state in the last row; alone, D gives its time in "
            L"samples); or, making a state, the waveform's period {0: the envelope W spans 2 pi and k is a "
            L"frequency in cycles per sample; 1: W keeps its span and k is the number of periods per span}\n"
            L"W: with mode, the waveform, an envelope matrix; with D, n, the number of samples made, or "
            L"anything else resets D; or k as a column of the count's length\n"
            L"phase=0: with mode, the start phase; with D, k=1: the frequency factor, a number or a column "
            L"of one value per sample\n"
            L"a=1: the amplitude factor, a number or a column of one value per sample\n"
            L"time: an envelope matrix over the time in samples, used when valid; D is stored back after each "
            L"call",
            L"33: mode is not 0 or 1, W is not a valid envelope, phase is not a number, a factor has the "
            L"wrong length, or the count is too large"}},
    {L"susyRTone", 1, any, SusyVoiceTone, {},
        L"A tone of several voices started and stopped at random: its state made, or its next samples.",
        {L"susyRTone(P) or susyRTone(V, 0, [indices, amplitude]) or susyRTone(V, n, [gain, envelope]) "
         L"or susyRTone(V, g, [envelope])",
            L"P: the voices, one column each of 3 d + 2 rows: duration in samples (0 endless), phase kind "
            L"(0 zero; 1 k pi/2; 2 k pi; 3 random), d partial frequencies in cycles per sample (above 0 and "
            L"below 0.5; the first other value ends the list), d amplitudes, d decay times in samples; "
            L"the result is the state V (4 d + 5 rows per voice); or V\n"
            L"n: with V, a number below 1 to stop all voices, or with indices to start or stop them; a number "
            L"of at least 1 to make that many samples; or a column g of gains, whose length is the count\n"
            L"indices: with a number below 1, the column of voices (from 0) to start or stop; else the gain, a "
            L"number or a column of one value per sample\n"
            L"amplitude=0: with indices, the amplitude of the started voices, a number or a value per "
            L"index; 0 stops them; else an envelope matrix over each voice's time, used when given; V is "
            L"stored back after each call",
            L"33: P or V is malformed, a voice has no partial, indices is not one column, amplitude does not "
            L"match, a gain has the wrong length, or the envelope is not valid"}},
    {L"susyMix", 1, any, SusyMixBuiltin, {},
        L"Samples of several sources mixed with gains.",
        {L"susyMix(s1, [g1, s2, g2, ...])",
            L"s1: the first source, one column; the result is as long as the longest argument\n"
            L"g1=1: the gain of s1, a number or a column of gains per sample; with a column, only the "
            L"samples both have are mixed; a number source with a column gain adds the gains scaled\n"
            L"x...: further pairs of source and gain",
            L"33: an argument is not a single column"}},
    {L"susyFilter", 1, any, SusyFilterBuiltin, {},
        L"Samples run through a cascade of first- and second-order filter sections with a kept state.",
        {L"susyFilter(P) or susyFilter(D, x) or susyFilter(D, n, x)",
            L"P: alone, the design, four values per section (type, gain, frequency in cycles per sample 0 to "
            L"0.5, radius 0 to 1); the result is the cascade D; types {0: gain only; 1: first-order low-pass; "
            L"2: first-order low-pass with a zero; 3: first-order high-pass; 4: first-order high-pass with a "
            L"zero; 5: two-pole resonator; 6: two-pole resonator with two zeros}\n"
            L"x: with D, the input samples, one column; or n, the number of samples made (at least 1), the "
            L"input padded with zeros; D is stored back after each call\n"
            L"x...: with n, the input samples, one column",
            L"33: the design has not 4 values per section or a type, frequency or radius is out of range, or "
            L"the samples are not one column or n is below 1"}},
    {L"susyEcho", 1, any, SusyEchoBuiltin, {},
        L"Samples given echoes by delayed and filtered taps with a kept state.",
        {L"susyEcho(P) or susyEcho(D) or susyEcho(D, n, [x]) or susyEcho(D, x)",
            L"P: alone, the design, a column: the number of taps c, then per tap its length in samples and "
            L"its gain (or two gains), then c + 1 filter sections of four values as for susyFilter; with "
            L"c 0, one section only; the result is the network D; or D, the network (alone: result 0)\n"
            L"n[samples]: with D, the number of samples made, 0 clears the delays and sections; or a column "
            L"of input samples\n"
            L"x: the input samples, one column, padded with zeros; D is stored back after each call",
            L"33: the design's length does not fit its taps, a length is below 1, a section is out of range, "
            L"the network is malformed, or n is negative"}},
    // signal coding and descriptors
    {L"sigICode", 1, any, ConvertSampleCoding, {},
        L"Samples converted between codings: floating point, 16-bit or 8-bit linear, A-law and mu-law.",
        {L"sigICode(x, [from, to, scale])",
            L"x: the samples, a column vector; each passes through a 16-bit linear value\n"
            L"from=0: the coding of x {0: floating point, scale is full scale; 1: 16-bit linear; 2: 8-bit "
            L"linear; 3: A-law code 0 to 255; 4: mu-law code 0 to 255}\n"
            L"to=1: the coding of the result, as for from\n"
            L"scale=1: the full scale of floating-point samples, above 0\n"
            L"x...: further values are not read",
            L"33: x is not a column vector, a coding is not 0 to 4, or scale is not above 0"}},
    {L"sigIStat", 1, any, IntegerSampleStatistics, {},
        L"Statistics of integer-coded samples.",
        {L"sigIStat(x, [bits, histogram])",
            L"x: the integer samples, a column vector; values outside the code range are not counted\n"
            L"bits=16: the word length, 8 to 24; the result is a column of 10: samples, samples counted, "
            L"lowest and highest code, number of codes, lowest and highest possible code, lowest and highest "
            L"code again (0 when none), unused codes between the lowest and the highest\n"
            L"histogram: takes the counts of each code (2^bits rows, from the lowest code); a histogram of "
            L"that length already given is added to\n"
            L"x...: further values are not read",
            L"33: x is not a column vector or bits is not 8 to 24"}},
    {L"f0sp", 1, any, SpectralF0Builtin, {},
        L"The fundamental frequency from the harmonic peaks of a spectrum.",
        {L"f0sp(y, df, fmin, fmax, [peaks])",
            L"y: the spectrum, a column vector, larger values louder; the result is 0 when too few peaks "
            L"are found\n"
            L"df[Hz]: the bin width, above 0\n"
            L"fmin[Hz]: the lowest frequency, at least 0\n"
            L"fmax[Hz]: the highest frequency, above fmin\n"
            L"peaks=5: the number of loudest harmonic peaks used, at least 3",
            L"33: not 4 or 5 arguments, y is not a column vector, or an argument is out of range"}},
    {L"spenv", 1, any, SpectralEnvelopeBuiltin, {},
        L"The smoothed spectral envelope of a spectrum.",
        {L"spenv(y, df, spacing, [mode])",
            L"y[dB]: the level spectrum, a column vector of at least 3 bins; the result has as many values\n"
            L"df[Hz]: the bin width, above 0\n"
            L"spacing[Hz]: the distance of the envelope's points, at least 3 df\n"
            L"mode=0: the interpolation between the points {0: linear; 1: overlapping parabolas; "
            L"2: natural spline}",
            L"33: not 3 or 4 arguments, y is not a column vector, an argument is out of range, or no "
            L"envelope can be formed"}},
    {L"pztf", 1, any, PoleZeroTransfer, {},
        L"A pole-zero transfer function: the roots of a model, its response in dB, or a pole-zero fit of a response.",
        {L"pztf(M, [n]) or pztf(R, A, B, [kind])",
            L"M: a coefficient model, two columns: row 0 the counts nb and na (na at least 2), then b from "
            L"row 1 down column 0 and a down column 1; alone, the result is its roots (row 0 modulus, row 1 "
            L"angle in units of pi, after a column of the counts of zeros and poles); or R, a response to "
            L"fit: n magnitudes in dB, or n rows of real and imaginary parts\n"
            L"n: with M, the number of response points from 0 to half the rate, above 2; the result is the "
            L"level response in dB; or A, the number of numerator coefficients of the fit\n"
            L"B: the number of denominator coefficients of the fit\n"
            L"kind=0: the result of the fit {0: the target's magnitude in dB; 1: the equation-error fit; "
            L"2: that fit refined}",
            L"33: more than 4 arguments, the model or response is malformed, n is out of range, the root "
            L"finder fails, or the fit cannot be made"}},
    {L"rpolyroots", 1, any, PolynomialRoots, {},
        L"The roots of a real polynomial.",
        {L"rpolyroots(c, [descending, layout])",
            L"c: the coefficients, a column of at least 2, the constant term first\n"
            L"descending=0: not 0 when c has the highest power first\n"
            L"layout=0: the form of the result {0: one column of real and imaginary parts of each root; "
            L"1: a column per root, real part in row 0 and imaginary part in row 1; 2: a column per distinct "
            L"root or conjugate pair: real part, magnitude of the imaginary part, multiplicity}\n"
            L"x...: further values are not read",
            L"33: c is not a column vector, descending or layout is not a number, layout is unknown, or no "
            L"root is found"}},
    {L"zplane", 2, any, PoleZeroPlane, {},
        L"Conversions between coefficient and pole-zero models, their magnitude responses and a response-weighted oscillator.",
        {L"zplane(mode, M, [w, gain]) or zplane(4, Z, w, step, phase)",
            L"mode: the task {0: the roots of a coefficient model M (as pztf); 1: the coefficient model of a "
            L"root model M, two rows (numerator then denominator, each its count first); 2: the magnitude "
            L"response of a coefficient model; 3: the magnitude response of a root model; 4: an oscillator "
            L"weighted by the response of a root model}\n"
            L"M: a coefficient model (two columns: counts nb and na in row 0, then b and a) or a root model "
            L"(two rows: counts of zeros and poles in column 0, then modulus and angle in units of pi of each "
            L"zero and pole, angles between 0 and 1 standing for conjugate pairs)\n"
            L"w: modes 2 and 3, the number of frequencies from 0 to pi (at least 2), or a column of "
            L"frequencies in units of pi; mode 4, a column of frequencies in radians per sample\n"
            L"gain=1: modes 2 and 3, the factor of the response; mode 4, step, a column of phase steps as long "
            L"as w\n"
            L"x...: mode 4, phase, the start phase in radians; the result is the response times the sine of "
            L"the running phase",
            L"33: mode is unknown, a model is malformed, w is missing or too short, the denominator's "
            L"constant term is 0, or mode 4 is not given 5 arguments"}},
    {L"Miau", 1, any, EnergyConcentration, {},
        L"Energy concentration statistics of a signal or spectrum.",
        {L"Miau(x, q) or Miau(x, q, r) or Miau(x, q, a, b)",
            L"x: the energies, a column vector with a positive sum\n"
            L"q: the share of the total; with two arguments a number or a column of shares above 0 and below "
            L"1, giving for each the smallest fraction of the values, largest first, that holds it; with four "
            L"arguments the same shares give the sum, the peak index, the sum of the 5 values around the "
            L"peak, then 1 / (that fraction times the length) per share (1 / length for a share out of range)\n"
            L"r: with three arguments, a quantile fraction; the result is a column of 8: the fraction for q, "
            L"the peak index, the mean of the 5 values around it, mean and deviation of x, the quantile r of "
            L"x, mean and deviation of the values below that quantile\n"
            L"b: read only to choose the four-argument form",
            L"33: not 2 to 4 arguments, x is not a column vector or its sum is not above 0, or, with two "
            L"arguments, a share is not above 0 and below 1 (only the two-argument form checks its shares: "
            L"with three, q and r are not range-checked; with four, such a share gives 1 / length)"}},
    {L"AMUD2", 2, any, Amud2, {},
        L"Track and region analyses of a signal (segments, paths, measures over regions).",
        {L"AMUD2(mode, a1, [a2, a3, a4, a5, a6, a7])",
            L"mode: the analysis {1: two peaks and background of x; 2: parabola smoothing of a two-column "
            L"track; 3: hysteresis regions of x; 4: statistics below a threshold; 5: two-peak shares of the "
            L"rows of a spectrogram; 6: the same following one peak}\n"
            L"a1: modes 1 and 3, x, a column of at least 2; mode 1 gives 12 values: index and value of the "
            L"largest and of the second peak, mean, variance, background mean and variance, centroid, spread, "
            L"background centroid and spread; mode 2, X, at least 2 rows and 4 columns, columns 0 and 2 the "
            L"candidates (result: smoothed value and RMS error per row); mode 4, i0, the first row; modes 5 "
            L"and 6, X, at least 5 rows and 10 columns (mode 5: per row position and share of peak 1 and of "
            L"peak 2 and the row sum; mode 6: position, time, share and sum of the followed peak)\n"
            L"a2: mode 1, the half width of a peak's zone, 4 to 10 (default 4); mode 2, the half width d, "
            L"2 d + 1 up to half the rows; mode 3, the onset threshold; mode 4, i1, the last row, at least "
            L"i0 + 2; modes 5 and 6, the offset of positions (default 0)\n"
            L"a3: mode 1, above 0 for linear values instead of levels in dB; mode 3, the continuation "
            L"threshold; mode 4, the step of the fit's abscissa, above 0; modes 5 and 6, the scale of "
            L"positions, above 0 (default 1)\n"
            L"a4: mode 4, the threshold M, at least 0 (rows whose Z is below it are used); modes 5 and 6, the "
            L"time step, above 0 (default 1); mode 3, the direction {0: above; 1: below}\n"
            L"a5: mode 3, the least region length, at least 2; mode 4, Y, the values; modes 5 and 6, a value "
            L"of at least 2 (default 2)\n"
            L"a6: mode 3, the largest gap, at least 0; mode 4, Z, the tested column; modes 5 and 6, the least "
            L"share kept, 0 to 0.99 (default 0)\n"
            L"a7: mode 3, the least output length, at least the least region length; given a further number "
            L"u, the result is a mask (1 in regions when u is above 0, else 0 in regions) instead of a start "
            L"and end column per region; mode 4, W, the weights; the result is 10 values: mean, lowest and "
            L"highest Y, mean and largest W, the three coefficients and the RMS error of a parabola fit, and "
            L"the code of its vertex position",
            L"33: mode is unknown, or an argument is missing, has the wrong shape or is out of range, or no "
            L"region or fewer than 2 followed rows result"}},
    {L"AMUD3", 2, any, Amud3, {},
        L"Spectrum analyses of a signal frame by frame (tracks and regions in time and frequency).",
        {L"AMUD3(mode, a1, [a2, ..., a10])",
            L"mode: the analysis and its arguments {1: the three strongest components: P, A, W, [form 0 to 2]; "
            L"2: regions agreed by the columns of X: X, H, L, least length, largest gap, least output length, "
            L"[longest output]; 3: correlations with decision codes: X (9 columns), [t1=10, t2=15, t3=-6, "
            L"t4=-3, t5=0, R]; 4: a path through candidate columns with its stable runs: X (9 columns), "
            L"thresholds, [window, tolerance, flatness]; 5: the same with a summary of the runs; 6: a "
            L"classified track: X (12 columns), bounds, parameters, lookup; 3300: short-time magnitude "
            L"spectra: x, window, hop, [emphasis, smoothing, first bin, bins, quantile]; 3301: liftered peak "
            L"analysis of spectra: S, m, c, bands, [peaks, positions, flags, order, half window, roughness "
            L"limit]; 3302: region statistics of a table: X, T1, T2, [time step, time offset]}\n"
            L"a1: the first argument of the mode, as listed\n"
            L"a2: the second argument of the mode\n"
            L"a3: the third argument of the mode\n"
            L"a4: the fourth argument of the mode\n"
            L"a5: the fifth argument of the mode\n"
            L"a6: the sixth argument of the mode\n"
            L"a7: the seventh argument of the mode\n"
            L"a8: the eighth argument of the mode\n"
            L"a9: the ninth argument of the mode\n"
            L"a10: the tenth argument of the mode",
            L"33: mode is unknown, or an argument is missing, has the wrong shape or is out of range, or the "
            L"analysis finds nothing to report"}},
    {L"Entropy", 1, any, EntropyOf, {},
        L"The entropy of a distribution given as a column vector.",
        {L"Entropy(p)",
            L"p: the weights, a column of values above 0, normalised by their sum; the result is in bits\n"
            L"x...: a further argument makes the call fail",
            L"33: more than one argument, p is not a column vector, or a value is not above 0"}},
    {L"SpecADesc", 2, any, SpectralDescriptors, {},
        L"Spectral descriptors of weighted frequencies: centroid, spread, skewness and others.",
        {L"SpecADesc(f, a, [which])",
            L"f[Hz]: the frequencies, a column vector\n"
            L"a: the weights, a column as long as f with a positive sum\n"
            L"which=0: the descriptor returned; other values give all three as a column {1: centroid; "
            L"2: spread; 3: skewness}\n"
            L"x...: further values are not read",
            L"33: f or a is not a column vector, they differ in length, or the sum of a is not above 0"}},
    {L"WaveADesc", 2, any, WaveformDescriptors, {},
        L"Waveform descriptors of a signal (level, zero-crossing rate and others).",
        {L"WaveADesc(x, rate, [centre, flags])",
            L"x: the signal, a column of at least 3 values\n"
            L"rate[Hz]=1: the sampling rate, at least 1, used for the zero-crossing rate\n"
            L"centre=0: with bit 0 set, the mean is removed before the level measures\n"
            L"flags=63: the sum of the descriptors returned, in this order; 0 gives all {1: mean; 2: RMS; "
            L"4: peak magnitude; 8: RMS / sum of magnitudes; 16: crest factor; 32: zero crossings per "
            L"second}\n"
            L"x...: further values are not read",
            L"33: x is not a column of at least 3 values, or rate is below 1"}},
    {L"PsaMeasure", 1, any, PsaMeasure, {},
        L"The loudness of a stationary sound from third-octave band levels by Zwicker's method (ISO 532 B).",
        {L"PsaMeasure(mode, ...): PsaMeasure(0, [edges]), PsaMeasure(1, s, df, ref), PsaMeasure(2 or 3, field, L), "
         L"PsaMeasure(2 or 3, field, s, df, ref)",
            L"mode: the task; any other value or a value not a number runs the self-test (two rows of "
            L"computed and expected loudness of two reference sounds) {0: the 28 band centres from 25 Hz to "
            L"12.5 kHz, or with a second argument their lower and upper edges; 1: the 28 band levels in dB "
            L"of power spectra; 2: the loudness in sone of each column of band levels; 3: per column N, LN "
            L"and the 240 values of the specific loudness}\n"
            L"x...: mode 1: s, the power spectra (columns, at least 2 bins from 0 Hz), df, the bin width in "
            L"Hz, and ref, the reference amplitude, both above 0; modes 2 and 3: field, 0 for the diffuse "
            L"field or above 0 for the free field, then L, 28 rows of band levels in dB per column, or s, "
            L"df and ref as for mode 1",
            L"33: the number of arguments does not fit the mode, the spectra or levels are malformed or not "
            L"finite, df or ref is not above 0, or the band levels cannot be used"}},
};
// clang-format on

} // namespace

// Gives a view of the table above without copying it; the array has static storage, so the view
// and pointers into it stay valid for the whole run. When a row is added, its rule has to hold
// what its handler reads: Elementwise takes .unary, Elementwise3 takes .ternary with .second and
// .third, Constant takes .constant and CopyAndApply takes .method. Rows that share another handler
// can be told apart the same way, as Log, Ln and Ld are by the base in .constant and the named
// windows by their window number. An alias is a full row that repeats the handler and rule of its
// partner.
std::span<const SBuiltinRow> GetBuiltinRows()
{
    // The span takes its length from the array type, so a new row is included without a count to
    // keep up to date.
    return kBuiltinRows;
}

// Builds the name index over the given rows. The rows are taken as they come: counts, handlers and
// repeated names are not checked here, so a mistake in a row shows up only when the function is
// looked up or called.
CBuiltinTable::CBuiltinTable(std::span<const SBuiltinRow> rows)
    : m_rows(rows)
{
    // The value stored with each name is the row's position, which Find uses as an index into
    // m_rows: Cols gets 0, NCol 1, Rows 2, NRow 3 and Min 4. The index therefore fits only the row
    // order it was built from, and the loop must run over the same rows that m_rows was set from.
    for (std::size_t i = 0; i < rows.size(); ++i)
        m_names.Add(std::wstring_view(rows[i].name), nullptr, static_cast<std::uint32_t>(i));
}

// The one table over the built-in rows that the whole program shares. It is handed out as a const
// reference, so callers can look names up but cannot change it, and they may keep the reference.
const CBuiltinTable& CBuiltinTable::Standard()
{
    // Built on the first call and kept until the program ends. The language guarantees that a
    // local static is initialised once even when several threads arrive together, so no lock is
    // needed here, and later calls pay only for the check that it exists. Building it on demand
    // also makes it independent of the order in which global objects of other source files are
    // initialised.
    static const CBuiltinTable table(GetBuiltinRows());
    return table;
}

// Looks a function up by name and gives its row, or null when no row has that name, so the caller
// must test the result before using the handler. The pointer leads into m_rows and is not a copy
// to be freed. An alias finds its own row: NCol leads to row 1, whose handler is the same
// ColumnCount as that of Cols but whose name and help texts are its own.
const SBuiltinRow* CBuiltinTable::Find(std::wstring_view name) const
{
    const SIdNode* node = m_names.FindN(name, 0);
    // The test is on the node and not on its value, because 0 is a valid position, that of Cols.
    // Testing the value would make the first function of the table impossible to find.
    return node ? &m_rows[node->value] : nullptr;
}

} // namespace qor
