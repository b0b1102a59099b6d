// The transform built-ins against numpy.fft and scipy.fft (norm='ortho' for the DCT), at a
// tolerance of about 1e-12 N, and their shape rules and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/EvalFixture.h"
#include "tests/support/PythonReference.h"

namespace qor {
namespace {

using test::Elements;
using test::Evaluate;
using test::FakeResolver;
using test::NumpyArray;
using test::PythonValues;

// A deterministic test signal: rows x cols, different in every column.
qorNumber Signal(int rows, int cols)
{
    // Frequency, phase and offset depend on c, so a result that mixes up columns cannot match its
    // reference.
    qorNumber v(rows, cols);
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r)
            *v.GetElementPtr(r, c) = std::sin(0.37 * r * (c + 1)) + 0.25 * std::cos(2.1 * r + c) + 0.1 * c;
    return v;
}

// SetUp fills the resolver, Eval runs an expression on it, Np hands the same signal to Python and
// ExpectClose compares the two lists. gtest builds a new fixture for each test, so numbers added
// by one test do not reach another.
class Transforms : public ::testing::Test {
protected:
    void SetUp() override
    {
        names.numbers[L"x16"] = Signal(16, 3);
        names.numbers[L"x10"] = Signal(10, 1);
        names.numbers[L"x5"] = Signal(5, 1);
        names.numbers[L"x4"] = Signal(4, 1);
        names.numbers[L"x6"] = Signal(6, 1);
        names.numbers[L"x12"] = Signal(12, 1);
        names.numbers[L"x9"] = Signal(9, 1);
        names.numbers[L"x11"] = Signal(11, 1);
        names.numbers[L"x1000"] = Signal(1000, 2);
        // A log-magnitude spectrum of 17 bins (N = 32) for the cepstrum.
        qorNumber logSpectrum(17, 1);
        // 1.5 + cos stays at 0.5 or more, so the logarithm is finite.
        for (int k = 0; k < 17; ++k)
            *logSpectrum.GetElementPtr(k, 0) = std::log(1.5 + std::cos(0.4 * k)) + 0.05 * k;
        names.numbers[L"ls"] = logSpectrum;
    }

    // The expression's elements, column by column; fails the test when it fails.
    std::vector<double> Eval(const std::wstring& text, int rows, int cols)
    {
        // These checks are EXPECT because gtest's ASSERT macros cannot be used in a function that
        // returns a value. After a failure the caller goes on, and the size check in ExpectClose
        // keeps a result of the wrong length from being compared.
        test::Outcome out = Evaluate(text, &names);
        EXPECT_TRUE(out.ok) << "evaluation failed";
        EXPECT_EQ(out.value.GetRows(), rows);
        EXPECT_EQ(out.value.GetCols(), cols);
        return Elements(out.value);
    }

    void ExpectClose(const std::vector<double>& got, const std::vector<double>& expected, int n)
    {
        // ASSERT leaves this helper, not the test that called it, so the test's later comparisons
        // still run. The sizes must agree before the loop, which indexes both vectors by the
        // length of got.
        ASSERT_FALSE(expected.empty()) << "no reference from numpy";
        ASSERT_EQ(got.size(), expected.size());
        // The bound is absolute up to an expected value of 1 and relative above it: n = 16 and an
        // expected 50 allow 1.6e-11 * 50 = 8e-10.
        const double tolerance = 1e-12 * n;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], expected[i], tolerance * std::max(1.0, std::fabs(expected[i])))
                << "element " << i;
    }

    std::string Np(const wchar_t* name) { return NumpyArray(names.numbers[name]); }

    FakeResolver names;
};

// numpy's rfft as CCS pairs per column.
const char* kCcs = "def ccs(s):\n"
                   "    z = np.empty((2 * s.shape[0],) + s.shape[1:])\n"
                   "    z[0::2] = s.real; z[1::2] = s.imag\n"
                   "    return z\n";

TEST_F(Transforms, FftOfColumnsIsTheRealSpectrum)
{
    // N real points give N/2 + 1 bins, stored as alternating real and imaginary rows, so the
    // result has N + 2 rows: 9 bins and 18 rows for 16 points.
    ExpectClose(Eval(L"FFT(x16)", 18, 3),
        PythonValues(std::string(kCcs) + "out(ccs(np.fft.rfft(" + Np(L"x16") + ", axis=0)))"), 16);
    // 5 rows: padded to 8.
    ExpectClose(Eval(L"FFT(x5)", 10, 1),
        PythonValues(std::string(kCcs) + "out(ccs(np.fft.rfft(" + Np(L"x5") + ", 8, axis=0)))"), 8);
    // An explicit length is used exactly: 12 points, 1000 points.
    ExpectClose(Eval(L"FFT(x10, 12)", 14, 1),
        PythonValues(std::string(kCcs) + "out(ccs(np.fft.rfft(" + Np(L"x10") + ", 12, axis=0)))"), 12);
    // An explicit length of 0 stands for the row count without padding: 1000 points give 1002
    // rows, whereas FFT(x5) with no length is padded.
    ExpectClose(Eval(L"FFT(x1000, 0)", 1002, 2),
        PythonValues(std::string(kCcs) + "out(ccs(np.fft.rfft(" + Np(L"x1000") + ", axis=0)))"), 1000);
    // A length below the row count gives way to the rows.
    ExpectClose(Eval(L"FFT(x10, 4)", 12, 1),
        PythonValues(std::string(kCcs) + "out(ccs(np.fft.rfft(" + Np(L"x10") + ", axis=0)))"), 10);
}

TEST_F(Transforms, FftMagnitudeKinds)
{
    const std::string spectrum = "s = np.fft.rfft(" + Np(L"x16") + ", axis=0)\n";
    // Kinds 2 to 4 store one real value per bin, hence 9 rows where kind 0 has 18.
    ExpectClose(Eval(L"FFT(x16, 0, 2)", 9, 3), PythonValues(spectrum + "out(np.abs(s))"), 16);
    ExpectClose(Eval(L"FFT(x16, 0, 3)", 9, 3), PythonValues(spectrum + "out(np.abs(s)**2)"), 16);
    ExpectClose(Eval(L"FFT(x16, 0, 4, 0, 0, 0)", 9, 3),
        PythonValues(spectrum + "out(10*np.log10(np.abs(s)**2))"), 16);
    // The sixth argument is the dB reference: 2 lowers the level by 20 log10(2), about 6.02 dB,
    // while 0 in the case above lowers nothing.
    ExpectClose(Eval(L"FFT(x16, 0, 4, 0, 0, 2)", 9, 3),
        PythonValues(spectrum + "out(10*np.log10(np.abs(s)**2) - 20*math.log10(2))"), 16);
    // Kind 9 counts as kind 0.
    ExpectClose(
        Eval(L"FFT(x16, 0, 9)", 18, 3), PythonValues(std::string(kCcs) + spectrum + "out(ccs(s))"), 16);
}

TEST_F(Transforms, FftPolarWithDelayAndWrap)
{
    // Phases are compared on the circle: real bins (0 and N/2) sit exactly on the boundary of
    // the phase range, where either end is right.
    const std::vector<double> expected = PythonValues("s = np.fft.rfft(" + Np(L"x16")
        + ", axis=0)\n"
          "k = np.arange(9).reshape(9, 1)\n"
          "z = np.empty((18, 3)); z[0::2] = np.abs(s)\n"
          "z[1::2] = np.angle(s) - k * 2 * np.pi * 3 / 16\nout(z)");
    // 9 bins of magnitude and phase in 3 columns make 54 values. The check also stops the test
    // when Python returned nothing.
    ASSERT_EQ(expected.size(), 54u);
    for (const bool wrap : { false, true }) {
        // The delay of 3 samples takes k * 2 pi * 3 / 16 from the phase of bin k, which is 3 pi at
        // bin 8, so phases do leave a single turn and the range checks below have something to
        // test.
        const std::vector<double> got = Eval(wrap ? L"FFT(x16, 16, 1, 3, 1)" : L"FFT(x16, 16, 1, 3)", 18, 3);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); i += 2) {
            EXPECT_NEAR(got[i], expected[i], 1e-12 * 16 * std::max(1.0, expected[i]));
            const double phase = got[i + 1];
            // std::remainder gives the distance to the nearest multiple of 2 pi, so two phases a
            // whole turn apart count as equal.
            EXPECT_NEAR(std::remainder(phase - expected[i + 1], 2 * std::numbers::pi), 0, 1e-12 * 16)
                << "bin " << i / 2;
            if (wrap) {
                // With wrap the range is -pi to pi, with a little slack for rounding at both ends;
                // without it, the range is 0 up to but not including 2 pi.
                EXPECT_GE(phase, -std::numbers::pi - 1e-12);
                EXPECT_LE(phase, std::numbers::pi + 1e-12);
            } else {
                EXPECT_GE(phase, 0);
                EXPECT_LT(phase, 2 * std::numbers::pi);
            }
        }
    }
}

TEST_F(Transforms, InverseFft)
{
    // The round trip, and the inverse of a spectrum of any even length (12 points).
    ExpectClose(Eval(L"IFFT(FFT(x16))", 16, 3), Elements(names.numbers[L"x16"]), 16);
    // The spectrum has 14 rows and the inverse 12: x10 followed by its two padding zeros, to
    // within rounding.
    ExpectClose(Eval(L"IFFT(FFT(x10, 12))", 12, 1),
        PythonValues("out(np.fft.irfft(np.fft.rfft(" + Np(L"x10") + ", 12, axis=0), 12, axis=0))"), 12);
    // Polar input with a delay undoes the polar form's delay.
    ExpectClose(Eval(L"IFFT(FFT(x16, 16, 1, 3), 1, 3)", 16, 3), Elements(names.numbers[L"x16"]), 16);
}

TEST_F(Transforms, DftModes)
{
    ExpectClose(Eval(L"DFT(x6)", 8, 1),
        PythonValues(std::string(kCcs) + "out(ccs(np.fft.rfft(" + Np(L"x6") + ", axis=0)))"), 6);
    // Mode 1 reads the 12 rows as 6 complex numbers, real and imaginary parts alternating, and
    // returns the forward transform in the same layout. The tolerance therefore uses 6, not 12.
    ExpectClose(Eval(L"DFT(x12, 1)", 12, 1),
        PythonValues("a = " + Np(L"x12")
            + "[:, 0]\nz = np.fft.fft(a[0::2] + 1j * a[1::2])\nout(np.column_stack([z.real, "
              "z.imag]).ravel())"),
        6);
    // Mode 2 reads the 12 rows as 6 bins of a real signal's spectrum and returns 2 * (6 - 1) = 10
    // points.
    ExpectClose(Eval(L"DFT(x12, 2)", 10, 1),
        PythonValues("a = " + Np(L"x12") + "[:, 0]\nout(np.fft.irfft(a[0::2] + 1j * a[1::2], 10))"), 10);
    // Mode 3 is the inverse of mode 1 and includes the factor 1/6 that numpy's ifft applies.
    ExpectClose(Eval(L"DFT(x12, 3)", 12, 1),
        PythonValues("a = " + Np(L"x12")
            + "[:, 0]\nz = np.fft.ifft(a[0::2] + 1j * a[1::2])\nout(np.column_stack([z.real, "
              "z.imag]).ravel())"),
        6);
}

TEST_F(Transforms, CepstrumAndSmoothing)
{
    // The 17 bins are taken as a real, even log spectrum, so its inverse has 32 points. Without
    // further arguments the built-in returns the first 16 of them.
    const std::string c = "c = np.fft.irfft(" + Np(L"ls") + "[:, 0], 32)\n";
    ExpectClose(Eval(L"Cepstrum(ls)", 16, 1), PythonValues(c + "out(c[:16])"), 32);
    // Keeping 5 leaves points 0 to 4 and 27 to 31 and transforms back to 17 bins. Point 27 stays
    // although its mirror, 5, is cleared, so the spectrum is not purely real and the reference
    // takes its real part.
    ExpectClose(
        Eval(L"Cepstrum(ls, 5)", 17, 1), PythonValues(c + "c[5:27] = 0\nout(np.fft.rfft(c).real)"), 32);
    // With three arguments the second is the number of leading points dropped and the third the
    // number kept: 2 and 4 leave points 2 to 5 and 26 to 29.
    ExpectClose(Eval(L"Cepstrum(ls, 2, 4)", 17, 1),
        PythonValues(c + "c[:2] = 0; c[30:] = 0; c[6:26] = 0\nout(np.fft.rfft(c).real)"), 32);
    // keep reaching N/2 keeps everything.
    ExpectClose(Eval(L"Cepstrum(ls, 16)", 17, 1), Elements(names.numbers[L"ls"]), 32);
}

TEST_F(Transforms, OrthonormalCosineTransform)
{
    ExpectClose(
        Eval(L"DCT(x10)", 10, 1), PythonValues("out(sf.dct(" + Np(L"x10") + "[:, 0], norm='ortho'))"), 10);
    // A forward count below the row count cuts the result: the transform still runs over 5 points
    // and its first 3 coefficients are returned.
    ExpectClose(
        Eval(L"DCT(x5, 3)", 3, 1), PythonValues("out(sf.dct(" + Np(L"x5") + "[:, 0], norm='ortho')[:3])"), 5);
    // For the inverse, a count above the row count pads the 5 coefficients with zeros and sets the
    // output length to 8.
    ExpectClose(Eval(L"DCT(x5, 8, 1)", 8, 1),
        PythonValues("out(sf.idct(" + Np(L"x5") + "[:, 0], n=8, norm='ortho'))"), 8);
    // A count below the row count leaves the inverse at 10 points, but coefficients 4 to 9 are
    // treated as zero.
    ExpectClose(Eval(L"DCT(x10, 4, 1)", 10, 1),
        PythonValues("a = " + Np(L"x10") + "[:, 0].copy(); a[4:] = 0\nout(sf.idct(a, norm='ortho'))"), 10);
    ExpectClose(Eval(L"DCT(DCT(x10), 0, 1)", 10, 1), Elements(names.numbers[L"x10"]), 10);
}

TEST_F(Transforms, ManyColumnsGiveTheSameBitsAsOne)
{
    // Enough columns to be split across threads: every column of the result must be the
    // transform of its column alone, bit for bit.
    const qorNumber one = Signal(64, 1);
    // The factor 1 + c % 7 runs from 1 to 7, so neighbouring columns differ and a result stored in
    // the wrong column is noticed.
    qorNumber many(64, 1500);
    for (int c = 0; c < 1500; ++c)
        for (int r = 0; r < 64; ++r)
            *many.GetElementPtr(r, c) = one.GetValue(r, 0) * (1 + c % 7);
    names.numbers[L"one"] = one;
    names.numbers[L"many"] = many;
    for (const wchar_t* kind : { L"0", L"2" }) {
        test::Outcome all = Evaluate(std::wstring(L"FFT(many, 0, ") + kind + L")", &names);
        test::Outcome single = Evaluate(std::wstring(L"FFT(one, 0, ") + kind + L")", &names);
        ASSERT_TRUE(all.ok && single.ok);
        // Columns 0, 7, 14 and so on have the factor 1 and equal the single column exactly, so
        // they can be compared without a tolerance.
        for (int c = 0; c < 1500; c += 7)
            for (int r = 0; r < single.value.GetRows(); ++r)
                ASSERT_EQ(all.value.GetValue(r, c), single.value.GetValue(r, 0))
                    << "column " << c << " row " << r;
    }
}

struct SShapeCase {
    const wchar_t* expression;
    int rows; // 0: the call fails with "eval function failed"
    int cols;
    double scalar; // the value of a 1 x 1 result
};

// WithParamInterface is added to Transforms instead of using TestWithParam, which would bring in a
// second ::testing::Test base.
class TransformShapes : public Transforms, public ::testing::WithParamInterface<SShapeCase> { };

TEST_P(TransformShapes, GivesItsShapeOrFails)
{
    const SShapeCase& c = GetParam();
    test::Outcome out = Evaluate(c.expression, &names);
    if (c.rows == 0) {
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.error, 33);
        return;
    }
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.value.GetRows(), c.rows);
    EXPECT_EQ(out.value.GetCols(), c.cols);
    if (c.rows == 1 && c.cols == 1) {
        // Exact comparison suits these results, which are whole numbers.
        EXPECT_EQ(out.value.GetValue(0, 0), c.scalar);
    }
}

// A scalar given to FFT is answered with a length: 5 and -3 give 8, 9 gives 10 and 12.7 gives 12.
// Cepstrum takes x5 as 5 bins of N = 8 and returns 4 values, so skipping 2 and keeping 3 goes past
// N/2 = 4 and fails. NPow2 of a matrix uses its rows: 1000 x 2 gives 1024. The last case exceeds
// the int range, so its result must be kept as a double.
INSTANTIATE_TEST_SUITE_P(Cases, TransformShapes,
    ::testing::Values(SShapeCase { L"FFT(5)", 1, 1, 8 }, SShapeCase { L"FFT(9)", 1, 1, 10 },
        SShapeCase { L"FFT(12.7)", 1, 1, 12 }, SShapeCase { L"FFT(-3)", 1, 1, 8 },
        SShapeCase { L"FFT(x4)", 0, 0, 0 }, SShapeCase { L"FFT(x5, 6)", 0, 0, 0 },
        SShapeCase { L"FFT(x5, 9)", 0, 0, 0 }, SShapeCase { L"FFT(3, 16)", 0, 0, 0 },
        SShapeCase { L"IFFT(FFT(x5, 0, 0))", 0, 0, 0 }, // 5 is odd
        SShapeCase { L"IFFT(x9)", 0, 0, 0 }, SShapeCase { L"IFFT(x11)", 0, 0, 0 },
        SShapeCase { L"DFT(x6, 2)", 4, 1, 0 }, SShapeCase { L"DFT(x6, 5)", 0, 0, 0 },
        SShapeCase { L"DFT(x5)", 0, 0, 0 }, SShapeCase { L"DFT(x16)", 0, 0, 0 },
        SShapeCase { L"Cepstrum(x6)", 0, 0, 0 }, SShapeCase { L"Cepstrum(x5)", 4, 1, 0 },
        SShapeCase { L"Cepstrum(x5, 1)", 0, 0, 0 }, SShapeCase { L"Cepstrum(x5, 5)", 0, 0, 0 },
        SShapeCase { L"Cepstrum(x5, 2, 3)", 0, 0, 0 }, SShapeCase { L"Cepstrum(x5, -1, 2)", 0, 0, 0 },
        SShapeCase { L"DCT(3)", 0, 0, 0 }, SShapeCase { L"NPow2(0)", 1, 1, 0 },
        SShapeCase { L"NPow2(1)", 1, 1, 1 }, SShapeCase { L"NPow2(5)", 1, 1, 8 },
        SShapeCase { L"NPow2(-7)", 1, 1, 0 }, SShapeCase { L"NPow2(x1000)", 1, 1, 1024 },
        SShapeCase { L"NPow2(2147483647)", 1, 1, 2147483648.0 }));

} // namespace
} // namespace qor
