// The statistics tools of the stand-in backend. Each reads the dataset "file_id" names (a sheets
// import, UTF-8 CSV or XLSX, first sheet; resolved by the dispatch, 404 for any other file) and
// answers mark-up with tables plus a content object: "columns" ({name, dtype, inferred_role,
// missing}), "preview" (the first rows as maps in header order, missing cells null), "warnings" (or
// "assumption_warnings" for the tests), "status" ("ok", or "need_information" from the advisor),
// and per tool "statistics", "result", "coefficients", "outliers", "image_png_base64" or "script".
//
// Missing cells (blank, NA, N/A, NaN, null, None) are counted and reported; an analysis leaves them
// out of that computation and says how many, never drops the rows from the dataset. Bad inputs (an
// unknown column or test id, a text column where numbers are needed) answer 422
// "app_input_invalid". Only the results interpreter is generative.
#include "tools/backend/files/csv_reader.h"
#include "tools/backend/files/png_writer.h"
#include "tools/backend/files/xlsx_reader.h"
#include "tools/backend/route_error.h"
#include "tools/backend/routes/app_dispatch.h"
#include "tools/backend/statistics_math.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace quillon::backend {

namespace {

// Turns a run's inputs and its uploaded file into an answer in two forms: Markdown text for the
// reader and a JSON object with the same findings. For the dataset tools, readDataset parses the
// file into a Dataset of equally long Columns. Small helpers then pick columns and drop incomplete
// rows, stats:: does the arithmetic, and datasetContent starts the JSON that each tool extends.
// The numeric flag set while reading is the contract behind the unchecked *numberOf calls, so
// columns must pass numericColumn or a numeric test first. The advisor, script writer and
// interpreter work from the text inputs alone and open no file.
constexpr int kPreviewRows = 10;
// Tukey's fences sit this many interquartile ranges outside the quartiles. The captions in
// findOutliers and the script in writeScript spell out 1.5 and 3 as text, so a change to either
// limit has to be made there too.
constexpr double kIqrFactor = 1.5;
constexpr double kZScoreLimit = 3.0;
constexpr int kChartWidthPx = 480;
constexpr int kChartHeightPx = 320;
// Room for the axes on the left and below. Half of it is kept at the top and right, so the frame
// runs from x 36 to 462 and from y 18 to 284 on the 480 by 320 image.
constexpr int kChartMarginPx = 36;
constexpr int kHistogramBins = 10;
constexpr std::uint32_t kInk = 0x333333;
constexpr std::uint32_t kBar = 0x3b6ea5;
constexpr std::uint32_t kAccent = 0xd9822b;

// Ends the run with a 422 and a message for the user. Because it is marked noreturn, functions
// such as Dataset::column can finish with a call to it and need no return value on that path.
[[noreturn]] void invalid(const std::string& message) { throw RouteError(422, "app_input_invalid", message); }

// Trims and lowercases before comparing, so " N/A " and "NULL" both count as missing. Parsing,
// previewing and every selection of rows go through this one test, which keeps the reported counts
// and the computed values in agreement.
bool isMissing(const QString& cell) {
    static const QSet<QString> markers{QStringLiteral("na"), QStringLiteral("n/a"), QStringLiteral("nan"),
                                       QStringLiteral("null"), QStringLiteral("none")};
    const QString t = cell.trimmed();
    return t.isEmpty() || markers.contains(t.toLower());
}

std::optional<double> numberOf(const QString& cell) {
    bool ok = false;
    const double v = cell.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// Formats for the mark-up tables. Four decimals would show a tiny p-value as zero, so a non-zero
// value under 0.0001 switches to exponent form: 0.00005 becomes 5.00e-05, while 0.0001 stays
// 0.0001. Results that are not finite show as a dash.
std::string num(double v) {
    if (!std::isfinite(v)) return "—";
    if (v != 0 && std::fabs(v) < 1e-4) return toStd(QString::number(v, 'e', 2));
    return toStd(QString::number(v, 'f', 4));
}

// JSON has no NaN or infinity, so a statistic that could not be computed is sent as null, the
// counterpart of the dash that num prints.
Json jsonNumber(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

// A name from the data as one mark-up table cell: a bar would split the cell and a line break would
// end the row.
std::string tableCell(const QString& text) {
    QString out = text;
    out.replace(u'|', u'¦');
    out.replace(u'\r', u' ');
    out.replace(u'\n', u' ');
    return toStd(out);
}

// One dataset column: its cells as read, and what they hold.
struct Column {
    QString name;
    // All columns of one Dataset have the same length, and index r is the same data row in each.
    // The pairing, grouping and regression code relies on that when it reads two columns side by
    // side.
    std::vector<QString> cells;  // one per data row
    int missing = 0;
    bool numeric = false;  // every present cell is a number
    // True while the present numbers are whole and written without a decimal point, so 3.0 clears
    // it. It means something only together with numeric; a text column may leave it set, and dtype
    // tests numeric first.
    bool integral = false;
    // Counts different trimmed texts among the present cells, missing ones not included.
    int distinct = 0;

    // As pandas reads it: a number column with a gap is float64.
    std::string dtype() const { return numeric ? (integral && missing == 0 ? "int64" : "float64") : "object"; }
    // Two distinct values win over the number test, so a 0/1 column and a yes/no column are both
    // binary. With three or more, or fewer than two, the numeric flag decides.
    std::string role() const {
        if (distinct == 2) return "binary";
        return numeric ? "continuous" : "categorical";
    }
};

// Owns the parsed columns. The tools hold references and pointers into this vector, so it must
// outlive them and must not grow once readDataset has returned.
struct Dataset {
    QString filename;
    std::vector<Column> columns;
    std::size_t rows = 0;

    // Finds a column by exact, case-sensitive name after trimming the request; headers were
    // trimmed when read, so stray blanks on either side do not matter. An unknown name ends the
    // run with a 422.
    const Column& column(const std::string& name) const {
        const QString wanted = fromStd(trimmed(name));
        for (const Column& c : columns) {
            if (c.name == wanted) return c;
        }
        invalid("The dataset has no column \"" + toStd(wanted) + "\".");
    }
    // The gate for arithmetic: once a column has passed here, each cell that is not missing is
    // known to parse, so callers may dereference numberOf without testing it.
    const Column& numericColumn(const std::string& name) const {
        const Column& c = column(name);
        if (!c.numeric) invalid("The column \"" + toStd(c.name) + "\" does not hold numbers.");
        return c;
    }
};

// As pandas names them: a blank header "Unnamed: <index>", a repeated one "<name>.1", "<name>.2",
// so that every column can be named in an input and keys a preview row once.
QString uniqueColumnName(const QString& header, qsizetype index, QSet<QString>& taken) {
    // Headers "a", "a", "a.1" become "a", "a.1" and "a.1.1": the second takes the first free
    // suffix, and the third then finds its own name taken and gets a suffix in turn. The loop ends
    // because taken is finite and n keeps growing.
    const QString base = header.isEmpty() ? QStringLiteral("Unnamed: %1").arg(index) : header;
    QString name = base;
    for (int n = 1; taken.contains(name); ++n) name = base + u'.' + QString::number(n);
    taken.insert(name);
    return name;
}

// Parses the first file of the run into columns and derives their types in the same pass. The
// first row is the header and sets the width: a shorter row is filled up with empty cells, which
// count as missing, and cells beyond the header are not read. Each problem with the file leaves as
// an error that names the file, so callers always get a usable Dataset.
Dataset readDataset(const AppRun& run) {
    if (run.files.empty()) invalid("Upload a CSV or XLSX dataset and send its file_id.");
    const StoredFile& file = run.files.front();
    // Only datasets uploaded for the data workspace; a document or a produced file is no dataset.
    if (file.kind != "sheets") throw RouteError(404, "file_not_found", "No dataset with the id \"" + file.id + "\".");
    std::vector<QStringList> rows;
    if (file.extension() == u"csv") {
        const std::optional<QString> text = file.text();
        if (!text) invalid("The CSV file " + toStd(file.filename) + " is not UTF-8 text. Save it as CSV UTF-8.");
        rows = parseCsv(*text);
    } else if (file.extension() == u"xlsx") {
        const std::optional<std::vector<XlsxSheet>> sheets = readXlsx(file.bytes);
        if (!sheets) invalid("The workbook " + toStd(file.filename) + " could not be read.");
        // A workbook without sheets leaves rows empty and is reported by the header check below.
        if (!sheets->empty()) rows = sheets->front().rows;
    } else {
        invalid("The statistics tools read CSV and XLSX datasets only.");
    }
    if (rows.empty()) invalid("The dataset " + toStd(file.filename) + " has no header row.");
    // The header is not a data row, hence the minus one; the empty check above keeps the unsigned
    // subtraction from wrapping. A file with a header alone is accepted with zero rows, and its
    // columns then end up as non-numeric.
    Dataset data{.filename = file.filename, .columns = {}, .rows = rows.size() - 1};
    QSet<QString> names;
    for (qsizetype c = 0; c < rows.front().size(); ++c) {
        Column column;
        column.name = uniqueColumnName(rows.front()[c].trimmed(), c, names);
        // Both flags start true and the loop can only clear them, so one offending cell settles
        // the type for the whole column.
        column.numeric = true;
        column.integral = true;
        QSet<QString> seen;
        for (std::size_t r = 1; r < rows.size(); ++r) {
            const QString cell = c < rows[r].size() ? rows[r][c] : QString();
            column.cells.push_back(cell);
            // A missing cell is counted and then skipped before the type tests, so a gap does not
            // turn a number column into text.
            if (isMissing(cell)) {
                ++column.missing;
                continue;
            }
            seen.insert(cell.trimmed());
            const std::optional<double> v = numberOf(cell);
            if (!v) column.numeric = false;
            else if (*v != std::floor(*v) || cell.contains(u'.')) column.integral = false;
        }
        column.distinct = static_cast<int>(seen.size());
        // A column with no present cell never had its flags cleared, so it would pass as integers.
        // Clearing them here guarantees that a numeric column holds at least one value, which the
        // quantile and axis code downstream needs.
        if (seen.isEmpty()) column.numeric = column.integral = false;
        data.columns.push_back(std::move(column));
    }
    return data;
}

Json columnsJson(const Dataset& data) {
    Json out = Json::array();
    for (const Column& c : data.columns) {
        Json one;
        one["name"] = toStd(c.name);
        one["dtype"] = c.dtype();
        one["inferred_role"] = c.role();
        one["missing"] = c.missing;
        out.push_back(std::move(one));
    }
    return out;
}

Json previewJson(const Dataset& data) {
    Json out = Json::array();
    // Stops at the shorter of the dataset and the preview limit; a file with three data rows
    // yields three preview rows.
    for (std::size_t r = 0; r < data.rows && r < static_cast<std::size_t>(kPreviewRows); ++r) {
        Json row = Json::object();
        for (const Column& c : data.columns) {
            const QString& cell = c.cells[r];
            // The missing test has to come first: numberOf returns nothing for a blank cell, and
            // the numeric branch dereferences its result unchecked.
            if (isMissing(cell)) row[toStd(c.name)] = nullptr;
            else if (c.numeric) row[toStd(c.name)] = *numberOf(cell);
            else row[toStd(c.name)] = toStd(cell.trimmed());
        }
        out.push_back(std::move(row));
    }
    return out;
}

Json missingWarnings(const Dataset& data) {
    Json out = Json::array();
    for (const Column& c : data.columns) {
        if (c.missing > 0) {
            // One message for each column with gaps, for example "age: 2 missing values (kept in
            // the dataset)."; a complete dataset yields an empty array.
            out.push_back(toStd(c.name) + ": " + std::to_string(c.missing) +
                          (c.missing == 1 ? " missing value" : " missing values") + " (kept in the dataset).");
        }
    }
    return out;
}

// The content every dataset tool answers; `warningsKey` is "warnings" or "assumption_warnings".
Json datasetContent(const Dataset& data, Json warnings, const char* warningsKey = "warnings") {
    Json content;
    content["columns"] = columnsJson(data);
    content["preview"] = previewJson(data);
    content[warningsKey] = std::move(warnings);
    // Bad input has already left by exception, so content built here reports success. The tools
    // add their own keys, such as statistics or result, to the returned object.
    content["status"] = "ok";
    return content;
}

// Collects the present numbers in row order. The column must be numeric, since the result of
// numberOf is dereferenced without a test. The row positions are lost, so code that reports rows
// or pairs columns walks the cells itself.
std::vector<double> presentValues(const Column& c) {
    std::vector<double> out;
    for (const QString& cell : c.cells) {
        if (!isMissing(cell)) out.push_back(*numberOf(cell));
    }
    return out;
}

// Splits a comma-separated input, trims the parts and drops blanks and repeats while keeping the
// order: "age, height, age," gives age and height. Dropping repeats matters for the regression,
// where the same predictor twice would be perfectly collinear.
std::vector<std::string> nameList(const std::string& list) {
    std::vector<std::string> out;
    for (const QString& part : fromStd(list).split(u',', Qt::SkipEmptyParts)) {
        const std::string name = toStd(part.trimmed());
        if (!name.empty() && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    }
    return out;
}

// Reads an input that a tool cannot do without. The label is the wording for the user and the key
// is the field's name; both appear in the message, as in "Name the X column (x).".
std::string required(const AppRun& run, const char* key, const char* label) {
    const std::string value = trimmed(run.input(key));
    if (value.empty()) invalid(std::string("Name the ") + label + " (" + key + ").");
    return value;
}

// Columns named in "columns", else "dependent", else every numeric column.
std::vector<const Column*> chosenNumericColumns(const AppRun& run, const Dataset& data) {
    std::vector<const Column*> out;
    std::vector<std::string> names = nameList(run.input("columns"));
    // Tested on the parsed list and not on the raw input, so a "columns" value made of commas and
    // blanks still falls through to the dependent variable.
    if (names.empty() && !trimmed(run.input("dependent")).empty()) names.push_back(trimmed(run.input("dependent")));
    for (const std::string& name : names) out.push_back(&data.numericColumn(name));
    if (names.empty()) {
        for (const Column& c : data.columns) {
            // With nothing named, text columns are passed over silently, whereas a text column
            // named by the user is an error through numericColumn. The pointers refer into data,
            // which the caller must keep alive.
            if (c.numeric) out.push_back(&c);
        }
    }
    if (out.empty()) invalid("The dataset has no numeric column.");
    return out;
}

// Values of `value` by the groups of `group`, groups in the order they first appear; rows with
// either cell missing are left out and counted in `excluded`.
struct Groups {
    // Parallel to values: names[i] labels values[i], and the two must grow together.
    std::vector<QString> names;
    std::vector<std::vector<double>> values;
    int excluded = 0;
};
// Both columns must come from the same dataset, and value must be numeric; the group column may
// hold text or codes. A group whose value cells are all missing never gets an entry, so the number
// of groups found can be smaller than the number of labels in the column.
Groups groupedValues(const Column& value, const Column& group) {
    Groups out;
    for (std::size_t r = 0; r < value.cells.size(); ++r) {
        if (isMissing(value.cells[r]) || isMissing(group.cells[r])) {
            ++out.excluded;
            continue;
        }
        const QString name = group.cells[r].trimmed();
        auto it = std::find(out.names.begin(), out.names.end(), name);
        if (it == out.names.end()) {
            out.names.push_back(name);
            out.values.emplace_back();
            // push_back may have moved the strings to new storage, so the old iterator cannot be
            // used; it is set again to the name just added.
            it = out.names.end() - 1;
        }
        out.values[static_cast<std::size_t>(it - out.names.begin())].push_back(*numberOf(value.cells[r]));
    }
    return out;
}

// Pairs of rows where both cells are present.
struct Pairs {
    std::vector<double> x;
    std::vector<double> y;
    int excluded = 0;
};
// Keeps x and y aligned by adding to both or to neither. With x of 1, blank, 3 and y of 4, 5, 6
// the result is x {1, 3}, y {4, 6} and one row excluded. Both columns must be numeric and of one
// dataset.
Pairs pairedValues(const Column& x, const Column& y) {
    Pairs out;
    for (std::size_t r = 0; r < x.cells.size(); ++r) {
        if (isMissing(x.cells[r]) || isMissing(y.cells[r])) {
            ++out.excluded;
            continue;
        }
        out.x.push_back(*numberOf(x.cells[r]));
        out.y.push_back(*numberOf(y.cells[r]));
    }
    return out;
}

// Adds nothing when no row was left out, so the tools can call it without checking first.
void noteExcluded(Json& warnings, int excluded) {
    if (excluded > 0) {
        warnings.push_back(std::to_string(excluded) + (excluded == 1 ? " row" : " rows") +
                           " with a missing value left out of this computation "
                           "(not removed from the dataset).");
    }
}

// Ends with a blank line, which Markdown needs before a table; the tools append their table header
// directly to the returned text.
std::string heading(const char* title, const Dataset& data) {
    return std::string("## ") + title + "\n\n**Dataset:** " + toStd(data.filename) + " (" + std::to_string(data.rows) +
           (data.rows == 1 ? " row" : " rows") + ", " + std::to_string(data.columns.size()) + " columns)\n\n";
}

// --- the tools -----------------------------------------------------------------------------------

AppAnswer inspectDataset(const AppRun& run) {
    const Dataset data = readDataset(run);
    std::string text = heading("Dataset inspection", data) + "| Column | dtype | Role | Missing |\n|---|---|---|---|\n";
    for (const Column& c : data.columns) {
        text += "| " + tableCell(c.name) + " | " + c.dtype() + " | " + c.role() + " | " + std::to_string(c.missing) +
                " |\n";
    }
    return AppAnswer{.text = text, .content = datasetContent(data, missingWarnings(data))};
}

// Summarises each chosen column over its own present values, so n can differ from column to
// column. The same array of numbers feeds the table row and the JSON object, which keeps the two
// from drifting apart.
AppAnswer describeData(const AppRun& run) {
    const Dataset data = readDataset(run);
    std::string text = heading("Descriptive statistics", data) +
                       "| Column | n | Missing | Mean | SD | Min | Q1 | Median | Q3 | Max |\n"
                       "|---|---|---|---|---|---|---|---|---|---|\n";
    Json statistics = Json::array();
    for (const Column* c : chosenNumericColumns(run, data)) {
        const std::vector<double> v = presentValues(*c);
        const double values[] = {stats::mean(v),          stats::standardDeviation(v), stats::quantile(v, 0),
                                 stats::quantile(v, .25), stats::quantile(v, .5),      stats::quantile(v, .75),
                                 stats::quantile(v, 1)};
        // These keys match the values array above by position, and both follow the order of the
        // table's headings. A new statistic needs an entry in all three places.
        const char* keys[] = {"mean", "sd", "min", "q1", "median", "q3", "max"};
        Json one;
        one["column"] = toStd(c->name);
        one["n"] = v.size();
        one["missing"] = c->missing;
        text += "| " + tableCell(c->name) + " | " + std::to_string(v.size()) + " | " + std::to_string(c->missing);
        for (std::size_t i = 0; i < std::size(values); ++i) {
            one[keys[i]] = jsonNumber(values[i]);
            text += " | " + num(values[i]);
        }
        text += " |\n";
        statistics.push_back(std::move(one));
    }
    Json content = datasetContent(data, missingWarnings(data));
    content["statistics"] = std::move(statistics);
    return AppAnswer{.text = text, .content = std::move(content)};
}

// Works from the user's description alone and reads no data. If any of four facts is blank it
// answers with the list of what to supply and recommends nothing; otherwise keyword tests on the
// lowercased text pick the test ids.
AppAnswer adviseTest(const AppRun& run) {
    const std::pair<const char*, bool> needed[] = {
        {"research question", trimmed(run.input("research_question")).empty()},
        {"dependent variable", trimmed(run.input("dependent")).empty()},
        {"independent variable(s)",
         trimmed(run.input("independent")).empty() && trimmed(run.input("independents")).empty()},
        {"study design", trimmed(run.input("study_design")).empty()},
    };
    Json missing = Json::array();
    // Gathers all gaps before answering, so the user sees the whole list at once instead of one
    // item per attempt.
    for (const auto& [name, absent] : needed) {
        if (absent) missing.push_back(name);
    }
    Json content;
    if (!missing.empty()) {
        std::string list;
        for (const Json& m : missing) list += "- " + m.get<std::string>() + "\n";
        content["status"] = "need_information";
        content["missing_fields"] = missing;
        content["warnings"] = Json::array();
        return AppAnswer{.text =
                             "## More information needed\n\nNo test is "
                             "recommended from invented details. "
                             "Confirm:\n\n" +
                             list,
                         .content = std::move(content)};
    }
    const QString type = fromStd(run.input("dependent_type")).toLower();
    // The two descriptions are joined, so a keyword counts whichever field it was typed in.
    const QString groups = fromStd(run.input("group_structure") + " " + run.input("study_design")).toLower();
    const bool paired = groups.contains(u"paired");
    // Single digits 3 to 9 count only as separate words: "3 groups" matches, while the 3 in "n=30"
    // does not.
    const bool many = groups.contains(u"≥3") || groups.contains(u">=3") || groups.contains(u"three") ||
                      groups.contains(QRegularExpression(QStringLiteral("\\b[3-9]\\b|more than two")));
    const bool twoGroups = groups.contains(u"two") || groups.contains(u"2") || groups.contains(u"independent groups");
    std::vector<std::pair<std::string, std::string>> tests;
    // The order of these branches is the decision. The type of the dependent variable comes before
    // the design, and many must be tested before twoGroups: "more than two groups" also contains
    // "two", so it sets both flags and has to reach ANOVA first. A description with no group
    // wording falls through to correlation and regression.
    if (type.contains(u"binary")) {
        tests = {{"chi_square",
                  "Chi-square test of independence (not in the "
                  "hypothesis-testing allowlist)"}};
    } else if (type.contains(u"ordinal")) {
        tests = many ? std::vector<std::pair<std::string, std::string>>{{"kruskal", "Kruskal-Wallis test"}}
                     : std::vector<std::pair<std::string, std::string>>{{"mannwhitney", "Mann-Whitney U test"},
                                                                        {"spearman", "Spearman rank correlation"}};
    } else if (paired) {
        tests = {{"paired_ttest",
                  "Paired t-test (Wilcoxon signed-rank when the "
                  "differences are not normal)"}};
    } else if (many) {
        tests = {{"anova", "One-way ANOVA (ANOVA Assistant)"}};
    } else if (twoGroups) {
        tests = {{"welch_ttest", "Welch's t-test"}, {"mannwhitney", "Mann-Whitney U test when normality fails"}};
    } else {
        tests = {{"pearson", "Pearson correlation"}, {"ols", "OLS regression (Regression Analysis)"}};
    }
    std::string text = "## Recommended tests\n\n**Question:** " + trimmed(run.input("research_question")) +
                       "\n\n**Design:** " + trimmed(run.input("study_design")) + "\n\n";
    Json ids = Json::array();
    for (const auto& [id, label] : tests) {
        text += "- `" + id + "`: " + label + "\n";
        ids.push_back(id);
    }
    text += "\nCheck the assumptions on the data before relying on the result.\n";
    content["status"] = "ok";
    content["recommended_tests"] = std::move(ids);
    content["warnings"] = Json::array();
    return AppAnswer{.text = text, .content = std::move(content)};
}

// A blank input means 0.05. Both ends are excluded, so 0 and 1 are refused, as is text that is not
// a number.
double alphaOf(const AppRun& run) {
    const std::string text = trimmed(run.input("alpha"));
    if (text.empty()) return 0.05;
    const std::optional<double> alpha = numberOf(fromStd(text));
    if (!alpha || !(*alpha > 0 && *alpha < 1)) invalid("Alpha must be a number between 0 and 1.");
    return *alpha;
}

// Runs one allowlisted test in one of two shapes: correlations pair two numeric columns row by
// row, and the other tests split the dependent variable into two groups. The test id and alpha are
// checked before the dataset is read, so a mistake there is reported without parsing the file.
AppAnswer testHypothesis(const AppRun& run) {
    static const std::vector<std::string> allowed = {"welch_ttest", "student_ttest", "mannwhitney", "pearson",
                                                     "spearman"};
    const std::string test = trimmed(run.input("test"));
    if (std::find(allowed.begin(), allowed.end(), test) == allowed.end()) {
        invalid("\"" + test +
                "\" is not an allowlisted test: welch_ttest, student_ttest, "
                "mannwhitney, pearson, spearman.");
    }
    const double alpha = alphaOf(run);
    const Dataset data = readDataset(run);
    const Column& dependent = data.numericColumn(required(run, "dependent", "dependent variable"));
    const std::string independentName = required(run, "independent", "independent / grouping variable");
    Json warnings = Json::array();
    Json result;
    result["test"] = test;
    std::string text = heading("Hypothesis test", data);
    // Filled by whichever branch runs; the code after the branches then writes statistic, df, p
    // and the verdict once for both shapes.
    stats::TestResult r;
    if (test == "pearson" || test == "spearman") {
        const Column& other = data.numericColumn(independentName);
        const Pairs pairs = pairedValues(dependent, other);
        // Counted after incomplete rows are gone. The usual test of a correlation has n - 2
        // degrees of freedom, so three rows are the fewest that leave one.
        if (pairs.x.size() < 3) invalid("A correlation needs at least three complete rows.");
        r = test == "pearson" ? stats::pearson(pairs.x, pairs.y) : stats::spearman(pairs.x, pairs.y);
        noteExcluded(warnings, pairs.excluded);
        result["n"] = pairs.x.size();
        if (test == "pearson") warnings.push_back("Pearson's r assumes a linear relation; check the scatter plot.");
        text += "| Test | " + std::string(test == "pearson" ? "r" : "rho") +
                " | df | p | n |\n|---|---|---|---|---|\n| " + test + " | " + num(r.statistic) + " | " + num(r.df) +
                " | " + num(r.pValue) + " | " + std::to_string(pairs.x.size()) + " |\n";
    } else {
        // The grouping column is looked up with column and not numericColumn, because labels may
        // be text.
        const Groups groups = groupedValues(dependent, data.column(independentName));
        if (groups.names.size() != 2) {
            invalid("\"" + independentName + "\" must hold exactly two groups for " + test + "; it holds " +
                    std::to_string(groups.names.size()) + ".");
        }
        // A sample variance divides by n - 1, so a group with one value has none.
        if (groups.values[0].size() < 2 || groups.values[1].size() < 2)
            invalid("Each group needs at least two values.");
        // The groups are passed in the order in which they first appear in the file, the same
        // order as in the table and in result["groups"].
        r = test == "welch_ttest"     ? stats::welchT(groups.values[0], groups.values[1])
            : test == "student_ttest" ? stats::studentT(groups.values[0], groups.values[1])
                                      : stats::mannWhitney(groups.values[0], groups.values[1]);
        noteExcluded(warnings, groups.excluded);
        if (test == "student_ttest") warnings.push_back("Student's t assumes equal variances; Welch's t does not.");
        if (test == "mannwhitney") warnings.push_back("The p-value uses the normal approximation with tie correction.");
        // The smaller group decides: sizes 40 and 12 bring the warning even though the first is
        // large.
        if (test != "mannwhitney" && std::min(groups.values[0].size(), groups.values[1].size()) < 30) {
            warnings.push_back(
                "Small groups: the t-test assumes roughly normal "
                "values in each group.");
        }
        Json groupList = Json::array();
        text += "| Group | n | Mean | SD |\n|---|---|---|---|\n";
        for (std::size_t g = 0; g < 2; ++g) {
            const std::vector<double>& v = groups.values[g];
            Json one;
            one["group"] = toStd(groups.names[g]);
            one["n"] = v.size();
            one["mean"] = jsonNumber(stats::mean(v));
            one["sd"] = jsonNumber(stats::standardDeviation(v));
            groupList.push_back(std::move(one));
            text += "| " + tableCell(groups.names[g]) + " | " + std::to_string(v.size()) + " | " + num(stats::mean(v)) +
                    " | " + num(stats::standardDeviation(v)) + " |\n";
        }
        result["groups"] = std::move(groupList);
        text += "\n| Test | Statistic | df | p |\n|---|---|---|---|\n| " + test + " | " + num(r.statistic) + " | " +
                num(r.df) + " | " + num(r.pValue) + " |\n";
    }
    result["statistic"] = jsonNumber(r.statistic);
    result["df"] = jsonNumber(r.df);
    result["p_value"] = jsonNumber(r.pValue);
    result["alpha"] = alpha;
    // Strictly below, so p equal to alpha is not significant. A NaN p-value compares as false,
    // which leaves this false when the test could not be computed.
    result["significant"] = r.pValue < alpha;
    if (!std::isfinite(r.pValue)) {
        // Constant values: no variance to test against, which is no evidence either way.
        warnings.push_back("The test cannot be computed: the values do not vary.");
        text += "\nThe p-value cannot be computed from these values.\n";
    } else {
        text += "\np " + std::string(r.pValue < alpha ? "<" : "≥") + " alpha = " + toStd(QString::number(alpha)) +
                (r.pValue < alpha ? ": the null hypothesis is rejected at this level.\n"
                                  : ": the data do not reject the null hypothesis at this level.\n");
    }
    Json content = datasetContent(data, std::move(warnings), "assumption_warnings");
    content["result"] = std::move(result);
    return AppAnswer{.text = text, .content = std::move(content)};
}

// Fits the dependent variable on one or more numeric predictors. The list in "independents" takes
// precedence, and the single "independent" field is read only when that list is empty. A fit that
// is not possible comes back as an empty optional and is answered as a 422.
AppAnswer regress(const AppRun& run) {
    const Dataset data = readDataset(run);
    const Column& dependent = data.numericColumn(required(run, "dependent", "dependent variable"));
    std::vector<std::string> names = nameList(run.input("independents"));
    if (names.empty()) names = nameList(run.input("independent"));
    if (names.empty()) invalid("Name at least one independent variable (independents).");
    std::vector<const Column*> predictors;
    for (const std::string& name : names) predictors.push_back(&data.numericColumn(name));
    std::vector<std::vector<double>> rows;
    std::vector<double> y;
    int excluded = 0;
    for (std::size_t r = 0; r < data.rows; ++r) {
        // A row is used only if the dependent and all predictors are present; one blank predictor
        // drops the row for the whole model. That keeps rows and y the same length and the
        // predictor values in the order of the names.
        bool complete = !isMissing(dependent.cells[r]);
        for (const Column* p : predictors) complete = complete && !isMissing(p->cells[r]);
        if (!complete) {
            ++excluded;
            continue;
        }
        std::vector<double> row;
        for (const Column* p : predictors) row.push_back(*numberOf(p->cells[r]));
        rows.push_back(std::move(row));
        y.push_back(*numberOf(dependent.cells[r]));
    }
    const std::optional<stats::OlsResult> fit = stats::ordinaryLeastSquares(rows, y);
    if (!fit)
        invalid(
            "The model cannot be fitted: too few complete rows, or the "
            "predictors are collinear.");
    Json warnings = Json::array();
    noteExcluded(warnings, excluded);
    warnings.push_back("OLS assumes linearity, independent errors and constant error variance.");
    std::string text = heading("OLS regression", data) + "**Dependent:** " + toStd(dependent.name) +
                       "\n\n| Term | Coefficient | SE | t | p |\n|---|---|---|---|---|\n";
    Json coefficients = Json::array();
    for (std::size_t i = 0; i < fit->coefficients.size(); ++i) {
        // The fit returns the intercept first, although the rows handed over hold predictors
        // alone, so coefficient i belongs to predictor i - 1. With age and height as predictors,
        // index 2 is height.
        const std::string term = i == 0 ? std::string("Intercept") : toStd(predictors[i - 1]->name);
        Json one;
        one["term"] = term;
        one["estimate"] = jsonNumber(fit->coefficients[i]);
        one["std_error"] = jsonNumber(fit->standardErrors[i]);
        one["t"] = jsonNumber(fit->tValues[i]);
        one["p_value"] = jsonNumber(fit->pValues[i]);
        coefficients.push_back(std::move(one));
        text += "| " + tableCell(fromStd(term)) + " | " + num(fit->coefficients[i]) + " | " +
                num(fit->standardErrors[i]) + " | " + num(fit->tValues[i]) + " | " + num(fit->pValues[i]) + " |\n";
    }
    text += "\n| n | R² | Adjusted R² | F | p (F) |\n|---|---|---|---|---|\n| " + std::to_string(y.size()) + " | " +
            num(fit->rSquared) + " | " + num(fit->adjustedRSquared) + " | " + num(fit->f) + " | " + num(fit->fPValue) +
            " |\n";
    Json content = datasetContent(data, std::move(warnings), "assumption_warnings");
    content["coefficients"] = std::move(coefficients);
    content["result"] = {{"n", y.size()},
                         {"r_squared", jsonNumber(fit->rSquared)},
                         {"adjusted_r_squared", jsonNumber(fit->adjustedRSquared)},
                         {"f", jsonNumber(fit->f)},
                         {"f_p_value", jsonNumber(fit->fPValue)},
                         {"residual_df", fit->residualDf}};
    return AppAnswer{.text = text, .content = std::move(content)};
}

// Compares the means of two or more groups, with the groups formed by groupedValues. The table
// reports each group's size, mean and SD first and then the between and within sums of squares.
AppAnswer anova(const AppRun& run) {
    const Dataset data = readDataset(run);
    const Column& dependent = data.numericColumn(required(run, "dependent", "dependent variable"));
    const Groups groups = groupedValues(dependent, data.column(required(run, "independent", "grouping variable")));
    if (groups.names.size() < 2) invalid("One-way ANOVA needs at least two groups.");
    std::size_t total = 0;
    for (const auto& g : groups.values) total += g.size();
    // The within-group degrees of freedom are values minus groups and must be at least one. Three
    // groups with three values in total are refused; a fourth value leaves one degree of freedom.
    // A single group may still hold just one value.
    if (total <= groups.names.size()) invalid("One-way ANOVA needs more values than groups.");
    const stats::AnovaResult r = stats::oneWayAnova(groups.values);
    Json warnings = Json::array();
    noteExcluded(warnings, groups.excluded);
    warnings.push_back(
        "ANOVA assumes independent groups, roughly normal values "
        "and equal variances.");
    warnings.push_back("Tukey post-hoc comparisons are not computed by this backend.");
    if (!std::isfinite(r.pValue)) warnings.push_back("F cannot be computed: the values do not vary within the groups.");
    std::string text = heading("One-way ANOVA", data) + "| Group | n | Mean | SD |\n|---|---|---|---|\n";
    for (std::size_t g = 0; g < groups.names.size(); ++g) {
        const std::vector<double>& v = groups.values[g];
        text += "| " + tableCell(groups.names[g]) + " | " + std::to_string(v.size()) + " | " + num(stats::mean(v)) +
                " | " + num(stats::standardDeviation(v)) + " |\n";
    }
    text += "\n| Source | SS | df | F | p |\n|---|---|---|---|---|\n| Between | " + num(r.sumSquaresBetween) + " | " +
            num(r.betweenDf) + " | " + num(r.f) + " | " + num(r.pValue) + " |\n| Within | " + num(r.sumSquaresWithin) +
            " | " + num(r.withinDf) + " | | |\n";
    Json content = datasetContent(data, std::move(warnings), "assumption_warnings");
    content["result"] = {{"f", jsonNumber(r.f)},
                         {"df_between", r.betweenDf},
                         {"df_within", r.withinDf},
                         {"p_value", jsonNumber(r.pValue)}};
    return AppAnswer{.text = text, .content = std::move(content)};
}

// Works out a lower and an upper limit per column from its present values, then walks the original
// cells to find what lies outside. It reports the findings and changes nothing in the dataset.
AppAnswer findOutliers(const AppRun& run) {
    const std::string method = trimmed(run.input("method"));
    if (method != "iqr" && method != "zscore") invalid("The outlier method is iqr or zscore.");
    const Dataset data = readDataset(run);
    Json outliers = Json::array();
    std::string text = heading("Outliers", data) + "**Method:** " +
                       (method == "iqr" ? std::string("beyond 1.5 × IQR from the quartiles") : std::string("|z| > 3")) +
                       "\n\n| Column | Row | Value |\n|---|---|---|\n";
    for (const Column* c : chosenNumericColumns(run, data)) {
        const std::vector<double> v = presentValues(*c);
        double low = 0;
        double high = 0;
        if (method == "iqr") {
            const double q1 = stats::quantile(v, .25);
            const double q3 = stats::quantile(v, .75);
            // Quartiles of 10 and 14 have a spread of 4, so the limits are 10 - 6 = 4 and 14 + 6 =
            // 20.
            low = q1 - kIqrFactor * (q3 - q1);
            high = q3 + kIqrFactor * (q3 - q1);
        } else {
            const double m = stats::mean(v);
            const double sd = stats::standardDeviation(v);
            low = m - kZScoreLimit * sd;
            high = m + kZScoreLimit * sd;
        }
        // Walks the cells and not v, because v has lost its row positions wherever a value is
        // missing.
        for (std::size_t r = 0; r < c->cells.size(); ++r) {
            if (isMissing(c->cells[r])) continue;
            const double value = *numberOf(c->cells[r]);
            // Strict on both sides, so a value exactly on a limit is kept. In a constant column
            // both limits equal the value and nothing is flagged.
            if (value < low || value > high) {
                // Rows are counted from 1 at the first data row, without the header, so row 1 here
                // is row 2 in a spreadsheet.
                outliers.push_back({{"column", toStd(c->name)}, {"row", r + 1}, {"value", value}});
                text += "| " + tableCell(c->name) + " | " + std::to_string(r + 1) + " | " + num(value) + " |\n";
            }
        }
    }
    text += "\n" + std::to_string(outliers.size()) + (outliers.size() == 1 ? " value" : " values") +
            " flagged. No rows were removed.\n";
    Json content = datasetContent(data, missingWarnings(data));
    content["outliers"] = std::move(outliers);
    return AppAnswer{.text = text, .content = std::move(content)};
}

// --- charts --------------------------------------------------------------------------------------

struct Axis {
    double low;
    double high;
    // Pixel that low maps to; high maps to the pixel in to. Vertical axes pass a from greater than
    // to, because pixel rows count downwards and larger values should appear higher up.
    int from;
    int to;
    // Linear mapping, rounded to the nearest pixel. On an axis for 0 to 10 with from 280 and to
    // 36, the value 5 gives 280 + 0.5 * (36 - 280) = 158. A zero span is replaced by 1 to avoid
    // dividing by zero.
    int at(double v) const {
        const double span = high > low ? high - low : 1;
        return from + static_cast<int>(std::lround((v - low) / span * (to - from)));
    }
};

// Fits the axis to the smallest and largest value. The vector must not be empty, as the iterators
// are dereferenced at once; the callers check this beforehand.
Axis axisOver(const std::vector<double>& v, int from, int to) {
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    double low = *lo;
    double high = *hi;
    // Equal values would give an axis without length. Widening it by one on each side puts them in
    // the middle: all 5 becomes 4 to 6.
    if (high == low) {
        low -= 1;
        high += 1;
    }
    return Axis{low, high, from, to};
}

void drawFrame(PixelImage& image) {
    const int bottom = kChartHeightPx - kChartMarginPx;
    image.line(kChartMarginPx, kChartMarginPx / 2, kChartMarginPx, bottom, kInk);
    image.line(kChartMarginPx, bottom, kChartWidthPx - kChartMarginPx / 2, bottom, kInk);
}

// Sorts the values into equal-width bins between minimum and maximum and scales the bars to the
// fullest bin. The values must not be empty, which also guarantees that most is at least 1 and can
// be divided by.
void drawHistogram(PixelImage& image, const std::vector<double>& v) {
    const Axis x = axisOver(v, kChartMarginPx + 2, kChartWidthPx - kChartMarginPx / 2);
    std::vector<int> counts(kHistogramBins, 0);
    for (double value : v) {
        // On a range of 0 to 20 the value 7 gives 3.5 and lands in bin 3. The maximum gives
        // exactly 10, one past the last bin, so the min puts it in bin 9.
        const int bin =
            std::min(kHistogramBins - 1, static_cast<int>((value - x.low) / (x.high - x.low) * kHistogramBins));
        ++counts[static_cast<std::size_t>(bin)];
    }
    const int most = *std::max_element(counts.begin(), counts.end());
    const int bottom = kChartHeightPx - kChartMarginPx - 1;
    // Whole pixels per bar: the axis runs from 38 to 462, and 424 / 10 gives 42. One pixel is left
    // free on each side of a bar, so the first covers 39 to 79.
    const int width = (x.to - x.from) / kHistogramBins;
    for (int b = 0; b < kHistogramBins; ++b) {
        if (counts[static_cast<std::size_t>(b)] == 0) continue;
        // Multiplied before dividing, since this is integer arithmetic and count / most alone
        // would be 0 for every bar but the highest. A bin with 3 values when the fullest has 6
        // gets 3 * 247 / 6 = 123 pixels.
        const int height = counts[static_cast<std::size_t>(b)] * (bottom - kChartMarginPx) / most;
        image.fill(x.from + b * width + 1, bottom - height, x.from + (b + 1) * width - 1, bottom, kBar);
    }
}

// The whiskers reach to the minimum and maximum, not to the 1.5 IQR fences, so no points are drawn
// separately. The axis is passed in so that several boxes can share one scale.
void drawBox(PixelImage& image, const std::vector<double>& v, const Axis& y, int left, int right) {
    const int centre = (left + right) / 2;
    const int q1 = y.at(stats::quantile(v, .25));
    const int q3 = y.at(stats::quantile(v, .75));
    image.line(centre, y.at(stats::quantile(v, 0)), centre, q1, kInk);
    image.line(centre, q3, centre, y.at(stats::quantile(v, 1)), kInk);
    image.fill(left, q1, right, q3, kBar);
    // Drawn after the box, which would otherwise cover the median band.
    image.fill(left, y.at(stats::quantile(v, .5)) - 1, right, y.at(stats::quantile(v, .5)) + 1, kAccent);
}

void drawScatter(PixelImage& image, const Pairs& pairs) {
    // The extra 6 pixels keep the markers off the axis line: the lowest x maps to 42, its marker
    // reaches left to 40, and the line stands at 36.
    const Axis x = axisOver(pairs.x, kChartMarginPx + 6, kChartWidthPx - kChartMarginPx);
    const Axis y = axisOver(pairs.y, kChartHeightPx - kChartMarginPx - 6, kChartMarginPx);
    for (std::size_t i = 0; i < pairs.x.size(); ++i) {
        image.fill(x.at(pairs.x[i]) - 2, y.at(pairs.y[i]) - 2, x.at(pairs.x[i]) + 2, y.at(pairs.y[i]) + 2, kBar);
    }
}

// Draws one figure and returns it in the JSON, with a one-line description in the text. The field
// x always holds the values and must be numeric, while the meaning of y depends on the chart: the
// vertical values of a scatter plot, the grouping column of a box plot, and not used by a
// histogram.
AppAnswer visualise(const AppRun& run) {
    const std::string chart =
        trimmed(run.input("chart")).empty() ? std::string("histogram") : trimmed(run.input("chart"));
    if (chart != "histogram" && chart != "boxplot" && chart != "scatter") {
        invalid("The chart type is histogram, boxplot or scatter.");
    }
    const Dataset data = readDataset(run);
    const Column& x = data.numericColumn(required(run, "x", "X column"));
    const std::string yName = trimmed(run.input("y"));
    PixelImage image(kChartWidthPx, kChartHeightPx);
    drawFrame(image);
    Json warnings = Json::array();
    std::string description;
    if (chart == "scatter") {
        if (yName.empty()) invalid("A scatter plot needs a Y column (y).");
        const Pairs pairs = pairedValues(x, data.numericColumn(yName));
        if (pairs.x.empty()) invalid("No row holds both values.");
        noteExcluded(warnings, pairs.excluded);
        drawScatter(image, pairs);
        description =
            "Scatter of " + yName + " against " + toStd(x.name) + " (" + std::to_string(pairs.x.size()) + " points)";
    } else if (chart == "boxplot" && !yName.empty()) {
        // Here y is a grouping column, so it may hold text and is looked up without the numeric
        // check.
        const Groups groups = groupedValues(x, data.column(yName));
        if (groups.names.empty()) invalid("No row holds both values.");
        noteExcluded(warnings, groups.excluded);
        // The values of all groups are pooled so that one axis covers them. An axis per group
        // would stretch each box to full height and make them impossible to compare.
        std::vector<double> all;
        for (const auto& g : groups.values) all.insert(all.end(), g.begin(), g.end());
        const Axis y = axisOver(all, kChartHeightPx - kChartMarginPx - 4, kChartMarginPx);
        // Each group gets an equal share of the 408 pixels between the margins, and its box fills
        // the middle half. With three groups a slot is 136 wide; the second starts at 172 and its
        // box spans 206 to 274.
        const int slot = (kChartWidthPx - 2 * kChartMarginPx) / static_cast<int>(groups.names.size());
        for (std::size_t g = 0; g < groups.names.size(); ++g) {
            const int left = kChartMarginPx + static_cast<int>(g) * slot;
            drawBox(image, groups.values[g], y, left + slot / 4, left + 3 * slot / 4);
        }
        description =
            "Box plot of " + toStd(x.name) + " by " + yName + " (" + std::to_string(groups.names.size()) + " groups)";
    } else {
        // Reached by a histogram and by a box plot without a grouping column; both need just the
        // present values of x.
        const std::vector<double> v = presentValues(x);
        if (v.empty()) invalid("The column \"" + toStd(x.name) + "\" holds no values.");
        noteExcluded(warnings, x.missing);
        if (chart == "histogram") {
            drawHistogram(image, v);
            description = "Histogram of " + toStd(x.name) + " (" + std::to_string(v.size()) + " values, " +
                          std::to_string(kHistogramBins) + " bins)";
        } else {
            const Axis y = axisOver(v, kChartHeightPx - kChartMarginPx - 4, kChartMarginPx);
            drawBox(image, v, y, kChartWidthPx / 2 - 50, kChartWidthPx / 2 + 50);
            description = "Box plot of " + toStd(x.name) + " (" + std::to_string(v.size()) + " values)";
        }
    }
    Json content = datasetContent(data, std::move(warnings));
    content["chart"] = chart;
    // JSON strings cannot carry raw PNG bytes, hence the Base64 text.
    content["image_png_base64"] = pngBytes(image).toBase64().toStdString();
    return AppAnswer{.text = heading("Figure", data) + description + ".\n", .content = std::move(content)};
}

// --- texts ---------------------------------------------------------------------------------------

// Text inside a Python string literal: the names come from the user and must not end the string or
// start a statement in a script they may run.
std::string pythonEscaped(const std::string& text) {
    std::string out;
    // Works byte by byte, which suits UTF-8: the bytes of a multi-byte character are all above the
    // ASCII range, so none can be mistaken for a quote or backslash. A newline becomes the two
    // characters \n, as a real one would break the literal across lines.
    for (const char c : text) {
        if (c == '\\' || c == '"' || c == '\'') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r' || c == '\t') {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// A column as a formula term: a plain identifier as it is, any other name quoted with Q(), whose
// argument the formula parser evaluates as a Python string literal.
std::string formulaTerm(const std::string& name) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (identifier.match(fromStd(name)).hasMatch()) return name;
    std::string quoted;
    for (const char c : name) {
        // This escaping is for the formula parser; writeScript then escapes the whole formula
        // again for the Python literal around it. The name it's becomes Q('it\'s') here and
        // Q(\'it\\\'s\') in the script. Python undoes the outer layer and the formula parser the
        // inner one, so both passes are needed.
        if (c == '\\' || c == '\'') quoted += '\\';
        quoted += c;
    }
    return "Q('" + quoted + "')";
}

// Fills a template from the inputs without opening a dataset, so the names are not checked against
// real columns. Blank names fall back to "outcome" and "group". The regression uses all
// predictors, while the Welch and ANOVA scripts use the first one alone.
AppAnswer writeScript(const AppRun& run) {
    const std::string method = trimmed(run.input("method"));
    // The field's default is the outlier method "iqr" for every tool, so the outlier methods get a
    // screening script too rather than refusing a run the user never changed.
    static const std::set<std::string> methods = {"welch_ttest", "ols", "anova", "iqr", "zscore"};
    if (!methods.contains(method)) invalid("The script method is welch_ttest, ols, anova, iqr or zscore.");
    const std::string dependent = trimmed(run.input("dependent")).empty() ? "outcome" : trimmed(run.input("dependent"));
    std::vector<std::string> independents = nameList(run.input("independents"));
    if (independents.empty()) independents = nameList(run.input("independent"));
    if (independents.empty()) independents = {"group"};
    std::string body;
    if (method == "welch_ttest") {
        // The groups drop their missing values before the test because ttest_ind would otherwise
        // return NaN by default.
        body = "groups = [g[\"" + pythonEscaped(dependent) + "\"].dropna() for _, g in df.groupby(\"" +
               pythonEscaped(independents.front()) +
               "\")]\nprint(stats.ttest_ind(groups[0], groups[1], equal_var=False))\n";
    } else if (method == "ols") {
        std::string formula;
        for (const std::string& name : independents) formula += (formula.empty() ? "" : " + ") + formulaTerm(name);
        body = "model = smf.ols(\"" + pythonEscaped(formulaTerm(dependent) + " ~ " + formula) +
               "\", data=df).fit()\nprint(model.summary())\n";
    } else if (method == "iqr" || method == "zscore") {
        const std::string column = "df[\"" + pythonEscaped(dependent) + "\"]";
        body = method == "iqr" ? "q1, q3 = " + column + ".quantile([0.25, 0.75])\nspread = q3 - q1\nprint(df[(" + column +
                                     " < q1 - 1.5 * spread) | (" + column + " > q3 + 1.5 * spread)])\n"
                               : "z = (" + column + " - " + column + ".mean()) / " + column +
                                     ".std()\nprint(df[z.abs() > 3])\n";
    } else {
        // What remains after the check against methods is anova. C() makes the formula treat the
        // column as categories; without it, group codes such as 1, 2, 3 would be fitted as one
        // slope.
        body = "model = smf.ols(\"" +
               pythonEscaped(formulaTerm(dependent) + " ~ C(" + formulaTerm(independents.front()) + ")") +
               "\", data=df).fit()\nprint(sm.stats.anova_lm(model, typ=2))\n";
    }
    const std::string script =
        "import pandas as pd\nimport statsmodels.api as sm\nimport "
        "statsmodels.formula.api as smf\n"
        "from scipy import stats\n\ndf = pd.read_csv(\"data.csv\")\n"
        "print(df.isna().sum())  # report missing values; do not drop them "
        "silently\n" +
        body;
    Json content;
    content["status"] = "ok";
    content["script"] = script;
    content["warnings"] = Json::array({"Template only: it was not executed on the server."});
    return AppAnswer{.text = "## Analysis script (" + method + ")\n\n```python\n" + script + "```\n",
                     .content = std::move(content)};
}

// Finds "name relation number" triples in the pasted text with a pattern and lists them, adding a
// remark for p-values. "r = 0.42, p < .001" gives two lines. Text without such a triple is not an
// error; the answer then says that nothing was found.
AppAnswer interpretResults(const AppRun& run) {
    const std::string pasted = trimmed(run.input("text"));
    if (pasted.empty()) invalid("Paste the statistical results to interpret (text).");
    // The number may lack its leading zero, as in .001, and may have a sign and an exponent. The ²
    // is allowed in names so that "R² = 0.45" is found.
    static const QRegularExpression pair(
        QStringLiteral("\\b([A-Za-z][A-Za-z0-9_²]*)\\s*(=|<|>)\\s*(-?[0-9]*\\.?["
                       "0-9]+(?:[eE]-?[0-9]+)?)"));
    std::string text =
        "## Interpretation\n\nOnly the numbers in the pasted "
        "results are discussed.\n\n";
    int found = 0;
    auto matches = pair.globalMatch(fromStd(pasted));
    while (matches.hasNext()) {
        const auto match = matches.next();
        ++found;
        const QString name = match.captured(1);
        const QString relation = match.captured(2);
        const double value = match.captured(3).toDouble();
        // Repeats the number as it was typed rather than the parsed double, so no digits are added
        // or rounded away.
        text += "- " + toStd(name + u' ' + relation + u' ' + match.captured(3));
        // Compares the whole name without regard to case, so "P" gets the remark while a name such
        // as "power" does not. "p < 0.05" counts as below the level although its number equals it;
        // "p = 0.05" does not.
        if (name.compare(u"p", Qt::CaseInsensitive) == 0) {
            text += value < 0.05 || (relation == u"<" && value <= 0.05) ? ": below the usual 0.05 level."
                                                                        : ": not below the usual 0.05 level.";
        }
        text += "\n";
    }
    if (found == 0) text += "No statistic with a value was found in the pasted text.\n";
    Json content;
    content["status"] = "ok";
    content["warnings"] =
        Json::array({"The interpretation discusses only the "
                     "values present in the pasted text."});
    return AppAnswer{.text = text, .content = std::move(content)};
}

}  // namespace

// Connects each tool id to its function; it has to run on a dispatch before these ids can be
// served through it. The interpreter alone passes a compute kind, and the others take the default
// of add.
void addStatisticsBehaviours(AppDispatch& dispatch) {
    dispatch.add("qx_dataset_inspector", inspectDataset);
    dispatch.add("qx_descriptive_statistics", describeData);
    dispatch.add("qx_statistical_test_advisor", adviseTest);
    dispatch.add("qx_hypothesis_testing", testHypothesis);
    dispatch.add("qx_regression_analysis", regress);
    dispatch.add("qx_anova_assistant", anova);
    dispatch.add("qx_scientific_visualiser", visualise);
    dispatch.add("qx_outlier_detector", findOutliers);
    dispatch.add("qx_analysis_script_generator", writeScript);
    dispatch.add("qx_results_interpreter", interpretResults, AppCompute::generative);
}

}  // namespace quillon::backend
