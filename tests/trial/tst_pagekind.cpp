#include "SiteCatalogue.h"
#include "SitePages.h"
#include "TestRunner.h"
#include "trial/PageKind.h"

#include <QTest>

Q_DECLARE_METATYPE(PageKind::Kind)

namespace {

const QString kBase = QStringLiteral("http://127.0.0.1:8080");

QString text(const SitePages::Page& page)
{
    return QString::fromUtf8(page.body);
}

QString itemInState(SiteItem::State state, bool appliedByAccount = false)
{
    SiteItem item = *SiteCatalogue::item(1);
    item.state = state;
    return text(SitePages::application(item, kBase, appliedByAccount));
}

} // namespace

class TestPageKind : public QObject
{
    Q_OBJECT

private slots:
    void kindOfPage_data();
    void kindOfPage();
};

void TestPageKind::kindOfPage_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<PageKind::Kind>("kind");

    // The practice centre's pages, as the tabs load them.
    QTest::newRow("account page after a login")
        << text(SitePages::account("bob")) << PageKind::Account;
    QTest::newRow("list page") << text(SitePages::list(QString())) << PageKind::List;
    QTest::newRow("list page of the endless category")
        << text(SitePages::list(QString(), true)) << PageKind::List;
    QTest::newRow("task page") << text(SitePages::taskPage()) << PageKind::Task;
    QTest::newRow("open item") << itemInState(SiteItem::State::Open) << PageKind::Application;
    QTest::newRow("item applied for earlier")
        << itemInState(SiteItem::State::Applied) << PageKind::Applied;
    QTest::newRow("item this account applied for")
        << itemInState(SiteItem::State::Open, true) << PageKind::Applied;
    QTest::newRow("winners published") << itemInState(SiteItem::State::Winners) << PageKind::Closed;
    QTest::newRow("under review") << itemInState(SiteItem::State::Review) << PageKind::Closed;
    QTest::newRow("success page") << text(SitePages::done(*SiteCatalogue::item(1)))
                                  << PageKind::Other;
    QTest::newRow("login page") << text(SitePages::login({QStringLiteral("submit")}, false, {}))
                                << PageKind::Other;
    QTest::newRow("shop's item page")
        << text(SitePages::itemPage(*SiteCatalogue::item(1))) << PageKind::Other;
    QTest::newRow("empty") << QString() << PageKind::Other;

    // Pages that carry the markers of more than one kind.
    QTest::newRow("list that names a finished trial")
        << QStringLiteral("<li>正在进行</li><li>近期预告</li><li>试用报告</li>"
                          "<p>共有 5 人获得该试用品</p>")
        << PageKind::List;
    QTest::newRow("item applied for, details still shown")
        << QStringLiteral("<span class=\"second\">免费提供</span><p>所有会员都可以免费申请</p>"
                          "<div>您已提交申请</div>")
        << PageKind::Applied;
    QTest::newRow("only the details' marker")
        << QStringLiteral("<span class=\"second\">免费提供</span>") << PageKind::Application;
    QTest::newRow("only the rule's marker")
        << QStringLiteral("<p>所有会员都可以免费申请</p>") << PageKind::Application;
    // Each list marker alone names no list.
    QTest::newRow("two of the three list markers")
        << QStringLiteral("<li>正在进行</li><li>近期预告</li>") << PageKind::Other;
}

void TestPageKind::kindOfPage()
{
    QFETCH(QString, html);
    QFETCH(PageKind::Kind, kind);
    QCOMPARE(PageKind::of(html), kind);
}

PINDOR_TEST_APPLESS_MAIN(TestPageKind)
#include "tst_pagekind.moc"
