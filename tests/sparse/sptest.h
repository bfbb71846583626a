// Sparse package test support: a dense LU reference solver and a generator
// of random modified nodal matrices with zero-diagonal source branches.
#ifndef SPTEST_H
#define SPTEST_H

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

#include "faultguard.h"
#include "simfaults.h"
#include "smpdefs.h"
#include "spmatrix.h"

namespace sptest {

using cplx = std::complex<double>;

// One stamp of a matrix in external numbers (row or column 0 is ground).
struct Stamp {
    int row;
    int col;
    cplx value;
};

// A dense matrix in external numbers 1..n (index 0 unused).
struct Dense {
    int n;
    std::vector<cplx> a; // (n+1) x (n+1), row-major
    explicit Dense(int size) : n(size), a((size + 1) * (size + 1)) {}
    cplx &at(int r, int c) { return a[r * (n + 1) + c]; }
    cplx at(int r, int c) const { return a[r * (n + 1) + c]; }
};

// Adds the stamps to a matrix through its elements.
inline void loadMatrix(SpMatrix *m, const std::vector<Stamp> &stamps)
{
    for (const Stamp &s : stamps) {
        double *p = spGetElement(m, s.row, s.col);
        *p += s.value.real();
        *SMPimagOf(p) += s.value.imag();
    }
}

// A new matrix holding the stamps, not yet factored.
inline SpMatrix *buildMatrix(const std::vector<Stamp> &stamps, int complex = 0)
{
    int status;
    SpMatrix *m = spCreate(0, complex, &status);
    loadMatrix(m, stamps);
    return m;
}

inline Dense toDense(int n, const std::vector<Stamp> &stamps)
{
    Dense d(n);
    for (const Stamp &s : stamps)
        if (s.row && s.col) d.at(s.row, s.col) += s.value;
    return d;
}

inline Dense transpose(const Dense &d)
{
    Dense t(d.n);
    for (int r = 1; r <= d.n; r++)
        for (int c = 1; c <= d.n; c++)
            t.at(c, r) = d.at(r, c);
    return t;
}

// Gaussian elimination with partial pivoting. Solves d x = b (b indexed
// 1..n); returns false when a pivot is exactly zero. Also gives the
// determinant as log10 of its magnitude and its phase (complex unit).
struct DenseResult {
    bool ok = false;
    std::vector<cplx> x;
    double log10Det = 0.0;
    cplx detPhase = 1.0;
};

inline DenseResult denseSolve(Dense d, std::vector<cplx> b)
{
    DenseResult res;
    int n = d.n;
    for (int k = 1; k <= n; k++) {
        int p = k;
        for (int r = k + 1; r <= n; r++)
            if (std::abs(d.at(r, k)) > std::abs(d.at(p, k))) p = r;
        if (d.at(p, k) == cplx(0.0)) return res;
        if (p != k) {
            for (int c = 1; c <= n; c++)
                std::swap(d.at(p, c), d.at(k, c));
            std::swap(b[p], b[k]);
            res.detPhase = -res.detPhase;
        }
        cplx piv = d.at(k, k);
        res.log10Det += std::log10(std::abs(piv));
        res.detPhase *= piv / std::abs(piv);
        for (int r = k + 1; r <= n; r++) {
            cplx f = d.at(r, k) / piv;
            if (f == cplx(0.0)) continue;
            for (int c = k; c <= n; c++)
                d.at(r, c) -= f * d.at(k, c);
            b[r] -= f * b[k];
        }
    }
    res.x.assign(n + 1, 0.0);
    for (int k = n; k >= 1; k--) {
        cplx t = b[k];
        for (int c = k + 1; c <= n; c++)
            t -= d.at(k, c) * res.x[c];
        res.x[k] = t / d.at(k, k);
    }
    res.ok = true;
    return res;
}

// Largest |x_i - y_i| / max(1, |y_i|) over 1..n.
inline double relError(const std::vector<cplx> &x, const std::vector<cplx> &y, int n)
{
    double worst = 0.0;
    for (int i = 1; i <= n; i++)
        worst = std::max(worst, std::abs(x[i] - y[i]) / std::max(1.0, std::abs(y[i])));
    return worst;
}

// A random circuit matrix: `nodes` node equations, then `sources` branch
// equations of voltage sources (zero diagonal, +-1 entries), conductances
// (with capacitive imaginary parts when complex) between random nodes and to
// ground, and transconductances that make it unsymmetric.
struct Circuit {
    int nodes = 0;
    int sources = 0;
    int size() const { return nodes + sources; }
    std::vector<Stamp> stamps;
};

inline void stampAdmittance(std::vector<Stamp> &s, int a, int b, cplx y)
{
    s.push_back({a, a, y});
    s.push_back({b, b, y});
    s.push_back({a, b, -y});
    s.push_back({b, a, -y});
}

inline Circuit randomCircuit(std::mt19937 &rng, int nodes, int sources, bool complex)
{
    Circuit c;
    c.nodes = nodes;
    c.sources = sources;
    std::uniform_real_distribution<double> mag(0.01, 1.0);
    std::uniform_int_distribution<int> node(1, nodes);
    auto admittance = [&]() { return cplx(mag(rng), complex ? mag(rng) : 0.0); };
    // A spanning chain in random order keeps every node connected.
    std::vector<int> order(nodes);
    for (int i = 0; i < nodes; i++)
        order[i] = i + 1;
    std::shuffle(order.begin(), order.end(), rng);
    for (int i = 1; i < nodes; i++)
        stampAdmittance(c.stamps, order[i - 1], order[i], admittance());
    for (int i = 0; i < 2 * nodes; i++) {
        int a = node(rng), b = node(rng);
        if (a != b) stampAdmittance(c.stamps, a, b, admittance());
    }
    for (int i = 0; i < nodes / 4 + 1; i++)
        stampAdmittance(c.stamps, node(rng), 0, admittance());
    for (int i = 0; i < nodes / 3; i++) {
        int a = node(rng), b = node(rng), p = node(rng), q = node(rng);
        cplx g = 0.3 * admittance();
        c.stamps.push_back({a, p, g});
        c.stamps.push_back({a, q, -g});
        c.stamps.push_back({b, p, -g});
        c.stamps.push_back({b, q, g});
    }
    // Sources on distinct nodes, to ground or to another node: no loop of
    // sources, so the matrix stays regular.
    for (int k = 0; k < sources; k++) {
        int p = order[k];
        int q = (k % 2) ? 0 : order[nodes - 1 - k];
        int br = nodes + 1 + k;
        c.stamps.push_back({p, br, 1.0});
        c.stamps.push_back({br, p, 1.0});
        if (q) {
            c.stamps.push_back({q, br, -1.0});
            c.stamps.push_back({br, q, -1.0});
        }
    }
    std::shuffle(c.stamps.begin(), c.stamps.end(), rng);
    return c;
}

// A chain of conductances with a leak at every fourth node: at most three
// cells a column and no fill-in, so the factor layout walks the lists.
inline Circuit chainCircuit(int nodes)
{
    Circuit c;
    c.nodes = nodes;
    for (int i = 1; i < nodes; i++)
        stampAdmittance(c.stamps, i, i + 1, 0.5 + 0.01 * i);
    for (int i = 1; i <= nodes; i += 4)
        stampAdmittance(c.stamps, i, 0, 0.1);
    return c;
}

inline std::vector<cplx> randomVector(std::mt19937 &rng, int n, bool complex)
{
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<cplx> v(n + 1);
    for (int i = 1; i <= n; i++)
        v[i] = cplx(u(rng), complex ? u(rng) : 0.0);
    return v;
}

} // namespace sptest

// Every case of the sparse tests begins and ends with the allocations the
// calls they stand for, whatever a case replaced and however it ended.
inline const bool sparseFaultsWhole = WholeFaultsInEveryCase(SimFaults);

// The n-th allocation or resize of the sparse package from now fails (1:
// the next); those after it do not. 0 makes none fail.
inline long sparseFailIn = 0;
inline void SparseFailAfter(long n)
{
    sparseFailIn = n;
    SimFaults.sparseCalloc = [](std::size_t count, std::size_t size) -> void * {
        return sparseFailIn > 0 && --sparseFailIn == 0 ? nullptr : std::calloc(count, size);
    };
    SimFaults.sparseRealloc = [](void *block, std::size_t size) -> void * {
        return sparseFailIn > 0 && --sparseFailIn == 0 ? nullptr : std::realloc(block, size);
    };
}

#endif
