#include "register/DayEndPanel.h"

#include "common/Clock.h"
#include "common/Guard.h"
#include "common/Named.h"
#include "common/Prompt.h"
#include "numerals/Amount.h"
#include "print/DayEndSheet.h"
#include "store/DataModule.h"
#include "store/Settings.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

using Zt_typro::connectGuarded;
using Zt_typro::named;

namespace
{
const Zt_typro::PanelChrome kChrome{"Panel_rj", "Image_rj", "Label_rj", "BitBtn_rj_close", "日结"};
} // namespace

DayEndPanel::DayEndPanel(QWidget* parent)
    : WorkingPanel(parent, kChrome, QRect(120, 60, 560, 260))
{
    Label_rj_rq = named<QLabel>(this, "Label_rj_rq", QStringLiteral("日期"));
    Label_rj_rq->setGeometry(16, 36, 40, 16);
    DateTimePicker_rj = named<QDateEdit>(this, "DateTimePicker_rj");
    DateTimePicker_rj->setGeometry(60, 32, 130, 24);
    DateTimePicker_rj->setCalendarPopup(true);
    DateTimePicker_rj->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Label_rj_czy = named<QLabel>(this, "Label_rj_czy", QStringLiteral("操作员"));
    Label_rj_czy->setGeometry(210, 36, 50, 16);
    ComboBox_rj_czy = named<QComboBox>(this, "ComboBox_rj_czy");
    ComboBox_rj_czy->setGeometry(264, 32, 200, 24);
    Label_rj_hz = named<QLabel>(this, "Label_rj_hz");
    Label_rj_hz->setGeometry(16, 68, 528, 150);
    Label_rj_hz->setWordWrap(true);
    Label_rj_hz->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label_rj_hz->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Button_rj_yl = named<QPushButton>(this, "Button_rj_yl", QStringLiteral("预览"));
    Button_rj_yl->setGeometry(470, 226, 75, 25);
    Button_rj_yl->setDefault(true);
    Button_rj_qd = named<QPushButton>(this, "Button_rj_qd", QStringLiteral("日结"));
    Button_rj_qd->setGeometry(388, 226, 75, 25);

    setTabOrder(DateTimePicker_rj, ComboBox_rj_czy);
    setTabOrder(ComboBox_rj_czy, Button_rj_yl);
    setTabOrder(Button_rj_yl, Button_rj_qd);
    setFirstField(DateTimePicker_rj);

    connectGuarded(DateTimePicker_rj, &QDateEdit::dateChanged, this, [this] { readDay(); });
    connectGuarded(ComboBox_rj_czy, &QComboBox::currentIndexChanged, this, [this] { readDay(); });
    connectGuarded(Button_rj_yl, &QPushButton::clicked, this, [this] { Button_rj_ylClick(); });
    connectGuarded(Button_rj_qd, &QPushButton::clicked, this, [this] { Button_rj_qdClick(); });
    connect(this, &WorkingPanel::closed, this, &QWidget::hide);
}

void DayEndPanel::open()
{
    TD_M& dm = Zt_typro::RequireDataModule();
    const QSignalBlocker dateQuiet(DateTimePicker_rj);
    const QSignalBlocker operatorQuiet(ComboBox_rj_czy);
    DateTimePicker_rj->setDate(Zt_typro::Today());
    // On the shared register a clerk closes their own day, an administrator may sum up everyone's;
    // the file has the one operator of this computer's account, or those of several accounts.
    ComboBox_rj_czy->clear();
    ComboBox_rj_czy->addItem(QStringLiteral("全部操作员"), QString());
    ComboBox_rj_czy->addItem(QStringLiteral("本人 (%1)").arg(dm.operatorName()), dm.operatorName());
    ComboBox_rj_czy->setCurrentIndex(dm.isShared() ? 1 : 0);
    show();
    readDay();
}

QString DayEndPanel::chosenOperator() const
{
    return ComboBox_rj_czy->currentData().toString();
}

void DayEndPanel::readDay()
{
    TD_M& dm = Zt_typro::RequireDataModule();
    m_day = Zt_typro::ReadDayEnd(dm, DateTimePicker_rj->date(), chosenOperator());
    m_closes = Zt_typro::DayCloses(dm, m_day.day, m_day.byOperator);
    QStringList counts;
    for (const auto& [state, n] : m_day.countsByState)
        if (n > 0)
            counts << QStringLiteral("%1 %2 张").arg(state).arg(n);
    int leaves = 0;
    int skipped = 0;
    for (const Zt_typro::DayEndAccount& a : m_day.accounts) {
        leaves += int(a.blankLeaves.size());
        for (const Zt_typro::DayEndBook& b : a.books)
            skipped += int(b.skipped.size());
    }
    QString text = QStringLiteral("当日登记支票 %1 张%2。\n支付合计 %3 张，金额 ￥%4\n（%5）")
                       .arg(m_day.chequeCount())
                       .arg(counts.isEmpty() ? QString() : QStringLiteral("：") + counts.join(QStringLiteral("，")))
                       .arg(m_day.paidCount)
                       .arg(Zt_typro::GroupedAmountText(m_day.paidFen), Zt_typro::PaidCapitals(m_day.paidFen));
    text += QStringLiteral("\n作废或遗失的空白支票 %1 张；支票簿中跳过的号码 %2 个；对以前支票的改动 %3 项。")
                .arg(leaves)
                .arg(skipped)
                .arg(m_day.earlierChanges.size());
    text += QStringLiteral("\n登记簿链头: %1").arg(m_day.head.shortText());
    text += m_closes.isEmpty()
                ? QStringLiteral("\n本日尚未日结。")
                : QStringLiteral("\n已日结: %1 (%2)%3")
                      .arg(m_closes.first().closedAt, m_closes.first().closedBy)
                      .arg(m_closes.size() > 1 ? QStringLiteral("，共日结 %1 次").arg(m_closes.size()) : QString());
    Label_rj_hz->setText(text);
}

void DayEndPanel::Button_rj_ylClick()
{
    readDay();
    Zt_typro::PreviewPagedReport(Zt_typro::DayEndSheet(m_day, Zt_typro::ReadOrgName()), this);
}

namespace
{
QString whoseDay(const Zt_typro::DayEnd& day)
{
    return day.byOperator.isEmpty() ? QStringLiteral("全部操作员") : QStringLiteral("操作员 %1").arg(day.byOperator);
}
} // namespace

void DayEndPanel::Button_rj_qdClick()
{
    const QString caption = QStringLiteral("日结");
    const QDate day = DateTimePicker_rj->date();
    if (day > Zt_typro::Today()) {
        Zt_typro::prompter().error(this, caption,
                                   QStringLiteral("%1 还没有到，不能日结。").arg(day.toString(Qt::ISODate)));
        return;
    }
    readDay();
    const QString dayText = QStringLiteral("%1（%2）").arg(day.toString(Qt::ISODate), whoseDay(m_day));
    const Zt_typro::DayClose now = Zt_typro::DayCloseOf(m_day);
    if (!m_closes.isEmpty()) {
        const Zt_typro::DayClose& last = m_closes.first();
        const QStringList changes = Zt_typro::DayCloseDifferences(last, now);
        const QString closed = QStringLiteral("%1 已于 %2 由 %3 日结").arg(dayText, last.closedAt, last.closedBy);
        if (changes.isEmpty()) {
            Zt_typro::prompter().inform(this, caption, closed + QStringLiteral("，之后没有变动。"));
            return;
        }
        if (!Zt_typro::prompter().confirmDefaultNo(
                this, caption,
                closed +
                    QStringLiteral("，之后有 %1 处变动（见下）。\n是否再次日结，记下现在的情况？原来的日结记录保留。")
                        .arg(changes.size()),
                changes.join(QLatin1Char('\n'))))
            return;
    } else if (
        !Zt_typro::prompter().confirm(
            this, caption,
            QStringLiteral(
                "日结 %1: 当日登记支票 %2 张，支付 %3 张，合计 ￥%4（%5）。\n日结记录写入登记簿后不能更改。是否日结？")
                .arg(dayText, QString::number(now.cheques), QString::number(now.paidCount),
                     Zt_typro::GroupedAmountText(now.paidFen), Zt_typro::PaidCapitals(now.paidFen)))) {
        return;
    }
    const Zt_typro::DayClose stored = Zt_typro::CloseDay(Zt_typro::RequireDataModule(), m_day);
    readDay();
    Zt_typro::prompter().inform(this, caption,
                                QStringLiteral("%1 已日结 (%2，%3)。").arg(dayText, stored.closedAt, stored.closedBy));
}
