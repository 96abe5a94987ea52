/*
 * Runs a local HTTP server that plays a shop's trial pages and remembers what clients do on them.
 * Each route turns the request into arguments for SitePages and sends back the page; the login,
 * apply, collect and application page routes also append to lists. Handlers run on the HTTP
 * library's threads while the outer class copies or clears those lists for its caller, so both
 * sides take the same mutex. The login cookie ties the steps together: login sets it, the account
 * page shows it, and a posted application is stored under it. Addresses depend on the port, so
 * they are meant to be asked for after start().
 */
#include "TrialSite.h"

#include "LoopbackServer.h"
#include "SiteCatalogue.h"
#include "SitePages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

QString param(const httplib::Request& request, const char* name)
{
    // An absent parameter comes back as an empty string, so callers that go on to toInt() get 0
    // for a missing or non-numeric value.
    return text(request.get_param_value(name));
}

// The raw value of one cookie of the request; empty when it was not sent.
QByteArray cookie(const httplib::Request& request, const QByteArray& name)
{
    const QByteArray header = QByteArray::fromStdString(request.get_header_value("Cookie"));
    for (const QByteArray& pair : header.split(';')) {
        // Browsers separate pairs with "; ", so each pair after the first starts with a space.
        // From "a=1; lgc=tom%20b" the second pair trims to "lgc=tom%20b", the equals sign is at 3
        // and the result is "tom%20b". Further equals signs stay part of the value.
        const QByteArray trimmed = pair.trimmed();
        const int equals = trimmed.indexOf('=');
        if (equals > 0 && trimmed.left(equals) == name)
            return trimmed.mid(equals + 1);
    }
    return {};
}

// Undoes the percent-encoding that login() applies to the cookie. No session is kept on the
// server: an empty result is what the handlers take as not logged in.
QString accountOf(const httplib::Request& request)
{
    return QUrl::fromPercentEncoding(cookie(request, "lgc"));
}

void send(httplib::Response& response, const SitePages::Page& page)
{
    response.set_content(page.body.toStdString(), page.contentType.toStdString());
}

void notFound(httplib::Response& response)
{
    response.status = 404;
    response.set_content("<html><body>没有这个宝贝</body></html>", "text/html; charset=utf-8");
}

// Returns null when the catalogue has no item for the id, so callers must check before using the
// result.
const SiteItem* requestedItem(const httplib::Request& request)
{
    return SiteCatalogue::item(param(request, "id").toInt());
}

// Rebuilds a query object from the parsed parameters, because PageShape reads its settings from a
// QUrlQuery. The parameters are sorted by name, so their order in the address is lost.
PageShape shapeOf(const httplib::Request& request)
{
    QUrlQuery query;
    for (const auto& [name, value] : request.params)
        query.addQueryItem(text(name), text(value));
    return PageShape::fromQuery(query);
}

} // namespace

class TrialSite::Server
{
public:
    // Routes are registered once, before listening can begin, so a stop and a new start must not
    // add them again.
    Server() { addRoutes(); }

    bool start(int wanted)
    {
        // A flag left over from an earlier stop() would make /hang answer at once after a restart.
        stopping = false;
        return loopback.start(wanted);
    }

    void stop()
    {
        {
            // Setting the flag under the mutex keeps a /hang handler from missing the wake-up
            // between testing the flag and going to sleep. The lock has to be released before the
            // server is stopped, since a woken handler must take it again to leave its wait.
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        loopback.stop();
    }

    // Worked out from the port on each call, so it follows a restart on another port.
    QString baseUrl() const { return SiteAddresses::onLoopback(loopback.port()).baseUrl(); }

    LoopbackServer loopback;
    // Bound to an object inside loopback, so loopback must stay declared before it.
    httplib::Server& http = loopback.http();

    // Guards stopping and the four lists. It is not recursive: code holding it must not call
    // hasApplied() or appliedJson(), which lock it themselves. Mutable because those two are
    // const.
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    QList<SiteApplication> applications;
    QList<SiteLogin> logins;
    QList<QString> collected;
    QList<int> visits;
    // Atomic because the list handler reads it without taking the mutex.
    std::atomic<bool> endless{false};

private:
    void addRoutes()
    {
        http.Get("/", [this](const httplib::Request&, httplib::Response& response) {
            send(response, SitePages::index(baseUrl()));
        });
        http.Get("/member/login.jhtml", [](const httplib::Request& request,
                                           httplib::Response& response) {
            QStringList types{QStringLiteral("submit")};
            if (request.has_param("buttons")) {
                types = param(request, "buttons").split(QLatin1Char(','));
                // An empty type stands for a button without the attribute: "submit,none" becomes
                // "submit" and "", which gives two login buttons, the second without a type.
                std::replace(types.begin(), types.end(), QStringLiteral("none"), QString());
            }
            send(response, SitePages::login(types, param(request, "hold") == "1", {}));
        });
        http.Post("/member/login.jhtml",
                  [this](const httplib::Request& request, httplib::Response& response) {
                      login(request, response);
                  });
        http.Get("/my.htm", [](const httplib::Request& request, httplib::Response& response) {
            const QString account = accountOf(request);
            if (account.isEmpty()) {
                response.set_redirect("/member/login.jhtml");
                return;
            }
            send(response, SitePages::account(account));
        });
        http.Get("/list.htm", [this](const httplib::Request& request, httplib::Response& response) {
            send(response, SitePages::list(param(request, "q"), endless, shapeOf(request)));
        });
        http.Get("/apply.htm",
                 [this](const httplib::Request& request, httplib::Response& response) {
                     application(requestedItem(request), request, response);
                 });
        // The same page where the item's number is in the path.
        http.Get(R"(/apply/(\d+)\.htm)", [this](const httplib::Request& request,
                                                httplib::Response& response) {
            // The pattern admits only digits, but a number too large for int still turns into 0.
            application(SiteCatalogue::item(text(request.matches[1]).toInt()), request, response);
        });
        http.Get("/done.htm", [](const httplib::Request& request, httplib::Response& response) {
            const SiteItem* item = requestedItem(request);
            if (!item)
                return notFound(response);
            send(response, SitePages::done(*item));
        });
        http.Post("/apply", [this](const httplib::Request& request, httplib::Response& response) {
            // Stored as posted: a repeated application is appended again, and a request without
            // the cookie is stored with an empty account.
            SiteApplication application{param(request, "id").toInt(), accountOf(request),
                                        param(request, "answer")};
            {
                std::lock_guard<std::mutex> lock(mutex);
                applications << application;
            }
            response.set_content("{\"result\":\"ok\"}", "application/json");
        });
        http.Get("/promo.htm", [](const httplib::Request&, httplib::Response& response) {
            send(response, SitePages::promotion());
        });
        http.Post("/collect", [this](const httplib::Request& request, httplib::Response& response) {
            collect(request);
            response.set_content("<html><body>领取成功</body></html>", "text/html; charset=utf-8");
        });
        http.Get("/item.htm", [](const httplib::Request& request, httplib::Response& response) {
            const SiteItem* item = requestedItem(request);
            if (!item)
                return notFound(response);
            send(response, SitePages::itemPage(*item));
        });
        http.Get("/member/task.htm", [](const httplib::Request&, httplib::Response& response) {
            send(response, SitePages::taskPage());
        });
        http.Get("/redirect", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/my.htm");
            // The redirect also carries a body, so a client that does not follow it still receives
            // some text.
            response.set_content("<html><body>moved to /my.htm</body></html>",
                                 "text/html; charset=utf-8");
        });
        http.Get("/hang", [this](const httplib::Request& request, httplib::Response& response) {
            // Bounds the wait to a minute: a missing or negative value gives 0 and an immediate
            // answer, 90000 gives 60000.
            const int ms = std::clamp(param(request, "ms").toInt(), 0, 60000);
            std::unique_lock<std::mutex> lock(mutex);
            // The wait releases the mutex while sleeping, so other handlers can go on recording.
            // It ends when the time is up or stop() sets the flag; the predicate sends spurious
            // wake-ups back to sleep.
            wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping; });
            response.set_content("<html><body>late answer</body></html>",
                                 "text/html; charset=utf-8");
        });
        http.Get("/applied", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(appliedJson().toStdString(), "application/json");
        });
    }

    void application(const SiteItem* item, const httplib::Request& request,
                     httplib::Response& response)
    {
        if (!item)
            return notFound(response);
        {
            // The inner block must end before hasApplied() is called below, which locks the same
            // mutex and would otherwise deadlock. Unknown items have already been answered with
            // 404 and leave no visit.
            std::lock_guard<std::mutex> lock(mutex);
            visits << item->id;
        }
        send(response,
             SitePages::application(*item, baseUrl(), hasApplied(item->id, accountOf(request)),
                                    shapeOf(request)));
    }

    void login(const httplib::Request& request, httplib::Response& response)
    {
        // The attempt is recorded before it is judged, so logins also holds those with an empty
        // name or a wrong password.
        const SiteLogin attempt{param(request, "TPL_username"), param(request, "TPL_password")};
        {
            std::lock_guard<std::mutex> lock(mutex);
            logins << attempt;
        }
        if (attempt.user.isEmpty()) {
            send(response, SitePages::login({QStringLiteral("submit")}, false,
                                            QStringLiteral("请输入账户名")));
            return;
        }
        const SiteAccount* known = SiteCatalogue::account(attempt.user);
        // Only a name found in the catalogue has its password compared; any other non-empty name
        // is let in with whatever password came with it.
        if (known && known->password != attempt.password) {
            send(response, SitePages::login({QStringLiteral("submit")}, false,
                                            QStringLiteral("密码和账户名不匹配")));
            return;
        }
        // Encoding keeps semicolons, spaces and non-ASCII characters in a name from breaking the
        // cookie header.
        const std::string value = QUrl::toPercentEncoding(attempt.user).toStdString();
        response.set_header("Set-Cookie", "lgc=" + value + "; Path=/");
        // Adds a second Set-Cookie header beside the first instead of replacing it. The handlers
        // here read back only lgc.
        response.set_header("Set-Cookie", "tracknick=" + value + "; Path=/");
        response.set_redirect("/my.htm");
    }

    // Keeps the values and drops the field names. A form with a=tom, b empty and c=1 adds "tom"
    // and "1".
    void collect(const httplib::Request& request)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& [name, value] : request.params) {
            if (!value.empty())
                collected << text(value);
        }
    }

    bool hasApplied(int itemId, const QString& account) const
    {
        // Without this check, one application posted without a cookie would make its item look
        // applied for to every visitor who is not logged in.
        if (account.isEmpty())
            return false;
        std::lock_guard<std::mutex> lock(mutex);
        return std::any_of(
            applications.cbegin(), applications.cend(), [&](const SiteApplication& application) {
                return application.itemId == itemId && application.account == account;
            });
    }

    // Lists the applications of all accounts in the order they were posted; with none the result
    // is an empty array.
    QByteArray appliedJson() const
    {
        QJsonArray list;
        std::lock_guard<std::mutex> lock(mutex);
        for (const SiteApplication& application : applications) {
            list.append(QJsonObject{{QStringLiteral("item"), application.itemId},
                                    {QStringLiteral("account"), application.account},
                                    {QStringLiteral("answer"), application.answer}});
        }
        return QJsonDocument(list).toJson(QJsonDocument::Compact);
    }
};

TrialSite::TrialSite() : m_server(std::make_unique<Server>()) {}

TrialSite::~TrialSite()
{
    // Must run while the server object is whole: its mutex and condition variable are destroyed
    // before loopback, and a handler still waiting in /hang uses both.
    stop();
}

bool TrialSite::start(int port)
{
    return m_server->start(port);
}

void TrialSite::stop()
{
    m_server->stop();
}

bool TrialSite::isRunning() const
{
    return m_server->loopback.isRunning();
}

int TrialSite::port() const
{
    return m_server->loopback.port();
}

QString TrialSite::baseUrl() const
{
    return m_server->baseUrl();
}

QUrl TrialSite::url(const QString& pathAndQuery) const
{
    return QUrl(baseUrl() + pathAndQuery);
}

// Built afresh from the current base address on each call, so an address handed out earlier does
// not follow a restart on another port.
SiteAddresses TrialSite::addresses() const
{
    return SiteAddresses(baseUrl());
}

QString TrialSite::loginUrl() const
{
    return addresses().loginUrl();
}

QString TrialSite::manualListUrl() const
{
    return addresses().manualListUrl();
}

QString TrialSite::listTemplateUrl() const
{
    return addresses().listTemplateUrl();
}

QString TrialSite::manualListUrl(const PageShape& shape) const
{
    return addresses().manualListUrl(shape);
}

QString TrialSite::listTemplateUrl(const PageShape& shape) const
{
    return addresses().listTemplateUrl(shape);
}

QUrl TrialSite::listUrl(const PageShape& shape) const
{
    return addresses().listUrl(shape);
}

QUrl TrialSite::applicationUrl(int itemId) const
{
    return addresses().applicationUrl(itemId);
}

QUrl TrialSite::applicationUrl(int itemId, const QString& variant) const
{
    return addresses().applicationUrl(itemId, variant);
}

QUrl TrialSite::applicationUrl(int itemId, const PageShape& shape) const
{
    return addresses().applicationUrl(itemId, shape);
}

QUrl TrialSite::doneUrl(int itemId) const
{
    return addresses().doneUrl(itemId);
}

QUrl TrialSite::promoUrl() const
{
    return addresses().promoUrl();
}

QUrl TrialSite::itemUrl(int itemId) const
{
    return addresses().itemUrl(itemId);
}

QStringList TrialSite::itemPagePrefixes() const
{
    return addresses().itemPagePrefixes();
}

void TrialSite::pointConfigAt(const QString& iniFile, const PageShape& shape) const
{
    addresses().pointConfigAt(iniFile, shape);
}

QList<SiteApplication> TrialSite::applications() const
{
    // The returned copy is made before the lock is released, so the caller's list does not change
    // when later requests append to the original. The three getters below work the same way.
    std::lock_guard<std::mutex> lock(m_server->mutex);
    return m_server->applications;
}

QList<SiteLogin> TrialSite::logins() const
{
    std::lock_guard<std::mutex> lock(m_server->mutex);
    return m_server->logins;
}

QList<QString> TrialSite::collected() const
{
    std::lock_guard<std::mutex> lock(m_server->mutex);
    return m_server->collected;
}

QList<int> TrialSite::applicationVisits() const
{
    std::lock_guard<std::mutex> lock(m_server->mutex);
    return m_server->visits;
}

void TrialSite::setEndless(bool endless)
{
    // Takes effect with the next list page served; pages already sent stay as they are.
    m_server->endless = endless;
}

void TrialSite::clearRecords()
{
    // One lock covers all four lists, so no request can record between two of the clears. Emptying
    // applications also makes hasApplied() false again, so application pages are served as not yet
    // applied for. The endless setting is kept.
    std::lock_guard<std::mutex> lock(m_server->mutex);
    m_server->applications.clear();
    m_server->logins.clear();
    m_server->collected.clear();
    m_server->visits.clear();
}
