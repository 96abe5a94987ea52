// What one site check found on the trial centre: the list, an item's answer
// and its apply button, as lines for the user, and the parts it did not find.
#pragma once

#include <QList>
#include <QMetaType>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class SiteCheckReport
{
public:
    // What the program needs of the trial centre to apply by itself.
    enum class Part { List, Answer, ApplyButton };

    // Why the check could not go on (bad input, a site that does not answer,
    // a refused login); empty when it went through.
    QString stopReason;
    bool loggedIn = false;

    QString listUrl;
    // -1 while the list was not read.
    int itemCount = -1;
    QStringList firstTitles;

    // The application page looked at, empty while none was opened.
    QString itemUrl;
    QString itemTitle;
    // Items passed over on the way to it: closed, or applied for before.
    QStringList closedItems;
    QString question;
    QString answer;
    bool answered = false;
    bool answerField = false;

    bool applyFound = false;
    // Where the pointer would press it, in the screen's device pixels.
    QPoint applyScreenPoint;
    // The button in page coordinates (CSS pixels from the page's top left).
    QRect applyPageRect;
    // The screenshot with the button outlined; empty when none was saved.
    QString screenshotFile;
    // main/locate as it is set now.
    int locateSetting = 0;

    QList<Part> missingParts() const;
    // 0 when the list, the answer and the apply button were all found.
    int exitCode() const;
    // One line per finding, for standard output and the settings dialog.
    QStringList findings() const;
    // The reason the check stopped, if any, then one line per missing part.
    QStringList problems() const;
    // The verdict, findings() and problems(), for reading in the dialog.
    QString text() const;

    static QString missingText(Part part);
    // The main/locate value advised: 1 once the apply button was found on the page.
    int advisedLocate() const { return applyFound ? 1 : 0; }

private:
    QStringList listFindings() const;
    QStringList itemFindings() const;
    QString advice() const;
};

Q_DECLARE_METATYPE(SiteCheckReport)
