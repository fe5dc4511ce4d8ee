/*
 * Sets up the appointment tests. TerminFixture opens a data module with R and the first hour
 * fixed, collects every message box text in messages and answers it with Answer. Its helpers
 * insert appointments and patients by plain SQL and read appointments back. TTerminLauscher
 * collects the appointment notices it receives, so a test can compare what an action sent.
 */
#pragma once

#include "appointments/TerminAbfragen.h"
#include "core/AnzeigeEinstellungen.h"
#include "core/KeloDateTime.h"
#include "framework/KeloForms.h"
#include "tests/core/DatenModulFixture.h"

#include <QApplication>
#include <QMouseEvent>

#include <utility>
#include <vector>

// Every appointment message a window would receive, in order: (WParam, key).
class TTerminLauscher : public TKeloForm
{
public:
    // Has no parent. Only notices that arrive after it is constructed are collected, so a test
    // creates it before the action it watches.
    TTerminLauscher() : TKeloForm(nullptr) {}
    std::vector<std::pair<int, int>> Got;

protected:
    void DoDeleted(TMessage &M) override { Note(M); }
    void DoInserted(TMessage &M) override { Note(M); }
    void DoChanged(TMessage &M) override { Note(M); }

private:
    void Note(TMessage &M)
    {
        // Only messages with the key MK_EINZELTERMINDATA are kept. For those, LParam is read as a
        // TEinzelterminData record, and its key is stored beside the raw WParam.
        if (MessageKey(M.WParam) == MK_EINZELTERMINDATA)
            Got.emplace_back(int(M.WParam), ParamRecord<TEinzelterminData>(M.LParam)->EinzelterminID);
    }
};

// A practice with empty tables, R = 4 and the first hour 8, every message
// recorded and answered with Answer.
class TerminFixture : public DatenModulFixture
{
protected:
    void SetUp() override
    {
        DatenModulFixture::SetUp();
        // The display settings are copied before R and the first hour change. TearDown restores
        // them from Alt so no other test sees the changed values.
        Alt = AnzeigeEinstellungen();
        AnzeigeEinstellungen().Rhythmus = 4;
        AnzeigeEinstellungen().Tagesanfang = 8;
        openModule();
        // Every message box ends here: its text is appended to messages and the current Answer is
        // returned as the pressed button. A test therefore sets Answer before the action that
        // asks.
        SetMessageDialogHandler([this](const QString &Msg, TMsgDlgType, TMsgDlgButtons, int) {
            messages << Msg;
            return int(Answer);
        });
    }
    void TearDown() override
    {
        AnzeigeEinstellungen() = Alt;
        DatenModulFixture::TearDown();
    }

    int insertTermin(const QDate &BD, const QTime &BU, const QDate &ED, const QTime &EU, int Patient = 0, int Flag = 0,
                     int Referenziert = 0, const QString &Notiz = QString())
    {
        // A patient of 0 or less is written as NULL, not 0.
        execData(QStringLiteral("INSERT INTO Einzeltermine (PatientenID, BeginnDatum, BeginnUhrzeit, EndDatum, "
                                "EndUhrzeit, Farbe, Flag, Notiz, Referenziert) VALUES (:P, :BD, :BU, :ED, :EU, :F, "
                                ":FL, :N, :R)"),
                 {Patient > 0 ? QVariant(Patient) : QVariant(), BD, BU, ED, EU, 0x00AA00, Flag, Notiz, Referenziert});
        // The new row is taken to be the one with the largest key.
        return scalarData(QStringLiteral("SELECT Max(EinzelterminID) FROM Einzeltermine")).toInt();
    }

    int insertPatient(const QString &Nachname, const QString &Vorname)
    {
        execData(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname) VALUES (:N, :V)"), {Nachname, Vorname});
        return scalarData(QStringLiteral("SELECT Max(PatientenID) FROM Patienten")).toInt();
    }

    TEinzelterminData lies(int ID)
    {
        TEinzelterminData D;
        TTerminAbfragen(&module->ADOCKeloDaten()).Lesen(ID, D);
        return D;
    }

    int anzahl() { return scalarData(QStringLiteral("SELECT Count(*) FROM Einzeltermine")).toInt(); }

    static void hover(QWidget *Widget, QPoint At)
    {
        QMouseEvent Move(QEvent::MouseMove, At, Widget->mapToGlobal(At), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Widget, &Move);
    }

    TAnzeigeEinstellungen Alt;
    int Answer = mrYes;
};
