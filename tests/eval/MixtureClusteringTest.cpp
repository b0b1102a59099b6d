// Hierarchical clustering against scipy.cluster.hierarchy, Gaussian mixtures against the
// same EM steps in numpy, and the decomposition modes of "SVD" by their defining identities.
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <limits>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "MixtureClusterExpectations.h"
#include "NumericCases.h"
#include "eval/models/GaussianMixture.h"
#include "platform/UserPrompt.h"
#include "tests/support/ScratchFolder.h"

namespace qor {
namespace {

using namespace test;

qorNumber FromColumns(int rows, int cols, const std::vector<double>& values)
{
    qorNumber v(rows, cols);
    for (int j = 0; j < cols; ++j)
        for (int i = 0; i < rows; ++i)
            *v.GetElementPtr(i, j) = values[static_cast<std::size_t>(j) * rows + i];
    return v;
}

void ExpectClose(const qorNumber& got, int rows, int cols, const std::vector<double>& want, double tolerance)
{
    ASSERT_EQ(got.GetRows(), rows);
    ASSERT_EQ(got.GetCols(), cols);
    const std::vector<double> e = Elements(got);
    for (std::size_t i = 0; i < e.size(); ++i)
        EXPECT_NEAR(e[i], want[i], tolerance * std::max(1.0, std::fabs(want[i]))) << "element " << i;
}

class MixtureClustering : public ::testing::Test {
protected:
    void SetUp() override
    {
        names.numbers[L"D"] = FromColumns(9, 9, kClusterDistances);
        names.numbers[L"D2"] = FromColumns(9, 9, kClusterSquared);
        names.numbers[L"Line"] = Mat(3, 3, { 0, 1, 3, 1, 0, 2, 3, 2, 0 });
        names.numbers[L"InfLine"] = Mat(3, 3, { 0, 1, INFINITY, 1, 0, 2, INFINITY, 2, 0 });
        names.numbers[L"Tie"] = Mat(4, 4, { 0, 1, 5, 5, 1, 0, 5, 5, 5, 5, 0, 1, 5, 5, 1, 0 });
        names.numbers[L"X"] = FromColumns(80, 2, kMixSamples);
        names.numbers[L"Lab"] = FromColumns(80, 1, kMixLabels);
        names.numbers[L"Mm"] = FromColumns(2, 2, kDensMeans);
        names.numbers[L"Vm"] = FromColumns(2, 2, kDensVariances);
        names.numbers[L"Wm"] = Vec({ 0.4, 0.6 });
        names.numbers[L"S"] = FromColumns(6, 4, kSvdMatrix);
        names.numbers[L"Sq"] = Mat(2, 2, { 3, 1, 1, 2 });
        names.numbers[L"Wide"] = Mat(2, 3, { 1, 2, 3, 4, 5, 6 });
        names.numbers[L"L121"] = Vec({ 1, 2, 1 });
        names.numbers[L"L012"] = Vec({ 0, 1, 2 });
        names.numbers[L"Data3"] = Mat(3, 2, { 1, 2, 3, 4, 5, 6 });
        names.numbers[L"Two"] = Mat(2, 2, { 0, 5, 5, 0 });
        names.numbers[L"L12"] = Vec({ 1, 2 });
        names.numbers[L"Data2"] = Mat(2, 2, { 4, 6, 5, 7 });
        previous = UserPrompt::Install(&prompt);
    }
    void TearDown() override { UserPrompt::Install(previous); }

    qorNumber Value(const wchar_t* expression) { return ValueOf(names, expression); }
    qorNumber& Table(const wchar_t* name) { return names.tables[name]->value; }

    FakeResolver names;
    HeadlessPrompt prompt;
    UserPrompt* previous = nullptr;
};

TEST_F(MixtureClustering, LinkageRulesAgainstScipy)
{
    const std::vector<double>* heights[]
        = { &kHeights0, &kHeights1, &kHeights2, &kHeights3, &kHeights4, &kHeights5, &kHeights6 };
    const std::vector<double>* cuts[]
        = { &kCut3Rule0, &kCut3Rule1, &kCut3Rule2, &kCut3Rule3, &kCut3Rule4, &kCut3Rule5, &kCut3Rule6 };
    for (int rule = 0; rule < 7; ++rule) {
        SCOPED_TRACE(rule);
        // The median, centroid and Ward rules take squared distances.
        const std::wstring matrix = rule >= 4 ? L"D2" : L"D";
        const std::wstring call = L"HAClust(" + matrix + L", " + std::to_wstring(rule) + L")";
        qorNumber T = Value(call.c_str());
        ASSERT_EQ(T.GetRows(), 8);
        ASSERT_EQ(T.GetCols(), 3);
        for (int r = 0; r < 8; ++r) {
            EXPECT_NEAR(T.GetValue(r, 2), (*heights[rule])[r], 1e-9) << "merge " << r;
            EXPECT_LT(T.GetValue(r, 1), T.GetValue(r, 0)); // the smaller index stays
        }
        names.numbers[L"T"] = T;
        ExpectClose(Value(L"HAClust(T, 3)"), 9, 1, *cuts[rule], 0);
    }
}

TEST_F(MixtureClustering, MergeTablesCutsAndMembers)
{
    ExpectValueCases(names,
        {
            { L"HAClust(Line, 0)", 2, 3, { 1, 2, 0, 0, 1, 2 } },
            { L"HAClust(Line, 1)", 2, 3, { 1, 2, 0, 0, 1, 3 } },
            // Equal smallest distances: (0, 1) comes before (2, 3) in the scan.
            { L"HAClust(Tie, 0)", 3, 3, { 1, 3, 2, 0, 2, 0, 1, 1, 5 } },
            { L"HAClust(HAClust(Line, 0), 2)", 3, 1, { 0, 0, 1 } },
            { L"HAClust(HAClust(Line, 0), 3)", 3, 1, { 0, 1, 2 } },
            { L"HAClust(L121, 0)", 2, 1, { 0, 2 } },
            { L"HAClust(L121, 1, Data3)", 2, 1, { 3, 4 } },
            { L"HAClust(L121, 0, Data3)", 2, 2, { 1, 5, 2, 6 } },
            // Two items: the one merge row, stored as a column like every value of one row,
            // is cut as a merge table.
            { L"HAClust(Two, 0)", 3, 1, { 1, 0, 5 } },
            { L"HAClust(Two, 6)", 3, 1, { 1, 0, 5 } },
            { L"HAClust(HAClust(Two, 0), 2)", 2, 1, { 0, 1 } },
            { L"HAClust(L12, 1)", 1, 1, { 1 } },
            { L"HAClust(L12, 0, Data2)", 2, 1, { 4, 6 } },
            // A labels column counts from 1: one starting 1, 2 stays a labels column.
            { L"HAClust(VV(1, 2, 2), 1)", 2, 1, { 1, 2 } },
        });
    ExpectFailureCases(names,
        {
            { L"HAClust(Line, 7)" },
            { L"HAClust(Line, -1)" },
            { L"HAClust(HAClust(Line, 0), 1)" },
            { L"HAClust(HAClust(Line, 0), 4)" },
            { L"HAClust(L012, 0)" }, // three distinct labels but K = 2
            { L"HAClust(L121, 2)" },
            { L"HAClust(L121, 0, Wide)" },
            { L"HAClust(InfLine, 0)" },
            { L"HAClust(HAClust(Two, 0), 1)" },
            { L"HAClust(HAClust(Two, 0), 3)" },
        });
}

// Three tight groups of five points around far-apart centres.
qorNumber ThreeGroups()
{
    const double centres[3][2] = { { 0, 0 }, { 20, 0 }, { 10, 25 } };
    const double offsets[5][2] = { { 0, 0 }, { 0.7, 0.2 }, { -0.4, 0.9 }, { 0.3, -0.8 }, { -0.6, -0.3 } };
    qorNumber X(15, 2);
    for (int g = 0; g < 3; ++g)
        for (int k = 0; k < 5; ++k)
            for (int j = 0; j < 2; ++j)
                *X.GetElementPtr(5 * g + k, j) = centres[g][j] + offsets[k][j];
    return X;
}

TEST_F(MixtureClustering, ModelChoiceFindsTheGroups)
{
    names.numbers[L"G"] = ThreeGroups();
    for (const wchar_t* mode : { L"0", L"1", L"2", L"7" }) {
        SCOPED_TRACE(mode);
        names.AddTable(L"T", Vec({ 0, 0 }));
        names.AddTable(L"S", Vec({ 0, 0 }));
        const std::wstring call = std::wstring(L"ModClust(G, T, S, ") + mode + L", 2, 6)";
        qorNumber best = Value(call.c_str());
        ASSERT_TRUE(best.IsScalar());
        EXPECT_EQ(best.GetValue(0, 0), 1); // row 1: K = 3
        const qorNumber& S = Table(L"S");
        ASSERT_EQ(S.GetRows(), 5);
        for (int r = 0; r < 5; ++r)
            EXPECT_EQ(S.GetValue(r, 0), 2 + r);
        ASSERT_EQ(Table(L"T").GetRows(), 14);
        names.numbers[L"Tw"] = Table(L"T");
        ExpectValueCases(
            names, { { L"ModClust(Tw, 3)", 15, 1, { 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2 } } });
    }
    // Squared distances: the hierarchy is HAClust's Ward hierarchy of the same distances.
    names.AddTable(L"T", Vec({ 0, 0 }));
    names.AddTable(L"S", Vec({ 0, 0 }));
    Value(L"ModClust(G, T, S, 0)");
    qorNumber G = ThreeGroups();
    qorNumber D2(15, 15);
    for (int i = 0; i < 15; ++i)
        for (int j = 0; j < 15; ++j)
            *D2.GetElementPtr(i, j) = std::pow(G.GetValue(i, 0) - G.GetValue(j, 0), 2)
                + std::pow(G.GetValue(i, 1) - G.GetValue(j, 1), 2);
    names.numbers[L"GD2"] = D2;
    ExpectValueCases(names, { { L"HAClust(GD2, 6)", 14, 3, Elements(Table(L"T")) } });
    EXPECT_EQ(Table(L"S").GetRows(), 14); // kmax defaults to n
    // kmin = kmax: one row and a row of the lowest numbers.
    ExpectValueCases(names, { { L"ModClust(G, T, S, 0, 3, 3)", 1, 1, { 0 } } });
    const double lowest = -std::numeric_limits<double>::max();
    EXPECT_EQ(Elements(Table(L"S")).size(), 6u);
    EXPECT_EQ(Table(L"S").GetValue(0, 0), 3);
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(Table(L"S").GetValue(1, j), lowest);
    // Two feature vectors (0, 0) and (1, 3): the one Ward merge at squared distance 10, and the
    // model of two one-point clusters (log-likelihood from the same steps in numpy).
    names.numbers[L"X2"] = Mat(2, 2, { 0, 0, 1, 3 });
    names.AddTable(L"T", Vec({ 0, 0 }));
    names.AddTable(L"S", Vec({ 0, 0 }));
    ExpectValueCases(names, { { L"ModClust(X2, T, S, 0)", 1, 1, { 0 } } });
    names.numbers[L"T2"] = Table(L"T");
    ExpectValueCases(names,
        {
            { L"T2", 3, 1, { 1, 0, 10 } },
            { L"ModClust(T2, 2)", 2, 1, { 0, 1 } },
        });
    const double logLikelihood = 3.757692229445799;
    ExpectClose(Table(L"S"), 2, 3,
        { 2, lowest, logLikelihood, lowest, logLikelihood - 9 * 0.5 * std::log(2.0), lowest }, 1e-9);
    // The short forms are those of HAClust.
    ExpectValueCases(names, { { L"ModClust(L121, 1, Data3)", 2, 1, { 3, 4 } } });
    ExpectFailureCases(names, { { L"ModClust(Lab, T, S, 0)" }, { L"ModClust(G, T, S, 0, 16)" } });
}

TEST_F(MixtureClustering, DensityAgainstScipy)
{
    ExpectValueCases(names,
        {
            { L"Density(X, Mm, Vm, Wm, 0, 0, 0)", 1, 1, kDensTotal, 1e-10 },
            { L"Density(X, Mm, Vm, Wm, 1, 1, 0)", 1, 1, kDensMean, 1e-10 },
            { L"Density(X, Mm, Vm, Wm, 0, 0, 1)", 80, 1, kDensPerSample, 1e-10 },
        });
    names.numbers[L"X10"] = FromColumns(10, 2, [] {
        std::vector<double> v;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 10; ++i)
                v.push_back(kMixSamples[static_cast<std::size_t>(j) * 80 + i]);
        return v;
    }());
    ExpectValueCases(names,
        { { L"Density(X10, Mm, Vm, Wm, 0, 0, 1, 0.1, 0.9)", static_cast<int>(kDensTrimmed.size()), 1,
            kDensTrimmed, 1e-10 } });
    // Far from every component: the floor instead of minus infinity.
    names.numbers[L"Far"] = Mat(2, 2, { 1e6, 1e6, -1e6, 1e6 });
    ExpectValueCases(
        names, { { L"Density(Far, Mm, Vm, Wm, 0, 0, 1)", 2, 1, { kLogDensityFloor, kLogDensityFloor } } });
    ExpectFailureCases(names,
        {
            { L"Density(X, Wide, Vm, Wm, 0, 0, 0)" }, { L"Density(Lab, Mm, Vm, Wm, 0, 0, 0)" }, // d = 1
            { L"Density(X, Wm, Wm, 1, 0, 0, 0)" }, // K = 1
        });
}

TEST_F(MixtureClustering, DensityWithAZeroVarianceFailsAndDumpsIntoTheTempFolder)
{
    const test::CScratchFolder scratch("density-dump");
    ASSERT_TRUE(scratch.IsValid());
    const std::filesystem::path& folder = scratch.Dir();
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    setenv("TMPDIR", folder.c_str(), 1);
    const std::filesystem::path cwd = std::filesystem::current_path();
    names.numbers[L"V0"] = Mat(2, 2, { 1, 0, 1, 1 });
    Outcome first = Evaluate(L"Density(X, Mm, V0, Wm, 0, 0, 0)", &names);
    Outcome second = Evaluate(L"Density(X, Mm, V0, Wm, 0, 0, 0)", &names);
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_FALSE(first.ok);
    EXPECT_FALSE(second.ok);
    EXPECT_EQ(std::filesystem::current_path(), cwd);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++files;
        EXPECT_EQ(entry.path().extension(), ".txt");
        EXPECT_EQ(std::filesystem::file_size(entry.path()), 10u); // "1\t0\t\n1\t1\t\n"
    }
    EXPECT_EQ(files, 2); // one file per call, even within one millisecond
}

TEST_F(MixtureClustering, EMAgainstNumpy)
{
    struct SCase {
        const wchar_t* call;
        const std::vector<double>& means;
        const std::vector<double>& variances;
        const std::vector<double>& weights;
        const std::vector<double>& summary;
        const std::vector<double>& responsibilities;
    };
    const SCase cases[] = {
        { L"EM(X, Mo, Lab, Vo, Wo, Ro, 0.001, 0, 1e-9, 0)", kEMConvergedMeans, kEMConvergedVariances,
            kEMConvergedWeights, kEMConvergedSummary, kEMConvergedResp },
        { L"EM(X, Mo, Lab, Vo, Wo, Ro, 0.001, 1, 1e-9, 1)", kEMOneStepMeans, kEMOneStepVariances,
            kEMOneStepWeights, kEMOneStepSummary, kEMOneStepResp },
    };
    for (const SCase& c : cases) {
        for (const wchar_t* name : { L"Mo", L"Vo", L"Wo", L"Ro" })
            names.AddTable(name, Vec({ 0, 0 }));
        Outcome out = Evaluate(c.call, &names);
        ASSERT_TRUE(out.ok) << out.error;
        ASSERT_EQ(out.value.GetRows(), 10);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(
                out.value.GetValue(i, 0), c.summary[i], 1e-9 * std::max(1.0, std::fabs(c.summary[i])));
        ExpectClose(Table(L"Mo"), 2, 2, c.means, 1e-9);
        ExpectClose(Table(L"Vo"), 2, 2, c.variances, 1e-9);
        ExpectClose(Table(L"Wo"), 2, 1, c.weights, 1e-9);
        ExpectClose(Table(L"Ro"), 80, 2, c.responsibilities, 1e-9);
    }
    EXPECT_EQ(prompt.AskedCount(), 0);
    // A 1 x 1 R is left alone.
    names.AddTable(L"R1", Vec({ 7 }));
    ASSERT_TRUE(Evaluate(L"EM(X, Mo, Lab, Vo, Wo, R1, 0.001, 0, 1e-9, 0)", &names).ok);
    EXPECT_EQ(names.tables[L"R1"]->replaced, 0);
}

TEST_F(MixtureClustering, EMWithOneComponent)
{
    // All labels 0: one component whose means (2, 5) and variances (8/3, 32/3) are those of
    // the columns; its 1 x 2 rows are stored as columns. Every sample lies at a squared
    // standardised distance summing to n d = 6 over the samples.
    names.numbers[L"X3"] = Mat(3, 2, { 0, 1, 2, 5, 4, 9 });
    names.numbers[L"Zero3"] = Vec({ 0, 0, 0 });
    for (const wchar_t* name : { L"Mo", L"Vo", L"Wo", L"Ro" })
        names.AddTable(name, Vec({ 0, 0 }));
    LeaveStaleDoubles(2);
    Outcome out = Evaluate(L"EM(X3, Mo, Zero3, Vo, Wo, Ro, 0.001, 0, 1e-9, 0)", &names);
    ASSERT_TRUE(out.ok) << out.error;
    const double logLikelihood
        = -3 * (std::log(2 * std::numbers::pi) + 0.5 * std::log(8.0 / 3) + 0.5 * std::log(32.0 / 3)) - 3;
    EXPECT_EQ(out.value.GetValue(2, 0), 1); // K
    EXPECT_NEAR(out.value.GetValue(4, 0), logLikelihood, 1e-12);
    ExpectClose(Table(L"Mo"), 2, 1, { 2, 5 }, 1e-12);
    ExpectClose(Table(L"Vo"), 2, 1, { 8.0 / 3, 32.0 / 3 }, 1e-12);
    ExpectClose(Table(L"Wo"), 1, 1, { 1 }, 1e-12);
    ExpectClose(Table(L"Ro"), 3, 1, { 1, 1, 1 }, 1e-12);
}

TEST_F(MixtureClustering, EMFailsCleanlyOnDegenerateInput)
{
    names.AddTable(L"Mo", Vec({ 0, 0 }));
    names.numbers[L"Gap"] = Vec({ 0, 0, 2, 2 }); // component 1 has no samples
    names.numbers[L"X4"] = Mat(4, 2, { 0, 0, 1, 1, 5, 5, 6, 6 });
    names.numbers[L"One"] = Vec({ 0, 0, 0, 1 }); // component 1: one sample, zero variance
    names.numbers[L"Short"] = Vec({ 0, 1 });
    names.numbers[L"NanLab"] = Vec({ 0, std::nan(""), 1, 0 });
    ExpectFailureCases(names,
        {
            { L"EM(X4, Mo, Gap, Mo, Mo, Mo, 0.001, 0, 1e-9, 0)" },
            { L"EM(X4, Mo, One, Mo, Mo, Mo, 0, 0, 1e-9, 0)" },
            { L"EM(X4, Mo, Short, Mo, Mo, Mo, 0.001, 0, 1e-9, 0)" },
            { L"EM(X4, Mo, NanLab, Mo, Mo, Mo, 0.001, 0, 1e-9, 0)" },
        });
    EXPECT_EQ(names.tables[L"Mo"]->replaced, 0);
    // The zero variance is reported once, as the failed step.
    EXPECT_GE(prompt.AskedCount(), 1);
    EXPECT_EQ(prompt.LastRequest().text, L"EStep failed, aborting!");
}

TEST_F(MixtureClustering, EMEndsWithSuccessWhereTheLogLikelihoodFalls)
{
    // Threshold 0 trains on until rounding makes the log-likelihood fall: the fall is shown and
    // the training ends there with the estimates it has, as numpy's run of the same steps does.
    names.numbers[L"F"] = FromColumns(80, 2, kFallSamples);
    names.numbers[L"FL"] = FromColumns(80, 1, kFallLabels);
    for (const wchar_t* name : { L"Mo", L"Vo", L"Wo", L"Ro" })
        names.AddTable(name, Vec({ 0, 0 }));
    Outcome out = Evaluate(L"EM(F, Mo, FL, Vo, Wo, Ro, 0.001, 0, 0, 0)", &names);
    ASSERT_TRUE(out.ok) << out.error;
    ASSERT_EQ(out.value.GetRows(), 10);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out.value.GetValue(i, 0), kFallSummary[i]);
    EXPECT_GT(out.value.GetValue(3, 0), 100); // far past the few iterations a threshold would allow
    EXPECT_NEAR(out.value.GetValue(4, 0), kFallSummary[4], 1e-12 * std::fabs(kFallSummary[4]));
    // At the top the log-likelihood is flat: where rounding stops it, the estimates of two runs
    // agree only to about the square root of its relative precision.
    ExpectClose(Table(L"Mo"), 2, 2, kFallMeans, 1e-6);
    ExpectClose(Table(L"Vo"), 2, 2, kFallVariances, 1e-6);
    ExpectClose(Table(L"Wo"), 2, 1, kFallWeights, 1e-6);
    const qorNumber& R = Table(L"Ro");
    ASSERT_EQ(R.GetRows(), 80);
    ASSERT_EQ(R.GetCols(), 2);
    for (int i = 0; i < 80; ++i)
        EXPECT_NEAR(R.GetValue(i, 0) + R.GetValue(i, 1), 1, 1e-12);
    // The message box shows the two log-likelihoods, here both about -240.
    wchar_t shown[16];
    std::swprintf(shown, 16, L"%12.0f", kFallSummary[4]);
    ASSERT_EQ(prompt.AskedCount(), 1);
    EXPECT_EQ(prompt.LastRequest().text,
        std::wstring(L"Weird Error!\nm_LogLikelihood=") + shown + L"\ndLLOld=" + shown);
}

TEST_F(MixtureClustering, SvdScoresOfAWideMatrix)
{
    // A 2 x 3 A: U has the shape of A, s a value per column (the third 0) and V is 3 x 3.
    names.numbers[L"Aw"] = FromColumns(2, 3, kSvdWide);
    for (const wchar_t* name : { L"U", L"s", L"V" })
        names.AddTable(name, Vec({ 0, 0 }));
    const qorNumber scores = Value(L"SVD(2, Aw, 0, U, s, V)");
    ASSERT_EQ(scores.GetRows(), 2);
    ASSERT_EQ(scores.GetCols(), 3);
    const qorNumber& U = Table(L"U");
    const qorNumber& s = Table(L"s");
    const qorNumber& V = Table(L"V");
    ExpectClose(s, 3, 1, kSvdWideValues, 1e-12);
    ASSERT_EQ(U.GetRows(), 2);
    ASSERT_EQ(U.GetCols(), 3);
    ASSERT_EQ(V.GetRows(), 3);
    ASSERT_EQ(V.GetCols(), 3);
    for (int j = 0; j < 3; ++j) {
        // The scores' column norms are the singular values.
        EXPECT_NEAR(std::hypot(scores.GetValue(0, j), scores.GetValue(1, j)), kSvdWideValues[j], 1e-12);
        for (int i = 0; i < 2; ++i) {
            double a = 0;
            for (int k = 0; k < 3; ++k)
                a += U.GetValue(i, k) * s.GetValue(k, 0) * V.GetValue(j, k);
            EXPECT_NEAR(a, kSvdWide[static_cast<std::size_t>(j) * 2 + i], 1e-12); // U diag(s) V^T = A
            EXPECT_NEAR(scores.GetValue(i, j), U.GetValue(i, j) * s.GetValue(j, 0), 1e-12);
        }
    }
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            double vv = 0;
            for (int i = 0; i < 3; ++i)
                vv += V.GetValue(i, a) * V.GetValue(i, b);
            EXPECT_NEAR(vv, a == b ? 1 : 0, 1e-12);
        }
    // Mode 3 of the same matrix projects it onto the eigenvectors of its 3 x 3 Gram matrix,
    // whose eigenvalues are the squared singular values.
    names.AddTable(L"g", Vec({ 0, 0 }));
    const qorNumber projected = Value(L"SVD(3, Aw, 0, g)");
    ASSERT_EQ(projected.GetRows(), 2);
    ASSERT_EQ(projected.GetCols(), 3);
    for (int j = 0; j < 2; ++j)
        EXPECT_NEAR(Table(L"g").GetValue(j, 0), kSvdWideValues[j] * kSvdWideValues[j], 1e-10);
}

TEST_F(MixtureClustering, SvdModes)
{
    for (const wchar_t* name : { L"U", L"s", L"V" })
        names.AddTable(name, Vec({ 0, 0 }));
    qorNumber scores = Value(L"SVD(2, S, 0, U, s, V)");
    ASSERT_EQ(scores.GetRows(), 6);
    ASSERT_EQ(scores.GetCols(), 4);
    const qorNumber& U = Table(L"U");
    const qorNumber& s = Table(L"s");
    const qorNumber& V = Table(L"V");
    ExpectClose(s, 4, 1, kSvdValues, 1e-12);
    ASSERT_EQ(U.GetRows(), 6);
    ASSERT_EQ(V.GetRows(), 4);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 4; ++j) {
            double a = 0;
            for (int k = 0; k < 4; ++k)
                a += U.GetValue(i, k) * s.GetValue(k, 0) * V.GetValue(j, k);
            EXPECT_NEAR(a, kSvdMatrix[static_cast<std::size_t>(j) * 6 + i], 1e-12); // U diag(s) V^T = A
            EXPECT_NEAR(scores.GetValue(i, j), U.GetValue(i, j) * s.GetValue(j, 0), 1e-12);
        }
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) {
            double uu = 0, vv = 0;
            for (int i = 0; i < 6; ++i)
                uu += U.GetValue(i, a) * U.GetValue(i, b);
            for (int i = 0; i < 4; ++i)
                vv += V.GetValue(i, a) * V.GetValue(i, b);
            EXPECT_NEAR(uu, a == b ? 1 : 0, 1e-12);
            EXPECT_NEAR(vv, a == b ? 1 : 0, 1e-12);
        }
    ExpectValueCases(names,
        {
            { L"SVD(1, S, 2)", 4, 4, kSvdGramCentred, 1e-12 },
            { L"SVD(0, Sq, 0)", 2, 2, { 3, 1, 1, 2 } },
            { L"SVD(0, Sq, 1)", 2, 2, { 1.25, -0.75, -0.75, 0.25 } },
            { L"SVD(4, Sq)", 1, 1, { 0 } },
        });
    // Mode 3 projects the centred data onto the eigenvectors of its Gram matrix.
    names.AddTable(L"g", Vec({ 0, 0 }));
    names.AddTable(L"W", Vec({ 0, 0 }));
    qorNumber projected = Value(L"SVD(3, S, 2, g, W)");
    ExpectClose(Table(L"g"), 4, 1, kSvdGramValues, 1e-10);
    ASSERT_EQ(projected.GetRows(), 6);
    for (int j = 0; j < 4; ++j) {
        double norm = 0;
        for (int i = 0; i < 6; ++i)
            norm += projected.GetValue(i, j) * projected.GetValue(i, j);
        EXPECT_NEAR(norm, kSvdGramValues[j], 1e-9 * kSvdGramValues[0]); // |A w_j|^2 = eigenvalue
    }
    ExpectFailureCases(names,
        {
            { L"SVD(5, S)" },
            { L"SVD(-1, S)" },
            { L"SVD(4, Wide)" },
            { L"SVD(0, 5)" },
            { L"SVD(S, S)" },
            { L"SVD(0, S, 9)" },
            { L"SVD(1)" },
        });
}

} // namespace
} // namespace qor
