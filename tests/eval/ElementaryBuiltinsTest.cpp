// The elementary built-ins, checked against values computed by hand (or with Python's
// math module): constants, shapes, element functions, rounding and clipping, frequency
// scales with their round trips, cents and levels, the threshold of hearing, matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/EvalFixture.h"

namespace qor {
namespace {

using test::Elements;
using test::Evaluate;
using test::FakeResolver;
using test::Mat;
using test::Vec;

// Tests built on this fixture get a fresh object, so the names below are filled in again before
// each test body and nothing leaks from one test to the next. The helpers differ in how much they
// check: Value insists on a scalar, Vector on success, Error on neither.
class Elementary : public ::testing::Test {
protected:
    // Mat takes its numbers row by row, so M is [1 2; 3 4], while Elements reads a result back
    // column by column. S has proportional rows (1*4 - 2*2 = 0) and Z has a row of zeros; both are
    // there for the inverse and determinant cases. v and w differ in length so that pairing them
    // must fail.
    void SetUp() override
    {
        names.numbers[L"v"] = Vec({ 1, 2.5, 4 });
        names.numbers[L"w"] = Vec({ 2, 3 });
        names.numbers[L"p"] = Vec({ 1, -1 });
        names.numbers[L"q"] = Vec({ 1, 1 });
        names.numbers[L"M"] = Mat(2, 2, { 1, 2, 3, 4 });
        names.numbers[L"S"] = Mat(2, 2, { 1, 2, 2, 4 });
        names.numbers[L"W"] = Mat(2, 3, { 1, 2, 3, 4, 5, 6 });
        names.numbers[L"Z"] = Mat(3, 3, { 1, 2, 3, 0, 0, 0, 4, 5, 6 });
        names.numbers[L"K"] = Mat(3, 3, { 2, 0, 1, 1, 3, 2, 1, 1, 2 });
        names.numbers[L"r"] = Vec({ 3, 4 });
        names.numbers[L"f"] = Vec({ 0, 440, 1000, 8000 });
    }

    // The scalar check matters because a vector whose first element happens to be right would
    // otherwise pass.
    double Value(const std::wstring& text)
    {
        auto out = Evaluate(text, &names);
        EXPECT_TRUE(out.ok) << "error " << out.error;
        EXPECT_TRUE(out.value.IsScalar());
        return out.value.GetValue(0, 0);
    }

    // This flattens the result and says nothing of its shape, so a test that cares about rows and
    // columns has to evaluate the text itself, as Matrices does.
    std::vector<double> Vector(const std::wstring& text)
    {
        auto out = Evaluate(text, &names);
        EXPECT_TRUE(out.ok) << "error " << out.error;
        return Elements(out.value);
    }

    // In the cases here 2 means too few arguments, 3 too many, and 33 an argument whose value or
    // shape the function does not accept.
    int Error(const std::wstring& text) { return Evaluate(text, &names).error; }

    FakeResolver names;
};

TEST_F(Elementary, ConstantsAndShapes)
{
    EXPECT_EQ(Value(L"Pi"), 2 * std::asin(1.0));
    EXPECT_EQ(Value(L"E"), std::exp(1.0));
    EXPECT_EQ(Value(L"True"), 1);
    EXPECT_EQ(Value(L"False"), 0);
    EXPECT_EQ(Value(L"Cols(W)"), 3);
    EXPECT_EQ(Value(L"NCol(W)"), 3);
    EXPECT_EQ(Value(L"Rows(W)"), 2);
    EXPECT_EQ(Value(L"NRow(W)"), 2);
    // A vector is a column: three elements give three rows and one column.
    EXPECT_EQ(Value(L"Cols(v)"), 1);
    EXPECT_EQ(Value(L"Rows(v)"), 3);
    EXPECT_EQ(Value(L"Rows(7)"), 1);
}

TEST_F(Elementary, TrigonometryAndExponentials)
{
    EXPECT_DOUBLE_EQ(Value(L"Sin(Pi/2)"), 1);
    EXPECT_DOUBLE_EQ(Value(L"ASin(1)"), std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(Value(L"Cos(0)"), 1);
    EXPECT_DOUBLE_EQ(Value(L"ACos(-1)"), std::numbers::pi);
    EXPECT_NEAR(Value(L"Tan(Pi/4)"), 1, 1e-15);
    EXPECT_DOUBLE_EQ(Value(L"ATan(1)"), std::numbers::pi / 4);
    // Outside its domain the function still succeeds and yields NaN; it is not an error, so Value
    // can be used here.
    EXPECT_TRUE(std::isnan(Value(L"ASin(2)")));
    // atan2 with the first argument as the ordinate: (1, -1) lies at 135 degrees.
    EXPECT_DOUBLE_EQ(Value(L"ATan(1, -1)"), 2.356194490192345);
    // Two vectors are paired element by element: (1, 1) gives 45 degrees and (-1, 1) gives -45.
    // The next line shows that lengths 3 and 2 cannot be paired.
    EXPECT_EQ(Vector(L"ATan(p, q)"), (std::vector<double> { std::numbers::pi / 4, -std::numbers::pi / 4 }));
    EXPECT_EQ(Error(L"ATan(v, w)"), 33);

    EXPECT_DOUBLE_EQ(Value(L"Exp(1)"), std::numbers::e);
    EXPECT_DOUBLE_EQ(Value(L"Exp(0)"), 1);
    // With two arguments the first is the exponent and the second the base, so this is 2^3 = 8 and
    // not 3^2 = 9. Either may be a vector: Exp(2, w) is 2^2, 3^2 and Exp(w, 2) is 2^2, 2^3.
    EXPECT_EQ(Value(L"Exp(3, 2)"), 8);
    EXPECT_EQ(Vector(L"Exp(2, w)"), (std::vector<double> { 4, 9 }));
    EXPECT_EQ(Vector(L"Exp(w, 2)"), (std::vector<double> { 4, 8 }));
    EXPECT_EQ(Vector(L"Exp(w, w)"), (std::vector<double> { 4, 27 }));
    EXPECT_EQ(Error(L"Exp(v, w)"), 33);
    EXPECT_EQ(Error(L"Exp(1, 2, 3)"), 3);
}

TEST_F(Elementary, RootsAndLogarithms)
{
    EXPECT_EQ(Value(L"Sqrt(16)"), 4);
    EXPECT_DOUBLE_EQ(Value(L"Sqrt(2)"), std::numbers::sqrt2);
    EXPECT_EQ(Value(L"Sqrt(0)"), 0);
    EXPECT_TRUE(std::isnan(Value(L"Sqrt(-4)")));
    EXPECT_EQ(Vector(L"Sqrt(w ?* w)"), (std::vector<double> { 2, 3 }));

    EXPECT_DOUBLE_EQ(Value(L"Ln(E)"), 1);
    // Zero and negative input are held at the logarithm of the smallest normal double, about
    // 2.2e-308, so the result stays finite. Sqrt(-4) above behaves differently and gives NaN.
    EXPECT_DOUBLE_EQ(Value(L"Ln(0)"), -708.3964185322641);
    EXPECT_DOUBLE_EQ(Value(L"Ln(-1)"), -708.3964185322641);
    EXPECT_DOUBLE_EQ(Value(L"Ld(8)"), 3);
    EXPECT_DOUBLE_EQ(Value(L"Log(100)"), 2);
    // The second argument is the base. Bases 1 and 0.5 and a vector as base are refused below.
    EXPECT_DOUBLE_EQ(Value(L"Log(8, 2)"), 3);
    EXPECT_DOUBLE_EQ(Value(L"Log(81, 3)"), 4);
    EXPECT_EQ(Error(L"Log(8, 1)"), 33);
    EXPECT_EQ(Error(L"Log(8, 0.5)"), 33);
    EXPECT_EQ(Error(L"Log(8, w)"), 33);
    EXPECT_EQ(Error(L"Ln(8, 2)"), 3);
}

TEST_F(Elementary, ElementFunctions)
{
    EXPECT_EQ(Vector(L"Absv(-v)"), (std::vector<double> { 1, 2.5, 4 }));
    // At zero the quotient sin(x)/x would be 0/0, so its limit 1 is expected exactly.
    EXPECT_EQ(Value(L"SinX(0)"), 1);
    EXPECT_EQ(Value(L"SinC(0)"), 1);
    EXPECT_DOUBLE_EQ(Value(L"SinX(Pi/2)"), 2 / std::numbers::pi);
    EXPECT_DOUBLE_EQ(Value(L"SinC(Pi)"), std::sin(std::numbers::pi) / std::numbers::pi);
    // Zero counts as positive, so the result is 1 here and not 0.
    EXPECT_EQ(Value(L"Sign(0)"), 1);
    EXPECT_EQ(Value(L"Sign(5)"), 1);
    EXPECT_EQ(Value(L"Sign(-0.1)"), -1);
    EXPECT_EQ(Vector(L"Sign(-p)"), (std::vector<double> { -1, 1 }));
}

// One expression and the exact number it must give; the comparison allows no tolerance.
struct RoundingCase {
    const wchar_t* text;
    double expected;
};

// Elementary brings the names and Value, the parameter interface brings GetParam, so the cases run
// through the same evaluation as the plain tests.
class Rounding : public Elementary, public ::testing::WithParamInterface<RoundingCase> { };

TEST_P(Rounding, GivesTheInteger)
{
    EXPECT_EQ(Value(GetParam().text), GetParam().expected);
}

// The second argument of Int picks the rule: without it the fraction is cut off (-2.7 gives -2), 1
// rounds halves away from zero (-2.5 gives -3), 2 goes down (-2.7 gives -3). A fractional 1.9 acts
// as 1, since 2.7 gives 3. Int and Round stop at the limits of a 32-bit integer, so 3e9 becomes
// 2147483647, while Floor leaves 3e9 as it is.
INSTANTIATE_TEST_SUITE_P(Elementary, Rounding,
    ::testing::Values(RoundingCase { L"Int(-2.7)", -2 }, RoundingCase { L"Int(2.7)", 2 },
        RoundingCase { L"Int(-2.7, 2)", -3 }, RoundingCase { L"Int(2.5, 1)", 3 },
        RoundingCase { L"Int(-2.5, 1)", -3 }, RoundingCase { L"Int(-2.7, 1)", -3 },
        RoundingCase { L"Int(2.7, 3)", 2 }, RoundingCase { L"Int(2.7, 1.9)", 3 },
        RoundingCase { L"Int(2.7, w)", 2 }, RoundingCase { L"Int(3e9)", 2147483647.0 },
        RoundingCase { L"Int(-3e9)", -2147483648.0 }, RoundingCase { L"Int(2147483647.5)", 2147483647 },
        RoundingCase { L"Round(2.5)", 3 }, RoundingCase { L"Round(-2.5)", -3 },
        RoundingCase { L"Round(-1.6)", -2 }, RoundingCase { L"Round(-1.4)", -1 },
        RoundingCase { L"Round(0.49)", 0 }, RoundingCase { L"Round(3e9)", 2147483647.0 },
        RoundingCase { L"Floor(-2.5)", -3 }, RoundingCase { L"Floor(2.5)", 2 },
        RoundingCase { L"Floor(3e9)", 3e9 }));

TEST_F(Elementary, Clipping)
{
    EXPECT_EQ(Vector(L"limit(v, 2, 3)"), (std::vector<double> { 2, 2.5, 3 }));
    // With the limits crossed the upper one wins: raising 1, 2.5, 4 to at least 3 gives 3, 3, 4,
    // and capping at 2 then gives 2 throughout.
    EXPECT_EQ(Vector(L"limit(v, 3, 2)"), (std::vector<double> { 2, 2, 2 }));
    EXPECT_EQ(Vector(L"limitlow(v, 2)"), (std::vector<double> { 2, 2.5, 4 }));
    EXPECT_EQ(Vector(L"limithigh(v, 2)"), (std::vector<double> { 1, 2, 2 }));
    // The upper-case spelling must reach the same function as the lower-case one above.
    EXPECT_EQ(Value(L"LIMIT(7, 0, 5)"), 5);
    EXPECT_EQ(Error(L"limit(v, w, 3)"), 33);
    EXPECT_EQ(Error(L"limit(v, 1, w)"), 33);
    EXPECT_EQ(Error(L"limitlow(v, w)"), 33);
    EXPECT_EQ(Error(L"limithigh(v, w)"), 33);
    EXPECT_EQ(Error(L"limit(v, 1)"), 2);
}

TEST_F(Elementary, FrequencyScales)
{
    // The formula written out for 1 kHz: 0.76 times 1, and (1000/7500)^2 = 1/56.25. The next line
    // pins the same result as a number.
    EXPECT_DOUBLE_EQ(Value(L"Hz2Bark(1000)"), 13 * std::atan(0.76) + 3.5 * std::atan(1 / 56.25));
    EXPECT_DOUBLE_EQ(Value(L"Hz2Bark(1000)"), 8.510531510721993);
    EXPECT_DOUBLE_EQ(Value(L"Hz2Mel(1000)"), 999.9855371396244);
    EXPECT_DOUBLE_EQ(Value(L"Mel2Hz(1000)"), 1000.021816457287);
    EXPECT_DOUBLE_EQ(Value(L"Hz2ERB(1000)"), 14.160589792577975);
    EXPECT_DOUBLE_EQ(Value(L"ERB2Hz(10)"), 491.25597515944503);
    for (const wchar_t* name : { L"Hz2Bark", L"Bark2Hz", L"Hz2Mel", L"Mel2Hz", L"Hz2ERB", L"ERB2Hz" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Value(std::wstring(name) + L"(0)"), 0);
        // name is a pointer, so one side is made a wstring to compare the text and not two
        // addresses. The negative input is not tried for this one function.
        if (name != std::wstring(L"Bark2Hz")) {
            EXPECT_EQ(Value(std::wstring(name) + L"(-5)"), 0);
        }
    }
    // The bisection ends within 1e-5 Bark of the target.
    EXPECT_NEAR(Value(L"Bark2Hz(8.510531510721993)"), 1000, 0.002);
    // Near 1000 Hz the scale rises by about 0.0064 Bark per Hz, so an error of 1e-5 Bark is about
    // 0.0016 Hz, which explains the 0.002 allowed above. Here the result is back in Bark and the
    // bound applies directly.
    EXPECT_NEAR(Value(L"Hz2Bark(Bark2Hz(4.207279385660426))"), 4.207279385660426, 1e-5);
}

TEST_F(Elementary, FrequencyScalesRoundTrip)
{
    // These must stay equal to the vector f in SetUp, since the round trips are compared with
    // them.
    const std::vector<double> hz { 0, 440, 1000, 8000 };
    // The tolerance grows with the expected value but stays usable at zero: 1e-12 allows 1e-12 at
    // 0 Hz and about 8e-9 at 8000 Hz. A size mismatch leaves the lambda before an element is read
    // out of range.
    auto near = [](const std::vector<double>& got, const std::vector<double>& want, double tolerance) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], want[i], tolerance * (1 + want[i])) << i;
    };
    near(Vector(L"Mel2Hz(Hz2Mel(f))"), hz, 1e-12);
    near(Vector(L"ERB2Hz(Hz2ERB(f))"), hz, 1e-12);
    // The inverse of the Bark scale is searched for and not computed in closed form, hence the
    // much wider tolerance.
    near(Vector(L"Bark2Hz(Hz2Bark(f))"), hz, 1e-5);
    near(Vector(L"Cent2Hz(Hz2Cent(f, 440), 440)"), hz, 1e-12);
    near(Vector(L"Hz2ERB(ERB2Hz(Hz2ERB(f)))"), Vector(L"Hz2ERB(f)"), 1e-12);
    near(Vector(L"Log2Lin(Lin2Log(w, 2, 10), 2, 10)"), { 2, 3 }, 1e-12);
    near(Vector(L"dB(Lin2Log(w))"), { 2, 3 }, 1e-12);
}

TEST_F(Elementary, CentsAndLevels)
{
    EXPECT_EQ(Value(L"Hz2Cent(440, 440)"), 0);
    // -1000000 stands in for minus infinity when the frequency or the reference is zero. Cent2Hz
    // turns it back into exactly 0, which lets the 0 Hz element survive the round trip above.
    EXPECT_EQ(Value(L"Hz2Cent(0)"), -1000000);
    EXPECT_EQ(Value(L"Hz2Cent(440, 0)"), -1000000);
    EXPECT_DOUBLE_EQ(Value(L"Hz2Cent(880, 440)"), 1200);
    // The third argument is an offset added to the cents: one octave is 1200, plus 100. Cent2Hz
    // takes it off again, so 1300 with offset 100 is 880 for a reference of 440.
    EXPECT_DOUBLE_EQ(Value(L"Hz2Cent(880, 440, 100)"), 1300);
    EXPECT_DOUBLE_EQ(Value(L"Hz2Cent(1000, 440)"), 1421.3094853649134);
    // A vector in place of a scalar argument is ignored: the reference stays 1.
    EXPECT_DOUBLE_EQ(Value(L"Hz2Cent(2, w)"), 1200);
    EXPECT_DOUBLE_EQ(Value(L"Cent2Hz(1200, 100)"), 200);
    EXPECT_DOUBLE_EQ(Value(L"Cent(2400)"), 4);
    EXPECT_DOUBLE_EQ(Value(L"Cent2Hz(1300, 440, 100)"), 880);
    EXPECT_EQ(Value(L"Cent2Hz(-1000000)"), 0);
    EXPECT_EQ(Value(L"Cent2Hz(0, -1)"), 0);

    // The arguments are value, reference and factor: 10 * log10(10/1) = 10. Left out, the
    // reference is 1 and the factor 20, so 100 gives 40.
    EXPECT_DOUBLE_EQ(Value(L"Lin2Log(10, 1, 10)"), 10);
    EXPECT_DOUBLE_EQ(Value(L"Lin2Log(100)"), 40);
    EXPECT_DOUBLE_EQ(Value(L"Lin2Log(0.5)"), -6.020599913279624);
    EXPECT_EQ(Value(L"Lin2Log(0)"), -1000000);
    EXPECT_EQ(Value(L"Lin2Log(1, 1, 0)"), -1000000);
    EXPECT_DOUBLE_EQ(Value(L"dB(20)"), 10);
    EXPECT_DOUBLE_EQ(Value(L"Log2Lin(20)"), 10);
    EXPECT_DOUBLE_EQ(Value(L"dB(-6)"), 0.5011872336272722);
    // The inverse, 2 * 10^(10/10) = 20. A factor of zero would divide by zero in the exponent; the
    // last check expects 0 for it.
    EXPECT_DOUBLE_EQ(Value(L"Log2Lin(10, 2, 10)"), 20);
    EXPECT_EQ(Value(L"dB(-1000000)"), 0);
    EXPECT_EQ(Value(L"dB(0, 1, 0)"), 0);
}

TEST_F(Elementary, ThresholdOfHearing)
{
    // The formula takes kHz, so at 1000 Hz the powers of the frequency are 1 and the exponent is
    // -0.6 * (1 - 3.3)^2 = -3.174. An input of 0 Hz gives the same value as 1000 Hz.
    EXPECT_DOUBLE_EQ(Value(L"HTH(1000)"), 3.64 - 6.5 * std::exp(-3.174) + 0.001);
    EXPECT_DOUBLE_EQ(Value(L"HTH(1000)"), 3.369066525895342);
    EXPECT_DOUBLE_EQ(Value(L"HTH(0)"), 3.369066525895342);
    EXPECT_DOUBLE_EQ(Value(L"HTH(100)"), 22.95289635166741);
    EXPECT_DOUBLE_EQ(Value(L"HTH(4000, 0)"), -3.3875449955780423);
    EXPECT_DOUBLE_EQ(Value(L"HTH(1000, 1)"), 1.4738501375256567);
    EXPECT_DOUBLE_EQ(Value(L"HTH(1000, w)"), 3.369066525895342);
    // Weighting curves against the standard's pole formula: A at 100 Hz is 19.145 dB down,
    // C 0.300 dB; both are 1 at 1 kHz.
    EXPECT_NEAR(Value(L"HTH(100, 2)"), 19.145095819012422, 0.01);
    // Modes 2 and 4 give the attenuation in dB, 3 and 5 the same curves as a factor:
    // 10^(-19.145/20) is about 0.1103. That is why 0 Hz gives 80 in mode 2 but 0 in mode 5.
    EXPECT_NEAR(Value(L"HTH(100, 3)"), 0.11034310714066875, 0.0002);
    EXPECT_NEAR(Value(L"HTH(100, 4)"), 0.29966786713883375, 0.01);
    EXPECT_NEAR(Value(L"HTH(100, 5)"), 0.9660878197512578, 0.0002);
    EXPECT_NEAR(Value(L"HTH(1000, 2)"), 0, 0.001);
    EXPECT_EQ(Value(L"HTH(0, 2)"), 80);
    EXPECT_EQ(Value(L"HTH(0, 5)"), 0);
    EXPECT_EQ(Vector(L"HTH(w, 3.7)").size(), 2u);
    // The modes are kept as text because they are pasted into the expression; Sqrt(-1) supplies a
    // NaN, which must be refused like a number out of range.
    for (const wchar_t* mode : { L"6", L"7", L"-1", L"Sqrt(-1)" }) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(Error(std::wstring(L"HTH(1000, ") + mode + L")"), 33);
    }
}

TEST_F(Elementary, Matrices)
{
    auto w = Evaluate(L"Trn(W)", &names);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.value.GetRows(), 3);
    EXPECT_EQ(w.value.GetCols(), 2);
    EXPECT_EQ(Elements(w.value), (std::vector<double> { 1, 2, 3, 4, 5, 6 }));
    EXPECT_EQ(Vector(L"Trn(v)"), (std::vector<double> { 1, 2.5, 4 }));

    // Two columns give the outer product, w times v transposed: rows 2 5 8 and 3 7.5 12, listed
    // below column by column.
    auto outer = Evaluate(L"Mul(w, v)", &names);
    ASSERT_TRUE(outer.ok);
    EXPECT_EQ(outer.value.GetRows(), 2);
    EXPECT_EQ(outer.value.GetCols(), 3);
    EXPECT_EQ(Elements(outer.value), (std::vector<double> { 2, 3, 5, 7.5, 8, 12 }));
    EXPECT_EQ(Vector(L"Mul(2, w)"), (std::vector<double> { 4, 6 }));
    EXPECT_EQ(Vector(L"Mul(M, w)"), (std::vector<double> { 8, 18 }));
    EXPECT_EQ(Error(L"Mul(v, M)"), 33);

    EXPECT_EQ(Value(L"Inv(4)"), 0.25);
    EXPECT_EQ(Error(L"Inv(0)"), 33);
    // The determinant is -2, so the inverse is [-2 1; 1.5 -0.5], again read by columns.
    EXPECT_EQ(Vector(L"Inv(M)"), (std::vector<double> { -2, 1.5, 1, -0.5 }));
    EXPECT_EQ(Error(L"Inv(S)"), 33);
    EXPECT_EQ(Error(L"Inv(W)"), 33);

    // Abs is the magnitude of the whole value, sqrt(9 + 16) = 5 for r, whereas Absv works on the
    // elements.
    EXPECT_EQ(Value(L"Abs(-3)"), 3);
    EXPECT_EQ(Value(L"Abs(r)"), 5);
    EXPECT_EQ(Value(L"Det(M)"), -2);
    EXPECT_EQ(Value(L"Det(S)"), 0);
    EXPECT_DOUBLE_EQ(Value(L"Det(K)"), 6);
    // A row of zeros is refused with 33, while the proportional rows of S give an ordinary 0.
    EXPECT_EQ(Error(L"Det(Z)"), 33);
    EXPECT_EQ(Error(L"Det(W)"), 33);
    EXPECT_EQ(Error(L"Abs(W)"), 33);
    EXPECT_EQ(Value(L"QDet(M)"), -2);
    EXPECT_DOUBLE_EQ(Value(L"QDet(K)"), 6);
    // QDet wants a square matrix and refuses even a scalar.
    EXPECT_EQ(Error(L"QDet(-3)"), 33);
    EXPECT_EQ(Error(L"QDet(w)"), 33);
    EXPECT_EQ(Error(L"QDet(W)"), 33);
}

} // namespace
} // namespace qor
