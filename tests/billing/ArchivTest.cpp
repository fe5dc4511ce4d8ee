// The archive of sent invoices and reminders holds only what was sent, each
// document once: a copy takes its name only after the database has committed
// its send, a rollback leaves none, and the start sorts out what a program
// ended by force left behind.
#include "billing/Mahnlauf.h"
#include "billing/rules/Rechnungsbuchung.h"
#include "billing/rules/Rechnungssummen.h"
#include "clinical/Berichte.h"
#include "clinical/BerichteArchiv.h"
#include "core/ADOConnection.h"
#include "core/DatabaseError.h"
#include "report/ReportDocument.h"
#include "tests/billing/RechnungenFixture.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

class ArchivFixture : public RechnungenFixture
{
protected:
    void SetUp() override
    {
        RechnungenFixture::SetUp();
        Berichte = std::make_unique<TdmBerichte>(*Daten, Options.get());
        Berichte->SetParams();
        Archiv = Dir.filePath(QStringLiteral("Archiv"));
        // The default: "Archiv" beside the data folder, where the start looks as well.
        ASSERT_EQ(Berichte->Archivordner(), Archiv);
        P = Patient(QStringLiteral("Berger"), QStringLiteral("Anna"));
    }

    void TearDown() override
    {
        Berichte.reset();
        RechnungenFixture::TearDown();
    }

    int Rechnung(const QString &Nummer, const QDate &Datum = QDate(2026, 3, 1))
    {
        const int R = RechnungenFixture::Rechnung(P, Nummer, Datum);
        Position(R, 1.0, 40.0, 19.0);
        RechnungsbetragSpeichern(*Daten, R);
        return R;
    }

    // Every file below the archive's folder of 2026, hidden ones too, by name.
    QStringList Dateien() const
    {
        return QDir(Jahr()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QStringList Sichtbar() const { return QDir(Jahr()).entryList(QDir::Files, QDir::Name); }
    QString Jahr() const { return QDir(Archiv).filePath(QStringLiteral("Rechnungen/2026")); }

    QByteArray Inhalt(const QString &Name) const
    {
        QFile F(QDir(Jahr()).filePath(Name));
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }

    // A document as the report module archives one, never sent.
    TReportDocument Dokument() const
    {
        TReportDocument D(QStringLiteral("Rechnung"), QPageSize(QPageSize::A4), QPageLayout::Portrait);
        D.addPage();
        return D;
    }

    std::unique_ptr<TdmBerichte> Berichte;
    QString Archiv;
    int P = 0;
};

// --- a print -------------------------------------------------------------------------------

TEST_F(ArchivFixture, APrintWhoseMarkIsRolledBackLeavesNothingInTheArchive)
{
    const int R = Rechnung(QStringLiteral("R1"));
    // The database refuses the print mark (a full disk, a lock, a trigger of
    // the practice's own): the print is not recorded, so it is not archived.
    Exec(QStringLiteral("CREATE TRIGGER KeinDruck BEFORE UPDATE OF Druckdatum ON Rechnungen "
                        "BEGIN SELECT RAISE(ABORT, 'Druckvermerk abgelehnt'); END"));
    EXPECT_THROW(Berichte->Render([R](TdmBerichte &B) { B.ExecuteRechnung(R); }), EDatabaseError);
    EXPECT_FALSE(Rechnungsbuchung::Gedruckt(*Daten, R));
    EXPECT_FALSE(Daten->ADOCKeloDaten().InTransaction());
    EXPECT_TRUE(Dateien().isEmpty()) << Dateien().join(u' ').toStdString();

    Exec(QStringLiteral("DROP TRIGGER KeinDruck"));
    Berichte->Render([R](TdmBerichte &B) { B.ExecuteRechnung(R); });
    EXPECT_TRUE(Rechnungsbuchung::Gedruckt(*Daten, R));
    EXPECT_EQ(Dateien(), QStringList{QStringLiteral("R1.pdf")});
    EXPECT_EQ(Berichte->LetzteArchivdatei(), QDir(Jahr()).filePath(QStringLiteral("R1.pdf")));
}

// --- the reminder run ------------------------------------------------------------------------

TEST_F(ArchivFixture, WhileTheRunIsOpenItsRemindersWaitUnderHiddenNames)
{
    for (int I = 1; I <= 3; ++I)
        Rechnung(QStringLiteral("R%1").arg(I), QDate(2026, 3, I));
    const QString Sammeldatei = Dir.filePath(QStringLiteral("Mahnungen.pdf"));
    std::vector<QStringList> Waehrenddessen;
    const TMahnlaufErgebnis E = MahnungenErstellen(*Daten, *Berichte, FaelligeMahnungen(*Daten, QDate(2026, 6, 15)),
                                                   QDate(2026, 6, 15), Sammeldatei, [&](int, int) {
                                                       Waehrenddessen.push_back(Dateien());
                                                       EXPECT_TRUE(Sichtbar().isEmpty());
                                                       return true;
                                                   });
    ASSERT_TRUE(E.Erfolg) << E.Fehler.toStdString();
    EXPECT_TRUE(E.Hinweis.isEmpty()) << E.Hinweis.toStdString();
    ASSERT_EQ(Waehrenddessen.size(), 3u);
    for (size_t I = 0; I < Waehrenddessen.size(); ++I) {
        ASSERT_EQ(Waehrenddessen[I].size(), int(I + 1));
        for (const QString &Name : Waehrenddessen[I])
            EXPECT_TRUE(Berichtsarchiv::IstTemporaer(Name)) << Name.toStdString();
    }
    const QStringList Erwartet{QStringLiteral("R1-Mahnung1.pdf"), QStringLiteral("R2-Mahnung1.pdf"),
                               QStringLiteral("R3-Mahnung1.pdf")};
    EXPECT_EQ(Dateien(), Erwartet);
    QStringList Gemeldet;
    for (const QString &Pfad : E.Archivdateien)
        Gemeldet << QFileInfo(Pfad).fileName();
    EXPECT_EQ(Gemeldet, Erwartet);
    for (const QString &Name : Erwartet)
        EXPECT_TRUE(Inhalt(Name).contains("pdfaid:part")) << Name.toStdString();
    // The combined file for printing, and nothing half made beside it.
    EXPECT_EQ(E.Sammeldatei, Sammeldatei);
    EXPECT_EQ(QDir(Dir.path()).entryList({QStringLiteral("*Mahnungen*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Mahnungen.pdf")});
}

TEST_F(ArchivFixture, ACancelledRunLeavesNoCopyHiddenOrNot)
{
    for (int I = 1; I <= 3; ++I)
        Rechnung(QStringLiteral("R%1").arg(I), QDate(2026, 3, I));
    const QString Sammeldatei = Dir.filePath(QStringLiteral("Mahnungen.pdf"));
    const TMahnlaufErgebnis E = MahnungenErstellen(*Daten, *Berichte, FaelligeMahnungen(*Daten, QDate(2026, 6, 15)),
                                                   QDate(2026, 6, 15), Sammeldatei,
                                                   [](int Erledigt, int) { return Erledigt < 3; });
    EXPECT_TRUE(E.Abgebrochen);
    EXPECT_TRUE(Dateien().isEmpty()) << Dateien().join(u' ').toStdString();
    EXPECT_TRUE(QDir(Dir.path()).entryList({QStringLiteral("*Mahnungen*")}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(FaelligeMahnungen(*Daten, QDate(2026, 6, 15)).size(), 3u);
}

// An archive of an older version may hold the copy of a reminder that was
// never sent (its run was killed before the commit). The run that sends it
// files the reminder sent under that name: one file, no "-2" beside it.
TEST_F(ArchivFixture, ARunRepeatedAfterAnEarlierCopyKeepsOneFileTheOneSent)
{
    Rechnung(QStringLiteral("R1"));
    ASSERT_TRUE(QDir().mkpath(Jahr()));
    QFile Alt(QDir(Jahr()).filePath(QStringLiteral("R1-Mahnung1.pdf")));
    ASSERT_TRUE(Alt.open(QIODevice::WriteOnly));
    Alt.write("nie versandt");
    Alt.close();
    for (int Lauf = 0; Lauf < 2; ++Lauf) {
        const TMahnlaufErgebnis E =
            MahnungenErstellen(*Daten, *Berichte, FaelligeMahnungen(*Daten, QDate(2026, 6, 15)), QDate(2026, 6, 15), {});
        ASSERT_TRUE(E.Erfolg) << E.Fehler.toStdString();
    }
    EXPECT_EQ(Dateien(), QStringList{QStringLiteral("R1-Mahnung1.pdf")});
    EXPECT_TRUE(Inhalt(QStringLiteral("R1-Mahnung1.pdf")).contains("pdfaid:part"));
}

// --- the start -----------------------------------------------------------------------------

QString PdfText(const QString &Datei)
{
    QProcess Prozess;
    Prozess.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), Datei, QStringLiteral("-")});
    if (!Prozess.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(Prozess.readAllStandardOutput());
}

TEST_F(ArchivFixture, TheStartFilesWhatWasSentAndRemovesWhatWasNot)
{
    const int Gedruckt = Rechnung(QStringLiteral("R1"));
    const int Ungedruckt = Rechnung(QStringLiteral("R2"));
    const int Gemahnt = Rechnung(QStringLiteral("R3"));
    const int Neuer = Rechnung(QStringLiteral("R4"));
    Exec(QStringLiteral("UPDATE Rechnungen SET Druckdatum=:D WHERE RechnungsID IN (:A, :B, :C)"),
         {QDate(2026, 3, 2), Gedruckt, Gemahnt, Neuer});
    Exec(QStringLiteral("UPDATE Rechnungen SET DatumErsteMahnung=:D WHERE RechnungsID=:R"), {QDate(2026, 4, 1), Gemahnt});

    // What a killed program leaves: copies written, some sends committed.
    std::optional<TReportDocument> Rechnung1 = Berichte->Render([Gedruckt](TdmBerichte &B) { B.ExecuteRechnung(Gedruckt); });
    ASSERT_TRUE(Rechnung1);
    QFile::remove(QDir(Jahr()).filePath(QStringLiteral("R1.pdf")));  // as if killed before its name
    Berichtsarchiv::Schreiben(*Rechnung1, Archiv, Gedruckt, QStringLiteral("R1"), 2026, 0);
    Berichtsarchiv::Schreiben(Dokument(), Archiv, Ungedruckt, QStringLiteral("R2"), 2026, 0);
    Berichtsarchiv::Schreiben(Dokument(), Archiv, Gemahnt, QStringLiteral("R3"), 2026, 1);
    Berichtsarchiv::Schreiben(Dokument(), Archiv, Gemahnt, QStringLiteral("R3"), 2026, 2);
    Berichtsarchiv::Schreiben(Dokument(), Archiv, 999999, QStringLiteral("R9"), 2026, 0);
    // An older copy of R4 than the one filed since.
    const Berichtsarchiv::TEntwurf Alt = Berichtsarchiv::Schreiben(Dokument(), Archiv, Neuer, QStringLiteral("R4"), 2026, 0);
    QFile Alte(Alt.Temporaer);
    ASSERT_TRUE(Alte.open(QIODevice::ReadWrite));
    ASSERT_TRUE(Alte.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    Alte.close();
    const QByteArray R4 = "die neuere Ablage";
    {
        QFile F(QDir(Jahr()).filePath(QStringLiteral("R4.pdf")));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(R4);
    }
    // A copy whose writing was cut off, and files that are not the archive's own.
    for (const char *Name : {".kelo-12-0-0123abcd.R12.pdf.Ab12Cd", ".~lock.R1.pdf#", "Notiz.txt"}) {
        QFile F(QDir(Jahr()).filePath(QString::fromLatin1(Name)));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("x");
    }
    ASSERT_EQ(Sichtbar(), (QStringList{QStringLiteral("Notiz.txt"), QStringLiteral("R4.pdf")}));

    const Berichtsarchiv::TAufraeumen Ergebnis = ArchivAufraeumen(*Daten);
    EXPECT_EQ(Ergebnis.Abgelegt, 2);
    EXPECT_EQ(Ergebnis.Entfernt, 5);
    EXPECT_EQ(Ergebnis.Offen, 0);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
    EXPECT_EQ(Dateien(), (QStringList{QStringLiteral(".~lock.R1.pdf#"), QStringLiteral("Notiz.txt"),
                                      QStringLiteral("R1.pdf"), QStringLiteral("R3-Mahnung1.pdf"),
                                      QStringLiteral("R4.pdf")}));
    EXPECT_EQ(Inhalt(QStringLiteral("R4.pdf")), R4);
    // The invoice filed is the invoice printed, read back from its PDF.
    const QString Text = PdfText(QDir(Jahr()).filePath(QStringLiteral("R1.pdf")));
    EXPECT_TRUE(Text.contains(QStringLiteral("R1"))) << Text.toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("Berger"))) << Text.toStdString();
    EXPECT_FALSE(Daten->ADOCKeloDaten().InTransaction());

    // Once sorted out, a second start finds nothing to do.
    const Berichtsarchiv::TAufraeumen Nochmal = ArchivAufraeumen(*Daten);
    EXPECT_EQ(Nochmal.Abgelegt + Nochmal.Entfernt + Nochmal.Offen, 0);
}

// Another workstation in the middle of a run holds the database's write lock
// and writes its copies now: the start must not take them for leftovers.
TEST_F(ArchivFixture, WhileAnotherProgramWritesTheStartLeavesTheArchiveAlone)
{
    const int R = Rechnung(QStringLiteral("R1"));
    const Berichtsarchiv::TEntwurf Entwurf = Berichtsarchiv::Schreiben(Dokument(), Archiv, R, QStringLiteral("R1"), 2026, 0);
    TADOConnection Anderer;
    Anderer.Open(Daten->ADOCKeloDaten().FileName());
    Anderer.BeginTrans();
    const Berichtsarchiv::TAufraeumen Ergebnis = ArchivAufraeumen(*Daten);
    EXPECT_EQ(Ergebnis.Offen, 1);
    EXPECT_EQ(Ergebnis.Abgelegt + Ergebnis.Entfernt, 0);
    EXPECT_TRUE(QFileInfo::exists(Entwurf.Temporaer));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
    // Its run ends with the print mark committed: its own filing still works.
    TADOQuery Vermerk(&Anderer);
    Vermerk.SetSQL(QStringLiteral("UPDATE Rechnungen SET Druckdatum=:D WHERE RechnungsID=:R"));
    Vermerk.ParamByName("D").SetValue(QDate(2026, 3, 2));
    Vermerk.ParamByName("R").SetValue(R);
    Vermerk.ExecSQL();
    Anderer.CommitTrans();
    EXPECT_EQ(Berichtsarchiv::Ablegen(Entwurf), QDir(Jahr()).filePath(QStringLiteral("R1.pdf")));
    EXPECT_EQ(Dateien(), QStringList{QStringLiteral("R1.pdf")});
}

} // namespace
