// torivo-generate --seed S --entries N --accounts A [--amounts realistic|round] OUT.trvo
// Writes a plausible book, the same for the same arguments.
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "book/book_file.h"
#include "book_generator.h"

// Arguments are read left to right, so a repeated option takes its last value and options left out
// keep the defaults of BookGeneratorOptions. The exit code is 2 for bad arguments, 1 when the book
// cannot be written and 0 on success.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    BookGeneratorOptions options;
    QString out;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        bool ok = true;
        // An option given last, without a value, fails the i + 1 test here and, as it begins with
        // '-', falls to the usage error below.
        if ((a == u"--seed" || a == u"--entries" || a == u"--accounts") && i + 1 < args.size()) {
            const QString& v = args[++i];
            if (a == u"--seed") {
                options.seed = v.toULongLong(&ok);
            } else if (a == u"--entries") {
                options.entries = v.toLongLong(&ok);
                ok = ok && options.entries >= 0;
            } else {
                options.accounts = v.toInt(&ok);
                // streaming_floor reads accounts from record 10 of a 1000-record head, so 990 of
                // them fill records 10 to 999.
                ok = ok && options.accounts >= 2 && options.accounts <= 990;
            }
        } else if (a == u"--amounts" && i + 1 < args.size()) {
            const QString& v = args[++i];
            ok = v == u"realistic" || v == u"round";
            // A word that is neither sets Realistic here, but ok is already false and the run ends
            // before it is used.
            options.amounts = v == u"round" ? AmountStyle::Round : AmountStyle::Realistic;
        } else if (!a.startsWith(u'-') && out.isEmpty()) {  // "-h" is no file name
            out = a;
        } else {
            ok = false;
        }
        if (!ok) {
            err << "usage: torivo-generate [--seed S] [--entries N] [--accounts 2..990] "
                   "[--amounts realistic|round] OUT.trvo\n";
            return 2;
        }
    }
    if (out.isEmpty()) {
        err << "usage: torivo-generate [--seed S] [--entries N] [--accounts 2..990] "
               "[--amounts realistic|round] OUT.trvo\n";
        return 2;
    }
    const BookWriteResult r = WriteBookFile(GenerateBook(options), out);
    if (r.status != BookWriteStatus::Ok) {
        err << "torivo-generate: " << out << ": " << r.detail << '\n';
        return 1;
    }
    return 0;
}
