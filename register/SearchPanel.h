#pragma once

#include "common/WorkingPanel.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QPushButton;
class QTabWidget;
class MonthChart;
class ResultPanel;
class QDate;

/// Panel_zpcx: the "支票查询" working panel of the main window. The register of printed cheques
/// is searched by cheque number, by a range of dates or by payee, as the tab of the page control
/// chooses; the rows found are listed by the result panel Panel_zpcxjg.
class SearchPanel : public Zt_typro::WorkingPanel
{
    Q_OBJECT
public:
    explicit SearchPanel(QWidget* parent);

    QGroupBox* GroupBox8;
    QTabWidget* PageControl_cxfs;
    QWidget* TabSheet_ph;
    QLabel* Label45;
    QLineEdit* Edit_ph;
    QWidget* TabSheet_rq;
    QLabel* Label46;
    QDateEdit* DateTimePicker_ks;
    QLabel* Label47;
    QDateEdit* DateTimePicker_zz;
    QWidget* TabSheet_skr;
    QLabel* Label48;
    QComboBox* ComboBox_skr;
    /// The tab 月度: the last twelve months' totals paid as bars (ChartView_yd), read when the tab
    /// is chosen; a click on a bar searches that month on the date tab, 查询 all twelve.
    QWidget* TabSheet_yd;
    MonthChart* ChartView_yd;
    /// Beside the ways of searching, the filters every way applies too: the state
    /// (ComboBox_cx_zt: 全部, 未打印, 已打印 (printed again too), 作废, 遗失) and the account
    /// (ComboBox_cx_zh: 全部账户 and each account; hidden with its caption while the register
    /// has no account).
    QGroupBox* GroupBox_cx_sx;
    QLabel* Label_cx_zt;
    QComboBox* ComboBox_cx_zt;
    QLabel* Label_cx_zh;
    QComboBox* ComboBox_cx_zh;
    QPushButton* Button_zpcx;
    QPushButton* Button_zpcxclose;

    /// zpcxClick: both dates to today, the payee text and list emptied, the number emptied, the
    /// payee list loaded most used first, the filters back to 全部 with the accounts listed anew; then the panel is
    /// shown on the date tab and today's cheques are searched (Button_zpcxClick), so the result panel lists them or
    /// says there are none. The focus is left in the start date.
    void open();

    /// "查  询": searches the register by the active tab (number without its surrounding blanks,
    /// both end days included, payee exactly as typed), of the state and account chosen, and shows the rows found in
    /// the result panel, docked under this panel. A database error is raised and the result panel is then not shown by
    /// this search.
    void Button_zpcxClick();
    /// "关  闭": hides this panel and the result panel; nothing is reset.
    void Button_zpcxcloseClick();
    /// The close button of the title strip: hides this panel and the result panel.
    void BitBtn_zpcx_closeClick();
    /// A change of tab hides the result panel.
    void PageControl_cxfsChange();
    /// The mouse over this panel: the result panel takes this panel's left edge and lies
    /// directly under it (its top one pixel above this panel's bottom edge).
    void Panel_zpcxMouseMove();

    /// The result panel of the main window (the sibling named Panel_zpcxjg).
    ResultPanel* resultPanel() const;
    /// The field of the active tab: the number, the start date, the payee or the chart.
    QWidget* searchField() const;
    /// Reads the last twelve months into the chart.
    void showMonths();
    /// Searches the month that begins on month, on the date tab.
    void searchMonth(const QDate& month);

private:
    /// Lists 全部账户 and the register's accounts in ComboBox_cx_zh (全部账户 chosen), shown only
    /// when there is an account.
    void loadAccounts();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    /// A move of this panel moves the result panel with it, kept inside the window.
    void moveEvent(QMoveEvent* event) override;
};
