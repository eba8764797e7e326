#pragma once

#include "common/WorkingPanel.h"

#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

/// Panel_zh: the "银行账户" working panel of the main window. It lists the register's bank
/// accounts in the grid Grid_zh (账户名称, 付款行名称, 出票人帐号, 默认), the default first, and
/// adds, changes and makes default the one chosen there. An account that a cheque book or a
/// cheque already draws on keeps its bank and number (the store refuses and says why).
class AccountPanel : public Zt_typro::WorkingPanel
{
    Q_OBJECT
public:
    explicit AccountPanel(QWidget* parent);

    /// Reads the accounts and shows the panel.
    void open();

    /// Whether the one signed in may change the accounts (on the shared register an
    /// administrator): otherwise the fields and buttons stay disabled and the list is read only.
    void setMayChange(bool mayChange);

    QTableWidget* Grid_zh;
    QLabel* Label_zh_mc;
    QLabel* Label_zh_fkhmc;
    QLabel* Label_zh_cprzh;
    QLineEdit* Edit_zh_mc;
    QLineEdit* Edit_zh_fkhmc;
    QLineEdit* Edit_zh_cprzh;
    QPushButton* Button_zh_xz;
    QPushButton* Button_zh_bc;
    QPushButton* Button_zh_mr;

    /// "新增": adds the account the fields hold, and chooses it in the list.
    void Button_zh_xzClick();
    /// "保存": stores the fields as the account chosen in the list.
    void Button_zh_bcClick();
    /// "设为默认": makes the account chosen in the list the default.
    void Button_zh_mrClick();
    /// The close button: hides the panel.
    void BitBtn_zh_closeClick();

signals:
    /// An account was added or changed.
    void accountsChanged();

private:
    /// Reads the accounts again and chooses the one of row key zhid (the first when none).
    void readAccounts(qint64 zhid);
    /// Fills the fields from the account chosen in the list.
    void showChosen();
    /// The row key of the account chosen in the list; 0 (after saying so) when none is.
    qint64 chosenAccount();

    QList<qint64> m_keys;
    bool m_mayChange = true;
};
