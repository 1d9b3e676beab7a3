// The only file that speaks UNO: everything LibreOffice-specific stays here,
// behind the spreadsheet interface.

#include "reports/spreadsheet/libreoffice_app.h"

#include <sys/statvfs.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/view/XPrintable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>
#include <rtl/ustring.hxx>

#include "reports/spreadsheet/flat_workbook.h"
#include "reports/spreadsheet/libreoffice/office_process.h"

namespace css = com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

using namespace std::chrono_literals;

rtl::OUString ToOUString(const QString& text) {
    return rtl::OUString(reinterpret_cast<const sal_Unicode*>(text.utf16()),
                         sal_Int32(text.size()));
}

QString ToQString(const rtl::OUString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getStr()), text.getLength());
}

rtl::OUString FileUrl(const QString& path) {
    const QByteArray url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
    return rtl::OUString(url.constData(), url.size(), RTL_TEXTENCODING_UTF8);
}

css::beans::PropertyValue Property(const char* name, const Any& value) {
    css::beans::PropertyValue p;
    p.Name = rtl::OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

Sequence<css::beans::PropertyValue> Properties(
    std::initializer_list<css::beans::PropertyValue> list) {
    Sequence<css::beans::PropertyValue> seq(sal_Int32(list.size()));
    sal_Int32 i = 0;
    for (const auto& p : list) {
        seq.getArray()[i++] = p;
    }
    return seq;
}

// The process-wide local UNO context that the bridges to our offices hang on.
Reference<css::uno::XComponentContext> LocalContext(const QString& programDir) {
    static std::once_flag once;
    static Reference<css::uno::XComponentContext> context;
    std::call_once(once, [&] {
        rtl::Bootstrap::set(rtl::OUString("URE_BOOTSTRAP"),
                            ToOUString(QStringLiteral("vnd.sun.star.pathname:") + programDir +
                                       QStringLiteral("/fundamentalrc")));
        context = cppu::defaultBootstrap_InitialComponentContext();
    });
    return context;
}

QString UniquePipeName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("torivo-%1-%2-%3")
        .arg(getpid())
        .arg(++counter)
        .arg(std::chrono::steady_clock::now().time_since_epoch().count());
}

// One running office and its connection, shared by the application, the
// workbook and the sheet handles.
struct Session {
    LibreOfficeOptions options;
    std::unique_ptr<OfficeProcess> process;
    std::unique_ptr<OfficeWatchdog> watchdog;
    Reference<css::frame::XDesktop2> desktop;
    QString pipeName;
    SpreadsheetPrintTarget printTarget;
    bool dead = false;
    bool ended = false;  // ended on purpose by quit()

    QString deathMessage() const {
        if (ended) {
            return QStringLiteral("LibreOfficeはすでに終了しています。");
        }
        if (watchdog && watchdog->fired()) {
            return QStringLiteral("LibreOfficeが%1秒以上応答しなかったため終了させました。")
                .arg(options.callSeconds);
        }
        return QStringLiteral("LibreOfficeが処理の途中で終了しました。");
    }

    // Runs one exchange with the office under the watchdog and turns every
    // UNO failure into a SpreadsheetError naming it.
    template <typename F>
    auto call(const QString& what, F&& f) -> decltype(f()) {
        if (dead) {
            throw SpreadsheetError(deathMessage());
        }
        struct Arm {
            OfficeWatchdog* dog;
            ~Arm() {
                if (dog) {
                    dog->disarm();
                }
            }
        } arm{watchdog.get()};
        if (watchdog) {
            watchdog->arm(std::chrono::seconds(options.callSeconds));
        }
        try {
            return f();
        } catch (const css::lang::DisposedException&) {
            dead = true;
            throw SpreadsheetError(deathMessage());
        } catch (const css::uno::Exception& e) {
            if (process && process->pollExit() >= 0) {
                dead = true;
                throw SpreadsheetError(deathMessage());
            }
            throw SpreadsheetError(what + QStringLiteral("（LibreOffice: ") + ToQString(e.Message) +
                                   QStringLiteral("）"));
        }
    }

    void start() {
        spawn();
        connect();
    }

    // Starts the office's process without waiting for it (connect() waits).
    void spawn() {
        pipeName = UniquePipeName();
        process = std::make_unique<OfficeProcess>(options.programDir, pipeName);
        QString error;
        if (!process->start(&error)) {
            process.reset();
            throw SpreadsheetError(error);
        }
        watchdog = std::make_unique<OfficeWatchdog>(*process);
    }

    bool connected() const { return desktop.is(); }

    // Connects to the process spawn() started, once it listens; the time to
    // start counts from here, however long ago it was spawned.
    void connect() {
        QString error;
        watchdog->arm(std::chrono::seconds(options.startSeconds));
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(options.startSeconds);
        const QString pipe = QStringLiteral("uno:pipe,name=") + pipeName +
                             QStringLiteral(";urp;StarOffice.ComponentContext");
        Reference<css::uno::XComponentContext> remote;
        try {
            const Reference<css::bridge::XUnoUrlResolver> resolver =
                css::bridge::UnoUrlResolver::create(LocalContext(options.programDir));
            int restarts = 0;
            while (!remote.is()) {
                try {
                    remote.set(resolver->resolve(ToOUString(pipe)), UNO_QUERY_THROW);
                    break;
                } catch (const css::connection::NoConnectException&) {
                }
                const int code = process->pollExit();
                if (code == 81 && restarts < 3) {
                    // A fresh profile makes the first start ask for a restart.
                    ++restarts;
                    process->keepProfileForNextStarts();
                    if (!process->start(&error)) {
                        throw SpreadsheetError(error);
                    }
                } else if (code >= 0 && process->startedFromKeptProfile()) {
                    // A kept profile the office cannot use (damaged, or from
                    // another of its versions): forgotten, and a fresh one made.
                    process->discardKeptProfile();
                    if (!process->start(&error)) {
                        throw SpreadsheetError(error);
                    }
                } else if (code >= 0) {
                    throw SpreadsheetError(
                        QStringLiteral("LibreOfficeが起動直後に終了しました（終了コード %1）。")
                            .arg(code));
                }
                if (std::chrono::steady_clock::now() > deadline || watchdog->fired()) {
                    if (process->startedFromKeptProfile()) {
                        process->discardKeptProfile();  // the next output starts afresh
                    }
                    throw SpreadsheetError(
                        QStringLiteral("LibreOfficeが%1秒以内に起動しませんでした。")
                            .arg(options.startSeconds));
                }
                std::this_thread::sleep_for(50ms);
            }
            desktop = css::frame::Desktop::create(remote);
        } catch (const SpreadsheetError&) {
            end();
            throw;
        } catch (const css::uno::Exception& e) {
            end();
            throw SpreadsheetError(QStringLiteral("LibreOfficeに接続できませんでした（") +
                                   ToQString(e.Message) + QStringLiteral("）。"));
        }
        watchdog->disarm();
        if (options.onStarted) {
            options.onStarted(process->pid());
        }
    }

    // Ends the office whatever state it is in; never throws.
    void end() noexcept {
        if (desktop.is() && !dead) {
            try {
                if (watchdog) {
                    watchdog->arm(5s);
                }
                desktop->terminate();
            } catch (...) {
                // Disposed while terminating is the normal end of the bridge.
            }
        }
        desktop.clear();
        if (process) {
            process->stop(dead ? 0ms : 3000ms);
        }
        watchdog.reset();
        process.reset();
        if (!dead) {
            ended = true;
        }
        dead = true;
    }
};

// A document of the office, closed when this ends.
class OfficeDocument {
  public:
    OfficeDocument(std::shared_ptr<Session> session, Reference<css::lang::XComponent> document)
        : session_(std::move(session)), document_(std::move(document)) {}
    OfficeDocument(const OfficeDocument&) = delete;
    OfficeDocument& operator=(const OfficeDocument&) = delete;
    ~OfficeDocument() { close(); }

    const Reference<css::lang::XComponent>& get() const { return document_; }
    // Hands the document on without closing it.
    Reference<css::lang::XComponent> release() {
        Reference<css::lang::XComponent> kept = document_;
        document_.clear();
        return kept;
    }

    void close() noexcept {
        if (document_.is() && !session_->dead) {
            try {
                Reference<css::util::XCloseable> closeable(document_, UNO_QUERY);
                if (closeable.is()) {
                    session_->call(QString(), [&] { closeable->close(true); });
                }
            } catch (...) {
            }
        }
        document_.clear();
    }

  private:
    std::shared_ptr<Session> session_;
    Reference<css::lang::XComponent> document_;
};

const rtl::OUString kFlatFilter("OpenDocument Spreadsheet Flat XML");

Sequence<css::beans::PropertyValue> LoadProperties(const rtl::OUString& filter, bool asTemplate) {
    return Properties(
        {Property("Hidden", Any(true)), Property("AsTemplate", Any(asTemplate)),
         // Named, so a damaged file fails instead of opening as text.
         Property("FilterName", Any(filter)),
         Property("MacroExecutionMode",
                  Any(sal_Int16(css::document::MacroExecMode::NEVER_EXECUTE))),
         Property("UpdateDocMode", Any(sal_Int16(css::document::UpdateDocMode::NO_UPDATE)))});
}

// Whether the disk of `folder` has (next to) no room left: less than a
// megabyte for this user.
bool NearlyFull(const QString& folder) {
    struct statvfs disk {};
    return ::statvfs(QFile::encodeName(folder).constData(), &disk) == 0 &&
           double(disk.f_bavail) * double(disk.f_frsize) < 1024.0 * 1024.0;
}

// The format a file name asks for; the template's own format for anything else.
rtl::OUString FilterFor(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QStringLiteral("xlsx")) {
        return rtl::OUString("Calc MS Excel 2007 XML");
    }
    if (suffix == QStringLiteral("ods")) {
        return rtl::OUString("calc8");
    }
    return rtl::OUString("MS Excel 97");
}

// The office as the workbooks need it: templates written out as flat text,
// finished flat documents opened once, saved or printed, and closed.
class LoOffice final : public FlatDocumentOffice {
  public:
    explicit LoOffice(const LibreOfficeOptions& options) : session_(std::make_shared<Session>()) {
        session_->options = options;
    }
    ~LoOffice() override { quit(); }

    void setPrintTarget(const SpreadsheetPrintTarget& target) override {
        session_->printTarget = target;
    }
    void quit() override { session_->end(); }

    QString identity() const override { return OfficeIdentity(session_->options.programDir); }

    // The office takes a second to start: it does so while the sheets are
    // filled, and is connected to when first wanted.
    void prepare() override {
        if (!session_->process && !session_->dead) {
            try {
                session_->spawn();
            } catch (const SpreadsheetError&) {
                // Said again, and then reported, when the office is wanted.
            }
        }
    }

    QByteArray exportTemplate(const QString& path) override {
        ensureStarted();
        const QString damaged = TemplateDamagedMessage(path);
        OfficeDocument document(session_, session_->call(damaged, [&] {
            Reference<css::frame::XComponentLoader> loader(session_->desktop, UNO_QUERY_THROW);
            return loader->loadComponentFromURL(FileUrl(path), rtl::OUString("_blank"), 0,
                                                LoadProperties(rtl::OUString("MS Excel 97"), true));
        }));
        if (!Reference<css::sheet::XSpreadsheetDocument>(document.get(), UNO_QUERY).is()) {
            throw SpreadsheetError(damaged);
        }
        QTemporaryDir folder(OfficeTemporaryFolderPattern());
        if (!folder.isValid()) {
            throw SpreadsheetError(QStringLiteral("作業用のフォルダを作れませんでした（") +
                                   QDir::tempPath() + QStringLiteral("）。"));
        }
        const QString flatPath = folder.filePath(QStringLiteral("template.fods"));
        session_->call(damaged, [&] {
            Reference<css::frame::XStorable>(document.get(), UNO_QUERY_THROW)
                ->storeToURL(FileUrl(flatPath),
                             Properties({Property("FilterName", Any(kFlatFilter)),
                                         Property("Overwrite", Any(true))}));
        });
        document.close();
        QFile flat(flatPath);
        if (!flat.open(QIODevice::ReadOnly)) {
            throw SpreadsheetError(damaged);
        }
        return flat.readAll();
    }

    void save(const QByteArray& document, int activeSheet, const QString& path,
              const QString& temporary) override {
        const QString what = QStringLiteral("ファイル「") + QFileInfo(path).absoluteFilePath() +
                             QStringLiteral("」に保存できませんでした。");
        OfficeDocument opened(session_, open(document, activeSheet, what));
        try {
            session_->call(what, [&] {
                Reference<css::frame::XStorable>(opened.get(), UNO_QUERY_THROW)
                    ->storeToURL(FileUrl(temporary),
                                 Properties({Property("FilterName", Any(FilterFor(path))),
                                             Property("Overwrite", Any(true))}));
            });
        } catch (const SpreadsheetError&) {
            // The office names a full disk only by its own error numbers.
            if (NearlyFull(QFileInfo(temporary).absolutePath())) {
                throw SpreadsheetError(DiskFullMessage(QFileInfo(path).absoluteFilePath()) +
                                       QStringLiteral("\r\n（作業用のフォルダ「") +
                                       QFileInfo(temporary).absolutePath() +
                                       QStringLiteral("」のディスクがいっぱいです。）"));
            }
            throw;
        }
    }

    void print(const QByteArray& document, int activeSheet) override {
        const SpreadsheetPrintTarget& target = session_->printTarget;
        const QString what = target.pdfPath.isEmpty()
                                 ? QStringLiteral("印刷できませんでした。")
                                 : QStringLiteral("PDFファイル「") + target.pdfPath +
                                       QStringLiteral("」に印刷できませんでした。");
        // The office names the print job after the document's file.
        OfficeDocument opened(session_,
                              open(document, activeSheet, what, JobFileName(target.jobName)));
        session_->call(what, [&] {
            Reference<css::view::XPrintable> printable(opened.get(), UNO_QUERY_THROW);
            if (!target.printerName.isEmpty()) {
                printable->setPrinter(
                    Properties({Property("Name", Any(ToOUString(target.printerName)))}));
            }
            // All shown sheets in one job (the office's profile says all sheets).
            if (target.pdfPath.isEmpty()) {
                printable->print(Properties({Property("Wait", Any(true))}));
            } else {
                printable->print(Properties({Property("Wait", Any(true)),
                                             Property("FileName", Any(FileUrl(target.pdfPath)))}));
            }
        });
    }

  private:
    // A file name that says `jobName` (an account's name may hold anything).
    static QString JobFileName(const QString& jobName) {
        QString name;
        for (const QChar c : jobName.left(80)) {
            name += (c == u'/' || c.category() == QChar::Other_Control) ? u'_' : c;
        }
        return name.isEmpty() || name.startsWith(u'.') ? QStringLiteral("workbook.fods") : name;
    }

    Reference<css::lang::XComponent> open(
        const QByteArray& document, int activeSheet, const QString& what,
        const QString& fileName = QStringLiteral("workbook.fods")) {
        ensureStarted();
        // A folder only we can read: the document holds the book's figures.
        QTemporaryDir folder(OfficeTemporaryFolderPattern());
        QFile file(folder.filePath(fileName));
        if (!folder.isValid() || !file.open(QIODevice::WriteOnly) ||
            file.write(document) != document.size() || !file.flush()) {
            throw SpreadsheetError(what +
                                   QStringLiteral("\r\n作業用のファイルを書けませんでした（") +
                                   QDir::tempPath() + QStringLiteral("）。"));
        }
        file.close();
        OfficeDocument opened(session_, session_->call(what, [&] {
            Reference<css::frame::XComponentLoader> loader(session_->desktop, UNO_QUERY_THROW);
            return loader->loadComponentFromURL(FileUrl(file.fileName()), rtl::OUString("_blank"),
                                                0, LoadProperties(kFlatFilter, false));
        }));
        if (!opened.get().is()) {
            throw SpreadsheetError(what);
        }
        session_->call(what, [&] {
            // The sheet a saved workbook opens at.
            Reference<css::container::XIndexAccess> sheets(
                Reference<css::sheet::XSpreadsheetDocument>(opened.get(), UNO_QUERY_THROW)
                    ->getSheets(),
                UNO_QUERY_THROW);
            Reference<css::frame::XModel> model(opened.get(), UNO_QUERY_THROW);
            Reference<css::sheet::XSpreadsheetView> view(model->getCurrentController(), UNO_QUERY);
            if (view.is() && activeSheet >= 1 && activeSheet <= sheets->getCount()) {
                view->setActiveSheet(Reference<css::sheet::XSpreadsheet>(
                    sheets->getByIndex(activeSheet - 1), UNO_QUERY_THROW));
            }
        });
        return opened.release();
    }

    void ensureStarted() {
        if (!session_->process) {
            session_->start();
        } else if (!session_->connected() && !session_->dead) {
            session_->connect();
        }
    }

    std::shared_ptr<Session> session_;
};

}  // namespace

// The module's entry points, the only symbols it exports.
extern "C" __attribute__((visibility("default"))) int torivo_office_module_abi() {
    return kOfficeModuleAbi;
}

extern "C" __attribute__((visibility("default"))) FlatDocumentOffice* torivo_office_create_app(
    const LibreOfficeOptions* options) {
    return new LoOffice(*options);
}
