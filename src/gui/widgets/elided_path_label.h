#pragma once

#include <QLabel>
#include <QString>

// A status bar's path: shown whole when it fits, else shortened in the
// middle; the whole path is its tooltip.
class ElidedPathLabel : public QLabel {
  public:
    explicit ElidedPathLabel(QWidget* parent);
    void setPath(const QString& path);
    const QString& path() const { return path_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void showElided();
    QString path_;
};
