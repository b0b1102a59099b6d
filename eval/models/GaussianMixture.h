// Mixtures of Gaussians with diagonal covariances: "Density" evaluates the log-likelihood of
// feature vectors under a mixture, "EM" trains one by expectation-maximisation from a hard
// labelling of the vectors.
#pragma once

#include <string>
#include <vector>

#include "eval/core/BuiltinTable.h"

namespace qor {

// The smallest normal double and its logarithm: the floor of densities and of log densities.
inline constexpr double kDensityFloor = 2.2250738585072014e-308;
inline constexpr double kLogDensityFloor = -708.3964185322641;

// ln(e^a + e^b) without overflow; the accurate and the fast variant of the hint give the same
// value here.
double LogAdd(double a, double b);

// The components of a mixture in d dimensions, each row of the arrays one component.
class CDiagonalGaussians {
public:
    // Sets the log constants c(k) = ln w(k) - (d ln 2 pi + sum of ln v(k, j)) / 2 and the
    // inverse variances 1 / max(v, floor). false when a variance (after the floor) is not
    // positive and finite or a weight is negative or not finite.
    bool Prepare(const std::vector<double>& weights, double varianceFloor);
    // log N(x | k) including the weight, for the d values at x.
    double LogDensity(int k, const double* x) const;

    int K = 0;
    int d = 0;
    std::vector<double> means; // K x d
    std::vector<double> variances; // K x d
    std::vector<double> inverseVariances; // K x d
    std::vector<double> logConstants; // K
};

// "Density"(X, M, V, W, hint, average, per-sample [, low, high]).
class CGaussianMixtureDensity {
public:
    // Loads the call's arguments; false for shapes that do not agree.
    bool Load(const SBuiltinCall& call);
    // Computes the result; false on a non-positive variance (after writing its diagnostic
    // dump) or a non-finite component density.
    bool Evaluate(const SBuiltinCall& call, qorNumber& result);

private:
    double m_total = 0;
    int m_hint = 0;
    int m_n = 0;
    std::vector<double> m_samples; // n x d, sample by sample
    std::vector<double> m_weights;
    CDiagonalGaussians m_model;
    int m_perSample = 0;
    int m_average = 0;
    std::vector<double> m_logDensities; // n
};

// "EM"(X, M, L, V, W, R, floor, maxIterations, threshold, hint).
class CGaussianMixtureEM {
public:
    // Labels in 0..K-1 (K = the greatest + 1) seed the components; false for an empty
    // component, a label that is not finite or shapes that do not agree.
    bool Init(const qorNumber& X, const qorNumber& labels, double varianceFloor);
    // Iterates E and M steps until the log-likelihood changes by less than the threshold or
    // maxIterations M-steps are done (0: no limit). Failures are reported to the user and
    // return false.
    bool Train(double maxIterations, double threshold, int hint);

    double LogLikelihood() const { return m_LogLikelihood; }
    double Iterations() const { return m_iterations; }
    int Components() const { return m_model.K; }
    // The trained values in the built-in's shapes.
    bool Means(qorNumber& out) const;
    bool Variances(qorNumber& out) const;
    bool Weights(qorNumber& out) const;
    bool Responsibilities(qorNumber& out) const; // n x K
    // The count of per-sample normalisers that were not finite and were set to the floor.
    int FlooredSamples() const { return m_floored; }

    bool EStep();
    bool MStep();

private:
    // The weighted mean and variance of the samples for component k, weights r(k, .) / N(k).
    void WeightedMoments(int k, double N);

    double m_LogLikelihood = 0;
    int m_hint = 0;
    int m_n = 0;
    double m_threshold = 0;
    std::vector<double> m_samples; // n x d, sample by sample
    CDiagonalGaussians m_model;
    std::vector<double> m_weights; // K
    std::vector<double> m_responsibilities; // K x n, component by component
    std::vector<double> m_normalisers; // n, per sample: ln of the sum of the densities
    double m_iterations = 0;
    double m_maxIterations = 0;
    double m_varianceFloor = 0;
    int m_floored = 0;
};

// Writes the values of a matrix as text into a new file in the temporary folder, named by the
// local time (hours-minutes-seconds and milliseconds, a counter added on a clash). Returns
// the file's path, empty when nothing could be written.
std::wstring DumpMatrixOnFailure(const qorNumber& matrix);

bool MixtureDensity(const SBuiltinCall& call); // "Density"
bool MixtureTraining(const SBuiltinCall& call); // "EM"

} // namespace qor
