#pragma once

// The display size ("Komponenten": Klein, Mittel, Groß) of the whole
// application for one test, and the application as it was given back when
// the test ends: the size's font and icon sizes reach every later test
// otherwise, which then measures its windows at the wrong size.
//
// The image module is read from a settings file in a folder of the test's
// own, so that the developer's own settings never decide the starting size
// (an empty file: "Klein"). A size is chosen as the main window does it:
// the module's dimension, then KeloAnzeige::Anwenden for the application.
//
//   KeloTest::Anzeigegroesse Anzeige;
//   std::unique_ptr<TBilderModule> &Bilder = Anzeige.Bilder;  // where tests use the module by name
//   Anzeige.WaehleKomponenten(3);                             // "Groß"
//   ...
//   // at its end: back to "Klein" and the application font of before

#include "framework/Bilder.h"
#include "framework/KeloAnzeige.h"

#include "core/StdRegistry.h"

#include <QApplication>
#include <QFont>
#include <QTemporaryDir>

#include <memory>

namespace KeloTest {

class Anzeigegroesse
{
    QTemporaryDir FOrdner; // outlives the module read from it
    QFont FVorher;

public:
    Anzeigegroesse() : FVorher(QApplication::font()) {}
    ~Anzeigegroesse() { Zurueck(); }
    Anzeigegroesse(const Anzeigegroesse &) = delete;
    Anzeigegroesse &operator=(const Anzeigegroesse &) = delete;

    // A new image module at the size the settings file holds, not yet applied
    // to the application. Without a file, one of the test's own (Klein).
    TBilderModule &Anlegen(const IPatientImageFacts *Facts = nullptr, const QString &Einstellungsdatei = QString())
    {
        TStdRegistry Settings(Einstellungsdatei.isEmpty() ? EigeneEinstellungen() : Einstellungsdatei);
        Bilder = std::make_unique<TBilderModule>(Facts, Settings);
        return *Bilder;
    }

    // The size for the application, made with a new module where there is none yet.
    void Waehle(TDimension Dimension)
    {
        if (!Bilder)
            Anlegen();
        Bilder->SetDimension(Dimension);
        KeloAnzeige::Anwenden(*Bilder);
    }
    // As the settings store it: 1 Klein, 2 Mittel, 3 Groß.
    void WaehleKomponenten(int Komponenten) { Waehle(static_cast<TDimension>(Komponenten - 1)); }

    // Back to "Klein" and the application font of before. Runs at the end of
    // life too; a fixture whose teardown drops the module or closes what the
    // change must still reach calls it there first.
    void Zurueck()
    {
        if (Bilder) {
            Bilder->SetDimension(dn16x16);
            KeloAnzeige::Anwenden(*Bilder);
        }
        QApplication::setFont(FVorher);
    }

    // The module of the test, null until made; a test may also put one of its own here.
    std::unique_ptr<TBilderModule> Bilder;

private:
    QString EigeneEinstellungen() const { return FOrdner.filePath(QStringLiteral("Kelo.ini")); }
};

} // namespace KeloTest
