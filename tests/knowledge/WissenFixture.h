/*
 * A GoogleTest fixture copies the delivered databases and pages into one temporary folder per test
 * suite. For each test it builds a data module on that copy and a catalog window whose catalogs
 * are all waited for before the test body runs. Helpers read one integer or one note from the
 * databases and send a show message to an information window. The destructor clears the
 * catalog-window registration of three message keys while the window member still exists.
 */
#pragma once

#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/Field.h"
#include "framework/KeloTCMControls.h"
#include "knowledge/Katalog.h"
#include "knowledge/TCMInformationen.h"
#include "tests/support/DeliveredData.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// A copy of everything the data build delivers (databases and pages) behind
// a data module, with the catalog window's catalogs loaded.
class Wissen : public ::testing::Test
{
protected:
    // Runs once per suite, so all tests of the suite share the copied files and see what earlier
    // tests wrote into the databases.
    static void SetUpTestSuite()
    {
        Folder = new QTemporaryDir;
        CopyDeliveredData(Folder->path());
    }
    static void TearDownTestSuite()
    {
        delete Folder;
        Folder = nullptr;
    }

    // Daten is declared before Katalog, so it is built first and the window is handed a
    // constructed data module; both paths point into the shared copy.
    Wissen() : Daten(Folder->path() + QStringLiteral("/KeloProfessional.ini"), Folder->path()), Katalog(&Daten)
    {
        Katalog.LoadCatalogs();
        // Each catalog state from 0 to CatalogStateCount - 1 is waited on in turn before the test
        // body starts.
        for (int K = 0; K < CatalogStateCount; ++K)
            Katalog.GetKatalog(static_cast<TCatalogState>(K)).WaitFor();
    }

    ~Wissen() override
    {
        // The destructor body runs before any member is destroyed, so Katalog still exists while
        // the window for each of these three keys is set to null.
        for (int Key : {MK_INFORMATIONENDATA, CW_PUNKTINFORMATIONEN, MK_GLIEDERUNGDATA})
            RegisterCatalogWindow(Key, nullptr);
    }

    // Binds at most one named parameter and returns the first column of the first row, or 0 when
    // the result is empty, so a missing row and a stored 0 look the same.
    int Number(TADOConnection &Connection, const QString &Sql, const QString &Name = QString(),
               const QVariant &Value = QVariant())
    {
        TADOQuery Query(&Connection);
        Query.SetSQL(Sql);
        if (!Name.isEmpty())
            Query.ParamByName(Name).SetValue(Value);
        Query.Open();
        const int Result = Query.Eof() ? 0 : Query.Fields(0)->AsInteger();
        Query.Close();
        return Result;
    }
    int TermID(const QString &Text)
    {
        // Searches the language database, and 0 means that no term has exactly this text.
        return Number(Daten.ADOCKeloLng(),
                      QStringLiteral("SELECT TCMBegriffsgliederungsID FROM TCMBegriffsgliederungsangaben WHERE Text=:T"),
                      QStringLiteral("T"), Text);
    }
    QVariant Note(int ID)
    {
        // Reads from the data database, where TermID reads the language one, and hands back the
        // field value untyped.
        TADOQuery Query(&Daten.ADOCKeloDaten());
        Query.SetSQL(QStringLiteral("SELECT Notiz FROM TCMBegriffsgliederung WHERE TCMBegriffsgliederungsID=:ID"));
        Query.ParamByName("ID").SetValue(ID);
        Query.Open();
        const QVariant Result = Query.Fields(0)->Value();
        Query.Close();
        return Result;
    }
    static void Show(TfmTCMInformationen &Window, int ID, const QString &Context)
    {
        // The record lives on the stack, so the pointer given to the message is valid only during
        // this call.
        TInformationenData Data{ID, Context};
        SendMessage(&Window, WM_DATAMESSAGE, MakeWParam(MK_INFORMATIONENDATA, MA_SHOW), RecordParam(&Data));
    }

    // An inline static lets the header define it. It is null outside the span from SetUpTestSuite
    // to TearDownTestSuite.
    static inline QTemporaryDir *Folder = nullptr;
    TADODatenModule Daten;
    TfmKatalog Katalog;
};
