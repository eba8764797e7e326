#include "print/PagedReport.h"

#include "common/Error.h"
#include "common/Prompt.h"
#include "print/Report.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace Zt_typro
{
namespace
{
constexpr double kMarginMm = 15;
constexpr double kCellPaddingMm = 1.0;
constexpr double kGapMm = 2.5;
constexpr double kFooterMm = 8;

QFont sized(double points, bool bold = false)
{
    QFont f = ReportFont();
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Lays the blocks out page by page. The first pass only measures (no painter) and counts the
// pages; the second paints, knowing how many there are.
class Pager
{
public:
    Pager(QPrinter* printer, QPainter* painter, const QString& title, const QString& subtitle, int pages)
        : m_printer(printer),
          m_painter(painter),
          m_unit(printer->resolution() / 25.4),
          m_title(title),
          m_subtitle(subtitle),
          m_pages(pages)
    {
        const QSizeF page = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
        m_area = QRectF(mm(kMarginMm), mm(kMarginMm), mm(page.width() - 2 * kMarginMm),
                        mm(page.height() - 2 * kMarginMm - kFooterMm));
        m_footerTop = m_area.bottom() + mm(2);
        startPage();
    }

    double mm(double millimetres) const { return millimetres * m_unit; }
    double width() const { return m_area.width(); }

    double heightOf(const QFont& font, double widthPx, const QString& text) const
    {
        const QFontMetricsF fm(font, m_printer);
        if (text.isEmpty())
            return fm.height();
        return fm.boundingRect(QRectF(0, 0, std::max(1.0, widthPx), 1e9), Qt::TextWordWrap, text).height();
    }

    // Room for height on this page, else the next page.
    void need(double height)
    {
        if (m_y + height > m_area.bottom() && m_y > m_contentTop)
            nextPage();
    }

    void text(const QFont& font, const QString& text, double gapAfter)
    {
        const double h = heightOf(font, width(), text);
        need(h);
        draw(font, QRectF(m_area.left(), m_y, width(), h), Qt::AlignLeft | Qt::TextWordWrap, text);
        m_y += h + gapAfter;
    }

    void table(const QList<PagedReport::Column>& columns, const QList<QStringList>& rows)
    {
        if (columns.isEmpty())
            return;
        // Columns wider than the page together are narrowed alike.
        double total = 0;
        for (const auto& c : columns)
            total += c.widthMm;
        const double scale = std::min(1.0, width() / std::max(1.0, mm(total)));
        QList<double> widths;
        for (const auto& c : columns)
            widths << mm(c.widthMm) * scale;
        const QFont headFont = sized(9, true);
        const QFont cellFont = sized(9);
        QStringList headings;
        for (const auto& c : columns)
            headings << c.heading;
        const double headHeight = rowHeight(headFont, widths, headings);
        const double firstRow = rows.isEmpty() ? 0 : rowHeight(cellFont, widths, rows.first());
        need(headHeight + firstRow);
        tableHead(headFont, columns, widths, headings, headHeight);
        for (const QStringList& row : rows) {
            const double h = rowHeight(cellFont, widths, row);
            if (m_y + h > m_area.bottom()) {
                nextPage();
                tableHead(headFont, columns, widths, headings, headHeight);
            }
            cells(cellFont, columns, widths, row, h);
            m_y += h;
        }
        line(m_y);
        m_y += mm(kGapMm);
    }

    void signatures(const QStringList& roles)
    {
        const QFont font = sized(10);
        const double h = heightOf(font, width(), QStringLiteral("出纳")) + mm(10);
        need(h);
        const double each = width() / std::max<qsizetype>(1, roles.size());
        for (int i = 0; i < roles.size(); ++i)
            draw(font, QRectF(m_area.left() + i * each, m_y + mm(8), each, h - mm(8)), Qt::AlignLeft,
                 QStringLiteral("%1: ____________________").arg(roles.at(i)));
        m_y += h + mm(kGapMm);
    }

    int finish()
    {
        footer();
        return m_page;
    }

private:
    void startPage()
    {
        const QFont titleFont = sized(14, true);
        const QFont subFont = sized(9);
        double y = m_area.top();
        const double th = heightOf(titleFont, width(), m_title);
        draw(titleFont, QRectF(m_area.left(), y, width(), th), Qt::AlignHCenter | Qt::TextWordWrap, m_title);
        y += th + mm(1);
        if (!m_subtitle.isEmpty()) {
            const double sh = heightOf(subFont, width(), m_subtitle);
            draw(subFont, QRectF(m_area.left(), y, width(), sh), Qt::AlignLeft | Qt::TextWordWrap, m_subtitle);
            y += sh + mm(1);
        }
        line(y);
        m_y = m_contentTop = y + mm(kGapMm);
    }

    void nextPage()
    {
        footer();
        ++m_page;
        if (m_painter)
            m_printer->newPage();
        startPage();
    }

    void footer()
    {
        const QFont font = sized(9);
        const QString text = m_pages > 0 ? QStringLiteral("第 %1 页，共 %2 页").arg(m_page).arg(m_pages)
                                         : QStringLiteral("第 %1 页").arg(m_page);
        draw(font, QRectF(m_area.left(), m_footerTop, width(), mm(kFooterMm)), Qt::AlignHCenter | Qt::AlignTop, text);
    }

    double rowHeight(const QFont& font, const QList<double>& widths, const QStringList& row) const
    {
        double h = heightOf(font, 100, QStringLiteral("国"));
        for (int i = 0; i < widths.size() && i < row.size(); ++i)
            h = std::max(h, heightOf(font, widths.at(i) - 2 * mm(kCellPaddingMm), row.at(i)));
        return h + 2 * mm(kCellPaddingMm);
    }

    void tableHead(const QFont& font, const QList<PagedReport::Column>& columns, const QList<double>& widths,
                   const QStringList& headings, double height)
    {
        line(m_y);
        cells(font, columns, widths, headings, height);
        m_y += height;
        line(m_y);
    }

    void cells(const QFont& font, const QList<PagedReport::Column>& columns, const QList<double>& widths,
               const QStringList& row, double height)
    {
        double x = m_area.left();
        const double pad = mm(kCellPaddingMm);
        for (int i = 0; i < widths.size(); ++i) {
            if (i < row.size())
                draw(font, QRectF(x + pad, m_y + pad, widths.at(i) - 2 * pad, height - 2 * pad),
                     columns.at(i).align | Qt::AlignTop | Qt::TextWordWrap, row.at(i));
            x += widths.at(i);
        }
    }

    void line(double y)
    {
        if (m_painter)
            m_painter->drawLine(QPointF(m_area.left(), y), QPointF(m_area.right(), y));
    }

    void draw(const QFont& font, const QRectF& box, int flags, const QString& text)
    {
        if (!m_painter || text.isEmpty())
            return;
        m_painter->setFont(font);
        m_painter->drawText(box, flags, text);
    }

    QPrinter* m_printer;
    QPainter* m_painter;
    double m_unit;
    QString m_title;
    QString m_subtitle;
    int m_pages;
    QRectF m_area;
    double m_footerTop = 0;
    double m_y = 0;
    double m_contentTop = 0;
    int m_page = 1;
};
} // namespace

PagedReport::PagedReport(const QString& title, const QString& subtitle)
    : m_title(title),
      m_subtitle(subtitle)
{
}

void PagedReport::addHeading(const QString& text)
{
    m_blocks.append({Block::Heading, text, {}, {}, {}});
}

void PagedReport::addText(const QString& text)
{
    m_blocks.append({Block::Text, text, {}, {}, {}});
}

void PagedReport::addTable(const QList<Column>& columns, const QList<QStringList>& rows)
{
    m_blocks.append({Block::Table, {}, columns, rows, {}});
}

void PagedReport::addSignatures(const QStringList& roles)
{
    m_blocks.append({Block::Signatures, {}, {}, {}, roles});
}

int PagedReport::paint(QPrinter* printer) const
{
    SetFullPortraitPage(printer, QPageSize(QPageSize::A4));
    const auto layOut = [&](QPainter* painter, int pages) {
        Pager pager(printer, painter, m_title, m_subtitle, pages);
        for (const Block& b : m_blocks) {
            switch (b.kind) {
            case Block::Heading:
                // A heading is kept with what follows it.
                pager.need(pager.mm(20));
                pager.text(sized(11, true), b.text, pager.mm(1.5));
                break;
            case Block::Text:
                pager.text(sized(10), b.text, pager.mm(kGapMm));
                break;
            case Block::Table:
                pager.table(b.columns, b.rows);
                break;
            case Block::Signatures:
                pager.signatures(b.roles);
                break;
            }
        }
        return pager.finish();
    };
    const int pages = layOut(nullptr, 0);
    QPainter painter;
    if (!painter.begin(printer))
        return 0;
    layOut(&painter, pages);
    painter.end();
    return pages;
}

void WritePagedReportPdf(const PagedReport& report, const QString& path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setCreator(QStringLiteral("Quillmate"));
    printer.setDocName(report.title());
    if (report.paint(&printer) == 0)
        throw AppError(QStringLiteral("无法写入 PDF 文件 %1。").arg(QDir::toNativeSeparators(path)));
}

void PreviewPagedReport(const PagedReport& report, QWidget* owner)
{
    prompter().preview(owner, report.title(), QString(), [&report](QPrinter* printer) { report.paint(printer); });
}
} // namespace Zt_typro
