// Looks for saved passwords where they must never be: in files and in debug
// lines, as typed and in the encodings the program and its libraries use.
#pragma once

#include "SitePages.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTextCodec>
#include <QUrl>

namespace SecretScan {

// A secret and the name it has in a report ("login password").
using Secret = QPair<QString, QString>;

struct Form
{
    QString name;
    QByteArray bytes;
};

// UTF-8 and GB18030 as typed, as a script string literal (how pages get it),
// Base64 (how SMTP sends it) and percent-encoded (how forms post it).
inline QList<Form> formsOf(const QString& secret)
{
    const QByteArray utf8 = secret.toUtf8();
    QList<Form> forms = {
        {QStringLiteral("in clear"), utf8},
        {QStringLiteral("as a script literal"), SitePages::jsString(secret).toUtf8()},
        {QStringLiteral("in Base64"), utf8.toBase64()},
        {QStringLiteral("URL-encoded"), QUrl::toPercentEncoding(secret)}};
    const QByteArray gb18030 = QTextCodec::codecForName("GB18030")->fromUnicode(secret);
    if (gb18030 != utf8)
        forms.append({QStringLiteral("in clear, GB18030"), gb18030});
    return forms;
}

// One line for each secret and form found in `bytes`, naming `where`.
inline QStringList leaksIn(const QString& where, const QByteArray& bytes,
                           const QList<Secret>& secrets)
{
    QStringList leaks;
    for (const Secret& secret : secrets) {
        for (const Form& form : formsOf(secret.first)) {
            if (bytes.contains(form.bytes))
                leaks << QStringLiteral("%1 holds the %2 %3").arg(where, secret.second, form.name);
        }
    }
    return leaks;
}

inline QStringList leaksInFiles(const QStringList& files, const QList<Secret>& secrets)
{
    QStringList leaks;
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            leaks << QStringLiteral("%1 could not be read").arg(path);
            continue;
        }
        leaks << leaksIn(path, file.readAll(), secrets);
    }
    return leaks;
}

} // namespace SecretScan
