// Which window is in front and which program owns it, and bringing one
// of ours there.
#pragma once

#include <QString>

class ForegroundWindow
{
public:
    ForegroundWindow() = delete;

    static bool raiseWindowByTitle(const QString& title);
    static QString foregroundTitle();
    static QString processName(quint32 processId);
    static QString foregroundProcessName();
};
