// The entry of the benchmark programs that need Qt's application object. main() owns it, so it
// goes before the program's static objects and Qt's own: a function-local static application
// is destroyed after Qt's statics, and its teardown then crashes the program after the results
// are printed (a widgets application in ~QInputDevice). Benchmarks reach it through
// QCoreApplication::instance().
//
// Built with QUILLON_BENCH_WIDGETS for programs that make widgets (QApplication on the offscreen
// platform unless QT_QPA_PLATFORM says otherwise), else a QCoreApplication.
#include <benchmark/benchmark.h>

#ifdef QUILLON_BENCH_WIDGETS
#include <QApplication>
#else
#include <QCoreApplication>
#endif

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
#ifdef QUILLON_BENCH_WIDGETS
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
#else
    QCoreApplication application(argc, argv);
#endif
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
