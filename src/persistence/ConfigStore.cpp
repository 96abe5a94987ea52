#include "persistence/ConfigStore.h"

#include "app/Globals.h"
#include "persistence/ConfigValues.h"
#include "platform/Platform.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

namespace {

const QString kTitle = QStringLiteral("PindorV5.4.2");
const QString kSupportQq = QStringLiteral("800100200");
const int kDayLimit = 20;
const int kRunMinutes = 120;
const QString kMakerUrl = QStringLiteral("https://pindor.example.org");
const QString kManualUrl = QStringLiteral("https://try.taobao.com/list.htm#!/search/?tab=2&page=1");
const QString kLoginUrl = QStringLiteral("https://login.taobao.com/member/login.jhtml");
const QString kCategoryUrl =
    QStringLiteral("https://try.taobao.com/list.htm?catid=100&spm=pindor.trial"
                   "#!/search/?o_cat_id=%speid%&page=%pageid%&tab=0&anchor=true");
// The shops' item pages, on the two sites the trial centre links to.
const QStringList kItemPrefixes = {QStringLiteral("http://detail.tmall.com/item.htm"),
                                   QStringLiteral("http://item.taobao.com/item.htm")};

// The mood mail: SMTP over TLS from the first byte (port 465) at each service.
const QString kFeedbackMailbox = QStringLiteral("feedback@pindor.example.org");
const QString kDomain163 = QStringLiteral("163.com");
const QString kHost163 = QStringLiteral("smtp.163.com");
const QString kDomainQq = QStringLiteral("qq.com");
const QString kHostQq = QStringLiteral("smtp.exmail.qq.com");
const QString kDomain126 = QStringLiteral("126.com");
const QString kHost126 = QStringLiteral("smtp.126.com");
constexpr int kSmtpPort = 465;
const QString kSmtpHelpUrl = QStringLiteral("https://pindor.example.org/smtp.html");

struct BuiltInPositions
{
    int width;
    int height;
    int applyX;
    int applyY;
    int submitX;
    int submitY;
    int closeX;
    int closeY;
};

constexpr BuiltInPositions kBuiltIns[] = {
    {1280, 800, 815, 572, 632, 576, 885, 308},
    {1440, 900, 894, 568, 710, 634, 966, 353},
    {1600, 900, 974, 554, 795, 622, 966, 353},
    {1024, 768, 684, 580, 507, 554, 757, 283},
};
constexpr int kOtherCloseX = 884;
constexpr int kOtherCloseY = 306;

// A missing key takes the default; a value that is no number reads as 0.
int readNumber(const QSettings& settings, const QString& key, int fallback)
{
    const QVariant value = settings.value(key);
    // Through the text: QVariant's own conversion wraps numbers beyond int.
    return value.isValid() ? value.toString().toInt() : fallback;
}

// The text after "key=" on the key's line in the file, as it was written.
// Keys of the [General] section have no group.
std::optional<QString> rawValue(const QString& file, const QString& key)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    const QString group = slash < 0 ? QStringLiteral("General") : key.left(slash);
    const QString name = key.mid(slash + 1);
    QString section;
    std::optional<QString> found;
    for (const QString& line : QString::fromUtf8(input.readAll()).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            section = trimmed.mid(1, trimmed.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        if (section == group && equals > 0 && trimmed.left(equals).trimmed() == name)
            found = trimmed.mid(equals + 1).trimmed(); // the last one counts, as for QSettings
    }
    return found;
}

QString readText(const QSettings& settings, const QString& key, const QString& fallback)
{
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return fallback;
    // An unquoted value with commas comes back as a list, its blanks lost:
    // the line itself tells what was written. Quotes and escapes are left
    // to QSettings, which only splits where neither is involved.
    if (value.typeId() == QMetaType::QStringList) {
        const std::optional<QString> raw = rawValue(settings.fileName(), key);
        if (raw && !raw->contains(QLatin1Char('"')) && !raw->contains(QLatin1Char('\\')))
            return *raw;
        return value.toStringList().join(QLatin1Char(','));
    }
    return value.toString();
}

// Comma-separated; a missing or empty value takes the defaults.
QStringList readPrefixes(const QSettings& settings, const QString& key, const QStringList& fallback)
{
    QStringList prefixes;
    for (const QString& prefix : settings.value(key).toStringList()) {
        if (!prefix.trimmed().isEmpty())
            prefixes.append(prefix.trimmed());
    }
    return prefixes.isEmpty() ? fallback : prefixes;
}

std::vector<uint8_t> toBytes(const QByteArray& data)
{
    return std::vector<uint8_t>(data.begin(), data.end());
}

QByteArray fromBytes(const std::vector<uint8_t>& data)
{
    return QByteArray(reinterpret_cast<const char*>(data.data()),
                      static_cast<qsizetype>(data.size()));
}

// What the sessions read, out of the process-wide values.
TrialSettings trialSettingsInMemory()
{
    TrialSettings settings;
    settings.loginUrl = G_MAIN_LURL;
    settings.manualListUrl = G_MAIN_SHOUURL;
    settings.categoryUrlTemplate = G_MAIN_MOURL;
    settings.chosenCategories = G_DEIDLIST;
    settings.dayLimit = G_MAIN_DAYLIMIT;
    settings.runMinutes = G_MAIN_RUNMINUTES;
    settings.autoLogin = G_MAIN_AUTOLOGIN;
    settings.user = G_MAIN_LGUSER;
    settings.password = G_MAIN_LGPASSWD;
    settings.includeWords = G_MAIN_INCLUDEWORDS;
    settings.excludeWords = G_MAIN_EXCLUDEWORDS;
    settings.itemPrefixes = G_MAIN_ITEMPREFIXES;
    settings.listGrid =
        QRect(G_POSITION_LIST_X, G_POSITION_LIST_Y, G_POSITION_LIST_W, G_POSITION_LIST_H);
    settings.locate = G_MAIN_LOCATE;
    settings.fast = G_MAIN_FAST;
    settings.waitWin = G_MAIN_WAITWIN;
    return settings;
}

} // namespace

int ConfigStore::s_applyX = 815;
int ConfigStore::s_applyY = 585;
int ConfigStore::s_submitX = 632;
int ConfigStore::s_submitY = 576;

ConfigStore::ConfigStore(QObject* parent, const QString& programFolder)
    : QObject(parent), m_file(fileIn(programFolder))
{
    G_SPECIESLIST.clear();
    G_DEIDLIST.clear();
    G_MAIN_LURL.clear();
    G_CONFIG = this;
    takeTrialSettings();
}

QString ConfigStore::fileIn(const QString& programFolder)
{
    return programFolder + QLatin1Char('/') + G_CONFIGFILE;
}

QString ConfigStore::currentFile()
{
    return G_CONFIG ? G_CONFIG->configFile() : fileIn(ProgramFolders::current().configFolder());
}

ConfigStore::~ConfigStore()
{
    if (G_CONFIG == this)
        G_CONFIG = nullptr;
}

bool ConfigStore::isPresent() const
{
    return QFileInfo(m_file).isFile();
}

void ConfigStore::loadConfig()
{
    {
        QSettings settings(m_file, QSettings::IniFormat);
        loadKeysBeforePositions(settings);
    }
    loadPositions();
    {
        QSettings settings(m_file, QSettings::IniFormat);
        loadKeysAfterPositions(settings);
        loadMailServiceKeys(settings);
    }
    // The catalogue's download reads the category address from here.
    takeTrialSettings();
    if (G_MAIN_RENEW == 1)
        refreshCatalogue();
    readList(G_SPECIESLIST, m_file, QStringLiteral("species/typename"));
    readList(G_DEIDLIST, m_file, QStringLiteral("deid/id"));
    takeTrialSettings();
}

void ConfigStore::takeTrialSettings()
{
    m_trialSettings = trialSettingsInMemory();
}

void ConfigStore::followWrite()
{
    // The file written is G_CONFIG's (currentFile()); without a store there
    // is nobody to follow.
    if (G_CONFIG)
        G_CONFIG->takeTrialSettings();
}

void ConfigStore::loadKeysBeforePositions(const QSettings& settings)
{
    G_SHOW_SHOWZHI = readNumber(settings, QStringLiteral("show/showzhi"), 0);
    G_SHOW_QQ = decodeBase64Text(
        readText(settings, QStringLiteral("show/qq"), encodeBase64Text(kSupportQq)));
    G_SHOW_URL = readText(settings, QStringLiteral("show/url"), kMakerUrl);
    // The window already shows the title; only an empty one is read again.
    if (G_SHOW_TITLE.isEmpty())
        G_SHOW_TITLE = readText(settings, QStringLiteral("show/title"), kTitle);
    G_SHOW_SHOWDAILI = readNumber(settings, QStringLiteral("show/showdaili"), 0);
    G_MAIN_WAITWIN = readNumber(settings, QStringLiteral("main/waitwin"), 6);
    G_MAIN_SHOWCURSOR = readNumber(settings, QStringLiteral("main/showcursor"), 0);
    // Older files have neither key: buttons at the configured positions, written pacing.
    G_MAIN_LOCATE = readNumber(settings, QStringLiteral("main/locate"), 0);
    G_MAIN_FAST = readNumber(settings, QStringLiteral("main/fast"), 0);
}

void ConfigStore::loadKeysAfterPositions(const QSettings& settings)
{
    G_MAIL_ADDRESS = decodeBase64Text(readText(settings, QStringLiteral("mail/address"), {}));
    G_MAIL_PASSWD = passwordFrom(readText(settings, QStringLiteral("mail/passwd"), {}));
    G_MAIL_SAVE = readNumber(settings, QStringLiteral("mail/save"), 1);
    G_MAIL_CLICKNUM = readNumber(settings, QStringLiteral("mail/clicknum"), 0);
    G_MAIL_CLICKDATE = settings.value(QStringLiteral("mail/clickdate")).toDate();
    G_MAIL_SUMMARY = readNumber(settings, QStringLiteral("mail/summary"), 0);
    G_MAIN_SHENDIFF = readNumber(settings, QStringLiteral("main/shendiff"), 1000);
    G_MAIN_AUTOLOGIN = readNumber(settings, QStringLiteral("main/autologin"), 0);
    G_MAIN_LGUSER = decodeBase64Text(readText(settings, QStringLiteral("main/lguser"), {}));
    G_MAIN_LGPASSWD = passwordFrom(readText(settings, QStringLiteral("main/lgpasswd"), {}));
    G_MAIN_SHOUURL = readText(settings, QStringLiteral("main/shouurl"), kManualUrl);
    G_MAIN_LURL = readText(settings, QStringLiteral("main/lurl"), kLoginUrl);
    G_MAIN_MOURL = readText(settings, QStringLiteral("main/mourl"), kCategoryUrl);
    G_MAIN_RENEW = readNumber(settings, QStringLiteral("main/renew"), 0);
    // No limit at all would let an unattended run walk for ever.
    const int dayLimit = readNumber(settings, QStringLiteral("main/daylimit"), kDayLimit);
    G_MAIN_DAYLIMIT = dayLimit > 0 ? dayLimit : kDayLimit;
    // The same for the run's time: a run nobody watches always ends.
    const int runMinutes = readNumber(settings, QStringLiteral("main/runminutes"), kRunMinutes);
    G_MAIN_RUNMINUTES = runMinutes > 0 ? runMinutes : kRunMinutes;
    G_MAIN_ITEMPREFIXES =
        readPrefixes(settings, QStringLiteral("main/itemprefixes"), kItemPrefixes);
    // Empty or missing: no item is kept closed by its title.
    G_MAIN_INCLUDEWORDS = readText(settings, QStringLiteral("main/includewords"), {}).trimmed();
    G_MAIN_EXCLUDEWORDS = readText(settings, QStringLiteral("main/excludewords"), {}).trimmed();
}

// The feedback mailbox, the supported mail services and the mood dialog's pages.
void ConfigStore::loadMailServiceKeys(const QSettings& settings)
{
    G_MAIL_FEEDBACK = readText(settings, QStringLiteral("mail/feedback"), kFeedbackMailbox);
    G_MAIL_DOMAIN163 = readText(settings, QStringLiteral("mail/domain163"), kDomain163);
    G_MAIL_HOST163 = readText(settings, QStringLiteral("mail/host163"), kHost163);
    G_MAIL_DOMAINQQ = readText(settings, QStringLiteral("mail/domainqq"), kDomainQq);
    G_MAIL_HOSTQQ = readText(settings, QStringLiteral("mail/hostqq"), kHostQq);
    G_MAIL_DOMAIN126 = readText(settings, QStringLiteral("mail/domain126"), kDomain126);
    G_MAIL_HOST126 = readText(settings, QStringLiteral("mail/host126"), kHost126);
    G_MAIL_SMTPPORT = readNumber(settings, QStringLiteral("mail/smtpport"), kSmtpPort);
    G_MAIL_HELPURL = readText(settings, QStringLiteral("mail/helpurl"), kSmtpHelpUrl);
    G_MAIL_HOMEURL = readText(settings, QStringLiteral("mail/homeurl"), kMakerUrl);
}

void ConfigStore::refreshCatalogue()
{
    qDebug("重新更新配置 获取新的类别写入配置中");
    emit sigCatalogueRenewDue();
}

void ConfigStore::loadPositions()
{
    const QSize screen = screenSize();
    G_POSITION_WIDTH = screen.width();
    G_POSITION_HEIGHT = screen.height();
    int closeX = kOtherCloseX;
    int closeY = kOtherCloseY;
    chooseBuiltInPositions(screen.width(), screen.height(), closeX, closeY);

    struct Key
    {
        const char* name;
        std::atomic<int>& value;
        int fallback;
    };
    const Key keys[] = {
        {"main_x", G_POSITION_MAIN_X, s_applyX},     {"main_y", G_POSITION_MAIN_Y, s_applyY},
        {"tibtn_x", G_POSITION_TIBTN_X, s_submitX},  {"tibtn_y", G_POSITION_TIBTN_Y, s_submitY},
        {"ticlose_x", G_POSITION_TICLOSE_X, closeX}, {"ticlose_y", G_POSITION_TICLOSE_Y, closeY},
        {"zhi_x", G_POSITION_LIST_X, 430},           {"zhi_y", G_POSITION_LIST_Y, 279},
        {"zhi_w", G_POSITION_LIST_W, 380},           {"zhi_h", G_POSITION_LIST_H, 157},
    };
    QSettings settings(m_file, QSettings::IniFormat);
    settings.beginGroup(positionGroup());
    for (const Key& key : keys)
        key.value = readNumber(settings, QLatin1String(key.name), key.fallback);
    takeTrialSettings();
}

void ConfigStore::chooseBuiltInPositions(int width, int height, int& closeX, int& closeY)
{
    for (const BuiltInPositions& row : kBuiltIns) {
        if (row.width != width || row.height != height)
            continue;
        s_applyX = row.applyX;
        s_applyY = row.applyY;
        s_submitX = row.submitX;
        s_submitY = row.submitY;
        closeX = row.closeX;
        closeY = row.closeY;
        return;
    }
}

void ConfigStore::setScreenSize(int width, int height)
{
    m_screenSize = QSize(width, height);
}

QSize ConfigStore::screenSize() const
{
    if (!m_screenSize.isEmpty())
        return m_screenSize;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->virtualGeometry().size();
    return QSize(G_SCREENWIDTH, G_SCREENHEIGHT);
}

QString ConfigStore::positionGroup()
{
    return QStringLiteral("postion%1%2").arg(G_POSITION_WIDTH).arg(G_POSITION_HEIGHT);
}

QString ConfigStore::positionKey(const QString& name)
{
    return positionGroup() + QLatin1Char('/') + name;
}

bool ConfigStore::storePassword(const QString& key, QString& memory, const QString& plain,
                                const QString& typed)
{
    memory = plain;
    followWrite();
    QString sealed;
    if (!sealPassword(typed, &sealed))
        return false;
    writeValue(currentFile(), key, sealed);
    return true;
}

void ConfigStore::storeList(const QString& prefix, QStringList& memory, const QStringList& values)
{
    const QString file = currentFile();
    removeGroup(file, prefix.section(QLatin1Char('/'), 0, 0));
    for (int i = 0; i < values.size(); ++i)
        writeValue(file, prefix + QString::number(i), values.at(i));
    memory = values;
    followWrite();
}

void ConfigStore::announceSettingsChanged()
{
    emit sigSettingsChanged();
}

void ConfigStore::writeValue(const QString& file, const QString& key, const QVariant& value)
{
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(key, value);
}

void ConfigStore::removeGroup(const QString& file, const QString& group)
{
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(group);
    const QStringList keys = settings.childKeys();
    for (const QString& key : keys)
        settings.remove(key);
    settings.endGroup();
}

void ConfigStore::readList(QStringList& list, const QString& file, const QString& prefix)
{
    list.clear();
    const QSettings settings(file, QSettings::IniFormat);
    for (int i = 0;; ++i) {
        const QStringList values = settings.value(prefix + QString::number(i)).toStringList();
        if (values.isEmpty() || values.first().isEmpty())
            return;
        for (const QString& value : values) {
            if (!value.isEmpty())
                list.append(value);
        }
    }
}

QString ConfigStore::encodeBase64Text(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

QString ConfigStore::decodeBase64Text(const QString& base64)
{
    return QString::fromUtf8(QByteArray::fromBase64(base64.toUtf8()));
}

QString ConfigStore::protectedText(const QString& password)
{
    if (password.isEmpty())
        return {};
    const auto blob = platform::instance().protect(toBytes(password.toUtf8()));
    // Better to save nothing than to save the password readable.
    if (!blob) {
        qDebug("密码无法加密保存");
        return {};
    }
    return QString::fromLatin1(fromBytes(*blob).toBase64());
}

const QString ConfigStore::PasswordNotSealedText =
    QStringLiteral("<font color='red' size=5><B>密码无法加密保存，未保存密码</B><BR></font>");

bool ConfigStore::sealPassword(const QString& password, QString* stored)
{
    *stored = protectedText(password);
    return password.isEmpty() || !stored->isEmpty();
}

QString ConfigStore::passwordFrom(const QString& stored)
{
    const QByteArray decoded = QByteArray::fromBase64(stored.toUtf8());
    if (decoded.isEmpty())
        return {};
    platform::Platform& backend = platform::instance();
    const std::vector<uint8_t> bytes = toBytes(decoded);
    if (const auto plain = backend.unprotect(bytes))
        return QString::fromUtf8(fromBytes(*plain));
    // A blob sealed for another user or key is no password; anything else is
    // the plain Base64 form that older files hold.
    if (backend.isProtected(bytes))
        return {};
    return QString::fromUtf8(decoded);
}
