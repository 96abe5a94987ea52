// An item's key: one form for a list link, the address its page ends up at
// and the address a record stored, whatever a link or a redirect adds.
#include "TestRunner.h"
#include "persistence/ItemKey.h"

#include <QTest>

// Table-driven checks of ItemKey::of: each _data function supplies the rows for the test of the
// same name, and the results are compared as plain strings, since the key is what gets stored and
// looked up.
class TestItemKey : public QObject
{
    Q_OBJECT

private slots:
    void of_data();
    void of();
    void distinctItemsStayApart_data();
    void distinctItemsStayApart();
};

void TestItemKey::of_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("base");
    // An empty key in this column means that no key can be made from the address.
    QTest::addColumn<QString>("key");

    const QString item = QStringLiteral("http://try.example.com/apply.htm?id=52");
    QTest::newRow("the number alone") << item << QString() << item;
    QTest::newRow("tracking around the number")
        << "http://try.example.com/apply.htm?spm=a1.b2&id=52&from=list" << QString() << item;
    QTest::newRow("utm, scm and pvid")
        << "http://try.example.com/apply.htm?utm_source=x&utm_medium=y&scm=1&pvid=z&id=52"
        << QString() << item;
    QTest::newRow("a redirect adds parameters of its own")
        << "http://try.example.com/apply.htm?id=52&ali_trackid=2:mm_1&sku=3" << QString() << item;
    QTest::newRow("fragment") << "http://try.example.com/apply.htm?id=52#!/detail?tab=2"
                              << QString() << item;
    // The parameter name is folded as well as scheme and host: ID=52 ends up as id=52.
    QTest::newRow("case of scheme, host and name")
        << "HTTP://Try.Example.COM/apply.htm?ID=52" << QString() << item;
    // Port 80 is what http implies, so with or without it the address names the same server. Port
    // 8080 in the next row is not implied and has to stay, or two servers would share a key.
    QTest::newRow("the scheme's own port")
        << "http://try.example.com:80/apply.htm?id=52" << QString() << item;
    QTest::newRow("another port stays") << "http://127.0.0.1:8080/apply.htm?id=52&spm=x"
                                        << QString() << "http://127.0.0.1:8080/apply.htm?id=52";
    // The name is rewritten, not just kept: itemId=52 becomes id=52, so both spellings meet in one
    // key.
    QTest::newRow("itemId names the item")
        << "https://item.example.com/item.htm?itemId=52&utm_campaign=trial" << QString()
        << "https://item.example.com/item.htm?id=52";
    QTest::newRow("number in the path") << "http://try.example.com/apply/52.htm?spm=a1.b2"
                                        << QString() << "http://try.example.com/apply/52.htm";
    // Only host and path come from the base. Its catid and its fragment must not leak into the
    // key.
    QTest::newRow("relative link on a list page")
        << "/apply.htm?id=52&spm=a1"
        << "http://try.example.com/list.htm?catid=100#!/search" << item;
    QTest::newRow("relative path on a list page") << "apply/52.htm"
                                                  << "http://try.example.com/try/list.htm"
                                                  << "http://try.example.com/try/apply/52.htm";
    QTest::newRow("absolute link ignores the base") << item + "&from=list"
                                                    << "http://other.example.com/list.htm" << item;
    QTest::newRow("no path") << "http://try.example.com?id=52" << QString()
                             << "http://try.example.com/?id=52";
    // Here spm is dropped and the rest sorted by name, so b=2 then a=1 gives a=1&b=2, whatever
    // order a link uses.
    QTest::newRow("without a number the other parameters count, in order")
        << "http://try.example.com/apply.htm?b=2&spm=x&a=1" << QString()
        << "http://try.example.com/apply.htm?a=1&b=2";
    // %25 is an encoded percent sign. It must stay encoded, or the key would read differently when
    // parsed again.
    QTest::newRow("an id that is no number is just a parameter")
        << "http://try.example.com/apply.htm?id=_%25&from=x" << QString()
        << "http://try.example.com/apply.htm?id=_%25";
    // Without a base there is no host to complete the link with, so the result is empty rather
    // than half an address.
    QTest::newRow("relative without a base") << "/apply.htm?id=52" << QString() << QString();
    QTest::newRow("empty") << QString() << QString() << QString();
    QTest::newRow("no address at all") << "申请页" << QString() << QString();
}

void TestItemKey::of()
{
    QFETCH(QString, url);
    QFETCH(QString, base);
    QFETCH(QString, key);
    QCOMPARE(ItemKey::of(QUrl(url), QUrl(base)), key);
    // A key is its own key: stored and looked-up forms meet whichever came first.
    if (!key.isEmpty())
        QCOMPARE(ItemKey::of(key), key);
}

// The counterpart of of(): there different spellings must meet, here the trimming must not go so
// far that two items fall together.
void TestItemKey::distinctItemsStayApart_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("another number") << "http://h/apply.htm?id=52"
                                    << "http://h/apply.htm?id=53";
    QTest::newRow("a number that only begins alike") << "http://h/apply.htm?id=5"
                                                     << "http://h/apply.htm?id=52";
    QTest::newRow("another path") << "http://h/apply.htm?id=52"
                                  << "http://h/item.htm?id=52";
    QTest::newRow("another host") << "http://h/apply.htm?id=52"
                                  << "http://g/apply.htm?id=52";
    QTest::newRow("another number in the path") << "http://h/apply/52.htm"
                                                << "http://h/apply/53.htm";
    QTest::newRow("another parameter without a number") << "http://h/a.htm?k=1"
                                                        << "http://h/a.htm?k=2";
}

void TestItemKey::distinctItemsStayApart()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    // Without this check an empty first key would count as different from the second and the test
    // would pass for the wrong reason.
    QVERIFY(!ItemKey::of(first).isEmpty());
    QVERIFY(ItemKey::of(first) != ItemKey::of(second));
}

PINDOR_TEST_APPLESS_MAIN(TestItemKey)
#include "tst_itemkey.moc"
