// What the program expects to find in the trial centre's and the shops'
// pages: element ids, the login cookie and the texts that tell the tabs
// where they stand. Every test on page markup is a plain, case-sensitive
// substring search, so these are kept byte for byte as the site writes them.
#pragma once

#include <QByteArray>
#include <QString>

namespace TrialMarkers {

// Elements and names the page actions rely on.
inline const QString AnswerInputId = QStringLiteral("J_AnswerInput");
inline const QString UserNameId = QStringLiteral("TPL_username_1");
inline const QString PasswordId = QStringLiteral("TPL_password_1");
inline const QString LoginButtonSelector = QStringLiteral("button[id=J_SubmitStatic]");
inline const QString SubmitType = QStringLiteral("submit");
inline const QByteArray LoginCookie = QByteArrayLiteral("lgc");
// The trial centre's keyword search.
inline const QString SearchBoxId = QStringLiteral("q");
inline const QString SearchButtonSelector = QStringLiteral("button[class=btn-list]");

// Page states.
inline const QString LoggedIn = QStringLiteral("我的收货地址");
inline const QString AlreadyApplied = QStringLiteral("您已提交申请");
inline const QString WinnersPublished = QStringLiteral("人获得该试用品");
inline const QString UnderReview = QStringLiteral("申请已结束，名单审核中");
inline const QString ManualApplicationPage = QStringLiteral("\"second\">免费提供");
inline const QString AutoApplicationPage = QStringLiteral("所有会员都可以免费申请");
inline const QString ListRunning = QStringLiteral("正在进行");
inline const QString ListUpcoming = QStringLiteral("近期预告");
inline const QString ListReports = QStringLiteral("试用报告");
inline const QString TaskPageLink = QStringLiteral("做任务赚金币</a>");
inline const QString TaskPageRank = QStringLiteral("user-grow-rank\">你打败了");
inline const QString TitleStart = QStringLiteral("<span class=\"current\">");
inline const QString TitleEnd = QStringLiteral("</span>");
inline const QString TestDrive = QStringLiteral("试驾申请");
inline const QString VerificationCode = QStringLiteral("验证码");

// The application question and the link to the shop's item page.
inline const QString AttributeQuestionStart = QStringLiteral("属性描述</a>中&nbsp;\"<em>");
inline const QString AttributeQuestionEnd = QStringLiteral("</em>\"&nbsp;");
inline const QString PlainQuestionStart = QStringLiteral("申请问题 : <em>");
inline const QString PlainQuestionEnd = QStringLiteral("</em>");
inline const QString ItemLinkStart = QStringLiteral("<a href=\"");
inline const QString ItemLinkEnd = QStringLiteral("\" target=\"_blank\">");
inline const QString TrialReportNote = QStringLiteral("试用品申请成功后需提交");
inline const QString TrialReportAnswer = QStringLiteral("试用报告");

// An attribute line on the item page: ">" name separator value "</li>".
inline const QString AttributeLineEnd = QStringLiteral("</li>");
inline const QString AttributeColon = QStringLiteral(":");
inline const QString AttributeColonSpace = QStringLiteral(":&nbsp;");
// Some shops write the attribute's colon full-width: tried after the two above.
inline const QString AttributeFullColon = QStringLiteral("：");
inline const QString AttributeFullColonSpace = QStringLiteral("：&nbsp;");
inline const QString NonBreakingSpace = QStringLiteral("&nbsp;");
inline const QString CharacterReference = QStringLiteral("&#");

} // namespace TrialMarkers
