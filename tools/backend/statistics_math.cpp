/*
 * Computes descriptive statistics, two-sample tests, correlations, one-way analysis of variance
 * and least squares with an intercept. The t and F probabilities both come down to incompleteBeta,
 * while mannWhitney uses the normal tail. Undefined results travel as NaN: mean and variance
 * return it for too few values, arithmetic passes it on, and tTwoSidedP and fUpperP hand it back,
 * so the t tests and oneWayAnova make no size checks.
 */
#include "tools/backend/statistics_math.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

namespace quillon::backend::stats {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kMaxFractionSteps = 300;
constexpr double kFractionEpsilon = 1e-15;

// The continued fraction of the incomplete beta function (modified Lentz).
double betaFraction(double a, double b, double x) {
    const double tiny = 1e-300;
    double c = 1;
    double d = 1 - (a + b) * x / (a + 1);
    if (std::fabs(d) < tiny) d = tiny;
    d = 1 / d;
    double h = d;
    for (int m = 1; m <= kMaxFractionSteps; ++m) {
        const double m2 = 2.0 * m;
        // Each round applies two coefficients, this one for the even term 2m and the one below for
        // the odd term 2m+1.
        double aa = m * (b - m) * x / ((a - 1 + m2) * (a + m2));
        d = 1 + aa * d;
        if (std::fabs(d) < tiny) d = tiny;
        c = 1 + aa / c;
        if (std::fabs(c) < tiny) c = tiny;
        d = 1 / d;
        h *= d * c;
        aa = -(a + m) * (a + b + m) * x / ((a + m2) * (a + 1 + m2));
        d = 1 + aa * d;
        if (std::fabs(d) < tiny) d = tiny;
        c = 1 + aa / c;
        if (std::fabs(c) < tiny) c = tiny;
        d = 1 / d;
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1) < kFractionEpsilon) break;
    }
    return h;
}

// The regularised incomplete beta function I_x(a, b).
double incompleteBeta(double a, double b, double x) {
    // Written as negations so that NaN is caught as well and never reaches the logarithms.
    if (!(x > 0)) return 0;
    if (!(x < 1)) return 1;
    const double front =
        std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x));
    // The fraction converges fast below this threshold; above it the identity I_x(a, b) = 1 -
    // I_(1-x)(b, a) is used. With a = 5 and b = 0.5 the threshold is 0.8, so x = 0.714 goes direct
    // and x = 0.909 is swapped.
    if (x < (a + 1) / (a + b + 2)) return front * betaFraction(a, b, x) / a;
    return 1 - front * betaFraction(b, a, 1 - x) / b;
}

double sumOfSquares(const std::vector<double>& values, double centre) {
    double sum = 0;
    for (double v : values) sum += (v - centre) * (v - centre);
    return sum;
}

// Inverts a symmetric positive matrix in place (Gauss-Jordan with partial pivoting); false when it
// is singular.
bool invert(std::vector<std::vector<double>>& m) {
    const std::size_t n = m.size();
    std::vector<std::vector<double>> inverse(n, std::vector<double>(n, 0));
    for (std::size_t i = 0; i < n; ++i) inverse[i][i] = 1;
    double scale = 0;
    for (const auto& row : m) {
        for (double v : row) scale = std::max(scale, std::fabs(v));
    }
    for (std::size_t col = 0; col < n; ++col) {
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < n; ++r) {
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
        }
        // The tolerance grows with the largest entry: 1e-10 up to a largest entry of 1, but 1e-7
        // for 1000. On false the matrix is left partly reduced.
        if (std::fabs(m[pivot][col]) <= 1e-10 * std::max(1.0, scale)) return false;
        std::swap(m[pivot], m[col]);
        std::swap(inverse[pivot], inverse[col]);
        // Copied out because the loop overwrites m[col][col] with 1 while it still needs the
        // divisor.
        const double p = m[col][col];
        for (std::size_t k = 0; k < n; ++k) {
            m[col][k] /= p;
            inverse[col][k] /= p;
        }
        for (std::size_t r = 0; r < n; ++r) {
            if (r == col) continue;
            const double factor = m[r][col];
            if (factor == 0) continue;
            for (std::size_t k = 0; k < n; ++k) {
                m[r][k] -= factor * m[col][k];
                inverse[r][k] -= factor * inverse[col][k];
            }
        }
    }
    m = std::move(inverse);
    return true;
}

}  // namespace

double mean(const std::vector<double>& values) {
    if (values.empty()) return kNaN;
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

double variance(const std::vector<double>& values) {
    if (values.size() < 2) return kNaN;
    return sumOfSquares(values, mean(values)) / static_cast<double>(values.size() - 1);
}

double standardDeviation(const std::vector<double>& values) { return std::sqrt(variance(values)); }

// Interpolates between the two nearest sorted values; q must lie in 0 to 1. For 1, 2, 3, 4 and q =
// 0.25 the position is 0.75, giving 1.75. At q = 1 the cap on above keeps the index inside.
double quantile(std::vector<double> values, double q) {
    if (values.empty()) return kNaN;
    std::sort(values.begin(), values.end());
    const double position = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(position));
    const std::size_t above = std::min(values.size() - 1, below + 1);
    return values[below] + (position - static_cast<double>(below)) * (values[above] - values[below]);
}

double tTwoSidedP(double t, double df) {
    if (!std::isfinite(t) || !(df > 0)) return kNaN;
    return incompleteBeta(df / 2, 0.5, df / (df + t * t));
}

double fUpperP(double f, double d1, double d2) {
    if (!std::isfinite(f) || !(d1 > 0) || !(d2 > 0)) return kNaN;
    if (f <= 0) return 1;
    return incompleteBeta(d2 / 2, d1 / 2, d2 / (d2 + d1 * f));
}

double normalTwoSidedP(double z) { return std::erfc(std::fabs(z) / std::sqrt(2.0)); }

// Each variance is divided by its own sample size and not pooled. 1, 2, 3 against 2, 4, 6 gives
// 1/3 and 4/3, so t = -2 / sqrt(5/3) = -1.549 with about 2.94 degrees of freedom.
TestResult welchT(const std::vector<double>& a, const std::vector<double>& b) {
    const double va = variance(a) / static_cast<double>(a.size());
    const double vb = variance(b) / static_cast<double>(b.size());
    TestResult r;
    r.statistic = (mean(a) - mean(b)) / std::sqrt(va + vb);
    r.df = (va + vb) * (va + vb) /
           (va * va / static_cast<double>(a.size() - 1) + vb * vb / static_cast<double>(b.size() - 1));
    r.pValue = tTwoSidedP(r.statistic, r.df);
    return r;
}

// Assumes equal variances. For the samples 1, 2, 3 and 2, 4, 6 the pooled variance is (2 + 8) / 4
// = 2.5, giving the same t as welchT but 4 degrees of freedom.
TestResult studentT(const std::vector<double>& a, const std::vector<double>& b) {
    const double na = static_cast<double>(a.size());
    const double nb = static_cast<double>(b.size());
    const double pooled = ((na - 1) * variance(a) + (nb - 1) * variance(b)) / (na + nb - 2);
    TestResult r;
    r.statistic = (mean(a) - mean(b)) / std::sqrt(pooled * (1 / na + 1 / nb));
    r.df = na + nb - 2;
    r.pValue = tTwoSidedP(r.statistic, r.df);
    return r;
}

std::vector<double> ranks(const std::vector<double>& values) {
    std::vector<std::size_t> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) { return values[l] < values[r]; });
    std::vector<double> out(values.size());
    for (std::size_t i = 0; i < order.size();) {
        std::size_t j = i;
        while (j + 1 < order.size() && values[order[j + 1]] == values[order[i]]) ++j;
        // Tied values share the mean of their 1-based ranks: in 10, 20, 20, 30 the pair has i = 1
        // and j = 2, so both get 2.5.
        const double shared = (static_cast<double>(i) + static_cast<double>(j)) / 2 + 1;
        for (std::size_t k = i; k <= j; ++k) out[order[k]] = shared;
        i = j + 1;
    }
    return out;
}

TestResult mannWhitney(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> all = a;
    all.insert(all.end(), b.begin(), b.end());
    const std::vector<double> r = ranks(all);
    const double n1 = static_cast<double>(a.size());
    const double n2 = static_cast<double>(b.size());
    const double n = n1 + n2;
    // Works because the values of a were put first in all, so the first a.size() ranks are theirs.
    const double rankSum = std::accumulate(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(a.size()), 0.0);
    TestResult out;
    // 1, 2 against 3, 4 has rank sum 3, less the smallest possible 3, so 0: no value of a exceeds
    // one of b.
    out.statistic = rankSum - n1 * (n1 + 1) / 2;
    out.df = kNaN;
    std::map<double, double> ties;
    for (double v : all) ties[v] += 1;
    double tieTerm = 0;
    // An untied value adds 0 and a tied pair 6, which shrinks sigma.
    for (const auto& [value, count] : ties) tieTerm += count * count * count - count;
    const double sigma = std::sqrt(n1 * n2 / 12 * ((n + 1) - tieTerm / (n * (n - 1))));
    // The half is the continuity correction for a statistic that moves in steps; the floor at 0
    // stops it overshooting the centre.
    const double distance = std::max(0.0, std::fabs(out.statistic - n1 * n2 / 2) - 0.5);
    // sigma is 0 when all values are equal; that is reported as no difference.
    out.pValue = sigma > 0 ? std::min(1.0, normalTwoSidedP(distance / sigma)) : 1.0;
    return out;
}

TestResult pearson(const std::vector<double>& x, const std::vector<double>& y) {
    const double mx = mean(x);
    const double my = mean(y);
    double sxy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) sxy += (x[i] - mx) * (y[i] - my);
    TestResult r;
    r.statistic = sxy / std::sqrt(sumOfSquares(x, mx) * sumOfSquares(y, my));
    r.df = static_cast<double>(x.size()) - 2;
    // At exactly 1, or past it by rounding, the formula below would divide by zero or take the
    // root of a negative number.
    if (std::fabs(r.statistic) >= 1) {
        r.pValue = 0;
    } else {
        r.pValue = tTwoSidedP(r.statistic * std::sqrt(r.df / (1 - r.statistic * r.statistic)), r.df);
    }
    return r;
}

// Running pearson on shared ranks stays right with ties, where the shortcut from squared rank
// differences does not.
TestResult spearman(const std::vector<double>& x, const std::vector<double>& y) { return pearson(ranks(x), ranks(y)); }

// With two groups f equals the square of studentT's t: 1, 2, 3 and 2, 4, 6 give 6 between and 10
// within, so f = 6 / (10 / 4) = 2.4. An empty group turns the result into NaN.
AnovaResult oneWayAnova(const std::vector<std::vector<double>>& groups) {
    std::vector<double> all;
    for (const auto& g : groups) all.insert(all.end(), g.begin(), g.end());
    const double grand = mean(all);
    AnovaResult r;
    for (const auto& g : groups) {
        const double m = mean(g);
        r.sumSquaresBetween += static_cast<double>(g.size()) * (m - grand) * (m - grand);
        r.sumSquaresWithin += sumOfSquares(g, m);
    }
    r.betweenDf = static_cast<double>(groups.size()) - 1;
    r.withinDf = static_cast<double>(all.size()) - static_cast<double>(groups.size());
    r.f = (r.sumSquaresBetween / r.betweenDf) / (r.sumSquaresWithin / r.withinDf);
    r.pValue = fUpperP(r.f, r.betweenDf, r.withinDf);
    return r;
}

std::optional<OlsResult> ordinaryLeastSquares(const std::vector<std::vector<double>>& rows,
                                              const std::vector<double>& y) {
    if (rows.empty()) return std::nullopt;
    const std::size_t k = rows.front().size() + 1;
    const std::size_t n = rows.size();
    // Leaves at least one residual degree of freedom, which the divisions below need; k counts the
    // intercept.
    if (n <= k) return std::nullopt;
    std::vector<std::vector<double>> xtx(k, std::vector<double>(k, 0));
    std::vector<double> xty(k, 0);
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<double> x{1};
        x.insert(x.end(), rows[i].begin(), rows[i].end());
        for (std::size_t a = 0; a < k; ++a) {
            xty[a] += x[a] * y[i];
            for (std::size_t b = 0; b < k; ++b) xtx[a][b] += x[a] * x[b];
        }
    }
    // From here xtx holds the inverse. A constant column makes it singular, being a multiple of
    // the intercept's ones, and so does a repeated column.
    if (!invert(xtx)) return std::nullopt;
    OlsResult r;
    r.coefficients.assign(k, 0);
    for (std::size_t a = 0; a < k; ++a) {
        for (std::size_t b = 0; b < k; ++b) r.coefficients[a] += xtx[a][b] * xty[b];
    }
    double residual = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double fitted = r.coefficients[0];
        for (std::size_t a = 1; a < k; ++a) fitted += r.coefficients[a] * rows[i][a - 1];
        residual += (y[i] - fitted) * (y[i] - fitted);
    }
    const double total = sumOfSquares(y, mean(y));
    r.residualDf = static_cast<int>(n - k);
    const double sigma2 = residual / r.residualDf;
    // For x = 1, 2, 3 and y = 1, 2, 2 the fit is 0.667 + 0.5x with residual 1/6; the slope's error
    // is sqrt(1/6 * 0.5) = 0.289 and its t is 1.732.
    for (std::size_t a = 0; a < k; ++a) {
        r.standardErrors.push_back(std::sqrt(sigma2 * xtx[a][a]));
        r.tValues.push_back(r.coefficients[a] / r.standardErrors.back());
        r.pValues.push_back(tTwoSidedP(r.tValues.back(), r.residualDf));
    }
    r.rSquared = total > 0 ? 1 - residual / total : kNaN;
    r.adjustedRSquared = 1 - (1 - r.rSquared) * static_cast<double>(n - 1) / r.residualDf;
    const double modelDf = static_cast<double>(k - 1);
    // Without predictors modelDf is 0 and fPValue comes out NaN.
    r.f = ((total - residual) / modelDf) / sigma2;
    r.fPValue = fUpperP(r.f, modelDf, r.residualDf);
    return r;
}

}  // namespace quillon::backend::stats
