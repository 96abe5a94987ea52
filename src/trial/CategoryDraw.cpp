#include "CategoryDraw.h"

#include "app/Globals.h"

#include <QDebug>

QString CategoryDraw::next(const QStringList& chosen, const QString& urlTemplate, QString* current)
{
    const QStringList choice = left(chosen);
    // Nothing chosen (the picker confirmed empty), or everything ended: no
    // address rather than a division by zero.
    if (choice.isEmpty()) {
        if (current)
            current->clear();
        return {};
    }
    const quint32 index = G_RANDOM.generate() % quint32(choice.size());
    const QString entry = choice.at(qsizetype(index));
    if (current)
        *current = entry;
    const QString id = idOf(entry);
    m_history.append(id);
    const qsizetype count = m_history.count(id);
    qDebug().noquote() << "cat_id随机id为:" << id;
    return listAddress(urlTemplate, entry, int(count));
}

QString CategoryDraw::listAddress(const QString& urlTemplate, const QString& chosen, int page)
{
    QString url = urlTemplate;
    url.replace(QStringLiteral("%pageid%"), QString::number(page));
    url.replace(QStringLiteral("%speid%"), idOf(chosen));
    return url;
}

QString CategoryDraw::idOf(const QString& chosen)
{
    const qsizetype amp = chosen.indexOf(QLatin1Char('&'));
    // "name&12" gives "12"; an entry without an ampersand is already the id.
    return amp < 0 ? chosen : chosen.mid(amp + 1);
}

bool CategoryDraw::drop(const QString& category, const QStringList& chosen)
{
    if (!category.isEmpty() && !m_ended.contains(category))
        m_ended.append(category);
    return !left(chosen).isEmpty();
}

QStringList CategoryDraw::left(const QStringList& chosen) const
{
    QStringList choice = chosen;
    for (const QString& ended : m_ended)
        choice.removeAll(ended);
    return choice;
}

void CategoryDraw::restart()
{
    m_history.clear();
    m_ended.clear();
}
