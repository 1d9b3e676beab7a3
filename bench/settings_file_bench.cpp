// Reading and writing a settings file full of odd lines (headers without "]",
// lines without "="): the work grows with the file's size, not its square.
// Doubling the lines should roughly double the time.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "book/settings_file.h"

namespace {

// `lines` header lines without their "]", then [Option] with `lines` lines
// without "=" before its one key.
QByteArray OddLines(int lines) {
    QByteArray file;
    for (int i = 0; i < lines; ++i) {
        file += "[\n";
    }
    file += "[Option]\n";
    for (int i = 0; i < lines; ++i) {
        file += "x\n";
    }
    file += "0=1\n";
    return file;
}

void BM_ReadAndWriteOddLines(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("iniFile.ini"));
    const QByteArray bytes = OddLines(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size()) {
            state.SkipWithError("cannot write the settings file");
            return;
        }
        file.close();
        state.ResumeTiming();
        benchmark::DoNotOptimize(ReadSetting(path, QStringLiteral("Option"), QStringLiteral("0")));
        benchmark::DoNotOptimize(WriteSettings(
            path, {{QStringLiteral("Option"), QStringLiteral("0"), QStringLiteral("0")}}));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadAndWriteOddLines)
    ->RangeMultiplier(2)
    ->Range(62500, 500000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
