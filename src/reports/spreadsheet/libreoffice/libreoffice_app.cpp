// The only file that speaks UNO: everything LibreOffice-specific stays here,
// behind the spreadsheet interface.

#include "reports/spreadsheet/libreoffice_app.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/document/XActionLockable.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XSheetCellRangeContainer.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/BorderLine2.hpp>
#include <com/sun/star/table/BorderLineStyle.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/CellHoriJustify.hpp>
#include <com/sun/star/table/CellJustifyMethod.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/table/CellVertJustify2.hpp>
#include <com/sun/star/table/TableBorder2.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XMergeable.hpp>
#include <com/sun/star/view/XPrintable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>
#include <rtl/ustring.hxx>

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
        pipeName = UniquePipeName();
        process = std::make_unique<OfficeProcess>(options.programDir, pipeName);
        QString error;
        if (!process->start(&error)) {
            throw SpreadsheetError(error);
        }
        watchdog = std::make_unique<OfficeWatchdog>(*process);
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
                    if (!process->start(&error)) {
                        throw SpreadsheetError(error);
                    }
                } else if (code >= 0) {
                    throw SpreadsheetError(
                        QStringLiteral("LibreOfficeが起動直後に終了しました（終了コード %1）。")
                            .arg(code));
                }
                if (std::chrono::steady_clock::now() > deadline || watchdog->fired()) {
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

class LoWorksheet;

class LoWorkbook final : public Workbook, public std::enable_shared_from_this<LoWorkbook> {
  public:
    LoWorkbook(std::shared_ptr<Session> session, Reference<css::lang::XComponent> document)
        : session_(std::move(session)),
          document_(std::move(document)),
          spreadsheetDocument_(document_, UNO_QUERY_THROW),
          sheets_(spreadsheetDocument_->getSheets()),
          index_(sheets_, UNO_QUERY_THROW) {
        const Sequence<rtl::OUString> names = sheets_->getElementNames();
        for (sal_Int32 i = 0; i < names.getLength(); ++i) {
            names_.append(ToQString(names[i]));
        }
        lock();
    }

    // While the sheets are filled the office neither repaints nor refits row
    // heights after each call; it does so once, when unlocked to print or save.
    void lock() {
        if (!locked_) {
            Reference<css::document::XActionLockable>(document_, UNO_QUERY_THROW)->addActionLock();
            locked_ = true;
        }
    }
    void unlock() {
        if (locked_) {
            Reference<css::document::XActionLockable>(document_, UNO_QUERY_THROW)
                ->removeActionLock();
            locked_ = false;
        }
    }

    ~LoWorkbook() override { close(); }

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

    Session& session() { return *session_; }
    const std::shared_ptr<Session>& sessionPtr() { return session_; }
    Reference<css::sheet::XSpreadsheets> sheets() const { return sheets_; }
    Reference<css::lang::XComponent> document() const { return document_; }

    // The sheet names in order. Only this workbook changes them, so they are
    // kept here rather than asked for sheet by sheet.
    const QStringList& names() const { return names_; }
    void renamed(const QString& from, const QString& to) {
        const qsizetype i = names_.indexOf(from);
        if (i >= 0) {
            names_[i] = to;
        }
    }

    int sheetCount() const override { return int(names_.size()); }
    QStringList sheetNames() const override { return names_; }

    std::unique_ptr<Worksheet> sheet(int index) override;
    void copySheetAfter(const Worksheet& source, const Worksheet& after) override;
    void deleteSheet(const Worksheet& sheet) override;
    void addHyperlinkAtSelection(const QString& subAddress, const QString& textToDisplay) override;
    void printSheets(const std::vector<int>& indices) override;
    void saveAs(const QString& path) override;

    void wroteRow(int row) { lastWrittenRow_ = std::max(lastWrittenRow_, row); }

    // Formats are gathered and applied kind by kind over all sheets at once,
    // right before anything that needs them (a sheet copy of a formatted
    // sheet, print, save, delete): one call per kind of format instead of
    // several per sheet. `kind` names the properties and values; each kind is
    // applied in the order it was first used, and the writers format every
    // sheet alike, so each cell gets its formats in the order they were set.
    void deferFormat(const std::string& kind, const Sequence<rtl::OUString>& names,
                     const Sequence<Any>& values, const Reference<css::sheet::XSpreadsheet>& sheet,
                     const std::vector<CellRange>& ranges) {
        auto it = std::find_if(pending_.begin(), pending_.end(),
                               [&](const PendingFormat& p) { return p.kind == kind; });
        if (it == pending_.end()) {
            pending_.push_back({kind, names, values, {}});
            it = pending_.end() - 1;
        }
        for (const CellRange& r : ranges) {
            it->ranges.push_back({sheet, r});
        }
        formattedSheets_.insert(sheet.get());
    }
    bool hasPendingFormats(const Reference<css::sheet::XSpreadsheet>& sheet) const {
        return formattedSheets_.count(sheet.get()) > 0;
    }
    void applyFormats();

    void setActive(const Reference<css::sheet::XSpreadsheet>& sheet) {
        active_ = sheet;
        // Also the view's, so a saved workbook opens where the user would expect.
        Reference<css::frame::XModel> model(document_, UNO_QUERY);
        if (model.is()) {
            Reference<css::sheet::XSpreadsheetView> view(model->getCurrentController(), UNO_QUERY);
            if (view.is()) {
                view->setActiveSheet(sheet);
            }
        }
    }
    Reference<css::sheet::XSpreadsheet> active() const { return active_; }
    void setSelection(int row, int column) { selection_ = {row, column}; }

  private:
    std::shared_ptr<Session> session_;
    Reference<css::lang::XComponent> document_;
    Reference<css::sheet::XSpreadsheetDocument> spreadsheetDocument_;
    Reference<css::sheet::XSpreadsheets> sheets_;
    Reference<css::container::XIndexAccess> index_;
    Reference<css::sheet::XSpreadsheet> active_;
    std::pair<int, int> selection_{1, 1};
    QStringList names_;
    bool locked_ = false;
    int lastWrittenRow_ = 0;  // the templates themselves end well within any format
    struct PendingFormat {
        std::string kind;
        Sequence<rtl::OUString> names;
        Sequence<Any> values;
        std::vector<std::pair<Reference<css::sheet::XSpreadsheet>, CellRange>> ranges;
    };
    std::vector<PendingFormat> pending_;
    // The sheets with formats pending, by their proxy (comparing references
    // would ask the office).
    std::set<const void*> formattedSheets_;
};

class LoWorksheet final : public Worksheet {
  public:
    LoWorksheet(std::shared_ptr<LoWorkbook> book, Reference<css::sheet::XSpreadsheet> sheet)
        : book_(std::move(book)), sheet_(std::move(sheet)) {}

    Reference<css::sheet::XSpreadsheet> sheet() const { return sheet_; }

    QString name() const override {
        return book_->session().call(QStringLiteral("シート名を読めませんでした。"), [&] {
            return ToQString(Reference<css::container::XNamed>(sheet_, UNO_QUERY_THROW)->getName());
        });
    }

    void setName(const QString& name) override {
        const QString old = this->name();
        QStringList others = book_->names();
        others.removeOne(old);
        const QString problem = SheetNameProblem(name, others);
        if (!problem.isEmpty()) {
            throw SpreadsheetError(problem);
        }
        const bool ok = book_->session().call(
            QStringLiteral("シート名「") + name + QStringLiteral("」を付けられませんでした。"),
            [&] {
                Reference<css::container::XNamed> named(sheet_, UNO_QUERY_THROW);
                named->setName(ToOUString(name));
                return named->getName() == ToOUString(name);
            });
        if (!ok) {
            throw SpreadsheetError(QStringLiteral("シート名「") + name +
                                   QStringLiteral("」はLibreOfficeに受け付けられませんでした。"));
        }
        book_->renamed(old, name);
    }

    void setValues(int row, int column,
                   const std::vector<std::vector<CellValue>>& values) override {
        if (values.empty()) {
            return;
        }
        // Rows of one length go out as one block; others one row at a time.
        size_t start = 0;
        while (start < values.size()) {
            size_t end = start + 1;
            while (end < values.size() && values[end].size() == values[start].size()) {
                ++end;
            }
            if (!values[start].empty()) {
                writeBlock(row + int(start), column, values, start, end);
            }
            start = end;
        }
    }

    CellValue value(int row, int column) const override {
        return book_->session().call(QStringLiteral("セルを読めませんでした。"), [&] {
            const Reference<css::table::XCell> cell =
                sheet_->getCellByPosition(column - 1, row - 1);
            switch (cell->getType()) {
                case css::table::CellContentType_EMPTY:
                    return CellValue::Empty();
                case css::table::CellContentType_VALUE:
                    return CellValue::Number(cell->getValue());
                default:
                    return CellValue::Text(
                        ToQString(Reference<css::text::XText>(cell, UNO_QUERY_THROW)->getString()));
            }
        });
    }

    void setShrinkToFit(const CellRange& range) override {
        defer("shrink", {"ShrinkToFit"}, {Any(true)}, {range});
    }

    void setHorizontalAlignment(const CellRange& range, HorizontalAlignment align) override {
        if (align == HorizontalAlignment::Center) {
            defer("centre", {"HoriJustify"}, {Any(css::table::CellHoriJustify_CENTER)}, {range});
        } else {
            // Block justification spread over the cell is Excel's "distributed".
            defer("distributed", {"HoriJustify", "HoriJustifyMethod"},
                  {Any(css::table::CellHoriJustify_BLOCK),
                   Any(sal_Int32(css::table::CellJustifyMethod::DISTRIBUTE))},
                  {range});
        }
    }

    void setVerticalAlignment(const CellRange& range, VerticalAlignment) override {
        defer("middle", {"VertJustify"}, {Any(sal_Int32(css::table::CellVertJustify2::CENTER))},
              {range});
    }

    void setIndent(const CellRange& range) override {
        // 353/100 mm is what one indent level of Excel comes to.
        defer("indent", {"ParaIndent"}, {Any(sal_Int16(353))}, {range});
    }

    void setDistributedIndented(const CellRange& range) override {
        // The names in alphabetical order, as a multi-property call wants them.
        defer("distributed-indented",
              {"HoriJustify", "HoriJustifyMethod", "ParaIndent", "VertJustify"},
              {Any(css::table::CellHoriJustify_BLOCK),
               Any(sal_Int32(css::table::CellJustifyMethod::DISTRIBUTE)), Any(sal_Int16(353)),
               Any(sal_Int32(css::table::CellVertJustify2::CENTER))},
              {range});
    }

    void merge(const CellRange& range) override {
        book_->session().call(QStringLiteral("セルを結合できませんでした。"), [&] {
            Reference<css::util::XMergeable>(cellRange(range), UNO_QUERY_THROW)->merge(true);
        });
    }

    void setBorders(const CellRange& range, const BorderLine& line) override {
        css::table::TableBorder2 border;
        const css::table::BorderLine2 l = ToUno(line);
        border.TopLine = border.BottomLine = border.LeftLine = border.RightLine = l;
        border.HorizontalLine = border.VerticalLine = l;
        border.IsTopLineValid = border.IsBottomLineValid = border.IsLeftLineValid = true;
        border.IsRightLineValid = border.IsHorizontalLineValid = border.IsVerticalLineValid = true;
        border.IsDistanceValid = false;
        defer("borders" + BorderKey(line), {"TableBorder2"}, {Any(border)}, {range});
    }

    using Worksheet::setBorderEdge;
    void setBorderEdge(const std::vector<CellRange>& ranges, BorderEdge edge,
                       const BorderLine& line) override {
        if (ranges.empty()) {
            return;
        }
        css::table::TableBorder2 border;
        border.IsTopLineValid = border.IsBottomLineValid = border.IsLeftLineValid = false;
        border.IsRightLineValid = border.IsHorizontalLineValid = false;
        border.IsVerticalLineValid = border.IsDistanceValid = false;
        if (edge == BorderEdge::Top) {
            border.TopLine = ToUno(line);
            border.IsTopLineValid = true;
        } else {
            border.BottomLine = ToUno(line);
            border.IsBottomLineValid = true;
        }
        // The office draws each range's own edge, also when they go in one call.
        defer((edge == BorderEdge::Top ? "top" : "bottom") + BorderKey(line), {"TableBorder2"},
              {Any(border)}, ranges);
    }

    void activate() override {
        if (book_->active().get() == sheet_.get()) {
            return;  // already the active sheet: the view need not switch again
        }
        book_->session().call(QStringLiteral("シートを選べませんでした。"),
                              [&] { book_->setActive(sheet_); });
    }

    void selectCell(int row, int column) override {
        if (book_->active().get() != sheet_.get()) {
            throw SpreadsheetError(QStringLiteral("作業中でないシートのセルは選べません。"));
        }
        book_->setSelection(row, column);
    }

  private:
    static css::table::BorderLine2 ToUno(const BorderLine& line) {
        css::table::BorderLine2 l;
        l.Color = 0;
        l.InnerLineWidth = l.OuterLineWidth = l.LineDistance = 0;
        switch (line.style) {
            case LineStyle::None:
                l.LineStyle = css::table::BorderLineStyle::NONE;
                l.LineWidth = 0;
                break;
            case LineStyle::Continuous:
                l.LineStyle = css::table::BorderLineStyle::SOLID;
                // In an .xls file widths below 26 are hairlines, 26 to 60 thin lines.
                l.LineWidth = line.weight == LineWeight::Hairline ? 9 : 35;
                break;
            case LineStyle::Double:
                // Plain DOUBLE comes out as a hairline or thin line in .xls.
                l.LineStyle = css::table::BorderLineStyle::DOUBLE_THIN;
                l.LineWidth = 53;
                break;
        }
        return l;
    }

    static void CheckRange(const CellRange& r) {
        if (r.firstRow < 1 || r.firstColumn < 1 || r.lastRow < r.firstRow ||
            r.lastColumn < r.firstColumn) {
            throw SpreadsheetError(QStringLiteral("セル範囲の指定が正しくありません。"));
        }
    }

    Reference<css::table::XCellRange> cellRange(const CellRange& r) const {
        CheckRange(r);
        return sheet_->getCellRangeByPosition(r.firstColumn - 1, r.firstRow - 1, r.lastColumn - 1,
                                              r.lastRow - 1);
    }

    static std::string BorderKey(const BorderLine& line) {
        return ":" + std::to_string(int(line.style)) + ":" + std::to_string(int(line.weight));
    }

    void defer(const std::string& kind, std::initializer_list<const char*> names,
               std::initializer_list<Any> values, const std::vector<CellRange>& ranges) {
        for (const CellRange& r : ranges) {
            CheckRange(r);
        }
        Sequence<rtl::OUString> n(sal_Int32(names.size()));
        sal_Int32 i = 0;
        for (const char* name : names) {
            n.getArray()[i++] = rtl::OUString::createFromAscii(name);
        }
        Sequence<Any> v(sal_Int32(values.size()));
        i = 0;
        for (const Any& value : values) {
            v.getArray()[i++] = value;
        }
        book_->deferFormat(kind, n, v, sheet_, ranges);
    }

    // True when no cell of the Keep cells' bounding box holds anything, so
    // writing them empty changes nothing.
    bool keptCellsEmpty(int row, int column, const std::vector<std::vector<CellValue>>& values,
                        size_t first, size_t end) {
        int top = 0, bottom = -1, left = 0, right = -1;
        for (size_t r = first; r < end; ++r) {
            for (size_t c = 0; c < values[r].size(); ++c) {
                if (values[r][c].kind == CellValue::Kind::Keep) {
                    const int y = row + int(r - first);
                    const int x = column + int(c);
                    if (bottom < top) {
                        top = bottom = y;
                        left = right = x;
                    }
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        if (bottom < top) {
            return true;
        }
        return book_->session().call(QStringLiteral("セルを読めませんでした。"), [&] {
            namespace flags = css::sheet::CellFlags;
            const Reference<css::sheet::XSheetCellRanges> filled =
                Reference<css::sheet::XCellRangesQuery>(cellRange({top, left, bottom, right}),
                                                        UNO_QUERY_THROW)
                    ->queryContentCells(
                        sal_Int16(flags::VALUE | flags::DATETIME | flags::STRING | flags::FORMULA));
            return Reference<css::container::XIndexAccess>(filled, UNO_QUERY_THROW)->getCount() ==
                   0;
        });
    }

    void writeBlock(int row, int column, const std::vector<std::vector<CellValue>>& values,
                    size_t first, size_t end) {
        const int width = int(values[first].size());
        const int height = int(end - first);
        if (!keptCellsEmpty(row, column, values, first, end)) {
            // Something of the template lies under a kept cell: write around it.
            for (size_t r = first; r < end; ++r) {
                size_t c = 0;
                while (c < values[r].size()) {
                    if (values[r][c].kind == CellValue::Kind::Keep) {
                        ++c;
                        continue;
                    }
                    size_t stop = c;
                    while (stop < values[r].size() &&
                           values[r][stop].kind != CellValue::Kind::Keep) {
                        ++stop;
                    }
                    std::vector<std::vector<CellValue>> run{std::vector<CellValue>(
                        values[r].begin() + qsizetype(c), values[r].begin() + qsizetype(stop))};
                    writeBlock(row + int(r - first), column + int(c), run, 0, 1);
                    c = stop;
                }
            }
            return;
        }
        Sequence<Sequence<Any>> data(height);
        Sequence<Any>* rows = data.getArray();
        for (int r = 0; r < height; ++r) {
            Sequence<Any> cells(width);
            Any* out = cells.getArray();
            for (int c = 0; c < width; ++c) {
                const CellValue& v = values[first + size_t(r)][size_t(c)];
                switch (v.kind) {
                    case CellValue::Kind::Empty:
                    case CellValue::Kind::Keep:  // known to be empty
                        out[c] <<= rtl::OUString();
                        break;
                    case CellValue::Kind::Number:
                        out[c] <<= v.number;
                        break;
                    case CellValue::Kind::Text:
                        out[c] <<= ToOUString(v.text);
                        break;
                }
            }
            rows[r] = cells;
        }
        book_->wroteRow(row + height - 1);
        book_->session().call(QStringLiteral("セルに書き込めませんでした。"), [&] {
            Reference<css::sheet::XCellRangeData>(
                cellRange({row, column, row + height - 1, column + width - 1}), UNO_QUERY_THROW)
                ->setDataArray(data);
        });
    }

    // Shared: a handle may outlive the application's end; it then reports it.
    std::shared_ptr<LoWorkbook> book_;
    Reference<css::sheet::XSpreadsheet> sheet_;
};

std::unique_ptr<Worksheet> LoWorkbook::sheet(int index) {
    auto sheet = session_->call(QStringLiteral("シートを取り出せませんでした。"), [&] {
        Reference<css::sheet::XSpreadsheet> s;
        if (index >= 1 && index <= int(names_.size())) {
            s.set(index_->getByIndex(index - 1), UNO_QUERY_THROW);
        }
        return s;
    });
    if (!sheet.is()) {
        throw SpreadsheetError(QStringLiteral("ブックに%1番目のシートがありません。").arg(index));
    }
    return std::make_unique<LoWorksheet>(shared_from_this(), sheet);
}

void LoWorkbook::applyFormats() {
    if (pending_.empty()) {
        return;
    }
    std::vector<PendingFormat> pending;
    pending.swap(pending_);
    formattedSheets_.clear();
    session_->call(QStringLiteral("セルの書式を設定できませんでした。"), [&] {
        // Sheet positions now, each asked once.
        std::vector<std::pair<Reference<css::sheet::XSpreadsheet>, sal_Int16>> positions;
        const auto positionOf = [&](const Reference<css::sheet::XSpreadsheet>& sheet) {
            for (const auto& [s, at] : positions) {
                if (s.get() == sheet.get()) {
                    return at;
                }
            }
            const sal_Int16 at =
                Reference<css::sheet::XCellRangeAddressable>(sheet, UNO_QUERY_THROW)
                    ->getRangeAddress()
                    .Sheet;
            positions.emplace_back(sheet, at);
            return at;
        };
        Reference<css::lang::XMultiServiceFactory> factory(document_, UNO_QUERY_THROW);
        for (const PendingFormat& format : pending) {
            Sequence<css::table::CellRangeAddress> addresses(sal_Int32(format.ranges.size()));
            for (size_t k = 0; k < format.ranges.size(); ++k) {
                const auto& [sheet, r] = format.ranges[k];
                css::table::CellRangeAddress& a = addresses.getArray()[k];
                a.Sheet = positionOf(sheet);
                a.StartColumn = r.firstColumn - 1;
                a.StartRow = r.firstRow - 1;
                a.EndColumn = r.lastColumn - 1;
                a.EndRow = r.lastRow - 1;
            }
            Reference<css::sheet::XSheetCellRangeContainer> container(
                factory->createInstance(rtl::OUString("com.sun.star.sheet.SheetCellRanges")),
                UNO_QUERY_THROW);
            container->addRangeAddresses(addresses, false);
            Reference<css::beans::XMultiPropertySet>(container, UNO_QUERY_THROW)
                ->setPropertyValues(format.names, format.values);
        }
    });
}

void LoWorkbook::copySheetAfter(const Worksheet& source, const Worksheet& after) {
    // A copy carries the formats of its source.
    if (hasPendingFormats(static_cast<const LoWorksheet&>(source).sheet())) {
        applyFormats();
    }
    const QString sourceName = source.name();
    const QString afterName = after.name();
    const QStringList all = names();
    const int at = int(all.indexOf(afterName));
    if (at < 0 || !all.contains(sourceName)) {
        throw SpreadsheetError(QStringLiteral("コピーするシートがブックにありません。"));
    }
    // The source's name made unique and cut to fit, so copies of copies (or
    // of a sheet with a long name) always get one.
    const QString copyName = UsableSheetName(sourceName, all);
    session_->call(QStringLiteral("シートをコピーできませんでした。"), [&] {
        sheets_->copyByName(ToOUString(sourceName), ToOUString(copyName), sal_Int16(at + 1));
    });
    names_.insert(at + 1, copyName);
}

void LoWorkbook::deleteSheet(const Worksheet& sheet) {
    applyFormats();
    const QString name = sheet.name();
    session_->call(QStringLiteral("シート「") + name + QStringLiteral("」を削除できませんでした。"),
                   [&] { sheets_->removeByName(ToOUString(name)); });
    names_.removeOne(name);
}

void LoWorkbook::addHyperlinkAtSelection(const QString& subAddress, const QString& textToDisplay) {
    if (!active_.is()) {
        throw SpreadsheetError(QStringLiteral("リンクを置くシートが選ばれていません。"));
    }
    // "Name!A1" to LibreOffice's "#Name.A1", quoting names that need it.
    const qsizetype bang = subAddress.lastIndexOf(u'!');
    QString sheetName = bang < 0 ? subAddress : subAddress.left(bang);
    const QString cell = bang < 0 ? QStringLiteral("A1") : subAddress.mid(bang + 1);
    bool plain = !sheetName.isEmpty() && !sheetName.at(0).isDigit();
    for (const QChar c : sheetName) {
        plain = plain && (c.isLetterOrNumber() || c == u'_');
    }
    if (!plain) {
        sheetName = u'\'' + QString(sheetName).replace(u'\'', QStringLiteral("''")) + u'\'';
    }
    const QString url = u'#' + sheetName + u'.' + cell;
    session_->call(QStringLiteral("目次のリンクを作れませんでした。"), [&] {
        const Reference<css::table::XCell> target =
            active_->getCellByPosition(selection_.second - 1, selection_.first - 1);
        Reference<css::lang::XMultiServiceFactory> factory(document_, UNO_QUERY_THROW);
        Reference<css::beans::XPropertySet> field(
            factory->createInstance(rtl::OUString("com.sun.star.text.TextField.URL")),
            UNO_QUERY_THROW);
        field->setPropertyValue(rtl::OUString("URL"), Any(ToOUString(url)));
        field->setPropertyValue(rtl::OUString("Representation"), Any(ToOUString(textToDisplay)));
        Reference<css::text::XText> text(target, UNO_QUERY_THROW);
        text->setString(rtl::OUString());
        const Reference<css::text::XTextRange> at(text->createTextCursor(), UNO_QUERY_THROW);
        text->insertTextContent(at, Reference<css::text::XTextContent>(field, UNO_QUERY_THROW),
                                false);
    });
}

void LoWorkbook::printSheets(const std::vector<int>& indices) {
    const int count = sheetCount();
    for (const int i : indices) {
        if (i < 1 || i > count) {
            throw SpreadsheetError(QStringLiteral("ブックに%1番目のシートがありません。").arg(i));
        }
    }
    const SpreadsheetPrintTarget& target = session_->printTarget;
    const QString what = target.pdfPath.isEmpty()
                             ? QStringLiteral("印刷できませんでした。")
                             : QStringLiteral("PDFファイル「") + target.pdfPath +
                                   QStringLiteral("」に印刷できませんでした。");
    applyFormats();
    session_->call(what, [&] {
        unlock();
        // The office prints the visible sheets: hide the others meanwhile.
        std::vector<Reference<css::beans::XPropertySet>> hidden;
        for (int k = 1; k <= count; ++k) {
            if (std::find(indices.begin(), indices.end(), k) != indices.end()) {
                continue;
            }
            Reference<css::beans::XPropertySet> props(index_->getByIndex(k - 1), UNO_QUERY_THROW);
            bool visible = false;
            props->getPropertyValue(rtl::OUString("IsVisible")) >>= visible;
            if (visible) {
                props->setPropertyValue(rtl::OUString("IsVisible"), Any(false));
                hidden.push_back(props);
            }
        }
        struct Restore {
            std::vector<Reference<css::beans::XPropertySet>>& sheets;
            ~Restore() {
                for (auto& p : sheets) {
                    try {
                        p->setPropertyValue(rtl::OUString("IsVisible"), Any(true));
                    } catch (...) {
                    }
                }
            }
        } restore{hidden};
        Reference<css::view::XPrintable> printable(document_, UNO_QUERY_THROW);
        if (!target.printerName.isEmpty()) {
            printable->setPrinter(
                Properties({Property("Name", Any(ToOUString(target.printerName)))}));
        }
        // All visible sheets in one job (the office's profile says all sheets).
        if (target.pdfPath.isEmpty()) {
            printable->print(Properties({Property("Wait", Any(true))}));
        } else {
            printable->print(Properties(
                {Property("Wait", Any(true)), Property("FileName", Any(FileUrl(target.pdfPath)))}));
        }
    });
}

namespace {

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

}  // namespace

void LoWorkbook::saveAs(const QString& path) {
    const QString problem = SaveFormatProblem(path, lastWrittenRow_);
    if (!problem.isEmpty()) {
        throw SpreadsheetError(problem);
    }
    applyFormats();
    ReplaceFileWith(path, [&](const QString& temporary) {
        session_->call(QStringLiteral("ファイル「") + QFileInfo(path).absoluteFilePath() +
                           QStringLiteral("」に保存できませんでした。"),
                       [&] {
                           unlock();
                           Reference<css::frame::XStorable> storable(document_, UNO_QUERY_THROW);
                           storable->storeToURL(
                               FileUrl(temporary),
                               Properties({Property("FilterName", Any(FilterFor(path))),
                                           Property("Overwrite", Any(true))}));
                       });
    });
}

class LoApp final : public SpreadsheetApp {
  public:
    explicit LoApp(const LibreOfficeOptions& options) : session_(std::make_shared<Session>()) {
        session_->options = options;
    }
    ~LoApp() override { quit(); }

    void setDisplayAlerts(bool) override {}  // the office never asks: it runs headless
    void setVisible(bool) override {}        // and is never shown
    void setPrintTarget(const SpreadsheetPrintTarget& target) override {
        session_->printTarget = target;
    }

    Workbook& openTemplate(const QString& path) override;

    void quit() override {
        if (workbook_) {
            workbook_->close();
        }
        workbook_.reset();
        session_->end();
    }

  private:
    std::shared_ptr<Session> session_;
    std::shared_ptr<LoWorkbook> workbook_;
};

Workbook& LoApp::openTemplate(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        throw SpreadsheetError(QStringLiteral("ひな形ファイル「") + path +
                               QStringLiteral("」が見つかりません。"));
    }
    if (workbook_) {
        workbook_->close();
        workbook_.reset();
    }
    if (!session_->process) {
        session_->start();
    }
    const Reference<css::lang::XComponent> document =
        session_->call(TemplateDamagedMessage(path), [&] {
            Reference<css::frame::XComponentLoader> loader(session_->desktop, UNO_QUERY_THROW);
            return loader->loadComponentFromURL(
                FileUrl(path), rtl::OUString("_blank"), 0,
                Properties({Property("Hidden", Any(true)), Property("AsTemplate", Any(true)),
                            // Named, so a damaged file fails instead of opening as text.
                            Property("FilterName", Any(rtl::OUString("MS Excel 97"))),
                            Property("MacroExecutionMode",
                                     Any(sal_Int16(css::document::MacroExecMode::NEVER_EXECUTE))),
                            Property("UpdateDocMode",
                                     Any(sal_Int16(css::document::UpdateDocMode::NO_UPDATE)))}));
        });
    Reference<css::sheet::XSpreadsheetDocument> spreadsheet(document, UNO_QUERY);
    if (!spreadsheet.is()) {
        if (document.is()) {
            Reference<css::util::XCloseable> closeable(document, UNO_QUERY);
            try {
                if (closeable.is()) {
                    closeable->close(true);
                }
            } catch (...) {
            }
        }
        throw SpreadsheetError(TemplateDamagedMessage(path));
    }
    workbook_ = session_->call(QStringLiteral("ひな形ファイルを開けませんでした。"),
                               [&] { return std::make_unique<LoWorkbook>(session_, document); });
    return *workbook_;
}

}  // namespace

// The module's entry points, the only symbols it exports.
extern "C" __attribute__((visibility("default"))) int torivo_office_module_abi() {
    return kOfficeModuleAbi;
}

extern "C" __attribute__((visibility("default"))) SpreadsheetApp* torivo_office_create_app(
    const LibreOfficeOptions* options) {
    return new LoApp(*options);
}
