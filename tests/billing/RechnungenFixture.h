/*
 * Sets up each billing test on a fresh copy of the delivered data in a temporary folder, with
 * German as the default locale and the message dialog replaced by a recorder. SetUp builds the
 * data module and then the options on top of it. TearDown destroys them in reverse order and
 * restores the previous dialog handler. Exec, Scalar and the three insert helpers run
 * parameterised SQL through the module's connection. Patient, Rechnung and Position chain by
 * passing each returned ID into the next.
 */
#pragma once

#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/Field.h"
#include "core/KeloOptions.h"
#include "core/MessageDialog.h"
#include "tests/support/DeliveredData.h"
#include "tests/support/ServerPraxis.h"

#include <QLocale>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// A practice on the delivered databases (options, cost types, texts) with
// patients and invoices the tests add; every message the program would show
// is recorded and answered with Answer. A test that runs on both backends
// overrides backend(): the practice is then copied to a database of its own
// on the throwaway server and the data module connects there.
class RechnungenFixture : public ::testing::Test
{
protected:
    virtual TBackend backend() const { return TBackend::SQLite; }

    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // Setting the default before anything is loaded makes number and date formatting
        // independent of the machine that runs the tests.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString Folder = Dir.filePath(QStringLiteral("Daten"));
        ASSERT_NO_FATAL_FAILURE(CopyDeliveredData(Folder));
        if (backend() == TBackend::PostgreSQL) {
            QString Skip;
            // A server practice that cannot be created skips the test with the reason it reports,
            // rather than failing it.
            if (!ServerPraxis::AusDatenordner(Folder, Dir.filePath(QStringLiteral("Kelo.ini")), Skip))
                GTEST_SKIP() << Skip.toStdString();
        }
        // The handler is installed before the module is built, so messages raised while connecting
        // are recorded too and appear in the failure text below.
        Previous = SetMessageDialogHandler([this](const QString &Msg, TMsgDlgType, TMsgDlgButtons, int) {
            Messages << Msg;
            return Answer;
        });
        Daten = std::make_unique<TADODatenModule>(Dir.filePath(QStringLiteral("Kelo.ini")), Folder);
        ASSERT_TRUE(Daten->Connected()) << Messages.join(QLatin1Char('\n')).toStdString();
        // Checks that the module connected to the backend the test asked for, not just to any
        // working database.
        ASSERT_EQ(Daten->OnServer(), backend() == TBackend::PostgreSQL);
        Options = std::make_unique<TdmKeloOptions>(*Daten);
    }

    void TearDown() override
    {
        // Options was built on the module, so it is destroyed first.
        Options.reset();
        Daten.reset();
        SetMessageDialogHandler(Previous);
    }

    qint64 Exec(const QString &Sql, const QVariantList &Values = {})
    {
        TADOQuery Query(&Daten->ADOCKeloDaten());
        Query.SetSQL(Sql);
        // Values bind by position; extra values or extra parameters are left alone.
        for (int i = 0; i < Values.size() && i < Query.Parameters().Count(); ++i)
            Query.Parameters()[i].SetValue(Values.at(i));
        const qint64 Changed = Query.ExecSQL();
        // An INSERT with a positive new ID returns that ID, anything else returns the number of
        // changed rows. The prefix check is case-sensitive, so a lowercase insert returns the
        // count.
        return Query.LastInsertId() > 0 && Sql.startsWith(QLatin1String("INSERT")) ? Query.LastInsertId() : Changed;
    }

    QVariant Scalar(const QString &Sql, const QVariantList &Values = {})
    {
        TADOQuery Query(&Daten->ADOCKeloDaten());
        Query.SetSQL(Sql);
        for (int i = 0; i < Values.size() && i < Query.Parameters().Count(); ++i)
            Query.Parameters()[i].SetValue(Values.at(i));
        Query.Open();
        // Only the first column of the first row is read; a query with no row gives a null
        // QVariant.
        return Query.IsEmpty() ? QVariant() : Query.Fields(0)->Value();
    }

    int Patient(const QString &Nachname, const QString &Vorname = QStringLiteral("Anna"))
    {
        return int(Exec(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname) VALUES (:N, :V)"), {Nachname, Vorname}));
    }

    int Rechnung(int PatientenID, const QString &Nummer, const QDate &Datum = QDate(2026, 3, 1))
    {
        return int(Exec(QStringLiteral("INSERT INTO Rechnungen (PatientenID, Rechnungsnummer, Rechnungsdatum) "
                                       "VALUES (:P, :N, :D)"),
                        {PatientenID, Nummer, Datum}));
    }

    // MwSt is a QVariant so that a null rate can be stored; the reference and the description are
    // always the same.
    int Position(int RechnungsID, double Faktor, double Betrag, const QVariant &MwSt, int Kostenart = 1,
                 const QVariant &PatientenID = QVariant())
    {
        return int(Exec(QStringLiteral("INSERT INTO Rechnungspositionen (RechnungsID, KostenartengliederungsID, "
                                       "Verweis, Beschreibung, Faktor, Betrag, MwSt, PatientenID) "
                                       "VALUES (:R, :K, :V, :B, :F, :E, :M, :P)"),
                        {RechnungsID, Kostenart, QStringLiteral("1"), QStringLiteral("Beratung"), Faktor, Betrag,
                         MwSt, PatientenID}));
    }

    QTemporaryDir Dir;
    std::unique_ptr<TADODatenModule> Daten;
    std::unique_ptr<TdmKeloOptions> Options;
    QStringList Messages;
    // This value is returned to every recorded dialog; a test changes it before the call whose
    // dialog it should answer.
    int Answer = mrOk;
    TMessageDialogHandler Previous;
};
