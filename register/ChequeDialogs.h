#pragma once

#include <QDialog>
#include <QList>

#include "store/ChequeHistory.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

/// Frm_zf: asks the reason a cheque (or a blank leaf of a book) is voided: one of a short list
/// (ComboBox_zfyy: 损坏, 遗失, 被盗, 其他; none chosen at first) and a free text (Memo_zfyy).
/// "确 定" with neither is refused with a message and the dialog stays.
class TFrm_zf : public QDialog
{
    Q_OBJECT
public:
    /// For the cheque named by chequeText (number, payee, amount).
    TFrm_zf(QWidget* parent, const QString& chequeText);

    QComboBox* ComboBox_zfyy;
    QPlainTextEdit* Memo_zfyy;
    QPushButton* Button_zf_qd;
    QPushButton* Button_zf_qx;

    /// The reason to keep: the one chosen and the text typed, as "遗失：在柜台丢失"; the chosen
    /// one alone when nothing is typed, the text alone when none is chosen. No blanks around.
    QString reason() const;
    /// Whether the reason chosen says the leaf is gone rather than spoilt (遗失, 被盗).
    bool lost() const;

    void Button_zf_qdClick();
};

/// Frm_zpls: a cheque's history, oldest event first, in the grid Grid_zpls (时间, 事件, 说明,
/// 操作员).
class TFrm_zpls : public QDialog
{
    Q_OBJECT
public:
    TFrm_zpls(QWidget* parent, const QString& chequeText, const QList<Zt_typro::ChequeHistoryEntry>& history);

    QTableWidget* Grid_zpls;
};
