// Closes every message box that shows while it lives, keeping each box's
// title and text ("title|text"), so that a walk that ends in a box goes on
// and the test can read what it said.
#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

class MessageWatcher : public QObject
{
public:
    MessageWatcher();

    QStringList messages;

private:
    QTimer m_timer;
};
