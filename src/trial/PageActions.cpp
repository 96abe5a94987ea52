#include "PageActions.h"

#include "PageScript.h"
#include "TrialMarkers.h"
#include "app/Globals.h"
#include "persistence/ConfigValues.h"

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

// Takes the ids, the saved user name and password, the button selector and
// the wanted "type"; yields how many buttons it clicked.
const char* kLoginScript = R"((function (userId, passwordId, user, password, selector, wanted) {
  var userField = document.getElementById(userId);
  if (userField)
    userField.value = user;
  var passwordField = document.getElementById(passwordId);
  if (passwordField)
    passwordField.value = password;
  var clicked = 0;
  document.querySelectorAll(selector).forEach(function (button) {
    if ((button.getAttribute('type') || '') === wanted) {
      ++clicked;
      button.click();
    }
  });
  return clicked;
}))";

QString call(const char* function, const QStringList& arguments)
{
    QStringList literals;
    for (const QString& argument : arguments)
        literals << PageScript::literal(argument);
    return QString::fromUtf8(function) + QLatin1Char('(') + literals.join(QLatin1Char(',')) +
           QLatin1Char(')');
}

} // namespace

bool PageActions::fillAnswer(QWebEnginePage* page, const QString& answer)
{
    qDebug("准备开始写答案");
    return PageScript::run(page, call(kFillAnswerScript, {TrialMarkers::AnswerInputId, answer}))
        .toBool();
}

int PageActions::autoLogin(const QString& currentAddress, QWebEnginePage* page)
{
    if (G_MAIN_AUTOLOGIN != 1 || currentAddress != G_MAIN_LURL)
        return 0;
    const QString script =
        call(kLoginScript,
             {TrialMarkers::UserNameId, TrialMarkers::PasswordId, G_MAIN_LGUSER, G_MAIN_LGPASSWD,
              TrialMarkers::LoginButtonSelector, TrialMarkers::SubmitType});
    const int clicked = PageScript::run(page, script).toInt();
    for (int i = 0; i < clicked; ++i)
        qDebug("autologin");
    return clicked;
}

void PageActions::captureAccountName(QNetworkCookieJar* jar, const QUrl& pageUrl)
{
    if (!G_ACCOUNTNAME.isEmpty() || !jar)
        return;
    const QList<QNetworkCookie> cookies = jar->cookiesForUrl(pageUrl);
    for (const QNetworkCookie& cookie : cookies) {
        if (cookie.name() == TrialMarkers::LoginCookie)
            G_ACCOUNTNAME = QString::fromUtf8(cookie.value());
    }
}
