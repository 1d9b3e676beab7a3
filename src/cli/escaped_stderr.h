#pragma once

#include <QIODevice>
#include <cstdio>

// The command line's error stream. Messages quote texts from the book, and a
// damaged book can hold control bytes: NUL and the other control characters
// (but tab and line breaks) are written as "\0" and "\xHH" so that a terminal
// or a log shows what is there instead of swallowing or acting on it.
class EscapedStderr : public QIODevice {
  public:
    explicit EscapedStderr(std::FILE* to = stderr);

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

  private:
    std::FILE* to_;
};

// The same escaping, for one text's UTF-8 bytes.
QByteArray EscapeControlBytes(const QByteArray& bytes);
