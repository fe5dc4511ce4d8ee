/*
 * Gives each test a private copy of the delivered databases, with the data module and the catalog
 * window built over that copy and every catalog fully loaded before the test body runs. Message
 * dialogs are replaced for the fixture's lifetime: each message text is collected in Meldungen and
 * answered with the cancel result, so no dialog blocks a test. Ints and Exec run SQLite statements
 * on the practice connection, binding values by position. PunkteDesBegriffs and StoredNotiz build
 * on them to read a term's linked points and a point's stored note.
 */
#pragma once

// A copy of the delivered databases with the data module and the catalog
// window over it and all three catalogs loaded: what the point information
// and the point research read.

#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/MessageDialog.h"
#include "knowledge/Katalog.h"
#include "tests/support/DeliveredData.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

namespace KeloTest {

class PunktFixture : public ::testing::Test
{
protected:
    // Members are built in declaration order, so Copy already exists when Daten reads its folder,
    // and Daten exists when Katalog takes its address.
    PunktFixture()
        : Daten(Copy.Folder() + QStringLiteral("/KeloProfessional.ini"), Copy.Folder()), Katalog(&Daten)
    {
        Katalog.LoadCatalogs();
        // Waits on each catalog state from 0 up to CatalogStateCount - 1, so no test reads a
        // catalog that is still loading.
        for (int K = 0; K < CatalogStateCount; ++K)
            Katalog.GetKatalog(static_cast<TCatalogState>(K)).WaitFor();
        // Messages are recorded and answered at once.
        Vorher = SetMessageDialogHandler([this](const QString &Msg, TMsgDlgType, TMsgDlgButtons Buttons, int) {
            Meldungen << Msg;
            // Answers at once with the cancel result for the offered buttons, so code that asks a
            // question takes its refusing path.
            return CancelResult(Buttons);
        });
    }
    // Puts back the handler found at construction, so the recording lambda, which captures this
    // fixture, is not called after the fixture is gone.
    ~PunktFixture() override { SetMessageDialogHandler(Vorher); }

    // Runs a statement on the practice database with bound values.
    QList<int> Ints(const QString &Sql, const QVariantList &Werte = {})
    {
        TADOQuery Query(&Daten.ADOCKeloDaten());
        Query.SetSQL(Sql, TSqlDialect::SQLite);
        // Values are bound by position: Werte[0] goes to the first placeholder, whatever its name.
        // For example, PunkteDesBegriffs binds {TCMID} to :ID.
        for (int i = 0; i < Werte.size(); ++i)
            Query.Parameters()[i].SetValue(Werte[i]);
        Query.Open();
        QList<int> Result;
        for (Query.First(); !Query.Eof(); Query.Next())
            Result << Query.Fields(0)->AsInteger();
        return Result;
    }
    void Exec(const QString &Sql, const QVariantList &Werte = {})
    {
        TADOQuery Query(&Daten.ADOCKeloDaten());
        Query.SetSQL(Sql, TSqlDialect::SQLite);
        for (int i = 0; i < Werte.size(); ++i)
            Query.Parameters()[i].SetValue(Werte[i]);
        Query.ExecSQL();
    }
    std::set<int> PunkteDesBegriffs(int TCMID)
    {
        const QList<int> IDs = Ints(QStringLiteral("SELECT PunktID FROM AkupunkturpunktTCMBegriffe WHERE TCMBegriffsID=:ID"),
                                    {TCMID});
        // The set drops duplicate links and sorts the IDs, so results can be compared without
        // regard to row order.
        return std::set<int>(IDs.begin(), IDs.end());
    }
    QString StoredNotiz(int PunktID)
    {
        TADOQuery Query(&Daten.ADOCKeloDaten());
        Query.SetSQL(QStringLiteral("SELECT Notiz FROM Akupunkturpunkte WHERE PunktID=:ID"), TSqlDialect::SQLite);
        Query.ParamByName("ID").SetValue(PunktID);
        Query.Open();
        // A missing row and a NULL note both read as "<null>", so a deleted point and an unset
        // note look the same here.
        return Query.IsEmpty() || Query.Fields(0)->IsNull() ? QStringLiteral("<null>") : Query.Fields(0)->AsString();
    }

    DeliveredCopy Copy;
    TADODatenModule Daten;
    TfmKatalog Katalog;
    QStringList Meldungen;
    TMessageDialogHandler Vorher;
};

} // namespace KeloTest
