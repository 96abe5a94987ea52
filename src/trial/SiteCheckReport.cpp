/*
 * Turns the plain fields of a site check into lines for the user and an exit code. No text is
 * kept: each call builds its lines from the fields as they stand, so the check has to fill them
 * first. missingParts() decides what counts as found, and both exitCode() and problems() follow
 * it, so the verdict and the listed gaps agree. text() gives the verdict, then the findings, then
 * the problems.
 */
#include "trial/SiteCheckReport.h"

namespace {

QString yesNo(bool yes)
{
    return yes ? QStringLiteral("是") : QStringLiteral("否");
}

QString currentLocate(int setting)
{
    return QStringLiteral("（现在是 %1）").arg(setting);
}

} // namespace

QList<SiteCheckReport::Part> SiteCheckReport::missingParts() const
{
    QList<Part> missing;
    // A list that was never read (-1) and one read with 0 items are both missing here;
    // listFindings() tells the two apart.
    if (itemCount <= 0)
        missing << Part::List;
    if (!answered)
        missing << Part::Answer;
    if (!applyFound)
        missing << Part::ApplyButton;
    return missing;
}

int SiteCheckReport::exitCode() const
{
    // A stop reason alone gives 1, even when all three parts were found.
    return stopReason.isEmpty() && missingParts().isEmpty() ? 0 : 1;
}

QString SiteCheckReport::missingText(Part part)
{
    switch (part) {
    case Part::List:
        return QStringLiteral("列表页没有读到试用品");
    case Part::Answer:
        return QStringLiteral("没有找到答案");
    case Part::ApplyButton:
        break;
    }
    return QStringLiteral("没有找到免费申请按钮");
}

QStringList SiteCheckReport::findings() const
{
    // The login decides only about the first line and the advice; list and item lines appear for
    // whatever was read, logged in or not.
    QStringList lines;
    if (loggedIn)
        lines << QStringLiteral("登录成功");
    lines << listFindings() << itemFindings();
    if (loggedIn)
        lines << advice();
    return lines;
}

QStringList SiteCheckReport::listFindings() const
{
    // An unread list gives no lines, while a count of 0 still reports the address, the zero and a
    // "否".
    if (itemCount < 0)
        return {};
    QStringList lines;
    lines << QStringLiteral("列表页: ") + listUrl;
    // The number is filled in before the titles are appended, so a "%1" inside a title stays as it
    // is.
    QString count = QStringLiteral("列表页读到 %1 个试用品").arg(itemCount);
    if (!firstTitles.isEmpty())
        count += QStringLiteral("，前 %1 个: ").arg(firstTitles.size()) +
                 firstTitles.join(QStringLiteral(" | "));
    lines << count;
    lines << QStringLiteral("页面确认 列表页读到试用品: ") + yesNo(itemCount > 0);
    return lines;
}

QStringList SiteCheckReport::itemFindings() const
{
    QStringList lines;
    // Items passed over are listed even when no application page was opened in the end.
    for (const QString& closed : closedItems)
        lines << QStringLiteral("申请已结束或已申请过，看下一个: ") + closed;
    if (itemUrl.isEmpty())
        return lines;
    lines << QStringLiteral("申请页: ") + itemTitle + QLatin1Char(' ') + itemUrl;
    // The two-argument arg() fills both places in one pass: a "%2" within the question is not
    // replaced by the answer.
    if (answered)
        lines << QStringLiteral("问题: %1，答案: %2").arg(question, answer);
    else if (!question.isEmpty())
        lines << QStringLiteral("问题: %1，没有找到答案").arg(question);
    else
        lines << QStringLiteral("申请页上没有找到问题");
    lines << QStringLiteral("页面确认 答案输入框 J_AnswerInput: ") +
                 (answerField ? QStringLiteral("有") : QStringLiteral("没有"));
    if (applyFound)
        lines << QStringLiteral("免费申请按钮: 屏幕位置 (%1, %2)，页面上 左 %3 上 %4 宽 %5 高 %6")
                     .arg(applyScreenPoint.x())
                     .arg(applyScreenPoint.y())
                     .arg(applyPageRect.x())
                     .arg(applyPageRect.y())
                     .arg(applyPageRect.width())
                     .arg(applyPageRect.height());
    lines << QStringLiteral("页面确认 免费申请按钮可见且可以点到: ") + yesNo(applyFound);
    if (!screenshotFile.isEmpty())
        lines << QStringLiteral("截图: ") + screenshotFile +
                     (applyFound ? QStringLiteral("（红框是免费申请按钮）")
                                 : QStringLiteral("（页面上没有找到免费申请按钮）"));
    else
        lines << QStringLiteral("截图: 没有保存");
    return lines;
}

QString SiteCheckReport::advice() const
{
    // Tested first: with no application page opened, a false applyFound says nothing about the
    // button, so neither value can be advised.
    if (itemUrl.isEmpty())
        return QStringLiteral("建议: 无法判断 main/locate，没有打开申请页") +
               currentLocate(locateSetting);
    if (applyFound)
        return QStringLiteral("建议: main/locate=1（功能设置里勾选“自动定位按钮位置”），"
                              "免费申请按钮在页面上找到了，可以点到，不必填写按钮的屏幕位置") +
               currentLocate(locateSetting);
    return QStringLiteral("建议: main/locate=0，在功能设置里填写免费申请和提交按钮的屏幕位置，"
                          "页面上没有找到可以点到的免费申请按钮") +
           currentLocate(locateSetting);
}

QStringList SiteCheckReport::problems() const
{
    // A check stopped before it read anything gives four lines: the reason, then one for each of
    // the three missing parts.
    QStringList lines;
    if (!stopReason.isEmpty())
        lines << stopReason;
    for (Part part : missingParts())
        lines << missingText(part);
    return lines;
}

QString SiteCheckReport::text() const
{
    const QString verdict =
        exitCode() == 0 ? QStringLiteral("检查结果: 通过") : QStringLiteral("检查结果: 没有通过");
    return (QStringList{verdict} + findings() + problems()).join(QLatin1Char('\n'));
}
