#include "settings/AccountPanel.h"

#include "common/Guard.h"
#include "common/Named.h"
#include "common/Prompt.h"
#include "store/ChequeBooks.h"
#include "store/DataModule.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using Zt_typro::connectGuarded;
using Zt_typro::named;
using Zt_typro::placed;

namespace
{
const Zt_typro::PanelChrome kChrome{"Panel_zh", "Image_zh", "Label_zh", "BitBtn_zh_close", "银行账户"};

const QString kNotAllowed = QStringLiteral("只有 quillmate_admin 角色的操作员可以改动银行账户。");
} // namespace

AccountPanel::AccountPanel(QWidget* parent)
    : WorkingPanel(parent, kChrome, QRect(200, 70, 520, 318))
{
    Grid_zh = placed<QTableWidget>(this, "Grid_zh", QRect(8, 24, 504, 168));
    Grid_zh->setColumnCount(4);
    Grid_zh->setHorizontalHeaderLabels({QStringLiteral("账户名称"), QStringLiteral("付款行名称"),
                                        QStringLiteral("出票人帐号"), QStringLiteral("默认")});
    Grid_zh->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_zh->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_zh->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_zh->verticalHeader()->hide();
    Grid_zh->horizontalHeader()->resizeSection(0, 110);
    Grid_zh->horizontalHeader()->resizeSection(1, 170);
    Grid_zh->horizontalHeader()->resizeSection(2, 160);
    Grid_zh->horizontalHeader()->setStretchLastSection(true);

    const auto row = [this](const char* labelName, const char* caption, const char* editName, int top, QLabel** label,
                            QLineEdit** edit) {
        *label = named<QLabel>(this, labelName, QString::fromUtf8(caption));
        (*label)->setGeometry(16, top + 3, 84, 16);
        *edit = placed<QLineEdit>(this, editName, QRect(104, top, 304, 21));
        (*label)->setBuddy(*edit);
    };
    row("Label_zh_mc", "账户名称:", "Edit_zh_mc", 202, &Label_zh_mc, &Edit_zh_mc);
    row("Label_zh_fkhmc", "付款行名称:", "Edit_zh_fkhmc", 230, &Label_zh_fkhmc, &Edit_zh_fkhmc);
    row("Label_zh_cprzh", "出票人帐号:", "Edit_zh_cprzh", 258, &Label_zh_cprzh, &Edit_zh_cprzh);

    Button_zh_xz = named<QPushButton>(this, "Button_zh_xz", QStringLiteral("新增"));
    Button_zh_xz->setGeometry(424, 200, 88, 25);
    Button_zh_bc = named<QPushButton>(this, "Button_zh_bc", QStringLiteral("保存"));
    Button_zh_bc->setGeometry(424, 228, 88, 25);
    Button_zh_mr = named<QPushButton>(this, "Button_zh_mr", QStringLiteral("设为默认"));
    Button_zh_mr->setGeometry(424, 256, 88, 25);
    auto* note = named<QLabel>(this, "Label_zh_sm",
                               QStringLiteral("已有支票簿或支票的账户只能改名称；付款行或帐号有变，请新增账户。"));
    note->setGeometry(16, 290, 496, 16);
    note->setForegroundRole(QPalette::PlaceholderText);

    setTabOrder(Grid_zh, Edit_zh_mc);
    setTabOrder(Edit_zh_mc, Edit_zh_fkhmc);
    setTabOrder(Edit_zh_fkhmc, Edit_zh_cprzh);
    setTabOrder(Edit_zh_cprzh, Button_zh_xz);
    setTabOrder(Button_zh_xz, Button_zh_bc);
    setTabOrder(Button_zh_bc, Button_zh_mr);
    setFirstField(Edit_zh_mc);

    connect(Grid_zh, &QTableWidget::currentCellChanged, this, [this] { showChosen(); });
    connectGuarded(Button_zh_xz, &QPushButton::clicked, this, [this] { Button_zh_xzClick(); });
    connectGuarded(Button_zh_bc, &QPushButton::clicked, this, [this] { Button_zh_bcClick(); });
    connectGuarded(Button_zh_mr, &QPushButton::clicked, this, [this] { Button_zh_mrClick(); });
    connectGuarded(this, &WorkingPanel::closed, this, [this] { BitBtn_zh_closeClick(); });
}

void AccountPanel::open()
{
    readAccounts(0);
    show();
}

void AccountPanel::setMayChange(bool mayChange)
{
    m_mayChange = mayChange;
    for (QWidget* w : std::initializer_list<QWidget*>{Edit_zh_mc, Edit_zh_fkhmc, Edit_zh_cprzh, Button_zh_xz,
                                                      Button_zh_bc, Button_zh_mr}) {
        w->setEnabled(mayChange);
        w->setToolTip(mayChange ? QString() : kNotAllowed);
    }
}

void AccountPanel::readAccounts(qint64 zhid)
{
    const QList<Zt_typro::BankAccount> accounts = Zt_typro::BankAccounts(Zt_typro::RequireDataModule());
    const QSignalBlocker quiet(Grid_zh);
    Grid_zh->clearContents();
    Grid_zh->setRowCount(int(accounts.size()));
    m_keys.clear();
    int chosen = accounts.isEmpty() ? -1 : 0;
    for (int r = 0; r < accounts.size(); ++r) {
        const Zt_typro::BankAccount& a = accounts.at(r);
        m_keys << a.zhid;
        const QStringList cells{a.name, a.bank, a.number, a.isDefault ? QStringLiteral("默认") : QString()};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            if (c == 3)
                item->setTextAlignment(Qt::AlignCenter);
            Grid_zh->setItem(r, c, item);
        }
        if (a.zhid == zhid)
            chosen = r;
    }
    Grid_zh->setCurrentCell(chosen, 0);
    showChosen();
}

void AccountPanel::showChosen()
{
    const int r = Grid_zh->currentRow();
    if (r < 0 || r >= m_keys.size())
        return;
    Edit_zh_mc->setText(Grid_zh->item(r, 0)->text());
    Edit_zh_fkhmc->setText(Grid_zh->item(r, 1)->text());
    Edit_zh_cprzh->setText(Grid_zh->item(r, 2)->text());
}

qint64 AccountPanel::chosenAccount()
{
    const int r = Grid_zh->currentRow();
    if (r < 0 || r >= m_keys.size()) {
        Zt_typro::prompter().inform(this, QStringLiteral("提示"), QStringLiteral("请先在列表中选择一个账户。"));
        return 0;
    }
    return m_keys.at(r);
}

void AccountPanel::Button_zh_xzClick()
{
    Zt_typro::BankAccount account;
    account.name = Edit_zh_mc->text();
    account.bank = Edit_zh_fkhmc->text();
    account.number = Edit_zh_cprzh->text();
    const qint64 zhid = Zt_typro::AddBankAccount(Zt_typro::RequireDataModule(), account);
    readAccounts(zhid);
    emit accountsChanged();
}

void AccountPanel::Button_zh_bcClick()
{
    const qint64 zhid = chosenAccount();
    if (zhid == 0)
        return;
    Zt_typro::BankAccount account;
    account.zhid = zhid;
    account.name = Edit_zh_mc->text();
    account.bank = Edit_zh_fkhmc->text();
    account.number = Edit_zh_cprzh->text();
    Zt_typro::UpdateBankAccount(Zt_typro::RequireDataModule(), account);
    readAccounts(zhid);
    emit accountsChanged();
}

void AccountPanel::Button_zh_mrClick()
{
    const qint64 zhid = chosenAccount();
    if (zhid == 0)
        return;
    Zt_typro::SetDefaultAccount(Zt_typro::RequireDataModule(), zhid);
    readAccounts(zhid);
    emit accountsChanged();
}

void AccountPanel::BitBtn_zh_closeClick()
{
    hide();
}
