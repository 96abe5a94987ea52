// Tells from the first moment whether the application has begun to quit.
// Qt's own aboutToQuit comes only after every nested event loop has returned,
// and those loops return at once on quit, so work that runs on in them needs
// to know earlier.
#pragma once

#include <QObject>

#include <atomic>

class QuitWatcher : public QObject
{
    Q_OBJECT

public:
    // The application's watcher, made and installed on first use.
    static QuitWatcher* instance();
    // Safe from any thread.
    static bool hasBegun();

signals:
    // Emitted on the GUI thread, once, before any window closes.
    void quitBegun();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit QuitWatcher(QObject* parent);
    void markBegun();

    static std::atomic<bool> s_begun;
};
