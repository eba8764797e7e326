#pragma once

#include "register/RegisterExport.h"
#include "store/RegisterChain.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

/// Frm_hz: the totals by payee of a search (汇总). The grid Grid_hz lists one row per payee (收款人,
/// 张数, 金额, 作废张数), the largest total first, and their sum last; Button_hz_dy "打印" shows them
/// as a sheet in the print preview, Button_hz_dc "导出" writes them to an Excel workbook chosen
/// through a save dialog.
class TFrm_hz : public QDialog
{
    Q_OBJECT
public:
    TFrm_hz(QWidget* parent, const QList<Zt_typro::PayeeTotal>& totals, const QString& what,
            const Zt_typro::ChainHead& head);

    QLabel* Label_hz;
    QTableWidget* Grid_hz;
    QPushButton* Button_hz_dy;
    QPushButton* Button_hz_dc;
    QPushButton* Button_hz_gb;

    /// "打印": the totals as a sheet (按收款人汇总) in the print preview.
    void Button_hz_dyClick();
    /// "导出": the totals to a workbook, "收款人汇总-<today>.xlsx" proposed in the documents folder.
    void Button_hz_dcClick();

private:
    QList<Zt_typro::PayeeTotal> m_totals;
    QString m_what;
    Zt_typro::ChainHead m_head;
};
