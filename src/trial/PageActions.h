// What the trial tabs do to a page besides looking for answers: write the
// answer into the application form, fill in and submit the saved login, run
// a keyword search, and take the account name from the login cookie.
#pragma once

#include <QString>
#include <QUrl>

class LoginAttempts;
class QNetworkCookieJar;
class QWebEnginePage;
class SessionLogin;

class PageActions
{
public:
    PageActions() = delete;

    // Scrolls to the top left and sets the answer field; true when the page
    // had the field.
    static bool fillAnswer(QWebEnginePage* page, const QString& answer);
    // Only while `login` logs in by itself, `currentAddress` is exactly the
    // configured login address `loginUrl` (main/lurl) and the page shows that
    // address (scheme, host, port and path): fills in the login's user name
    // and password in the one form that holds both fields and clicks every
    // login button of that form whose "type" is "submit". Returns how many
    // buttons it clicked. With `attempts`, a login whose tries are used up is
    // not sent again.
    static int autoLogin(const QString& currentAddress, QWebEnginePage* page,
                         const QString& loginUrl, SessionLogin& login,
                         LoginAttempts* attempts = nullptr);
    // Fills in `user` and `password` on `page` and presses its login buttons,
    // as autoLogin does, when the page shows `login` (query and fragment
    // aside); whatever the automatic-login setting. Returns how many buttons
    // it pressed.
    static int sendLogin(QWebEnginePage* page, const QUrl& login, const QString& user,
                         const QString& password);
    // Whether `shown` is the login page `login`, query and fragment aside.
    static bool isLoginPage(const QUrl& shown, const QUrl& login);
    // Writes the keyword into the trial centre's search box and presses every
    // search button whose "type" is "submit"; returns how many it pressed.
    static int searchKeyword(QWebEnginePage* page, const QString& keyword);
    // Sets `login`'s account from the "lgc" cookie the jar holds for the
    // login address `loginUrl` (main/lurl), once until a logout clears it.
    static void captureAccountName(QNetworkCookieJar* jar, const QUrl& loginUrl,
                                   SessionLogin* login);

private:
    // Scheme, host, port and path alike.
    static bool showsAddress(const QUrl& shown, const QUrl& login);
    static int defaultPort(const QUrl& url);
};
