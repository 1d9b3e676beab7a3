#pragma once

#include <QTranslator>

// Japanese for the texts of Qt's own dialogs that Qt's Japanese translation
// lacks (the file list's "Folder", the print dialog's "Pages" and its
// double-sided group, among others), so that the file and printer dialogs
// speak Japanese throughout. Installed beside Qt's translation; it answers
// only for the texts it holds.
class QtTextsJa : public QTranslator {
  public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override;
    bool isEmpty() const override { return false; }
};
