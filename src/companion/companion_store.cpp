#include "companion/companion_store.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

QString CompanionPathFor(const QString& bookPath) {
    return bookPath + QStringLiteral(".history");
}

CompanionStore::CompanionStore(const QString& path, bool create) {
    if (!create && !QFileInfo(path).isFile()) {
        error_ = QStringLiteral("履歴ファイルがありません。");
        return;
    }
    name_ = QStringLiteral("torivo-history-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db_.setDatabaseName(path);
    db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db_.open()) {
        error_ = db_.lastError().text();
        if (error_.trimmed().isEmpty()) {
            error_ = QStringLiteral("履歴ファイルを開けません。");
        }
        return;
    }
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
        error_ = QStringLiteral("履歴ファイルを読めません（SQLiteのデータベースではありません）。");
        return;
    }
    version_ = q.value(0).toInt();
    if (version_ > kSchemaVersion) {
        error_ = QStringLiteral("履歴ファイルはこのプログラムより新しい形式です。");
        return;
    }
    // WAL keeps a crash in the middle of a save from damaging what was committed.
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
}

CompanionStore::~CompanionStore() {
    if (name_.isEmpty()) {
        return;
    }
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}
