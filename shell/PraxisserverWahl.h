#pragma once

#include "core/Praxisserver.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;
class QRadioButton;

// The choice of where the practice lives, on the options page
// "Datenbanken": "Lokale Dateien" or "Praxisserver (PostgreSQL)" with
// server, port, database, user and password.
//
// The files are chosen the moment their button is clicked. A server is
// taken only with "Übernehmen" and only when it holds a practice of ours
// (or one was just made there with "Praxis auf dem Server anlegen"): a
// server that fails is said in German and nothing is stored, so the
// program stays on its old connection. The password goes only into the
// program's password file (mode 0600), never into the settings file; for
// "Verbindung prüfen" it is held in a temporary one.
class TPraxisserverWahl : public QWidget
{
    Q_OBJECT
public:
    explicit TPraxisserverWahl(QWidget *Parent = nullptr);

    // Shows what the settings file holds.
    void Laden(const QString &SettingsFile);

    // Called once a new choice is stored (the program must connect again).
    std::function<void()> OnGespeichert;

    // Where the delivered files of a new practice come from, and the
    // password file the password is kept in (tests replace them).
    QString Lieferordner;
    QString Kennwortdatei;

    // Looks at the server the fields name; shows and returns what it found.
    Praxisserver::TPruefung VerbindungPruefen();
    // Stores the server when it holds a practice; true when stored.
    bool Uebernehmen();
    // Makes the practice on the server the fields name, then stores it.
    bool PraxisAnlegen();

    QRadioButton *rbLokaleDateien = nullptr;
    QRadioButton *rbPraxisserver = nullptr;
    QLineEdit *edServer = nullptr;
    QLineEdit *edPort = nullptr;
    QLineEdit *edDatenbank = nullptr;
    QLineEdit *edBenutzer = nullptr;
    QLineEdit *edKennwort = nullptr;
    QPushButton *btnVerbindungPruefen = nullptr;
    QPushButton *btnUebernehmen = nullptr;
    QPushButton *btnPraxisAnlegen = nullptr;

private:
    // The fields as server settings; false (after a German message) when one is unusable.
    bool Eingaben(TServerSettings &Server);
    // A check with the typed password in a temporary password file.
    Praxisserver::TPruefung Pruefen(const TServerSettings &Server);
    void Speichern(Praxisserver::TDatenquelle Quelle, const TServerSettings &Server);
    void LokaleDateienGewaehlt();
    void FelderFreigeben();

    QString FSettingsFile;
    Praxisserver::TEinstellungen FGespeichert;
};
