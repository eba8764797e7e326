#include "register/PayeeTotalsDialog.h"

#include "common/Clock.h"
#include "common/Guard.h"
#include "common/Prompt.h"
#include "numerals/Amount.h"
#include "register/RegisterSheet.h"
#include "store/DataModule.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using Zt_typro::connectGuarded;

namespace
{
QTableWidgetItem* cell(const QString& text, bool number)
{
    auto* item = new QTableWidgetItem(text);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}
} // namespace

TFrm_hz::TFrm_hz(QWidget* parent, const QList<Zt_typro::PayeeTotal>& totals, const QString& what,
                 const Zt_typro::ChainHead& head)
    : QDialog(parent),
      m_totals(totals),
      m_what(what),
      m_head(head)
{
    setObjectName(QStringLiteral("Frm_hz"));
    setWindowTitle(QStringLiteral("按收款人汇总"));
    auto* layout = new QVBoxLayout(this);
    Label_hz = new QLabel(QStringLiteral("%1（支付的支票: 已打印及重打，作废的除外）").arg(what), this);
    Label_hz->setObjectName(QStringLiteral("Label_hz"));
    Label_hz->setWordWrap(true);
    layout->addWidget(Label_hz);
    Grid_hz = new QTableWidget(int(totals.size()) + 1, 4, this);
    Grid_hz->setObjectName(QStringLiteral("Grid_hz"));
    Grid_hz->setHorizontalHeaderLabels(
        {QStringLiteral("收款人"), QStringLiteral("张数"), QStringLiteral("金额"), QStringLiteral("作废张数")});
    Grid_hz->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_hz->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_hz->verticalHeader()->hide();
    qint64 count = 0;
    qint64 fen = 0;
    qint64 voided = 0;
    for (int row = 0; row < totals.size(); ++row) {
        const Zt_typro::PayeeTotal& t = totals.at(row);
        Grid_hz->setItem(row, 0, cell(t.payee, false));
        Grid_hz->setItem(row, 1, cell(QString::number(t.count), true));
        Grid_hz->setItem(row, 2, cell(Zt_typro::GroupedAmountText(t.fen), true));
        Grid_hz->setItem(row, 3, cell(t.voided ? QString::number(t.voided) : QString(), true));
        count += t.count;
        fen += t.fen;
        voided += t.voided;
    }
    const int last = int(totals.size());
    Grid_hz->setItem(last, 0, cell(QStringLiteral("合计"), false));
    Grid_hz->setItem(last, 1, cell(QString::number(count), true));
    Grid_hz->setItem(last, 2, cell(Zt_typro::GroupedAmountText(fen), true));
    Grid_hz->setItem(last, 3, cell(voided ? QString::number(voided) : QString(), true));
    for (int column = 0; column < 4; ++column) {
        QFont bold = Grid_hz->item(last, column)->font();
        bold.setBold(true);
        Grid_hz->item(last, column)->setFont(bold);
    }
    Grid_hz->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    Grid_hz->resizeColumnToContents(1);
    Grid_hz->resizeColumnToContents(2);
    Grid_hz->resizeColumnToContents(3);
    layout->addWidget(Grid_hz);

    Button_hz_dy = new QPushButton(QStringLiteral("打印"), this);
    Button_hz_dy->setObjectName(QStringLiteral("Button_hz_dy"));
    Button_hz_dc = new QPushButton(QStringLiteral("导出"), this);
    Button_hz_dc->setObjectName(QStringLiteral("Button_hz_dc"));
    Button_hz_gb = new QPushButton(QStringLiteral("关 闭"), this);
    Button_hz_gb->setObjectName(QStringLiteral("Button_hz_gb"));
    connectGuarded(Button_hz_dy, &QPushButton::clicked, this, [this] { Button_hz_dyClick(); });
    connectGuarded(Button_hz_dc, &QPushButton::clicked, this, [this] { Button_hz_dcClick(); });
    connect(Button_hz_gb, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_hz_dy);
    buttons->addWidget(Button_hz_dc);
    buttons->addWidget(Button_hz_gb);
    layout->addLayout(buttons);
    resize(560, 400);
}

void TFrm_hz::Button_hz_dyClick()
{
    Zt_typro::PreviewPagedReport(Zt_typro::PayeeTotalsSheet(m_totals, m_what, m_head), this);
}

void TFrm_hz::Button_hz_dcClick()
{
    const QString proposed = Zt_typro::DocumentsFilePath(
        QStringLiteral("收款人汇总-") + Zt_typro::Today().toString(Qt::ISODate) + QStringLiteral(".xlsx"));
    const QString chosen = Zt_typro::prompter().fileName(this, QStringLiteral("导出汇总"), proposed,
                                                         QStringLiteral("Excel 工作簿 (*.xlsx);;所有文件 (*)"), true);
    const QString path = Zt_typro::ResolveSaveTarget(this, chosen, QStringLiteral("xlsx"));
    if (path.isEmpty())
        return;
    Zt_typro::ExportPayeeTotalsWorkbook(Zt_typro::RequireDataModule(), m_totals, m_what, path);
    Zt_typro::prompter().inform(this, QStringLiteral("导出汇总"),
                                QStringLiteral("已导出 %1 个收款人的汇总到 %2。")
                                    .arg(m_totals.size())
                                    .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
}
