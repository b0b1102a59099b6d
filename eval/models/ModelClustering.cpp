// "ModClust": a Ward hierarchy over feature vectors, then for every number of clusters K from
// kmax down to kmin one Gaussian mixture fitted to the cut and scored by a penalised
// log-likelihood; the best K wins.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "base/number/qorNumberLinear.h"
#include "eval/core/BuiltinArguments.h"
#include "eval/models/ClusteringBuiltins.h"
#include "platform/Memory.h"

namespace qor {

namespace {

using qorNumberDetail::Determinant;
using qorNumberDetail::InvertMatrix;

constexpr double kElementFloor = 0.001;
// Starting value of the score table: a row that no fit fills keeps the lowest finite score.
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kSmallestNormal = std::numeric_limits<double>::min();

enum EDistanceMode { kSquaredEuclidean = 0, kKernelProduct = 1, kLogKernelProduct = 2 };

double DeterminantOrZero(const std::vector<double>& C, int d)
{
    double det = 0;
    return Determinant(C.data(), d, det) ? det : 0;
}

// Shrinks C towards the identity until its determinant is a normal positive number.
bool Regularise(std::vector<double>& C, int d)
{
    // The blend is made on the inverse, so an eigenvalue e becomes 1 / ((1 - beta) / (e + 0.01) +
    // beta). With e = 0 and beta = 0.1 that is 1 / (90 + 0.1), about 0.0111. As beta grows by 0.01
    // a round, the loop ends after about 90 rounds at the latest. C is changed in place, also when
    // the result is false.
    double beta = 0.1;
    std::vector<double> inverse(C.size());
    for (;;) {
        const double det = DeterminantOrZero(C, d);
        if (std::isfinite(det) && det > kSmallestNormal)
            return true;
        if (beta >= 1)
            return false;
        for (int j = 0; j < d; ++j)
            C[static_cast<std::size_t>(j) * d + j] += 0.01;
        if (!InvertMatrix(C.data(), d, inverse.data()))
            return false;
        for (double& e : inverse)
            e *= 1 - beta;
        for (int j = 0; j < d; ++j)
            inverse[static_cast<std::size_t>(j) * d + j] += beta;
        if (!InvertMatrix(inverse.data(), d, C.data()))
            return false;
        beta += 0.01;
    }
}

// The responsibilities link the steps of a fit: Preliminary sets them from the labels, MStep turns
// them into weights, means and covariances, and EStep reads those and overwrites the
// responsibilities. Preliminary resets them for the K at hand, so one object can serve several K
// in turn. X is held by reference and must outlive the object.
class CModelClustering {
public:
    CModelClustering(const qorNumber& X, int mode)
        : m_X(X)
        , m_n(X.GetRows())
        , m_d(X.GetCols())
        , m_mode(mode)
    {
    }

    // Pairwise distances as a full symmetric matrix (column-major).
    bool Distances(std::vector<double>& D) const;
    // Preliminary estimate from the hard labels 0..K-1 (it can only fail), then one M-step
    // and one E-step; false on a failure.
    bool Fit(const std::vector<double>& labels, const std::vector<int>& counts, int K, double& logLikelihood);

private:
    double X(int i, int j) const { return m_X.GetValue(i, j); }
    bool Preliminary(const std::vector<double>& labels, const std::vector<int>& counts, int K);
    bool MStep(int K);
    bool EStep(int K, double& logLikelihood);

    const qorNumber& m_X;
    int m_n;
    int m_d;
    int m_mode;
    std::vector<double> m_weights; // K
    std::vector<double> m_means; // K x d
    std::vector<std::vector<double>> m_covariances; // K blocks of d x d (diagonal in modes 1, 2)
    std::vector<double> m_responsibilities; // n x K, sample by sample
};

// Mode 0 sums squared differences. The other modes multiply 1 + (t / 2s)^2 over the columns, and
// mode 2 then takes twice the logarithm. Two samples that differ by 2s in one column give 2 in
// mode 1 and 2 ln 2 = 1.386 in mode 2.
bool CModelClustering::Distances(std::vector<double>& D) const
{
    // n x n distances from n samples: asked for before the matrix is made.
    if (!FitsInMemory(static_cast<std::uint64_t>(m_n) * static_cast<std::uint64_t>(m_n), sizeof(double)))
        return false;
    D.assign(static_cast<std::size_t>(m_n) * m_n, 0.0);
    double s = 0;
    // s is the root of the mean column variance, one scale for the whole matrix. The divisor n - 1
    // needs two samples, which ModelBasedClustering checks. Constant columns throughout give s = 0
    // and fail before the division by s.
    if (m_mode != kSquaredEuclidean) {
        double sum = 0;
        for (int k = 0; k < m_d; ++k) {
            double mean = 0;
            for (int i = 0; i < m_n; ++i)
                mean += X(i, k);
            mean /= m_n;
            double v = 0;
            for (int i = 0; i < m_n; ++i)
                v += (X(i, k) - mean) * (X(i, k) - mean);
            sum += v / (m_n - 1);
        }
        s = std::sqrt(sum / m_d);
        if (!(s > 0) || !std::isfinite(s))
            return false;
    }
    // A pair is computed once and mirrored. The diagonal keeps its 0, although the product for two
    // equal samples is 1 in mode 1.
    for (int i = 1; i < m_n; ++i)
        for (int j = 0; j < i; ++j) {
            double v = m_mode == kSquaredEuclidean ? 0 : 1;
            for (int k = 0; k < m_d; ++k) {
                const double t = X(i, k) - X(j, k);
                if (m_mode == kSquaredEuclidean)
                    v += t * t;
                else
                    v *= 1 + (t / (2 * s)) * (t / (2 * s));
            }
            if (m_mode == kLogKernelProduct)
                v = 2 * std::log(v);
            D[static_cast<std::size_t>(i) * m_n + j] = D[static_cast<std::size_t>(j) * m_n + i] = v;
        }
    return true;
}

// Tries out the cluster covariances without keeping them; what remains for MStep is the
// responsibilities. The labels must be whole numbers in 0..K-1, as they serve as column indices,
// and counts must hold the matching cluster sizes.
bool CModelClustering::Preliminary(const std::vector<double>& labels, const std::vector<int>& counts, int K)
{
    const int d = m_d;
    m_responsibilities.assign(static_cast<std::size_t>(m_n) * K, 0.0);
    for (int i = 0; i < m_n; ++i)
        m_responsibilities[static_cast<std::size_t>(i) * K + static_cast<int>(labels[i])] = 1;
    for (int k = 0; k < K; ++k) {
        const int count = counts[k];
        std::vector<double> mean(static_cast<std::size_t>(d), 0.0);
        for (int i = 0; i < m_n; ++i)
            if (labels[i] == k)
                for (int j = 0; j < d; ++j)
                    mean[j] += X(i, j) / count;
        std::vector<double> C(static_cast<std::size_t>(d) * d, 0.0);
        for (int a = 0; a < d; ++a)
            for (int b = 0; b < d; ++b) {
                if (m_mode != kSquaredEuclidean && a != b)
                    continue;
                double sum = 0;
                for (int i = 0; i < m_n; ++i)
                    if (labels[i] == k)
                        sum += (X(i, a) - mean[a]) * (X(i, b) - mean[b]);
                // A single member would divide by 0 here. It gets 0 instead, which the floor below
                // raises to 0.001 on the diagonal.
                C[static_cast<std::size_t>(b) * d + a] = count > 1 ? sum / (count - 1) : 0;
            }
        for (int j = 0; j < d; ++j) {
            double& e = C[static_cast<std::size_t>(j) * d + j];
            e = std::max(e, kElementFloor);
        }
        // With uncorrelated columns at the floor the determinant is 0.001^d, which is under the
        // smallest normal double from d = 103 on, so a high dimension alone can start the
        // shrinking.
        if (!Regularise(C, d))
            return false;
    }
    return true;
}

// A variance is the weighted mean of the squares minus the squared mean, divided by the total
// responsibility and not by that total less 1. Members 1 and 3 give 5 - 2 * 2 = 1, where
// Preliminary gets 2.
bool CModelClustering::MStep(int K)
{
    const int d = m_d;
    m_weights.assign(static_cast<std::size_t>(K), 0.0);
    m_means.assign(static_cast<std::size_t>(K) * d, 0.0);
    m_covariances.assign(
        static_cast<std::size_t>(K), std::vector<double>(static_cast<std::size_t>(d) * d, 0.0));
    for (int k = 0; k < K; ++k) {
        double w = 0;
        for (int i = 0; i < m_n; ++i)
            w += m_responsibilities[static_cast<std::size_t>(i) * K + k];
        w /= m_n;
        m_weights[k] = w;
        // The total responsibility of the component: 2 of 8 samples with hard labels give w = 0.25
        // and scale = 2. If it is 0, the divisions below yield NaN, which the test on e turns into
        // a failure.
        const double scale = w * m_n;
        double* mu = &m_means[static_cast<std::size_t>(k) * d];
        std::vector<double>& C = m_covariances[k];
        for (int i = 0; i < m_n; ++i) {
            const double r = m_responsibilities[static_cast<std::size_t>(i) * K + k];
            for (int a = 0; a < d; ++a) {
                mu[a] += r * X(i, a) / scale;
                for (int b = 0; b < d; ++b)
                    if (m_mode == kSquaredEuclidean || a == b)
                        C[static_cast<std::size_t>(b) * d + a] += r * X(i, a) * X(i, b) / scale;
            }
        }
        for (int a = 0; a < d; ++a)
            for (int b = 0; b < d; ++b) {
                if (m_mode != kSquaredEuclidean && a != b)
                    continue;
                double& e = C[static_cast<std::size_t>(b) * d + a];
                e -= mu[a] * mu[b];
                // Tested before the floor, because std::max passes on a NaN in its first argument
                // unchanged.
                if (std::isnan(e))
                    return false;
                e = std::max(e, kElementFloor);
            }
        if (m_mode == kSquaredEuclidean && !Regularise(C, d))
            return false;
    }
    return true;
}

// Divides a sample's component densities by their sum, so its new responsibilities add up to 1.
// After a failure the log-likelihood and the responsibilities may be partly updated and must not
// be used.
bool CModelClustering::EStep(int K, double& logLikelihood)
{
    const int d = m_d;
    std::vector<double> normaliser(static_cast<std::size_t>(K));
    std::vector<std::vector<double>> precision(static_cast<std::size_t>(K));
    const double root2Pi = std::pow(2 * std::numbers::pi, d / 2.0);
    for (int k = 0; k < K; ++k) {
        const std::vector<double>& C = m_covariances[k];
        std::vector<double>& P = precision[k];
        P.assign(C.size(), 0.0);
        double det = 1;
        if (m_mode == kSquaredEuclidean) {
            det = DeterminantOrZero(C, d);
            if (det == 0 || !InvertMatrix(C.data(), d, P.data()))
                return false;
        } else {
            for (int j = 0; j < d; ++j) {
                const double v = C[static_cast<std::size_t>(j) * d + j];
                det *= v;
                P[static_cast<std::size_t>(j) * d + j] = 1 / v;
            }
        }
        normaliser[k] = -std::log(std::sqrt(std::fabs(det)) * root2Pi);
    }
    logLikelihood = 0;
    std::vector<double> t(static_cast<std::size_t>(d));
    std::vector<double> density(static_cast<std::size_t>(K));
    for (int i = 0; i < m_n; ++i) {
        double s = 0;
        for (int k = 0; k < K; ++k) {
            const double* mu = &m_means[static_cast<std::size_t>(k) * d];
            for (int a = 0; a < d; ++a)
                t[a] = X(i, a) - mu[a];
            double q = 0;
            for (int a = 0; a < d; ++a)
                for (int b = 0; b < d; ++b)
                    q += t[a] * precision[k][static_cast<std::size_t>(b) * d + a] * t[b];
            if (std::isnan(q))
                return false;
            // Normaliser and quadratic form are joined before exp is taken. Below about -745 exp
            // returns 0, so a distant component drops out of s; if that happens to all K of them,
            // the test on s ends the fit.
            density[k] = m_weights[k] * std::exp(normaliser[k] - q / 2);
            s += density[k];
        }
        if (!std::isfinite(s) || !(s > 0))
            return false; // no log-domain sum: a sample far from every component fails
        logLikelihood += std::log(s);
        for (int k = 0; k < K; ++k)
            m_responsibilities[static_cast<std::size_t>(i) * K + k] = density[k] / s;
    }
    return true;
}

// The steps must run in this order, since each reads what the one before it stored. The score
// therefore belongs to the parameters of a single M-step.
bool CModelClustering::Fit(
    const std::vector<double>& labels, const std::vector<int>& counts, int K, double& logLikelihood)
{
    return Preliminary(labels, counts, K) && MStep(K) && EStep(K, logLikelihood);
}

} // namespace

bool ModelBasedClustering(const SBuiltinCall& call)
{
    if (call.count < 4)
        return CutOrExtract(call);
    const qorNumber& X = call.Arg(0);
    const int n = X.GetRows();
    const int d = X.GetCols();
    if (n < 2 || d < 2)
        return false;
    // Options out of range fall back to defaults instead of failing: an unknown mode becomes 0,
    // and with n = 10 and kmin = 3 a kmax of 2 or 12 becomes 10.
    int mode = IntegerOr(call, 3, kSquaredEuclidean);
    if (mode < kSquaredEuclidean || mode > kLogKernelProduct)
        mode = kSquaredEuclidean;
    const int kmin = std::max(IntegerOr(call, 4, 2), 2);
    int kmax = IntegerOr(call, 5, n);
    if (kmax < kmin || kmax > n)
        kmax = n;
    double penalty = ScalarOr(call, 6, 1);
    // The negated range also sends NaN to the default of 1.
    if (!(penalty >= 0 && penalty <= 100))
        penalty = 1;
    // A kmin above n has left kmax below kmin. Past this test kmin <= kmax <= n holds, which the
    // row count and the cut rely on.
    if (kmin > n)
        return false;
    // The largest mixture fitted holds, per component, a d x d covariance, a mean and a column
    // of responsibilities: asked for as a whole before the hierarchy is built.
    const std::uint64_t perComponent = static_cast<std::uint64_t>(d) * static_cast<std::uint64_t>(d)
        + static_cast<std::uint64_t>(d) + static_cast<std::uint64_t>(n);
    // For d = 100 and n = 1000 a component takes 10000 + 100 + 1000 = 11100 doubles. That figure
    // is checked alone first, because the second call multiplies it into the element size.
    if (!FitsInMemory(perComponent, 3 * sizeof(double))
        || !FitsInMemory(static_cast<std::uint64_t>(kmax) + 2, perComponent * sizeof(double)))
        return false;

    CModelClustering model(X, mode);
    std::vector<double> D;
    qorNumber T;
    if (!model.Distances(D) || !AgglomerateDistances(D, n, kWard, T))
        return false;
    // When kmin equals kmax there is still a second row, which keeps -kLargest and so cannot beat
    // row 0.
    const int rows = std::max(kmax - kmin + 1, 2);
    qorNumber S;
    if (!S.Allocate(rows, 3) || !S.SetAll(-kLargest))
        return false;
    // The price of one parameter: penalty 1 and n = 100 give 0.5 * ln 100 = 2.303.
    const double P = penalty * 0.5 * std::log(static_cast<double>(n));
    std::vector<double> labels;
    if (!CutDendrogram(T, n, kmax, labels))
        return false;
    std::vector<int> counts;
    for (int K = kmax; K >= kmin; --K) {
        // Fit needs labels 0..K-1, but the merges in T refer to the labels of the cut. A copy is
        // renumbered, so that labels can follow the merges down to kmin without a new cut.
        std::vector<double> numbered = labels;
        if (!RenumberClusters(numbered, K, counts))
            return false;
        double logLikelihood = 0;
        if (!model.Fit(numbered, counts, K, logLikelihood))
            return false;
        // The parameters counted are K d means, K d variances and K - 1 weights: d = 2 and K = 3
        // give 5 * 3 - 1 = 14.
        const int row = K - kmin;
        *S.GetElementPtr(row, 0) = K;
        *S.GetElementPtr(row, 1) = logLikelihood;
        *S.GetElementPtr(row, 2) = logLikelihood - ((2.0 * d + 1) * K - 1) * P;
        if (K == kmin)
            break;
        // The next merge of the hierarchy joins two of the K clusters.
        const int merged = TruncateToInt(RequestedValue(T, n - 1, n - K, 0));
        const int kept = TruncateToInt(RequestedValue(T, n - 1, n - K, 1));
        for (double& label : labels)
            if (label == merged)
                label = kept;
    }
    int best = 0;
    for (int r = 1; r < rows; ++r)
        if (S.GetValue(r, 2) > S.GetValue(best, 2))
            best = r;
    HandBackArgument(call, 1, std::move(T));
    HandBackArgument(call, 2, std::move(S));
    // The result is the row in S and not K itself: with kmin = 2, row 3 stands for K = 5. The
    // strict comparison above gives a tie to the smaller K.
    return call.result.SetFilled(best, 1, 1);
}

} // namespace qor
