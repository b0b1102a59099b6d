// The reduction, averaging, generator, shaping, conversion, peak and LPC atoms: tables of
// inputs and expected outputs worked out from the definitions, LPC against scipy, and inputs
// that change their size after preparation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "AtomHarness.h"
#include "tests/support/PythonReference.h"

namespace qor::test {
namespace {

// Copies each wide character into one char, so only ASCII text survives intact. It is used just
// for the messages of failed checks and never for a comparison, so a garbled character cannot
// change a result.
std::string Narrow(std::wstring_view text)
{
    return std::string(text.begin(), text.end());
}

// One row of the one-step table. The inputs are positional, starting at input 1, and SEmpty fills
// a position so that the ones after it keep their numbers.
struct SCase {
    const wchar_t* type;
    std::vector<Value> inputs;
    int output; // 1-based
    // May be shorter than the real output: only these leading elements are compared, anything
    // after them is not looked at.
    Vector expected;
    double tolerance = 1e-12;
};

// Some rows worked out. STAT: the squared distances from the mean 5 add up to 32, divided by n - 1
// = 7. EXSTAT with 10 and weights 1, 1: positions 10 and 11, mean 10.5, variance 0.25. CCONV with
// factor 2: the pair (1, 1) has power 2, and the factor enters squared, giving 8; a power of zero
// becomes -600 instead of minus infinity. The three-point PEAKS rows sample 1 - (x - 0.3)^2, so
// the parabola must return its apex exactly, 0.3 with height 1.
const SCase kOneStepCases[] = {
    { L"SUM", { Vector { 1, 2, 3.5 } }, 1, { 6.5 } },
    { L"SUM", { 4.0 }, 1, { 4 } },
    { L"RMS", { Vector { 3, -3, 3, -3 } }, 1, { 3 } },
    { L"RMS", { Vector { 3, -3, 3, -3 } }, 2, { 20 * std::log10(3.0) } },
    { L"RMS", { -2.0 }, 1, { 2 } },
    // Silence is the level of the floor, far below full scale.
    { L"RMS", { Vector { 0, 0 } }, 2, { 20 * std::log10(1.1754943508222875e-38) }, 1e-9 },
    { L"DOT", { Vector { 1, 2, 3 }, Vector { 4, 5, 6 } }, 1, { 32 } },
    { L"STAT", { Vector { 2, 4, 4, 4, 5, 5, 7, 9 } }, 1, { 5 } },
    { L"STAT", { Vector { 2, 4, 4, 4, 5, 5, 7, 9 } }, 2, { std::sqrt(32.0 / 7) } },
    { L"STAT", { Vector { 2 } }, 2, { 0 } },
    { L"RANGE", { 7.0 }, 1, { 7 } },
    { L"RANGE", { Vector { 3, -1, 8 } }, 2, { 8 } },
    { L"LENGTH", { Vector { 1, 2, 3 } }, 4, { 3 } },
    { L"EXSTAT", { SEmpty {}, Vector { 0, 1, 0 } }, 1, { 1 } },
    { L"EXSTAT", { SEmpty {}, Vector { 0, 1, 0 } }, 2, { 0 } },
    { L"EXSTAT", { 10.0, Vector { 1, 1 } }, 1, { 10.5 } },
    { L"EXSTAT", { 10.0, Vector { 1, 1 } }, 2, { 0.25 } },
    { L"EXSTAT", { Vector { 1, 2, 3, 4 } }, 5, { 4 } },
    { L"ZEROCROSS", { Vector { 1, -1, 1, -1 }, 100.0, 0.0, std::wstring(L"Count") }, 1, { 3 } },
    { L"ZEROCROSS", { Vector { 1, -1, 1, -1 }, 100.0, 0.0, std::wstring(L"Density") }, 1, { 200.0 / 3 } },
    { L"ZEROCROSS", { Vector { 1, -1, 1, -1 }, 100.0, 0.0, std::wstring(L"Frequency") }, 1, { 100.0 / 3 } },
    { L"ZEROCROSS", { Vector { 1, -1, 1, -1 }, 100.0, 0.0, std::wstring(L"Periode") }, 1, { 0.03 } },
    { L"ZEROCROSS", { Vector { 0.2, -0.2, 0.2, -0.2 }, 100.0, 0.5, std::wstring(L"Density") }, 1, { 0 } },
    { L"STEPS", { 1.0, 2.0, 5.0, std::wstring(L"geometrical") }, 1, { 1, 2, 4, 8, 16 } },
    { L"STEPS", { 1.0, 0.5, 3.0 }, 1, { 1, 1.5, 2 } },
    { L"VSPLIT", { Vector { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, 3.0, 1.0, 3.0 }, 1, { 1, 4, 7 } },
    { L"VSPLIT", { Vector { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, 3.0, 1.0, 3.0, std::wstring(L"yes") }, 1,
        { 6, 3, 0 } },
    { L"VSPLIT", { Vector { 0, 1, 2, 3, 4, 5, 6, 7, 8 }, 3.0, 0.0, 3.0 }, 1, { 0, 3, 6 } },
    { L"CCONV",
        { Vector { 1, 1, 0, 2, 3, 0, 0, 0 }, 2.0, std::wstring(L"Complex"), std::wstring(L"LOgarithmic") }, 1,
        { 10 * std::log10(8.0), 10 * std::log10(16.0), 10 * std::log10(36.0), -600 } },
    { L"CCONV", { Vector { 4, 9, 0, 1, 16 }, SEmpty {}, std::wstring(L"Power"), std::wstring(L"Complex") }, 1,
        { 2, 0, 3, 0, 0, 0, 1, 0, 4, 0 } },
    { L"CCONV", { Vector { 0, 20 }, SEmpty {}, std::wstring(L"LOgarithmic"), std::wstring(L"Complex") }, 1,
        { 1, 0, 10, 0 } },
    { L"CCONV", { Vector { 3, 0 }, Vector { 4, 1 }, std::wstring(L"Complex"), std::wstring(L"LInear") }, 1,
        { 5, 1 } },
    // A number on a complex side is a real value.
    { L"CCONV", { 3.0, SEmpty {}, std::wstring(L"Complex"), std::wstring(L"Power") }, 1, { 9 } },
    { L"UCONV", { 440.0, std::wstring(L"Hz2Cent") }, 1, { 1200 * std::log2(440.0) }, 1e-9 },
    { L"UCONV", { Vector { 0, 100 }, std::wstring(L"Hz2Cent") }, 1, { -1e6, 1200 * std::log2(100.0) }, 1e-9 },
    { L"UCONV", { 1000.0, std::wstring(L"Hz2Bark") }, 1, { 8.5105 }, 1e-3 },
    { L"UCONV", { Vector { 0.1, 10 }, std::wstring(L"Lin2Log") }, 1, { -20, 20 }, 1e-12 },
    { L"UCONV", { 2.0, std::wstring(L"Linear"), 3.0, 1.0 }, 1, { 7 } },
    { L"UCONV", { Vector { 1000 }, std::wstring(L"Hz2Mel") }, 1, { 2595 * std::log10(1 + 1000.0 / 700) },
        1e-9 },
    { L"WINDOW", { 5.0, std::wstring(L"Hanning"), SEmpty {}, std::wstring(L"no") }, 1,
        { 0, 0.5, 1, 0.5, 0 } },
    { L"WINDOW", { Vector { 2, 2, 2, 2, 2 }, std::wstring(L"Bartlett"), SEmpty {}, std::wstring(L"no") }, 1,
        { 0, 1, 2, 1, 0 } },
    // Peaks: two maxima; sorted by height; parabola refinement.
    { L"PEAKS", { SEmpty {}, Vector { 0, 1, 0, 2, 0 }, SEmpty {}, SEmpty {}, SEmpty {}, SEmpty {}, 1.0, 0.0 },
        1, { 1, 3, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { L"PEAKS",
        { SEmpty {}, Vector { 0, 1, 0, 2, 0 }, SEmpty {}, SEmpty {}, SEmpty {}, 1.0, 1.0, 0.0,
            std::wstring(L"Y") },
        1, { 3 } },
    { L"PEAKS",
        { Vector { -1, 0, 1 }, Vector { 1 - 1.3 * 1.3, 1 - 0.09, 1 - 0.49 }, SEmpty {}, SEmpty {}, SEmpty {},
            1.0 },
        1, { 0.3 }, 1e-12 },
    { L"PEAKS",
        { Vector { -1, 0, 1 }, Vector { 1 - 1.3 * 1.3, 1 - 0.09, 1 - 0.49 }, SEmpty {}, SEmpty {}, SEmpty {},
            1.0 },
        2, { 1 }, 1e-12 },
    // A plateau is no peak; a flank that rises again within W is none either.
    { L"PEAKS", { SEmpty {}, Vector { 0, 1, 1, 0, 0 }, SEmpty {}, SEmpty {}, SEmpty {}, 1.0 }, 4, { 0 } },
    { L"PEAKS", { SEmpty {}, Vector { 0, 2, 1, 3, 0, 0 }, SEmpty {}, SEmpty {}, SEmpty {}, 1.0, 2.0, 0.0 }, 4,
        { 0 } },
    { L"PEAKS", { SEmpty {}, Vector { 0, 1, 2, 3, 0, 0 }, SEmpty {}, SEmpty {}, SEmpty {}, 1.0, 2.0, 0.0 }, 3,
        { 3 } },
};

// Every row gets a harness of its own, so no state passes from one atom to the next. An ASSERT
// leaves the whole test at the first row that fails it, while a wrong value is only recorded and
// the table goes on.
TEST(AnalysisAtoms, OneStepTable)
{
    for (const SCase& c : kOneStepCases) {
        CAtomHarness h(c.type, c.inputs);
        ASSERT_TRUE(h.Prepare()) << Narrow(c.type) << " " << Narrow(h.Error());
        ASSERT_TRUE(h.Step());
        const Vector y = h.Values(c.output);
        // A lower bound, not equality, because rows may list only the first values. It also keeps
        // the loop below from reading past the end of y.
        ASSERT_GE(y.size(), c.expected.size()) << Narrow(c.type);
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(y[i], c.expected[i], c.tolerance) << Narrow(c.type) << " [" << i << "]";
    }
}

// Atoms stepped several times with new inputs: output 1 after each step.
struct SStepsCase {
    const wchar_t* type;
    std::vector<Value> inputs;
    // Must hold at least one number, since the first is set before preparation, and must be as
    // long as expected, because both are indexed by the same step.
    std::vector<double> frames; // input 1, one number per step
    std::vector<double> expected;
};

// The leading 0.0 only holds the place of input 1, which the test connects to a CNumberSource.
// Linear averaging over 3 steps starts from zeros: 3/3, 9/3, 18/3, 27/3. With a length of 0 it is
// the mean of all frames so far: 3, 9/2, 18/3, 30/4. The power mean of 3 and -4 is sqrt((9 + 16) /
// 2), and dbpower averages 0 and 10 dB as the powers 1 and 10, hence 5.5. PPM with a hold of 2
// keeps the peak for two further steps before it falls to 0.5.
const SStepsCase kStepsCases[] = {
    { L"AVR", { 0.0, std::wstring(L"linear"), 3.0 }, { 3, 6, 9, 12 }, { 1, 3, 6, 9 } },
    { L"AVR", { 0.0, std::wstring(L"linear"), 0.0 }, { 3, 6, 9, 12 }, { 3, 4.5, 6, 7.5 } },
    { L"AVR", { 0.0, std::wstring(L"exponential"), 0.25 }, { 4, 0, 0 }, { 4, 2, 1 } },
    { L"AVR", { 0.0, std::wstring(L"exponential"), 1.0 }, { 4, 0, 7 }, { 4, 0, 7 } },
    { L"AVR", { 0.0, std::wstring(L"power") }, { 3, -4 }, { 3, std::sqrt(12.5) } },
    { L"AVR", { 0.0, std::wstring(L"dbpower") }, { 0, 10 }, { 0, 10 * std::log10(5.5) } },
    { L"AVR", { 0.0, std::wstring(L"minimum") }, { 3, 1, 2 }, { 3, 1, 1 } },
    { L"LIMITER", { 0.0, std::wstring(L"Rectangle"), 1.0, 0.5 }, { 0.3, 0.7, -2 }, { 0.3, 0.5, -0.5 } },
    { L"PPM", { 0.0, std::wstring(L"Hold"), 2.0 }, { 1, 0.5, 0.5, 0.5 }, { 1, 1, 1, 0.5 } },
    { L"PPM", { 0.0, std::wstring(L"Exponential"), 1.0 }, { 1, 0, 0 }, { 1, 0.5, 0.25 } },
};

// A number input that can change between steps.
class CNumberSource {
public:
    // The pin is given the address of m_out, so the source has to stay alive and in place for as
    // long as the atom is prepared and stepped.
    explicit CNumberSource(CSPIn* input) { input->Connect(&m_out); }
    // Rewrites the number in the output that is already connected, so the atom meets the new value
    // at its next step without being reconnected. Lock and Unlock have to stay paired around the
    // write.
    void Set(double v)
    {
        CSPData* d = m_out.Lock();
        d->SetNumber(v);
        m_out.Unlock(false);
    }

private:
    CSPOut m_out;
};

// The order matters: connect the source, give it a number, prepare, then step. Preparation works
// from what the inputs hold, so the source must not be empty by then.
TEST(AnalysisAtoms, StepsTable)
{
    for (const SStepsCase& c : kStepsCases) {
        CAtomHarness h(c.type, c.inputs);
        // Checked before the next line, which goes through the atom pointer to reach its input.
        ASSERT_TRUE(h.atom) << Narrow(c.type);
        CNumberSource x(h.atom->GetInput(1));
        x.Set(c.frames[0]);
        ASSERT_TRUE(h.Prepare()) << Narrow(c.type);
        // The first frame is set a second time here, and preparation must not have counted it. For
        // AVR over 3 steps the first output is 3/3 = 1; had preparation taken the frame as well,
        // it would be 6/3 = 2.
        for (std::size_t k = 0; k < c.frames.size(); ++k) {
            x.Set(c.frames[k]);
            ASSERT_TRUE(h.Step());
            EXPECT_NEAR(h.Values(1)[0], c.expected[k], 1e-12) << Narrow(c.type) << " step " << k;
        }
    }
}

TEST(AnalysisAtoms, RunningMeanStartsWithTheFirstFrameWhateverYHeld)
{
    // Y holds X of preparation, far from the first frame: the mean of one frame is that frame,
    // exactly, then (1 + 2) / 2.
    CAtomHarness h(L"AVR", { 0.0, std::wstring(L"linear"), 0.0 });
    ASSERT_TRUE(h.atom);
    CNumberSource x(h.atom->GetInput(1));
    // The size of this value makes a leak visible. An update of the form y + (x - y) / n would
    // compute 1e20 + (1 - 1e20), which is 0 in doubles because the 1 is lost in rounding, and not
    // the 1 expected below.
    x.Set(1e20);
    ASSERT_TRUE(h.Prepare());
    x.Set(1);
    ASSERT_TRUE(h.Step());
    // Exact comparison is possible because 1 and 1.5 have exact binary forms, and the point is
    // that no rounding residue of the old value remains.
    EXPECT_EQ(h.Values(1)[0], 1.0);
    x.Set(2);
    ASSERT_TRUE(h.Step());
    EXPECT_EQ(h.Values(1)[0], 1.5);
}

TEST(AnalysisAtoms, ArrayColumnsRowsAndTranspose)
{
    // A 3 x 2 array: column 0 = (1, 2, 3), column 1 = (4, 5, 6).
    const auto array = [](CSPOut& out) {
        CSPData* d = out.Lock();
        // The column count comes first, then the length of each column: two columns of three
        // values. GetVector takes the column number, so the element at row r is
        // GetVector(column)[r].
        d->SetArrayFilled(2, 3, 0);
        for (int r = 0; r < 3; ++r) {
            d->GetVector(0)[r] = r + 1;
            d->GetVector(1)[r] = r + 4;
        }
        out.Unlock(false);
    };
    CSPOut source;
    array(source);
    // No index is given, so the atom delivers the next column at each step: column 0, then column
    // 1.
    CAtomHarness columns(L"ACNV", { SEmpty {}, std::wstring(L"Column") });
    columns.atom->GetInput(1)->Connect(&source);
    ASSERT_TRUE(columns.Prepare());
    ASSERT_TRUE(columns.Step());
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // the macro's arguments.
    EXPECT_EQ(columns.Values(1), (Vector { 1, 2, 3 }));
    ASSERT_TRUE(columns.Step());
    EXPECT_EQ(columns.Values(1), (Vector { 4, 5, 6 }));
    // A third step asks for column 2 of an array that has only columns 0 and 1. It has to report
    // the error and leave the last good column in the output.
    columns.Step();
    EXPECT_EQ(columns.Error(), L"atom ACNV, index out of range");
    EXPECT_EQ(columns.Values(1), (Vector { 4, 5, 6 }));

    // The index is cut off, not rounded: 1.9 means row 1, which is (2, 5), whereas rounding would
    // give row 2, (3, 6).
    CAtomHarness row(L"ACNV", { SEmpty {}, std::wstring(L"Row"), 1.9 });
    row.atom->GetInput(1)->Connect(&source);
    ASSERT_TRUE(row.Prepare());
    ASSERT_TRUE(row.Step());
    EXPECT_EQ(row.Values(1), (Vector { 2, 5 }));

    CAtomHarness transpose(L"ACNV", { SEmpty {}, std::wstring(L"Transpose") });
    transpose.atom->GetInput(1)->Connect(&source);
    ASSERT_TRUE(transpose.Prepare());
    ASSERT_TRUE(transpose.Step());
    const CSPData& t = transpose.Output(1);
    // The transposed array has three columns of length 2, and its column i is row i of the source:
    // (i + 1, i + 4).
    ASSERT_EQ(t.GetLength(), 2);
    ASSERT_EQ(t.GetColumnCount(), 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_EQ(t.GetVector(i)[j], j == 0 ? i + 1 : i + 4) << i << " " << j;
}

TEST(AnalysisAtoms, GainControlAndMeter)
{
    // A constant 0.25: the delay line gives 64 zeros, then the gain moves to 1.1^4 = 1.4641
    // (q = 1.5 / sqrt(1.1) = 1.43) within the next 64 samples.
    CAtomHarness agc(L"AGCR", { Vector(512, 0.25) });
    ASSERT_TRUE(agc.Prepare());
    ASSERT_TRUE(agc.Step());
    const Vector y = agc.Values(1);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(y[i], 0) << i;
    // The first sample out of the delay line still has gain 1 and passes unchanged, and the gain
    // is already rising one sample later. By sample 300 it has long settled, at 0.25 * 1.4641 =
    // 0.366, and it stays there to the end of the frame.
    EXPECT_EQ(y[64], 0.25);
    EXPECT_GT(y[65], 0.25);
    EXPECT_NEAR(y[300], 0.25 * 1.4641, 1e-9);
    EXPECT_NEAR(y[511], 0.25 * 1.4641, 1e-9);
    // Only the eighth input is set to a bad value here; the empty ones before it just keep it in
    // its position.
    CAtomHarness bad(L"AGCR", { 0.0, SEmpty {}, SEmpty {}, SEmpty {}, SEmpty {}, SEmpty {}, SEmpty {}, 2.0 });
    EXPECT_FALSE(bad.Prepare());
    EXPECT_EQ(bad.Error(), L"bad values for input(s) DELAY and/or PAUSE");

    CAtomHarness meter(
        L"PPM", { 0.1, std::wstring(L"Hold"), SEmpty {}, std::wstring(L"DB"), SEmpty {}, 64.0 });
    ASSERT_TRUE(meter.Prepare());
    ASSERT_TRUE(meter.Step());
    // An input of 0.1 is 20 * log10(0.1) = -20 dB. Output 3 gives the same reading as a position
    // on a scale of 64, which comes to 12.5 / 32 * 64 = 25.
    EXPECT_NEAR(meter.Values(1)[0], -20, 1e-12);
    EXPECT_NEAR(meter.Values(3)[0], 12.5 / 32 * 64, 1e-12);

    CAtomHarness soft(L"LIMITER", { Vector { 0.5, 10 }, std::wstring(L"Atan"), 1.0, 0.5 });
    ASSERT_TRUE(soft.Prepare());
    ASSERT_TRUE(soft.Step());
    // At 0.5 the soft curve has not begun to bend, so the value passes exactly. The 10 is far
    // beyond it and must end between 0.9 and 1, close to the limit without reaching it.
    EXPECT_EQ(soft.Values(1)[0], 0.5);
    EXPECT_GT(soft.Values(1)[1], 0.9);
    EXPECT_LT(soft.Values(1)[1], 1);
    EXPECT_EQ(soft.Values(2)[0], 0.5);
}

TEST(AnalysisAtoms, DelayAndMerge)
{
    CAtomHarness delay(L"DELAY", {});
    CNumberSource x(delay.atom->GetInput(1));
    // Puts a number into the source before preparation. It equals the output expected at the first
    // step, k - 1 = 0.
    x.Set(0);
    ASSERT_TRUE(delay.Prepare());
    for (int k = 1; k <= 3; ++k) {
        x.Set(k);
        ASSERT_TRUE(delay.Step());
        // The default delay is one step: while k goes in, the number of the step before comes out.
        EXPECT_EQ(delay.Values(1)[0], k - 1);
    }
    // VMERGE of numbers, L = 4, S = 2, with and without DIR.
    const Vector expected[2][4] = { { { 0, 0, 1, 0 }, { 0, 0, 1, 2 }, { 1, 2, 3, 2 }, { 1, 2, 3, 4 } },
        { { 1, 0, 0, 0 }, { 1, 2, 0, 0 }, { 3, 2, 1, 2 }, { 3, 4, 1, 2 } } };
    // Without DIR, numbers enter in the right half. At the third step (0, 0, 1, 2) moves left by S
    // = 2 and 3 is written at index 2, giving (1, 2, 3, 2): the last place keeps its old 2 until
    // the 4 arrives. With DIR the content moves right instead and numbers enter on the left, so
    // (1, 2, 0, 0) becomes (3, 2, 1, 2).
    for (int dir = 0; dir < 2; ++dir) {
        CAtomHarness merge(L"VMERGE", { SEmpty {}, 4.0, 2.0, std::wstring(dir ? L"yes" : L"no") });
        CNumberSource m(merge.atom->GetInput(1));
        m.Set(0);
        ASSERT_TRUE(merge.Prepare());
        for (int k = 0; k < 4; ++k) {
            m.Set(k + 1);
            ASSERT_TRUE(merge.Step());
            EXPECT_EQ(merge.Values(1), expected[dir][k]) << dir << " " << k;
            // Integer division: output 2 counts the completed groups of S = 2 numbers, so it reads
            // 0, 1, 1, 2 over the four steps.
            EXPECT_EQ(merge.Values(2)[0], (k + 1) / 2);
        }
    }
}

TEST(AnalysisAtoms, PreparationTexts)
{
    struct SRefusal {
        const wchar_t* type;
        std::vector<Value> inputs;
        const wchar_t* text;
    };
    // Each row must be refused with its own text. The VSPLIT row shows where the limit lies: the
    // values wanted are at 1, 4 and 7, all inside the 9 elements, but offset + count * step = 1 +
    // 3 * 3 = 10 exceeds 9. With 10 elements the same settings are accepted in the one-step table.
    const SRefusal refusals[] = {
        { L"TONE", { 1.0, 100.0, SEmpty {}, 0.0 }, L"bad fourth input, must be a number >= 1 - " },
        { L"STEPS", { 1.0, 2.0, 1.0 }, L"bad third input (must be a number >= 2) - " },
        { L"WINDOW", { 2.0 }, L"bad length < 3 - " },
        { L"VMERGE", { Vector { 1, 2, 3, 4, 5 }, 4.0 },
            L"invalid first input (shift) must be >= 1 and <= second input (length) - " },
        { L"VSPLIT", { Vector { 0, 1, 2, 3, 4, 5, 6, 7, 8 }, 3.0, 1.0, 3.0 },
            L"numerically bad count, offset, and/or step - " },
        { L"LPCOEFS", { Vector(30, 1.0) }, L"bad second input (no. of coefs) - " },
        { L"PEAKS", { SEmpty {}, Vector { 1, 2 } },
            L"second input (Y) must be a vector built up from at least 3 three elements - " },
        { L"CCONV", { Vector { 1, 2 }, std::wstring(L"x") }, L"C must be number or vector - " },
        { L"CCONV", { Vector { 1, 2 }, SEmpty {}, std::wstring(L"Phase") },
            L"bad third input (type), see documentation - " },
    };
    for (const SRefusal& r : refusals) {
        CAtomHarness h(r.type, r.inputs);
        EXPECT_FALSE(h.Prepare()) << Narrow(r.type);
        // With a start position of 0, rfind can only match at the very beginning, so this is a
        // prefix test. What follows the final dash of the text is left open.
        EXPECT_EQ(h.Error().rfind(r.text, 0), 0u) << Narrow(h.Error());
    }
}

TEST(AnalysisAtoms, NoiseRangeAndSpread)
{
    // Set before any atom is created, because the two uniform atoms must start from the same seed.
    // The last argument lets it replace a value already in the environment.
    setenv("QOR_NOISE_SEED", "4711", 1);
    CAtomHarness uniform(L"NOISE", { std::wstring(L"linear"), 1.0, -1.0, 4096.0 });
    ASSERT_TRUE(uniform.Prepare());
    ASSERT_TRUE(uniform.Step());
    const Vector u = uniform.Values(1);
    ASSERT_EQ(u.size(), 4096u);
    // The range is half open: the lower limit may occur, the upper one may not.
    EXPECT_GE(*std::min_element(u.begin(), u.end()), -1);
    EXPECT_LT(*std::max_element(u.begin(), u.end()), 1);
    // The injected seed gives the same sequence again.
    CAtomHarness again(L"NOISE", { std::wstring(L"linear"), 1.0, -1.0, 4096.0 });
    ASSERT_TRUE(again.Prepare());
    ASSERT_TRUE(again.Step());
    // Compared without tolerance, since equal seeds and equal inputs must give the same sequence
    // bit for bit.
    EXPECT_EQ(again.Values(1), u);
    CAtomHarness gauss(L"NOISE", { std::wstring(L"gauss"), 0.0, 0.5, 4096.0 });
    ASSERT_TRUE(gauss.Prepare());
    ASSERT_TRUE(gauss.Step());
    const Vector g = gauss.Values(1);
    // Gathers the sum and the sum of squares in one pass; the variance is then the mean square
    // minus the squared mean.
    double mean = 0, square = 0;
    for (double v : g) {
        mean += v;
        square += v * v;
        EXPECT_LE(std::fabs(v), 6);
    }
    mean /= 4096;
    // For 4096 values of spread 1 the mean itself scatters by about 1 / sqrt(4096) = 0.016, so 0.1
    // leaves roughly six times that as a margin.
    EXPECT_NEAR(mean, 0, 0.1);
    EXPECT_NEAR(std::sqrt(square / 4096 - mean * mean), 1, 0.1);
    // The environment belongs to the whole process, so the seed is removed again and later tests
    // do not inherit it.
    unsetenv("QOR_NOISE_SEED");
    // With no length given, the output is a single number, not a vector. The type is already fixed
    // by preparation, so no step is needed to see it.
    CAtomHarness one(L"NOISE", { SEmpty {}, 0.0, 1.0 });
    ASSERT_TRUE(one.Prepare());
    EXPECT_EQ(one.Output(1).GetType(), SPDATA_NUMBER);
}

// Input 4 asks for three partials, so the expected signal is the sum of sines at 100, 200 and 300
// Hz, each starting at phase 0. The time used for the comparison runs on over both steps: sample j
// of the second one lies at (80 + j) / 8000 s.
TEST(AnalysisAtoms, ToneContinuesItsPhases)
{
    CAtomHarness tone(L"TONE", { 1.0, 100.0, SEmpty {}, 3.0, 8000.0, 80.0 });
    ASSERT_TRUE(tone.Prepare());
    for (int step = 0; step < 2; ++step) {
        ASSERT_TRUE(tone.Step());
        const Vector y = tone.Values(1);
        for (int j = 0; j < 80; j += 7) {
            const double t = (step * 80 + j) / 8000.0;
            double expected = 0;
            for (int i = 1; i <= 3; ++i)
                expected += std::sin(2 * std::numbers::pi * 100 * i * t);
            EXPECT_NEAR(y[j], expected, 1e-9) << step << " " << j;
        }
    }
}

TEST(AnalysisAtoms, LpcMatchesScipy)
{
    Vector x(64);
    // The factor 3.1 comes first, so the product with i * i is formed in doubles. The phase of
    // that term grows with the square of i, which makes it a sweep and not a steady tone.
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(0.2 * i) + 0.3 * std::cos(0.9 * i + 1) + 0.05 * std::sin(3.1 * i * i);
    // Order 6 with a pre-emphasis of 0.9. The Ai output holds seven values, since the leading 1 of
    // the predictor polynomial is included.
    CAtomHarness lpc(L"LPCOEFS", { x, 6.0, 0.9, std::wstring(L"Ai") });
    ASSERT_TRUE(lpc.Prepare());
    ASSERT_TRUE(lpc.Step());
    const Vector a = lpc.Values(1);
    // Model spectrum: scaled by 2 / n, Hamming-windowed, 32 bins of a 64-point transform.
    CAtomHarness spectrum(L"LPSPECTRUM",
        { x, 6.0, 0.9, std::wstring(L"Power"), SEmpty {}, SEmpty {}, SEmpty {}, std::wstring(L"yes") });
    ASSERT_TRUE(spectrum.Prepare());
    ASSERT_TRUE(spectrum.Step());
    const Vector power = spectrum.Values(1);
    // The script pre-emphasises x and appends a zero so that the length stays 64. It then solves
    // the Toeplitz equations of the autocorrelation r; the residual power is r[0] minus the dot
    // product of p and r[1:]. As h is 1 / A, the last line prints E / |A|^2. The order of output
    // is fixed: seven coefficients first, then 33 bins from 0 up to and including half the rate.
    const Vector expected
        = PythonValues("import scipy.linalg as sl, scipy.signal as ss\nx = " + NumpyVector(x)
            + "\ndef lpc(w, M):\n"
              "    r = np.array([np.dot(w[:len(w)-l], w[l:]) for l in range(M + 1)])\n"
              "    p = sl.solve_toeplitz(r[:-1], r[1:])\n"
              "    return np.concatenate(([1.0], -p)), r[0] - np.dot(p, r[1:])\n"
              "e = np.append(x[1:] - 0.9 * x[:-1], 0.0)\n"
              "a, E = lpc(e, 6)\nout(a)\n"
              "s = e * 2 / 64 * np.hamming(64)\n"
              "a2, E2 = lpc(s, 6)\n"
              "w, h = ss.freqz([1.0], a2, worN=33, include_nyquist=True)\n"
              "out(E2 / np.abs(1 / h) ** 2)");
    // Guards the indexing below, and turns a missing Python package into a readable message
    // instead of a read past the end.
    ASSERT_EQ(expected.size(), 7u + 33u) << "numpy/scipy missing";
    for (int j = 0; j < 7; ++j)
        EXPECT_NEAR(a[j], expected[j], 1e-9) << j;
    ASSERT_EQ(power.size(), 33u);
    // The tolerance is relative, because the power of a model spectrum can differ by orders of
    // magnitude between a resonance and a valley.
    for (int k = 0; k < 33; ++k)
        EXPECT_NEAR(power[k], expected[7 + k], 1e-9 * expected[7 + k]) << k;
}

TEST(AnalysisAtoms, TransformsMatchScipy)
{
    Vector x(24);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(0.4 * i) + 0.3 * std::cos(1.3 * i) + 0.01 * i * i;
    // The checks inside are EXPECT because this lambda returns a value; the ASSERT macros contain
    // a plain return and compile only in functions returning void.
    const auto run = [](const wchar_t* type, const std::vector<Value>& inputs) {
        CAtomHarness h(type, inputs);
        EXPECT_TRUE(h.Prepare()) << Narrow(h.Error());
        EXPECT_TRUE(h.Step());
        return h.Values(1);
    };
    const Vector forward = run(L"DCTRANS", { x });
    const Vector first13 = run(L"DCTRANS", { x, std::wstring(L"Forward"), 13.0 });
    const Vector inverse = run(L"DCTRANS", { x, std::wstring(L"Inverse") });
    const Vector padded = run(L"DCTRANS", { x, std::wstring(L"Inverse"), 32.0 });
    const Vector lowpass = run(L"DCTRANS", { x, std::wstring(L"Lowpass"), 5.0 });
    const Vector highpass0 = run(L"DCTRANS", { x, std::wstring(L"Highpass0"), 5.0 });
    const Vector same = run(L"DCTRANS", { x, std::wstring(L"Lowpass"), 0.0 });
    // Both parts make whole numbers of cycles in 256 samples, 8 and 21, so the frame joins up with
    // itself and a transform-based Hilbert output has no edge error.
    Vector sine(256);
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = std::sin(2 * std::numbers::pi * 8 * i / 256)
            + 0.5 * std::cos(2 * std::numbers::pi * 21 * i / 256 + 0.3);
    const Vector hilbert = run(L"HILBERT", { sine });
    const Vector envelope = run(L"HILBERT", { sine, SEmpty {}, SEmpty {}, std::wstring(L"Envelope") });
    const Vector odd = run(L"HILBERT", { Vector(x.begin(), x.begin() + 21) });
    const Vector expected
        = PythonValues("import scipy.signal as ss\nx = " + NumpyVector(x) + "\ns = " + NumpyVector(sine)
            + "\nout(sf.dct(x, norm='ortho'))\nout(sf.idct(x, norm='ortho'))\nout(sf.idct(np.append(x, "
              "np.zeros(8)), norm='ortho'))\n"
              "c = sf.dct(x, norm='ortho'); c[5:] = 0; out(sf.idct(c, norm='ortho'))\n"
              "c = sf.dct(x, norm='ortho'); c[1:5] = 0; out(sf.idct(c, norm='ortho'))\n"
              "a = ss.hilbert(s); out(a.imag); out(np.abs(a))\n"
              "out(ss.hilbert(x[:21], 32).imag[:21])");
    // The blocks in script order are 24 (DCT), 24 (inverse), 32 (padded inverse), 24 (low-pass),
    // 24 (high-pass), twice 256 (Hilbert and envelope) and 21. The term 24 * 5 + 8 covers the
    // first five.
    ASSERT_EQ(expected.size(), 24u * 5 + 8 + 256 * 2 + 21) << "numpy/scipy missing";
    std::size_t at = 0;
    // Compares one block and moves the cursor at past it. The calls below must therefore stand in
    // the same order as the out() calls of the script, and a new block has to be added in both
    // places and in the size check above.
    const auto check = [&](const Vector& got, std::size_t n, const char* what) {
        ASSERT_EQ(got.size(), n) << what;
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_NEAR(got[i], expected[at + i], 1e-9) << what << " " << i;
        at += n;
    };
    check(forward, 24, "DCT-II");
    // A shortened forward transform is just the first 13 coefficients of the full one, to the last
    // bit. It has no block of its own in the script, so it does not go through check.
    EXPECT_EQ(first13, Vector(forward.begin(), forward.begin() + 13));
    check(inverse, 24, "DCT-III");
    check(padded, 32, "DCT-III padded");
    check(lowpass, 24, "low-pass");
    check(highpass0, 24, "high-pass keeping 0");
    check(hilbert, 256, "Hilbert");
    check(envelope, 256, "envelope");
    // 21 samples padded to 32: scipy's padded analytic signal.
    check(odd, 21, "Hilbert padded");
    // A low-pass limit of 0 must act as no filtering: the signal comes back after both transforms,
    // up to rounding.
    for (std::size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(same[i], x[i], 1e-12);
}

TEST(AnalysisAtoms, TransformsTooShortForTheFftMatchNumpy)
{
    const Vector x { 1.0, 2.0, 0.5, -1.0, 3.0 };
    // SPECTRUM's complex type: the frame times 2 / N transformed at L points, laid out as the
    // FFT's with exact zeros in the imaginary parts of bins 0 and L/2.
    const struct {
        // The frame may be shorter than the transform, as with five values at 6 points; the rest
        // is padded with zeros. The scale 2 / N uses the frame's own length, not the padded one.
        Vector frame;
        double lfft;
        const wchar_t* method;
        int length;
    } spectra[] = {
        { x, 6, L"DFT", 6 },
        { Vector(x.begin(), x.begin() + 3), 4, L"FFT", 4 },
        { Vector { 1.0, -2.0 }, 2, L"DFT", 2 },
    };
    for (const auto& c : spectra) {
        CAtomHarness h(L"SPECTRUM",
            { c.frame, std::wstring(L"Complex"), SEmpty {}, c.lfft, SEmpty {}, SEmpty {}, SEmpty {},
                SEmpty {}, std::wstring(c.method) });
        ASSERT_TRUE(h.Prepare()) << Narrow(h.Error());
        ASSERT_TRUE(h.Step());
        const Vector y = h.Values(1);
        const Vector expected
            = PythonValues("x = " + NumpyVector(c.frame) + "\nX = np.fft.rfft(x * 2 / len(x), "
                + std::to_string(c.length) + ")\nout(np.column_stack((X.real, X.imag)).ravel())");
        // Bins 0 to L/2 as pairs of real and imaginary part make 2 * (L / 2 + 1) = L + 2 values.
        // Hence index 1 is the imaginary part of bin 0 and index L + 1 that of the last bin.
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(c.length + 2)) << "numpy missing";
        ASSERT_EQ(y.size(), expected.size());
        for (std::size_t i = 0; i < y.size(); ++i)
            EXPECT_NEAR(y[i], expected[i], 1e-14) << c.length << " at " << i;
        EXPECT_EQ(y[1], 0.0) << c.length;
        EXPECT_EQ(y[c.length + 1], 0.0) << c.length << ": the imaginary part of bin L/2";
    }
    // HILBERT of frames padded to 1, 2 and 4 points.
    for (std::size_t n : { 1, 2, 3, 4 }) {
        // The transform length is the next power of two: 1 and 2 stay as they are, 3 and 4 both
        // use 4. The script passes the same length to scipy and cuts the result back to the n
        // samples of the frame.
        const Vector frame(x.begin(), x.begin() + n);
        CAtomHarness h(L"HILBERT", { frame });
        ASSERT_TRUE(h.Prepare()) << Narrow(h.Error());
        ASSERT_TRUE(h.Step());
        const Vector y = h.Values(1);
        const Vector expected = PythonValues("import scipy.signal as ss\nx = " + NumpyVector(frame)
            + "\nout(ss.hilbert(x, " + std::to_string(n < 3 ? n : 4) + ").imag[:len(x)])");
        ASSERT_EQ(expected.size(), n) << "scipy missing";
        ASSERT_EQ(y.size(), n);
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_NEAR(y[i], expected[i], 1e-14) << n << " at " << i;
    }
    // LPSPECTRUM at 4 points: the model of order 2 at 0, pi / 2 and pi.
    Vector frame(40);
    // The frame of 40 samples is much longer than the 4 transform points. All of it enters the
    // autocorrelation; the 4 points only decide where the finished model is evaluated, which gives
    // 4 / 2 + 1 = 3 bins.
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = std::sin(0.7 * i) + 0.2 * std::sin(2.1 * i);
    CAtomHarness model(L"LPSPECTRUM",
        { frame, 2.0, SEmpty {}, std::wstring(L"Power"), SEmpty {}, 4.0, SEmpty {}, std::wstring(L"yes") });
    ASSERT_TRUE(model.Prepare()) << Narrow(model.Error());
    ASSERT_TRUE(model.Step());
    const Vector power = model.Values(1);
    const Vector expected
        = PythonValues("import scipy.linalg as sl, scipy.signal as ss\nx = " + NumpyVector(frame)
            + "\ns = x * 2 / len(x) * np.hamming(len(x))\n"
              "r = np.array([np.dot(s[:len(s)-l], s[l:]) for l in range(3)])\n"
              "p = sl.solve_toeplitz(r[:-1], r[1:])\n"
              "E = r[0] - np.dot(p, r[1:])\n"
              "w, h = ss.freqz([1.0], np.concatenate(([1.0], -p)), worN=3, include_nyquist=True)\n"
              "out(E / np.abs(1 / h) ** 2)");
    ASSERT_EQ(expected.size(), 3u) << "scipy missing";
    ASSERT_EQ(power.size(), 3u);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(power[k], expected[k], 1e-12 * expected[k]) << k;
}

TEST(AnalysisAtoms, HilbertFirApproachesTheTransform)
{
    // A tenth of a cycle per sample, that is ten samples per period. The output is compared at the
    // same index as the input, so the filter's own delay must already be taken out: 31 samples,
    // the half length of 63 taps, would be 3.1 periods and leave a phase error of 36 degrees.
    Vector sine(512);
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = std::sin(2 * std::numbers::pi * 0.1 * i);
    for (const wchar_t* type : { L"FIRRectangle", L"FIRBlackman" }) {
        CAtomHarness h(L"HILBERT", { sine, std::wstring(type), 63.0 });
        ASSERT_TRUE(h.Prepare());
        ASSERT_TRUE(h.Step());
        const Vector y = h.Values(1);
        // Away from the edges the output is -cos; the Blackman kernel ripples less.
        for (int i = 100; i < 400; i += 13)
            EXPECT_NEAR(y[i], -std::cos(2 * std::numbers::pi * 0.1 * i),
                std::wstring(type) == L"FIRBlackman" ? 0.01 : 0.05)
                << i;
    }
}

TEST(AnalysisAtoms, BandsAndWignerSizes)
{
    // A constant spectrum on a grid of 100 Hz from 0 to 8000 Hz. With X all ones, an unnormalised
    // band simply returns the sum of its weights.
    Vector f(81), x(81, 1.0);
    for (int i = 0; i < 81; ++i)
        f[i] = 100.0 * i;
    // Rectangles 1000 Hz wide hold 11 values each (both edges).
    CAtomHarness rect(L"SPBCOEFS", { x, f, 0.0, 8000.0, 8.0 });
    ASSERT_TRUE(rect.Prepare()) << Narrow(rect.Error());
    ASSERT_TRUE(rect.Step());
    EXPECT_EQ(rect.Values(1), Vector(8, 11.0));
    // Edge-adapted triangles: N = 3 over 1000 ... 3000 Hz; a ramp in X picks the weights.
    Vector ramp(81);
    // Sets only the bins at 1000, 2000 and 3000 Hz, which are the centres of the three triangles.
    // Each triangle is 1 at its own centre and 0 at its neighbours', so the outputs are 1, 10 and
    // 100 unmixed; any overlap at a centre would show up as a sum.
    for (int i = 0; i < 81; ++i)
        ramp[i] = i == 10 ? 1 : (i == 20 ? 10 : (i == 30 ? 100 : 0));
    CAtomHarness xtri(L"SPBCOEFS", { ramp, f, 1000.0, 3000.0, 3.0, std::wstring(L"XTriangle") });
    ASSERT_TRUE(xtri.Prepare()) << Narrow(xtri.Error());
    ASSERT_TRUE(xtri.Step());
    EXPECT_EQ(xtri.Values(1), (Vector { 1, 10, 100 }));
    // Normalised triangles give the weighted mean: 1 for a constant spectrum.
    CAtomHarness mean(
        L"SPBCOEFS", { x, f, 0.0, 8000.0, 4.0, std::wstring(L"Triangle"), std::wstring(L"yes") });
    ASSERT_TRUE(mean.Prepare());
    ASSERT_TRUE(mean.Step());
    for (double v : mean.Values(1))
        EXPECT_NEAR(v, 1, 1e-12);
    // The clamped edges are written back into the values F1 and F2 deliver.
    CAtomHarness edges(L"SPBCOEFS", { x, f, Vector { -50, 1000 }, Vector { 1000, 9000 } });
    ASSERT_TRUE(edges.Prepare()) << Narrow(edges.Error());
    // Needs no step, because the clamping happens during preparation. The grid ends at 0 and 8000
    // Hz, so -50 becomes 0 and 9000 becomes 8000.
    EXPECT_EQ(edges.atom->GetInput(3)->GetData()->GetVector(0)[0], 0);
    EXPECT_EQ(edges.atom->GetInput(4)->GetData()->GetVector(0)[1], 8000);
    const struct {
        std::vector<Value> inputs;
        const wchar_t* text;
    } refusals[] = {
        { { x, Vector(80, 1.0) },
            L"inputs X and F must be both vectors, and they must be equal of equal length - " },
        { { x, f, 0.0, 8000.0, 2.0, std::wstring(L"XTriangle") }, L"bad input N (no. of coefs) - " },
        { { x, f, 0.0, 8000.0, 79.0 }, L"band-processor initialization failed - " },
        { { x, f, 5000.0, 3000.0, 4.0 }, L"input F1 must be lower than input F2 - " },
    };
    for (const auto& r : refusals) {
        CAtomHarness h(L"SPBCOEFS", r.inputs);
        EXPECT_FALSE(h.Prepare());
        EXPECT_EQ(h.Error().rfind(r.text, 0), 0u) << Narrow(h.Error());
    }
    Vector tone(64);
    for (int i = 0; i < 64; ++i)
        tone[i] = std::cos(2 * std::numbers::pi * 0.125 * i);
    // The output length is a power of two. The 64 samples give 64 with or without a window length
    // in input 2, and the 100 asked for in input 4 is raised to 128.
    const struct {
        std::vector<Value> inputs;
        std::size_t length;
    } sizes[] = { { { tone }, 64 }, { { tone, 8.0 }, 64 }, { { tone, SEmpty {}, SEmpty {}, 100.0 }, 128 } };
    for (const auto& c : sizes) {
        CAtomHarness w(L"WIGNER", c.inputs);
        ASSERT_TRUE(w.Prepare()) << Narrow(w.Error());
        ASSERT_TRUE(w.Step());
        const Vector y = w.Values(1);
        ASSERT_EQ(y.size(), c.length);
        // The lag product z(t + r) z*(t - r) turns with twice the tone's frequency: a tone at an
        // eighth of the rate peaks at bin L/4.
        EXPECT_EQ(std::max_element(y.begin(), y.begin() + c.length / 2) - y.begin(),
            static_cast<long>(c.length / 4));
    }
    CAtomHarness tooShort(L"WIGNER", { Vector(12, 1.0) }); // f = 11 - 7 - 7 + 2 = -1
    EXPECT_FALSE(tooShort.Prepare());
    EXPECT_EQ(
        tooShort.Error().rfind(L"bad window length indicating badness in the first three inputs - ", 0), 0u);
}

TEST(AnalysisAtoms, WignerOfAToneLiesAtPositiveFrequencies)
{
    // With a long analytic-signal filter the tone's mirror image is gone: a tone at f of the
    // rate peaks at bin 2 L f, and bin L - 2 L f (its negative frequency) lies far below.
    Vector tone(129);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = std::cos(2 * std::numbers::pi * 0.125 * i + 0.3);
    CAtomHarness w(L"WIGNER", { tone, 7.0, 31.0 });
    ASSERT_TRUE(w.Prepare()) << Narrow(w.Error());
    ASSERT_TRUE(w.Step());
    const Vector y = w.Values(1);
    ASSERT_EQ(y.size(), 256u);
    EXPECT_EQ(std::max_element(y.begin(), y.end()) - y.begin(), 64);
    EXPECT_GT(y[64] - y[192], 20.0) << "the negative frequency is not suppressed";
}

TEST(AnalysisAtoms, PoleZeroModel)
{
    const std::vector<Value> none(10, SEmpty {});
    // Each row trips a different check of the preparation, which has to stop there and report the
    // text that belongs to it.
    const struct {
        std::vector<Value> inputs;
        const wchar_t* text;
    } refusals[] = {
        { { Vector(513, 0.0), SEmpty {}, SEmpty {}, SEmpty {}, SEmpty {}, SEmpty {}, 4.0, 8.0 },
            L"invalid df value - " },
        { { Vector(50, 0.0), 15.625, 100.0, SEmpty {}, SEmpty {}, SEmpty {}, 10.0, 20.0 },
            L"invalid nn or nd or ny value - " },
        { { Vector(513, 0.0), 15.625, SEmpty {}, 75.0, 100.0, 5.0, 4.0, 8.0 },
            L"invalid f1, f2 or nc value - " },
    };
    for (const auto& r : refusals) {
        CAtomHarness h(L"PZTF", r.inputs);
        EXPECT_FALSE(h.Prepare());
        EXPECT_EQ(h.Error().rfind(r.text, 0), 0u) << Narrow(h.Error());
    }
    // A fundamental not above three bins: only F0, NZ and NP are written.
    CAtomHarness low(L"PZTF", { Vector(100, 0.0), 20.0, 50.0, SEmpty {}, SEmpty {}, SEmpty {}, 4.0, 8.0 });
    // The fundamental of 50 lies below three bins of 20, which is 60. This is no error:
    // preparation and step succeed, F0 passes through, and outputs 4 and 5 hold -1 in place of a
    // count.
    ASSERT_TRUE(low.Prepare());
    ASSERT_TRUE(low.Step());
    EXPECT_EQ(low.Values(1), Vector { 50 });
    EXPECT_EQ(low.Values(4), Vector { -1 });
    EXPECT_EQ(low.Values(5), Vector { -1 });
    // A voiced spectrum of 513 bins: a two-resonance envelope with harmonics of 200 Hz.
    Vector sp(513);
    for (int k = 0; k < 513; ++k) {
        const double f = k * 15.625;
        const double envelope = 20
            * std::log10(
                1 / std::hypot(1 - f / 700, f / 350) + 0.5 / std::hypot(1 - f / 2200, f / 800) + 0.01);
        // Bumps with a width of 20 Hz at every multiple of 200 Hz below 8000. Halfway between two
        // of them, 100 Hz away, they have practically vanished, so the floor of 0.01 decides there
        // and the valleys lie 40 dB below the harmonics.
        double ripple = 0;
        for (int h = 1; h * 200 < 8000; ++h)
            ripple += std::exp(-0.5 * std::pow((f - h * 200) / 20, 2));
        sp[k] = envelope + 20 * std::log10(ripple + 0.01);
    }
    // F0 is left empty, so the atom has to find the 200 Hz from the spacing of the harmonics. The
    // tolerance of 2 Hz is far below the bin width, which means picking the nearest bin would not
    // be enough: 13 * 15.625 is 203.1.
    CAtomHarness fit(L"PZTF",
        { sp, 15.625, SEmpty {}, SEmpty {}, SEmpty {}, SEmpty {}, 4.0, 8.0, std::wstring(L"spline") });
    ASSERT_TRUE(fit.Prepare()) << Narrow(fit.Error());
    ASSERT_TRUE(fit.Step());
    EXPECT_NEAR(fit.Values(1)[0], 200, 2);
    EXPECT_EQ(fit.Values(3).size(), 12u);
    EXPECT_EQ(fit.Values(6).size(), 10u);
    EXPECT_EQ(fit.Values(7).size(), 10u);
    EXPECT_GE(fit.Values(5)[0], 1); // poles found
    const double e = fit.Values(9)[0];
    EXPECT_TRUE(std::isfinite(e));
    EXPECT_LT(e, 10); // dB off the envelope
}

TEST(AnalysisAtoms, LpSpectrumWithShortTransform)
{
    // LFFT below the frame length: buffers and window still cover the frame.
    Vector x(64);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(0.7 * i) + 0.2 * std::sin(2.1 * i);
    // The two atoms differ only in LFFT, 8 against 64. Frame, window and order are the same, so
    // both must arrive at the same model and merely evaluate it on a coarser or finer grid.
    CAtomHarness shortFft(L"LPSPECTRUM",
        { x, 4.0, SEmpty {}, std::wstring(L"Power"), SEmpty {}, 8.0, SEmpty {}, std::wstring(L"yes") });
    CAtomHarness full(L"LPSPECTRUM",
        { x, 4.0, SEmpty {}, std::wstring(L"Power"), SEmpty {}, 64.0, SEmpty {}, std::wstring(L"yes") });
    ASSERT_TRUE(shortFft.Prepare());
    ASSERT_TRUE(full.Prepare());
    ASSERT_TRUE(shortFft.Step());
    ASSERT_TRUE(full.Step());
    const Vector coarse = shortFft.Values(1), fine = full.Values(1);
    // 8 / 2 + 1 bins, both ends included.
    ASSERT_EQ(coarse.size(), 5u);
    // Bins k of 8 points fall on bins 8k of 64 points.
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(coarse[k], fine[8 * k], 1e-9 * fine[8 * k]) << k;
}

// Buffers are laid out for the sizes seen at preparation. When a vector of another length arrives
// later, the step must end with an error of the atom and not read or write beyond them, so the
// table has both longer and shorter replacements.
TEST(AnalysisAtoms, ChangedSizesEndTheStep)
{
    struct SChange {
        const wchar_t* type;
        std::vector<Value> inputs;
        Vector changed;
    };
    const SChange changes[] = {
        { L"AVR", { Vector { 1, 2 } }, Vector { 1, 2, 3, 4, 5, 6 } },
        { L"LPCOEFS", { Vector(8, 1.0), 2.0 }, Vector(16, 1.0) },
        { L"LPSPECTRUM", { Vector(8, 1.0), 2.0 }, Vector(4, 1.0) },
        { L"WINDOW", { Vector(8, 1.0) }, Vector(16, 1.0) },
        { L"VMERGE", { Vector { 1, 2 }, 4.0 }, Vector { 1, 2, 3 } },
        { L"VSPLIT", { Vector(10, 1.0), 3.0, 1.0, 3.0 }, Vector(5, 1.0) },
        { L"TONE", { Vector { 1, 1 }, Vector { 100, 200 }, Vector { 0, 0 }, SEmpty {}, 8000.0, 4.0 },
            Vector { 1 } },
        { L"PEAKS", { SEmpty {}, Vector { 0, 1, 0, 2, 0 } }, Vector { 0, 1, 0 } },
        { L"AWEIGHTS", { 8000.0, Vector { 1, 2, 3 } }, Vector { 1, 2, 3, 4, 5 } },
        { L"SPBCOEFS", { Vector { 1, 2, 3, 4 }, Vector { 1, 2, 3, 4 }, 1.0, 4.0, 1.0 }, Vector { 1, 2, 3 } },
        { L"DCTRANS", { Vector { 1, 2, 3, 4 } }, Vector { 1, 2, 3, 4, 5, 6 } },
        { L"HILBERT", { Vector(16, 1.0) }, Vector(32, 1.0) },
        { L"WIGNER", { Vector(64, 1.0) }, Vector(32, 1.0) },
    };
    for (const SChange& c : changes) {
        CAtomHarness h(c.type, c.inputs);
        ASSERT_TRUE(h.Prepare()) << Narrow(c.type);
        // The step with the original sizes has to succeed first; only then can the error below be
        // put down to the changed input.
        ASSERT_TRUE(h.Step()) << Narrow(c.type);
        // In PEAKS and AWEIGHTS the vector to be changed is on input 2; in the other rows it is on
        // input 1. A new row whose vector sits elsewhere has to be added to this choice.
        const int changedInput
            = std::wstring(c.type) == L"PEAKS" || std::wstring(c.type) == L"AWEIGHTS" ? 2 : 1;
        h.SetVector(changedInput, c.changed);
        h.Step();
        // Errors raised during a step begin with the atom's type and a colon, for example "AVR: ".
        // Only this prefix is checked, so the wording after it is free to change.
        EXPECT_EQ(h.Error().rfind(std::wstring(c.type) + L": ", 0), 0u) << Narrow(h.Error());
    }
}

} // namespace
} // namespace qor::test
