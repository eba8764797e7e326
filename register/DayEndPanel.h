#pragma once

#include "common/WorkingPanel.h"
#include "store/DayEnd.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

/// Panel_rj: the "日结" working panel. The day (DateTimePicker_rj, today when opened) and whose
/// day it is (ComboBox_rj_czy: every operator's, or the one signed in); Label_rj_hz sums the day
/// up (cheques by state, the total paid, the blank leaves voided or lost, the numbers skipped);
/// Button_rj_yl "预览" shows the day-end sheet (支票日结单) in the print preview, from which it is
/// printed or saved as PDF; Button_rj_qd "日结" closes the day: its day-end is added to the register,
/// and a day closed before says when, and what has changed since.
class DayEndPanel : public Zt_typro::WorkingPanel
{
    Q_OBJECT
public:
    explicit DayEndPanel(QWidget* parent);

    /// Shows the panel on today, and sums the day up.
    void open();

    QLabel* Label_rj_rq;
    QDateEdit* DateTimePicker_rj;
    QLabel* Label_rj_czy;
    QComboBox* ComboBox_rj_czy;
    QLabel* Label_rj_hz;
    QPushButton* Button_rj_yl;
    QPushButton* Button_rj_qd;

    /// "预览": the day-end sheet of the day chosen, in the print preview.
    void Button_rj_ylClick();
    /// "日结": closes the day chosen, after a question; a day closed before is closed again only
    /// when it changed since and the operator asks for it (否 the default).
    void Button_rj_qdClick();

    /// The day-end of the day and operator chosen, as last read.
    const Zt_typro::DayEnd& dayEnd() const { return m_day; }

private:
    /// Reads the day chosen and shows its sum.
    void readDay();
    QString chosenOperator() const;

    Zt_typro::DayEnd m_day;
    QList<Zt_typro::DayClose> m_closes; // of the day and operator chosen, the latest first
};
