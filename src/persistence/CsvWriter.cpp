#include "persistence/CsvWriter.h"

#include <QSaveFile>

QString CsvWriter::field(const QString& text)
{
    static const QString needsQuotes = QStringLiteral(",\"\r\n");
    const bool quoted =
        std::any_of(text.cbegin(), text.cend(), [](QChar c) { return needsQuotes.contains(c); });
    if (!quoted)
        return text;
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QByteArray CsvWriter::toBytes(const QList<QStringList>& rows)
{
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QStringList& row : rows) {
        QStringList fields;
        fields.reserve(row.size());
        for (const QString& text : row)
            fields << field(text);
        bytes += fields.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    return bytes;
}

bool CsvWriter::write(const QString& path, const QList<QStringList>& rows, QString* error)
{
    QSaveFile file(path);
    const QByteArray bytes = toBytes(rows);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written && error)
        *error = file.errorString();
    return written;
}
