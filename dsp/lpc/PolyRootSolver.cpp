// A faithful double-precision rendering of RPOLY: the working arrays and scalar state of one
// call live in CPolyRootSolver; the stage loops follow the published algorithm step by step.
#include "dsp/lpc/PolyRootSolver.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

namespace qor {

namespace {

// Finds the roots of a real polynomial by peeling off one or two at a time and continuing with the
// quotient. Solve prepares a polynomial K and a shift, FixedShift sharpens K until an estimate
// settles, and QuadraticIteration or RealIteration then converges on a pair or a single root.
// Those methods communicate through members: m_u and m_v hold the trial quadratic z^2 + u z + v,
// and m_qp is left holding the quotient that becomes the next polynomial. Division,
// CalculateScalars, NextK and NewEstimate must run in that order, since each reads what the
// earlier ones stored. An object is good for one Solve, which overwrites its coefficients and
// degree.
class CPolyRootSolver {
public:
    // p: the n + 1 coefficients, leading first, leading one non-zero.
    CPolyRootSolver(const double* p, int degree)
        : m_block(std::make_unique<double[]>(8 * static_cast<std::size_t>(degree + 1)))
        , m_n(degree)
        , m_degree(degree)
    {
        const std::size_t nn = static_cast<std::size_t>(degree + 1);
        m_p = m_block.get();
        m_qp = m_p + nn;
        m_k = m_qp + nn;
        m_qk = m_k + nn;
        m_svk = m_qk + nn;
        m_temp = m_svk + nn;
        m_pt = m_temp + nn;
        for (std::size_t i = 0; i < nn; ++i)
            m_p[i] = p[i];
    }

    // Runs the algorithm; roots into real/imaginary from index 0. Returns the number found.
    int Solve(double* real, double* imaginary, bool& converged);

private:
    // Roots of a z^2 + b1 z + c: sr, si take the one of smaller modulus, lr, li the larger; a
    // conjugate pair has the positive imaginary part in si.
    void QuadraticRoots(double a, double b1, double c, double& sr, double& si, double& lr, double& li) const;
    void QuadraticDivide(int nn, const double* p, double* q, double& a, double& b) const;
    // Takes up to l2 steps with u and v held; nz returns 0, 1 or 2 roots found, and when it is
    // non-zero m_qp holds the deflated coefficients.
    void FixedShift(int l2, int& nz);
    void QuadraticIteration(double uu, double vv, int& nz);
    // sss is the starting point and is written back only together with iflag, which asks the
    // caller to try a quadratic factor near it.
    void RealIteration(double& sss, int& nz, bool& iflag);
    int CalculateScalars();
    void NextK(int type);
    void NewEstimate(int type, double& uu, double& vv);

    static constexpr double kEta = 2.220446049250313e-16;
    static constexpr double kInfinity = 1.7976931348623157e308;
    static constexpr double kSmallest = 2.2250738585072014e-308;
    static constexpr double kAre = kEta;
    static constexpr double kMre = kEta;
    static constexpr double kLo = kSmallest / kEta;

    // Owns the storage behind all the pointers below, which are consecutive slices of degree + 1
    // doubles.
    std::unique_ptr<double[]> m_block;
    double *m_p, *m_qp, *m_k, *m_qk, *m_svk, *m_temp, *m_pt;
    // a and b are the remainder of p divided by the trial quadratic, c and d that of K, each in
    // the form b (z + u) + a.
    double m_sr = 0, m_si = 0, m_u = 0, m_v = 0, m_a = 0, m_b = 0, m_c = 0, m_d = 0;
    double m_a1 = 0, m_a3 = 0, m_a7 = 0, m_e = 0, m_f = 0, m_g = 0, m_h = 0;
    double m_szr = 0, m_szi = 0, m_lzr = 0, m_lzi = 0;
    int m_n; // degree of the remaining polynomial
    int m_degree;
};

int CPolyRootSolver::Solve(double* real, double* imaginary, bool& converged)
{
    const double cosr = -0.069756474; // rotation by 94 degrees
    const double sinr = 0.99756405;
    // The shift direction starts at -45 degrees, so the first rotation gives 49 degrees, about
    // (0.656, 0.755). It is carried over from one root to the next, not reset.
    double xx = 0.70710678;
    double yy = -xx;
    converged = false;
    // A reference, so that lowering n here also changes the degree the stage methods read from
    // m_n.
    int& n = m_n;
    double* p = m_p;
    // Roots at the origin first.
    while (n > 0 && p[n] == 0) {
        // m_degree - n is the number of roots already stored, and so the next free slot in the
        // outputs.
        real[m_degree - n] = 0;
        imaginary[m_degree - n] = 0;
        --n;
    }
    for (;;) {
        if (n < 1) {
            converged = true;
            return m_degree;
        }
        if (n == 1) {
            real[m_degree - 1] = -p[1] / p[0];
            imaginary[m_degree - 1] = 0;
            converged = true;
            return m_degree;
        }
        // The last two roots come from the closed form, so the iteration below runs with n >= 3
        // and can index k[n - 2] and k[1] freely.
        if (n == 2) {
            QuadraticRoots(p[0], p[1], p[2], real[m_degree - 2], imaginary[m_degree - 2], real[m_degree - 1],
                imaginary[m_degree - 1]);
            converged = true;
            return m_degree;
        }
        // Scale by a power of 2 when the coefficients are very large or very small.
        double max = 0;
        double min = kInfinity;
        for (int i = 0; i <= n; ++i) {
            const double x = std::fabs(p[i]);
            if (x > max)
                max = x;
            if (x != 0 && x < min)
                min = x;
        }
        // A ratio above 1 means the smallest non-zero coefficient is tiny; scaling up is then
        // skipped if it would overflow the largest. Otherwise scaling down happens once the
        // largest reaches 10.
        double sc = kLo / min;
        const bool skip = (sc > 1 && kInfinity / sc < max) || (sc <= 1 && max < 10);
        if (!skip) {
            if (sc == 0)
                sc = kSmallest;
            // Rounding to a whole power of 2 changes exponents and not mantissas, as long as
            // nothing becomes subnormal. With coefficients 1, -6, 11, -6 the ratio is 2^-970, l is
            // -969 and all four are multiplied by 2^-969; the roots stay the same.
            const int l = static_cast<int>(std::log(sc) / std::log(2.0) + 0.5);
            const double factor = std::pow(2.0, l);
            if (factor != 1)
                for (int i = 0; i <= n; ++i)
                    p[i] *= factor;
        }
        // Lower bound of the root moduli: Newton on the modulus polynomial.
        double* pt = m_pt;
        for (int i = 0; i <= n; ++i)
            pt[i] = std::fabs(p[i]);
        // With just the last coefficient negative this polynomial has a single positive root, and
        // no root of p has a smaller modulus.
        pt[n] = -pt[n];
        // Both starting values lie at or above that root, so the smaller is taken. For 1, 6, 11,
        // -6 they are 6^(1/3) = 1.817 and 6/11 = 0.545.
        double x = std::exp((std::log(-pt[n]) - std::log(pt[0])) / n);
        if (pt[n - 1] != 0) {
            const double xm = -pt[n] / pt[n - 1];
            if (xm < x)
                x = xm;
        }
        // Cut x by tens while the polynomial is still positive at x / 10, so Newton starts within
        // a factor of ten of the root.
        for (;;) {
            const double xm = x * 0.1;
            double ff = pt[0];
            for (int i = 1; i <= n; ++i)
                ff = ff * xm + pt[i];
            if (ff <= 0 || xm == 0)
                break;
            x = xm;
        }
        double dx = x;
        // Newton to about half a percent is enough, as the result just sets the size of the
        // shifts. The example ends near 0.435, below its smallest root 1.
        for (int step = 0; std::fabs(dx / x) > 0.005 && step < 1000; ++step) {
            double ff = pt[0];
            double df = ff;
            // Horner for value and derivative together; the last coefficient is added after the
            // loop because it does not enter the derivative.
            for (int i = 1; i < n; ++i) {
                ff = ff * x + pt[i];
                df = df * x + ff;
            }
            ff = ff * x + pt[n];
            dx = ff / df;
            x -= dx;
        }
        const double bnd = x;
        // The derivative as the first K polynomial, then five steps without shift.
        double* k = m_k;
        // K has degree n - 1, so its constant term is k[n - 1]. The derivative is divided by n to
        // give it the leading coefficient of p: 1, -6, 11, -6 yields 1, -4, 11/3.
        const int nm1 = n - 1;
        for (int i = 1; i < n; ++i)
            k[i] = (n - i) * p[i] / n;
        k[0] = p[0];
        const double aa = p[n];
        const double bb = p[n - 1];
        bool zerok = k[n - 1] == 0;
        for (int jj = 0; jj < 5; ++jj) {
            const double cc = k[n - 1];
            if (!zerok) {
                // t makes the constant term of p + t K vanish, so that sum divides exactly by z
                // and the quotient is the new K. Running j downwards keeps k[j - 1] at its old
                // value until it is used.
                const double t = -aa / cc;
                for (int i = 1; i <= nm1; ++i) {
                    const int j = n - i;
                    k[j] = t * k[j - 1] + p[j];
                }
                k[0] = p[0];
                zerok = std::fabs(k[n - 1]) <= std::fabs(bb) * kEta * 10;
            } else {
                // With a negligible constant term t would blow up, so K itself is divided by z by
                // moving its coefficients along one place.
                for (int i = 1; i <= nm1; ++i) {
                    const int j = n - i;
                    k[j] = k[j - 1];
                }
                k[0] = 0;
                zerok = k[n - 1] == 0;
            }
        }
        // Kept so that another shift can start from the same K after a failed attempt has altered
        // it.
        for (int i = 0; i < n; ++i)
            m_temp[i] = k[i];
        // Stages 2 and 3 from shifts rotated by 94 degrees.
        bool found = false;
        for (int cnt = 1; cnt <= 20 && !found; ++cnt) {
            const double xxx = cosr * xx - sinr * yy;
            yy = sinr * xx + cosr * yy;
            xx = xxx;
            m_sr = bnd * xx;
            m_si = bnd * yy;
            m_u = -2 * m_sr;
            m_v = bnd;
            int nz = 0;
            // Later shifts get more patience: 20 steps for the first, 400 for the twentieth.
            FixedShift(20 * cnt, nz);
            if (nz != 0) {
                const int j = m_degree - n;
                real[j] = m_szr;
                imaginary[j] = m_szi;
                n -= nz;
                // The quotient replaces p, with n already reduced; the outer loop then rescales it
                // and builds a new bound and K.
                for (int i = 0; i <= n; ++i)
                    p[i] = m_qp[i];
                if (nz != 1) {
                    real[j + 1] = m_lzr;
                    imaginary[j + 1] = m_lzi;
                }
                found = true;
            } else {
                for (int i = 0; i < n; ++i)
                    k[i] = m_temp[i];
            }
        }
        // All 20 shifts failed: converged stays false and the count covers the roots stored so
        // far, from index 0.
        if (!found)
            return m_degree - n;
    }
}

void CPolyRootSolver::QuadraticRoots(
    double a, double b1, double c, double& sr, double& si, double& lr, double& li) const
{
    if (a == 0) {
        sr = b1 != 0 ? -c / b1 : 0;
        lr = 0;
        si = li = 0;
        return;
    }
    if (c == 0) {
        sr = 0;
        lr = -b1 / a;
        si = li = 0;
        return;
    }
    // Working with half of b1 and dividing before multiplying avoids forming b * b or a * c, which
    // could overflow. e carries the sign of the discriminant and d the root of its size.
    const double b = b1 / 2;
    double e, d;
    if (std::fabs(b) >= std::fabs(c)) {
        e = 1 - (a / b) * (c / b);
        d = std::sqrt(std::fabs(e)) * std::fabs(b);
    } else {
        e = c < 0 ? -a : a;
        e = b * (b / std::fabs(c)) - e;
        d = std::sqrt(std::fabs(e)) * std::sqrt(std::fabs(c));
    }
    if (e < 0) {
        sr = -b / a;
        lr = sr;
        si = std::fabs(d / a);
        li = -si;
        return;
    }
    // Giving d the sign opposite to b makes -b + d a sum of equal signs, free of cancellation; the
    // smaller root then follows from the product c / a. For z^2 - 3 z + 2: b = -1.5, d = 0.5, lr =
    // 2, sr = 1.
    if (b >= 0)
        d = -d;
    lr = (-b + d) / a;
    sr = lr != 0 ? (c / lr) / a : 0;
    si = li = 0;
}

// Synthetic division of the degree nn polynomial p by z^2 + u z + v. q[0] to q[nn - 2] is the
// quotient, and the last two entries equal the returned b and a. Dividing 1, -6, 11, -6 with u =
// -3, v = 2 gives q = 1, -3, 0, 0: the quotient z - 3 and no remainder.
void CPolyRootSolver::QuadraticDivide(int nn, const double* p, double* q, double& a, double& b) const
{
    b = p[0];
    q[0] = b;
    a = p[1] - b * m_u;
    q[1] = a;
    for (int i = 2; i <= nn; ++i) {
        const double c = p[i] - a * m_u - b * m_v;
        q[i] = c;
        b = a;
        a = c;
    }
}

// Divides K by the trial quadratic and derives the scalars shared by NextK and NewEstimate. It
// needs m_a and m_b from a division of p by the same u and v. The result tells which divisor was
// used: 1 for c, 2 for d, the larger of the two in size, so that the quotients stay bounded.
int CPolyRootSolver::CalculateScalars()
{
    const int n = m_n;
    QuadraticDivide(n - 1, m_k, m_qk, m_c, m_d);
    if (std::fabs(m_c) <= std::fabs(m_k[n - 1]) * 100 * kEta
        && std::fabs(m_d) <= std::fabs(m_k[n - 2]) * 100 * kEta)
        return 3; // the quadratic is almost a factor of K
    if (std::fabs(m_d) < std::fabs(m_c)) {
        m_e = m_a / m_c;
        m_f = m_d / m_c;
        m_g = m_u * m_e;
        m_h = m_v * m_b;
        m_a3 = m_a * m_e + (m_h / m_c + m_g) * m_b;
        m_a1 = m_b - m_a * (m_d / m_c);
        m_a7 = m_a + m_g * m_d + m_h * m_f;
        return 1;
    }
    m_e = m_a / m_d;
    m_f = m_c / m_d;
    m_g = m_u * m_b;
    m_h = m_v * m_b;
    m_a3 = (m_a + m_g) * m_e + m_h * (m_b / m_d);
    m_a1 = m_b * m_f - m_a;
    m_a7 = (m_f + m_u) * m_a + m_h;
    return 2;
}

// Builds the next K from the quotients m_qp and m_qk. It may divide m_a3 and m_a7 by m_a1 in
// place, so CalculateScalars has to run again before the scalars are used once more.
void CPolyRootSolver::NextK(int type)
{
    const int n = m_n;
    double* k = m_k;
    if (type == 3) {
        k[0] = k[1] = 0;
        for (int i = 2; i < n; ++i)
            k[i] = m_qk[i - 2];
        return;
    }
    const double temp = type == 1 ? m_b : m_a;
    // m_a1 is too small to divide by, so the recurrence is used unscaled and K loses its leading
    // term.
    if (std::fabs(m_a1) <= std::fabs(temp) * kEta * 10) {
        k[0] = 0;
        k[1] = -m_a7 * m_qp[0];
        for (int i = 2; i < n; ++i)
            k[i] = m_a3 * m_qk[i - 2] - m_a7 * m_qp[i - 1];
        return;
    }
    m_a7 /= m_a1;
    m_a3 /= m_a1;
    k[0] = m_qp[0];
    k[1] = m_qp[1] - m_a7 * m_qp[0];
    for (int i = 2; i < n; ++i)
        k[i] = m_a3 * m_qk[i - 2] - m_a7 * m_qp[i - 1] + m_qp[i];
}

// Estimates a better quadratic from the current K and scalars; type must come from a
// CalculateScalars call made after the last NextK. Zero for both values signals that no estimate
// is available, which callers detect by vv being 0.
void CPolyRootSolver::NewEstimate(int type, double& uu, double& vv)
{
    if (type == 3) {
        uu = vv = 0;
        return;
    }
    const int n = m_n;
    double a4, a5;
    if (type == 2) {
        a4 = (m_a + m_g) * m_f + m_h;
        a5 = (m_f + m_u) * m_c + m_v * m_d;
    } else {
        a4 = m_a + m_u * m_b + m_h * m_f;
        a5 = m_c + (m_u + m_v * m_f) * m_d;
    }
    const double b1 = -m_k[n - 1] / m_p[n];
    const double b2 = -(m_k[n - 2] + b1 * m_p[n - 1]) / m_p[n];
    const double c1 = m_v * b2 * m_a1;
    const double c2 = b1 * m_a7;
    const double c3 = b1 * b1 * m_a3;
    const double c4 = c1 - c2 - c3;
    const double temp = a5 + b1 * a4 - c4;
    if (temp == 0) {
        uu = vv = 0;
        return;
    }
    uu = m_u - (m_u * (c3 + c2) + m_v * (b1 * m_a1 + b2 * m_a7)) / temp;
    vv = m_v * (1 + c4 / temp);
}

void CPolyRootSolver::FixedShift(int l2, int& nz)
{
    const int n = m_n;
    nz = 0;
    double betav = 0.25;
    double betas = 0.25;
    double oss = m_sr;
    double ovv = m_v;
    double otv = 0, ots = 0;
    // u and v do not change in the loop below, so this one division of p serves all its steps;
    // only K has to be divided again.
    QuadraticDivide(n, m_p, m_qp, m_a, m_b);
    int type = CalculateScalars();
    for (int j = 0; j < l2; ++j) {
        NextK(type);
        type = CalculateScalars();
        double ui = 0, vi = 0;
        NewEstimate(type, ui, vi);
        const double vv = vi;
        // Estimate of a real root from the constant terms of p and K, watched alongside the
        // quadratic estimate vi.
        const double ss = m_k[n - 1] != 0 ? -m_p[n] / m_k[n - 1] : 0;
        double tv = 1;
        double ts = 1;
        if (j != 0 && type != 3) {
            if (vv != 0)
                tv = std::fabs((vv - ovv) / vv);
            if (ss != 0)
                ts = std::fabs((ss - oss) / ss);
            // A sequence passes when its relative change shrinks and the product of the last two
            // changes is under the threshold. Changes of 0.6 then 0.4 give 0.24, which passes
            // 0.25; 0.8 then 0.6 give 0.48, which does not.
            const double tvv = tv < otv ? tv * otv : 1;
            const double tss = ts < ots ? ts * ots : 1;
            const bool vpass = tvv < betav;
            const bool spass = tss < betas;
            if (spass || vpass) {
                // One sequence converges: save the state and iterate, the faster one first.
                const double svu = m_u;
                const double svv = m_v;
                for (int i = 0; i < n; ++i)
                    m_svk[i] = m_k[i];
                double s = ss;
                bool vtry = false;
                bool stry = false;
                enum { Quadratic, Real, Restore } next = (spass && !vpass) || tss < tvv ? Real : Quadratic;
                for (bool iterating = true; iterating;) {
                    switch (next) {
                    case Quadratic:
                        QuadraticIteration(ui, vi, nz);
                        if (nz > 0)
                            return;
                        vtry = true;
                        // A failed attempt makes the test four times stricter, 0.25 to 0.0625, so
                        // the same iteration is not restarted until the sequence has settled
                        // further.
                        betav *= 0.25;
                        // Go on to the real iteration only if its sequence passed too and it has
                        // not been tried yet; this keeps the switching finite.
                        if (stry || !spass) {
                            next = Restore;
                            break;
                        }
                        for (int i = 0; i < n; ++i)
                            m_k[i] = m_svk[i];
                        next = Real;
                        break;
                    case Real: {
                        bool iflag = false;
                        RealIteration(s, nz, iflag);
                        if (nz > 0)
                            return;
                        stry = true;
                        betas *= 0.25;
                        if (!iflag) {
                            next = Restore;
                            break;
                        }
                        // An almost double real root: try the quadratic iteration.
                        ui = -(s + s);
                        vi = s * s;
                        next = Quadratic;
                        break;
                    }
                    case Restore:
                        m_u = svu;
                        m_v = svv;
                        for (int i = 0; i < n; ++i)
                            m_k[i] = m_svk[i];
                        if (vpass && !vtry) {
                            next = Quadratic;
                            break;
                        }
                        // The iterations overwrote m_qp, m_qk and the scalars, so they are rebuilt
                        // for the restored u, v and K before the fixed shift resumes.
                        QuadraticDivide(n, m_p, m_qp, m_a, m_b);
                        type = CalculateScalars();
                        iterating = false;
                        break;
                    }
                }
            }
        }
        ovv = vv;
        oss = ss;
        otv = tv;
        ots = ts;
    }
}

// Refines u and v along with K until p vanishes at the roots of the quadratic to within rounding
// error. Success sets nz to 2, with the roots in m_szr to m_lzi and the quotient in m_qp; on other
// exits nz is 0 and the caller must restore u, v and K.
void CPolyRootSolver::QuadraticIteration(double uu, double vv, int& nz)
{
    const int n = m_n;
    nz = 0;
    bool tried = false;
    m_u = uu;
    m_v = vv;
    double omp = 0;
    double relstp = 0;
    for (int j = 0;;) {
        QuadraticRoots(1.0, m_u, m_v, m_szr, m_szi, m_lzr, m_lzi);
        // Real roots far apart, or of nearly equal size and opposite signs: not this route.
        if (std::fabs(std::fabs(m_szr) - std::fabs(m_lzr)) > 0.01 * std::fabs(m_lzr))
            return;
        QuadraticDivide(n, m_p, m_qp, m_a, m_b);
        // The remainder evaluated at the root, as the sum of the sizes of its real and imaginary
        // parts, which bounds |p| there from above.
        const double mp = std::fabs(m_a - m_szr * m_b) + std::fabs(m_szi * m_b);
        // A rigorous bound of the rounding error in evaluating p.
        const double zm = std::sqrt(std::fabs(m_v));
        double ee = 2 * std::fabs(m_qp[0]);
        const double t = -m_szr * m_b;
        for (int i = 1; i < n; ++i)
            ee = ee * zm + std::fabs(m_qp[i]);
        ee = ee * zm + std::fabs(m_a + t);
        ee = (5 * kMre + 4 * kAre) * ee - (5 * kMre + 2 * kAre) * (std::fabs(m_a + t) + std::fabs(m_b) * zm)
            + 2 * kAre * std::fabs(t);
        if (mp <= 20 * ee) {
            nz = 2;
            return;
        }
        if (++j > 20)
            return;
        // Reached when v moved by at most 1 percent yet |p| did not fall. With a relative step of
        // 0.0001 the root is 0.01, so u shrinks and v grows by 1 percent. tried limits this to
        // once per call, as it also restarts the step count.
        if (j >= 2 && !(relstp > 0.01 || mp < omp || tried)) {
            // A cluster stalls the convergence: five fixed-shift steps close to it.
            if (relstp < kEta)
                relstp = kEta;
            relstp = std::sqrt(relstp);
            m_u -= m_u * relstp;
            m_v += m_v * relstp;
            QuadraticDivide(n, m_p, m_qp, m_a, m_b);
            for (int i = 0; i < 5; ++i)
                NextK(CalculateScalars());
            tried = true;
            j = 0;
        }
        omp = mp;
        NextK(CalculateScalars());
        // K has just changed, so its scalars are computed afresh before the estimate.
        const int type = CalculateScalars();
        double ui = 0, vi = 0;
        NewEstimate(type, ui, vi);
        if (vi == 0)
            return;
        relstp = std::fabs((vi - m_v) / vi);
        m_u = ui;
        m_v = vi;
    }
}

void CPolyRootSolver::RealIteration(double& sss, int& nz, bool& iflag)
{
    const int n = m_n;
    nz = 0;
    iflag = false;
    double s = sss;
    double omp = 0;
    double t = 0;
    for (int j = 0;;) {
        // Horner's rule leaves p(s) in pv and the quotient by z - s in m_qp[0] to m_qp[n - 1],
        // ready for deflation. For 1, -6, 11, -6 at s = 1 it gives 1, -5, 6 and remainder 0.
        double pv = m_p[0];
        m_qp[0] = pv;
        for (int i = 1; i <= n; ++i) {
            pv = pv * s + m_p[i];
            m_qp[i] = pv;
        }
        const double mp = std::fabs(pv);
        const double ms = std::fabs(s);
        double ee = (kMre / (kAre + kMre)) * std::fabs(m_qp[0]);
        for (int i = 1; i <= n; ++i)
            ee = ee * ms + std::fabs(m_qp[i]);
        // ee bounds the rounding error of that evaluation; once |p(s)| is within 20 times it,
        // further steps could not improve s.
        if (mp <= 20 * ((kAre + kMre) * ee - kMre * mp)) {
            nz = 1;
            m_szr = s;
            m_szi = 0;
            return;
        }
        if (++j > 10)
            return;
        // s already includes the step t, so s - t is the previous point. A step of at most 0.1
        // percent with a growing |p| marks the stall.
        if (j >= 2 && !(std::fabs(t) > 0.001 * std::fabs(s - t) || mp <= omp)) {
            // A cluster of roots near the real axis: hand over to the quadratic iteration.
            iflag = true;
            sss = s;
            return;
        }
        omp = mp;
        double kv = m_k[0];
        m_qk[0] = kv;
        for (int i = 1; i < n; ++i) {
            kv = kv * s + m_k[i];
            m_qk[i] = kv;
        }
        // K(s) is negligible, so K is simply divided by z - s, without the scaled term that would
        // need a division by kv.
        if (std::fabs(kv) <= std::fabs(m_k[n - 1]) * 10 * kEta) {
            m_k[0] = 0;
            for (int i = 1; i < n; ++i)
                m_k[i] = m_qk[i - 1];
        } else {
            // Adding tt K to p cancels the value at s, and the quotient by z - s is the new K,
            // with the leading coefficient of p.
            const double tt = -pv / kv;
            m_k[0] = m_qp[0];
            for (int i = 1; i < n; ++i)
                m_k[i] = tt * m_qk[i - 1] + m_qp[i];
        }
        kv = m_k[0];
        for (int i = 1; i < n; ++i)
            kv = kv * s + m_k[i];
        // The step is -p(s) / K(s) with the new K; if that K nearly vanishes at s, the point stays
        // put for this round while K goes on changing.
        t = std::fabs(kv) > std::fabs(m_k[n - 1]) * 10 * kEta ? -pv / kv : 0;
        s += t;
    }
}

} // namespace

// Checks and orders the coefficients, then runs the solver. false means rejected input, with the
// outputs untouched; true does not promise every root, so callers must read converged and
// rootCount. real and imaginary need room for count - 1 values.
bool SolvePolynomialRoots(const double* coefficients, int count, bool descending, double* real,
    double* imaginary, int& rootCount, bool& converged)
{
    if (!coefficients || !real || !imaginary || count < 2)
        return false;
    // A NaN would slip through the comparisons in the solver, so non-finite input is turned away
    // first.
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(coefficients[i]))
            return false;
    // Leading coefficient first, zero highest powers stripped.
    std::vector<double> p(coefficients, coefficients + count);
    if (!descending)
        std::vector<double>(p.rbegin(), p.rend()).swap(p);
    // The solver divides by its leading coefficient. Ascending 6, -5, 1, 0 becomes 0, 1, -5, 6,
    // the zero is dropped, and the degree is 2 with roots 2 and 3.
    std::size_t lead = 0;
    while (lead < p.size() && p[lead] == 0)
        ++lead;
    // What is left is a constant or nothing at all, so there are no roots to look for.
    if (p.size() - lead < 2)
        return false;
    CPolyRootSolver solver(p.data() + lead, static_cast<int>(p.size() - lead) - 1);
    rootCount = solver.Solve(real, imaginary, converged);
    return true;
}

} // namespace qor
