/*
 * Keeps one process-wide flag, false until set, which picks the start-up failure code. Message
 * text is flattened to one line and written out whether or not the flag is set.
 */
#include "app/Unattended.h"

#include <QDebug>
#include <QTextDocumentFragment>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<bool> g_active{false};

} // namespace

void Unattended::setActive(bool active)
{
    g_active = active;
}

bool Unattended::isActive()
{
    return g_active;
}

void Unattended::tell(const QString& title, const QString& richText)
{
    // One arg() call fills both places in a single pass, so a title containing "%2" is printed as
    // it stands.
    const QString line = QStringLiteral("%1: %2").arg(title, plainText(richText));
    qDebug().noquote() << line;
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

int Unattended::startFailureExitCode()
{
    return isActive() ? 1 : -1;
}

QString Unattended::plainText(const QString& richText)
{
    QString text = QTextDocumentFragment::fromHtml(richText).toPlainText();
    text.replace(QChar::LineSeparator, QLatin1Char(' '));
    text.replace(QChar::ParagraphSeparator, QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.simplified();
}
