// The user's keyword filter on item titles (main/includewords and
// main/excludewords): an excluded word keeps an item closed; with include
// words set, only an item whose title holds one of them is opened. Words are
// separated by blanks or commas; matching ignores the case of Latin letters.
#pragma once

#include <QString>
#include <QStringList>

struct TrialSettings;

class TitleFilter
{
public:
    enum class Verdict { Open, Excluded, NotIncluded };

    TitleFilter() = default;
    TitleFilter(const QString& includeWords, const QString& excludeWords);
    // The filter that `settings` describe.
    static TitleFilter fromSettings(const TrialSettings& settings);

    // The words of a setting's text, in order, without empty ones.
    static QStringList words(const QString& text);

    Verdict judge(const QString& title) const;
    bool opens(const QString& title) const { return judge(title) == Verdict::Open; }
    // Neither list holds a word: every title is opened.
    bool isEmpty() const { return m_include.isEmpty() && m_exclude.isEmpty(); }

private:
    static bool holdsAny(const QString& title, const QStringList& words);

    QStringList m_include;
    QStringList m_exclude;
};
