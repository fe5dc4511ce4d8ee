// A template is read with limits: a file nested tens of thousands of levels
// deep, a ZIP bomb, a package of countless entries or elements is refused
// with a message that names it, and nothing of it takes the program's stack
// or memory.
#include "clinical/Briefdatenquelle.h"
#include "clinical/KeloOleServer.h"
#include "clinical/Seriendruck.h"
#include "core/MessageDialog.h"
#include "tests/clinical/BriefTest.h"
#include "tests/clinical/VorlagenPakete.h"
#include "tests/support/CaseNames.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <ostream>

namespace {

using namespace KeloVorlagen;

// The highest memory the test program has used so far, in bytes.
// What the process may hold beyond the 50 MB allowance while it refuses a
// bomb. An AddressSanitizer build keeps freed blocks in quarantine and pads
// every block, so its peak is not the program's: it gets twice the room,
// still far below the 400 MB an unpacked bomb would take.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 Hoechstens = 200LL * 1024 * 1024;
#else
constexpr qint64 Hoechstens = 100LL * 1024 * 1024;
#endif

qint64 Hoechststand()
{
    rusage Nutzung{};
    getrusage(RUSAGE_SELF, &Nutzung);
    return qint64(Nutzung.ru_maxrss) * 1024;
}

QString Anzeige(const QString &Pfad)
{
    return QDir::toNativeSeparators(Pfad);
}

class VorlagenGrenzen : public TBriefTest<>
{
protected:
    // Every way into the file refuses it with a message naming it, and
    // nothing is written or opened.
    void WirdAbgelehnt(const QString &Vorlage, const QString &Grund)
    {
        QString Fehler;
        EXPECT_TRUE(Seriendruck::Felder(Vorlage, &Fehler).isEmpty());
        EXPECT_TRUE(Fehler.contains(Anzeige(Vorlage))) << Fehler.toStdString();
        EXPECT_TRUE(Fehler.contains(Grund)) << Fehler.toStdString();

        Fehler.clear();
        const Seriendruck::TDaten Daten{{QStringLiteral("Vorname")}, {{QStringLiteral("Anna")}}};
        const QString Ziel = Dir.filePath(QStringLiteral("Ergebnis.") + QFileInfo(Vorlage).suffix());
        EXPECT_TRUE(Seriendruck::Mischen(Vorlage, Daten, Seriendruck::TArt::Briefe, Ziel, true, {}, &Fehler).isEmpty());
        EXPECT_TRUE(Fehler.contains(Anzeige(Vorlage))) << Fehler.toStdString();
        EXPECT_FALSE(QFileInfo::exists(Ziel));

        Fehler.clear();
        EXPECT_TRUE(Seriendruck::Klartext(Vorlage, &Fehler).isEmpty());
        EXPECT_TRUE(Fehler.contains(Grund)) << Fehler.toStdString();

        // As a letter: the one message, no letter opened.
        ASSERT_TRUE(Briefdatenquelle::Write(Briefdatenquelle::SourceDocumentPath(Vorlage), Daten.Namen, Daten.Zeilen));
        TWordOLE Word;
        Word.SetMainDocument(Vorlage);
        EXPECT_FALSE(Word.Execute());
        ASSERT_EQ(Meldungen.size(), 1) << Meldungen.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(Meldungen.first().contains(Anzeige(Vorlage))) << Meldungen.first().toStdString();
        EXPECT_TRUE(Meldungen.first().contains(Grund)) << Meldungen.first().toStdString();
        EXPECT_TRUE(Geoeffnet.isEmpty());
        // Nothing half written is left beside the template.
        QStringList Dateien = QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden);
        Dateien.sort();
        QStringList Erwartet{QFileInfo(Vorlage).fileName(), QFileInfo(Vorlage).completeBaseName() + QStringLiteral(".TXT")};
        Erwartet.sort();
        EXPECT_EQ(Dateien, Erwartet);
    }
};

// --- nesting -------------------------------------------------------------------------------

// A paragraph whose field sits inside Ebenen elements nested in one another.
QByteArray Verschachtelt(int Ebenen, bool Docx)
{
    const QByteArray Auf = Docx ? "<w:customXml w:element=\"x\">" : "<text:span>";
    const QByteArray Zu = Docx ? "</w:customXml>" : "</text:span>";
    QByteArray Xml = Docx ? DocxAnfang() + "<w:p>" : OdtAnfang() + "<text:p>";
    Xml += Auf.repeated(Ebenen);
    Xml += Feld(QStringLiteral("Vorname"), Docx).toUtf8();
    Xml += Zu.repeated(Ebenen);
    Xml += Docx ? "</w:p>" + DocxEnde() : "</text:p>" + OdtEnde();
    return Xml;
}

class TiefeVorlage : public VorlagenGrenzen, public ::testing::WithParamInterface<const char *> {
};

TEST_P(TiefeVorlage, NestedFiftyThousandLevelsDeepIsRefusedNotACrash)
{
    const bool Docx = QLatin1String(GetParam()) == QLatin1String("docx");
    const QString Vorlage = Dir.filePath(QStringLiteral("Tief.") + QLatin1String(GetParam()));
    SchreibePaket(Vorlage, Verschachtelt(50000, Docx));
    // A few kilobytes on disk.
    EXPECT_LT(QFileInfo(Vorlage).size(), 16 * 1024);
    WirdAbgelehnt(Vorlage, QStringLiteral("verschachtelt"));
}

INSTANTIATE_TEST_SUITE_P(Formate, TiefeVorlage, ::testing::Values("odt", "docx"));

// The limit lies far beyond what a word processor writes: a template nested
// exactly as deep as allowed still makes its letter; one level more does not.
TEST_F(VorlagenGrenzen, ATemplateNestedAsDeepAsAllowedStillMakesItsLetter)
{
    // document-content, body, text and the paragraph, then the spans, then the field.
    const int Spans = Seriendruck::Grenzen::Tiefe - 5;
    const QString Vorlage = Dir.filePath(QStringLiteral("Grenze.odt"));
    SchreibePaket(Vorlage, Verschachtelt(Spans, false));
    QString Fehler;
    EXPECT_EQ(Seriendruck::Felder(Vorlage, &Fehler), QStringList{QStringLiteral("Vorname")}) << Fehler.toStdString();
    const QString Brief = Seriendruck::Mischen(Vorlage, {{QStringLiteral("Vorname")}, {{QStringLiteral("Anna")}}},
                                               Seriendruck::TArt::Briefe, Dir.filePath(QStringLiteral("Brief.odt")),
                                               true, {}, &Fehler);
    ASSERT_FALSE(Brief.isEmpty()) << Fehler.toStdString();
    EXPECT_EQ(Seriendruck::Klartext(Brief), QStringLiteral("Anna"));

    const QString Tiefer = Dir.filePath(QStringLiteral("Tiefer.odt"));
    SchreibePaket(Tiefer, Verschachtelt(Spans + 1, false));
    Fehler.clear();
    EXPECT_TRUE(Seriendruck::Felder(Tiefer, &Fehler).isEmpty());
    EXPECT_TRUE(Fehler.contains(QStringLiteral("tiefer als 256 Ebenen verschachtelt"))) << Fehler.toStdString();
}

// --- ZIP bombs -----------------------------------------------------------------------------

struct TBombe {
    const char *Name;
    const char *Endung;
    bool GroesseVerschwiegen;  // the directory states 1 KB instead of the true size
};

void PrintTo(const TBombe &Fall, std::ostream *Out)
{
    *Out << Fall.Name << " " << Fall.Endung;
}

class ZipBombe : public VorlagenGrenzen, public ::testing::WithParamInterface<TBombe> {
};

TEST_P(ZipBombe, IsRefusedWithoutUnpackingIt)
{
    const bool Docx = QLatin1String(GetParam().Endung) == QLatin1String("docx");
    const QString Vorlage = Dir.filePath(QStringLiteral("Bombe.") + QLatin1String(GetParam().Endung));
    // 400 MB of blanks in one paragraph after a field.
    const QByteArray Anfang = (Docx ? DocxAnfang() + "<w:p>" : OdtAnfang() + "<text:p>")
                              + Feld(QStringLiteral("Vorname"), Docx).toUtf8() + (Docx ? "<w:r><w:t>" : "");
    const QByteArray Ende = (Docx ? "</w:t></w:r></w:p>" + DocxEnde() : "</text:p>" + OdtEnde());
    const QByteArray Bytes = GepackteWiederholung(Inhaltsteil(Docx), Anfang, QByteArray(1024 * 1024, ' '), 400, Ende,
                                                    GetParam().GroesseVerschwiegen ? 1024 : 0);
    QFile Datei(Vorlage);
    ASSERT_TRUE(Datei.open(QIODevice::WriteOnly));
    ASSERT_EQ(Datei.write(Bytes), Bytes.size());
    Datei.close();
    EXPECT_LT(QFileInfo(Vorlage).size(), 1024 * 1024);

    const qint64 Vorher = Hoechststand();
    QString Fehler;
    EXPECT_TRUE(Seriendruck::Felder(Vorlage, &Fehler).isEmpty());
    EXPECT_TRUE(Fehler.contains(Anzeige(Vorlage))) << Fehler.toStdString();
    // Counted as it comes: a part that claims less than it holds is caught as well.
    EXPECT_TRUE(Fehler.contains(QStringLiteral("größer als 50 MB"))) << Fehler.toStdString();
    WirdAbgelehnt(Vorlage, QStringLiteral("größer als 50 MB"));
    // Never more than the allowance itself was held, whatever the file claims.
    EXPECT_LT(Hoechststand() - Vorher, Hoechstens);
}

INSTANTIATE_TEST_SUITE_P(Bomben, ZipBombe,
                         ::testing::Values(TBombe{"states its size", "odt", false},
                                           TBombe{"states its size", "docx", false},
                                           TBombe{"states a small size", "odt", true},
                                           TBombe{"states a small size", "docx", true}),
                         KeloTest::PrintedName());

// A package may be small when unpacked and still cost much: countless entries
// or countless tiny elements.
TEST_F(VorlagenGrenzen, APackageOfMoreEntriesThanAnyTemplateHasIsRefused)
{
    const QString Vorlage = Dir.filePath(QStringLiteral("Viele.odt"));
    TEintraege Eintraege{{"mimetype", "application/vnd.oasis.opendocument.text"},
                         {"content.xml", OdtAnfang() + Absatz(OdtFeld(QStringLiteral("Vorname")), false).toUtf8()
                                             + OdtEnde()}};
    for (qint64 I = 0; I < Seriendruck::Grenzen::Eintraege; ++I)
        Eintraege.emplace_back("Bilder/" + QByteArray::number(I), QByteArray());
    SchreibeZip(Vorlage, Eintraege);
    WirdAbgelehnt(Vorlage, QStringLiteral("mehr als 10.000 Teilen"));
}

TEST_F(VorlagenGrenzen, ATextOfMoreElementsThanAnyTemplateHasIsRefused)
{
    const QString Vorlage = Dir.filePath(QStringLiteral("Elemente.odt"));
    // 510,000 empty elements, a few MB unpacked.
    const QByteArray Bytes =
        GepackteWiederholung("content.xml", OdtAnfang() + "<text:p>", QByteArray("<text:s/>").repeated(10000), 51,
                               "</text:p>" + OdtEnde());
    QFile Datei(Vorlage);
    ASSERT_TRUE(Datei.open(QIODevice::WriteOnly));
    ASSERT_EQ(Datei.write(Bytes), Bytes.size());
    Datei.close();
    WirdAbgelehnt(Vorlage, QStringLiteral("mehr als 500.000 Elementen"));
}

} // namespace
