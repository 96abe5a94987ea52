/*
 * Buffers the incoming bytes and hands them out one reply at a time: the caller appends, then
 * calls takeReply() until it reports Incomplete. Lines of an unfinished reply are kept between
 * calls. Going over a size limit sets a malformed state that lasts until clear().
 */
#include "mail/SmtpReplyReader.h"

void SmtpReplyReader::append(const QByteArray& bytes)
{
    if (!m_malformed)
        m_pending.append(bytes);
}

SmtpReplyReader::Result SmtpReplyReader::takeReply(QStringList* lines)
{
    qsizetype from = 0;
    Result result = Result::Incomplete;
    while (!m_malformed && result == Result::Incomplete) {
        const qsizetype end = m_pending.indexOf('\n', from);
        if (end < 0) {
            // A line still without its LF is refused once it is too long, instead of being
            // buffered further.
            m_malformed = m_pending.size() - from > MaxLineBytes;
            break;
        }
        if (end + 1 - from > MaxLineBytes) {
            m_malformed = true;
            break;
        }
        const QString line = QString::fromLatin1(m_pending.mid(from, end + 1 - from));
        from = end + 1;
        m_lines.append(line);
        if (isContinuation(line)) {
            m_malformed = m_lines.size() >= MaxReplyLines;
        } else {
            *lines = m_lines;
            m_lines.clear();
            result = Result::Complete;
        }
    }
    // Bytes of a partial line or of the next reply stay for the following call.
    m_pending.remove(0, from);
    if (m_malformed) {
        m_pending.clear();
        m_lines.clear();
        return Result::Malformed;
    }
    return result;
}

void SmtpReplyReader::clear()
{
    m_pending.clear();
    m_lines.clear();
    m_malformed = false;
}

bool SmtpReplyReader::isContinuation(const QString& line)
{
    return line.size() > 3 && line.at(3) == QLatin1Char('-');
}
