#include <dlfcn.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <mutex>
#include <utility>

#include "reports/spreadsheet/libreoffice_app.h"
#include "reports/spreadsheet/xlsx_writer.h"

namespace {

bool IsOfficeProgramDir(const QString& dir) {
    return !dir.isEmpty() &&
           ::access(QFile::encodeName(dir + QStringLiteral("/soffice.bin")).constData(), X_OK) == 0;
}

// The UNO runtime of the office found, loaded for everyone before the module,
// so the module binds to that office's libraries wherever it is installed.
const char* const kUnoRuntime[] = {"libuno_sal.so.3", "libuno_salhelpergcc3.so.3",
                                   "libuno_cppu.so.3", "libuno_cppuhelpergcc3.so.3"};

struct LoadedModule {
    QString programDir;
    OfficeModuleCreateFunction create = nullptr;
    QString error;  // why it could not be loaded, for the message's detail
};

// Loads the runtime and the module once per process; an office found in
// another folder later still uses the runtime loaded first.
const LoadedModule& LoadModule(const QString& programDir) {
    static std::mutex mutex;
    static LoadedModule loaded;
    static bool tried = false;
    std::lock_guard lock(mutex);
    if (tried) {
        return loaded;
    }
    tried = true;
    loaded.programDir = programDir;
    for (const char* name : kUnoRuntime) {
        const QByteArray path = QFile::encodeName(programDir + u'/' + QLatin1String(name));
        if (::dlopen(path.constData(), RTLD_NOW | RTLD_GLOBAL) == nullptr) {
            loaded.error = QString::fromLocal8Bit(::dlerror());
            return loaded;
        }
    }
    for (const QString& candidate : OfficeModuleCandidates()) {
        if (!QFileInfo::exists(candidate)) {
            continue;
        }
        void* handle = ::dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            loaded.error = QString::fromLocal8Bit(::dlerror());
            continue;
        }
        const auto abi =
            reinterpret_cast<OfficeModuleAbiFunction>(::dlsym(handle, "torivo_office_module_abi"));
        const auto create = reinterpret_cast<OfficeModuleCreateFunction>(
            ::dlsym(handle, "torivo_office_create_app"));
        if (abi == nullptr || create == nullptr || abi() != kOfficeModuleAbi) {
            loaded.error = candidate + QStringLiteral(" は別の版のものです。");
            ::dlclose(handle);
            continue;
        }
        loaded.create = create;
        loaded.error.clear();
        return loaded;
    }
    if (loaded.error.isEmpty()) {
        loaded.error = QStringLiteral("torivo-libreoffice.so が見つかりません。");
    }
    return loaded;
}

QString ProgramDirFor(const LibreOfficeOptions& options) {
    return IsOfficeProgramDir(options.programDir)
               ? options.programDir
               : FindOfficeProgramDir(options.configuredProgramDir);
}

// A folder the user named for the office (the setting first, then the
// environment) that holds none: said as a wrong setting, not as a missing
// office, and not passed over for another office either.
QString NamedFolderProblem(const LibreOfficeOptions& options) {
    if (!options.programDir.isEmpty()) {
        return {};
    }
    const std::pair<QString, QString> named[] = {
        {options.configuredProgramDir,
         QStringLiteral("設定ファイルの [Office] の Program= に指定されたフォルダ")},
        {qEnvironmentVariable("TORIVO_OFFICE_PROGRAM"),
         QStringLiteral("環境変数 TORIVO_OFFICE_PROGRAM に指定されたフォルダ")},
    };
    for (const auto& [folder, what] : named) {
        if (folder.isEmpty()) {
            continue;
        }
        if (IsOfficeProgramDir(folder)) {
            return {};
        }
        return what + QStringLiteral("「") + folder +
               QStringLiteral(
                   "」にはLibreOffice（soffice.bin）がありません。"
                   "設定を直すか、取り除いてください。");
    }
    return {};
}

}  // namespace

QString FindOfficeProgramDir(const QString& configured) {
    QStringList candidates{configured, qEnvironmentVariable("TORIVO_OFFICE_PROGRAM")};
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (!onPath.isEmpty()) {
        candidates.append(QFileInfo(QFileInfo(onPath).canonicalFilePath()).absolutePath());
    }
    candidates.append(QStringLiteral("/usr/lib/libreoffice/program"));
    QStringList opt = QDir(QStringLiteral("/opt"))
                          .entryList({QStringLiteral("libreoffice*")}, QDir::Dirs, QDir::Name);
    std::reverse(opt.begin(), opt.end());
    for (const QString& folder : opt) {
        candidates.append(QStringLiteral("/opt/") + folder + QStringLiteral("/program"));
    }
    for (const QString& dir : candidates) {
        if (IsOfficeProgramDir(dir)) {
            return QDir::cleanPath(dir);
        }
    }
    return {};
}

QStringList OfficeModuleCandidates() {
    static const QString kFile = QStringLiteral("/torivo-libreoffice.so");
    QStringList candidates;
    const QString programDir = QCoreApplication::applicationDirPath();
    if (!programDir.isEmpty()) {
        candidates.append(QDir::cleanPath(programDir + QStringLiteral("/../") +
                                          QStringLiteral(TORIVO_MODULE_SUBDIR) + kFile));
#ifdef TORIVO_BUILD_TREE
        // A program of the build tree takes the module built beside it.
        if (programDir.startsWith(QStringLiteral(TORIVO_BUILD_TREE "/"))) {
            candidates.append(QStringLiteral(TORIVO_MODULE_BUILD_DIR) + kFile);
        }
#endif
    }
    return candidates;
}

QString OfficeMissingMessage() {
    return QStringLiteral(
        "LibreOffice Calcがインストールされていないため、表計算ファイルを出力できません。\r\n"
        "インストールするには、端末で「sudo apt install libreoffice-calc」を実行してください。");
}

namespace {

// The office's backend for `options`; throws SpreadsheetError when there is none.
std::unique_ptr<FlatDocumentOffice> CreateOffice(const LibreOfficeOptions& options) {
    const QString wrongSetting = NamedFolderProblem(options);
    if (!wrongSetting.isEmpty()) {
        throw SpreadsheetError(wrongSetting);
    }
    const QString programDir = ProgramDirFor(options);
    if (programDir.isEmpty()) {
        throw SpreadsheetError(OfficeMissingMessage());
    }
    const LoadedModule& module = LoadModule(programDir);
    if (module.create == nullptr) {
        throw SpreadsheetError(OfficeMissingMessage() + QStringLiteral("\r\n（") + module.error +
                               QStringLiteral("）"));
    }
    LibreOfficeOptions resolved = options;
    resolved.programDir = module.programDir;
    return std::unique_ptr<FlatDocumentOffice>(module.create(&resolved));
}

// The office made the first time a call needs it, and never otherwise.
class OfficeOnDemand final : public FlatDocumentOffice {
  public:
    explicit OfficeOnDemand(LibreOfficeOptions options) : options_(std::move(options)) {}
    ~OfficeOnDemand() override { quit(); }

    QByteArray exportTemplate(const QString& path) override {
        return office().exportTemplate(path);
    }
    void save(const QByteArray& document, int activeSheet, const QString& path,
              const QString& temporary) override {
        office().save(document, activeSheet, path, temporary);
    }
    void print(const QByteArray& document, int activeSheet) override {
        office().print(document, activeSheet);
    }
    void setPrintTarget(const SpreadsheetPrintTarget& target) override {
        target_ = target;
        if (office_) {
            office_->setPrintTarget(target);
        }
    }
    void quit() override {
        if (office_) {
            office_->quit();
        }
    }
    // Without an office there is no identity, and no template of its making.
    QString identity() const override {
        try {
            return const_cast<OfficeOnDemand*>(this)->office().identity();
        } catch (const SpreadsheetError&) {
            return {};
        }
    }

  private:
    FlatDocumentOffice& office() {
        if (!office_) {
            office_ = CreateOffice(options_);
            office_->setPrintTarget(target_);
        }
        return *office_;
    }

    LibreOfficeOptions options_;
    SpreadsheetPrintTarget target_;
    std::unique_ptr<FlatDocumentOffice> office_;
};

}  // namespace

std::unique_ptr<SpreadsheetApp> CreateLibreOfficeApp(const LibreOfficeOptions& options) {
    return std::make_unique<FlatSpreadsheetApp>(CreateOffice(options));
}

std::unique_ptr<SpreadsheetApp> CreateSpreadsheetAppFor(const QString& savePath,
                                                        const LibreOfficeOptions& options) {
    if (!IsXlsxPath(savePath)) {
        return CreateLibreOfficeApp(options);
    }
    return std::make_unique<FlatSpreadsheetApp>(std::make_unique<OfficeOnDemand>(options));
}
