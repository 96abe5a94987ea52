#include "PageScript.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>

#include <functional>
#include <memory>

namespace {

// What a callback delivers; shared so that a callback arriving after the
// wait gave up writes into something that still exists.
template <typename T> struct Answer
{
    T value;
    bool arrived = false;
    QPointer<QEventLoop> loop;
};

template <typename T>
T waitFor(QWebEnginePage* page, int timeoutMs,
          const std::function<void(std::function<void(const T&)>)>& ask)
{
    auto answer = std::make_shared<Answer<T>>();
    ask([answer](const T& value) {
        answer->value = value;
        answer->arrived = true;
        if (answer->loop)
            answer->loop->quit();
    });
    if (!answer->arrived) {
        QEventLoop loop;
        answer->loop = &loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(page, &QObject::destroyed, &loop, &QEventLoop::quit);
        deadline.start(timeoutMs);
        loop.exec();
    }
    return answer->value;
}

} // namespace

QString PageScript::literal(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString PageScript::call(const char* function, const QStringList& arguments)
{
    QStringList literals;
    for (const QString& argument : arguments)
        literals << literal(argument);
    return QString::fromUtf8(function) + QLatin1Char('(') + literals.join(QLatin1Char(',')) +
           QLatin1Char(')');
}

QVariant PageScript::run(QWebEnginePage* page, const QString& script, int timeoutMs)
{
    return waitFor<QVariant>(page, timeoutMs, [page, &script](auto deliver) {
        page->runJavaScript(script, kWorld, deliver);
    });
}
