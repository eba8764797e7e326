#pragma once

#include "common/WorkingPanel.h"
#include "store/ChequeBooks.h"

#include <QList>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

/// Panel_zpb: the "支票簿" working panel of the main window. At the top a cheque book is bought
/// for an account (ComboBox_zpb_zh), of a type (ComboBox_zpb_lx: 转帐, 现金), with its first and
/// last number and the day bought; Grid_zpb lists every book with its counts (已用, 作废, 空白,
/// 缺号) and state; the book chosen there shows each of its leaves in Grid_zpyz, and a blank leaf
/// chosen there is voided or recorded as lost with its reason (Frm_zf). A register without a bank
/// account says where to set one up.
class ChequeBookPanel : public Zt_typro::WorkingPanel
{
    Q_OBJECT
public:
    explicit ChequeBookPanel(QWidget* parent);

    /// Reads the accounts and books and shows the panel.
    void open();
    /// Reads the accounts, the books and the chosen book's leaves again, keeping what is chosen.
    void refresh();

    /// Whether the one signed in may buy books and void blank leaves (on the shared register an
    /// administrator): otherwise those buttons stay disabled and the lists are read only.
    void setMayChange(bool mayChange);

    QGroupBox* GroupBox_zpb_gr;
    QLabel* Label_zpb_zh;
    QComboBox* ComboBox_zpb_zh;
    QLabel* Label_zpb_lx;
    QComboBox* ComboBox_zpb_lx;
    QLabel* Label_zpb_qs;
    QLineEdit* Edit_zpb_qs;
    QLabel* Label_zpb_zz;
    QLineEdit* Edit_zpb_zz;
    QLabel* Label_zpb_gmrq;
    QDateEdit* DateTimePicker_zpb_gmrq;
    QPushButton* Button_zpb_gr;
    /// The line that says there is no account yet and where to set one up.
    QLabel* Label_zpb_sm;
    QTableWidget* Grid_zpb;
    QTableWidget* Grid_zpyz;
    QPushButton* Button_zpyz_zf;

    /// "购入": records the book the fields describe, after a confirmation that names the account,
    /// type, numbers and count of leaves.
    void Button_zpb_grClick();
    /// "作废空白": voids the blank leaf chosen in Grid_zpyz (or records it lost) with the reason
    /// asked by Frm_zf; a leaf already written on is refused with a message.
    void Button_zpyz_zfClick();
    /// The close button: hides the panel.
    void BitBtn_zpb_closeClick();

private:
    /// Typing the first number proposes the last of a book of 25 leaves, of the same width.
    void proposeLast();
    void readAccounts();
    void readBooks(qint64 zpbid);
    void showLeaves();
    /// The book chosen in Grid_zpb; nullptr when none is.
    const Zt_typro::ChequeBook* chosenBook() const;

    QList<Zt_typro::BankAccount> m_accounts;
    QList<Zt_typro::ChequeBook> m_books;
    QList<Zt_typro::BookLeaf> m_leaves; // of the chosen book
    QString m_proposedLast;             // the last number last proposed, replaced while untouched
    bool m_mayChange = true;
};
