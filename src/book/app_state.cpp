/*
 * Builds the program's title, its dotted version from three build macros, and the caption joining
 * both.
 */
#include "book/app_state.h"

QString ProgramTitle() {
    return QStringLiteral("Torivo");
}

QString ProgramVersion() {
    return QString::number(TORIVO_VERSION_MAJOR) + u'.' + QString::number(TORIVO_VERSION_MINOR) +
           u'.' + QString::number(TORIVO_VERSION_PATCH);
}

QString DefaultAppName() {
    return ProgramTitle() + u' ' + ProgramVersion();
}
