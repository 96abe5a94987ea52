// The program's clicker on a worker thread of its own, for as long as the
// program runs. From the first moment of quitting it makes no click, and a
// submit already clicked is waited for while the window and its page still
// live; the thread is gone before the values the clicker reads are.
#pragma once

#include <QObject>
#include <QThread>

class Clicker;

class ClickerHost : public QObject
{
    Q_OBJECT

public:
    explicit ClickerHost(QObject* parent = nullptr);
    ~ClickerHost() override;

    Clicker* clicker() const { return m_clicker; }

private:
    void stop();

    QThread m_thread;
    Clicker* m_clicker = nullptr;
};
