/*
 * Keeps one process-wide Printer and implements PagePrinter on QPrinter and QPainter. The
 * process-wide Printer is created as a PagePrinter on first use, unless setPrinter installed
 * another. A document begins on the first printLine: startDoc makes a fresh QPrinter (a PDF file
 * when a stem was given), begins painting and applies the chosen font. Each line goes below the
 * previous one. endDoc ends painting, which sends the job, and appends the finished Document to
 * the list.
 */
#include "Printer.h"

#include "Error.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace prn {

namespace {
std::unique_ptr<Printer> &current()
{
    // A function-local static, so it is built on first call; replacing it through setPrinter
    // destroys the printer held before.
    static std::unique_ptr<Printer> p;
    return p;
}
} // namespace

Printer &printer()
{
    if (!current())
        current() = std::make_unique<PagePrinter>();
    return *current();
}

void setPrinter(std::unique_ptr<Printer> p) { current() = std::move(p); }

PagePrinter::PagePrinter()
    : m_font(QFontDatabase::systemFont(QFontDatabase::FixedFont).family())
{
}

PagePrinter::PagePrinter(const QString &pdfStem) : PagePrinter() { m_stem = pdfStem; }

PagePrinter::~PagePrinter()
{
    if (m_painter)
        m_painter->end();
}

bool PagePrinter::available() const
{
    return !m_stem.isEmpty() || !QPrinterInfo::defaultPrinter().isNull() ||
           !QPrinterInfo::availablePrinterNames().isEmpty();
}

QStringList PagePrinter::fontNames() const { return QFontDatabase::families(); }

void PagePrinter::setFont(const QString &name, int points)
{
    m_font = name;
    m_points = points;
    if (m_painter) {
        QFont f(m_font, m_points);
        f.setFixedPitch(true);
        f.setStyleHint(QFont::Monospace);
        m_painter->setFont(f);
    }
}

void PagePrinter::startDoc()
{
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!m_stem.isEmpty()) {
        // Numbered after the documents already finished: with stem "out" and two done, this one
        // goes to "out_3.pdf".
        m_current.file = m_stem + QStringLiteral("_%1.pdf").arg(m_docs.size() + 1);
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(m_current.file);
    }
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_printer.get())) {
        m_painter.reset();
        m_printer.reset();
        throw RuntimeError(QStringLiteral("Impossibile avviare la stampa sulla stampante"));
    }
    // setFont before a document only stores the name and size, so they are applied to the painter
    // here.
    setFont(m_font, m_points);
    m_current.pages = 1;
    m_y = 0;
}

void PagePrinter::printLine(const QString &line)
{
    if (!m_painter)
        startDoc();
    const QFontMetrics fm(m_painter->font(), m_printer.get());
    const int h = fm.lineSpacing();
    // Heights are in device pixels at the printer's resolution. A line that would cross the bottom
    // of the paint rectangle starts a new page, so each page's first line sits at y = 0.
    const int bottom = m_printer->pageLayout().paintRectPixels(m_printer->resolution()).height();
    if (m_y + h > bottom) {
        m_printer->newPage();
        ++m_current.pages;
        m_y = 0;
    }
    m_painter->drawText(0, m_y + fm.ascent(), line);
    m_y += h;
    m_current.lines << line;
}

void PagePrinter::endDoc()
{
    if (!m_painter)
        return;
    m_painter->end();
    m_painter.reset();
    m_printer.reset();
    m_docs << m_current;
    m_current = Document();
}

} // namespace prn
