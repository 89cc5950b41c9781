// The stand-in's statistics: summaries and the allowlisted tests, computed from the data so that
// the numbers a journey shows are the numbers of its fixture. Samples hold no missing values (the
// caller excludes and reports them). Distribution tails use the regularised incomplete beta
// function (continued fraction); Mann-Whitney uses the normal approximation with tie and continuity
// corrections. Pure functions; any thread. NaN marks what cannot be computed.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillon::backend::stats {

double mean(const std::vector<double>& values);
// Sample variance and standard deviation (n − 1 in the denominator).
double variance(const std::vector<double>& values);
double standardDeviation(const std::vector<double>& values);
// Quantile q in [0, 1] with linear interpolation between order statistics.
double quantile(std::vector<double> values, double q);

// Two-sided p of Student's t with df degrees of freedom; upper tail of F(d1, d2).
double tTwoSidedP(double t, double df);
double fUpperP(double f, double d1, double d2);
double normalTwoSidedP(double z);

struct TestResult {
    double statistic = 0;
    double df = 0;  // NaN where the test has none
    double pValue = 0;
};

TestResult welchT(const std::vector<double>& a, const std::vector<double>& b);
TestResult studentT(const std::vector<double>& a, const std::vector<double>& b);
TestResult mannWhitney(const std::vector<double>& a, const std::vector<double>& b);
TestResult pearson(const std::vector<double>& x, const std::vector<double>& y);
TestResult spearman(const std::vector<double>& x, const std::vector<double>& y);
// One-way ANOVA: statistic F, df the between-groups df; withinDf beside it.
struct AnovaResult {
    double f = 0;
    double betweenDf = 0;
    double withinDf = 0;
    double pValue = 0;
    double sumSquaresBetween = 0;
    double sumSquaresWithin = 0;
};
AnovaResult oneWayAnova(const std::vector<std::vector<double>>& groups);

// Ordinary least squares with an intercept; none when the predictors are collinear or there are too
// few rows. rows[i] holds the predictors of observation i.
struct OlsResult {
    std::vector<double> coefficients;  // intercept first
    std::vector<double> standardErrors;
    std::vector<double> tValues;
    std::vector<double> pValues;
    double rSquared = 0;
    double adjustedRSquared = 0;
    double f = 0;
    double fPValue = 0;
    int residualDf = 0;
};
std::optional<OlsResult> ordinaryLeastSquares(const std::vector<std::vector<double>>& rows,
                                              const std::vector<double>& y);

// Average ranks (1-based), ties sharing their mean rank.
std::vector<double> ranks(const std::vector<double>& values);

}  // namespace quillon::backend::stats
