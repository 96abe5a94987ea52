#include "persistence/CsvWriter.h"

#include "app/PrivateFile.h"

#include <QSaveFile>

QString CsvWriter::field(const QString& text)
{
    static const QString needsQuotes = QStringLiteral(",\"\r\n");
    const QString cell = inert(text);
    const bool quoted =
        std::any_of(cell.cbegin(), cell.cend(), [](QChar c) { return needsQuotes.contains(c); });
    if (!quoted)
        return cell;
    QString doubled = cell;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString CsvWriter::inert(const QString& text)
{
    // Titles come from the site: a spreadsheet would run one that starts
    // like a formula. The quote makes it text there.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (text.isEmpty() || !formulaStarts.contains(text.front()))
        return text;
    return QLatin1Char('\'') + text;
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
    // The records name the account and every item it applied for, like the database.
    const bool written = file.open(QIODevice::WriteOnly) && PrivateFile::limitToOwner(file) &&
                         file.write(bytes) == bytes.size() && file.commit();
    if (!written && error)
        *error = file.errorString();
    return written;
}
