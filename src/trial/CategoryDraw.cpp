#include "CategoryDraw.h"

#include "app/Globals.h"
#include "persistence/ConfigValues.h"

#include <QDebug>

QString CategoryDraw::next(QString* current)
{
    // Nothing chosen (the picker confirmed empty): no address rather than a
    // division by zero.
    if (G_DEIDLIST.isEmpty()) {
        if (current)
            current->clear();
        return {};
    }
    const quint32 index = G_RANDOM.generate() % quint32(G_DEIDLIST.size());
    const QString chosen = G_DEIDLIST.at(qsizetype(index));
    if (current)
        *current = chosen;
    const QString id = idOf(chosen);
    m_history.append(id);
    const qsizetype count = m_history.count(id);
    qDebug().noquote() << "cat_id随机id为:" << id;
    return listAddress(chosen, int(count));
}

QString CategoryDraw::listAddress(const QString& chosen, int page)
{
    QString url = G_MAIN_MOURL;
    url.replace(QStringLiteral("%pageid%"), QString::number(page));
    url.replace(QStringLiteral("%speid%"), idOf(chosen));
    return url;
}

QString CategoryDraw::idOf(const QString& chosen)
{
    const qsizetype amp = chosen.indexOf(QLatin1Char('&'));
    return amp < 0 ? chosen : chosen.mid(amp + 1);
}
