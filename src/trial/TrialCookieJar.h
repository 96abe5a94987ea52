// The cookies of one trial view, in memory only. The browser keeps its own
// store; this jar follows it, so the program can ask which cookies a page
// address would get (the login cookie "lgc" carries the account name).
#pragma once

#include <QNetworkCookieJar>

class QWebEngineCookieStore;

class TrialCookieJar : public QNetworkCookieJar
{
    Q_OBJECT

public:
    explicit TrialCookieJar(QObject* parent = nullptr);

    // From now on every cookie the store adds or removes is added to or
    // removed from this jar too.
    void mirror(QWebEngineCookieStore* store);
    // Forgets every cookie at once; the store clears its own separately.
    void clear();
    int count() const;
};
