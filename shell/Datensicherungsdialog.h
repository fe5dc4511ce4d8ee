#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QSpinBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

// "Datei › Datensicherung …": where to, a password typed twice, progress
// and cancel. The work itself is Datensicherung::Sichern (core/).
class TfmDatensicherung : public QDialog
{
    Q_OBJECT
public:
    // With a settings file the dialog also offers the automatic backup at
    // program end (stored by "Übernehmen" and by a successful backup).
    explicit TfmDatensicherung(const QString &DataFolder, const QString &SettingsFile = QString(),
                               QWidget *parent = nullptr);

    // The file written, empty until a backup succeeded.
    QString Datei() const { return FDatei; }

    QLineEdit *Ordner() const { return FOrdner; }
    QLineEdit *Kennwort() const { return FKennwort; }
    QLineEdit *Wiederholung() const { return FWiederholung; }
    QPushButton *Sichern() const { return FSichern; }
    QProgressBar *Fortschritt() const { return FFortschritt; }

    // Runs the backup; returns false (after telling the user) when it was
    // refused, failed or cancelled.
    bool Ausfuehren();
    // Stores the automatic backup's choice.
    void AutomatikSpeichern();
    QComboBox *Automatik() const { return FAutomatik; }
    QSpinBox *Behalten() const { return FBehalten; }

protected:
    void reject() override;

private:
    // False (after telling the user) unless the folder is given with its full path.
    bool OrdnerAngegeben() const;

    QString FDataFolder;
    QString FSettingsFile;
    QComboBox *FAutomatik = nullptr;
    QSpinBox *FBehalten = nullptr;
    QString FDatei;
    QLineEdit *FOrdner;
    QLineEdit *FKennwort;
    QLineEdit *FWiederholung;
    QProgressBar *FFortschritt;
    QPushButton *FSichern;
    QPushButton *FAbbrechen;
    bool FLaeuft = false;
    bool FAbgebrochen = false;
};

// "Datei › Wiederherstellen …" after the file was chosen: asks for the
// password, checks every part of the file (progress, cancel), says what the
// check vouches for (a plain file: accidental damage only), asks for
// confirmation and then hands the exchange of the data folder to
// `MitGeschlossenenDatenbanken`, which must run it while the databases are
// closed and connect them again afterwards. The delivered pages and templates
// the backup lacks come from DeliveredFolder (empty: "Standarddaten/" beside
// the program). When the settings file names a practice server, the
// server's practice is replaced (Datensicherung::WiederherstellenAufServer);
// the question says where the backup's databases came from and where they
// go, plainly so when a backup of local files goes onto the server or the
// other way round. Returns true when restored.
using TUmschalten = std::function<void(const std::function<void()> &Schritt)>;
bool WiederherstellungAusfuehren(QWidget *Parent, const QString &Datei, const QString &DataFolder,
                                 const TUmschalten &MitGeschlossenenDatenbanken,
                                 const QString &DeliveredFolder = QString(), const QString &SettingsFile = QString());

// At program end: when an automatic backup is due, asks for its password
// (empty after a warning: unencrypted; Abbrechen skips it this time), shows
// progress with cancel and writes it. A failure is kept for the next start.
void AutomatischeSicherungAmEnde(QWidget *Parent, const QString &SettingsFile, const QString &DataFolder);

// At start: shows the failure of the last automatic backup, once.
void FehlerDerAutomatischenSicherungMelden(const QString &SettingsFile);

// The program's run with the automatic backup around it, as main() runs it:
// the failure of the last automatic backup is shown first, then Lauf runs
// (the event loop); afterwards, while Verbunden says the databases are
// connected, the automatic backup runs when it is due. Returns Lauf's result.
int LaufMitAutomatischerSicherung(const QString &SettingsFile, const QString &DataFolder,
                                  const std::function<int()> &Lauf, const std::function<bool()> &Verbunden);
