#include "trial/SiteCheck.h"

#include "app/PrivateFile.h"
#include "automation/ScreenCapture.h"
#include "persistence/RecordDatabase.h"
#include "persistence/TrialSettings.h"
#include "trial/AnswerFinder.h"
#include "trial/CategoryDraw.h"
#include "trial/ListPageReader.h"
#include "trial/MarkedText.h"
#include "trial/PageActions.h"
#include "trial/PageButtonLocator.h"
#include "trial/PageKind.h"
#include "trial/PageScript.h"
#include "trial/TrialMarkers.h"
#include "trial/TrialPage.h"
#include "trial/TrialView.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>
#include <utility>

using namespace TrialMarkers;

namespace {

// Past the page's own load limit, for a load that never reports at all.
constexpr int kStepGraceMs = 5000;
// How often a list page that has not drawn its items is looked at again.
constexpr int kListLookMs = 200;
// Time for the page to paint what locating scrolled into view.
constexpr int kPaintMs = 400;
const QSize kViewSize(1100, 700);

// Takes the point (viewport CSS pixels) where the button was located and
// its labels separated by line breaks; yields the labelled element's
// rectangle there and the page's scroll position, or null.
const char* kButtonRectScript = R"((function (x, y, labels) {
  var wanted = labels.split('\n');
  for (var e = document.elementFromPoint(parseFloat(x), parseFloat(y)); e; e = e.parentElement) {
    var text = ((e.tagName === 'INPUT' ? e.value : e.textContent) || '').trim();
    if (wanted.indexOf(text) >= 0) {
      var r = e.getBoundingClientRect();
      return {left: r.left, top: r.top, width: r.width, height: r.height,
              scrollX: window.scrollX, scrollY: window.scrollY};
    }
  }
  return null;
}))";

const char* kAnswerFieldScript = R"((function (id) {
  return document.getElementById(id) !== null;
}))";

// Query and fragment are left out, so /login?error=1 still counts as /login; scheme, host and path
// must agree.
bool sameDocument(const QUrl& shown, const QUrl& wanted)
{
    const auto bare = QUrl::RemoveQuery | QUrl::RemoveFragment;
    return shown.adjusted(bare) == wanted.adjusted(bare);
}

bool closedItem(const QString& markup)
{
    const PageKind::Kind kind = PageKind::of(markup);
    return kind == PageKind::Applied || kind == PageKind::Closed;
}

bool accountPage(const QString& markup)
{
    return PageKind::of(markup) == PageKind::Account;
}

// Rounds up to whole seconds: 1500 ms gives 2, 2000 ms gives 2.
QString seconds(int ms)
{
    return QString::number((ms + 999) / 1000);
}

} // namespace

const QString SiteCheck::ScreenshotName = QStringLiteral("sitecheck.png");

SiteCheck::Settings SiteCheck::Settings::from(const TrialSettings& trial)
{
    Settings settings;
    settings.loginUrl = QUrl(trial.loginUrl);
    settings.user = trial.user;
    settings.password = trial.password;
    const QStringList& chosen = trial.chosenCategories;
    settings.listUrl = QUrl(chosen.isEmpty() ? trial.manualListUrl
                                             : CategoryDraw::listAddress(trial.categoryUrlTemplate,
                                                                         chosen.constFirst(), 1));
    const QString dataFolder = RecordDatabase::defaultDataFolder();
    if (!dataFolder.isEmpty())
        settings.screenshotFile = dataFolder + QLatin1Char('/') + ScreenshotName;
    settings.locateSetting = trial.locate;
    settings.itemPrefixes = trial.itemPrefixes;
    return settings;
}

// Names the first input that is lacking, in the order the check needs them; an empty string means
// it can begin.
QString SiteCheck::Settings::missingInput() const
{
    if (loginUrl.isEmpty() || !loginUrl.isValid())
        return QStringLiteral("配置里没有登录页地址 (main/lurl)");
    if (user.isEmpty() || password.isEmpty())
        return QStringLiteral("没有保存的登录: 请在功能设置的“自动登录淘宝”里填写用户名和密码，"
                              "按确定保存");
    if (listUrl.isEmpty() || !listUrl.isValid())
        return QStringLiteral("配置里没有列表页地址 (main/shouurl, main/mourl)");
    return {};
}

SiteCheck::SiteCheck(TrialView* view, Settings settings, QObject* parent)
    : QObject(parent), m_view(view), m_settings(std::move(settings))
{
    m_stepTimer.setSingleShot(true);
    connect(&m_stepTimer, &QTimer::timeout, this, &SiteCheck::slotStepTimedOut);
    m_listTimer.setSingleShot(true);
    connect(&m_listTimer, &QTimer::timeout, this, &SiteCheck::slotLookAtList);
    if (!m_view)
        return;
    connect(m_view, &TrialView::pageLoadFinished, this, &SiteCheck::slotPageLoaded);
    connect(m_view, &QObject::destroyed, this, [this] {
        if (isRunning())
            stop(QStringLiteral("显示网页的窗口已关闭"));
    });
}

TrialView* SiteCheck::createView(const TrialSettings* settings)
{
    auto* view = new TrialView(nullptr, settings);
    view->setWindowTitle(QStringLiteral("检查网站"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    view->setGeometry(QRect(screen.topLeft() + QPoint(40, 40), kViewSize).intersected(screen));
    view->show();
    view->raise();
    view->activateWindow();
    return view;
}

void SiteCheck::start()
{
    if (isRunning())
        return;
    // Clears what an earlier check left, so results of two checks do not mix.
    m_report = SiteCheckReport();
    m_report.locateSetting = m_settings.locateSetting;
    m_items.clear();
    m_titles.clear();
    m_buttonInView = QRect();
    const QString missing = m_settings.missingInput();
    if (!missing.isEmpty()) {
        stop(missing);
        return;
    }
    if (!m_view) {
        stop(QStringLiteral("没有显示网页的窗口"));
        return;
    }
    qDebug().noquote() << QStringLiteral("检查网站开始:") + m_settings.loginUrl.toString();
    load(Step::LoginPage, m_settings.loginUrl);
}

void SiteCheck::load(Step step, const QUrl& url)
{
    // Set before the load starts, so that its report reaches the right handler.
    m_step = step;
    // The page's own limit should run out first and report a failed load. With a limit of 20000 ms
    // this timer fires at 25000 ms, when no report came at all.
    m_stepTimer.start(m_stepLimitMs + kStepGraceMs);
    m_view->trialPage()->setLoadLimit(m_stepLimitMs);
    m_view->trialPage()->loadReported(url);
}

void SiteCheck::slotPageLoaded(bool ok)
{
    if (!isRunning() || !m_view)
        return;
    // Stopped for every report; a handler that has to wait for another page starts it again.
    m_stepTimer.stop();
    switch (m_step) {
    case Step::LoginPage:
        onLoginPage(ok);
        return;
    case Step::LoginSent:
        onLoginAnswer(ok);
        return;
    case Step::List:
        onList(ok);
        return;
    case Step::Application:
        onApplication(ok);
        return;
    // A load that ends while the application page is examined, or outside a check, moves nothing
    // on.
    case Step::Idle:
    case Step::Examining:
    case Step::Done:
        return;
    }
}

// m_step tells which load is overdue. The text names the page's limit without the grace added in
// load().
void SiteCheck::slotStepTimedOut()
{
    const QString limit = seconds(m_stepLimitMs);
    switch (m_step) {
    case Step::LoginPage:
        stop(QStringLiteral("网站打不开: %1（%2 秒内没有打开）")
                 .arg(m_settings.loginUrl.toString(), limit));
        return;
    case Step::LoginSent:
        stop(QStringLiteral("登录失败: %1 秒内没有看到登录成功的页面").arg(limit));
        return;
    case Step::List:
        stop(QStringLiteral("列表页打不开: %1（%2 秒内没有打开）")
                 .arg(m_settings.listUrl.toString(), limit));
        return;
    case Step::Application:
        stop(QStringLiteral("申请页打不开: %1（%2 秒内没有打开）")
                 .arg(m_items.value(m_itemIndex).toString(), limit));
        return;
    case Step::Idle:
    case Step::Examining:
    case Step::Done:
        return;
    }
}

void SiteCheck::onLoginPage(bool ok)
{
    if (!ok) {
        stop(QStringLiteral("网站打不开: %1（连接被拒绝或 %2 秒内没有打开）")
                 .arg(m_settings.loginUrl.toString(), seconds(m_stepLimitMs)));
        return;
    }
    if (accountPage(m_view->trialPage()->markup())) {
        m_report.loggedIn = true;
        load(Step::List, m_settings.listUrl);
        return;
    }
    // Set before the script runs: the answer page may come in during its wait.
    m_step = Step::LoginSent;
    m_stepTimer.start(m_stepLimitMs + kStepGraceMs);
    const int pressed = PageActions::sendLogin(m_view->page(), m_settings.loginUrl, m_settings.user,
                                               m_settings.password);
    if (m_step == Step::LoginSent && pressed == 0)
        stop(QStringLiteral("登录失败: 登录页上没有可以填写的登录表单: ") +
             m_view->url().toString());
}

void SiteCheck::onLoginAnswer(bool ok)
{
    if (!ok) {
        stop(QStringLiteral("登录失败: 登录后的页面没有打开"));
        return;
    }
    if (accountPage(m_view->trialPage()->markup())) {
        m_report.loggedIn = true;
        qDebug().noquote() << QStringLiteral("检查网站:登录成功");
        load(Step::List, m_settings.listUrl);
        return;
    }
    if (sameDocument(m_view->url(), m_settings.loginUrl)) {
        stop(QStringLiteral("登录失败: 网站没有接受保存的账号和密码"));
        return;
    }
    // A page on the way (a notice, a redirect of the site's own): wait on.
    m_stepTimer.start(m_stepLimitMs + kStepGraceMs);
}

void SiteCheck::onList(bool ok)
{
    // Recorded first, so the report names the address even when the page does not open.
    m_report.listUrl = m_settings.listUrl.toString();
    if (!ok) {
        stop(QStringLiteral("列表页打不开: ") + m_report.listUrl);
        return;
    }
    // Started once per load, not per look, so the repeated looks share one time limit.
    m_listWaited.start();
    slotLookAtList();
}

void SiteCheck::slotLookAtList()
{
    if (m_step != Step::List || !m_view)
        return;
    ListPageReader reader(m_view);
    const std::optional<QList<ListItem>> items = reader.items();
    if (m_step != Step::List)
        return;
    const bool drawn = items && !items->isEmpty();
    // A list drawn by the page's own script may come some time after the load.
    if (!drawn && m_listWaited.elapsed() < qMin(kListDrawMs, m_stepLimitMs)) {
        m_listTimer.start(kListLookMs);
        return;
    }
    const QList<ListItem> found = items.value_or(QList<ListItem>());
    m_report.itemCount = int(found.size());
    for (const ListItem& item : found) {
        if (m_report.firstTitles.size() < kItemsTried)
            m_report.firstTitles << item.title;
        m_items << QUrl(item.url);
        m_titles << item.title;
    }
    qDebug().noquote() << QStringLiteral("检查网站:列表页读到%1个试用品").arg(found.size());
    if (!drawn) {
        finish();
        return;
    }
    openItem(0);
}

// The index must lie inside m_items. The callers see to it: 0 only after items were found, the
// next one only below the last to be tried.
void SiteCheck::openItem(int index)
{
    m_itemIndex = index;
    load(Step::Application, m_items.at(index));
}

void SiteCheck::onApplication(bool ok)
{
    const QUrl item = m_items.value(m_itemIndex);
    if (!ok) {
        stop(QStringLiteral("申请页打不开: ") + item.toString());
        return;
    }
    const QString markup = m_view->trialPage()->markup();
    // Index of the last item to try: if kItemsTried were 3, a list of 20 would give 2 and a list
    // of 2 would give 1.
    const int last = int(qMin<qsizetype>(kItemsTried, m_items.size())) - 1;
    // The last one is examined even when closed, so the report still describes an application
    // page.
    if (closedItem(markup) && m_itemIndex < last) {
        m_report.closedItems << m_titles.value(m_itemIndex) + QLatin1Char(' ') + item.toString();
        openItem(m_itemIndex + 1);
        return;
    }
    examineApplication(markup);
}

void SiteCheck::examineApplication(const QString& markup)
{
    bool titled = false;
    const QString title = MarkedText::between(&titled, TitleStart, TitleEnd, markup);
    m_report.itemTitle = titled ? title : m_titles.value(m_itemIndex);
    m_report.itemUrl = m_view->url().toString();
    m_step = Step::Examining;

    // A look that applies for nothing keeps no record of a miss either.
    const AnswerFinder::Outcome outcome =
        AnswerFinder(m_settings.itemPrefixes)
            .findAnswer(m_view->page(), markup, &m_report.question, &m_report.answer);
    if (m_step != Step::Examining || !m_view)
        return;
    m_report.answered = outcome == AnswerFinder::Answered;
    m_report.answerField = hasAnswerField();
    locateApplyButton();
}

bool SiteCheck::hasAnswerField()
{
    return PageScript::run(m_view->page(), PageScript::call(kAnswerFieldScript, {AnswerInputId}),
                           PageButtonLocator::kTimeoutMs)
        .toBool();
}

void SiteCheck::locateApplyButton()
{
    m_view->window()->raise();
    PageButtonLocator locator(m_view);
    const std::optional<ButtonLocator::Target> target =
        locator.locate(ButtonLocator::Button::Apply);
    if (!m_view)
        return;
    if (target) {
        m_report.applyFound = true;
        m_report.applyScreenPoint = target->screen;
        m_buttonInView = applyButtonViewRect(target->global);
    }
    QTimer::singleShot(kPaintMs, this, &SiteCheck::slotCapture);
}

QRect SiteCheck::applyButtonViewRect(const QPoint& global)
{
    const PageButtonLocator::ViewGeometry geometry = PageButtonLocator::geometryOf(m_view);
    const double zoom = geometry.zoom > 0 ? geometry.zoom : 1.0;
    const QPoint inView = global - geometry.view.topLeft();
    const QString labels =
        PageButtonLocator::labels(ButtonLocator::Button::Apply).join(QLatin1Char('\n'));
    const QVariantMap found =
        PageScript::run(
            m_view->page(),
            PageScript::call(kButtonRectScript, {QString::number(inView.x() / zoom),
                                                 QString::number(inView.y() / zoom), labels}),
            PageButtonLocator::kTimeoutMs)
            .toMap();
    const auto number = [&found](const char* key) {
        const double value = found.value(QLatin1String(key)).toDouble();
        return std::isfinite(value) ? value : 0.0;
    };
    const QRectF viewport(number("left"), number("top"), number("width"), number("height"));
    if (found.isEmpty() || viewport.isEmpty()) {
        // The located point alone, in a box of a small button's size.
        return QRect(inView - QPoint(30, 12), QSize(60, 24));
    }
    m_report.applyPageRect =
        viewport.translated(number("scrollX"), number("scrollY")).toAlignedRect();
    return QRectF(viewport.topLeft() * zoom, viewport.size() * zoom).toAlignedRect();
}

void SiteCheck::slotCapture()
{
    // The check may have been stopped during the paint delay; going on would send finished()
    // twice.
    if (m_step != Step::Examining)
        return;
    // The report names the file only when it was written.
    if (m_view && saveScreenshot(m_buttonInView))
        m_report.screenshotFile = m_settings.screenshotFile;
    finish();
}

bool SiteCheck::saveScreenshot(const QRect& buttonInView)
{
    if (m_settings.screenshotFile.isEmpty())
        return false;
    const PageButtonLocator::ViewGeometry geometry = PageButtonLocator::geometryOf(m_view);
    const QRect screen = PageButtonLocator::toDevicePixels(geometry.view, geometry);
    // What the screen shows there: what the pointer would meet.
    QImage image = ScreenCapture(nullptr, screen.x(), screen.y(), screen.width(), screen.height())
                       .takeImage()
                       .convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        image = m_view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return false;
    if (!buttonInView.isEmpty()) {
        const double ratio = geometry.screenRatio > 0 ? geometry.screenRatio : 1.0;
        const QRectF outline(QPointF(buttonInView.topLeft()) * ratio,
                             QSizeF(buttonInView.size()) * ratio);
        QPainter painter(&image);
        painter.setPen(QPen(Qt::red, 3 * ratio));
        const double gap = kOutlineGap * ratio;
        painter.drawRect(outline.adjusted(-gap, -gap, gap, gap));
    }
    if (!PrivateFile::makeFolder(QFileInfo(m_settings.screenshotFile).absolutePath()))
        return false;
    QFile file(m_settings.screenshotFile);
    if (!PrivateFile::open(file, QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return image.save(&file, "PNG");
}

// The reason has to be stored before finish(), which logs the problems of the report.
void SiteCheck::stop(const QString& reason)
{
    m_report.stopReason = reason;
    finish();
}

// Ends every check, complete or not. Both timers stop and m_step becomes Done first, so late loads
// and timeouts find nothing to do. The queued call reads m_report when it runs, and Qt drops it if
// this object is deleted before that.
void SiteCheck::finish()
{
    m_stepTimer.stop();
    m_listTimer.stop();
    m_step = Step::Done;
    for (const QString& line : m_report.problems())
        qDebug().noquote() << QStringLiteral("检查网站:") + line;
    // Never from inside start(): its caller connects to finished() afterwards
    // and may wait in a loop of its own.
    QMetaObject::invokeMethod(
        this, [this] { emit finished(m_report); }, Qt::QueuedConnection);
}
