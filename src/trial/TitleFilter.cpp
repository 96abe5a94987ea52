#include "TitleFilter.h"

#include "persistence/TrialSettings.h"

#include <QRegularExpression>

TitleFilter::TitleFilter(const QString& includeWords, const QString& excludeWords)
    : m_include(words(includeWords)), m_exclude(words(excludeWords))
{
}

TitleFilter TitleFilter::fromSettings(const TrialSettings& settings)
{
    return TitleFilter(settings.includeWords, settings.excludeWords);
}

QStringList TitleFilter::words(const QString& text)
{
    // Chinese input gives full-width commas, enumeration commas and blanks.
    static const QRegularExpression separators(QStringLiteral("[\\s,\\x{FF0C}\\x{3001}\\x{3000}]+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    // A run of mixed separators splits once, and empty parts at the ends are dropped: " a, ,b "
    // gives "a" and "b".
    return text.split(separators, Qt::SkipEmptyParts);
}

TitleFilter::Verdict TitleFilter::judge(const QString& title) const
{
    // Exclusion goes first, so a title holding words of both lists is Excluded.
    if (holdsAny(title, m_exclude))
        return Verdict::Excluded;
    if (!m_include.isEmpty() && !holdsAny(title, m_include))
        return Verdict::NotIncluded;
    return Verdict::Open;
}

bool TitleFilter::holdsAny(const QString& title, const QStringList& words)
{
    for (const QString& word : words) {
        if (title.contains(word, Qt::CaseInsensitive))
            return true;
    }
    return false;
}
