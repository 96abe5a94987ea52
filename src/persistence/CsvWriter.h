// Writes rows of text as a CSV file that spreadsheet programs open with the
// Chinese text intact: UTF-8 with a byte-order mark, CRLF line ends, and
// fields quoted where RFC 4180 asks for it. The file is the user's only.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class CsvWriter
{
public:
    CsvWriter() = delete;

    // One field: made inert(), then quoted, with its quotes doubled, when it
    // holds a comma, a quote, CR or LF; else as it is.
    static QString field(const QString& text);
    // A text that starts with "=", "+", "-", "@", a tab or CR gets a leading
    // "'", so that a spreadsheet shows it instead of running it as a formula.
    static QString inert(const QString& text);
    // The whole file's bytes, byte-order mark first, every row ended by CRLF.
    static QByteArray toBytes(const QList<QStringList>& rows);
    // Replaces `path` only once everything is written; on failure the old
    // file stays and `error` says why.
    static bool write(const QString& path, const QList<QStringList>& rows,
                      QString* error = nullptr);
};
