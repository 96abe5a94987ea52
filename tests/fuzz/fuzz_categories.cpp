// The category reader on arbitrary page text. Besides not crashing or
// hanging, every entry must split back into what was stored: one group key
// and its items, each a name and a numeric id around a single "&", the
// groups in ascending key order.
#include "FuzzSupport.h"
#include "trial/TrialCatalogue.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using FuzzSupport::require;

namespace {

// An id goes into the list address as it stands: digits only.
bool isNumber(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

bool isNameAndId(const QString& part)
{
    const QStringList pieces = part.split(QLatin1Char('&'));
    return pieces.size() == 2 && !pieces.at(0).isEmpty() && isNumber(pieces.at(1));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::startQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString page =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList entries = TrialCatalogue::parseCategories(page);
    QString previousKey;
    for (const QString& entry : entries) {
        const QStringList halves = entry.split(QLatin1Char('^'));
        require(halves.size() == 2, "one \"^\" per entry");
        require(isNameAndId(halves.at(0)), "the group key is a name and an id");
        require(previousKey.isEmpty() || previousKey < halves.at(0), "keys ascend");
        previousKey = halves.at(0);
        QStringList items = halves.at(1).split(QLatin1Char(','));
        require(items.size() >= 2 && items.takeLast().isEmpty(), "items, each ended by \",\"");
        for (const QString& item : items)
            require(isNameAndId(item), "an item is a name and an id");
    }
    return 0;
}
