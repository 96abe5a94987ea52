// Cuts what an SMTP server sends into replies. Lines end in LF (CR LF on
// the wire); every line of a reply but its last carries a dash after the
// three-digit code. What arrives may stop anywhere, also inside a line.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class SmtpReplyReader
{
public:
    enum class Result {
        // Nothing complete yet: wait for more.
        Incomplete,
        Complete,
        // A line longer, or a reply longer, than any server's can be: the
        // server is not to be believed, and nothing more is read from it.
        Malformed,
    };

    // RFC 5321 allows 512 bytes; a little more is still taken.
    static constexpr qsizetype MaxLineBytes = 2048;
    static constexpr qsizetype MaxReplyLines = 256;

    void append(const QByteArray& bytes);
    // The lines of the next complete reply, each with its line end, as
    // Latin-1 text; `lines` is untouched unless the result is Complete.
    Result takeReply(QStringList* lines);
    void clear();

    // The last line of a reply has a blank (or nothing) after its code.
    static bool isContinuation(const QString& line);

private:
    QByteArray m_pending;
    QStringList m_lines;
    bool m_malformed = false;
};
