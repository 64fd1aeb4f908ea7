#pragma once
// The printer: a font chosen by name and size, lines printed one below the
// other, and the end of a document, which sends it as one print job.
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QPainter;
class QPrinter;

namespace prn {

class Printer
{
public:
    virtual ~Printer() = default;
    virtual bool available() const = 0; // a printer to print on
    virtual QStringList fontNames() const = 0;
    virtual QString fontName() const = 0;
    virtual void setFont(const QString &name, int points) = 0;
    // Throws RuntimeError when the job cannot be started.
    virtual void printLine(const QString &line) = 0;
    // Sends the document; nothing happens when nothing was printed since the last one.
    virtual void endDoc() = 0;
};

// The printer in use: the system's default one unless a test installed another.
Printer &printer();
void setPrinter(std::unique_ptr<Printer> p);

// Pages through QPrinter, on the default printer or into PDF files
// `stem` + "_1.pdf", "_2.pdf", ... one per document.
class PagePrinter : public Printer
{
public:
    PagePrinter();
    explicit PagePrinter(const QString &pdfStem);
    ~PagePrinter() override;

    bool available() const override;
    QStringList fontNames() const override;
    QString fontName() const override { return m_font; }
    void setFont(const QString &name, int points) override;
    void printLine(const QString &line) override;
    void endDoc() override;

    // What each finished document held.
    struct Document
    {
        QString file; // the PDF file, "" on a real printer
        QStringList lines;
        int pages = 0;
    };
    const QList<Document> &documents() const { return m_docs; }

private:
    void startDoc();

    QString m_stem;
    QString m_font;
    int m_points = 10;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    Document m_current;
    int m_y = 0;
    QList<Document> m_docs;
};

} // namespace prn
