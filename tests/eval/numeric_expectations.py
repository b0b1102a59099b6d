#!/usr/bin/python3
# Writes NumericExpectations.h: the expected values of the numeric built-in tests, computed
# by numpy, scipy and Python's audioop (G.711) from the fixtures below.
# Run: /usr/bin/python3 numeric_expectations.py > NumericExpectations.h
import audioop
import warnings

import numpy as np
from scipy.interpolate import CubicSpline
from scipy.spatial.distance import cdist, pdist, squareform
from scipy.stats import entropy

warnings.simplefilter("ignore", DeprecationWarning)

x = np.array([3.5, -1.25, 7, 2, 0.5, 9.75, -4, 6])
y = np.array([1, 2.5, -3, 4, 0, 8, 2, -1])
M = np.array([[1, 2, 0.5], [3, -1, 2], [0, 4, 1], [2, 2, 2], [-1, 0, 3]], dtype=float)
A = np.array([[4, -2, 1, 3], [1, 5, -1, 2], [2, 1, 6, -2], [-3, 2, 1, 7]], dtype=float)
B = np.array([[1, 0], [2, 1], [3, -1], [4, 2]], dtype=float)
Aover = np.array([[1, 1], [1, 2], [1, 3], [1, 4], [1, 5]], dtype=float)
bover = np.array([2.1, 3.9, 6.2, 7.8, 10.1])
sx = np.array([0, 0.5, 1.5, 2, 3.5, 4, 5.5])
sy = np.array([1, -0.5, 2, 2.5, 0, -1, 3])
sxi = np.array([-0.5, 0.25, 1, 1.75, 3, 4.75, 5.5, 6])
out = []


def emit(name, values):
    values = np.asarray(values, dtype=float).flatten(order="F")
    out.append("inline const std::vector<double> k%s = { %s };" % (name, ", ".join(repr(float(v)) for v in values)))


emit("QuantilesX", np.quantile(x, [0, 0.1, 0.25, 0.5, 0.9, 1]))
emit("MedianX", [np.median(x)])
emit("DeviationX", [np.std(x, ddof=1)])
emit("VarianceX", [np.var(x, ddof=1)])
emit("CovarianceXY", [np.cov(x, y)[0, 1]])
emit("PearsonXY", [np.corrcoef(x, y)[0, 1]])
emit("CovarianceM", np.cov(M, rowvar=False))
emit("CorrelationM", np.corrcoef(M, rowvar=False))
emit("AutoCorrelationX", np.correlate(x, x, "full")[len(x) - 1 : len(x) - 1 + 4])
emit("CrossCorrelationXY", [np.dot(x[: len(x) - k], y[k:]) / len(x) for k in range(3)])
emit("RowDistancesM", squareform(pdist(M)))
emit("ColumnDistancesM", squareform(pdist(M.T)))
emit("DistancesToPoint", cdist(M, [[1, 1, 1]]).flatten())
emit("EntropyY", [entropy(np.array([1, 2.5, 3, 4, 0.5]), base=2)])
emit("AverageRowsM", M.mean(axis=1))
emit("AverageColumnsM", M.mean(axis=0))
emit("HistogramX", np.histogram(x, bins=5, range=(-5, 10))[0])

spline = CubicSpline(sx, sy, bc_type="natural")
emit("SplineAt", spline(sxi))
emit("SplineAtM22", spline([1, 3, 2, 4]))
ramp = CubicSpline(np.arange(len(sy)), sy, bc_type="natural")
emit("SplineResampled", ramp(np.linspace(0, len(sy) - 1, 13)))

emit("SolveAB", np.linalg.solve(A, B))
solution, residual, _, _ = np.linalg.lstsq(Aover, bover, rcond=None)
emit("LeastSquares", solution)
emit("LeastSquaresResidual", residual)
Ac = A[:3, :3] + 1j * np.array([[1, 0, -2], [0.5, 2, 1], [-1, 1, 3]])
bc = np.array([1 + 2j, -1j, 3])
zc = np.linalg.solve(Ac, bc)
emit("ComplexSolution", np.column_stack([zc.real, zc.imag]).flatten())
emit("PolyFitQuadratic", np.polyfit(sx, sy, 2)[::-1])
emit("PolyFitLine", np.polyfit(sx, sy, 1)[::-1])
design = np.column_stack([np.ones(5), M[:, :2]])
emit("MultipleRegression", np.linalg.lstsq(design, M[:, 2], rcond=None)[0])
roots10 = np.array([0.5j, -0.5j, 1 + 1j, 1 - 1j, -2, 3, 0.25, -1.5, 2.5, -0.75])
emit("Degree10Coefficients", np.real(np.poly(roots10))[::-1])
emit("Degree10Roots", np.column_stack([roots10.real, roots10.imag]).flatten())
emit("SingularValuesM", np.linalg.svd(M, compute_uv=False))


# The generator of the random built-ins as its definition reads: 16-bit linear congruential,
# seeded by |fmod(s, 2.1778) / 2.1778 * 65536|.
def generator(seed):
    state = int(abs(np.fmod(seed, 2.1778) / 2.1778 * 65536))
    while True:
        state = (25173 * state + 13849) % 65536
        yield state


draw = generator(1)
emit("RandSeed1", [(next(draw) / 65536 - 0.5) * 2 for _ in range(3)])
draw = generator(2)
# Twelve uniform values in [-1, 1) sum to a deviation of 2: halved, the deviation is the argument's.
emit("GRandSeed2", [0.5 + 2 * sum((next(draw) / 65536 - 0.5) * 2 for _ in range(12)) / 2 for _ in range(3)])

codes = list(range(256))
emit("ALawExpanded", [audioop.alaw2lin(bytes([c]), 2) and int.from_bytes(audioop.alaw2lin(bytes([c]), 2), "little", signed=True) for c in codes])
emit("MuLawExpanded", [int.from_bytes(audioop.ulaw2lin(bytes([c]), 2), "little", signed=True) for c in codes])
samples = np.array([-32768, -20000, -4096, -1000, -129, -33, -8, -1, 0, 1, 7, 8, 32, 100, 1000, 4095, 4096, 12345, 32767])
emit("CodingSamples", samples)
emit("ALawCompressed", [audioop.lin2alaw(int(s).to_bytes(2, "little", signed=True), 2)[0] for s in samples])


# The ITU-T G.191 reference coder codes a negative sample as its one's complement with the sign
# bit clear. audioop's mu-law coder rounds negative samples differently (-1 codes as 0x7E, not
# 0x7F), so the negative half is derived from audioop's codes of the positive samples.
def ulaw(sample):
    if sample >= 0:
        return audioop.lin2ulaw(int(sample).to_bytes(2, "little", signed=True), 2)[0]
    return ulaw(~int(sample)) & 0x7F


emit("MuLawCompressed", [ulaw(s) for s in samples])

print("// Generated by numeric_expectations.py (numpy, scipy, audioop); do not edit.")
print("#pragma once\n\n#include <vector>\n\nnamespace qor::test {\n")
print("\n".join(out))
print("\n} // namespace qor::test")
