// The window generator: selection by name prefix, the rectangle and unknown types, and the
// tapered rectangle's edges; the shapes themselves are checked against numpy by the window
// built-ins' tests. The cosine windows' continuous shape against numpy's windows on their
// points and against the closed form between them.
#include "dsp/spectra/WindowShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/PythonReference.h"

namespace qor {
namespace {

std::vector<double> Window(std::wstring_view name, int n, double parameter = 0)
{
    std::vector<double> w(static_cast<std::size_t>(n), -1.0);
    MakeWindowByName(name, false, w.data(), n, parameter);
    return w;
}

TEST(WindowShapes, NamesSelectByPrefixInListOrder)
{
    EXPECT_EQ(Window(L"ham", 9), Window(L"Hamming", 9));
    EXPECT_EQ(Window(L"h", 9), Window(L"Hanning", 9));
    EXPECT_EQ(Window(L"KAISER", 9), Window(L"Kaiser", 9, 8));
    EXPECT_EQ(Window(L"Blackman", 9, 0.3), Window(L"Blackman", 9, 0.16));
    EXPECT_EQ(Window(L"Gaussian", 9, 25), Window(L"Gaussian", 9, 3));
    EXPECT_NE(Window(L"Gaussian", 9, 2), Window(L"Gaussian", 9, 3));
}

TEST(WindowShapes, RectangleAndUnknownAreOnesWithFactorOne)
{
    for (const wchar_t* name : { L"Rectangle", L"", L"nosuch" }) {
        std::vector<double> w(7, -1.0);
        EXPECT_EQ(MakeWindowByName(name, true, w.data(), 7, 0), 1.0);
        EXPECT_EQ(w, std::vector<double>(7, 1.0));
    }
    std::vector<double> w(5, -1.0);
    EXPECT_EQ(MakeWindow(-1, true, w.data(), 5, 0), 1.0);
    EXPECT_EQ(MakeWindow(10, true, w.data(), 5, 0), 1.0);
}

TEST(WindowShapes, TaperedRectangleEdges)
{
    const std::vector<double> w = Window(L"TapRectangle", 21);
    EXPECT_EQ(w[0], 0);
    EXPECT_DOUBLE_EQ(w[1], 0.5);
    EXPECT_DOUBLE_EQ(w[19], 0.5);
    EXPECT_EQ(w[20], 0);
    EXPECT_EQ(w[10], 1);
    EXPECT_EQ(Window(L"TapRectangle", 11), std::vector<double>(11, 1.0));
}

TEST(WindowShapes, NormalisationsOfSumsAndSections)
{
    std::vector<double> w { 1, 1, 2 };
    NormalizeWindowSum(w.data(), 3);
    EXPECT_EQ(w, (std::vector<double> { 0.5, 0.5, 1 }));
    std::vector<double> v { 3, 1, 4, 1, 9 };
    // Sections 0 (3, 4 over the first two frames) and 1 (1, 1); value 4 belongs to section 0.
    NormalizeChannels(v.data(), 5, 2, true);
    EXPECT_DOUBLE_EQ(v[0], 3 / 5.0);
    EXPECT_DOUBLE_EQ(v[1], 1 / std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(v[4], 9 / 5.0);
}

TEST(WindowShapes, CosineShapeAtAnOffsetFromTheCentre)
{
    const struct {
        int type;
        const char* numpy;
    } shapes[]
        = { { WINDOW_HANNING, "hanning" }, { WINDOW_HAMMING, "hamming" }, { WINDOW_BLACKMAN, "blackman" } };
    for (const auto& shape : shapes)
        for (int n : { 2, 7, 10 }) {
            const std::vector<double> expected
                = test::PythonValues("out(np." + std::string(shape.numpy) + "(" + std::to_string(n) + "))");
            ASSERT_EQ(static_cast<int>(expected.size()), n) << "numpy missing";
            for (int k = 0; k < n; ++k)
                EXPECT_NEAR(CosineWindowAt(shape.type, k - (n - 1) / 2.0, n - 1, 0), expected[k], 1e-15)
                    << shape.numpy << " " << n << " at " << k;
        }
    // Between the points: a0 + a1 cos(2 pi x) + a2 cos(4 pi x) at x = offset / width.
    const double pi = std::numbers::pi;
    const struct {
        int type;
        double offset, width, parameter, expected;
    } between[] = {
        { WINDOW_HANNING, 0.25, 1, 0, 0.5 },
        { WINDOW_HAMMING, -1, 6, 0, 0.54 + 0.46 * 0.5 },
        { WINDOW_HAMMING, 0, 3, 0, 1 },
        { WINDOW_BLACKMAN, 0.5, 1, 0, 0.42 - 0.5 + 0.08 },
        { WINDOW_BLACKMAN, 0.1, 1, 0.2, 0.4 + 0.5 * std::cos(0.2 * pi) + 0.1 * std::cos(0.4 * pi) },
        { WINDOW_RECTANGLE, 0.3, 1, 0, 1 },
        { WINDOW_KAISER, 0.3, 1, 8, 1 },
    };
    for (const auto& b : between)
        EXPECT_NEAR(CosineWindowAt(b.type, b.offset, b.width, b.parameter), b.expected, 1e-15)
            << b.type << " at " << b.offset;
}

} // namespace
} // namespace qor
