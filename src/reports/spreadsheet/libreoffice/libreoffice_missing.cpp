#include "reports/spreadsheet/libreoffice_app.h"

// Built without the LibreOffice SDK: there is no office to drive.

bool LibreOfficeAvailable(const LibreOfficeOptions&) {
    return false;
}

std::unique_ptr<SpreadsheetApp> CreateLibreOfficeApp(const LibreOfficeOptions&) {
    throw SpreadsheetError(
        QStringLiteral("この版のプログラムはLibreOffice "
                       "Calcを使えるように作られていないため、表計算ファイルを出力できません。"));
}
