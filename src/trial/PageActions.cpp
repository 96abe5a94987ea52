#include "PageActions.h"

#include "LoginAttempts.h"
#include "PageScript.h"
#include "SessionLogin.h"
#include "TrialMarkers.h"

#include <QDebug>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QWebEnginePage>

namespace {

// Takes the answer; yields whether the field was there.
const char* kFillAnswerScript = R"((function (id, answer) {
  window.scrollTo(0, 0);
  var field = document.getElementById(id);
  if (!field)
    return false;
  field.value = answer;
  return true;
}))";

// Takes the login page's protocol, host and path as `location` writes them,
// the ids, the saved user name and password, the button selector and the
// wanted "type"; yields how many buttons it pressed. The script runs some
// time after the caller checked the address, on whatever page is then
// showing: the password goes only into the one form that holds both fields,
// on a page that is itself at the login address (query and fragment may
// differ).
const char* kLoginScript = R"((function (protocol, host, path, userId, passwordId, user,
                                        password, selector, wanted) {
  if (location.protocol !== protocol || location.host !== host || location.pathname !== path)
    return 0;
  function holding(form, id) {
    var all = form.getElementsByTagName('*');
    for (var i = 0; i < all.length; ++i) {
      if (all[i].id === id)
        return all[i];
    }
    return null;
  }
  var forms = [].filter.call(document.getElementsByTagName('form'), function (form) {
    return holding(form, userId) && holding(form, passwordId);
  });
  if (forms.length !== 1)
    return 0;
  var form = forms[0];
  holding(form, userId).value = user;
  holding(form, passwordId).value = password;
  return pressButtons(form, selector, wanted);
}))";

// Takes the search box's id, the keyword, the button selector and the wanted
// "type"; yields how many buttons it pressed.
const char* kSearchScript = R"((function (boxId, keyword, selector, wanted) {
  var box = document.getElementById(boxId);
  if (box)
    box.value = keyword;
  return pressButtons(document, selector, wanted);
}))";

// Presses every element under `root` matching `selector` whose "type"
// attribute is exactly `wanted`; yields how many. Put in front of the
// scripts that use it.
const char* kPressButtons = R"(function pressButtons(root, selector, wanted) {
  var clicked = 0;
  root.querySelectorAll(selector).forEach(function (button) {
    if ((button.getAttribute('type') || '') === wanted) {
      ++clicked;
      button.click();
    }
  });
  return clicked;
}
)";

// A call of `function` with pressButtons in scope; the wrapper keeps the
// helper out of the page's own names.
QString withPressButtons(const char* function, const QStringList& arguments)
{
    return QStringLiteral("(function () {") + QString::fromUtf8(kPressButtons) +
           QStringLiteral("return ") + PageScript::call(function, arguments) +
           QStringLiteral(";})()");
}

} // namespace

bool PageActions::fillAnswer(QWebEnginePage* page, const QString& answer)
{
    qDebug("准备开始写答案");
    return PageScript::run(
               page, PageScript::call(kFillAnswerScript, {TrialMarkers::AnswerInputId, answer}))
        .toBool();
}

bool PageActions::isLoginPage(const QUrl& shown, const QUrl& login)
{
    return showsAddress(shown, login);
}

bool PageActions::showsAddress(const QUrl& shown, const QUrl& login)
{
    return login.isValid() && shown.isValid() && shown.scheme() == login.scheme() &&
           shown.host() == login.host() &&
           shown.port(defaultPort(shown)) == login.port(defaultPort(login)) &&
           shown.path(QUrl::FullyEncoded) == login.path(QUrl::FullyEncoded);
}

int PageActions::defaultPort(const QUrl& url)
{
    if (url.scheme() == QLatin1String("http"))
        return 80;
    if (url.scheme() == QLatin1String("https"))
        return 443;
    return -1;
}

int PageActions::autoLogin(const QString& currentAddress, QWebEnginePage* page,
                           const QString& loginUrl, SessionLogin& login, LoginAttempts* attempts)
{
    if (!login.logsInByItself() || currentAddress != loginUrl || !page)
        return 0;
    // The tab's own address says where it meant to be; the page may since
    // have followed a link.
    if (!isLoginPage(page->url(), QUrl(loginUrl)))
        return 0;
    const QString user = login.user();
    const QString password = login.password();
    // Counted before the script runs: its wait lets the answer page come in
    // and ask for the next try.
    if (attempts && !attempts->tryOnce(user, password))
        return 0;
    const int clicked = sendLogin(page, QUrl(loginUrl), user, password);
    if (attempts && clicked == 0)
        attempts->giveBack();
    for (int i = 0; i < clicked; ++i)
        qDebug("autologin");
    return clicked;
}

int PageActions::sendLogin(QWebEnginePage* page, const QUrl& login, const QString& user,
                           const QString& password)
{
    if (!page || !showsAddress(page->url(), login))
        return 0;
    const int port = login.port(defaultPort(login));
    QString host = login.host(QUrl::FullyEncoded);
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    if (port != defaultPort(login))
        host += QLatin1Char(':') + QString::number(port);
    QString path = login.path(QUrl::FullyEncoded);
    if (path.isEmpty())
        path = QStringLiteral("/");
    const QString script = withPressButtons(
        kLoginScript, {login.scheme() + QLatin1Char(':'), host, path, TrialMarkers::UserNameId,
                       TrialMarkers::PasswordId, user, password, TrialMarkers::LoginButtonSelector,
                       TrialMarkers::SubmitType});
    return PageScript::run(page, script).toInt();
}

void PageActions::captureAccountName(QNetworkCookieJar* jar, const QUrl& loginUrl,
                                     SessionLogin* login)
{
    if (!login->account().isEmpty() || !jar)
        return;
    // The login site's cookie: another site may set one of the same name.
    const QList<QNetworkCookie> cookies = jar->cookiesForUrl(loginUrl);
    for (const QNetworkCookie& cookie : cookies) {
        if (cookie.name() == TrialMarkers::LoginCookie)
            login->setAccount(QString::fromUtf8(cookie.value()));
    }
}

int PageActions::searchKeyword(QWebEnginePage* page, const QString& keyword)
{
    using namespace TrialMarkers;
    return PageScript::run(
               page, withPressButtons(kSearchScript,
                                      {SearchBoxId, keyword, SearchButtonSelector, SubmitType}))
        .toInt();
}
