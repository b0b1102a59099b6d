#!/usr/bin/python3
# Writes MixtureClusterExpectations.h: fixtures and expected values for the clustering,
# mixture and decomposition built-ins, computed with numpy and scipy.
# Run: /usr/bin/python3 mixture_cluster_expectations.py > MixtureClusterExpectations.h
import numpy as np
from scipy.cluster.hierarchy import linkage, cut_tree
from scipy.spatial.distance import pdist, squareform
from scipy.stats import multivariate_normal

out = []


def emit(name, values):
    values = np.asarray(values, dtype=float).flatten(order="F")
    out.append("inline const std::vector<double> k%s = { %s };" % (name, ", ".join(repr(float(v)) for v in values)))


rng = np.random.default_rng(20)
# Hierarchical clustering: 9 points in the plane without tied distances.
P = rng.uniform(0, 10, size=(9, 2))
emit("ClusterPoints", P)
D = squareform(pdist(P))
emit("ClusterDistances", D)
emit("ClusterSquared", D ** 2)
methods = ["single", "complete", "weighted", "average", "median", "centroid", "ward"]
for rule, method in enumerate(methods):
    Z = linkage(P if rule >= 4 else pdist(P), method=method)
    # Squared distances go in for the rules that assume them: heights come back squared.
    emit("Heights%d" % rule, Z[:, 2] ** 2 if rule >= 4 else Z[:, 2])
    labels = cut_tree(Z, n_clusters=3).flatten()
    order = {}
    canonical = [order.setdefault(l, len(order)) for l in labels]
    emit("Cut3Rule%d" % rule, canonical)

# Two well separated clusters for the mixtures.
A = rng.normal([0, 0], [1.0, 0.5], size=(30, 2))
B = rng.normal([8, 5], [0.7, 1.2], size=(50, 2))
X = np.vstack([A, B])
emit("MixSamples", X)
# Seed labels with a few wrong ones.
L = np.array([0] * 30 + [1] * 50)
L[[2, 7]] = 1
L[[35, 60, 71]] = 0
emit("MixLabels", L)


def em(X, L, floor, max_iter, threshold):
    n, d = X.shape
    K = L.max() + 1
    R = np.zeros((n, K))
    R[np.arange(n), L] = 1
    counts = R.sum(0)
    mu = (R.T @ X) / counts[:, None]
    var = np.array([((X - mu[k]) ** 2 * R[:, k:k + 1]).sum(0) / counts[k] for k in range(K)])
    var = np.maximum(var, floor)
    w = counts / counts.sum()

    def estep():
        logd = np.stack([np.log(w[k]) - 0.5 * (d * np.log(2 * np.pi) + np.log(var[k]).sum())
                         - 0.5 * (((X - mu[k]) ** 2) / var[k]).sum(1) for k in range(K)], 1)
        m = logd.max(1, keepdims=True)
        norm = (m + np.log(np.exp(logd - m).sum(1, keepdims=True)))
        return norm.sum(), np.exp(logd - norm)

    def mstep(R):
        N = R.sum(0)
        w = N / N.sum()
        mu = (R.T @ X) / N[:, None]
        var = np.array([((X - mu[k]) ** 2 * R[:, k:k + 1]).sum(0) / N[k] for k in range(K)])
        return w, mu, np.maximum(var, floor)

    it = 0
    prev = -np.finfo(float).max
    fell = False
    while True:
        ll, R = estep()
        delta = abs(ll - prev)
        if delta < threshold or delta == 0:
            break
        if ll < prev:
            # A falling log-likelihood ends the training with the estimates it has.
            fell = True
            break
        w, mu, var = mstep(R)
        if it != max_iter or max_iter == 0:
            it += 1
            prev = ll
            continue
        ll, R = estep()
        break
    return mu, var, w, R, it, ll, fell


for tag, max_iter in (("Converged", 0), ("OneStep", 1)):
    mu, var, w, R, it, ll, fell = em(X, L, 1e-3, max_iter, 1e-9)
    assert not fell
    emit("EM%sMeans" % tag, mu)
    emit("EM%sVariances" % tag, var)
    emit("EM%sWeights" % tag, w)
    emit("EM%sSummary" % tag, [80, 2, 2, it, ll])
    emit("EM%sResp" % tag, R)

# Density of the samples under a fixed mixture.
Mm = np.array([[0.5, 0.2], [7.0, 4.0]])
Vm = np.array([[1.5, 0.4], [0.9, 2.0]])
Wm = np.array([0.4, 0.6])
emit("DensMeans", Mm)
emit("DensVariances", Vm)
emit("DensWeights", Wm)
per = np.log(sum(Wm[k] * multivariate_normal(Mm[k], np.diag(Vm[k])).pdf(X) for k in range(2)))
emit("DensPerSample", per)
emit("DensTotal", [per.sum()])
emit("DensMean", [per.mean()])
s = np.sort(per[:10])


def q(s, f):
    p = len(s) * f
    i = int(p)
    return s[i] + (p - i) * (s[i + 1] - s[i]) if i + 1 < len(s) else s[-1]


kept = s[(s > q(s, 0.1)) & (s < q(s, 0.9))]
emit("DensTrimmed", kept)

# SVD of a 6 x 4 matrix: singular values (numpy's LAPACK).
S = rng.normal(size=(6, 4))
emit("SvdMatrix", S)
emit("SvdValues", np.linalg.svd(S, compute_uv=False))
Sc = S - S.mean(0)
emit("SvdGramCentred", Sc.T @ Sc)
emit("SvdGramValues", np.linalg.svd(Sc.T @ Sc, compute_uv=False))

# A wide matrix (2 x 3): two singular values, the third of its three columns is 0.
Aw = np.array([[1.0, 3.0, 5.0], [2.0, 4.0, 7.0]])
emit("SvdWide", Aw)
emit("SvdWideValues", np.append(np.linalg.svd(Aw, compute_uv=False), 0.0))

# Two overlapping clusters trained with threshold 0: the training goes on until rounding makes
# the log-likelihood fall, which ends it with the estimates it has.
fall_rng = np.random.default_rng(0)
F = np.vstack([fall_rng.normal(0, 1, size=(40, 2)), fall_rng.normal(1.5, 1, size=(40, 2))])
FL = np.array([0] * 40 + [1] * 40)
mu, var, w, R, it, ll, fell = em(F, FL, 1e-3, 0, 0)
assert fell
emit("FallSamples", F)
emit("FallLabels", FL)
emit("FallMeans", mu)
emit("FallVariances", var)
emit("FallWeights", w)
emit("FallSummary", [80, 2, 2, it, ll])

print("// Generated by mixture_cluster_expectations.py (numpy %s); do not edit." % np.__version__)
print("#pragma once\n\n#include <vector>\n\nnamespace qor::test {\n")
print("\n".join(out))
print("\n} // namespace qor::test")
