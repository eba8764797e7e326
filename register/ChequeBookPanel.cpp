#include "register/ChequeBookPanel.h"

#include "common/Clock.h"
#include "common/Error.h"
#include "common/Guard.h"
#include "common/Named.h"
#include "common/Prompt.h"
#include "numerals/Amount.h"
#include "register/ChequeDialogs.h"
#include "store/DataModule.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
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
const Zt_typro::PanelChrome kChrome{"Panel_zpb", "Image_zpb", "Label_zpb", "BitBtn_zpb_close", "支票簿"};

const QString kNoAccount = QStringLiteral("还没有银行账户：请先在 系统设置 → 银行账户 中设置账户，再购入支票簿。");
const QString kNotAllowed = QStringLiteral("只有 quillmate_admin 角色的操作员可以购入支票簿和作废空白支票。");

// A book most often has 25 leaves: typing its first number proposes its last.
const int kUsualLeaves = 25;

// The colour of a blank leaf skipped: a later one is already used.
const QColor kGapColour(255, 226, 190);

QTableWidget* grid(QWidget* parent, const char* name, const QRect& geometry,
                   const QList<QPair<const char*, int>>& columns)
{
    auto* g = placed<QTableWidget>(parent, name, geometry);
    g->setColumnCount(int(columns.size()));
    QStringList titles;
    for (const auto& c : columns)
        titles << QString::fromUtf8(c.first);
    g->setHorizontalHeaderLabels(titles);
    for (int i = 0; i < columns.size(); ++i)
        g->horizontalHeader()->resizeSection(i, columns.at(i).second);
    g->horizontalHeader()->setStretchLastSection(true);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(20);
    return g;
}

QTableWidgetItem* cell(const QString& text, bool centred = false)
{
    auto* item = new QTableWidgetItem(text);
    if (centred)
        item->setTextAlignment(Qt::AlignCenter);
    return item;
}

QString kindText(const QString& kind)
{
    return kind + QStringLiteral("支票");
}
} // namespace

ChequeBookPanel::ChequeBookPanel(QWidget* parent)
    : WorkingPanel(parent, kChrome, QRect(28, 14, 940, 580))
{
    GroupBox_zpb_gr = named<QGroupBox>(this, "GroupBox_zpb_gr", QStringLiteral("购入支票簿"));
    GroupBox_zpb_gr->setGeometry(8, 22, 924, 54);
    const auto label = [this](const char* name, const char* caption, int left, int width) {
        QLabel* l = named<QLabel>(GroupBox_zpb_gr, name, QString::fromUtf8(caption));
        l->setGeometry(left, 25, width, 16);
        return l;
    };
    Label_zpb_zh = label("Label_zpb_zh", "账户:", 10, 36);
    ComboBox_zpb_zh = placed<QComboBox>(GroupBox_zpb_gr, "ComboBox_zpb_zh", QRect(46, 22, 140, 21));
    Label_zpb_lx = label("Label_zpb_lx", "类型:", 194, 36);
    ComboBox_zpb_lx = placed<QComboBox>(GroupBox_zpb_gr, "ComboBox_zpb_lx", QRect(230, 22, 60, 21));
    ComboBox_zpb_lx->addItems({QString::fromUtf8(Zt_typro::kTransferBook), QString::fromUtf8(Zt_typro::kCashBook)});
    Label_zpb_qs = label("Label_zpb_qs", "起始号码:", 298, 64);
    Edit_zpb_qs = placed<QLineEdit>(GroupBox_zpb_gr, "Edit_zpb_qs", QRect(362, 22, 110, 21));
    Label_zpb_zz = label("Label_zpb_zz", "终止号码:", 480, 64);
    Edit_zpb_zz = placed<QLineEdit>(GroupBox_zpb_gr, "Edit_zpb_zz", QRect(544, 22, 110, 21));
    Label_zpb_gmrq = label("Label_zpb_gmrq", "购入日期:", 662, 64);
    DateTimePicker_zpb_gmrq = placed<QDateEdit>(GroupBox_zpb_gr, "DateTimePicker_zpb_gmrq", QRect(726, 22, 105, 21));
    DateTimePicker_zpb_gmrq->setDisplayFormat(DateTimePicker_zpb_gmrq->locale().dateFormat(QLocale::ShortFormat));
    DateTimePicker_zpb_gmrq->setCalendarPopup(true);
    Button_zpb_gr = named<QPushButton>(GroupBox_zpb_gr, "Button_zpb_gr", QStringLiteral("购入"));
    Button_zpb_gr->setGeometry(840, 20, 75, 25);
    Label_zpb_zh->setBuddy(ComboBox_zpb_zh);
    Label_zpb_lx->setBuddy(ComboBox_zpb_lx);
    Label_zpb_qs->setBuddy(Edit_zpb_qs);
    Label_zpb_zz->setBuddy(Edit_zpb_zz);
    Label_zpb_gmrq->setBuddy(DateTimePicker_zpb_gmrq);

    Label_zpb_sm = named<QLabel>(this, "Label_zpb_sm", kNoAccount);
    Label_zpb_sm->setGeometry(12, 80, 916, 16);
    QPalette warning = Label_zpb_sm->palette();
    warning.setColor(QPalette::WindowText, QColor(176, 0, 0));
    Label_zpb_sm->setPalette(warning);
    Label_zpb_sm->hide();

    Grid_zpb = grid(this, "Grid_zpb", QRect(8, 98, 924, 170),
                    {{"账户", 110},
                     {"类型", 48},
                     {"号码", 170},
                     {"已用", 48},
                     {"作废", 48},
                     {"空白", 48},
                     {"缺号", 48},
                     {"状态", 48},
                     {"购入日期", 90},
                     {"操作员", 100}});
    Grid_zpyz = grid(
        this, "Grid_zpyz", QRect(8, 274, 924, 270),
        {{"票号", 90}, {"状态", 96}, {"时间", 140}, {"操作员", 100}, {"收款人", 220}, {"金额", 110}, {"原因", 100}});

    Button_zpyz_zf = named<QPushButton>(this, "Button_zpyz_zf", QStringLiteral("作废空白"));
    Button_zpyz_zf->setGeometry(8, 550, 90, 25);
    auto* legend = named<QLabel>(this, "Label_zpyz_sm",
                                 QStringLiteral("缺号：号码在已用的页之前、却还空着的页（浅橙色），请查明它的下落。"));
    legend->setGeometry(108, 554, 824, 16);
    legend->setForegroundRole(QPalette::PlaceholderText);

    setTabOrder(ComboBox_zpb_zh, ComboBox_zpb_lx);
    setTabOrder(ComboBox_zpb_lx, Edit_zpb_qs);
    setTabOrder(Edit_zpb_qs, Edit_zpb_zz);
    setTabOrder(Edit_zpb_zz, DateTimePicker_zpb_gmrq);
    setTabOrder(DateTimePicker_zpb_gmrq, Button_zpb_gr);
    setTabOrder(Button_zpb_gr, Grid_zpb);
    setTabOrder(Grid_zpb, Grid_zpyz);
    setTabOrder(Grid_zpyz, Button_zpyz_zf);
    setFirstField(ComboBox_zpb_zh);

    connect(Edit_zpb_qs, &QLineEdit::textEdited, this, [this] { proposeLast(); });
    connect(Grid_zpb, &QTableWidget::currentCellChanged, this, [this](int row, int, int before, int) {
        if (row == before)
            return;
        Grid_zpyz->setRowCount(0); // another book: no leaf chosen
        Zt_typro::guarded([this] { showLeaves(); });
    });
    connectGuarded(Button_zpb_gr, &QPushButton::clicked, this, [this] { Button_zpb_grClick(); });
    connectGuarded(Button_zpyz_zf, &QPushButton::clicked, this, [this] { Button_zpyz_zfClick(); });
    connectGuarded(this, &WorkingPanel::closed, this, [this] { BitBtn_zpb_closeClick(); });
}

void ChequeBookPanel::open()
{
    Edit_zpb_qs->clear();
    Edit_zpb_zz->clear();
    m_proposedLast.clear();
    DateTimePicker_zpb_gmrq->setDate(Zt_typro::Today());
    readAccounts();
    readBooks(0);
    show();
}

void ChequeBookPanel::refresh()
{
    const Zt_typro::ChequeBook* book = chosenBook();
    const qint64 zpbid = book ? book->zpbid : 0;
    readAccounts();
    readBooks(zpbid);
}

void ChequeBookPanel::setMayChange(bool mayChange)
{
    m_mayChange = mayChange;
    for (QWidget* w : std::initializer_list<QWidget*>{Button_zpb_gr, Button_zpyz_zf}) {
        w->setEnabled(mayChange);
        w->setToolTip(mayChange ? QString() : kNotAllowed);
    }
}

void ChequeBookPanel::readAccounts()
{
    const qint64 chosen = ComboBox_zpb_zh->currentIndex() >= 0 && ComboBox_zpb_zh->currentIndex() < m_accounts.size()
                              ? m_accounts.at(ComboBox_zpb_zh->currentIndex()).zhid
                              : 0;
    m_accounts = Zt_typro::BankAccounts(Zt_typro::RequireDataModule());
    ComboBox_zpb_zh->clear();
    int index = 0; // the default comes first
    for (int i = 0; i < m_accounts.size(); ++i) {
        const Zt_typro::BankAccount& a = m_accounts.at(i);
        ComboBox_zpb_zh->addItem(a.name);
        ComboBox_zpb_zh->setItemData(i, QStringLiteral("%1  %2").arg(a.bank, a.number), Qt::ToolTipRole);
        if (a.zhid == chosen)
            index = i;
    }
    if (!m_accounts.isEmpty())
        ComboBox_zpb_zh->setCurrentIndex(index);
    Label_zpb_sm->setVisible(m_accounts.isEmpty());
}

void ChequeBookPanel::readBooks(qint64 zpbid)
{
    TD_M& dm = Zt_typro::RequireDataModule();
    m_books = Zt_typro::ChequeBooks(dm);
    const QSignalBlocker quiet(Grid_zpb);
    Grid_zpb->clearContents();
    Grid_zpb->setRowCount(int(m_books.size()));
    int chosen = m_books.isEmpty() ? -1 : 0;
    for (int r = 0; r < m_books.size(); ++r) {
        const Zt_typro::ChequeBook& b = m_books.at(r);
        const Zt_typro::BookCounts n = Zt_typro::CountBook(dm, b);
        const QString range = QStringLiteral("%1 至 %2").arg(b.first, b.last);
        Grid_zpb->setItem(r, 0, cell(b.accountName));
        Grid_zpb->setItem(r, 1, cell(b.kind, true));
        Grid_zpb->setItem(r, 2, cell(range, true));
        Grid_zpb->setItem(r, 3, cell(QString::number(n.used), true));
        Grid_zpb->setItem(r, 4, cell(QString::number(n.voided), true));
        Grid_zpb->setItem(r, 5, cell(QString::number(n.blanks), true));
        Grid_zpb->setItem(r, 6, cell(QString::number(n.gaps), true));
        Grid_zpb->setItem(r, 7, cell(n.state(), true));
        Grid_zpb->setItem(r, 8, cell(b.bought, true));
        Grid_zpb->setItem(r, 9, cell(b.byOperator));
        if (n.gaps > 0)
            Grid_zpb->item(r, 6)->setBackground(kGapColour);
        if (b.zpbid == zpbid)
            chosen = r;
    }
    Grid_zpb->setCurrentCell(chosen, 0);
    showLeaves();
}

const Zt_typro::ChequeBook* ChequeBookPanel::chosenBook() const
{
    const int r = Grid_zpb->currentRow();
    return r >= 0 && r < m_books.size() ? &m_books.at(r) : nullptr;
}

void ChequeBookPanel::showLeaves()
{
    const int keep = Grid_zpyz->currentRow();
    const Zt_typro::ChequeBook* book = chosenBook();
    m_leaves = book ? Zt_typro::BookLeaves(Zt_typro::RequireDataModule(), *book) : QList<Zt_typro::BookLeaf>();
    const QString blank = QString::fromUtf8(Zt_typro::kLeafBlank);
    // Gaps are the blank leaves below the last one a payment was written on: a blank leaf voided or
    // lost (no amount) above them leaves them the next to use.
    int lastUsed = -1;
    for (int i = 0; i < m_leaves.size(); ++i)
        if (m_leaves.at(i).state != blank && !m_leaves.at(i).amount.isEmpty())
            lastUsed = i;
    Grid_zpyz->clearContents();
    Grid_zpyz->setRowCount(int(m_leaves.size()));
    for (int r = 0; r < m_leaves.size(); ++r) {
        const Zt_typro::BookLeaf& leaf = m_leaves.at(r);
        const bool gap = leaf.state == blank && r < lastUsed;
        const QStringList cells{leaf.number, gap ? blank + QStringLiteral("（缺号）") : leaf.state,
                                leaf.time,   leaf.byOperator,
                                leaf.payee,  leaf.amount.isEmpty() ? QString() : Zt_typro::GroupedAmount(leaf.amount),
                                leaf.reason};
        for (int c = 0; c < cells.size(); ++c) {
            QTableWidgetItem* item = cell(cells.at(c), c < 2);
            if (c == 5)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (gap) {
                item->setBackground(kGapColour);
                item->setToolTip(QStringLiteral("缺号：票号 %1 还空着，之后的 %2 已经用过。请查明这张支票的下落，"
                                                "仍在支票簿中就留着用，否则作废。")
                                     .arg(leaf.number, m_leaves.at(lastUsed).number));
            }
            Grid_zpyz->setItem(r, c, item);
        }
    }
    if (keep >= 0 && keep < m_leaves.size())
        Grid_zpyz->setCurrentCell(keep, 0);
}

void ChequeBookPanel::proposeLast()
{
    const QString first = Edit_zpb_qs->text().trimmed();
    const QString last = Edit_zpb_zz->text().trimmed();
    // A last number the clerk typed is kept.
    if (!last.isEmpty() && last != m_proposedLast)
        return;
    QString proposed;
    bool digits = !first.isEmpty() && first.size() <= 18;
    for (const QChar c : first)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (digits) {
        const QString text = QStringLiteral("%1").arg(first.toULongLong() + (kUsualLeaves - 1), int(first.size()), 10,
                                                      QLatin1Char('0'));
        if (text.size() == first.size())
            proposed = text;
    }
    Edit_zpb_zz->setText(proposed);
    m_proposedLast = proposed;
}

void ChequeBookPanel::Button_zpb_grClick()
{
    Zt_typro::Prompter& ask = Zt_typro::prompter();
    const int index = ComboBox_zpb_zh->currentIndex();
    if (m_accounts.isEmpty() || index < 0 || index >= m_accounts.size()) {
        ask.inform(this, QStringLiteral("提示"), kNoAccount);
        return;
    }
    const Zt_typro::BankAccount account = m_accounts.at(index);
    const QString kind = ComboBox_zpb_lx->currentText();
    const QString first = Edit_zpb_qs->text().trimmed();
    const QString last = Edit_zpb_zz->text().trimmed();
    if (const QString problem = Zt_typro::BookRangeProblem(first, last); !problem.isEmpty())
        throw Zt_typro::AppError(problem + QStringLiteral("没有购入。"));
    Zt_typro::ChequeBook book;
    book.first = first;
    book.last = last;
    const QDate bought = DateTimePicker_zpb_gmrq->date();
    const QString question = QStringLiteral("购入支票簿：\n账户：%1（%2 %3）\n类型：%4\n号码：%5 至 %6，共 %7 张\n"
                                            "购入日期：%8\n\n确定购入吗？")
                                 .arg(account.name, account.bank, account.number, kindText(kind), first, last)
                                 .arg(book.leafCount())
                                 .arg(bought.toString(Qt::ISODate));
    if (!ask.confirm(this, QStringLiteral("购入支票簿"), question))
        return;
    const qint64 zpbid = Zt_typro::BuyChequeBook(Zt_typro::RequireDataModule(), account.zhid, kind, first, last,
                                                 bought);
    Edit_zpb_qs->clear();
    Edit_zpb_zz->clear();
    m_proposedLast.clear();
    readBooks(zpbid);
}

void ChequeBookPanel::Button_zpyz_zfClick()
{
    Zt_typro::Prompter& ask = Zt_typro::prompter();
    const Zt_typro::ChequeBook* chosen = chosenBook();
    if (!chosen) {
        ask.inform(this, QStringLiteral("提示"), QStringLiteral("请先在支票簿列表中选择一本支票簿。"));
        return;
    }
    const Zt_typro::ChequeBook book = *chosen;
    const int row = Grid_zpyz->currentRow();
    if (row < 0 || row >= m_leaves.size()) {
        ask.inform(this, QStringLiteral("提示"), QStringLiteral("请先在下面的列表中选择一张空白支票。"));
        return;
    }
    const Zt_typro::BookLeaf leaf = m_leaves.at(row);
    if (leaf.state != QString::fromUtf8(Zt_typro::kLeafBlank)) {
        ask.inform(this, QStringLiteral("提示"),
                   QStringLiteral("票号 %1 不是空白支票（%2），不能在这里作废。写过的支票请在 票据查询 中作废。")
                       .arg(leaf.number, leaf.state));
        return;
    }
    TFrm_zf dialog(window(), QStringLiteral("%1 %2 至 %3（%4）中的空白支票，票号 %5")
                                 .arg(kindText(book.kind), book.first, book.last, book.accountName, leaf.number));
    dialog.setWindowTitle(QStringLiteral("作废空白支票"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    Zt_typro::VoidBlankLeaf(Zt_typro::RequireDataModule(), book, leaf.number, dialog.lost(), dialog.reason());
    readBooks(book.zpbid);
}

void ChequeBookPanel::BitBtn_zpb_closeClick()
{
    hide();
}
