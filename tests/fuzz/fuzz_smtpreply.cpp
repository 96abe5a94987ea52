// The SMTP reply reader on whatever a server may send. The first byte picks
// how the rest arrives in pieces; read in those pieces or all at once, the
// same replies must come out, each well formed, together a start of what
// was sent, and no line or reply beyond the reader's limits.
#include "FuzzSupport.h"
#include "mail/SmtpReplyReader.h"

#include <cstddef>
#include <cstdint>

using FuzzSupport::require;

namespace {

struct Reading
{
    QList<QStringList> replies;
    bool malformed = false;
};

void takeAll(SmtpReplyReader& reader, Reading& reading)
{
    for (;;) {
        QStringList lines;
        const SmtpReplyReader::Result result = reader.takeReply(&lines);
        if (result == SmtpReplyReader::Result::Incomplete)
            return;
        if (result == SmtpReplyReader::Result::Malformed) {
            reading.malformed = true;
            return;
        }
        reading.replies.append(lines);
    }
}

Reading readInPieces(const QByteArray& sent, uint8_t seed)
{
    SmtpReplyReader reader;
    Reading reading;
    quint32 state = seed;
    for (qsizetype at = 0; at < sent.size() && !reading.malformed;) {
        state = state * 1103515245u + 12345u;
        const qsizetype piece = 1 + (state >> 16) % 97;
        reader.append(sent.mid(at, piece));
        at += piece;
        takeAll(reader, reading);
    }
    return reading;
}

void checkReply(const QStringList& lines)
{
    require(!lines.isEmpty(), "a reply has a line");
    require(lines.size() <= SmtpReplyReader::MaxReplyLines, "a reply within the line limit");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        require(line.endsWith(QLatin1Char('\n')), "a line ends in LF");
        require(line.indexOf(QLatin1Char('\n')) == line.size() - 1, "one LF per line");
        require(line.size() <= SmtpReplyReader::MaxLineBytes, "a line within the byte limit");
        const bool last = i == lines.size() - 1;
        require(SmtpReplyReader::isContinuation(line) != last, "only the last line ends it");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::startQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray sent(reinterpret_cast<const char*>(data) + 1,
                          static_cast<qsizetype>(size - 1));

    SmtpReplyReader whole;
    Reading atOnce;
    whole.append(sent);
    takeAll(whole, atOnce);
    const Reading inPieces = readInPieces(sent, data[0]);
    require(atOnce.replies == inPieces.replies, "pieces give the replies that the whole gives");
    require(atOnce.malformed == inPieces.malformed, "pieces and the whole agree on a bad reply");

    QByteArray taken;
    for (const QStringList& reply : atOnce.replies) {
        checkReply(reply);
        for (const QString& line : reply)
            taken += line.toLatin1();
    }
    require(sent.startsWith(taken), "the replies are what was sent, in order");
    return 0;
}
