/*
 * Builds a small cost-type catalogue on top of DatenModulFixture and gives tests SQL helpers for
 * it. SetUp opens the module first and then fills the categories, the outline entries and four
 * cost types through execLng, so every helper needs the open connection. The helpers bind values
 * to query parameters by position. insertPatient writes through the base fixture's data helpers
 * instead of the connection used for the catalogue.
 */
#pragma once

#include "tests/core/DatenModulFixture.h"

// A practice with a small cost-type catalogue of its own: two outline
// entries with categories (a dated one with units and a VAT-free rate, an
// undated one for goods at 19 %) and a third entry without a category.
class KostenFixture : public DatenModulFixture
{
protected:
    void SetUp() override
    {
        DatenModulFixture::SetUp();
        // This must come before the inserts, because execLng builds its query on module's
        // connection.
        openModule();
        execLng(QStringLiteral("INSERT INTO Kostenartenkategorien (KategorieID, Datum, Verweisbezeichner, "
                               "Beschreibungsbezeichner, Faktorbezeichner, Einheiten, MwSt) VALUES "
                               "(1, 1, 'Ziffer', 'Leistung nach GebüH', 'Anzahl', ' km ,, Std. ', 0), "
                               "(2, 0, 'Art.-Nr.', 'Artikel', 'Menge', '', 19)"));
        // Entry 3 points to category 0, which has no row, so its tab has no category.
        execLng(QStringLiteral("INSERT INTO Kostenartengliederung (KostenartengliederungsID, ParentID, KategorieID, "
                               "Text) VALUES (1, NULL, 1, 'GebüH'), (2, NULL, 2, 'Waren'), (3, NULL, 0, 'Leer')"));
        // Outline 1 gets three cost types and outline 2 gets one. That gives three rows on the
        // first tab and one on the second.
        addKostenart(1, QStringLiteral("1010"), QStringLiteral("1"), QStringLiteral("Eingehende Untersuchung"),
                     QString(), 1, 20.5);
        addKostenart(1, QStringLiteral("0110"), QStringLiteral("21.2"), QStringLiteral("Akupunktur"), QString(), 1,
                     25.0);
        addKostenart(1, QStringLiteral("0011"), QStringLiteral("10.1"), QStringLiteral("Wegegeld"),
                     QStringLiteral("km"), 1, 0.5);
        addKostenart(2, QStringLiteral("0101"), QStringLiteral("W1"), QStringLiteral("Tee \"Milde Mitte\""),
                     QStringLiteral("Packung"), 2, 8.9);
    }

    qint64 execLng(const QString &Sql, const QVariantList &Values = {})
    {
        TADOQuery Query(&module->ADOCKeloLng());
        Query.SetSQL(Sql);
        // Values are bound by position up to the shorter of the two lists. Extra values are
        // ignored and extra parameters stay unbound.
        for (int i = 0; i < Values.size() && i < Query.Parameters().Count(); ++i)
            Query.Parameters()[i].SetValue(Values.at(i));
        return Query.ExecSQL();
    }

    QVariant scalarLng(const QString &Sql, const QVariantList &Values = {})
    {
        TADOQuery Query(&module->ADOCKeloLng());
        Query.SetSQL(Sql);
        for (int i = 0; i < Values.size() && i < Query.Parameters().Count(); ++i)
            Query.Parameters()[i].SetValue(Values.at(i));
        Query.Open();
        // Returns a null QVariant when there are no rows, so toInt() gives 0 and toString() gives
        // an empty string.
        return Query.IsEmpty() ? QVariant() : Query.Fields(0)->Value();
    }

    int addKostenart(int Gliederung, const QString &Typ, const QString &Verweis, const QString &Beschreibung,
                     const QString &Einheit, double Faktor, double Betrag)
    {
        // An empty Einheit is written as NULL rather than as text. Geschuetzt is always 0 here.
        execLng(QStringLiteral("INSERT INTO Kostenarten (KostenartengliederungsID, KostenartTyp, Verweis, "
                               "Beschreibung, Einheit, Faktor, Betrag, Geschuetzt) VALUES (:G, :T, :V, :B, :E, :F, "
                               ":A, 0)"),
                {Gliederung, Typ, Verweis, Beschreibung, Einheit.isEmpty() ? QVariant() : QVariant(Einheit), Faktor,
                 Betrag});
        // The highest ID is the new row's ID only as long as IDs grow with each insert.
        return scalarLng(QStringLiteral("SELECT Max(KostenartID) FROM Kostenarten")).toInt();
    }

    int insertPatient(const QString &Nachname, const QVariant &Abrechnungsfaktor = QVariant())
    {
        // Abrechnungsfaktor defaults to a null QVariant, which is stored as NULL.
        execData(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname, Abrechnungsfaktor) VALUES (:N, 'Eva', :F)"),
                 {Nachname, Abrechnungsfaktor});
        return scalarData(QStringLiteral("SELECT Max(PatientenID) FROM Patienten")).toInt();
    }
};
