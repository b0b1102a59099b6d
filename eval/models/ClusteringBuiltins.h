// Hierarchical clustering: "HAClust" agglomerates the items of a distance matrix by one of
// seven linkage rules into a merge table; it and "ModClust" also cut a merge table into
// labels and list the members of one cluster.
//
// A merge table has one row per merge: the index of the cluster merged away (the larger
// one), the index that stays (the smaller) and the distance of the merge; indices count
// from 0 and a cluster is named by its smallest item. The one row of two items is stored as
// the column (1, 0, distance), as every value of one row is.
#pragma once

#include <vector>

#include "eval/core/BuiltinTable.h"

namespace qor {

enum ELinkage {
    kSingle = 0,
    kComplete,
    kWeightedAverage,
    kAverage,
    kMedian,
    kCentroid,
    kWard,
    kLinkageCount
};

// The Lance-Williams update of the distance from cluster h to the union of i and j: a =
// D(h, i), b = D(h, j), e = D(i, j), with the cluster sizes.
double LinkageDistance(int rule, double a, double b, double e, double ni, double nj, double nh);

// Agglomerates the n x n distances (column-major, only the part above the diagonal is read,
// and it is used as working storage) into n - 1 merge rows (merged, kept, distance). The
// active pair of smallest distance is merged first; on a tie the first pair in the order
// i = 1..n-1, j = 0..i-1 wins. false for a rule outside 0..6 or a distance that is not
// finite.
bool AgglomerateDistances(std::vector<double>& D, int n, int rule, qorNumber& table);

// Raw labels of items after the first items - k merges of the table: each item carries the
// index of the cluster it ended in. false for an index outside 0..items-1.
bool CutDendrogram(const qorNumber& table, int items, int k, std::vector<double>& labels);

// Renumbers labels holding exactly k distinct values to 0..k-1 in ascending order of the
// values; counts(c) gets the size of cluster c. false otherwise (labels then undefined).
bool RenumberClusters(std::vector<double>& labels, int k, std::vector<int>& counts);

// The cut form (T, k) and the members form (L, c [, data]) that both built-ins share;
// false when the arguments fit neither.
bool CutOrExtract(const SBuiltinCall& call);

bool HierarchicalClustering(const SBuiltinCall& call); // "HAClust" (D, rule) | (T, k) | (L, c [, data])
// "ModClust" (X, T, S, mode [, kmin [, kmax [, penalty]]]) | (T, k) | (L, c [, data])
bool ModelBasedClustering(const SBuiltinCall& call);

} // namespace qor
