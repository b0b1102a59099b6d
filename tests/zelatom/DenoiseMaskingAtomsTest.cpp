// The denoising, correlation, generator, masking and condition atoms driven directly (no
// unit): inputs fed from outputs of the test or constants, both preparation passes, steps. Expected values
// are closed forms or come from numpy (DenoiseMaskingExpected.h, made by denoise_masking_expected.py).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "DenoiseMaskingExpected.h"
#include "base/shell/IdList.h"
#include "runtime/spu/SPAtom.h"
#include "zelatom/AtomPrototypes.h"

namespace qor::test {
namespace {

constexpr double kPi = std::numbers::pi;

// Searches five atom families for a class of this name and creates the atom with nullptr in place
// of a unit. An unknown name gives nullptr. CRig dereferences the result, so a rig's type must
// belong to one of these families.
std::unique_ptr<CSPAtom> MakeAtomOfType(const wchar_t* name)
{
    for (auto family : { DenoiseAtoms(), XcorrAtoms(), GeneratorAtoms(), IrmorvikAtoms(), UserAtoms() }) {
        for (const SAtomClass& atomClass : family) {
            if (EqualIdNames(atomClass.name, name))
                return atomClass.make()->Create(nullptr);
        }
    }
    return nullptr;
}

// One atom with test-owned sources for its vector inputs.
class CRig {
public:
    explicit CRig(const wchar_t* type)
        : m_atom(MakeAtomOfType(type))
    {
    }

    CSPAtom& Atom() { return *m_atom; }

    // Numbers and texts are set on the input itself, so such an input needs no source. Inputs and
    // outputs are counted from 1.
    void Number(int input, double value) { m_atom->GetInput(input)->SetNumber(value); }
    void Text(int input, const wchar_t* text) { m_atom->GetInput(input)->SetString(text); }
    // Feeds a vector through an output of the test (changed in place by later calls).
    void Vector(int input, std::span<const double> values)
    {
        // Later calls refill the output that this input is already connected to. A test can
        // therefore change a vector, even its length, between two steps without preparing again.
        CSPOut*& source = SourceOf(input);
        CSPData* data = source->Lock();
        data->SetVector(static_cast<int>(values.size()), values.data());
        source->Unlock(false);
    }
    void Array(int input, int cols, int rows, double value)
    {
        CSPOut*& source = SourceOf(input);
        CSPData* data = source->Lock();
        data->SetArrayFilled(cols, rows, value);
        source->Unlock(false);
    }
    // Reads back what the test's own output holds now. This shows writes by the atom into its
    // input: FUNGEN1 clears element 0 of its parameter vector there.
    const CSPData* Source(int input) { return SourceOf(input)->WaitForConsumers(); }

    // Both passes must succeed and leave the atom ready. The chain stops at the first failure, so
    // a refused first pass is not followed by a second.
    bool Prepare() { return m_atom->Prepare() && m_atom->Prepare() && m_atom->GetState() == ATOM_READY; }
    bool Start() { return m_atom->Start(); }
    bool Step()
    {
        // EndStep runs after a refused Evaluate too, so each call of Step closes the step it
        // opened. The caller gets the result of Evaluate.
        const bool result = m_atom->Evaluate();
        m_atom->EndStep();
        return result;
    }
    const CSPData& Out(int output) { return *m_atom->GetOutput(output)->WaitForConsumers(); }
    std::vector<double> OutVector(int output)
    {
        // The copy lets a test keep a result while the atom steps on. If the output has no vector,
        // the result is empty and a length check on it fails.
        const CSPData& value = Out(output);
        const double* v = value.GetVector(0);
        return v ? std::vector<double>(v, v + value.GetLength()) : std::vector<double>();
    }

private:
    CSPOut*& SourceOf(int input)
    {
        // The reference lets the first use of an input fill its slot: a null slot gets a new
        // output, connected at once, and later calls return that same output. The input number
        // must stay below 40, the size of the table.
        CSPOut*& source = m_sourceOf[input];
        if (!source) {
            m_sources.push_back(std::make_unique<CSPOut>());
            source = m_sources.back().get();
            m_atom->GetInput(input)->Connect(source);
        }
        return source;
    }

    std::unique_ptr<CSPAtom> m_atom;
    // Owns the outputs. Holding them by unique_ptr keeps their addresses fixed when the vector
    // grows, which the plain pointers in m_sourceOf rely on.
    std::vector<std::unique_ptr<CSPOut>> m_sources;
    CSPOut* m_sourceOf[40] = {};
};

// The tolerance is absolute for expected values up to 1 and relative above: with 1e-9, an expected
// 50 may be missed by 5e-8. A wrong length ends only this helper, not the test that called it.
void ExpectVectorNear(const std::vector<double>& actual, std::span<const double> expected, double tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance * std::max(1.0, std::fabs(expected[i]))) << "at " << i;
}

// ------------------------------------------------------------------------------------------
// XCORR

TEST(XcorrAtom, FullCorrelationAndAutocorrelationAsNumpy)
{
    CRig cross(L"XCORR");
    cross.Vector(1, kXcorrA);
    cross.Vector(2, kXcorrB);
    ASSERT_TRUE(cross.Prepare());
    ASSERT_TRUE(cross.Start());
    ASSERT_TRUE(cross.Step());
    ExpectVectorNear(cross.OutVector(1), kXcorrFull, 1e-12);

    // With input 2 left unset the atom correlates vector A with itself.
    CRig autoCorrelation(L"XCORR");
    autoCorrelation.Vector(1, kXcorrA);
    ASSERT_TRUE(autoCorrelation.Prepare());
    autoCorrelation.Start();
    ASSERT_TRUE(autoCorrelation.Step());
    ExpectVectorNear(autoCorrelation.OutVector(1), kXcorrAuto, 1e-12);

    // Three and two elements give 3 + 2 - 1 = 4 lags: 1, 1 + 2, 2 + 3 and 3. These are small whole
    // numbers, so the comparison allows no tolerance.
    const double small[] = { 1, 2, 3 }, ones[] = { 1, 1 };
    CRig simple(L"XCORR");
    simple.Vector(1, small);
    simple.Vector(2, ones);
    ASSERT_TRUE(simple.Prepare());
    simple.Start();
    simple.Step();
    const double expected[] = { 1, 3, 5, 3 };
    ExpectVectorNear(simple.OutVector(1), expected, 0);
}

TEST(XcorrAtom, NeedsVectorAAndStopsWhenLengthsChange)
{
    CRig none(L"XCORR");
    // A number in place of vector A is refused at preparation, not at the first step.
    none.Number(1, 3);
    EXPECT_FALSE(none.Prepare());

    // One element each leaves a single lag, 2 * 4 = 8. The sizes are fixed at preparation, so the
    // five elements fed later must leave this 8 in the output.
    const double a[] = { 2 }, b[] = { 4 };
    CRig one(L"XCORR");
    one.Vector(1, a);
    one.Vector(2, b);
    ASSERT_TRUE(one.Prepare());
    one.Start();
    one.Step();
    EXPECT_EQ(one.OutVector(1), std::vector<double>({ 8 }));
    const double longer[] = { 1, 2, 3, 4, 5 };
    one.Vector(1, longer);
    one.Step();
    EXPECT_EQ(one.OutVector(1), std::vector<double>({ 8 })) << "the step is refused";
}

// ------------------------------------------------------------------------------------------
// Generators

TEST(GeneratorAtoms, AddsynSeriesInCosinePhase)
{
    // Three harmonics of 100 Hz at 8000 Hz, in blocks of 16 samples. Input 8 is the amplitude
    // ratio from one component to the next, so 100, 200 and 300 Hz have the amplitudes 1, 0.5 and
    // 0.25.
    CRig add(L"ADDSYN");
    add.Number(1, 8000);
    add.Number(2, 16);
    add.Number(3, 100);
    add.Number(4, 1);
    add.Text(5, L"Cos");
    add.Number(6, 3);
    add.Number(8, 0.5);
    ASSERT_TRUE(add.Prepare());
    add.Start();
    for (int block = 0; block < 2; ++block) {
        ASSERT_TRUE(add.Step());
        const std::vector<double> y = add.OutVector(1);
        ASSERT_EQ(y.size(), 16u);
        for (int t = 0; t < 16; ++t) {
            // Samples count from 1, so the first one lies one sample period after time 0. The
            // second block starts at n = 17, which holds only if the atom carries its phases over
            // from block to block.
            const int n = block * 16 + t + 1;
            double expected = 0;
            for (int i = 0; i < 3; ++i)
                expected += std::pow(0.5, i) * std::cos(2 * kPi * 100 * (i + 1) * n / 8000);
            EXPECT_NEAR(y[t], expected, 1e-6) << "sample " << n;
        }
    }
}

TEST(GeneratorAtoms, AddsynShapesAndSilence)
{
    // Four frequencies do not pair with three amplitudes, so preparation must fail.
    const double f4[] = { 100, 200, 300, 400 }, a3[] = { 1, 1, 1 };
    CRig mismatch(L"ADDSYN");
    mismatch.Vector(3, f4);
    mismatch.Vector(4, a3);
    EXPECT_FALSE(mismatch.Prepare());

    CRig silent(L"ADDSYN");
    silent.Number(2, 8);
    silent.Number(3, 440);
    silent.Number(4, 0);
    ASSERT_TRUE(silent.Prepare());
    silent.Start();
    silent.Step();
    for (double v : silent.OutVector(1))
        EXPECT_EQ(v, 0);

    // Without a block length in input 2 the output is a number, one sample per step. At 1000 Hz
    // the first sample of 250 Hz lies a quarter period on, so the default sine phase gives the
    // full amplitude 2.
    CRig scalar(L"ADDSYN");
    scalar.Number(1, 1000);
    scalar.Number(3, 250);
    scalar.Number(4, 2);
    ASSERT_TRUE(scalar.Prepare());
    scalar.Start();
    scalar.Step();
    ASSERT_EQ(scalar.Out(1).GetType(), SPDATA_NUMBER);
    EXPECT_NEAR(scalar.Out(1).GetNumber(), 2 * std::sin(2 * kPi * 0.25), 1e-6);
}

TEST(GeneratorAtoms, ShepardComponentsAndLimits)
{
    // Defaults: components 440, 880, 1760, 3520 Hz at t = 0 under the raised-cosine envelope.
    CRig rising(L"SHEPARD");
    rising.Number(2, 4);
    ASSERT_TRUE(rising.Prepare());
    rising.Start();
    rising.Step();
    // The envelope runs over the logarithm of frequency and is 0 at both ends. The components at
    // 440 and 3520 Hz are therefore silent, and those at 880 and 1760 Hz weigh about 0.75 each.
    // The first sample is taken at 1/44100 s, not at 0.
    const double range = std::log(3521.0 / 441);
    double expected = 0;
    for (double f : { 440.0, 880.0, 1760.0, 3520.0 }) {
        const double a = 0.5 * (1 - std::cos(2 * kPi * std::log((f + 1) / 441) / range));
        expected += a * std::sin(2 * kPi * f / 44100);
    }
    EXPECT_NEAR(rising.OutVector(1)[0], expected, 1e-12);

    // Falling over 550 to 4400 Hz: at t = 0 the components are 4400, 2200, 1100, 550.
    CRig falling(L"SHEPARD");
    falling.Number(2, 4);
    falling.Number(3, 4400);
    falling.Number(4, 440);
    ASSERT_TRUE(falling.Prepare());
    falling.Start();
    falling.Step();
    // The same envelope now spans 550 to 4400 Hz, so 4400 and 550 Hz are the silent ends and 2200
    // and 1100 Hz carry the sample.
    const double fallRange = std::log(4401.0 / 551);
    expected = 0;
    for (double f : { 4400.0, 2200.0, 1100.0, 550.0 }) {
        const double a = 0.5 * (1 - std::cos(2 * kPi * std::log((f + 1) / 551) / fallRange));
        expected += a * std::sin(2 * kPi * f / 44100);
    }
    EXPECT_NEAR(falling.OutVector(1)[0], expected, 1e-12);

    // The octave above 440 Hz is 880 Hz, beyond the 800 set here, so a single component is left
    // and preparation refuses it.
    CRig single(L"SHEPARD");
    single.Number(4, 800);
    EXPECT_FALSE(single.Prepare()) << "one component only";
}

std::vector<double> FungenPar()
{
    // FUNGEN1 takes 25 parameters; a vector of 24 is refused below. Element 0 is the change flag,
    // left at 0 here, so a test that changes settings between steps sets it to 1 itself.
    std::vector<double> par(25, 0.0);
    par[5] = 2; // rectangle
    par[6] = 100; // Hz
    par[7] = 0.5; // amplitude
    par[8] = 0.5; // duty
    return par;
}

TEST(GeneratorAtoms, Fungen1RectanglePeriods)
{
    // 100 Hz at 8000 Hz makes a period of 80 samples, so the block of 160 holds two periods.
    CRig gen(L"FUNGEN1");
    gen.Number(1, 8000);
    gen.Number(2, 160);
    std::vector<double> par = FungenPar();
    par[0] = 1;
    gen.Vector(3, par);
    ASSERT_TRUE(gen.Prepare());
    EXPECT_EQ(gen.Source(3)->GetVector(0)[0], 0) << "the change flag is reset at preparation";
    gen.Start();
    ASSERT_TRUE(gen.Step());
    const std::vector<double> y = gen.OutVector(1);
    for (int period = 0; period < 2; ++period) {
        for (int k = 0; k < 80; ++k) {
            // Sample k lies at phase (k + 1) / 80. The duty point 0.5 is thus reached at k = 39
            // and the end of the period at k = 79, and the waveform is 0 at both switching points.
            const double expected = k < 39 ? 0.5 : k == 39 ? 0 : k < 79 ? -0.5 : 0;
            EXPECT_NEAR(y[period * 80 + k], expected, 1e-9) << "sample " << k << " of period " << period;
        }
    }

    CRig shortPar(L"FUNGEN1");
    shortPar.Number(1, 8000);
    shortPar.Number(2, 160);
    shortPar.Vector(3, std::vector<double>(24, 0.0));
    EXPECT_FALSE(shortPar.Prepare());
}

TEST(GeneratorAtoms, Fungen1RampsOverTheRampTimeAndSwitchesWaveformsAtOnce)
{
    // At 1 Hz the period is 8000 samples and the duty point is sample 4000. The first block covers
    // samples 1 to 2000, so the second still lies on the plateau and shows the amplitude ramp
    // alone.
    CRig gen(L"FUNGEN1");
    gen.Number(1, 8000);
    gen.Number(2, 2000);
    std::vector<double> par = FungenPar();
    par[6] = 1; // 1 Hz: the first half period stays on the plateau
    gen.Vector(3, par);
    ASSERT_TRUE(gen.Prepare());
    gen.Start();
    gen.Step();
    // The amplitude goes from 0.5 to 1.5 over 0.5 s, or 4000 samples, which adds 1/4000 per
    // sample. After 1998 samples it is 0.9995. The last sample of this block falls on the duty
    // point and is not checked.
    par[0] = 1;
    par[1] = 0.5; // 4000 samples
    par[7] = 1.5;
    gen.Vector(3, par);
    ASSERT_TRUE(gen.Step());
    EXPECT_EQ(gen.Source(3)->GetVector(0)[0], 0);
    std::vector<double> y = gen.OutVector(1);
    // The phase runs on from the first block; samples 2001 .. 3999 lie before the duty point.
    EXPECT_NEAR(y[0], 0.5 + 1.0 / 4000, 1e-9);
    EXPECT_NEAR(y[1997], 0.5 + 1998.0 / 4000, 1e-9);
    // With ramp time 0 the amplitude is 1.5 at once, although the ramp before was only half done.
    // The new waveform also restarts the phase: the triangle falls from 1 to -1 in 4000 samples,
    // so its first sample is 1.5 * (1 - 2/4000) = 1.49925.
    par[0] = 1;
    par[1] = 0;
    par[5] = 3; // triangle
    gen.Vector(3, par);
    gen.Step();
    y = gen.OutVector(1);
    EXPECT_NEAR(y[0], 1.5 * (1 - 2.0 / 4000), 1e-9) << "triangle from phase 0";
}

// ------------------------------------------------------------------------------------------
// Denoising

std::vector<double> Denoise1Spectrum()
{
    // Each bin is at least 1, and the slope and ripple make the bins differ, so a gain applied to
    // the wrong bin shows.
    std::vector<double> x(257);
    for (int i = 0; i < 257; ++i)
        x[i] = 1.0 + 0.5 * std::pow(std::sin(0.37 * i), 2) + 0.01 * i;
    return x;
}

TEST(DenoiseAtoms, Denoise1DefaultBandsAndZeros)
{
    CRig d(L"DENOISE1");
    const std::vector<double> x = Denoise1Spectrum();
    d.Vector(1, x);
    d.Number(2, 16000);
    d.Number(3, 1);
    ASSERT_TRUE(d.Prepare());
    d.Start();
    ASSERT_TRUE(d.Step());
    const std::vector<double> y = d.OutVector(1);
    ASSERT_EQ(y.size(), 257u);
    // One level serves all the bins. A bin below it is scaled by x / level, and a bin at or above
    // it passes unchanged because the gain is capped at 1.
    for (int i = 0; i < 257; ++i)
        EXPECT_NEAR(y[i], std::min(x[i] / kDenoise1Level, 1.0) * x[i], 1e-12) << "bin " << i;

    // Silence must give exact zeros. A NaN from dividing 0 by 0 would fail the comparison, as NaN
    // equals nothing.
    d.Vector(1, std::vector<double>(257, 0.0));
    d.Step();
    d.Step();
    for (double v : d.OutVector(1))
        EXPECT_EQ(v, 0);

    // The band's lower edge, 5000, lies above its upper edge, 4000, so preparation refuses it.
    CRig badBand(L"DENOISE1");
    badBand.Vector(1, x);
    badBand.Number(2, 16000);
    badBand.Number(6, 5000);
    badBand.Number(7, 4000);
    EXPECT_FALSE(badBand.Prepare());
}

TEST(DenoiseAtoms, Denoise2MonoJointAndParRanges)
{
    // 257 bins belong to the block length of 512 set below: 512 / 2 + 1. The second spectrum is
    // much weaker than the first, so the mono and joint cases expect different levels.
    std::vector<double> x1(257), x2(257);
    for (int i = 0; i < 257; ++i) {
        x1[i] = 1.0 + std::pow(std::cos(0.05 * i), 2);
        x2[i] = 0.2 + 0.1 * std::pow(std::sin(0.11 * i), 2);
    }
    // Every element out of range or without effect: the initial settings stay, except XL's
    // weight 0 (XL zero).
    std::vector<double> par = { -1, -1, -1, -1, 0, 1, -1, -1, 0, 1, 1, 0 };
    for (bool joint : { false, true }) {
        CRig d(L"DENOISE2");
        d.Number(1, 16000);
        d.Number(2, 512);
        d.Number(3, 256);
        // Element 11 switches to joint processing, which also needs the second spectrum at input
        // 8.
        par[11] = joint ? 1 : 0;
        d.Vector(4, par);
        d.Vector(7, x1);
        if (joint)
            d.Vector(8, x2);
        ASSERT_TRUE(d.Prepare());
        ASSERT_TRUE(d.Start());
        ASSERT_TRUE(d.Step());
        const double level = joint ? kDenoise2LevelJoint : kDenoise2LevelMono;
        const std::vector<double> y1 = d.OutVector(1), h1 = d.OutVector(4);
        ASSERT_EQ(y1.size(), 257u);
        for (int i = 0; i < 257; ++i) {
            const double h = std::min(0.5 * x1[i] / level, 1.0);
            EXPECT_NEAR(h1[i], h, 1e-12) << "bin " << i;
            EXPECT_NEAR(y1[i], x1[i] * h, 1e-12) << "bin " << i;
        }
        // Outputs 2 and 5 repeat the signal and gain of outputs 1 and 4 in both modes, even when
        // the second spectrum differs from the first.
        EXPECT_EQ(d.OutVector(2), y1);
        EXPECT_EQ(d.OutVector(5), h1);
        for (double v : d.OutVector(3))
            EXPECT_EQ(v, 0);
    }
}

TEST(DenoiseAtoms, Denoise2ShapesAndFailedGain)
{
    // The five bins do fit the block length, 8 / 2 + 1, so the length of the spectrum is not what
    // is refused here.
    CRig shortBlock(L"DENOISE2");
    shortBlock.Number(1, 16000);
    shortBlock.Number(2, 8);
    shortBlock.Number(3, 4);
    shortBlock.Vector(4, std::vector<double>(12, 0.0));
    shortBlock.Vector(7, std::vector<double>(5, 1.0));
    EXPECT_FALSE(shortBlock.Prepare());

    // An empty spectrum gives no usable gain. The step must still succeed, with gains and signals
    // of exactly 0 and not NaN.
    CRig zeros(L"DENOISE2");
    zeros.Number(1, 16000);
    zeros.Number(2, 64);
    zeros.Number(3, 32);
    zeros.Vector(4, std::vector<double>(12, -1.0));
    zeros.Vector(7, std::vector<double>(33, 0.0));
    ASSERT_TRUE(zeros.Prepare());
    zeros.Start();
    ASSERT_TRUE(zeros.Step());
    for (int o : { 1, 2, 4, 5 }) {
        for (double v : zeros.OutVector(o))
            EXPECT_EQ(v, 0);
    }
}

// ------------------------------------------------------------------------------------------
// IRMORVIK

std::vector<double> MaskingSpectrum()
{
    // A strong peak at bin 40 and a weaker, narrower one at bin 90 stand on a floor of 0.001. No
    // bin is zero, so a zero in the output means that the atom removed it.
    std::vector<double> x(129);
    for (int i = 0; i < 129; ++i)
        x[i] = 1e-3 + std::exp(-std::pow((i - 40) / 6.0, 2)) + 0.3 * std::exp(-std::pow((i - 90) / 3.0, 2));
    return x;
}

TEST(IrmorvikAtom, ThresholdAsTheSpreadingFormula)
{
    for (const wchar_t* norm : { L"no", L"backward" }) {
        CRig m(L"IRMORVIK");
        const std::vector<double> x = MaskingSpectrum();
        m.Vector(1, x);
        m.Number(2, 8000);
        m.Text(10, norm);
        ASSERT_TRUE(m.Prepare());
        m.Start();
        ASSERT_TRUE(m.Step());
        const std::span<const double> expected = norm[0] == L'n'
            ? std::span<const double>(kIrmorvikThresholdNo)
            : std::span<const double>(kIrmorvikThresholdBackward);
        ExpectVectorNear(m.OutVector(2), expected, 1e-9);
        // Level 0: bins at or below the threshold are removed.
        const std::vector<double> y = m.OutVector(1), threshold = m.OutVector(2);
        // A bin equal to its threshold counts as masked. Kept bins must come through bit for bit,
        // and output 3 is the masked share of the 129 bins.
        int masked = 0;
        for (int i = 0; i < 129; ++i) {
            masked += threshold[i] >= x[i];
            EXPECT_EQ(y[i], threshold[i] >= x[i] ? 0 : x[i]);
        }
        EXPECT_DOUBLE_EQ(m.Out(3).GetNumber(), masked / 129.0);
    }
}

TEST(IrmorvikAtom, LevelThreeHundredKeepsEveryPositiveBin)
{
    CRig m(L"IRMORVIK");
    std::vector<double> x = MaskingSpectrum();
    // The level lowers the threshold so far that only bins without any power are at or below it.
    // These two zeros are the masked bins, which makes the share 2/129 while the output equals the
    // input.
    x[5] = x[6] = 0;
    m.Vector(1, x);
    m.Number(2, 8000);
    m.Number(4, 300);
    ASSERT_TRUE(m.Prepare());
    m.Start();
    ASSERT_TRUE(m.Step());
    EXPECT_EQ(m.OutVector(1), x);
    EXPECT_DOUBLE_EQ(m.Out(3).GetNumber(), 2 / 129.0);
    ASSERT_TRUE(m.Step());
    // Both steps mask 2 of 129 bins, so the mean stays 2/129, where a running sum would give
    // 4/129.
    EXPECT_DOUBLE_EQ(m.Out(4).GetNumber(), 2 / 129.0) << "mean over two steps";
}

TEST(IrmorvikAtom, SearchesReachTheShareOrStopWithTheBest)
{
    const std::vector<double> x = MaskingSpectrum();
    // As a vector, input 3 carries the kind of search and its target in percent: 50 is checked
    // below as a share of 0.5.
    const double energy[] = { 1, 50 };
    CRig e(L"IRMORVIK");
    e.Vector(1, x);
    e.Number(2, 8000);
    e.Vector(3, energy);
    ASSERT_TRUE(e.Prepare());
    e.Start();
    ASSERT_TRUE(e.Step());
    double total = 0, kept = 0;
    for (int i = 0; i < 129; ++i) {
        total += x[i];
        kept += e.OutVector(1)[i];
    }
    // Bins are kept or removed whole. The spectrum sums to about 12.36 and its largest bin alone
    // holds about 8 % of that, so the target is not met exactly.
    EXPECT_NEAR(kept / total, 0.5, 0.03) << "as near as whole bins allow";

    // Bins: 90 % must stay audible but only 3 bins have power.
    std::vector<double> sparse(129, 0.0);
    // 90 % of 129 bins is about 116, which three bins with power can never reach. The search must
    // therefore end by itself and fall back on its best threshold.
    sparse[10] = sparse[50] = sparse[100] = 1;
    CRig b(L"IRMORVIK");
    b.Vector(1, sparse);
    b.Number(2, 8000);
    b.Text(3, L"Bins");
    b.Number(4, 0.9);
    ASSERT_TRUE(b.Prepare());
    b.Start();
    ASSERT_TRUE(b.Step());
    EXPECT_TRUE(std::isfinite(b.Out(3).GetNumber()));
    EXPECT_EQ(b.OutVector(1), sparse) << "the best threshold keeps the three bins";

    // With no energy at all there is no share to search for. The masked share is reported as 0,
    // although the output is silent.
    CRig z(L"IRMORVIK");
    z.Vector(1, std::vector<double>(129, 0.0));
    z.Number(2, 8000);
    z.Text(3, L"Energy");
    ASSERT_TRUE(z.Prepare());
    z.Start();
    ASSERT_TRUE(z.Step());
    EXPECT_EQ(z.Out(3).GetNumber(), 0);
    for (double v : z.OutVector(1))
        EXPECT_EQ(v, 0);
}

TEST(IrmorvikAtom, PreparationRefusals)
{
    struct SCase {
        int bins;
        double rate;
        double grid; // 0: default
    };
    // Each row changes one thing in a setup that the tests above prepare successfully, 129 bins at
    // 8000 Hz with the default grid: first the bins, then the rate, then the grid.
    for (const SCase& c : { SCase { 500, 8000, 0 }, SCase { 129, 4000, 0 }, SCase { 129, 8000, 1 << 21 } }) {
        CRig m(L"IRMORVIK");
        m.Vector(1, std::vector<double>(c.bins, 1.0));
        m.Number(2, c.rate);
        if (c.grid > 0)
            m.Number(8, c.grid);
        EXPECT_FALSE(m.Prepare()) << c.bins << " bins at " << c.rate;
    }
}

// ------------------------------------------------------------------------------------------
// IF

TEST(IfAtom, OperatorsAndNaN)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct SCase {
        double a;
        const wchar_t* op; // null: use number
        double opNumber;
        double b;
        double expected; // 1 Then, 2 Else
    };
    // Then is 1 and Else is 2, so the output names the branch taken. Comparisons with NaN are
    // false and go to Else; only "!=" is true for NaN, even against itself, and goes to Then.
    const SCase cases[] = {
        { 2, L">", 0, 1, 1 },
        { 2, L"<", 0, 1, 2 },
        { 1, L"GE", 0, 1, 1 },
        { 1, nullptr, 4, 1, 1 },
        { 1, L"=", 0, 2, 2 },
        { 1, L"ne", 0, 2, 1 },
        { nan, L">", 0, 1, 2 },
        { nan, L"<", 0, 1, 2 },
        { nan, L">=", 0, 1, 2 },
        { nan, L"<=", 0, 1, 2 },
        { nan, L"==", 0, nan, 2 },
        { nan, L"!=", 0, nan, 1 },
    };
    for (const SCase& c : cases) {
        CRig rig(L"IF");
        rig.Number(1, c.a);
        if (c.op)
            rig.Text(2, c.op);
        else
            rig.Number(2, c.opNumber);
        rig.Number(3, c.b);
        rig.Number(4, 1);
        rig.Number(5, 2);
        ASSERT_TRUE(rig.Prepare()) << (c.op ? "text" : "number");
        rig.Start();
        ASSERT_TRUE(rig.Step());
        EXPECT_EQ(rig.Out(1).GetNumber(), c.expected) << c.a << " " << (c.op ? "op" : "number") << " " << c.b;
    }
    // An operator number without a meaning is refused at preparation and does not fall back to one
    // of the branches.
    CRig twelve(L"IF");
    twelve.Number(1, 1);
    twelve.Number(2, 12);
    twelve.Number(3, 1);
    twelve.Number(4, 1);
    twelve.Number(5, 2);
    EXPECT_FALSE(twelve.Prepare());
}

TEST(IfAtom, CopiesArraysOfTheirShape)
{
    CRig rig(L"IF");
    rig.Number(1, 1);
    rig.Text(2, L"<");
    rig.Number(3, 2);
    // Three columns and two rows, so GetElement(1, 2) reads row 1, column 2, the last element.
    rig.Array(4, 3, 2, 7);
    rig.Array(5, 3, 2, 9);
    ASSERT_TRUE(rig.Prepare());
    rig.Start();
    ASSERT_TRUE(rig.Step());
    ASSERT_EQ(rig.Out(1).GetType(), SPDATA_ARRAY);
    EXPECT_EQ(rig.Out(1).GetElement(1, 2), 7);
    // The condition is evaluated anew in each step: 3 < 2 is false, so the output changes from
    // Then to Else without another preparation.
    rig.Number(1, 3);
    ASSERT_TRUE(rig.Step());
    EXPECT_EQ(rig.Out(1).GetElement(1, 2), 9);
    rig.Array(5, 2, 2, 5);
    rig.Step();
    EXPECT_EQ(rig.Out(1).GetElement(1, 2), 9) << "Else lost its shape: the step is refused";

    // Then is a number and Else a vector. The output can take only one shape, so the pair is
    // refused.
    CRig mixed(L"IF");
    mixed.Number(1, 1);
    mixed.Text(2, L">");
    mixed.Number(3, 2);
    mixed.Number(4, 1);
    mixed.Vector(5, std::vector<double>(3, 1.0));
    EXPECT_FALSE(mixed.Prepare());
}

} // namespace
} // namespace qor::test
