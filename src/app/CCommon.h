// Small shared services: which window is in front and who owns it, and
// whether the program folder is writable.
#pragma once

#include <QString>

class CCommon
{
public:
    CCommon() = delete;

    static bool raiseWindowByTitle(const QString& title);
    static QString foregroundTitle();
    static QString processName(quint32 processId);
    static QString foregroundProcessName();

    // Checks that the program folder is writable for this user and says so
    // in the log; it changes no access rights.
    static bool setFolderAccess();
};
