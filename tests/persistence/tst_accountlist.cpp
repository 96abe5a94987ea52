#include "SecretScan.h"
#include "TestRunner.h"
#include "persistence/AccountList.h"
#include "persistence/ConfigStore.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using Account = AccountList::Account;
// QTest::addColumn() and QFETCH pass the list through QVariant, which needs the type declared, and
// the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(QList<Account>)

namespace {

// An empty result means that the file could not be opened; init() checks for it.
QString writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(text);
    return path;
}

// Accounts without a password are left out: an empty text is contained in every text, so searching
// for it would say nothing.
QList<SecretScan::Secret> secretsOf(const QList<Account>& accounts)
{
    QList<SecretScan::Secret> secrets;
    for (const Account& account : accounts) {
        if (!account.password.isEmpty())
            secrets.append({account.password, QStringLiteral("password of ") + account.name});
    }
    return secrets;
}

// The names come back without the group, such as name0 and passwd0, which lets the tests count
// leftovers that AccountList::read() would not show.
QStringList groupKeys(const QString& file)
{
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("accounts"));
    return settings.childKeys();
}

} // namespace

class TestAccountList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void storedSealedAndReadBack_data();
    void storedSealedAndReadBack();
    void fileWithoutTheGroup();
    void removedAccountLeavesNoKeys();
    void sameNameReplacesThePassword();
    void chosenAccountLogsInAutomatically();
    void unsealablePasswordKeepsTheStoredForm();
    void handEditedNumbersKeepEveryAccount_data();
    void handEditedNumbersKeepEveryAccount();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
};

void TestAccountList::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_file = writeFile(m_dir->filePath(QStringLiteral("cxauto.xdv")),
                       "[main]\nautologin=1\nlurl=http://127.0.0.1:1/login\n");
    QVERIFY(!m_file.isEmpty());
}

void TestAccountList::storedSealedAndReadBack_data()
{
    QTest::addColumn<QList<Account>>("accounts");
    QTest::newRow("one") << QList<Account>{{QStringLiteral("alice"), QStringLiteral("pw-alice-1")}};
    // The names are deliberately not in alphabetical order, so a list that sorts them would fail.
    QTest::newRow("three, in order")
        << QList<Account>{{QStringLiteral("zed"), QStringLiteral("zz-Secret-3")},
                          {QStringLiteral("amy"), QStringLiteral("aa-Secret-1")},
                          {QStringLiteral("mia"), QStringLiteral("mm-Secret-2")}};
    // These characters have a meaning in INI files or make QSettings split a value into several,
    // so they show whether the stored form survives the round trip.
    QTest::newRow("chinese, quotes, backslash, equals")
        << QList<Account>{{QStringLiteral("试用 账号=1&x"), QStringLiteral("密码'\"\\;=#[x]")},
                          {QStringLiteral("b,c"), QStringLiteral("逗号,分号;")}};
    QTest::newRow("empty password") << QList<Account>{{QStringLiteral("nopass"), QString()}};
}

// What is written comes back the same, and no password is in the file in
// any form a reader could use.
void TestAccountList::storedSealedAndReadBack()
{
    QFETCH(QList<Account>, accounts);
    AccountList list;
    for (const Account& account : accounts)
        QVERIFY(list.add(account.name, account.password));
    QVERIFY(list.write(m_file));

    const AccountList back = AccountList::read(m_file);
    QCOMPARE(back.accounts(), accounts);
    // An account takes two keys even if its password is empty: the row with "nopass" still expects
    // name0 and passwd0.
    QCOMPARE(groupKeys(m_file).size(), 2 * accounts.size());
    const QStringList leaks = SecretScan::leaksInFiles({m_file}, secretsOf(accounts));
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(QLatin1Char('\n'))));
    // The rest of the file is untouched.
    QSettings settings(m_file, QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("main/autologin")).toInt(), 1);
}

// A file from before: no group, the one saved login in main/. It reads as no
// saved accounts and keeps its login.
void TestAccountList::fileWithoutTheGroup()
{
    const QString sealed = ConfigStore::protectedText(QStringLiteral("old-pw"));
    ConfigStore::writeValue(m_file, QStringLiteral("main/lguser"),
                            ConfigStore::encodeBase64Text(QStringLiteral("old")));
    ConfigStore::writeValue(m_file, QStringLiteral("main/lgpasswd"), sealed);

    QVERIFY(AccountList::read(m_file).isEmpty());
    QVERIFY(AccountList::read(m_dir->filePath(QStringLiteral("missing.xdv"))).isEmpty());
    QVERIFY(AccountList().write(m_file));
    QSettings settings(m_file, QSettings::IniFormat);
    QCOMPARE(ConfigStore::passwordFrom(settings.value(QStringLiteral("main/lgpasswd")).toString()),
             QStringLiteral("old-pw"));
    QVERIFY(groupKeys(m_file).isEmpty());
}

void TestAccountList::removedAccountLeavesNoKeys()
{
    AccountList list;
    list.add(QStringLiteral("a"), QStringLiteral("pa"));
    list.add(QStringLiteral("b"), QStringLiteral("pb"));
    list.add(QStringLiteral("c"), QStringLiteral("pc"));
    QVERIFY(list.write(m_file));

    list.remove(list.indexOf(QStringLiteral("b")));
    // Two accounts are left, so index 7 is out of range and must change nothing.
    list.remove(7);
    QVERIFY(list.write(m_file));
    const AccountList back = AccountList::read(m_file);
    QCOMPARE(back.names(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    QCOMPARE(back.accounts().last().password, QStringLiteral("pc"));
    // Now c has moved from number 2 to number 1 and two accounts make 4 keys. A name2 and passwd2
    // left from the first save would make 6.
    QCOMPARE(groupKeys(m_file).size(), 4);
}

void TestAccountList::sameNameReplacesThePassword()
{
    AccountList list;
    // Blanks around a name do not count: " a " and "a" are the same account, so the second call
    // replaces the password. A name of blanks only is refused.
    QVERIFY(list.add(QStringLiteral(" a "), QStringLiteral("first")));
    QVERIFY(list.add(QStringLiteral("a"), QStringLiteral("second")));
    QVERIFY(!list.add(QStringLiteral("  "), QStringLiteral("none")));
    QCOMPARE(list.size(), 1);
    QVERIFY(list.write(m_file));
    QCOMPARE(AccountList::read(m_file).accounts(),
             (QList<Account>{{QStringLiteral("a"), QStringLiteral("second")}}));
}

void TestAccountList::chosenAccountLogsInAutomatically()
{
    const Account chosen{QStringLiteral("买家二号"), QStringLiteral("Auto-Secret-9")};
    QVERIFY(AccountList::chooseAutoLogin(m_file, chosen));
    QSettings settings(m_file, QSettings::IniFormat);
    QCOMPARE(
        ConfigStore::decodeBase64Text(settings.value(QStringLiteral("main/lguser")).toString()),
        chosen.name);
    QCOMPARE(ConfigStore::passwordFrom(settings.value(QStringLiteral("main/lgpasswd")).toString()),
             chosen.password);
    const QStringList leaks =
        SecretScan::leaksInFiles({m_file}, {{chosen.password, QStringLiteral("password")}});
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(QLatin1Char('\n'))));
}

// The key file's place holds a folder: nothing can be sealed. A password
// that was stored before stays as it was; a new one is not stored at all.
void TestAccountList::unsealablePasswordKeepsTheStoredForm()
{
    AccountList list;
    list.add(QStringLiteral("kept"), QStringLiteral("kept-pw"));
    QVERIFY(list.write(m_file));

    QTemporaryDir brokenData;
    QVERIFY(QDir().mkpath(brokenData.filePath(QStringLiteral("PindorS/secret.key"))));
    const QByteArray ownData = qgetenv("XDG_DATA_HOME");
    const auto restore = qScopeGuard([&ownData] { qputenv("XDG_DATA_HOME", ownData); });
    qputenv("XDG_DATA_HOME", brokenData.path().toUtf8());
    QVERIFY(ConfigStore::protectedText(QStringLiteral("x")).isEmpty());

    list.add(QStringLiteral("kept"), QStringLiteral("changed-pw"));
    list.add(QStringLiteral("new"), QStringLiteral("New-Secret-5"));
    QVERIFY(!list.write(m_file));
    QVERIFY(!AccountList::chooseAutoLogin(m_file, list.accounts().last()));

    qputenv("XDG_DATA_HOME", ownData);
    const AccountList back = AccountList::read(m_file);
    QCOMPARE(back.accounts(), (QList<Account>{{QStringLiteral("kept"), QStringLiteral("kept-pw")},
                                              {QStringLiteral("new"), QString()}}));
    const QStringList leaks = SecretScan::leaksInFiles(
        {m_file}, {{QStringLiteral("New-Secret-5"), QStringLiteral("new password")},
                   {QStringLiteral("changed-pw"), QStringLiteral("changed password")}});
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(QLatin1Char('\n'))));
}

void TestAccountList::handEditedNumbersKeepEveryAccount_data()
{
    QTest::addColumn<QList<int>>("numbers");
    QTest::newRow("a gap: 0, 1, 3") << QList<int>{0, 1, 3};
    QTest::newRow("starting at 1") << QList<int>{1, 2};
    // Compared as text, name10 comes before name2. The order 0, 2, 10 comes out only if the
    // numbers are compared as numbers.
    QTest::newRow("ten after two, not after one") << QList<int>{0, 2, 10};
    QTest::newRow("written out of order") << QList<int>{5, 0, 3};
}

// Keys numbered by hand, with gaps: every account is read, in the order of
// its number, each with its own password; a save keeps them all and numbers
// them from 0 again.
void TestAccountList::handEditedNumbersKeepEveryAccount()
{
    QFETCH(QList<int>, numbers);
    QList<int> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    QList<Account> expected;
    for (int number : sorted)
        expected.append(
            {QStringLiteral("账号%1").arg(number), QStringLiteral("pw-%1").arg(number)});
    {
        QSettings settings(m_file, QSettings::IniFormat);
        for (int number : numbers) {
            settings.setValue(QStringLiteral("accounts/name%1").arg(number),
                              ConfigStore::encodeBase64Text(QStringLiteral("账号%1").arg(number)));
            settings.setValue(QStringLiteral("accounts/passwd%1").arg(number),
                              ConfigStore::protectedText(QStringLiteral("pw-%1").arg(number)));
        }
        // A password without its name is no account.
        settings.setValue(QStringLiteral("accounts/passwd7"), ConfigStore::protectedText("stray"));
    }

    AccountList list = AccountList::read(m_file);
    QCOMPARE(list.accounts(), expected);
    list.add(QStringLiteral("新"), QStringLiteral("pw-new"));
    QVERIFY(list.write(m_file));

    expected.append({QStringLiteral("新"), QStringLiteral("pw-new")});
    QCOMPARE(AccountList::read(m_file).accounts(), expected);
    QStringList keys;
    for (int i = 0; i < expected.size(); ++i)
        keys << QStringLiteral("name%1").arg(i) << QStringLiteral("passwd%1").arg(i);
    keys.sort();
    QStringList written = groupKeys(m_file);
    written.sort();
    QCOMPARE(written, keys);
}

PINDOR_TEST_GUILESS_MAIN(TestAccountList)
#include "tst_accountlist.moc"
