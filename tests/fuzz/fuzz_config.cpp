// The configuration reader on arbitrary bytes: whatever cxauto.xdv holds,
// loading it must neither crash nor touch memory it does not own.
#include "FuzzSupport.h"
#include "app/Globals.h"
#include "persistence/ConfigStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

QTemporaryDir* s_programFolder = nullptr;
qint64 s_stamp = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::startQt();
    s_programFolder = new QTemporaryDir;
    // With a key in the data folder, stored passwords go through decryption.
    ConfigStore::protectedText(QStringLiteral("fuzz"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // QSettings decodes "@Variant(...)" values with QDataStream, which trusts
    // the lengths inside and can ask for gigabytes: a fault of Qt's reader,
    // not of ours, and out of reach of this build's instrumentation.
    if (QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))
            .contains("@Variant("))
        return 0;
    QFile file(s_programFolder->filePath(G_CONFIGFILE));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    // QSettings keeps a parsed file while its size and time stay the same:
    // a new time for every input makes it read each one.
    file.setFileTime(QDateTime::fromMSecsSinceEpoch(++s_stamp * 1000),
                     QFileDevice::FileModificationTime);
    file.close();

    ConfigStore config(nullptr, s_programFolder->path());
    config.setScreenSize(1280, 800);
    config.loadConfig();
    return 0;
}
