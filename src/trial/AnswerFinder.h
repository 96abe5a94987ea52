// Finds the answer to an application page's question: reads the question and
// the item link, fetches the shop's item page by up to three means, cuts the
// attribute value named by the question and cleans it. It records nothing:
// what a miss means for the account is the caller's (TrialRecorder).
#pragma once

#include <QString>
#include <QStringList>

class QWebEnginePage;

class AnswerFinder
{
public:
    // What a search came to; only Answered leaves an answer to fill in.
    enum Outcome {
        // 1 to kMaxAnswerLength characters, or the trial-report answer.
        Answered,
        // No question with an item link on the page, and no trial-report item.
        NoQuestion,
        // The item page gave no value for the question.
        NoValue,
        // The value is longer than an answer may be.
        TooLong,
        // The program began quitting meanwhile: every source returned at
        // once, which says nothing about the item.
        Interrupted,
    };

    // Item links are fetched only under one of `itemPrefixes`
    // (main/itemprefixes). The running program's folders: the plug-in from
    // its own folder, the decoding page from where it may be rewritten.
    explicit AnswerFinder(QStringList itemPrefixes);
    // The plug-in in `programFolder`; the decoding page there too unless
    // `pageFolder` names another folder.
    AnswerFinder(QStringList itemPrefixes, QString programFolder, QString pageFolder = {});

    // Leaves the question, the answer and the item page's link found,
    // whatever the outcome.
    Outcome findAnswer(QWebEnginePage* page, const QString& pageHtml, QString* question,
                       QString* answer, QString* itemLink = nullptr) const;

    // A question counts only with an item link under one of `itemPrefixes`.
    static void extractQuestion(bool* found, QString* question, QString* itemLink,
                                const QString& pageHtml, const QStringList& itemPrefixes);
    static QStringList extractPair(bool* found, const QString& startA, const QString& endA,
                                   const QString& startB, const QString& endB, const QString& text);
    // Only links under one of the configured item-page prefixes are fetched.
    static bool isItemLink(const QString& link, const QStringList& itemPrefixes);

    QString pluginPageSource(const QString& url) const;
    QString decodeCharRefs(const QString& text) const;

    QString decodingPagePath() const;
    QString pluginPath() const;

    // The decoding page's `code` literal: where its body starts and how long
    // it is, or -1 when the page holds none.
    static qsizetype codeLiteralStart(const QString& page, qsizetype* length);
    // The body of a script string literal that holds exactly `text`.
    static QString scriptLiteralBody(const QString& text);

    // How long a hidden page may take before its caller goes on without it.
    static constexpr int kPageTimeoutMs = 30000;
    static constexpr int kMaxAnswerLength = 20;

private:
    QString answerFromSources(const QString& itemLink, const QString& question) const;
    static QString valueAfter(const QString& question, const QString& separator,
                              const QString& source);
    static QString firstValue(const QString& question, const QStringList& separators,
                              const QString& source);
    QString runDecodingPage(const QString& pageText) const;

    QStringList m_itemPrefixes;
    QString m_programFolder;
    QString m_pageFolder;
};
