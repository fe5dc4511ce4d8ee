#include "clinical/Datenauskunft.h"

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/DatenHelfer.h"
#include "core/KeloDateTime.h"
#include "core/KeloSchema.h"
#include "report/ReportError.h"
#include "report/ReportOutput.h"
#include "report/ReportProject.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <stdexcept>

namespace {

using KeloSchema::TColumnType;

const KeloSchema::TTableDef *Tabelle(const QString &Name)
{
    return KeloSchema::findTable(KeloSchema::TDatabaseKind::Data, Name);
}

// The table's own key (the number the database assigns), empty for a table
// whose rows only hang on others.
QString Schluessel(const KeloSchema::TTableDef &Def)
{
    for (const KeloSchema::TColumnDef &Column : Def.columns)
        if (Column.type == TColumnType::AutoNumber)
            return Column.name;
    return QString();
}

QString BedingungOhne(const QString &Name, QSet<QString> Besucht)
{
    const KeloSchema::TTableDef *Def = Tabelle(Name);
    if (!Def)
        return QStringLiteral("0=1");
    Besucht.insert(Name);
    QStringList Teile;
    for (const KeloSchema::TColumnDef &Column : Def->columns) {
        if (Column.name == QLatin1String("PatientenID")) {
            Teile << QStringLiteral("%1.PatientenID=:PatientenID").arg(Name);
            continue;
        }
        if (Column.type != TColumnType::Long)
            continue;
        // A column holding the key of another table of the patient.
        for (const TDatenauskunft::TTabelle &Andere : TDatenauskunft::Tabellen()) {
            if (Besucht.contains(Andere.Name))
                continue;
            const KeloSchema::TTableDef *AndereDef = Tabelle(Andere.Name);
            if (!AndereDef || Schluessel(*AndereDef) != Column.name)
                continue;
            Teile << QStringLiteral("%1.%2 IN (SELECT %3.%2 FROM %3 WHERE %4)")
                         .arg(Name, Column.name, Andere.Name, BedingungOhne(Andere.Name, Besucht));
        }
    }
    return Teile.isEmpty() ? QStringLiteral("0=1") : QLatin1Char('(') + Teile.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// Times are stored on the day 30.12.1899, dates at midnight.
bool IstUhrzeit(const QString &Spalte)
{
    return Spalte.endsWith(QLatin1String("Uhrzeit"));
}

QJsonValue JsonWert(const QString &Spalte, const QVariant &Wert)
{
    if (!Wert.isValid() || Wert.isNull())
        return QJsonValue::Null;
    switch (Wert.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime Zeit = Wert.toDateTime();
        if (IstUhrzeit(Spalte))
            return Zeit.time().toString(QStringLiteral("HH:mm:ss"));
        if (Zeit.time() == QTime(0, 0))
            return Zeit.date().toString(Qt::ISODate);
        return Zeit.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
    case QMetaType::Bool: return Wert.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong: return Wert.toLongLong();
    case QMetaType::Double: return Wert.toDouble();
    default: return Wert.toString();
    }
}

QString Lesbar(const QString &Spalte, const QVariant &Wert)
{
    if (!Wert.isValid() || Wert.isNull())
        return QString();
    switch (Wert.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime Zeit = Wert.toDateTime();
        if (IstUhrzeit(Spalte))
            return KeloDateTime::formatShortTime(Zeit.time());
        if (Zeit.time() == QTime(0, 0))
            return KeloDateTime::formatShortDate(Zeit.date());
        return KeloDateTime::formatShortDateTime(Zeit);
    }
    case QMetaType::Bool: return Wert.toBool() ? QStringLiteral("ja") : QStringLiteral("nein");
    case QMetaType::Double: return QLocale().toString(Wert.toDouble());
    default: return Wert.toString();
    }
}

QVariant FeldWert(TField *Feld)
{
    if (Feld->IsNull())
        return QVariant();
    switch (Feld->DataType()) {
    case TFieldType::ftInteger:
    case TFieldType::ftSmallint: return QVariant(qlonglong(Feld->AsLargeInt()));
    case TFieldType::ftFloat: return Feld->AsFloat();
    case TFieldType::ftBoolean: return Feld->AsBoolean();
    case TFieldType::ftDateTime: return Feld->AsDateTime();
    case TFieldType::ftBlob: return QString::fromLatin1(Feld->AsBytes().toBase64());
    default: return Feld->AsString();
    }
}

// The names the language database gives to keys stored with the patient.
struct TNachschlag
{
    const char *Tabelle;
    const char *Quelle;  // the column with the key or keys
    const char *Ziel;    // the column added with the names
    const char *Sql;     // one parameter :ID
    bool Liste;          // the source holds several keys
};

constexpr TNachschlag Nachschlaege[] = {
    {"Befragungen", "SymptomIDList", "Symptome",
     "SELECT Symptomgliederungsangaben.Text FROM Symptomgliederungsangaben "
     "WHERE Symptomgliederungsangaben.SymptomgliederungsID=:ID",
     true},
    {"Befragungsbefunde", "RubrikID", "Rubrik", "SELECT Befunde.Rubrik FROM Befunde WHERE Befunde.RubrikID=:ID", false},
    {"Behandlungsinformationen", "RubrikID", "Rubrik",
     "SELECT Informationen.Rubrik FROM Informationen WHERE Informationen.RubrikID=:ID", false},
    {"Behandlungspunkte", "PunktID", "Punkt",
     "SELECT Akupunkturpunktangaben.Kodierung, Akupunkturpunktangaben.Name "
     "FROM Akupunkturpunktangaben WHERE Akupunkturpunktangaben.PunktID=:ID",
     false},
};

} // namespace

const std::vector<TDatenauskunft::TTabelle> &TDatenauskunft::Tabellen()
{
    static const std::vector<TTabelle> Liste = {
        {QStringLiteral("Patienten"), QStringLiteral("Stammdaten")},
        {QStringLiteral("Patientenauswahlen"), QStringLiteral("Patientenauswahlen")},
        {QStringLiteral("Einzeltermine"), QStringLiteral("Termine")},
        {QStringLiteral("Befragungen"), QStringLiteral("Befragungen mit Symptomen")},
        {QStringLiteral("Befragungsbefunde"), QStringLiteral("Befunde der Befragungen")},
        {QStringLiteral("Behandlungen"), QStringLiteral("Behandlungen")},
        {QStringLiteral("Behandlungsinformationen"), QStringLiteral("Informationen zu den Behandlungen")},
        {QStringLiteral("Behandlungspunkte"), QStringLiteral("Behandelte Punkte")},
        {QStringLiteral("Rechnungspositionen"), QStringLiteral("Abrechnungspositionen")},
        {QStringLiteral("Rechnungen"), QStringLiteral("Rechnungen")},
    };
    return Liste;
}

QString TDatenauskunft::Bedingung(const QString &Name)
{
    return BedingungOhne(Name, {});
}

TDatenauskunft::TDatenauskunft(TADOConnection *Daten, TADOConnection *Sprache)
    : FDaten(Daten), FSprache(Sprache), FStichtag(QDate::currentDate())
{
}

TDatenauskunft::~TDatenauskunft() = default;

bool TDatenauskunft::Lesen(int PatientenID)
{
    FAbschnitte.clear();
    FPatientenID = PatientenID;
    FName.clear();
    if (!FDaten || !FDaten->Connected() || PatientenID <= 0)
        return false;
    for (const TTabelle &T : Tabellen()) {
        const KeloSchema::TTableDef *Def = Tabelle(T.Name);
        if (!Def)
            continue;
        TAbschnitt Abschnitt;
        Abschnitt.Tabelle = T.Name;
        Abschnitt.Titel = T.Titel;
        QStringList Spalten;
        for (const KeloSchema::TColumnDef &Column : Def->columns)
            Spalten << QStringLiteral("%1.%2").arg(T.Name, Column.name);
        const QString Key = Schluessel(*Def);
        TADOQuery Q(FDaten);
        // Names from the schema only; the patient is a bound parameter.
        Q.SetSQL(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                     .arg(Spalten.join(QStringLiteral(", ")), T.Name, Bedingung(T.Name),
                          Key.isEmpty() ? Spalten.first() : QStringLiteral("%1.%2").arg(T.Name, Key)));
        for (int I = 0; I < Q.Parameters().Count(); ++I)
            Q.Parameters()[I].SetValue(PatientenID);
        Q.Open();
        for (const KeloSchema::TColumnDef &Column : Def->columns)
            Abschnitt.Spalten << Column.name;
        for (Q.First(); !Q.Eof(); Q.Next()) {
            QVariantList Zeile;
            for (int I = 0; I < Abschnitt.Spalten.size(); ++I)
                Zeile << FeldWert(Q.Fields(I));
            Abschnitt.Zeilen.push_back(Zeile);
        }
        Q.Close();
        Nachschlagen(Abschnitt);
        FAbschnitte.push_back(std::move(Abschnitt));
    }
    const TAbschnitt &Stamm = FAbschnitte.front();
    if (Stamm.Zeilen.empty())
        return false;
    const QVariantList &Patient = Stamm.Zeilen.front();
    FName = JoinNames(Patient.at(Stamm.Spalten.indexOf(QStringLiteral("Nachname"))).toString(),
                      Patient.at(Stamm.Spalten.indexOf(QStringLiteral("Vorname"))).toString());
    return true;
}

void TDatenauskunft::Nachschlagen(TAbschnitt &Abschnitt)
{
    for (const TNachschlag &N : Nachschlaege) {
        if (Abschnitt.Tabelle != QLatin1String(N.Tabelle))
            continue;
        const int Quelle = Abschnitt.Spalten.indexOf(QString::fromLatin1(N.Quelle));
        if (Quelle < 0)
            continue;
        Abschnitt.Spalten << QString::fromLatin1(N.Ziel);
        std::unique_ptr<TADOQuery> Q;
        if (FSprache && FSprache->Connected()) {
            Q = std::make_unique<TADOQuery>(FSprache);
            Q->SetSQL(QString::fromLatin1(N.Sql));
        }
        static const QRegularExpression Zahlen(QStringLiteral("\\d+"));
        for (QVariantList &Zeile : Abschnitt.Zeilen) {
            QStringList Namen;
            const QString Wert = Zeile.at(Quelle).toString();
            QStringList Schluessel;
            if (N.Liste)
                for (const QRegularExpressionMatch &M : Zahlen.globalMatch(Wert))
                    Schluessel << M.captured();
            else if (!Wert.isEmpty())
                Schluessel << Wert;
            for (const QString &S : Schluessel) {
                QString Name;
                if (Q) {
                    Q->ParamByName("ID").SetValue(S.toInt());
                    Q->Open();
                    if (!Q->Eof()) {
                        QStringList Teile;
                        for (int I = 0; I < Q->FieldCount(); ++I)
                            Teile << Q->Fields(I)->AsString().trimmed();
                        Name = Teile.join(QLatin1Char(' ')).trimmed();
                    }
                    Q->Close();
                }
                // A key the catalog no longer knows is still the patient's data.
                Namen << (Name.isEmpty() ? QStringLiteral("#") + S : Name);
            }
            Zeile << (Namen.isEmpty() ? QVariant() : QVariant(Namen.join(QStringLiteral("; "))));
        }
    }
}

QJsonDocument TDatenauskunft::Json() const
{
    QJsonObject Tabellen;
    for (const TAbschnitt &A : FAbschnitte) {
        QJsonArray Zeilen;
        for (const QVariantList &Zeile : A.Zeilen) {
            QJsonObject Objekt;
            for (int I = 0; I < A.Spalten.size(); ++I)
                Objekt.insert(A.Spalten.at(I), JsonWert(A.Spalten.at(I), Zeile.at(I)));
            Zeilen.append(Objekt);
        }
        Tabellen.insert(A.Tabelle, Zeilen);
    }
    QJsonObject Kopf;
    Kopf.insert(QStringLiteral("Rechtsgrundlage"), QStringLiteral("Art. 15 DSGVO"));
    Kopf.insert(QStringLiteral("PatientenID"), FPatientenID);
    Kopf.insert(QStringLiteral("Patient"), FName);
    Kopf.insert(QStringLiteral("Erstellt"), FStichtag.toString(Qt::ISODate));
    QJsonObject Wurzel;
    Wurzel.insert(QStringLiteral("Datenauskunft"), Kopf);
    Wurzel.insert(QStringLiteral("Tabellen"), Tabellen);
    return QJsonDocument(Wurzel);
}

TReportDocument TDatenauskunft::Bericht() const
{
    TReportProject Projekt;
    TReportLayout &Layout = Projekt.addLayout(QStringLiteral("Datenauskunft"));
    TReportPageStyle &Seite = Layout.ownPageStyle();
    TReportBand Kopf(QStringLiteral("Kopf"), 10.0);
    Kopf.add(TReportElement::text(QRectF(0, 0, 120, 5), TReportValue::text(QStringLiteral("Datenauskunft: ") + FName),
                                  TReportFont::sized(8)));
    Kopf.add(TReportElement::line(QPointF(0, 6), QPointF(175, 6), 0.2));
    Seite.Header = Kopf;
    TReportBand Fuss(QStringLiteral("Fuss"), 8.0);
    Fuss.add(TReportElement::text(QRectF(125, 2, 50, 4), TReportValue::pageNumber(), TReportFont::sized(7),
                                  Qt::AlignRight));
    Seite.Footer = Fuss;

    TReportBand Titel(QStringLiteral("Titel"), 28.0);
    Titel.add(TReportElement::text(QRectF(0, 0, 175, 9), TReportValue::text(QStringLiteral("Datenauskunft nach Art. 15 DSGVO")),
                                   TReportFont::bold(16)));
    Titel.add(TReportElement::memo(
        QRectF(0, 11, 175, 14),
        TReportValue::text(QStringLiteral("Patient: %1 (Nr. %2)\nStand: %3\nAlle Daten, die in der Praxis zu diesem "
                                          "Patienten gespeichert sind.")
                               .arg(FName)
                               .arg(FPatientenID)
                               .arg(KeloDateTime::formatShortDate(FStichtag))),
        TReportFont::sized(10)));
    Layout.add(TReportSection::fixed(Titel));

    int Nummer = 0;
    for (const TAbschnitt &A : FAbschnitte) {
        ++Nummer;
        TReportBand Ueberschrift(QStringLiteral("Ueberschrift%1").arg(Nummer), 10.0);
        Ueberschrift.add(TReportElement::text(
            QRectF(0, 3, 175, 6), TReportValue::text(QStringLiteral("%1 (%2)").arg(A.Titel).arg(A.Zeilen.size())),
            TReportFont::bold(11)));
        Layout.add(TReportSection::fixed(Ueberschrift));
        if (A.Zeilen.empty()) {
            TReportBand Leer(QStringLiteral("Leer%1").arg(Nummer), 6.0);
            Leer.add(TReportElement::text(QRectF(0, 0.5, 175, 5), TReportValue::text(QStringLiteral("Keine Einträge.")),
                                          TReportFont::sized(9)));
            Layout.add(TReportSection::fixed(Leer));
            continue;
        }
        auto Daten = std::make_shared<TReportTableConnection>(
            TReportColumns{{QStringLiteral("Inhalt"), TReportColumnType::String, 30}});
        for (const QVariantList &Zeile : A.Zeilen) {
            QStringList Zeilen;
            for (int I = 0; I < A.Spalten.size(); ++I) {
                const QString Wert = Lesbar(A.Spalten.at(I), Zeile.at(I));
                if (!Wert.isEmpty())
                    Zeilen << QStringLiteral("%1: %2").arg(A.Spalten.at(I), Wert);
            }
            Daten->append({Zeilen.join(QLatin1Char('\n'))});
        }
        const QString View = QStringLiteral("Abschnitt%1").arg(Nummer);
        Projekt.addDataView(View, Daten);
        TReportBand Zeile(QStringLiteral("Zeile%1").arg(Nummer), 6.0);
        Zeile.add(TReportElement::memo(QRectF(4, 0.5, 171, 4), TReportValue::field(View, QStringLiteral("Inhalt")),
                                       TReportFont::sized(9)));
        Zeile.add(TReportElement::line(QPointF(4, 5.5), QPointF(175, 5.5), 0.1));
        Layout.add(TReportSection::data(View, Zeile));
    }
    Projekt.selectReport(QStringLiteral("Datenauskunft"));
    std::optional<TReportDocument> Dokument = Projekt.render();
    if (!Dokument)
        throw EReportError(QStringLiteral("Der Bericht der Datenauskunft konnte nicht erstellt werden."));
    return std::move(*Dokument);
}

QString TDatenauskunft::Dateiname() const
{
    QString Name = FName;
    Name.replace(QStringLiteral(", "), QStringLiteral(" "));
    // Only what every file system accepts.
    static const QRegularExpression Verboten(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    Name.replace(Verboten, QStringLiteral("_"));
    Name = Name.simplified();
    if (Name.isEmpty())
        Name = QStringLiteral("Patient %1").arg(FPatientenID);
    return QStringLiteral("Datenauskunft %1 %2").arg(Name, FStichtag.toString(Qt::ISODate));
}

QStringList TDatenauskunft::Speichern(const QString &Ordner) const
{
    const QDir Dir(Ordner);
    if (Ordner.isEmpty() || !Dir.exists())
        throw std::runtime_error(
            QStringLiteral("Der Ordner „%1“ existiert nicht.").arg(QDir::toNativeSeparators(Ordner)).toStdString());
    const QString Pdf = Dir.filePath(Dateiname() + QStringLiteral(".pdf"));
    const QString JsonDatei = Dir.filePath(Dateiname() + QStringLiteral(".json"));
    try {
        TReportPdfExport::save(Bericht(), Pdf);
    } catch (const EReportError &Fehler) {
        throw std::runtime_error(QStringLiteral("Die PDF-Datei „%1“ konnte nicht geschrieben werden: %2")
                                     .arg(QDir::toNativeSeparators(Pdf), Fehler.message())
                                     .toStdString());
    }
    QSaveFile Datei(JsonDatei);
    if (!Datei.open(QIODevice::WriteOnly) || Datei.write(Json().toJson(QJsonDocument::Indented)) < 0 ||
        !Datei.commit())
        throw std::runtime_error(QStringLiteral("Die JSON-Datei „%1“ konnte nicht geschrieben werden: %2")
                                     .arg(QDir::toNativeSeparators(JsonDatei), Datei.errorString())
                                     .toStdString());
    return {Pdf, JsonDatei};
}
