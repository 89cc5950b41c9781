/*
 * Builds the benchmark text by appending numbered copies of one fixed section until the requested
 * UTF-8 size is reached. Only the number differs between sections, so the same minimum gives the
 * same text.
 */
#include "benchmarks/formatted_markup/benchmark_markup_text.h"

namespace quillon::bench {

namespace {

// QString::arg replaces every %1 at once, so section(7) carries 7 in its heading, cohort, link,
// participant count and wave. A percent sign followed by a digit added to the template would be
// taken as a marker too. The Drop-out row has one cell fewer than its header, so parsers also meet
// a short table row.
QString section(int n) {
    return QStringLiteral(
               "## Section %1: findings\n"
               "The study of cohort %1 reports **significant** effects on *recall* and `p < 0.05` in two of\n"
               "three trials; see [the protocol](https://example.test/p/%1) for the method and the\n"
               "sampling frame used in each arm.\n"
               "\n"
               "Key finding: effect sizes were moderate and stable across sites.\n"
               "\n"
               "- Participants: %1 adults, recruited in two waves\n"
               "- Outcome: **delayed recall** after 24 hours\n"
               "- Limitation: self-reported sleep, no actigraphy\n"
               "\n"
               "1. Pre-register the analysis plan\n"
               "2) Power the replication for d = 0.3\n"
               "\n"
               "| Measure | Group A | Group B | Difference |\n"
               "|---|:-:|:-:|---:|\n"
               "| Recall | 0.61 | 0.54 | 0.07 |\n"
               "| Latency (ms) | 812 | 845 | -33 |\n"
               "| Drop-out | 4 | 6 |\n"
               "\n"
               "```python\n"
               "def effect(a, b):\n"
               "    return (mean(a) - mean(b)) / pooled_sd(a, b)\n"
               "```\n"
               "\n"
               "> Replication matters more than novelty; a single trial is a hint,\n"
               "> not a finding.\n"
               "\n"
               "**Next steps:**\n"
               "Contact the site leads and confirm the schedule for wave %1 before the end of the month.\n"
               "\n")
        .arg(n);
}

}  // namespace

// The last section is never cut, so the result can exceed the minimum by less than one section; a
// minimum of zero or less gives an empty string.
QString markupText(qsizetype minimumUtf8Bytes) {
    QString text;
    qsizetype bytes = 0;
    for (int n = 1; bytes < minimumUtf8Bytes; ++n) {
        const QString s = section(n);
        // Counts UTF-8 bytes because QString::size() counts UTF-16 units; measuring just the new
        // section avoids converting the whole text again on each pass.
        bytes += s.toUtf8().size();
        text += s;
    }
    return text;
}

}  // namespace quillon::bench
