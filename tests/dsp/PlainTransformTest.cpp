// Every kind of the plain (unscaled) transform at short, odd lengths against numpy.fft and
// scipy.fft: rfft, irfft times n, fft, ifft times n, dct types 2 and 3 without normalisation;
// the packed forms of the real transforms against rfft and irfft.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dsp/fft/PlainTransform.h"
#include "tests/support/PythonReference.h"

namespace qor {
namespace {

TEST(PlainTransformTest, EveryKindAgainstNumpy)
{
    struct SCase {
        const char* name;
        EFFTWKind kind;
        int n;
        std::vector<double> in, expected; // complex values as interleaved pairs
    };
    const std::vector<double> x { 1.0, 2.0, 0.0, -1.0, 3.0 };
    const std::vector<double> c { 1, 2, -1, 0.5, 3, -1 };
    const SCase cases[] = {
        { "r2c", EFFTWKind::RealToComplex, 5, x,
            { 5.0, 0.0, 3.3541019662496847, 0.3632712640026804, -3.3541019662496847, 1.5388417685876266 } },
        { "c2r", EFFTWKind::ComplexToReal, 4, { 1, 0, 2, -1, 0.5, 0 }, { 5.5, 2.5, -2.5, -1.5 } },
        { "forward", EFFTWKind::ComplexForward, 3, c,
            { 3.0, 1.5, 1.299038105676658, 5.714101615137754, -1.299038105676658, -1.2141016151377544 } },
        { "backward", EFFTWKind::ComplexBackward, 3, c,
            { 3.0, 1.5, -1.299038105676658, -1.2141016151377544, 1.299038105676658, 5.714101615137754 } },
        { "dct2", EFFTWKind::CosineII, 5, x,
            { 10.0, -0.2775145514257755, 5.854101966249685, -8.057480106940814, 0.8541019662496847 } },
        { "dct3", EFFTWKind::CosineIII, 5, x,
            { 5.482757526845353, 0.39915207551051557, 7.0, -8.107356008009884, 0.22544640565401686 } },
    };
    for (const SCase& t : cases) {
        CPlainTransform transform(t.kind, t.n, t.in.size(), t.expected.size());
        ASSERT_TRUE(transform.IsUsable()) << t.name;
        std::copy(t.in.begin(), t.in.end(), transform.In());
        transform.Execute();
        for (std::size_t i = 0; i < t.expected.size(); ++i)
            EXPECT_NEAR(transform.Out()[i], t.expected[i], 1e-13) << t.name << " " << i;
        // Executed again on new input, it gives the transform of that input alone.
        std::copy(t.in.begin(), t.in.end(), transform.In());
        transform.Execute();
        EXPECT_NEAR(transform.Out()[0], t.expected[0], 1e-13) << t.name;
    }
}

TEST(PlainTransformTest, LengthOneAndTinyBuffers)
{
    // A DCT-II of one value is twice that value; the buffers hold at least two values.
    CPlainTransform transform(EFFTWKind::CosineII, 1, 1, 1);
    ASSERT_TRUE(transform.IsUsable());
    transform.In()[0] = 3.5;
    transform.Execute();
    EXPECT_EQ(transform.Out()[0], 7.0);
}

TEST(PlainTransformTest, PackedSpectraAgainstNumpy)
{
    const std::vector<double> x { 1.0, 2.0, 0.5, -1.0, 3.0 };
    const struct {
        int n;
        int count; // samples of x, zero-padded to n
    } cases[] = { { 1, 1 }, { 2, 2 }, { 4, 3 }, { 5, 5 }, { 6, 5 }, { 6, 2 }, { 7, 4 } };
    for (const auto& c : cases) {
        const std::vector<double> expected = test::PythonValues("x = " + test::NumpyVector(x)
            + "[:" + std::to_string(c.count) + "]\nX = np.fft.rfft(x, " + std::to_string(c.n)
            + ")\nout(np.column_stack((X.real, X.imag)).ravel())");
        const int doubles = 2 * (c.n / 2 + 1);
        ASSERT_EQ(static_cast<int>(expected.size()), doubles) << "numpy missing";
        CPlainTransform forward(EFFTWKind::RealToComplex, c.n, c.n, c.n + 2);
        ASSERT_TRUE(forward.IsUsable()) << c.n;
        std::vector<double> packed(static_cast<std::size_t>(c.n) + 2, -7.0);
        forward.ForwardPacked(x.data(), c.count, packed.data());
        for (int i = 0; i < doubles; ++i)
            EXPECT_NEAR(packed[i], expected[i], 1e-14) << c.n << " at " << i;
        // The layout's zeros are exact, as the real FFT's.
        EXPECT_EQ(packed[1], 0.0) << c.n;
        if (c.n % 2 == 0) {
            EXPECT_EQ(packed[c.n + 1], 0.0) << c.n;
        }

        // Back, with junk in the imaginary parts that are not read.
        packed[1] = 5;
        if (c.n % 2 == 0)
            packed[c.n + 1] = 5;
        CPlainTransform inverse(EFFTWKind::ComplexToReal, c.n, c.n + 2, c.n);
        ASSERT_TRUE(inverse.IsUsable()) << c.n;
        std::vector<double> back(static_cast<std::size_t>(c.n), -7.0);
        inverse.InversePacked(packed.data(), back.data());
        for (int i = 0; i < c.n; ++i)
            EXPECT_NEAR(back[i], i < c.count ? x[i] : 0.0, 1e-14) << c.n << " at " << i;
    }
}

} // namespace
} // namespace qor
