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

// Takes the login address, the ids, the saved user name and password, the
// button selector and the wanted "type"; yields how many buttons it clicked.
// The script runs some time after the caller checked its address, on whatever
// page is then showing: the password goes only into a page that is itself at
// the login address (scheme, host and path; query and fragment may differ).
const char* kLoginScript = R"((function (login, userId, passwordId, user, password, selector,
                                        wanted) {
  var here = new URL(location.href);
  var wantedPage = new URL(login);
  if (here.protocol !== wantedPage.protocol || here.host !== wantedPage.host ||
      here.pathname !== wantedPage.pathname)
    return 0;
  var userField = document.getElementById(userId);
  if (userField)
    userField.value = user;
  var passwordField = document.getElementById(passwordId);
  if (passwordField)
    passwordField.value = password;
  return pressButtons(selector, wanted);
}))";

// Takes the search box's id, the keyword, the button selector and the wanted
// "type"; yields how many buttons it pressed.
const char* kSearchScript = R"((function (boxId, keyword, selector, wanted) {
  var box = document.getElementById(boxId);
  if (box)
    box.value = keyword;
  return pressButtons(selector, wanted);
}))";

// Presses every element matching `selector` whose "type" attribute is exactly
// `wanted`; yields how many. Put in front of the scripts that use it.
const char* kPressButtons = R"(function pressButtons(selector, wanted) {
  var clicked = 0;
  document.querySelectorAll(selector).forEach(function (button) {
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

int PageActions::autoLogin(const QString& currentAddress, QWebEnginePage* page)
{
    if (G_MAIN_AUTOLOGIN != 1 || currentAddress != G_MAIN_LURL)
        return 0;
    const QString script = withPressButtons(
        kLoginScript,
        {G_MAIN_LURL, TrialMarkers::UserNameId, TrialMarkers::PasswordId, G_MAIN_LGUSER,
         G_MAIN_LGPASSWD, TrialMarkers::LoginButtonSelector, TrialMarkers::SubmitType});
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

int PageActions::searchKeyword(QWebEnginePage* page, const QString& keyword)
{
    using namespace TrialMarkers;
    return PageScript::run(
               page, withPressButtons(kSearchScript,
                                      {SearchBoxId, keyword, SearchButtonSelector, SubmitType}))
        .toInt();
}
