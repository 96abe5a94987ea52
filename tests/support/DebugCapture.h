// Collects the program's debug lines while it lives, from any thread. Pages'
// console messages carry a category of their own and are left out.
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

class DebugCapture
{
public:
    // Debug lines only, or every message the program writes (warnings too).
    enum Kinds { DebugLines, AllMessages };

    explicit DebugCapture(Kinds kinds = DebugLines)
    {
        QMutexLocker locker(&mutex());
        store().clear();
        allKinds() = kinds == AllMessages;
        m_previous = qInstallMessageHandler(&DebugCapture::handle);
    }
    ~DebugCapture() { qInstallMessageHandler(m_previous); }
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    static QStringList lines()
    {
        QMutexLocker locker(&mutex());
        return store();
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        const bool program = !context.category || qstrcmp(context.category, "default") == 0;
        QMutexLocker locker(&mutex());
        if (program && (type == QtDebugMsg || allKinds()))
            store() << message;
    }
    static QStringList& store()
    {
        static QStringList all;
        return all;
    }
    static bool& allKinds()
    {
        static bool all = false;
        return all;
    }
    static QMutex& mutex()
    {
        static QMutex lock;
        return lock;
    }

    QtMessageHandler m_previous = nullptr;
};
