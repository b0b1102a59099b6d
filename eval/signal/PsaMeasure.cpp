// "PsaMeasure".
#include "eval/signal/PsaMeasure.h"

#include <algorithm>
#include <cmath>

#include "dsp/hearing/LoudnessMeter.h"
#include "eval/core/BuiltinArguments.h"

namespace qor {

namespace {

// The self-test's two free-field sounds and the loudness each must give: a 1 kHz band at
// 20 dB alone, and a broadband machinery noise.
constexpr double kQuietTone[kLoudnessBands] = { -60, -60, -60, -60, -60, -60, -60, -60, -60, -60, -60, -60,
    -60, -60, -60, -60, 20, -60, -60, -60, -60, -60, -60, -60, -60, -60, -60, -60 };
constexpr double kMachineryNoise[kLoudnessBands] = { -60, -60, 78, 79, 89, 72, 80, 89, 75, 87, 85, 79, 86, 80,
    71, 70, 72, 71, 72, 74, 69, 65, 67, 77, 68, 58, 45, 30 };
constexpr double kQuietToneLoudness = 0.12605;
constexpr double kMachineryNoiseLoudness = 83.296;

// Adds the finite test, since an infinite width or reference would pass the > 0 checks in
// SpectrumLevels.
bool FiniteScalar(const SBuiltinCall& call, int index, double& value)
{
    return GetScalarArgument(call, index, value) && std::isfinite(value);
}

// The band levels (28 x C) of the spectra at argument first with bin width and reference
// after it; false for a bad shape, value or parameter.
bool SpectrumLevels(const SBuiltinCall& call, int first, qorNumber& levels)
{
    // The first test makes sure that both parameters after the spectra were passed before they are
    // read.
    double binWidth = 0, reference = 0;
    if (first + 2 >= call.count || !FiniteScalar(call, first + 1, binWidth) || !(binWidth > 0)
        || !FiniteScalar(call, first + 2, reference) || !(reference > 0))
        return false;
    const qorNumber& spectrum = call.Arg(first);
    const int rows = spectrum.GetRows();
    if (!spectrum.IsValid() || rows < 2)
        return false;
    // The elements are scanned as one run from column 0, so a single NaN or infinity in any column
    // refuses the whole matrix.
    const double* all = spectrum.GetColumnData(0);
    if (!std::all_of(all, all + spectrum.GetElementCount(), [](double v) { return std::isfinite(v); }))
        return false;
    if (!levels.Allocate(kLoudnessBands, spectrum.GetCols()))
        return false;
    for (int c = 0; c < spectrum.GetCols(); ++c)
        ThirdOctaveLevels(spectrum.GetColumnData(c), rows, binWidth, reference, levels.GetColumnData(c));
    return true;
}

// With the mode alone it returns the band centres; with a second argument, the lower and upper
// edges as two columns. Only the presence of that argument counts, not its value.
bool Bands(const SBuiltinCall& call)
{
    if (call.count == 1)
        return call.result.SetVector(GetBandCentres(), kLoudnessBands);
    if (call.count != 2 || !call.result.Allocate(kLoudnessBands, 2))
        return false;
    std::copy_n(GetBandLowerEdges(), kLoudnessBands, call.result.GetColumnData(0));
    std::copy_n(GetBandUpperEdges(), kLoudnessBands, call.result.GetColumnData(1));
    return true;
}

bool BandLevels(const SBuiltinCall& call)
{
    if (call.count != 4)
        return false;
    qorNumber levels;
    if (!SpectrumLevels(call, 1, levels))
        return false;
    call.result = std::move(levels);
    return true;
}

// Modes 2 and 3: per level column, N alone or the whole record.
bool Loudness(const SBuiltinCall& call, bool record)
{
    // Three arguments are mode, field and ready band levels. Five are mode, field, spectra, bin
    // width and reference, from which the levels are computed first.
    double field = 0;
    if ((call.count != 3 && call.count != 5) || !GetScalarArgument(call, 1, field))
        return false;
    qorNumber computed;
    if (call.count == 5 && !SpectrumLevels(call, 2, computed))
        return false;
    // computed is declared outside the branch so that this reference stays valid through the loop.
    const qorNumber& levels = call.count == 5 ? computed : call.Arg(2);
    if (!levels.IsValid() || levels.GetRows() != kLoudnessBands)
        return false;
    const int cases = levels.GetCols();
    qorNumber out;
    // Records take one column per input column, while plain loudness puts the cases down the rows
    // of one column.
    if (!out.Allocate(record ? kLoudnessRecordSize : cases, record ? cases : 1))
        return false;
    // One meter serves the columns in turn, with the field chosen once. SetLevels and Compute must
    // both run before a result is read. A refused column fails the whole call and leaves
    // call.result untouched.
    CLoudnessMeter meter;
    meter.SelectField(field);
    for (int c = 0; c < cases; ++c) {
        if (!meter.SetLevels(levels.GetColumnData(c)))
            return false;
        meter.Compute();
        if (record)
            meter.GetRecord(out.GetColumnData(c));
        else
            *out.GetElementPtr(c, 0) = meter.GetLoudness();
    }
    call.result = std::move(out);
    return true;
}

bool TotalLoudness(const SBuiltinCall& call)
{
    return Loudness(call, false);
}

bool LoudnessRecords(const SBuiltinCall& call)
{
    return Loudness(call, true);
}

// 2 x 2: (computed N, expected N) of each reference sound.
bool SelfTest(const SBuiltinCall& call)
{
    struct SCase {
        const double* levels;
        double expected;
    };
    const SCase cases[]
        = { { kQuietTone, kQuietToneLoudness }, { kMachineryNoise, kMachineryNoiseLoudness } };
    qorNumber out;
    if (!out.Allocate(2, 2))
        return false;
    // A new meter per sound, with no field selected, so it runs in its initial field setting. The
    // two values are returned side by side and not compared here.
    for (int i = 0; i < 2; ++i) {
        CLoudnessMeter meter;
        meter.SetLevels(cases[i].levels);
        meter.Compute();
        *out.GetElementPtr(i, 0) = meter.GetLoudness();
        *out.GetElementPtr(i, 1) = cases[i].expected;
    }
    call.result = std::move(out);
    return true;
}

struct SMode {
    int mode;
    bool (*run)(const SBuiltinCall& call);
};

// The mode numbers callers pass, looked up by value. A new mode needs only a row here and its
// function.
constexpr SMode kModes[] = {
    { 0, Bands },
    { 1, BandLevels },
    { 2, TotalLoudness },
    { 3, LoudnessRecords },
};

} // namespace

// The self-test is the fallback: a first argument that is not a scalar, or a mode such as 7 that
// has no row, returns its 2 x 2 table. A listed mode that fails returns false and does not fall
// through. Fractions are truncated, so 2.9 runs mode 2.
bool PsaMeasure(const SBuiltinCall& call)
{
    double value = 0;
    if (GetScalarArgument(call, 0, value)) {
        const int mode = TruncateToInt(value);
        for (const SMode& row : kModes)
            if (row.mode == mode)
                return row.run(call);
    }
    return SelfTest(call);
}

} // namespace qor
