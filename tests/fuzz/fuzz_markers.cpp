// The marker cutters on arbitrary markers and page text. Besides not
// crashing, each cut must come out of the text it was cut from.
#include "FuzzSupport.h"
#include "trial/AnswerFinder.h"
#include "trial/MarkedText.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

using FuzzSupport::require;

namespace {

// Markers are short in practice; the page text takes the rest of the input.
constexpr size_t kMaxMarkerBytes = 32;

// The item pages a question's link must lead to.
QStringList itemPrefixes()
{
    return {QStringLiteral("http://item.taobao.com/item.htm")};
}

// The provider may stop before `maxBytes`, so empty and very short markers occur too. Bytes that
// are not valid UTF-8 turn into replacement characters.
QString takeText(FuzzedDataProvider& input, size_t maxBytes)
{
    return QString::fromStdString(input.ConsumeRandomLengthString(maxBytes));
}

void checkBetween(const QString& start, const QString& end, const QString& text)
{
    bool ok = true;
    const QString value = MarkedText::between(&ok, start, end, text);
    require(ok == !value.isEmpty(), "between is ok exactly when it found a value");
    require(!ok || text.contains(start + value + end), "between cuts between its markers");
}

void checkExtractPair(const QString& startA, const QString& endA, const QString& startB,
                      const QString& endB, const QString& text)
{
    bool found = false;
    const QStringList pair = AnswerFinder::extractPair(&found, startA, endA, startB, endB, text);
    if (!found)
        return;
    // Comes before at(0) and at(1), which need a list of two.
    require(pair.size() == 2, "extractPair gives two values");
    require(text.contains(startA + pair.at(0) + endA), "extractPair's first value");
    require(text.contains(startB + pair.at(1) + endB), "extractPair's second value");
}

void checkExtractQuestion(const QString& text)
{
    bool found = false;
    QString question;
    QString itemLink;
    AnswerFinder::extractQuestion(&found, &question, &itemLink, text, itemPrefixes());
    require(!found || (!question.isEmpty() && AnswerFinder::isItemLink(itemLink, itemPrefixes())),
            "extractQuestion finds a question and an item link");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::startQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // The seeds end with a start position a second cutter once took; it is
    // read still, so that they keep their meaning.
    input.ConsumeIntegral<int>();
    const QString startA = takeText(input, kMaxMarkerBytes);
    const QString endA = takeText(input, kMaxMarkerBytes);
    const QString startB = takeText(input, kMaxMarkerBytes);
    const QString endB = takeText(input, kMaxMarkerBytes);
    const QString text = QString::fromStdString(input.ConsumeRemainingBytesAsString());

    checkBetween(startA, endA, text);
    checkExtractPair(startA, endA, startB, endB, text);
    checkExtractQuestion(text);
    return 0;
}
