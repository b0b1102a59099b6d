#include "eval/models/ClusteringBuiltins.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "eval/core/BuiltinArguments.h"

namespace qor {

double LinkageDistance(int rule, double a, double b, double e, double ni, double nj, double nh)
{
    switch (rule) {
    case kSingle:
        return std::fmin(a, b);
    case kComplete:
        return std::fmax(a, b);
    case kWeightedAverage:
        return (a + b) / 2;
    case kAverage:
        return (ni * a + nj * b) / (ni + nj);
    case kMedian:
        return (a + b) / 2 - e / 4;
    case kCentroid:
        return (ni * a + nj * b) / (ni + nj) - ni * nj * e / ((ni + nj) * (ni + nj));
    default: // kWard
        return ((nh + ni) * a + (nh + nj) * b - nh * e) / (ni + nj + nh);
    }
}

namespace {

constexpr double kNone = std::numeric_limits<double>::infinity();

// The nearest active partner below each item: best[i] = min over active j < i of D(j, i),
// at[i] the first such j (-1 when there is none). Keeping one entry per column makes each
// merge cost a pass over the items instead of a pass over all pairs, with the same choice
// as the full scan: smallest value, then smallest i, then smallest j.
class CNearestBelow {
public:
    CNearestBelow(const std::vector<double>& D, const std::vector<char>& active, int n)
        : m_D(D)
        , m_active(active)
        , m_n(n)
        , m_best(static_cast<std::size_t>(n), kNone)
        , m_at(static_cast<std::size_t>(n), -1)
    {
        for (int i = 1; i < n; ++i)
            Rescan(i);
    }

    void Rescan(int i)
    {
        const double* column = &m_D[static_cast<std::size_t>(i) * m_n];
        double best = kNone;
        int at = -1;
        for (int j = 0; j < i; ++j)
            if (m_active[j] && (at < 0 || column[j] < best)) {
                best = column[j];
                at = j;
            }
        m_best[i] = best;
        m_at[i] = at;
    }

    // D(j, i) changed to v for j < i.
    void Changed(int j, int i, double v)
    {
        if (m_at[i] < 0 || v < m_best[i] || (v == m_best[i] && j < m_at[i])) {
            m_best[i] = v;
            m_at[i] = j;
        } else if (m_at[i] == j && v > m_best[i]) {
            Rescan(i);
        }
    }

    // The pair to merge: (i, j) with j < i; false when no active pair is left.
    bool Smallest(int& i, int& j) const
    {
        i = -1;
        for (int c = 1; c < m_n; ++c)
            if (m_active[c] && m_at[c] >= 0 && (i < 0 || m_best[c] < m_best[i]))
                i = c;
        if (i < 0)
            return false;
        j = m_at[i];
        return true;
    }

    int At(int i) const { return m_at[i]; }

private:
    const std::vector<double>& m_D;
    const std::vector<char>& m_active;
    int m_n;
    std::vector<double> m_best;
    std::vector<int> m_at;
};

} // namespace

bool AgglomerateDistances(std::vector<double>& D, int n, int rule, qorNumber& table)
{
    if (rule < 0 || rule >= kLinkageCount || n < 2)
        return false;
    const auto column = [&](int col) { return &D[static_cast<std::size_t>(col) * n]; };
    // Only the part above the diagonal counts: mirror it below, so that every distance of
    // an item can be read down its own column.
    for (int i = 1; i < n; ++i) {
        const double* upper = column(i);
        for (int j = 0; j < i; ++j) {
            if (!std::isfinite(upper[j]))
                return false;
            column(j)[i] = upper[j];
        }
    }
    std::vector<char> active(static_cast<std::size_t>(n), 1);
    std::vector<double> size(static_cast<std::size_t>(n), 1.0);
    CNearestBelow nearest(D, active, n);
    qorNumber out;
    if (!out.Allocate(n - 1, 3))
        return false;
    for (int merge = 0; merge < n - 1; ++merge) {
        int i = 0, j = 0;
        if (!nearest.Smallest(i, j))
            return false;
        double* ci = column(i);
        double* cj = column(j);
        const double e = ci[j];
        *RequestedElement(out, n - 1, merge, 0) = i;
        *RequestedElement(out, n - 1, merge, 1) = j;
        *RequestedElement(out, n - 1, merge, 2) = e;
        active[i] = 0;
        for (int h = 0; h < n; ++h) {
            if (!active[h] || h == j)
                continue;
            const double v = LinkageDistance(rule, ci[h], cj[h], e, size[i], size[j], size[h]);
            cj[h] = v;
            column(h)[j] = v;
            if (h > j)
                nearest.Changed(j, h, v);
        }
        size[j] += size[i];
        // Column j changed as a whole; columns whose nearest partner was i lost it.
        nearest.Rescan(j);
        for (int h = i + 1; h < n; ++h)
            if (active[h] && nearest.At(h) == i)
                nearest.Rescan(h);
    }
    table = std::move(out);
    return true;
}

bool CutDendrogram(const qorNumber& table, int items, int k, std::vector<double>& labels)
{
    labels.resize(static_cast<std::size_t>(items));
    for (int i = 0; i < items; ++i)
        labels[i] = i;
    for (int row = 0; row < items - k; ++row) {
        const int merged = TruncateToInt(RequestedValue(table, items - 1, row, 0));
        const int kept = TruncateToInt(RequestedValue(table, items - 1, row, 1));
        if (merged < 0 || merged >= items || kept < 0 || kept >= items)
            return false;
        for (double& label : labels)
            if (label == merged)
                label = kept;
    }
    return true;
}

bool RenumberClusters(std::vector<double>& labels, int k, std::vector<int>& counts)
{
    const std::size_t n = labels.size();
    std::vector<char> done(n, 0);
    counts.assign(static_cast<std::size_t>(k > 0 ? k : 0), 0);
    // Cluster k-1 gets the greatest value, so the numbers follow the values' order.
    for (int c = k - 1; c >= 0; --c) {
        std::size_t first = n;
        for (std::size_t i = 0; i < n; ++i)
            if (!done[i] && (first == n || labels[i] > labels[first]))
                first = i;
        if (first == n)
            return false;
        const double value = labels[first];
        for (std::size_t i = 0; i < n; ++i)
            if (!done[i] && labels[i] == value) {
                labels[i] = c;
                done[i] = 1;
                ++counts[c];
            }
    }
    for (char d : done)
        if (!d)
            return false;
    return true;
}

namespace {

bool IsFiniteColumn(const qorNumber& v)
{
    const double* e = v.GetColumnData(0);
    for (int i = 0; i < v.GetRows(); ++i)
        if (!std::isfinite(e[i]))
            return false;
    return true;
}

// The merge table of two items has one row and is stored as the column (1, 0, distance).
// A labels column counts from 1, so a column starting 1, 0 is taken as that table.
bool IsOneMerge(const qorNumber& T)
{
    return T.GetRows() == 3 && T.GetCols() == 1 && T.GetValue(0, 0) == 1 && T.GetValue(1, 0) == 0;
}

bool IsMergeTable(const qorNumber& T)
{
    return IsOneMerge(T) || (T.GetCols() == 3 && T.GetRows() > 1 && T.GetRows() != 3);
}

// (T, k): T of m merges, 1 < k <= m + 1.
bool CutTable(const qorNumber& T, int k, qorNumber& result)
{
    const int items = (IsOneMerge(T) ? 1 : T.GetRows()) + 1;
    if (k <= 1 || k > items)
        return false;
    std::vector<double> labels;
    std::vector<int> counts;
    if (!CutDendrogram(T, items, k, labels) || !RenumberClusters(labels, k, counts))
        return false;
    return result.SetVector(labels.data(), items);
}

// (L, c [, data]): the members of cluster c after renumbering the labels 1..K.
bool ExtractCluster(const SBuiltinCall& call)
{
    const qorNumber& L = call.Arg(0);
    const int n = L.GetRows();
    if (!L.IsColumnVector() || !IsFiniteColumn(L))
        return false;
    double greatest = L.GetValue(0, 0);
    for (int i = 1; i < n; ++i)
        greatest = std::fmax(greatest, L.GetValue(i, 0));
    const int K = TruncateToInt(greatest);
    double cv = 0;
    if (K < 2 || K > n || !GetScalarArgument(call, 1, cv))
        return false;
    const int c = TruncateToInt(cv);
    if (c < 0 || c >= K)
        return false;
    const qorNumber* data = call.count > 2 ? &call.Arg(2) : nullptr;
    if (data && data->GetRows() != n)
        return false;
    std::vector<double> labels(L.GetColumnData(0), L.GetColumnData(0) + n);
    std::vector<int> counts;
    if (!RenumberClusters(labels, K, counts))
        return false;
    const int size = counts[c];
    const int cols = data ? data->GetCols() : 1;
    qorNumber out;
    if (!out.Allocate(size == 1 ? cols : size, size == 1 ? 1 : cols))
        return false;
    int row = 0;
    for (int i = 0; i < n; ++i) {
        if (labels[i] != c)
            continue;
        for (int col = 0; col < cols; ++col) {
            const double v = data ? data->GetValue(i, col) : i;
            // One member with several columns is stored as a column (1 x m is m x 1).
            *(size == 1 ? out.GetElementPtr(col, 0) : out.GetElementPtr(row, col)) = v;
        }
        ++row;
    }
    call.result = std::move(out);
    return true;
}

} // namespace

bool CutOrExtract(const SBuiltinCall& call)
{
    if (call.count < 2)
        return false;
    const qorNumber& first = call.Arg(0);
    if (call.count == 2 && IsMergeTable(first)) {
        double k = 0;
        return GetScalarArgument(call, 1, k) && CutTable(first, TruncateToInt(k), call.result);
    }
    return ExtractCluster(call);
}

bool HierarchicalClustering(const SBuiltinCall& call)
{
    const qorNumber& first = call.Arg(0);
    const int n = first.GetRows();
    if (call.count == 2 && n > 1 && first.GetCols() == n) {
        double rule = 0;
        if (!GetScalarArgument(call, 1, rule))
            return false;
        std::vector<double> D(first.GetColumnData(0), first.GetColumnData(0) + first.GetElementCount());
        return AgglomerateDistances(D, n, TruncateToInt(rule), call.result);
    }
    return CutOrExtract(call);
}

} // namespace qor
