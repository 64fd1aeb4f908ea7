#pragma once
#include <QWidget>

#include <memory>

class QFrame;
class QLabel;
class QToolButton;
namespace files {
class Lock;
}

// The main window: a banner and eight large buttons that open every operation.
// Loaded on first use, unloaded by the windows that take its place, and
// loaded anew (running its load rule again) when shown after that.
class frmMain : public QWidget
{
    Q_OBJECT
public:
    static frmMain *instance(); // loads the window when it is not loaded
    static frmMain *loaded();   // the loaded window, or nullptr
    static void unload();

    QWidget *picBanner;
    QLabel *lbEdizione;
    QFrame *fraPulsanti;
    QToolButton *cbNuovo;
    QToolButton *cbApri;
    QToolButton *cbSomma;
    QToolButton *cbQ40;
    QToolButton *cbImporta;
    QToolButton *cbEsportaWek;
    QToolButton *cbEsportaOmbur;
    QToolButton *cbListeQ40;
    QToolButton *cbUscita;

    // Enables the four buttons that need an open archive.
    void abilitaArchivio(bool on);
    // An archive just created, opened or imported becomes the open archive:
    // module state, caption and buttons.
    // `blocco` is this program's claim on it (archivio::blocca), kept in the module state.
    void rendiAperto(const QString &nome, const QString &anno, const QString &path, qint32 numRecord,
                     std::shared_ptr<files::Lock> blocco = {});

    // True while an operation of this window runs (and lets window events run):
    // its buttons are disabled and its close waits for the end.
    bool occupato() const { return m_occupato > 0; }

    void cbNuovo_Click();
    void cbApri_Click();
    void cbSomma_Click();
    void cbQ40_Click();
    void cbImporta_Click();
    void cbEsportaWek_Click();
    void cbEsportaOmbur_Click();
    void cbListeQ40_Click();
    void cbUscita_Click();

    // Checks one value of an import line against entry NumCampo of CampiImport;
    // "" when it is acceptable, else the text that the import log records.
    // (frmMain_import.cpp)
    QString CheckCampo(qint16 &NumCampo, QString &Valore);

protected:
    bool event(QEvent *e) override;
    // Each showing makes the window the active one and runs its activation rule,
    // also on a desktop that does not activate a newly shown window by itself.
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    // Held by a handler from its start to its end.
    class Operazione
    {
    public:
        explicit Operazione(frmMain *f);
        ~Operazione();
        Operazione(const Operazione &) = delete;
        Operazione &operator=(const Operazione &) = delete;

    private:
        frmMain *m_f;
    };
    int m_occupato = 0;
    bool m_chiusuraRinviata = false;

    frmMain();
    ~frmMain() override;
    void Form_Load();
    void Form_Activate();
    // Offers back an archive whose compaction copy stands without it.
    void offriCopieOrfane();
    QToolButton *makeButton(const QString &name, const QString &caption, int row, int col, int kind);
};
