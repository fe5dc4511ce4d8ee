// The letter's data source reads back exactly what it wrote, whatever a
// value holds: line breaks of every kind, quotes, TABs, umlauts, characters
// beyond the basic plane. A note must never run into the next field or into
// the next patient's letter.
#include "clinical/Briefdatenquelle.h"
#include "clinical/KeloOleServer.h"
#include "clinical/Seriendruck.h"
#include "core/Field.h"
#include "core/MemoryDataSet.h"
#include "core/MessageDialog.h"
#include "tests/clinical/BriefTest.h"
#include "tests/clinical/VorlagenPakete.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using namespace KeloVorlagen;

QByteArray Datei(const QString &Pfad)
{
    QFile F(Pfad);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// A value as C escapes, so that a failure shows where the bytes differ.
std::string Lesbar(const QString &Wert)
{
    std::string Text = "\"";
    for (const QChar C : Wert) {
        switch (C.unicode()) {
        case '\r':
            Text += "\\r";
            break;
        case '\n':
            Text += "\\n";
            break;
        case '\t':
            Text += "\\t";
            break;
        case '"':
            Text += "\\\"";
            break;
        default:
            Text += C.unicode() < 0x80 ? std::string(1, char(C.unicode()))
                                       : "\\u" + QString::number(C.unicode(), 16).rightJustified(4, u'0').toStdString();
        }
    }
    return Text + "\"";
}

// Notes as they are typed: words, umlauts, quotes, TABs and line breaks of
// every kind, and the very sequences a data source uses as separators.
QStringList ZufaelligeNotizen(int Anzahl)
{
    const QStringList Stuecke{QStringLiteral("a"),       QStringLiteral("Zeile"),   QStringLiteral(" "),
                              QStringLiteral("ä"),       QStringLiteral("Öl"),      QStringLiteral("ß"),
                              QStringLiteral("€"),       QStringLiteral("\""),      QStringLiteral("\"\""),
                              QStringLiteral("\t"),      QStringLiteral("\r"),      QStringLiteral("\n"),
                              QStringLiteral("\r\n"),    QStringLiteral("\"\t\""),  QStringLiteral("\"\r\n\""),
                              QStringLiteral("\t\""),    QStringLiteral("\"\r\n"),  QStringLiteral("\u00AB"),
                              QString::fromUtf8("\xF0\x9F\x98\x80")};
    std::mt19937 Zufall(20260315);
    std::uniform_int_distribution<int> Laenge(0, 12);
    std::uniform_int_distribution<int> Stueck(0, int(Stuecke.size()) - 1);
    QStringList Notizen;
    for (int I = 0; I < Anzahl; ++I) {
        QString Notiz;
        for (int J = Laenge(Zufall); J > 0; --J)
            Notiz += Stuecke.at(Stueck(Zufall));
        Notizen << Notiz;
    }
    return Notizen;
}

void ErwarteGleich(const Seriendruck::TDaten &Gelesen, const QStringList &Kopf, const QList<QStringList> &Zeilen)
{
    EXPECT_EQ(Gelesen.Namen, Kopf);
    ASSERT_EQ(Gelesen.Zeilen.size(), Zeilen.size());
    for (qsizetype Z = 0; Z < Zeilen.size(); ++Z) {
        ASSERT_EQ(Gelesen.Zeilen.at(Z).size(), Zeilen.at(Z).size()) << "record " << Z;
        for (qsizetype S = 0; S < Zeilen.at(Z).size(); ++S)
            EXPECT_EQ(Lesbar(Gelesen.Zeilen.at(Z).at(S)), Lesbar(Zeilen.at(Z).at(S))) << "record " << Z << " column " << S;
    }
}

TEST(Briefdatenquelle, EveryRandomNoteComesBackByteForByteInEveryColumn)
{
    QTemporaryDir Dir;
    const QStringList Notizen = ZufaelligeNotizen(300);
    // Each note once first, once in the middle, once last, beside others.
    const QStringList Kopf{QStringLiteral("Patienten_Vorname"), QStringLiteral("Patienten_Notiz"),
                           QStringLiteral("Patienten_Bemerkung")};
    QList<QStringList> Zeilen;
    for (qsizetype I = 0; I < Notizen.size(); ++I)
        Zeilen << QStringList{Notizen.at(I), Notizen.at((I + 1) % Notizen.size()), Notizen.at((I + 2) % Notizen.size())};

    const QString Ganz = Dir.filePath(QStringLiteral("Ganz.TXT"));
    ASSERT_TRUE(Briefdatenquelle::Write(Ganz, Kopf, Zeilen));
    Seriendruck::TDaten Gelesen;
    ASSERT_TRUE(Seriendruck::LeseDatenquelle(Ganz, Gelesen));
    ErwarteGleich(Gelesen, Kopf, Zeilen);

    // Written again from what was read, the file is the same to the byte.
    const QString Nochmal = Dir.filePath(QStringLiteral("Nochmal.TXT"));
    ASSERT_TRUE(Briefdatenquelle::Write(Nochmal, Gelesen.Namen, Gelesen.Zeilen));
    EXPECT_EQ(Datei(Nochmal), Datei(Ganz));

    // A serial letter writes record by record: the same file.
    const QString Einzeln = Dir.filePath(QStringLiteral("Einzeln.TXT"));
    for (qsizetype I = 0; I < Zeilen.size(); ++I)
        ASSERT_TRUE(Briefdatenquelle::Append(Einzeln, Kopf, Zeilen.at(I), I > 0));
    EXPECT_EQ(Datei(Einzeln), Datei(Ganz));
}

TEST(Briefdatenquelle, AQuoteInsideAValueIsDoubledAsTheWordProcessorsRead)
{
    QTemporaryDir Dir;
    const QString Pfad = Dir.filePath(QStringLiteral("Q.TXT"));
    ASSERT_TRUE(Briefdatenquelle::Write(Pfad, {QStringLiteral("A"), QStringLiteral("B")},
                                        {{QStringLiteral("Er sagte \"ja\"."), QStringLiteral("\"")}}));
    const QString Text = QStringLiteral("\uFEFFA\tB\r\n\"Er sagte \"\"ja\"\".\"\t\"\"\"\"");
    QByteArray Erwartet;
    for (const QChar C : Text) {
        Erwartet.append(char(C.unicode() & 0xFF));
        Erwartet.append(char(C.unicode() >> 8));
    }
    EXPECT_EQ(Datei(Pfad), Erwartet);
}

// --- the two notes that went wrong ---------------------------------------------------------

class Notizen : public TBriefTest<>
{
protected:
    // A serial letter to the patients (first name, note, remark), written
    // record by record as the patient window does, and merged.
    QString Serienbrief(const QList<QStringList> &Patienten)
    {
        const QString Haupt = Dir.filePath(QStringLiteral("Rundschreiben.odt"));
        SchreibeVorlage(Haupt, Absatz(OdtFeld(QStringLiteral("Patienten_Vorname")), false)
                                   + Absatz(OdtFeld(QStringLiteral("Patienten_Notiz")), false)
                                   + Absatz(OdtFeld(QStringLiteral("Patienten_Bemerkung")), false));
        TWordOLE Word;
        Word.SetMainDocument(Haupt);
        for (qsizetype I = 0; I < Patienten.size(); ++I) {
            TMemoryDataSet Patient;
            Patient.setObjectName(QStringLiteral("Patienten"));
            Patient.AddFieldDef(QStringLiteral("Vorname"), TFieldType::ftString, 40);
            Patient.AddFieldDef(QStringLiteral("Notiz"), TFieldType::ftMemo);
            Patient.AddFieldDef(QStringLiteral("Bemerkung"), TFieldType::ftMemo);
            Patient.AppendRecord({Patienten.at(I).at(0), Patienten.at(I).at(1), Patienten.at(I).at(2)});
            if (Word.CreateSourceDocument({&Patient}, {1}, {}, I > 0).isEmpty())
                return QString();
        }
        Gelesen = Seriendruck::TDaten();
        EXPECT_TRUE(Seriendruck::LeseDatenquelle(Word.SourceDocument(), Gelesen));
        if (!Word.Execute())
            return QString();
        EXPECT_EQ(Geoeffnet, QStringList{Word.ResultDocument()});
        return Seriendruck::Klartext(Word.ResultDocument());
    }

    Seriendruck::TDaten Gelesen;
};

TEST_F(Notizen, ANoteWithCrLfAndAQuotedLineInTheLastColumnStaysInItsPatientsLetter)
{
    const QString AnnasNotiz = QStringLiteral("Befund vom Montag:\r\n\"Schmerzen links\"\r\n\"Schläft gut\"");
    const QList<QStringList> Patienten{{QStringLiteral("Anna"), QStringLiteral("-"), AnnasNotiz},
                                       {QStringLiteral("Bernd"), QStringLiteral("-"), QStringLiteral("Keine Beschwerden")}};
    const QString Text = Serienbrief(Patienten);
    ASSERT_FALSE(Text.isEmpty()) << Meldungen.join(QLatin1Char('\n')).toStdString();
    ErwarteGleich(Gelesen, {QStringLiteral("Patienten_Vorname"), QStringLiteral("Patienten_Notiz"),
                            QStringLiteral("Patienten_Bemerkung")},
                  Patienten);
    // Anna's letter holds her whole note; Bernd's letter holds nothing of it.
    const QStringList Briefe = Text.split(QStringLiteral("\n\f\n"));
    ASSERT_EQ(Briefe.size(), 2) << Text.toStdString();
    EXPECT_EQ(Briefe.at(0), QStringLiteral("Anna\n-\nBefund vom Montag:\n\"Schmerzen links\"\n\"Schläft gut\""));
    EXPECT_EQ(Briefe.at(1), QStringLiteral("Bernd\n-\nKeine Beschwerden"));
}

TEST_F(Notizen, AQuoteTabQuoteTypedInANoteShiftsNoField)
{
    const QString Notiz = QStringLiteral("Er schrieb \"ja\"\t\"nein\" an den Rand");
    const QList<QStringList> Patienten{{QStringLiteral("Anna"), Notiz, QStringLiteral("Bonn")},
                                       {QStringLiteral("Bernd"), QStringLiteral("\"\t\""), QStringLiteral("Köln")}};
    const QString Text = Serienbrief(Patienten);
    ASSERT_FALSE(Text.isEmpty()) << Meldungen.join(QLatin1Char('\n')).toStdString();
    ErwarteGleich(Gelesen, {QStringLiteral("Patienten_Vorname"), QStringLiteral("Patienten_Notiz"),
                            QStringLiteral("Patienten_Bemerkung")},
                  Patienten);
    const QStringList Briefe = Text.split(QStringLiteral("\n\f\n"));
    ASSERT_EQ(Briefe.size(), 2) << Text.toStdString();
    EXPECT_EQ(Briefe.at(0), QStringLiteral("Anna\nEr schrieb \"ja\"\t\"nein\" an den Rand\nBonn"));
    EXPECT_EQ(Briefe.at(1), QStringLiteral("Bernd\n\"\t\"\nKöln"));
}

// A file of another program may leave its values unquoted or leave a quote
// inside a value single: what it means is still plain.
TEST(Briefdatenquelle, ReadsAFileOfAnotherProgramAsItMeansIt)
{
    const Seriendruck::TDaten Daten = Seriendruck::ParseDatenquelle(
        QStringLiteral("A\tB\tC\r\nAnna\t\"Er sagte \"ja\" dazu\"\t3\r\n\"x\"\t\t"));
    EXPECT_EQ(Daten.Namen, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    ASSERT_EQ(Daten.Zeilen.size(), 2);
    EXPECT_EQ(Daten.Zeilen.at(0), (QStringList{QStringLiteral("Anna"), QStringLiteral("Er sagte \"ja\" dazu"),
                                               QStringLiteral("3")}));
    EXPECT_EQ(Daten.Zeilen.at(1), (QStringList{QStringLiteral("x"), QString(), QString()}));
}

} // namespace
