/*
 * Judges from the environment variables, and at most one file test, whether a display can be
 * reached before Qt tries it, and words the message for when none can. platforms() supplies the
 * candidates to both hasDisplay() and missingText(), so the verdict and the message speak of the
 * same plugins. One reachable candidate is enough.
 */
#include "app/DisplayCheck.h"

#include <QFileInfo>

#include <algorithm>

namespace {

bool isSet(const QProcessEnvironment& environment, const char* name)
{
    // A variable that is set but blank counts as unset.
    return !environment.value(QLatin1String(name)).trimmed().isEmpty();
}

bool waylandSocketExists(const QProcessEnvironment& environment)
{
    // Without WAYLAND_DISPLAY the client library tries "wayland-0" in the runtime folder.
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    // Without the empty check, an unset runtime folder would make this look for "/wayland-0" in
    // the root folder.
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/wayland-0"));
}

// A plugin may carry options after a colon ("xcb:foo").
QString pluginName(const QString& platform)
{
    return platform.section(QLatin1Char(':'), 0, 0).trimmed();
}

bool canConnect(const QString& platform, const QProcessEnvironment& environment)
{
    const QString name = pluginName(platform);
    if (name == QLatin1String("xcb"))
        return isSet(environment, "DISPLAY");
    // The prefix also covers variants such as "wayland-egl".
    if (name.startsWith(QLatin1String("wayland")))
        return isSet(environment, "WAYLAND_DISPLAY") || waylandSocketExists(environment);
    return true;
}

} // namespace

QStringList DisplayCheck::platforms(const QProcessEnvironment& environment)
{
    // "wayland;xcb" gives two names; an unset variable or a lone ";" gives none, so the fallback
    // below applies.
    QStringList names = environment.value(QStringLiteral("QT_QPA_PLATFORM"))
                            .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Unset, Qt would take its default, which is xcb on an X11 build.
    if (names.isEmpty())
        names << QStringLiteral("xcb");
    return names;
}

bool DisplayCheck::hasDisplay(const QProcessEnvironment& environment)
{
    const QStringList names = platforms(environment);
    return std::any_of(names.cbegin(), names.cend(), [&environment](const QString& name) {
        return canConnect(name, environment);
    });
}

QString DisplayCheck::missingText(const QProcessEnvironment& environment)
{
    QStringList needs;
    // Other plugins add nothing here: canConnect() accepts them, so hasDisplay() is already true.
    for (const QString& platform : platforms(environment)) {
        const QString name = pluginName(platform);
        if (name == QLatin1String("xcb"))
            needs << QStringLiteral("xcb 需要 DISPLAY");
        else if (name.startsWith(QLatin1String("wayland")))
            needs << QStringLiteral("%1 需要 WAYLAND_DISPLAY").arg(name);
    }
    return QStringLiteral("pindor 找不到桌面显示(%1)，本次启动结束")
        .arg(needs.join(QStringLiteral(", ")));
}
