#pragma once

#include "core/Benutzer.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class TADOConnection;
class TADODatenModule;

// "Anmeldung": name and password, at the start of a practice that signs in
// and when the program locks after a while without input. A wrong password
// is answered more slowly each time after the first typing slips; nothing
// tells a wrong name from a wrong password.
class TfmAnmeldung : public QDialog
{
    Q_OBJECT
public:
    enum class TZweck { Start, Sperre };

    // Sperre: the name is the signed-in user's and cannot be changed; the
    // dialog cannot be cancelled.
    TfmAnmeldung(TADOConnection &Daten, TZweck Zweck, const QString &Name = QString(), QWidget *Parent = nullptr);

    std::optional<Benutzer::TBenutzer> Angemeldeter() const { return FAngemeldet; }
    int Fehlversuche() const { return FFehlversuche; }
    bool Wartet() const { return FWarten.isActive(); }

    void accept() override;
    void reject() override;
    // "Passwort vergessen": the owner's password anew with the recovery key.
    void Zuruecksetzen();

private:
    TADOConnection &FDaten;
    TZweck FZweck;
    QLineEdit *FName = nullptr;
    QLineEdit *FPasswort = nullptr;
    QLabel *FHinweis = nullptr;
    QPushButton *FAnmelden = nullptr;
    QTimer FWarten;
    int FFehlversuche = 0;
    std::optional<Benutzer::TBenutzer> FAngemeldet;
};

namespace Anmeldung {

// Asks for name and password when the practice signs in; sets the user and
// the data layer's refusals for the role. False when the user gave up.
bool AnmeldenFallsNoetig(TADODatenModule &Daten, QWidget *Parent);

} // namespace Anmeldung

// Locks the program after a while without keyboard or mouse input: every
// window is covered or hidden (so nothing of a patient stays on the screen)
// and only the signed-in user's password opens it again. What was typed
// stays where it was.
class TSperre : public QObject
{
    Q_OBJECT
public:
    TSperre(TADOConnection &Daten, QWidget *Hauptfenster, int Minuten, QObject *Parent = nullptr);
    ~TSperre() override;

    void Sperren();
    bool Gesperrt() const { return FGesperrt; }
    QTimer &Uhr() { return FUhr; }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    TADOConnection &FDaten;
    QPointer<QWidget> FHauptfenster;
    QTimer FUhr;
    bool FGesperrt = false;
};
