/*
 * Supplies the centre's items, categories and accounts from tables built on first use and kept in
 * function statics, so pointers and references handed out stay valid while the program runs. Items
 * name their category by id, and groups list categories by the same ids. item() searches the fixed
 * items first, then makes items on demand from kEndlessFirstId upwards. The walk and endless
 * categories have functions of their own and are not in groups().
 */
#include "SiteCatalogue.h"

#include <map>
#include <mutex>

namespace {

using Form = SiteItem::Form;
using Delivery = SiteItem::Delivery;
using State = SiteItem::State;
using Link = SiteItem::Link;

// Copies the UTF-8 texts, so callers may pass temporary buffers. Form, delivery, state, link and
// reportNote keep their initial values unless the caller changes them afterwards.
SiteItem make(int id, const char* title, const char* question, const char* lineMarkup,
              const char* answer, const char* categoryId)
{
    SiteItem item;
    item.id = id;
    item.title = QString::fromUtf8(title);
    item.question = QString::fromUtf8(question);
    item.lineMarkup = QString::fromUtf8(lineMarkup);
    item.answer = QString::fromUtf8(answer);
    item.categoryId = QString::fromUtf8(categoryId);
    return item;
}

QList<SiteItem> buildItems()
{
    QList<SiteItem> items;

    items << make(1, "Pindor 真空保温杯", "颜色分类", ":红色", "红色", "50016235");

    // The markup has a non-breaking space after the colon that the answer lacks: ":&nbsp;小米"
    // stands for "小米".
    SiteItem spaced = make(2, "Pindor 蓝牙耳机", "品牌", ":&nbsp;小米", "小米", "50005050");
    items << spaced;

    SiteItem plain = make(3, "Pindor 跑步鞋", "型号", ":X100", "X100", "50012043");
    plain.form = Form::Plain;
    plain.link = Link::LocalhostHost;
    items << plain;

    SiteItem scripted =
        make(4, "Pindor 茶叶礼盒", "产地", ":&nbsp;中国大陆", "中国大陆", "50050359");
    scripted.delivery = Delivery::Script;
    items << scripted;

    SiteItem gbk = make(5, "Pindor 纯棉T恤", "材质", ":纯棉", "纯棉", "50000671");
    gbk.delivery = Delivery::GbkHeader;
    items << gbk;

    SiteItem gbkMeta = make(6, "Pindor 羊毛袜", "尺码", ":&nbsp;均码", "均码", "50000671");
    gbkMeta.form = Form::Plain;
    gbkMeta.delivery = Delivery::GbkMeta;
    items << gbkMeta;

    items << make(7, "Pindor 金属书签", "货号", ":&#20013;&#22269;&#34;A\\B&#92;", "中国\"A\\B\\",
                  "50011742");

    // This answer has 20 characters and the next item's has 21, so the pair shows whether the two
    // lengths are treated differently.
    items << make(8, "Pindor 护眼台灯", "适用场景", ":客厅卧室书房办公室阳台厨房卫生间餐厅玄关",
                  "客厅卧室书房办公室阳台厨房卫生间餐厅玄关", "50001713");
    items << make(9, "Pindor 落地灯", "适用场景", ":客厅卧室书房办公室阳台厨房卫生间餐厅玄关外",
                  "客厅卧室书房办公室阳台厨房卫生间餐厅玄关外", "50001713");

    // The line does hold a value, 01, yet the expected answer is empty; the link is of the foreign
    // kind.
    SiteItem foreign = make(10, "Pindor 滋润口红", "色号", ":01", "", "50010815");
    foreign.form = Form::Plain;
    foreign.link = Link::Foreign;
    items << foreign;

    SiteItem report = make(11, "Pindor 补水面膜", "", "", "试用报告", "50010793");
    report.form = Form::Report;
    report.reportNote = true;
    items << report;

    SiteItem query = make(12, "Pindor 软毛牙刷", "规格", ":软毛", "软毛", "50012906");
    query.link = Link::WithQuery;
    items << query;

    // Neither markup nor answer is given, only the question.
    SiteItem missing = make(13, "Pindor 晴雨伞", "伞面材质", "", "", "50010369");
    missing.delivery = Delivery::Missing;
    items << missing;

    // This item and the next two are ordinary ones apart from their state.
    SiteItem applied = make(14, "Pindor 玻璃水杯", "容量", ":500ml", "500ml", "50016235");
    applied.state = State::Applied;
    items << applied;

    SiteItem winners = make(15, "Pindor 双肩背包", "颜色", ":黑色", "黑色", "50012010");
    winners.state = State::Winners;
    items << winners;

    SiteItem review = make(16, "Pindor 耳机支架", "材质", ":铝合金", "铝合金", "50005050");
    review.state = State::Review;
    items << review;

    SiteItem drive = make(17, "Pindor 新车试驾", "试驾申请请填写手机验证码", "", "", "50008090");
    drive.form = Form::Plain;
    drive.delivery = Delivery::Missing;
    items << drive;

    // Both non-breaking spaces, the one after the colon and the one between the words, are gone
    // from the answer.
    items << make(18, "Pindor 羊绒围巾", "颜色", ":&nbsp;灰色&nbsp;条纹", "灰色条纹", "50009578");

    // Foreign link as in item 10, but with reportNote set: the answer is the "试用报告" of item 11,
    // not the 100g in the markup.
    SiteItem foreignReport = make(19, "Pindor 洗面奶", "净含量", ":100g", "试用报告", "50010793");
    foreignReport.form = Form::Plain;
    foreignReport.link = Link::Foreign;
    foreignReport.reportNote = true;
    items << foreignReport;

    // Two categories for walking list pages by themselves: six open items on
    // the first page of the mats and six closed ones on their second page;
    // every pole's trial has closed.
    const char* colours[] = {"紫色", "蓝色", "绿色", "粉色", "灰色", "橙色"};
    // Takes ids 20 to 25, with titles numbered 1 to 6.
    for (int i = 0; i < 6; ++i) {
        const QByteArray title = "Pindor 瑜伽垫 " + QByteArray::number(i + 1) + "号";
        items << make(20 + i, title.constData(), "颜色", (QByteArray(":") + colours[i]).constData(),
                      colours[i], "50014001");
    }
    // Takes ids 26 to 37. Mats continue their numbering at 7 to 12 (i = 0 to 5), and poles start
    // afresh at 1 to 6 (i = 6 gives 1). The closed states alternate, Winners for even i and Review
    // for odd.
    for (int i = 0; i < 12; ++i) {
        const bool mat = i < 6;
        const QByteArray title = (mat ? "Pindor 瑜伽垫 " : "Pindor 登山杖 ") +
                                 QByteArray::number(mat ? i + 7 : i - 5) + "号";
        SiteItem closed =
            make(26 + i, title.constData(), "颜色", ":黑色", "黑色", mat ? "50014001" : "50014002");
        closed.state = i % 2 ? State::Review : State::Winners;
        items << closed;
    }

    // A category of eight open items with distinct words in their titles,
    // for walking a list page by its items and for the keyword filter.
    const char* kitchen[][2] = {{"Pindor 竹制砧板", "竹"},       {"Pindor 陶瓷饭碗", "陶瓷"},
                                {"Pindor 不锈钢汤锅", "不锈钢"}, {"Pindor 玻璃保鲜盒", "玻璃"},
                                {"Pindor 硅胶锅铲", "硅胶"},     {"Pindor 陶瓷马克杯", "陶瓷"},
                                {"Pindor 实木筷子", "实木"},     {"Pindor 不锈钢汤勺", "不锈钢"}};
    // Two words, 陶瓷 and 不锈钢, each occur in two titles, so a keyword may match one item or two. The
    // ids must stay clear of 1 to 37, since item() returns the first match.
    for (int i = 0; i < 8; ++i) {
        items << make(SiteCatalogue::kWalkFirstId + i, kitchen[i][0], "材质",
                      (QByteArray(":") + kitchen[i][1]).constData(), kitchen[i][1], "50014003");
    }

    return items;
}

} // namespace

const QList<SiteItem>& SiteCatalogue::items()
{
    static const QList<SiteItem> all = buildItems();
    return all;
}

const SiteItem* SiteCatalogue::item(int id)
{
    for (const SiteItem& candidate : items()) {
        if (candidate.id == id)
            return &candidate;
    }
    // Below this bound an id not in the table is unknown; from it upwards every id yields an item.
    if (id < kEndlessFirstId)
        return nullptr;
    // The server answers from several threads; a map keeps its items in place.
    static std::mutex mutex;
    static std::map<int, SiteItem> made;
    // Held over both the search and the insertion, so threads asking for the same new id share one
    // entry. The pointer outlives the lock because entries are neither erased nor changed after
    // insertion.
    std::lock_guard<std::mutex> lock(mutex);
    auto found = made.find(id);
    if (found == made.end()) {
        const QByteArray title = QStringLiteral("每日上新 %1 号").arg(id).toUtf8();
        found = made.emplace(id, make(id, title.constData(), "颜色分类", ":天蓝色", "天蓝色",
                                      "50019999"))
                    .first;
    }
    return &found->second;
}

// Not part of groups(), so groupOf() returns an empty string for its category.
SiteGroup SiteCatalogue::endlessGroup()
{
    return {QStringLiteral("每日上新"), QStringLiteral("50019990"), {endlessCategory()}};
}

SiteCategory SiteCatalogue::endlessCategory()
{
    // The id has to equal the one item() gives to the items it makes.
    return {QStringLiteral("天天试用"), QStringLiteral("50019999")};
}

const QList<SiteGroup>& SiteCatalogue::groups()
{
    // The order counts: PracticeFolder numbers its species entries by position, typename0 for the
    // first group to typename5 for the last. A category id used in buildItems() and missing here
    // has no group, apart from the walk category.
    static const QList<SiteGroup> all = {
        {"数码家电", "50002766", {{"蓝牙耳机", "50005050"}, {"台灯", "50001713"}}},
        {"服饰鞋包",
         "50000436",
         {{"T恤", "50000671"},
          {"跑步鞋", "50012043"},
          {"双肩包", "50012010"},
          {"围巾", "50009578"}}},
        {"美容护理", "50010788", {{"口红", "50010815"}, {"面膜", "50010793"}}},
        {"家居日用",
         "50008163",
         {{"保温杯", "50016235"},
          {"雨伞", "50010369"},
          {"书签", "50011742"},
          {"牙刷", "50012906"},
          {"茶叶", "50050359"}}},
        {"运动户外", "50013886", {{"瑜伽垫", "50014001"}, {"登山杖", "50014002"}}},
        {"其他试用", "50099999", {{"汽车", "50008090"}}},
    };
    return all;
}

SiteGroup SiteCatalogue::walkGroup()
{
    return {QStringLiteral("厨房"), QStringLiteral("50014090"), {walkCategory()}};
}

SiteCategory SiteCatalogue::walkCategory()
{
    // The same id as on the eight kitchen items in buildItems(); change both together.
    return {QStringLiteral("厨房好物"), QStringLiteral("50014003")};
}

QString SiteCatalogue::groupOf(const QString& categoryId)
{
    // Asked first because the loop below cannot find it: 50014003 gives 50014090. An ordinary id
    // such as 50012043 is found in the loop and gives 50000436.
    if (categoryId == walkCategory().id)
        return walkGroup().id;
    for (const SiteGroup& group : groups()) {
        for (const SiteCategory& category : group.categories) {
            if (category.id == categoryId)
                return group.id;
        }
    }
    return {};
}

const QList<SiteAccount>& SiteCatalogue::accounts()
{
    // The first entry is the one PracticeFolder writes into the configuration for automatic login,
    // so reordering changes who logs in.
    static const QList<SiteAccount> all = {
        {"试用新人", "practice-1"}, {"试用达人", "practice-2"}, {"试用高手", "practice-3"}};
    return all;
}

const SiteAccount* SiteCatalogue::account(const QString& name)
{
    for (const SiteAccount& candidate : accounts()) {
        // Names are compared exactly; an unknown one gives nullptr, which callers must check.
        if (candidate.name == name)
            return &candidate;
    }
    return nullptr;
}
