/*
 * Evaluates and trains Gaussian mixtures with one variance per component and column, working with
 * logarithms so that densities too small for a double still count. Both uses share
 * CDiagonalGaussians, whose Prepare caches what LogDensity reads and so has to run again whenever
 * weights or variances change. A density call loads samples and model, then sums or lists the log
 * densities. Training turns labels into a first model, alternates EStep and MStep, and hands the
 * estimates back through the caller's arguments. Samples, means and variances are held row by row,
 * responsibilities component by component.
 */
#include "eval/models/GaussianMixture.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>
#include <numbers>
#include <utility>

#include "eval/core/BuiltinArguments.h"
#include "platform/Memory.h"
#include "platform/Paths.h"
#include "platform/UserPrompt.h"
#include "platform/WideFormat.h"

namespace qor {

// Returns ln(e^a + e^b) without leaving the log scale: for a = b = -1000 it gives -1000 + ln 2 =
// -999.307, although e^-1000 is 0 as a double.
double LogAdd(double a, double b)
{
    // With the larger value in a, the exponent b - a is at most 0 and exp cannot overflow.
    if (a < b)
        std::swap(a, b);
    // Besides being the exact answer, this exit keeps two operands of -inf from giving -inf -
    // -inf, which is NaN.
    if (std::isinf(b) && b < 0)
        return a;
    return a + std::log1p(std::exp(b - a));
}

// Caches the part of each log density that does not depend on the sample. The floor acts on the
// cached values only; variances keeps its entries. After false the caches are partly filled and
// unfit for LogDensity.
bool CDiagonalGaussians::Prepare(const std::vector<double>& weights, double varianceFloor)
{
    const double log2Pi = std::log(2 * std::numbers::pi);
    logConstants.resize(static_cast<std::size_t>(K));
    inverseVariances.resize(variances.size());
    for (int k = 0; k < K; ++k) {
        double logSum = 0;
        for (int j = 0; j < d; ++j) {
            const std::size_t e = static_cast<std::size_t>(k) * d + j;
            const double v = std::max(variances[e], varianceFloor);
            // Written as !(v > 0) so that a NaN variance, which std::max passes through here, is
            // refused along with zero and negative ones.
            if (!(v > 0) || !std::isfinite(v))
                return false;
            logSum += std::log(v);
            inverseVariances[e] = 1 / v;
        }
        // The weight is part of the constant, so LogDensity returns ln(weight * density) and
        // components can be summed directly. A weight of 0 makes it -inf.
        logConstants[k] = std::log(weights[k]) - 0.5 * (d * log2Pi + logSum);
    }
    return true;
}

// Relies on a successful Prepare for the current weights and variances; x points to d consecutive
// values, one row of the samples.
double CDiagonalGaussians::LogDensity(int k, const double* x) const
{
    const double* mu = &means[static_cast<std::size_t>(k) * d];
    const double* inv = &inverseVariances[static_cast<std::size_t>(k) * d];
    double q = 0;
    for (int j = 0; j < d; ++j) {
        const double t = x[j] - mu[j];
        q += t * t * inv[j];
    }
    return logConstants[k] - 0.5 * q;
}

namespace {

// The rows of a column-major matrix one after the other.
std::vector<double> RowMajor(const qorNumber& v)
{
    std::vector<double> out(v.GetElementCount());
    const int rows = v.GetRows();
    const int cols = v.GetCols();
    for (int j = 0; j < cols; ++j) {
        const double* column = v.GetColumnData(j);
        for (int i = 0; i < rows; ++i)
            out[static_cast<std::size_t>(i) * cols + j] = column[i];
    }
    return out;
}

bool FromRowMajor(const std::vector<double>& values, int rows, int cols, qorNumber& out)
{
    qorNumber v;
    if (!v.Allocate(rows, cols))
        return false;
    // A single row is stored as a column, so elements are addressed by the requested shape; a
    // training with one component gets here with rows = 1.
    for (int j = 0; j < cols; ++j)
        for (int i = 0; i < rows; ++i)
            *RequestedElement(v, rows, i, j) = values[static_cast<std::size_t>(i) * cols + j];
    out = std::move(v);
    return true;
}

// The value at quantile q of n sorted values (position n q between its neighbours).
double SortedQuantile(const std::vector<double>& s, double q)
{
    // For s = (1, 2, 3, 4) and q = 0.375, p = 1.5 and i = 1, giving 2 + 0.5 * (3 - 2) = 2.5. At q
    // = 1, i is 4 and has no right neighbour, so the last value is returned. s must not be empty.
    const int n = static_cast<int>(s.size());
    const double p = n * q;
    const int i = static_cast<int>(p);
    return i + 1 < n ? s[i] + (p - i) * (s[i + 1] - s[i]) : s[n - 1];
}

void Tell(const std::wstring& text)
{
    PromptRequest request;
    request.text = text;
    request.icon = PromptIcon::Warning;
    UserPrompt::Instance().Ask(request);
}

} // namespace

// Checks the shapes that Evaluate relies on and copies the inputs. At least two samples, columns
// and components are required; the values themselves are judged later, in Evaluate.
bool CGaussianMixtureDensity::Load(const SBuiltinCall& call)
{
    const qorNumber& X = call.Arg(0);
    const qorNumber& M = call.Arg(1);
    const qorNumber& V = call.Arg(2);
    const qorNumber& W = call.Arg(3);
    m_n = X.GetRows();
    const int d = X.GetCols();
    const int K = M.GetRows();
    if (m_n < 2 || d < 2 || K < 2 || M.GetCols() != d || V.GetCols() != d || V.GetRows() != K
        || W.GetRows() != K || W.GetCols() != 1)
        return false;
    m_hint = IntegerOr(call, 4, 0);
    m_average = IntegerOr(call, 5, 0);
    m_perSample = IntegerOr(call, 6, 0);
    m_samples = RowMajor(X);
    m_model.K = K;
    m_model.d = d;
    m_model.means = RowMajor(M);
    m_model.variances = RowMajor(V);
    m_weights.assign(W.GetColumnData(0), W.GetColumnData(0) + K);
    return true;
}

bool CGaussianMixtureDensity::Evaluate(const SBuiltinCall& call, qorNumber& result)
{
    const int d = m_model.d;
    // With a floor of 0 the variances must be positive as given. When one is not, the variance
    // matrix is written to a file for diagnosis before the call fails.
    if (!m_model.Prepare(m_weights, 0)) {
        qorNumber V;
        FromRowMajor(m_model.variances, m_model.K, d, V);
        DumpMatrixOnFailure(V);
        return false;
    }
    m_logDensities.resize(static_cast<std::size_t>(m_n));
    for (int i = 0; i < m_n; ++i) {
        const double* x = &m_samples[static_cast<std::size_t>(i) * d];
        double running = m_model.LogDensity(0, x);
        if (std::isnan(running))
            return false;
        for (int k = 1; k < m_model.K; ++k) {
            const double value = m_model.LogDensity(k, x);
            if (!std::isfinite(value))
                return false;
            running = LogAdd(running, value);
        }
        // Bounds the effect of a sample far from all components, which could otherwise dominate
        // the total.
        m_logDensities[i] = std::max(running, kLogDensityFloor);
    }
    m_total = 0;
    for (double v : m_logDensities)
        m_total += v;
    if (!m_perSample && m_average == 1)
        m_total /= m_n;

    double low = 0, high = 0;
    // Trimming is optional: when the two quantiles do not read as scalars with 0 <= low < high <=
    // 1, the call goes on with the untrimmed values instead of failing.
    if (GetScalarArgument(call, 7, low) && GetScalarArgument(call, 8, high) && low >= 0 && low < high
        && high <= 1) {
        std::vector<double> sorted = m_logDensities;
        std::sort(sorted.begin(), sorted.end());
        const double lowValue = SortedQuantile(sorted, low);
        const double highValue = SortedQuantile(sorted, high);
        std::vector<double> kept;
        // Both comparisons are strict, so values equal to a bound go too: quantiles 0 and 1 on (1,
        // 2, 3, 4) keep 2 and 3. If all values are equal nothing is kept, and the untrimmed result
        // stands.
        for (double v : sorted)
            if (v > lowValue && v < highValue)
                kept.push_back(v);
        if (!kept.empty()) {
            // From here the list is in ascending order and shorter, so a per-sample result no
            // longer lines up with the rows of X.
            m_logDensities = std::move(kept);
            m_total = 0;
            for (double v : m_logDensities)
                m_total += v;
            if (m_average == 1)
                m_total /= static_cast<double>(m_logDensities.size());
        }
    }
    if (m_perSample)
        return result.SetVector(m_logDensities.data(), static_cast<int>(m_logDensities.size()));
    return result.SetFilled(m_total, 1, 1);
}

// Builds the starting model from hard labels: a sample belongs wholly to its labelled component.
// Labels count from 0 and each one up to the greatest must occur, so labels 0 and 2 without a 1
// fail.
bool CGaussianMixtureEM::Init(const qorNumber& X, const qorNumber& labels, double varianceFloor)
{
    m_n = X.GetRows();
    const int d = X.GetCols();
    if (m_n < 2 || d < 2 || labels.GetRows() != m_n || labels.GetCols() != 1)
        return false;
    std::vector<int> label(static_cast<std::size_t>(m_n));
    int greatest = -1;
    for (int i = 0; i < m_n; ++i) {
        const double v = labels.GetValue(i, 0);
        // Checked before the cast to int, which is undefined for values out of range; it also
        // limits K to the number of samples.
        if (!std::isfinite(v) || v >= m_n)
            return false;
        // A negative label leaves the sample out of the starting model only; EStep gives it
        // responsibilities like the others.
        label[i] = v < 0 ? -1 : static_cast<int>(v);
        greatest = std::max(greatest, label[i]);
    }
    const int K = greatest + 1;
    if (K < 1)
        return false;
    // The responsibilities of K components for every sample, their means and variances: K is
    // a label's value, so the whole is asked for before any of it is made.
    const std::uint64_t perComponent
        = static_cast<std::uint64_t>(m_n) + 2 * static_cast<std::uint64_t>(d) + 2;
    if (!FitsInMemory(static_cast<std::uint64_t>(K), perComponent * sizeof(double)))
        return false;
    m_varianceFloor = varianceFloor;
    m_samples = RowMajor(X);
    m_model.K = K;
    m_model.d = d;
    m_responsibilities.assign(static_cast<std::size_t>(K) * m_n, 0.0);
    for (int i = 0; i < m_n; ++i)
        if (label[i] >= 0)
            m_responsibilities[static_cast<std::size_t>(label[i]) * m_n + i] = 1;
    std::vector<double> counts(static_cast<std::size_t>(K), 0.0);
    for (int v : label)
        if (v >= 0)
            counts[v] += 1;
    double total = 0;
    for (double c : counts) {
        if (c == 0)
            return false; // a component without samples has no mean or variance
        total += c;
    }
    m_model.means.assign(static_cast<std::size_t>(K) * d, 0.0);
    m_model.variances.assign(static_cast<std::size_t>(K) * d, 0.0);
    m_weights.resize(static_cast<std::size_t>(K));
    for (int k = 0; k < K; ++k) {
        WeightedMoments(k, counts[k]);
        m_weights[k] = counts[k] / total;
    }
    return true;
}

// Sets mean and variance of component k from its responsibilities. N must be their sum and not 0,
// so that the shares w add up to 1. Two samples 1 and 3 with full responsibility and N = 2 give
// mean 2 and variance 1: the divisor is N, not N - 1.
void CGaussianMixtureEM::WeightedMoments(int k, double N)
{
    const int d = m_model.d;
    const double* r = &m_responsibilities[static_cast<std::size_t>(k) * m_n];
    double* mu = &m_model.means[static_cast<std::size_t>(k) * d];
    double* v = &m_model.variances[static_cast<std::size_t>(k) * d];
    std::fill(mu, mu + d, 0.0);
    std::fill(v, v + d, 0.0);
    for (int i = 0; i < m_n; ++i) {
        const double w = r[i] / N;
        // A sample without a share is skipped, so an infinite value in it cannot turn the sum into
        // NaN through 0 * inf.
        if (w == 0)
            continue;
        const double* x = &m_samples[static_cast<std::size_t>(i) * d];
        for (int j = 0; j < d; ++j)
            mu[j] += w * x[j];
    }
    // The deviations need the finished mean, hence a second pass.
    for (int i = 0; i < m_n; ++i) {
        const double w = r[i] / N;
        if (w == 0)
            continue;
        const double* x = &m_samples[static_cast<std::size_t>(i) * d];
        for (int j = 0; j < d; ++j) {
            const double t = x[j] - mu[j];
            v[j] += w * t * t;
        }
    }
    // Unlike in Prepare, the floor goes into the stored variances and is seen by the caller. With
    // a floor of 0, a column that is constant within a component gives variance 0, and the next
    // Prepare fails.
    for (int j = 0; j < d; ++j)
        v[j] = std::max(v[j], m_varianceFloor);
}

// Computes responsibilities and log-likelihood for the current parameters. m_responsibilities
// serves twice: it first holds the log densities, then the last loop overwrites them. After false
// it may still hold logarithms.
bool CGaussianMixtureEM::EStep()
{
    const int K = m_model.K;
    const int d = m_model.d;
    if (!m_model.Prepare(m_weights, m_varianceFloor))
        return false;
    m_normalisers.resize(static_cast<std::size_t>(m_n));
    double logLikelihood = 0;
    for (int i = 0; i < m_n; ++i) {
        const double* x = &m_samples[static_cast<std::size_t>(i) * d];
        double running = 0;
        double largest = -std::numeric_limits<double>::infinity();
        for (int k = 0; k < K; ++k) {
            const double value = m_model.LogDensity(k, x);
            m_responsibilities[static_cast<std::size_t>(k) * m_n + i] = value;
            running = k == 0 ? value : LogAdd(running, value);
            largest = std::max(largest, value);
        }
        logLikelihood += running;
        // ln of the sum of the exponentials, scaled by the largest term.
        double sum = 0;
        // For log densities -1000 and -1001 the sum is 1 + 0.368, the normaliser -1000 + 0.313 =
        // -999.687, and the responsibilities become 0.731 and 0.269. Without the scaling both
        // exponentials would be 0.
        for (int k = 0; k < K; ++k)
            sum += std::exp(m_responsibilities[static_cast<std::size_t>(k) * m_n + i] - largest);
        double normaliser = largest + std::log(sum);
        if (!std::isfinite(normaliser)) {
            normaliser = kDensityFloor;
            // Adds up over the E steps of one training; Train resets it and reports it once at the
            // end.
            ++m_floored;
        }
        m_normalisers[i] = normaliser;
    }
    m_LogLikelihood = logLikelihood;
    if (!std::isfinite(m_LogLikelihood)) {
        Tell(L"EStep: m_LogLikelihood is not a number or infinite!");
        return false;
    }
    for (int k = 0; k < K; ++k) {
        double* r = &m_responsibilities[static_cast<std::size_t>(k) * m_n];
        for (int i = 0; i < m_n; ++i) {
            const double p = std::exp(r[i] - m_normalisers[i]);
            // The exponential underflows to 0 for a component far from the sample; the floor value
            // takes its place.
            r[i] = std::isfinite(p) && p != 0 ? p : kDensityFloor;
        }
    }
    return true;
}

// Re-estimates weights, means and variances from the responsibilities. The sums N are all checked
// before anything is stored, so a failure leaves the model as it was.
bool CGaussianMixtureEM::MStep()
{
    const int K = m_model.K;
    std::vector<double> N(static_cast<std::size_t>(K), 0.0);
    double total = 0;
    for (int k = 0; k < K; ++k) {
        const double* r = &m_responsibilities[static_cast<std::size_t>(k) * m_n];
        for (int i = 0; i < m_n; ++i)
            N[k] += r[i];
        if (!(N[k] > 0) || !std::isfinite(N[k]))
            return false;
        total += N[k];
    }
    for (int k = 0; k < K; ++k) {
        // Dividing by the sum of all N rather than by the sample count keeps the weights adding up
        // to 1 when responsibilities were floored.
        m_weights[k] = N[k] / total;
        WeightedMoments(k, N[k]);
    }
    return true;
}

// Runs E and M steps until the log-likelihood settles, falls or the iteration limit is met. Each
// successful exit follows an EStep, so parameters, responsibilities and log-likelihood belong
// together.
bool CGaussianMixtureEM::Train(double maxIterations, double threshold, int hint)
{
    m_maxIterations = maxIterations;
    m_threshold = threshold;
    m_hint = hint;
    m_iterations = 0;
    m_floored = 0;
    const double lowest = -std::numeric_limits<double>::max();
    double previous = lowest;
    m_LogLikelihood = lowest;
    bool ok = true;
    for (;;) {
        if (!EStep()) {
            Tell(L"EStep failed, aborting!");
            ok = false;
            break;
        }
        const double delta = std::fabs(m_LogLikelihood - previous);
        // The test for 0 is needed for a threshold of 0, which no delta can be below.
        if (delta < m_threshold || delta == 0)
            break;
        if (m_LogLikelihood < previous) {
            // EM does not lower the log-likelihood: a fall is rounding near convergence, where
            // the estimates are as good as they get, so the training ends there with success.
            Tell(FormatW(L"Weird Error!\nm_LogLikelihood=%12.0f\ndLLOld=%12.0f", m_LogLikelihood, previous));
            break;
        }
        if (!MStep()) {
            Tell(L"MStep failed, aborting!");
            ok = false;
            break;
        }
        // The count is compared before it is raised: a limit of 5 lets five passes continue and
        // ends in the sixth, after its M step, with 5 reported. A limit of 0 means none.
        if (m_iterations != m_maxIterations || m_maxIterations == 0) {
            m_iterations += 1;
            previous = m_LogLikelihood;
            continue;
        }
        // The M step just changed the parameters, so one more E step brings responsibilities and
        // log-likelihood up to date.
        if (!EStep()) {
            Tell(L"EStep failed, aborting!");
            ok = false;
        }
        break;
    }
    if (m_floored > 0)
        Tell(FormatW(L"EStep: setting to DBL_MIN! (%d samples)", m_floored));
    return ok;
}

bool CGaussianMixtureEM::Means(qorNumber& out) const
{
    return FromRowMajor(m_model.means, m_model.K, m_model.d, out);
}

bool CGaussianMixtureEM::Variances(qorNumber& out) const
{
    return FromRowMajor(m_model.variances, m_model.K, m_model.d, out);
}

bool CGaussianMixtureEM::Weights(qorNumber& out) const
{
    return out.SetVector(m_weights.data(), m_model.K);
}

bool CGaussianMixtureEM::Responsibilities(qorNumber& out) const
{
    qorNumber v;
    if (!v.Allocate(m_n, m_model.K))
        return false;
    // The responsibilities already lie one component after another, which is the column order of
    // an n x K matrix, so no transposing is needed.
    std::copy(m_responsibilities.begin(), m_responsibilities.end(), v.GetColumnData(0));
    out = std::move(v);
    return true;
}

// Writes the matrix as text into the temporary folder and returns the path, or an empty string
// when no file could be created.
std::wstring DumpMatrixOnFailure(const qorNumber& matrix)
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const int millis = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local {};
    localtime_r(&seconds, &local);
    // The local time 09:05:07 and 42 ms gives 09-05-07042.
    const std::wstring stem
        = FormatW(L"%02d-%02d-%02d%03d", local.tm_hour, local.tm_min, local.tm_sec, millis);
    // Exclusive creation: a name already taken (another call in the same millisecond, another
    // shell) gets a counter instead of being overwritten.
    std::FILE* file = nullptr;
    std::wstring path;
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
        path = JoinPath(
            TempFolder(), attempt == 0 ? stem + L".txt" : FormatW(L"%s-%d.txt", stem.c_str(), attempt));
        file = std::fopen(ToFileSystemPath(path).c_str(), "wx");
    }
    if (!file)
        return {};
    const int rows = matrix.GetRows();
    const int cols = matrix.GetCols();
    if (rows >= 2) {
        for (int i = 0; i < rows; ++i) {
            if (cols == 1) {
                // Twenty significant digits are more than the 17 that a double needs to be read
                // back exactly.
                std::fprintf(file, "%.20lg\n", matrix.GetValue(i, 0));
                continue;
            }
            for (int j = 0; j < cols; ++j)
                std::fprintf(file, "%.20lg\t", matrix.GetValue(i, j));
            std::fprintf(file, "\n");
        }
    }
    std::fclose(file);
    return path;
}

bool MixtureDensity(const SBuiltinCall& call)
{
    CGaussianMixtureDensity density;
    return density.Load(call) && density.Evaluate(call, call.result);
}

// Arguments 0 and 2 are samples and labels; 1, 3, 4 and 5 receive means, variances, weights and
// responsibilities.
bool MixtureTraining(const SBuiltinCall& call)
{
    const double floor = ScalarOr(call, 6, 0);
    const double maxIterations = std::trunc(ScalarOr(call, 7, 0));
    const double threshold = ScalarOr(call, 8, 0);
    const int hint = IntegerOr(call, 9, 0);
    // !(maxIterations >= 0) refuses NaN as well as negative limits. A fraction was truncated
    // before, so 0.9 becomes 0, which Train takes as no limit.
    if (!std::isfinite(floor) || !std::isfinite(threshold) || !(maxIterations >= 0))
        return false;
    CGaussianMixtureEM em;
    if (!em.Init(call.Arg(0), call.Arg(2), floor) || !em.Train(maxIterations, threshold, hint))
        return false;
    qorNumber means, variances, weights, responsibilities;
    // A scalar in argument 5 means that the caller does not want the n x K responsibilities.
    const bool wantR = !call.Arg(5).IsScalar();
    if (!em.Means(means) || !em.Variances(variances) || !em.Weights(weights)
        || (wantR && !em.Responsibilities(responsibilities)))
        return false;
    // Handed back only once all results exist, so a failed training or conversion leaves the
    // caller's arguments alone.
    HandBackArgument(call, 1, std::move(means));
    HandBackArgument(call, 3, std::move(variances));
    HandBackArgument(call, 4, std::move(weights));
    if (wantR)
        HandBackArgument(call, 5, std::move(responsibilities));
    const double n = call.Arg(0).GetRows();
    const double d = call.Arg(0).GetCols();
    const double summary[10] = { n, d, static_cast<double>(em.Components()), em.Iterations(),
        em.LogLikelihood(), -1, maxIterations, threshold, static_cast<double>(hint), 0 };
    return call.result.SetVector(summary, 10);
}

} // namespace qor
