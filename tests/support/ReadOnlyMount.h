// A folder made read-only for everyone, root included, by a bind mount of
// itself; unmounted again in every outcome.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

class ReadOnlyMount
{
public:
    explicit ReadOnlyMount(const QString& folder) : m_folder(folder)
    {
        m_mounted = mount({QStringLiteral("--bind"), folder, folder});
        m_readOnly =
            m_mounted && mount({QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), folder});
    }
    ~ReadOnlyMount()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_folder});
    }
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

    bool isReadOnly() const { return m_readOnly; }

private:
    static bool mount(const QStringList& arguments)
    {
        return QProcess::execute(QStringLiteral("mount"), arguments) == 0;
    }

    QString m_folder;
    bool m_mounted = false;
    bool m_readOnly = false;
};
