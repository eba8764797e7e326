#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

class QPrinter;
class QWidget;

namespace Zt_typro
{
/// A document of as many A4 portrait pages as it needs, for the register's sheets (the day-end,
/// the register on paper, the totals by payee): the title and the line under it at the top of
/// every page, headings and paragraphs, tables whose column headings are repeated on every page
/// a table runs onto (a cell's text wraps in its column, a row is never split), a signature line,
/// and "第 n 页，共 m 页" at the foot of every page. Painted by the same path for the preview, a
/// printer and PDF.
class PagedReport
{
public:
    struct Column
    {
        QString heading;
        double widthMm = 20;
        Qt::Alignment align = Qt::AlignLeft;
    };

    explicit PagedReport(const QString& title, const QString& subtitle = {});

    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }

    /// A section's heading, bold.
    void addHeading(const QString& text);
    /// A paragraph; wraps at the margins.
    void addText(const QString& text);
    /// A table; rows whose cells are fewer than the columns leave the rest empty.
    void addTable(const QList<Column>& columns, const QList<QStringList>& rows);
    /// The signature line: each role with room to sign after it ("出纳: ______").
    void addSignatures(const QStringList& roles);

    /// Lays the document out on printer's page (A4 portrait) and paints it; returns the number
    /// of pages. False-free: a printer that cannot be painted on gives 0.
    int paint(QPrinter* printer) const;

private:
    struct Block
    {
        enum Kind
        {
            Heading,
            Text,
            Table,
            Signatures,
        } kind;
        QString text;
        QList<Column> columns;
        QList<QStringList> rows;
        QStringList roles;
    };

    QString m_title;
    QString m_subtitle;
    QList<Block> m_blocks;
};

/// Writes report into the PDF file path. Throws AppError when it cannot.
void WritePagedReportPdf(const PagedReport& report, const QString& path);

/// Shows report in the print preview, from which the operator prints it or saves it as PDF.
void PreviewPagedReport(const PagedReport& report, QWidget* owner);
} // namespace Zt_typro
