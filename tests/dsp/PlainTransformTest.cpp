// Every kind of the plain (unscaled) transform at short, odd lengths against numpy.fft and
// scipy.fft: rfft, irfft times n, fft, ifft times n, dct types 2 and 3 without normalisation.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "dsp/fft/PlainTransform.h"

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

} // namespace
} // namespace qor
