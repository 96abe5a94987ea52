// Collects the links the program hands to the desktop, in place of the
// user's browser, which cannot run here.
#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <utility>

class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    // Other schemes are caught as well where a test must see that nothing of
    // them reaches the desktop.
    explicit OpenedUrls(QStringList schemes = {QStringLiteral("http"), QStringLiteral("https")},
                        QObject* parent = nullptr)
        : QObject(parent), m_schemes(std::move(schemes))
    {
        for (const QString& scheme : qAsConst(m_schemes))
            QDesktopServices::setUrlHandler(scheme, this, "openUrl");
    }
    ~OpenedUrls() override
    {
        for (const QString& scheme : qAsConst(m_schemes))
            QDesktopServices::unsetUrlHandler(scheme);
    }

    QList<QUrl> urls;

public slots:
    void openUrl(const QUrl& url) { urls.append(url); }

private:
    QStringList m_schemes;
};
