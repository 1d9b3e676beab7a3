// Load and save of generated books, against reading the same file's bytes.
// Targets: a load takes at most 15x the time of reading the bytes, and the
// loaded book takes at most 1.5x the file's size in memory ("book_bytes /
// file_bytes" below, from the allocator's own accounting).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>
#include <vector>

#include "book/book_file.h"
#include "book_generator.h"

namespace {

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

// Generated once per size and kept for the whole run.
const QString& BookPath(qint64 entries) {
    static std::map<qint64, QString> paths;
    auto it = paths.find(entries);
    if (it == paths.end()) {
        BookGeneratorOptions options;
        options.seed = 7;
        options.entries = entries;
        options.accounts = 60;
        const QString path = Folder().filePath(QStringLiteral("book-%1.trvo").arg(entries));
        if (WriteBookFile(GenerateBook(options), path).status != BookWriteStatus::Ok) {
            qFatal("cannot write the benchmark book");
        }
        it = paths.emplace(entries, path).first;
    }
    return it->second;
}

std::size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The floor: the file's bytes from the page cache into a buffer already in
// memory (a fresh buffer would add the first touch of every page to it).
void ReadBytes(benchmark::State& state) {
    const QString& path = BookPath(state.range(0));
    const qint64 size = QFileInfo(path).size();
    std::vector<char> buffer(static_cast<size_t>(size));
    for (auto _ : state) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ||
            f.read(buffer.data(), size) != size) {
            state.SkipWithError("cannot read");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void Load(benchmark::State& state) {
    const QString& path = BookPath(state.range(0));
    const qint64 fileBytes = QFile(path).size();
    double bookBytes = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        BookReadResult r = ReadBookFile(path);
        bookBytes = double(HeapInUse() - before);
        if (r.status != BookReadStatus::Ok) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(r.book.journal.rows().data());
        state.PauseTiming();  // freeing the book is not part of a load
        r = BookReadResult{};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * fileBytes);
    state.counters["file_bytes"] = double(fileBytes);
    state.counters["book_bytes"] = bookBytes;
    state.counters["book/file"] = bookBytes / double(fileBytes);
}

void Save(benchmark::State& state) {
    const QString& path = BookPath(state.range(0));
    const BookReadResult loaded = ReadBookFile(path);
    const QString out = Folder().filePath(QStringLiteral("saved.trvo"));
    QFile::remove(out);
    for (auto _ : state) {
        if (WriteBookFile(loaded.book, out).status != BookWriteStatus::Ok) {
            state.SkipWithError("save failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

// The save of the program: a copy of the old file into the backup folder first.
void SaveKeepingBackups(benchmark::State& state) {
    const QString& path = BookPath(state.range(0));
    const BookReadResult loaded = ReadBookFile(path);
    const QString out = Folder().filePath(QStringLiteral("saved-with-backups.trvo"));
    BookSaveOptions options;
    options.keepBackups = 10;
    options.backupFolder = Folder().filePath(QStringLiteral("backups"));
    WriteBookFile(loaded.book, out);
    for (auto _ : state) {
        if (WriteBookFile(loaded.book, out, options).status != BookWriteStatus::Ok) {
            state.SkipWithError("save failed");
            break;
        }
    }
    QDir(options.backupFolder).removeRecursively();
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

// A book with a second hard link is written over itself, after its copy.
void SaveInPlace(benchmark::State& state) {
    const QString& path = BookPath(state.range(0));
    const BookReadResult loaded = ReadBookFile(path);
    const QString out = Folder().filePath(QStringLiteral("saved-in-place.trvo"));
    const QString link = Folder().filePath(QStringLiteral("saved-in-place-link.trvo"));
    QFile::remove(out);
    QFile::remove(link);
    WriteBookFile(loaded.book, out);
    ::link(QFile::encodeName(out).constData(), QFile::encodeName(link).constData());
    BookSaveOptions options;
    options.backupFolder = Folder().filePath(QStringLiteral("backups"));
    for (auto _ : state) {
        const BookWriteResult r = WriteBookFile(loaded.book, out, options);
        if (r.status != BookWriteStatus::Ok || !r.inPlace) {
            state.SkipWithError("save failed or renamed");
            break;
        }
    }
    QDir(options.backupFolder).removeRecursively();
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(ReadBytes)->Apply(Sizes);
BENCHMARK(Load)->Apply(Sizes);
BENCHMARK(Save)->Apply(Sizes);
BENCHMARK(SaveKeepingBackups)->Apply(Sizes);
BENCHMARK(SaveInPlace)->Apply(Sizes);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
