// The research-design tools of the stand-in backend: an advisory review in mark-up that names
// what it was given (the pasted text or the uploaded document, the discipline), a few checks of
// the tool's kind, and the inputs received. The Sample Size Planner computes n per group from
// pasted "alpha", "power" and "effect_size" (or "p1" and "p2") and never invents one: without
// them it answers 422 "parameters_missing".
#include "tools/backend/route_error.h"
#include "tools/backend/routes/app_dispatch.h"

#include <QRegularExpression>

#include <cmath>
#include <map>
#include <optional>
#include <utility>

namespace quillon::backend {

namespace {

// Registers one handler per design tool with the dispatcher. The review tools share a single
// lambda that turns a DesignReview row into a heading, its checks and a closing reminder, so a new
// review needs only a new row. The sample size planner has its own path: parameters reads number
// pairs from the pasted text, probability filters them, normalQuantile turns alpha and power into
// z values, and sampleSize answers with text and structured numbers. Both paths frame their answer
// with header and received.
struct DesignReview {
    const char* id;
    const char* heading;
    std::vector<const char*> checks;
};

// The table is a function-local static, built on first use and never changed afterwards. The
// registered handlers keep references to its rows, so it must not become a temporary or a vector
// that grows later.
const std::vector<DesignReview>& designReviews() {
    static const std::vector<DesignReview> reviews = {
        {"qx_research_question_builder", "Research questions",
         {"State the population, exposure and outcome in one sentence.", "Prefer one primary question."}},
        {"qx_hypothesis_generator", "Hypotheses",
         {"Each hypothesis names a direction and a measurable outcome.", "Keep the null hypothesis explicit."}},
        {"qx_objectives_alignment_checker", "Objectives alignment",
         {"Every objective maps to one question.", "Every method serves an objective."}},
        {"qx_experimental_design_advisor", "Design options",
         {"Randomise where the intervention allows it.", "List the threats to internal validity."}},
        {"qx_methodology_developer", "Methodology outline",
         {"Sampling, measures, procedure and analysis, in that order.", "Name the assumptions of the analysis."}},
        {"qx_variable_identifier", "Variables",
         {"Independent variable: what is manipulated or compared.", "Dependent variable: what is measured."}},
        {"qx_controls_advisor", "Controls",
         {"Use an active or placebo control where ethical.", "Measure known confounders at baseline."}},
        {"qx_bias_validity_checker", "Bias and validity",
         {"Selection bias: how participants enter the study.", "Measurement bias: who assesses the outcome."}},
        {"qx_feasibility_reviewer", "Feasibility",
         {"Recruitment rate against the timeline.", "Go/no-go: a pilot before the full study."}},
    };
    return reviews;
}

// The standard normal quantile (Acklam's rational approximation, relative error below 1.2e-9).
double normalQuantile(double p) {
    // Arrays a and b are the numerator and denominator for the central range, c and d those for
    // the tails. Coefficients run from the highest power down, as the nested multiplication below
    // expects, and each denominator ends in an implied constant term of 1.
    static const double a[] = {-3.969683028665376e+01, 2.209460984245205e+02, -2.759285104469687e+02,
                               1.383577518672690e+02, -3.066479806614716e+01, 2.506628277459239e+00};
    static const double b[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                               6.680131188771972e+01, -1.328068155288572e+01};
    static const double c[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                               -2.549732539343734e+00, 4.374664141464968e+00, 2.938163982698783e+00};
    static const double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                               3.754408661907416e+00};
    constexpr double low = 0.02425;
    // Expects p strictly between 0 and 1, since log(0) has no finite value. Below the threshold
    // the approximation works on sqrt(-2 ln p) instead of on p itself.
    if (p < low) {
        const double q = std::sqrt(-2 * std::log(p));
        return (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
               ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    }
    // The upper tail uses the symmetry of the normal curve: p = 0.99 becomes
    // -normalQuantile(0.01), about 2.326. The mirrored value is a small one, so the recursion goes
    // one level deep.
    if (p > 1 - low) return -normalQuantile(1 - p);
    // The centre works on the distance from one half. The result is q times a function of q
    // squared, so it changes sign with q and is exactly 0 at p = 0.5.
    const double q = p - 0.5;
    const double r = q * q;
    return (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
           (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
}

// "name=value" pairs of the pasted text (also "name: value"), names in lower case.
std::map<std::string, double> parameters(const std::string& text) {
    // "alpha = 0.05" and "Power: 0.8" both match, and so does ".5" without a leading zero. A
    // percent sign is not part of the number: "power = 80%" is read as 80, which probability then
    // refuses.
    static const QRegularExpression pair(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)\\s*[=:]\\s*(-?[0-9]*\\.?[0-9]+)"));
    std::map<std::string, double> values;
    auto matches = pair.globalMatch(fromStd(text));
    while (matches.hasNext()) {
        const auto match = matches.next();
        // A name given twice keeps its last value, and since names are lowered first, "Alpha" and
        // "alpha" count as the same name.
        values[toStd(match.captured(1).toLower())] = match.captured(2).toDouble();
    }
    return values;
}

std::optional<double> probability(const std::map<std::string, double>& values, const char* key) {
    const auto it = values.find(key);
    // Both bounds are excluded because the normal quantile is infinite at 0 and 1. A value out of
    // range is treated like a missing one, so the caller needs a single check for both.
    if (it == values.end() || !(it->second > 0 && it->second < 1)) return std::nullopt;
    return it->second;
}

std::string source(const AppRun& run) {
    const std::string text = run.input("text");
    if (!text.empty()) {
        // Skipping empty parts keeps leading and trailing white space from counting as words.
        const qsizetype words = fromStd(text).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size();
        return "pasted text (" + std::to_string(words) + (words == 1 ? " word)" : " words)");
    }
    // Files are looked at only when there is no pasted text, and of several files just the first
    // is named.
    if (!run.files.empty()) return toStd(run.files.front().filename);
    return "nothing";
}

std::string header(const AppRun& run, const char* heading) {
    std::string out = std::string("## ") + heading + "\n\n**Source:** " + source(run) + "\n";
    if (const std::string discipline = run.input("discipline"); !discipline.empty()) {
        out += "\n**Discipline:** " + discipline + "\n";
    }
    return out;
}

// Returns nothing at all when the list is empty, so that the heading does not stand without
// content. The leading line break sets the section off from the text it is appended to.
std::string received(const AppRun& run) {
    const std::string list = receivedInputsList(run);
    return list.empty() ? std::string() : "\n### Inputs received\n\n" + list;
}

AppAnswer sampleSize(const AppRun& run) {
    const std::map<std::string, double> values = parameters(run.input("text"));
    const std::optional<double> alpha = probability(values, "alpha");
    const std::optional<double> power = probability(values, "power");
    if (!alpha || !power) {
        throw RouteError(422, "parameters_missing",
                         "Sample size needs alpha and power with effect_size (or p1 and p2); no n is invented.");
    }
    // Alpha is halved because the test is two-sided: alpha = 0.05 asks for the quantile at 0.975,
    // about 1.960. Power is used as it is, so 0.8 gives about 0.842.
    const double zAlpha = normalQuantile(1 - *alpha / 2);
    const double zBeta = normalQuantile(*power);
    double perGroup = 0;
    std::string basis;
    // A positive effect_size takes precedence over p1 and p2. Zero or a negative value falls
    // through to the proportions, which keeps the division below away from zero.
    if (const auto effect = values.find("effect_size"); effect != values.end() && effect->second > 0) {
        // With alpha 0.05, power 0.8 and effect_size 0.5 this is 2 * (2.802 / 0.5)^2, about 62.79,
        // which is reported as 63 per group and 126 in total.
        perGroup = 2 * std::pow((zAlpha + zBeta) / effect->second, 2);
        basis = "two-sided comparison of two means, d = " + QString::number(effect->second).toStdString();
    } else if (const auto p1 = probability(values, "p1"), p2 = probability(values, "p2"); p1 && p2 && *p1 != *p2) {
        const double mean = (*p1 + *p2) / 2;
        // The alpha term uses the variance at the mean proportion, the power term the two separate
        // variances. For p1 = 0.5 and p2 = 0.3 with alpha 0.05 and power 0.8, spread is about
        // 1.929; divided by 0.2 and squared it gives just under 93, so n is 93.
        const double spread = zAlpha * std::sqrt(2 * mean * (1 - mean)) + zBeta * std::sqrt(*p1 * (1 - *p1) + *p2 * (1 - *p2));
        perGroup = std::pow(spread / (*p1 - *p2), 2);
        basis = "two-sided comparison of two proportions";
    } else {
        throw RouteError(422, "parameters_missing",
                         "Sample size needs alpha and power with effect_size (or p1 and p2); no n is invented.");
    }
    // Rounds up, since a fraction of a participant cannot be recruited. The small subtraction
    // stops floating-point noise just above a whole number from adding one more per group.
    const long n = static_cast<long>(std::ceil(perGroup - 1e-9));
    Json content;
    content["n_per_group"] = n;
    content["n_total"] = 2 * n;
    AppAnswer answer;
    answer.text = header(run, "Sample size") + "\n- Basis: " + basis + "\n- alpha = " +
                  QString::number(*alpha).toStdString() + ", power = " + QString::number(*power).toStdString() +
                  "\n- **n per group: " + std::to_string(n) + "** (total " + std::to_string(2 * n) +
                  ")\n- Add the expected attrition on top.\n" + received(run);
    answer.content = std::move(content);
    return answer;
}

}  // namespace

void addDesignBehaviours(AppDispatch& dispatch) {
    for (const DesignReview& review : designReviews()) {
        // The reference is to a row of the static table, not to something local to the loop, so it
        // stays valid when the handler runs after this function has returned.
        dispatch.add(review.id, [&review](const AppRun& run) {
            std::string text = header(run, review.heading) + "\n";
            for (const char* check : review.checks) text += std::string("- ") + check + "\n";
            text += "- Confirm the design with a supervisor and, where people take part, an ethics board.\n";
            return AppAnswer{.text = text + received(run)};
        });
    }
    dispatch.add("qx_sample_size_planner", sampleSize);
}

}  // namespace quillon::backend
