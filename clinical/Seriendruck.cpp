/*
 * Produces serial letters and lists from an ODT or DOCX template and a data file, and also lists a
 * template's fields and turns a document into plain text. LesePaket opens the package with libzip
 * and reads the body part and the header and footer parts into TKnoten trees, within one TVorrat
 * allowance. Felder swaps each merge field for a Feld node, and Spalten links it to a column of
 * the TAB-separated UTF-16 data that ParseDatenquelle reads. Mischen can splice other documents in
 * at fields that name no column. TSchreiber then writes the body once per record or as a list.
 * SchreibePaket puts the new parts into a copy of the template, and Mischen renames that copy to
 * its final name.
 */
#include "clinical/Seriendruck.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUuid>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zip.h>

#include <memory>
#include <vector>

namespace Seriendruck {

namespace {

// A parsed XML part. Names stay qualified as written ("text:p", "w:r"):
// both formats fix their prefixes, and writing them back verbatim keeps the
// namespace declarations of the root element valid.
struct TKnoten {
    // Feld nodes never come from the XML: Felder makes them in place of the formats' field markup.
    // For DOCX, Kinder of a Feld holds only the copied run formatting (w:rPr).
    enum TTyp { Element, Text, Feld };
    TTyp Typ = Element;
    QString Name;  // element name; for Feld the field name
    QXmlStreamAttributes Attribute;
    QString Inhalt;  // text
    // Spalten sets this. It stays -1 for a name that matches no column, which Wert then shows as
    // «Name» or as the date.
    int Spalte = -1; // Feld: the column, -1 when the data source has none
    // LeseXml keeps pointers to elements still being built. Those pointers stay valid because only
    // the innermost open element gets new children.
    std::vector<TKnoten> Kinder;

    // Compares the qualified name as written, so the prefix is part of the match.
    bool IstElement(QLatin1StringView N) const { return Typ == Element && Name == N; }
    // Returns the first matching child only, or null. The overload below does the same for
    // changing the tree.
    const TKnoten *Kind(QLatin1StringView N) const
    {
        for (const TKnoten &K : Kinder)
            if (K.IstElement(N))
                return &K;
        return nullptr;
    }
    TKnoten *Kind(QLatin1StringView N)
    {
        for (TKnoten &K : Kinder)
            if (K.IstElement(N))
                return &K;
        return nullptr;
    }
    // An attribute that is not there gives an empty string.
    QString Attribut(QLatin1StringView N) const { return Attribute.value(N).toString(); }
};

struct TXmlTeil {
    // An unnamed Element that is never written itself. SchreibeXml writes only its children.
    TKnoten Wurzel; // holds the top-level element as its only child
    // Kept from the XML declaration so that SchreibeXml can write the same declaration back.
    QString Version = QStringLiteral("1.0");
    bool Standalone = false;
};

TKnoten NeuesElement(const QString &Name)
{
    TKnoten K;
    K.Name = Name;
    return K;
}

TKnoten NeuerText(const QString &Text)
{
    TKnoten K;
    K.Typ = TKnoten::Text;
    K.Inhalt = Text;
    return K;
}

// What one package may still cost while it is read: the merge holds every
// part it reads as a tree, so the whole package shares one allowance.
struct TVorrat {
    // LeseEintrag takes each part's unpacked size off Bytes. LeseXml takes one off Knoten for each
    // element, attribute and text node.
    qint64 Bytes = Grenzen::EntpackteBytes;
    qint64 Knoten = Grenzen::Knoten;
};

enum class TXmlErgebnis { Gelesen, Fehlerhaft, ZuTief, ZuViele };

// Reads without recursion; the tree it builds is at most Grenzen::Tiefe
// deep, so every walk over it afterwards stays far from the stack's end.
TXmlErgebnis LeseXml(const QByteArray &Bytes, TXmlTeil &Teil, TVorrat &Vorrat, QString *Fehler)
{
    // With namespace processing off, qualifiedName() gives the prefix exactly as written, and the
    // tree stores it that way.
    QXmlStreamReader R(Bytes);
    R.setNamespaceProcessing(false);
    // Stack of open elements, with the root holder at the bottom. Its size is therefore the
    // nesting depth plus one.
    std::vector<TKnoten *> Pfad{&Teil.Wurzel};
    while (!R.atEnd()) {
        switch (R.readNext()) {
        case QXmlStreamReader::StartDocument:
            // A declaration without a version, or no declaration at all, is written back as 1.0.
            Teil.Version = R.documentVersion().isEmpty() ? QStringLiteral("1.0") : R.documentVersion().toString();
            Teil.Standalone = R.isStandaloneDocument();
            break;
        case QXmlStreamReader::StartElement: {
            // Pfad counts the holder plus the open elements. An element that would make more than
            // Grenzen::Tiefe open at once ends the reading.
            if (qsizetype(Pfad.size()) > Grenzen::Tiefe)
                return TXmlErgebnis::ZuTief;
            // An attribute costs as much memory as an element.
            Vorrat.Knoten -= 1 + R.attributes().size();
            if (Vorrat.Knoten < 0)
                return TXmlErgebnis::ZuViele;
            TKnoten K = NeuesElement(R.qualifiedName().toString());
            K.Attribute = R.attributes();
            // Only the innermost open element grows, so this push_back cannot move an element that
            // Pfad still points to.
            Pfad.back()->Kinder.push_back(std::move(K));
            Pfad.push_back(&Pfad.back()->Kinder.back());
            break;
        }
        case QXmlStreamReader::EndElement:
            // After a malformed token the reader stops with an error, so an unbalanced end tag
            // cannot pop the holder.
            Pfad.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Text outside the top-level element, such as whitespace around it, is dropped. CDATA
            // arrives here as well and is later written as ordinary escaped text.
            if (Pfad.size() > 1) {
                if (--Vorrat.Knoten < 0)
                    return TXmlErgebnis::ZuViele;
                Pfad.back()->Kinder.push_back(NeuerText(R.text().toString()));
            }
            break;
        // Comments, processing instructions, the DTD and similar tokens are not kept, so they are
        // missing from any part that is written again.
        default:
            break;
        }
    }
    if (R.hasError()) {
        if (Fehler)
            *Fehler = R.errorString();
        return TXmlErgebnis::Fehlerhaft;
    }
    // A part that holds no element at all counts as faulty, and no message is set for it.
    return Teil.Wurzel.Kinder.empty() ? TXmlErgebnis::Fehlerhaft : TXmlErgebnis::Gelesen;
}

// ---------------------------------------------------------------- values

QString Normiert(const QString &Name)
{
    // Makes field and column names comparable: " Post Leitzahl" and "post_leitzahl" both become
    // "post_leitzahl".
    QString N = Name.trimmed().toCaseFolded();
    N.replace(QLatin1Char(' '), QLatin1Char('_'));
    return N;
}

QString Fehlend(const QString &Name)
{
    // The field's name between guillemets. The letter shows it in this form when there is no value
    // for the field.
    return QChar(0x00AB) + Name + QChar(0x00BB);
}

// A value's text in the pieces the formats write as elements of their own.
enum class TStueck { Text, Umbruch, Tab };
// Calls Stueck in text order. For example, "a\r\nb\tc" gives Text "a", Umbruch, Text "b", Tab,
// Text "c".
template<typename F> void Zerlege(const QString &Wert, F &&Stueck)
{
    QString Text;
    const auto Flush = [&] {
        if (!Text.isEmpty())
            Stueck(TStueck::Text, Text);
        Text.clear();
    };
    for (qsizetype I = 0; I < Wert.size(); ++I) {
        const QChar C = Wert.at(I);
        // CR, LF, the Unicode line separator and the vertical tab each become a line break.
        if (C == QLatin1Char('\r') || C == QLatin1Char('\n') || C == QChar(0x2028) || C == QChar(0x0B)) {
            // CR LF counts as a single break, not two.
            if (C == QLatin1Char('\r') && I + 1 < Wert.size() && Wert.at(I + 1) == QLatin1Char('\n'))
                ++I;
            Flush();
            Stueck(TStueck::Umbruch, QString());
        } else if (C == QLatin1Char('\t')) {
            Flush();
            Stueck(TStueck::Tab, QString());
        } else if (C.unicode() >= 0x20 || C.isHighSurrogate() || C.isLowSurrogate()) {
            Text += C;
        }
        // other control characters are not allowed in XML and are dropped
    }
    // Hands over the text after the last break or tab.
    Flush();
}

// OpenDocument collapses runs of spaces: the second and further spaces of a
// run, and a leading space, are written as text:s.
void SchreibeOdtText(QXmlStreamWriter &W, const QString &Text)
{
    // Text collected but not yet written. It is flushed before each text:s so that the order stays
    // right.
    QString Lauf;
    qsizetype I = 0;
    while (I < Text.size()) {
        if (Text.at(I) != QLatin1Char(' ')) {
            Lauf += Text.at(I++);
            continue;
        }
        qsizetype Ende = I;
        while (Ende < Text.size() && Text.at(Ende) == QLatin1Char(' '))
            ++Ende;
        const qsizetype Anzahl = Ende - I;
        // For example, "  a  b" is written as <text:s text:c="2"/>a <text:s/>b. A leading run
        // becomes text:s in full, and an inner run keeps one real space.
        const bool Vorne = I == 0;
        if (!Vorne)
            Lauf += QLatin1Char(' ');
        const qsizetype Extra = Vorne ? Anzahl : Anzahl - 1;
        if (Extra > 0) {
            W.writeCharacters(Lauf);
            Lauf.clear();
            W.writeStartElement(QStringLiteral("text:s"));
            // text:c is left out for a single space, since one space is what text:s means without
            // it.
            if (Extra > 1)
                W.writeAttribute(QStringLiteral("text:c"), QString::number(Extra));
            W.writeEndElement();
        }
        I = Ende;
    }
    if (!Lauf.isEmpty())
        W.writeCharacters(Lauf);
}

// ---------------------------------------------------------------- writing

struct TSchreiber {
    QXmlStreamWriter &W;
    bool Docx;
    // Compared by address in Schreibe, so it must point into the very tree being written. For
    // header parts it is null, and nothing repeats.
    const TKnoten *Rumpf = nullptr;       // the body element whose letters repeat
    const TDaten *Daten = nullptr;
    TArt Art = TArt::Briefe;
    // The record whose values fields take. When it is null, fields that name a column show as
    // «Name».
    const QStringList *Zeile = nullptr;   // the record being written

    void Schreibe(const TKnoten &K)
    {
        switch (K.Typ) {
        case TKnoten::Text:
            W.writeCharacters(K.Inhalt);
            return;
        case TKnoten::Feld:
            SchreibeFeld(K);
            return;
        case TKnoten::Element:
            break;
        }
        // The body is written by SchreibeRumpf instead of being copied once.
        if (&K == Rumpf) {
            SchreibeRumpf(K);
            return;
        }
        W.writeStartElement(K.Name);
        W.writeAttributes(K.Attribute);
        for (const TKnoten &Kind : K.Kinder)
            Schreibe(Kind);
        W.writeEndElement();
    }

    // Checks in this order. The today field is used only when no column has that name. A field
    // with no column, or no record, gives «Name». A column past the end of the record gives "":
    // for example, column 5 of a record with 3 values.
    QString Wert(const TKnoten &Feld) const
    {
        if (Feld.Spalte < 0 && Normiert(Feld.Name) == Normiert(Seriendruck::HeuteFeld))
            return Seriendruck::Heute().toString(QStringLiteral("dd.MM.yyyy"));
        if (Feld.Spalte < 0 || !Zeile)
            return Fehlend(Feld.Name);
        return Feld.Spalte < Zeile->size() ? Zeile->at(Feld.Spalte) : QString();
    }

    void SchreibeFeld(const TKnoten &Feld)
    {
        const QString Text = Wert(Feld);
        // An empty value writes no run at all in DOCX. A run cannot stand without content.
        if (Docx) {
            if (Text.isEmpty())
                return;
            // One run per field, with the field's copied w:rPr written first so that the value
            // keeps the field's formatting.
            W.writeStartElement(QStringLiteral("w:r"));
            for (const TKnoten &Format : Feld.Kinder)
                Schreibe(Format);
            Zerlege(Text, [&](TStueck S, const QString &T) {
                switch (S) {
                case TStueck::Text:
                    W.writeStartElement(QStringLiteral("w:t"));
                    // Keeps leading and trailing spaces of each piece.
                    W.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
                    W.writeCharacters(T);
                    W.writeEndElement();
                    break;
                case TStueck::Umbruch:
                    W.writeEmptyElement(QStringLiteral("w:br"));
                    break;
                case TStueck::Tab:
                    W.writeEmptyElement(QStringLiteral("w:tab"));
                    break;
                }
            });
            W.writeEndElement();
            return;
        }
        // In ODT the value goes straight into the paragraph, in the place of the database field,
        // without an element around it.
        Zerlege(Text, [&](TStueck S, const QString &T) {
            switch (S) {
            case TStueck::Text:
                SchreibeOdtText(W, T);
                break;
            case TStueck::Umbruch:
                W.writeEmptyElement(QStringLiteral("text:line-break"));
                break;
            case TStueck::Tab:
                W.writeEmptyElement(QStringLiteral("text:tab"));
                break;
            }
        });
    }

    static bool HatFeld(const TKnoten &K)
    {
        if (K.Typ == TKnoten::Feld)
            return true;
        for (const TKnoten &Kind : K.Kinder)
            if (HatFeld(Kind))
                return true;
        return false;
    }

    // Declarations, forms and tracked changes of an ODT body may stand only once, before the
    // letters. SchreibeRumpf honours this only while no letter content has come before them.
    bool EinmalVorne(const TKnoten &K) const
    {
        return !Docx && K.Typ == TKnoten::Element
               && (K.Name.endsWith(QLatin1String("-decls")) || K.Name == QLatin1String("office:forms")
                   || K.Name == QLatin1String("text:tracked-changes"));
    }
    // The DOCX body's final section properties close the document once, after every letter.
    bool EinmalHinten(const TKnoten &K) const { return Docx && K.IstElement(QLatin1String("w:sectPr")); }
    bool IstTabelle(const TKnoten &K) const
    {
        return K.IstElement(Docx ? QLatin1String("w:tbl") : QLatin1String("table:table"));
    }
    bool IstZeile(const TKnoten &K) const
    {
        return K.IstElement(Docx ? QLatin1String("w:tr") : QLatin1String("table:table-row"));
    }

    // Called only between two letters, so N letters get N−1 separators.
    void SchreibeTrenner(const TKnoten &Koerper)
    {
        if (Docx) {
            // A section break ends each letter, as the word processor's own
            // merge does: the next letter starts on a new page with the
            // template's page settings, headers and footers.
            W.writeStartElement(QStringLiteral("w:p"));
            W.writeStartElement(QStringLiteral("w:pPr"));
            // A copy of the body's final w:sectPr. If the body has none, the w:pPr stays empty.
            if (const TKnoten *Abschnitt = Koerper.Kind(QLatin1String("w:sectPr")))
                Schreibe(*Abschnitt);
            W.writeEndElement();
            W.writeEndElement();
        } else {
            // The style of this empty paragraph breaks the page after it. SeitenumbruchStil adds
            // that style to the content in the same case in which separators are written.
            W.writeStartElement(QStringLiteral("text:p"));
            W.writeAttribute(QStringLiteral("text:style-name"), QStringLiteral("KeloSeitenumbruch"));
            W.writeEndElement();
        }
    }

    void SchreibeRumpf(const TKnoten &K)
    {
        W.writeStartElement(K.Name);
        W.writeAttributes(K.Attribute);
        std::vector<const TKnoten *> Vorne, Brief, Hinten;
        for (const TKnoten &Kind : K.Kinder) {
            // Once letter content has been seen, such an element counts as part of the letter and
            // repeats with it.
            if (EinmalVorne(Kind) && Brief.empty())
                Vorne.push_back(&Kind);
            else if (EinmalHinten(Kind))
                Hinten.push_back(&Kind);
            else
                Brief.push_back(&Kind);
        }
        for (const TKnoten *V : Vorne)
            Schreibe(*V);
        const QList<QStringList> &Zeilen = Daten->Zeilen;
        // With no records a letter is still written once, and each of its fields shows as «Name».
        if (Zeilen.isEmpty() && Art == TArt::Briefe) {
            Zeile = nullptr;
            for (const TKnoten *B : Brief)
                Schreibe(*B);
        } else if (Art == TArt::Briefe) {
            // For example, 3 records give letter, separator, letter, separator, letter.
            for (qsizetype I = 0; I < Zeilen.size(); ++I) {
                Zeile = &Zeilen.at(I);
                for (const TKnoten *B : Brief)
                    Schreibe(*B);
                if (I + 1 < Zeilen.size())
                    SchreibeTrenner(K);
            }
        } else {
            // Every Art other than Briefe writes the list form.
            SchreibeVerzeichnis(Brief);
        }
        for (const TKnoten *H : Hinten)
            Schreibe(*H);
        W.writeEndElement();
    }

    // Table mode applies only when exactly one top-level child holding fields exists and that
    // child is a table. Otherwise the whole letter content repeats once per record, with no
    // separators between.
    void SchreibeVerzeichnis(const std::vector<const TKnoten *> &Brief)
    {
        const QList<QStringList> &Zeilen = Daten->Zeilen;
        const TKnoten *Tabelle = nullptr;
        bool Einzeln = true;
        for (const TKnoten *B : Brief) {
            if (IstTabelle(*B) && HatFeld(*B)) {
                if (Tabelle)
                    Einzeln = false;
                Tabelle = B;
            } else if (HatFeld(*B)) {
                Einzeln = false;
            }
        }
        // In this fallback, zero records leave the body holding only the once-only elements.
        if (!Tabelle || !Einzeln) {
            for (const QStringList &Z : Zeilen) {
                Zeile = &Z;
                for (const TKnoten *B : Brief)
                    Schreibe(*B);
            }
            return;
        }
        // The position list: the table's rows with fields repeat, its header
        // and sum rows stay once in their place (an empty list is its header).
        Zeile = Zeilen.isEmpty() ? nullptr : &Zeilen.first();
        for (const TKnoten *B : Brief) {
            if (B != Tabelle) {
                Schreibe(*B);
                continue;
            }
            W.writeStartElement(B->Name);
            W.writeAttributes(B->Attribute);
            for (const TKnoten &Kind : B->Kinder) {
                // Each row holding a field repeats once per record, and other rows stay once in
                // their place. For example, header, position row and sum row with 3 records give
                // header, 3 positions, sum.
                if (IstZeile(Kind) && HatFeld(Kind)) {
                    for (const QStringList &Z : Zeilen) {
                        Zeile = &Z;
                        Schreibe(Kind);
                    }
                } else {
                    Schreibe(Kind);
                }
            }
            W.writeEndElement();
        }
    }
};

// Writes one part with its original XML declaration. Auto-formatting is off, so the whitespace
// read in stays as it was.
QByteArray SchreibeXml(const TXmlTeil &Teil, bool Docx, const TKnoten *Rumpf, const TDaten &Daten, TArt Art,
                       const QStringList *Zeile)
{
    QByteArray Bytes;
    QBuffer Puffer(&Bytes);
    Puffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter W(&Puffer);
    W.setAutoFormatting(false);
    W.writeStartDocument(Teil.Version, Teil.Standalone);
    // For the body part, SchreibeRumpf sets Zeile itself for each record. Header parts pass the
    // first record here instead.
    TSchreiber S{W, Docx, Rumpf, &Daten, Art, Zeile};
    for (const TKnoten &K : Teil.Wurzel.Kinder)
        S.Schreibe(K);
    W.writeEndDocument();
    return Bytes;
}

// ---------------------------------------------------------------- fields

struct TSpalten {
    // Exact column names. Normalised names are kept in Lose below. When two columns normalise
    // alike, the later one wins, because insert replaces the value.
    QHash<QString, int> Genau;
    QHash<QString, int> Lose;
    explicit TSpalten(const QStringList &Namen)
    {
        for (int I = 0; I < Namen.size(); ++I) {
            Genau.insert(Namen.at(I), I);
            Lose.insert(Normiert(Namen.at(I)), I);
        }
    }
    // An exact match comes first, then a normalised one; -1 means no column.
    int Spalte(const QString &Name) const
    {
        if (const auto It = Genau.constFind(Name); It != Genau.cend())
            return *It;
        return Lose.value(Normiert(Name), -1);
    }
};

TKnoten NeuesFeld(const QString &Name)
{
    TKnoten F;
    F.Typ = TKnoten::Feld;
    F.Name = Name;
    return F;
}

// The column a MERGEFIELD instruction names: the first word after the
// keyword, or the quoted text; the switches after it do not matter here.
QString MergefieldName(const QString &Anweisung)
{
    // For example, ' MERGEFIELD "Vor name" \* MERGEFORMAT' gives "Vor name", and 'MERGEFIELD
    // Nachname \* Upper' gives "Nachname".
    const QString A = Anweisung.trimmed();
    if (!A.startsWith(QLatin1String("MERGEFIELD"), Qt::CaseInsensitive))
        return QString();
    // Drops the keyword's 10 characters. The match is case-insensitive, so any casing of the
    // keyword is accepted.
    QString Rest = A.mid(10).trimmed();
    if (Rest.startsWith(QLatin1Char('"'))) {
        // A missing closing quote makes the rest of the text the name.
        const qsizetype Ende = Rest.indexOf(QLatin1Char('"'), 1);
        return Rest.mid(1, Ende < 0 ? -1 : Ende - 1);
    }
    const qsizetype Ende = Rest.indexOf(QLatin1Char(' '));
    return Ende < 0 ? Rest : Rest.left(Ende);
}

// Gives begin, separate or end for a run holding a w:fldChar. Gives an empty string for any other
// node.
QString FldChar(const TKnoten &Lauf)
{
    if (!Lauf.IstElement(QLatin1String("w:r")))
        return QString();
    if (const TKnoten *F = Lauf.Kind(QLatin1String("w:fldChar")))
        return F->Attribut(QLatin1String("w:fldCharType"));
    return QString();
}

// Gives the instruction text of one run. A field's instruction may be split over several runs, so
// Felder joins the pieces.
QString Anweisungstext(const TKnoten &Lauf)
{
    QString Text;
    for (const TKnoten &K : Lauf.Kinder)
        if (K.IstElement(QLatin1String("w:instrText")))
            for (const TKnoten &T : K.Kinder)
                if (T.Typ == TKnoten::Text)
                    Text += T.Inhalt;
    return Text;
}

// Replaces the formats' merge fields below K by Feld nodes. A complex field
// of the word processor is a run sequence begin … separate … end inside one
// paragraph; only fields at the outer level are merged, a MERGEFIELD inside
// another field (an IF) keeps its last result.
void Felder(TKnoten &K, bool Docx, QStringList &Gefunden)
{
    if (K.Typ != TKnoten::Element)
        return;
    if (!Docx) {
        for (TKnoten &Kind : K.Kinder) {
            // The ODT database field becomes a Feld named after its column. The text it showed is
            // dropped.
            if (Kind.IstElement(QLatin1String("text:database-display"))) {
                Kind = NeuesFeld(Kind.Attribut(QLatin1String("text:column-name")));
                Gefunden << Kind.Name;
            } else {
                Felder(Kind, Docx, Gefunden);
            }
        }
        return;
    }
    // The children are rebuilt into Neu, because one field over several runs shrinks to a single
    // node.
    std::vector<TKnoten> Neu;
    Neu.reserve(K.Kinder.size());
    for (size_t I = 0; I < K.Kinder.size(); ++I) {
        TKnoten &Kind = K.Kinder[I];
        // A simple field that is not a MERGEFIELD falls through to the general case and is kept as
        // it is.
        if (Kind.IstElement(QLatin1String("w:fldSimple"))) {
            const QString Name = MergefieldName(Kind.Attribut(QLatin1String("w:instr")));
            if (!Name.isEmpty()) {
                TKnoten F = NeuesFeld(Name);
                // Only the first formatted run of the field's result gives the field its
                // formatting.
                for (const TKnoten &L : Kind.Kinder)
                    if (L.IstElement(QLatin1String("w:r")))
                        if (const TKnoten *Format = L.Kind(QLatin1String("w:rPr"))) {
                            F.Kinder.push_back(*Format);
                            break;
                        }
                Gefunden << Name;
                Neu.push_back(std::move(F));
                continue;
            }
        }
        // A complex field: the scan starts at the begin run itself, so Tiefe is 1 for the field's
        // own instruction and result and 2 or more inside nested fields.
        if (FldChar(Kind) == QLatin1String("begin")) {
            int Tiefe = 0;
            bool Ergebnis = false;
            QString Anweisung;
            const TKnoten *Format = Kind.Kind(QLatin1String("w:rPr"));
            size_t Ende = I;
            for (; Ende < K.Kinder.size(); ++Ende) {
                const TKnoten &L = K.Kinder[Ende];
                const QString Art = FldChar(L);
                if (Art == QLatin1String("begin"))
                    ++Tiefe;
                // Only instruction text at the outer level, before separate, counts toward the
                // name.
                if (Tiefe == 1 && !Ergebnis)
                    Anweisung += Anweisungstext(L);
                if (Art == QLatin1String("separate") && Tiefe == 1) {
                    Ergebnis = true;
                    continue;
                }
                // The first formatted text run of the result takes the place of the begin run's
                // formatting. Once Format is no longer the begin run's w:rPr, later runs leave it
                // alone.
                if (Ergebnis && Tiefe == 1 && L.IstElement(QLatin1String("w:r")) && L.Kind(QLatin1String("w:t"))
                    && L.Kind(QLatin1String("w:rPr")) && Art.isEmpty()) {
                    if (Format == Kind.Kind(QLatin1String("w:rPr")))
                        Format = L.Kind(QLatin1String("w:rPr"));
                }
                if (Art == QLatin1String("end") && --Tiefe == 0)
                    break;
            }
            const QString Name = MergefieldName(Anweisung);
            if (Ende < K.Kinder.size() && !Name.isEmpty()) {
                TKnoten F = NeuesFeld(Name);
                if (Format)
                    F.Kinder.push_back(*Format);
                Gefunden << Name;
                Neu.push_back(std::move(F));
                I = Ende;
                continue;
            }
        }
        // Nodes that are not merged are searched for fields further down and kept.
        Felder(Kind, Docx, Gefunden);
        Neu.push_back(std::move(Kind));
    }
    K.Kinder = std::move(Neu);
}

void Spalten(TKnoten &K, const TSpalten &S)
{
    // Every Feld in the tree gets its column from the data's header.
    if (K.Typ == TKnoten::Feld)
        K.Spalte = S.Spalte(K.Name);
    for (TKnoten &Kind : K.Kinder)
        Spalten(Kind, S);
}

// ---------------------------------------------------------------- packages

struct TZip {
    // zip_discard closes the archive without writing it. For the read-only packages here, that is
    // all that is needed.
    zip_t *Z = nullptr;
    ~TZip()
    {
        if (Z)
            zip_discard(Z);
    }
};

enum class TEintrag { Gelesen, Fehlt, ZuGross };

// Reads one part, never more than the package's allowance: the size a
// ZIP directory states is only a claim, so the bytes are counted as they
// come and the first byte over the allowance ends the reading.
TEintrag LeseEintrag(zip_t *Z, const char *Name, QByteArray &Bytes, TVorrat &Vorrat)
{
    // Bytes is reused across parts and is empty after any failure.
    Bytes.clear();
    zip_stat_t Stat;
    zip_stat_init(&Stat);
    if (zip_stat(Z, Name, 0, &Stat) != 0)
        return TEintrag::Fehlt;
    // The directory need not state a size. Then only the counting below keeps the part within the
    // allowance.
    const bool GroesseBekannt = Stat.valid & ZIP_STAT_SIZE;
    // A size claimed beyond the allowance is refused before any data is unpacked.
    if (GroesseBekannt && Stat.size > quint64(Vorrat.Bytes))
        return TEintrag::ZuGross;
    zip_file_t *F = zip_fopen(Z, Name, 0);
    if (!F)
        return TEintrag::Fehlt;
    if (GroesseBekannt)
        Bytes.reserve(qsizetype(Stat.size));
    constexpr qint64 Stueck = 64 * 1024;
    TEintrag Ergebnis = TEintrag::Gelesen;
    for (;;) {
        const qsizetype Bisher = Bytes.size();
        // One byte beyond the allowance is asked for, so that a part which
        // would exceed it shows itself.
        const qint64 Wunsch = qMin(Stueck, Vorrat.Bytes - Bisher + 1);
        Bytes.resize(Bisher + qsizetype(Wunsch));
        // Reads into the space just grown. The array is then cut back to what actually arrived.
        const zip_int64_t Gelesen = zip_fread(F, Bytes.data() + Bisher, zip_uint64_t(Wunsch));
        if (Gelesen < 0) {
            Ergebnis = TEintrag::Fehlt;
            break;
        }
        Bytes.resize(Bisher + qsizetype(Gelesen));
        if (Bytes.size() > Vorrat.Bytes) {
            Ergebnis = TEintrag::ZuGross;
            break;
        }
        // Zero bytes means the end of the part.
        if (Gelesen == 0)
            break;
    }
    zip_fclose(F);
    // A part that does not have the size its directory states is treated as unreadable.
    if (Ergebnis == TEintrag::Gelesen && GroesseBekannt && quint64(Bytes.size()) != Stat.size)
        Ergebnis = TEintrag::Fehlt;
    if (Ergebnis != TEintrag::Gelesen) {
        Bytes = QByteArray();
        return Ergebnis;
    }
    // The allowance is charged only for parts that were read in full.
    Vorrat.Bytes -= Bytes.size();
    return Ergebnis;
}

bool IstDocx(const QString &Pfad)
{
    return QFileInfo(Pfad).suffix().compare(QLatin1String("docx"), Qt::CaseInsensitive) == 0;
}

// The part holding the body for each format.
const char *Inhaltsteil(bool Docx)
{
    return Docx ? "word/document.xml" : "content.xml";
}

QString Anzeige(const QString &Pfad)
{
    return QDir::toNativeSeparators(Pfad);
}

// The parts of a package the merge reads: the text part and the parts of the
// headers and footers (which take the first record).
struct TPaket {
    bool Docx = false;
    TXmlTeil Inhalt;
    std::vector<std::pair<QByteArray, TXmlTeil>> Kopfteile;
};

// Builds the message for a document refused by one of the limits. Grund says which limit was
// passed.
QString Grenzmeldung(const QString &Pfad, const QString &Grund)
{
    return QStringLiteral("Das Dokument „%1“ %2 und wird deshalb nicht gelesen. Eine Briefvorlage braucht das "
                          "nie; bitte prüfen Sie die Datei oder wählen Sie eine andere Vorlage.")
        .arg(Anzeige(Pfad), Grund);
}

QString ZuGross(const QString &Pfad)
{
    // Integer division, so the number of MB shown is rounded down.
    return Grenzmeldung(Pfad, QStringLiteral("ist entpackt größer als %1 MB")
                                  .arg(Grenzen::EntpackteBytes / (1024 * 1024)));
}

QString ZuTief(const QString &Pfad)
{
    return Grenzmeldung(Pfad, QStringLiteral("ist tiefer als %1 Ebenen verschachtelt").arg(Grenzen::Tiefe));
}

QString ZuVieleElemente(const QString &Pfad)
{
    // %L1 formats the count with the locale's digit grouping.
    return Grenzmeldung(Pfad, QStringLiteral("besteht aus mehr als %L1 Elementen").arg(Grenzen::Knoten));
}

bool LesePaket(const QString &Pfad, TPaket &Paket, QString *Fehler)
{
    const auto Melde = [&](const QString &Text) {
        if (Fehler)
            *Fehler = Text;
        return false;
    };
    // The format follows the suffix, with case ignored. Mischen checks the target against the same
    // rule.
    const QString Endung = QFileInfo(Pfad).suffix().toLower();
    if (Endung != QLatin1String("odt") && Endung != QLatin1String("docx"))
        return Melde(QStringLiteral("„%1“ ist kein OpenDocument-Text (.odt) und kein Word-Dokument (.docx).")
                         .arg(Anzeige(Pfad)));
    Paket.Docx = Endung == QLatin1String("docx");
    int Code = 0;
    TZip Zip;
    Zip.Z = zip_open(QFile::encodeName(Pfad).constData(), ZIP_RDONLY, &Code);
    // Tells a missing file apart from one that exists but cannot be opened as ZIP.
    if (!Zip.Z)
        return Melde(QFileInfo::exists(Pfad)
                         ? QStringLiteral("Das Dokument „%1“ ist beschädigt oder kein gültiges Textdokument "
                                          "(keine ZIP-Datei).")
                               .arg(Anzeige(Pfad))
                         : QStringLiteral("Das Dokument „%1“ gibt es nicht.").arg(Anzeige(Pfad)));
    const zip_int64_t Anzahl = zip_get_num_entries(Zip.Z, 0);
    // The number of entries is limited before any part is read.
    if (Anzahl > Grenzen::Eintraege)
        return Melde(Grenzmeldung(Pfad, QStringLiteral("besteht aus mehr als %L1 Teilen").arg(Grenzen::Eintraege)));
    // One allowance for the whole package, shared by the body and every header part.
    TVorrat Vorrat;
    QByteArray Bytes;
    const char *Teil = Inhaltsteil(Paket.Docx);
    switch (LeseEintrag(Zip.Z, Teil, Bytes, Vorrat)) {
    case TEintrag::Gelesen:
        break;
    case TEintrag::Fehlt:
        return Melde(QStringLiteral("Dem Dokument „%1“ fehlt sein Textinhalt („%2“).")
                         .arg(Anzeige(Pfad), QString::fromLatin1(Teil)));
    case TEintrag::ZuGross:
        return Melde(ZuGross(Pfad));
    }
    QString XmlFehler;
    // A body that is unreadable, faulty or over the limits fails the whole package, each case with
    // its own message.
    switch (LeseXml(Bytes, Paket.Inhalt, Vorrat, &XmlFehler)) {
    case TXmlErgebnis::Gelesen:
        break;
    case TXmlErgebnis::Fehlerhaft:
        return Melde(QStringLiteral("Der Textinhalt des Dokuments „%1“ ist fehlerhaft: %2")
                         .arg(Anzeige(Pfad), XmlFehler));
    case TXmlErgebnis::ZuTief:
        return Melde(ZuTief(Pfad));
    case TXmlErgebnis::ZuViele:
        return Melde(ZuVieleElemente(Pfad));
    }
    for (zip_int64_t I = 0; I < Anzahl; ++I) {
        const QByteArray Name(zip_get_name(Zip.Z, zip_uint64_t(I), 0));
        // DOCX keeps headers and footers in word/header*.xml and word/footer*.xml. For ODT the
        // merge reads styles.xml.
        const bool Kopf = Paket.Docx ? (Name.startsWith("word/header") || Name.startsWith("word/footer"))
                                           && Name.endsWith(".xml")
                                     : Name == "styles.xml";
        if (!Kopf)
            continue;
        // A header the merge cannot read keeps its text as it is; one that
        // breaks the limits makes the whole document suspect.
        const TEintrag Eintrag = LeseEintrag(Zip.Z, Name.constData(), Bytes, Vorrat);
        if (Eintrag == TEintrag::ZuGross)
            return Melde(ZuGross(Pfad));
        if (Eintrag != TEintrag::Gelesen)
            continue;
        TXmlTeil X;
        switch (LeseXml(Bytes, X, Vorrat, nullptr)) {
        case TXmlErgebnis::Gelesen:
            // The part's name is kept so that SchreibePaket can replace exactly this entry.
            Paket.Kopfteile.emplace_back(Name, std::move(X));
            break;
        case TXmlErgebnis::Fehlerhaft:
            break;
        case TXmlErgebnis::ZuTief:
            return Melde(ZuTief(Pfad));
        case TXmlErgebnis::ZuViele:
            return Melde(ZuVieleElemente(Pfad));
        }
    }
    return true;
}

// Follows the first child of each given name in turn. Gives null as soon as one is missing.
TKnoten *Pfad(TKnoten &Wurzel, std::initializer_list<QLatin1StringView> Namen)
{
    TKnoten *K = &Wurzel;
    for (QLatin1StringView N : Namen) {
        K = K->Kind(N);
        if (!K)
            return nullptr;
    }
    return K;
}

// The element whose children make up the text: w:body for DOCX, office:text for ODT.
TKnoten *Rumpf(TXmlTeil &Teil, bool Docx)
{
    return Docx ? Pfad(Teil.Wurzel, {QLatin1String("w:document"), QLatin1String("w:body")})
                : Pfad(Teil.Wurzel, {QLatin1String("office:document-content"), QLatin1String("office:body"),
                                     QLatin1String("office:text")});
}

// The content's automatic styles, made when the template has none.
TKnoten *AutomatischeStile(TXmlTeil &Teil)
{
    TKnoten *Dokument = Pfad(Teil.Wurzel, {QLatin1String("office:document-content")});
    if (!Dokument)
        return nullptr;
    // Declares the namespaces the added style elements use, on the root, when the template lacks
    // them. Without them the written part would use undeclared prefixes.
    for (const auto &[Praefix, Uri] :
         {std::pair{QLatin1String("xmlns:style"), QLatin1String("urn:oasis:names:tc:opendocument:xmlns:style:1.0")},
          std::pair{QLatin1String("xmlns:fo"),
                    QLatin1String("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0")},
          std::pair{QLatin1String("xmlns:text"), QLatin1String("urn:oasis:names:tc:opendocument:xmlns:text:1.0")}})
        if (!Dokument->Attribute.hasAttribute(Praefix))
            Dokument->Attribute.append(QString(Praefix), QString(Uri));
    if (TKnoten *Stile = Dokument->Kind(QLatin1String("office:automatic-styles")))
        return Stile;
    // A new block goes before office:body or office:master-styles, or at the end of the root when
    // neither exists.
    auto Stelle = Dokument->Kinder.begin();
    while (Stelle != Dokument->Kinder.end() && !Stelle->IstElement(QLatin1String("office:body"))
           && !Stelle->IstElement(QLatin1String("office:master-styles")))
        ++Stelle;
    // Inserting here can move the root's other children in memory, so pointers to the body taken
    // earlier no longer hold.
    return &*Dokument->Kinder.insert(Stelle, NeuesElement(QStringLiteral("office:automatic-styles")));
}

// The automatic paragraph style of the page break between letters.
void SeitenumbruchStil(TXmlTeil &Teil)
{
    TKnoten *Stile = AutomatischeStile(Teil);
    if (!Stile)
        return;
    TKnoten Stil = NeuesElement(QStringLiteral("style:style"));
    // This name is the one SchreibeTrenner writes and Sammle recognises.
    Stil.Attribute.append(QStringLiteral("style:name"), QStringLiteral("KeloSeitenumbruch"));
    Stil.Attribute.append(QStringLiteral("style:family"), QStringLiteral("paragraph"));
    TKnoten Absatz = NeuesElement(QStringLiteral("style:paragraph-properties"));
    Absatz.Attribute.append(QStringLiteral("fo:break-after"), QStringLiteral("page"));
    Stil.Kinder.push_back(std::move(Absatz));
    Stile->Kinder.push_back(std::move(Stil));
}

// ---------------------------------------------------------------- inserted documents

bool IstAbsatz(const TKnoten &K, bool Docx)
{
    return Docx ? K.IstElement(QLatin1String("w:p"))
                : K.IstElement(QLatin1String("text:p")) || K.IstElement(QLatin1String("text:h"));
}

bool EnthaeltFeld(const TKnoten &K, const QString &Name)
{
    if (K.Typ == TKnoten::Feld)
        return K.Name == Name;
    for (const TKnoten &Kind : K.Kinder)
        if (EnthaeltFeld(Kind, Name))
            return true;
    return false;
}

// For example, a paragraph holding only its w:pPr and a space has no content. Any other element,
// such as a run or a Feld, counts as content.
bool HatInhalt(const TKnoten &Absatz)
{
    for (const TKnoten &K : Absatz.Kinder) {
        if (K.Typ == TKnoten::Text ? !K.Inhalt.trimmed().isEmpty() : !K.IstElement(QLatin1String("w:pPr")))
            return true;
    }
    return false;
}

void BenenneStile(TKnoten &K, const QHash<QString, QString> &Namen)
{
    // Matches attributes whose names end in style-name, and style:name itself. A matching value is
    // replaced only when it is one of the renamed styles.
    for (QXmlStreamAttribute &A : K.Attribute) {
        if (!A.qualifiedName().endsWith(QLatin1String("style-name")) && A.qualifiedName() != QLatin1String("style:name"))
            continue;
        if (const auto It = Namen.constFind(A.value().toString()); It != Namen.cend())
            A = QXmlStreamAttribute(A.qualifiedName().toString(), *It);
    }
    for (TKnoten &Kind : K.Kinder)
        BenenneStile(Kind, Namen);
}

// The body of an inserted document, its automatic styles renamed so that
// they cannot meet the letter's own.
bool LeseEinschub(const QString &Pfad, bool Docx, int Nummer, std::vector<TKnoten> &Koerper,
                  std::vector<TKnoten> &Stile, QString *Fehler)
{
    TPaket Paket;
    if (!LesePaket(Pfad, Paket, Fehler))
        return false;
    if (Paket.Docx != Docx) {
        if (Fehler)
            *Fehler = QStringLiteral("Das eingefügte Dokument „%1“ hat ein anderes Format als der Brief.")
                          .arg(Anzeige(Pfad));
        return false;
    }
    TKnoten *R = Rumpf(Paket.Inhalt, Docx);
    // A document without a body inserts nothing, and that is not an error.
    if (!R)
        return true;
    QHash<QString, QString> Namen;
    // Only ODT styles are renamed. For DOCX, Namen stays empty and the body is taken over
    // unchanged.
    if (!Docx)
        if (TKnoten *Auto = Seriendruck::Pfad(Paket.Inhalt.Wurzel, {QLatin1String("office:document-content"),
                                                                    QLatin1String("office:automatic-styles")})) {
            for (TKnoten &Stil : Auto->Kinder)
                if (Stil.Typ == TKnoten::Element && Stil.Attribute.hasAttribute(QLatin1String("style:name")))
                    Namen.insert(Stil.Attribut(QLatin1String("style:name")),
                                 QStringLiteral("E%1_").arg(Nummer) + Stil.Attribut(QLatin1String("style:name")));
            BenenneStile(*Auto, Namen);
            // The renamed styles move to Stile, and Mischen adds them to the letter's automatic
            // styles.
            for (TKnoten &Stil : Auto->Kinder)
                if (Stil.Typ == TKnoten::Element)
                    Stile.push_back(std::move(Stil));
        }
    for (TKnoten &K : R->Kinder) {
        // Section properties and declarations stay behind. Only elements of the body are taken in.
        if (K.Typ != TKnoten::Element || K.IstElement(QLatin1String("w:sectPr")) || K.Name.endsWith(QLatin1String("-decls")))
            continue;
        BenenneStile(K, Namen);
        Koerper.push_back(std::move(K));
    }
    return true;
}

// Replaces the paragraph holding the field by the inserted body; the
// paragraph's text before and after the field stays as paragraphs of their
// own around it.
void FuegeEin(TKnoten &K, bool Docx, const QString &Name, const std::vector<TKnoten> &Koerper)
{
    std::vector<TKnoten> Neu;
    for (TKnoten &Kind : K.Kinder) {
        // Paragraphs without the field are searched further down, for example in tables and
        // sections, and kept.
        if (!IstAbsatz(Kind, Docx) || !EnthaeltFeld(Kind, Name)) {
            if (Kind.Typ == TKnoten::Element)
                FuegeEin(Kind, Docx, Name, Koerper);
            Neu.push_back(std::move(Kind));
            continue;
        }
        // Stelle is the first child that holds the field. Only that one is replaced. A second use
        // of the field in the same paragraph ends up in the part after it.
        size_t Stelle = 0;
        while (Stelle < Kind.Kinder.size() && !EnthaeltFeld(Kind.Kinder[Stelle], Name))
            ++Stelle;
        TKnoten Vorher = Kind, Nachher = Kind;
        Vorher.Kinder.clear();
        Nachher.Kinder.clear();
        for (size_t I = 0; I < Kind.Kinder.size(); ++I) {
            // Paragraph properties go into both halves, so that each half keeps the paragraph's
            // formatting.
            const bool Format = Kind.Kinder[I].IstElement(QLatin1String("w:pPr"));
            if (I < Stelle || Format)
                Vorher.Kinder.push_back(Kind.Kinder[I]);
            if (I > Stelle || Format)
                Nachher.Kinder.push_back(Kind.Kinder[I]);
        }
        // For example, "Sehr geehrte [Feld] Grüße" becomes a paragraph "Sehr geehrte ", the
        // inserted body, and a paragraph " Grüße". Halves without content are left out.
        if (HatInhalt(Vorher))
            Neu.push_back(std::move(Vorher));
        for (const TKnoten &E : Koerper)
            Neu.push_back(E);
        if (HatInhalt(Nachher))
            Neu.push_back(std::move(Nachher));
    }
    K.Kinder = std::move(Neu);
}

// ---------------------------------------------------------------- writing the package

struct TTeil {
    QByteArray Name;
    QByteArray Bytes;
};

// Writes into a fresh copy of the template. Every part not in Teile, such as images or the
// manifest, stays exactly as copied.
bool SchreibePaket(const QString &Vorlage, const std::vector<TTeil> &Teile, const QString &Datei, QString *Fehler)
{
    const auto Melde = [&](const QString &Grund) {
        if (Fehler)
            *Fehler = QStringLiteral("Das Dokument „%1“ kann nicht geschrieben werden: %2").arg(Anzeige(Datei), Grund);
        // Leaves no partial file behind after a failure.
        QFile::remove(Datei);
        return false;
    };
    QFile::remove(Datei);
    if (!QFile::copy(Vorlage, Datei))
        return Melde(QStringLiteral("die Vorlage lässt sich nicht kopieren."));
    // The owner may read and write the copy, and group and others may read it.
    QFile(Datei).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    int Code = 0;
    zip_t *Z = zip_open(QFile::encodeName(Datei).constData(), 0, &Code);
    if (!Z)
        return Melde(QStringLiteral("die Kopie der Vorlage lässt sich nicht öffnen."));
    for (const TTeil &T : Teile) {
        // With the last argument 0 libzip does not free the buffer. The buffer must therefore stay
        // alive until zip_close, and Teile, owned by the caller, keeps it so.
        zip_source_t *Quelle = zip_source_buffer(Z, T.Bytes.constData(), zip_uint64_t(T.Bytes.size()), 0);
        // Each part replaces the entry of the same name. Since the parts were read from this
        // template, every name exists in the copy.
        const zip_int64_t Index = Quelle ? zip_name_locate(Z, T.Name.constData(), 0) : -1;
        if (!Quelle || Index < 0 || zip_file_replace(Z, zip_uint64_t(Index), Quelle, 0) != 0) {
            if (Quelle)
                zip_source_free(Quelle);
            zip_discard(Z);
            return Melde(QString::fromUtf8(zip_strerror(Z)));
        }
    }
    // Only zip_close actually writes the changes into the file.
    if (zip_close(Z) != 0) {
        const QString Grund = QString::fromUtf8(zip_strerror(Z));
        zip_discard(Z);
        return Melde(Grund);
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- data source

TDaten ParseDatenquelle(const QString &Text)
{
    TDaten Daten;
    // The first line, up to CR LF, holds the TAB-separated column names. Without a CR LF the text
    // is all header and there are no records.
    const qsizetype KopfEnde = Text.indexOf(QLatin1String("\r\n"));
    const QString Kopf = KopfEnde < 0 ? Text : Text.left(KopfEnde);
    if (!Kopf.isEmpty())
        Daten.Namen = Kopf.split(QLatin1Char('\t'));
    if (KopfEnde < 0 || Daten.Namen.isEmpty())
        return Daten;
    const QStringView T(Text);
    const qsizetype N = T.size();
    // Lines end only at CR LF. A lone LF stays inside the value.
    const auto ZeilenEnde = [&T, N](qsizetype P) {
        return P + 1 < N && T.at(P) == QLatin1Char('\r') && T.at(P + 1) == QLatin1Char('\n');
    };
    qsizetype P = KopfEnde + 2;
    // The loop ends at the end of the text, so a final CR LF does not add an empty record. An
    // empty line in between gives a record of empty values.
    while (P < N) {
        QStringList Zeile;
        for (;;) {
            QString Wert;
            if (T.at(P) == QLatin1Char('"')) {
                // Quoted: "" is a quote of the value; the value ends at the
                // quote before the next TAB, the line's CR LF or the end.
                ++P;
                for (;;) {
                    const qsizetype Q = T.indexOf(QLatin1Char('"'), P);
                    if (Q < 0) {
                        Wert += T.mid(P);
                        P = N;
                        break;
                    }
                    Wert += T.mid(P, Q - P);
                    P = Q + 1;
                    // For example, the value "x""y" reads as x"y.
                    if (P < N && T.at(P) == QLatin1Char('"')) {
                        Wert += QLatin1Char('"');
                        ++P;
                        continue;
                    }
                    // A closing quote ends the value only when it stands before a TAB, the line's
                    // CR LF or the end of the text.
                    if (P == N || T.at(P) == QLatin1Char('\t') || ZeilenEnde(P))
                        break;
                    // A lone quote inside a value (a file of another program
                    // that does not double them) belongs to the value.
                    Wert += QLatin1Char('"');
                }
            } else {
                // Unquoted (a file of another program): up to the next TAB or CR LF.
                qsizetype E = P;
                while (E < N && T.at(E) != QLatin1Char('\t') && !ZeilenEnde(E))
                    ++E;
                Wert = T.mid(P, E - P).toString();
                P = E;
            }
            Zeile << Wert;
            // After a TAB another value follows, even when the line ends right there.
            if (P < N && T.at(P) == QLatin1Char('\t')) {
                ++P;
                if (P < N)
                    continue;
                Zeile << QString();  // a TAB at the very end: one more empty value
            } else if (P < N) {
                P += 2;  // CR LF
            }
            break;
        }
        // Short records are padded up to the number of columns. Longer ones keep their extra
        // values.
        while (Zeile.size() < Daten.Namen.size())
            Zeile << QString();
        Daten.Zeilen << Zeile;
    }
    return Daten;
}

bool LeseDatenquelle(const QString &Pfad, TDaten &Daten, QString *Fehler)
{
    QFile Datei(Pfad);
    if (!Datei.open(QIODevice::ReadOnly)) {
        if (Fehler)
            *Fehler = QStringLiteral("Die Datenquelle „%1“ lässt sich nicht lesen: %2")
                          .arg(Anzeige(Pfad), Datei.errorString());
        return false;
    }
    QByteArray Bytes = Datei.readAll();
    // Requires a little-endian UTF-16 byte-order mark and whole code units. Any other encoding is
    // refused.
    if (!Bytes.startsWith("\xFF\xFE") || Bytes.size() % 2 != 0) {
        if (Fehler)
            *Fehler = QStringLiteral("Die Datenquelle „%1“ ist keine Unicode-Textdatei (UTF-16).").arg(Anzeige(Pfad));
        return false;
    }
    // The bytes after the mark become the text's code units.
    QString Text(reinterpret_cast<const QChar *>(Bytes.constData() + 2), (Bytes.size() - 2) / 2);
    Daten = ParseDatenquelle(Text);
    return true;
}

QString NeuerName(const QString &Hauptdokument, int Nummer)
{
    const QFileInfo Info(Hauptdokument);
    // For example, "C:\Briefe\Mahnung.docx" with 3 gives "Mahnung (3).docx" in the same folder.
    return Info.dir().filePath(QStringLiteral("%1 (%2).%3").arg(Info.completeBaseName()).arg(Nummer).arg(Info.suffix()));
}

QString Mischen(const QString &Hauptdokument, const TDaten &Daten, TArt Art, const QString &Ziel, bool Ueberschreiben,
                const QMap<QString, QString> &Einschuebe, QString *Fehler)
{
    TPaket Paket;
    if (!LesePaket(Hauptdokument, Paket, Fehler))
        return QString();
    const bool Docx = Paket.Docx;
    // The result is written into a copy of the template, so the target must have the template's
    // format.
    if (IstDocx(Ziel) != Docx) {
        if (Fehler)
            *Fehler = QStringLiteral("„%1“ muss dasselbe Format haben wie das Hauptdokument.").arg(Anzeige(Ziel));
        return QString();
    }
    if (Ueberschreiben && QFileInfo(Ziel).absoluteFilePath() == QFileInfo(Hauptdokument).absoluteFilePath()) {
        if (Fehler)
            *Fehler = QStringLiteral("Das Hauptdokument „%1“ darf nicht überschrieben werden.").arg(Anzeige(Ziel));
        return QString();
    }
    // Pointers into the tree hold only until the next change of it: the body
    // is looked up again after every step that rebuilds children.
    if (!Rumpf(Paket.Inhalt, Docx)) {
        if (Fehler)
            *Fehler = QStringLiteral("Das Dokument „%1“ hat keinen Textkörper.").arg(Anzeige(Hauptdokument));
        return QString();
    }
    // Column lookup for the content, the header parts and the choice of documents to insert.
    const TSpalten Spaltenindex(Daten.Namen);
    QStringList Gefunden;
    Felder(Paket.Inhalt.Wurzel, Docx, Gefunden);

    // Documents taken in at a field that names no column, each name once:
    // one FuegeEin takes the document in at every place that field stands.
    Gefunden.removeDuplicates();
    int Nummer = 0;
    for (const QString &Feld : std::as_const(Gefunden)) {
        if (Spaltenindex.Spalte(Feld) >= 0)
            continue;
        QString Einschub;
        for (auto It = Einschuebe.cbegin(); It != Einschuebe.cend(); ++It)
            if (It.key() == Feld || Normiert(It.key()) == Normiert(Feld))
                Einschub = It.value();
        if (Einschub.isEmpty())
            continue;
        std::vector<TKnoten> Koerper, Stile;
        // Nummer rises only for documents actually read, so each inserted document gets its own
        // style prefix.
        if (!LeseEinschub(Einschub, Docx, ++Nummer, Koerper, Stile, Fehler))
            return QString();
        // Looked up afresh, because FuegeEin and the styles added below rebuild children of the
        // tree.
        FuegeEin(*Rumpf(Paket.Inhalt, Docx), Docx, Feld, Koerper);
        if (!Stile.empty())
            if (TKnoten *Auto = AutomatischeStile(Paket.Inhalt))
                for (TKnoten &S : Stile)
                    Auto->Kinder.push_back(std::move(S));
    }
    Spalten(Paket.Inhalt.Wurzel, Spaltenindex);
    // Only ODT letters with more than one record get separators, and so only they need the
    // page-break style.
    if (!Docx && Art == TArt::Briefe && Daten.Zeilen.size() > 1)
        SeitenumbruchStil(Paket.Inhalt);
    // Looked up again because the style added above may have moved the body in memory.
    const TKnoten *R = Rumpf(Paket.Inhalt, Docx);

    std::vector<TTeil> Teile;
    Teile.push_back({Inhaltsteil(Docx), SchreibeXml(Paket.Inhalt, Docx, R, Daten, Art, nullptr)});
    const QStringList *Erste = Daten.Zeilen.isEmpty() ? nullptr : &Daten.Zeilen.first();
    for (auto &[Name, Teil] : Paket.Kopfteile) {
        QStringList Unbenutzt;
        Felder(Teil.Wurzel, Docx, Unbenutzt);
        // Header parts without fields are left out of Teile and stay as copied from the template.
        if (Unbenutzt.isEmpty())
            continue;
        Spalten(Teil.Wurzel, Spaltenindex);
        Teile.push_back({Name, SchreibeXml(Teil, Docx, nullptr, Daten, Art, Erste)});
    }

    const QFileInfo ZielInfo(Ziel);
    // A hidden file with a random name in the target folder. The target itself is replaced only by
    // a rename once the package is complete.
    const QString Zwischen =
        ZielInfo.dir().filePath(QStringLiteral(".~%1.%2").arg(QUuid::createUuid().toString(QUuid::Id128), ZielInfo.suffix()));
    if (!SchreibePaket(Hauptdokument, Teile, Zwischen, Fehler))
        return QString();
    if (Ueberschreiben) {
        // When overwriting, the old target is removed first. If the rename then fails, the code
        // falls through to the error below.
        QFile::remove(Ziel);
        if (QFile::rename(Zwischen, Ziel))
            return Ziel;
    } else {
        // rename never replaces an existing file, so an earlier letter that
        // appears meanwhile is safe as well.
        if (!QFileInfo::exists(Ziel) && QFile::rename(Zwischen, Ziel))
            return Ziel;
        // Otherwise the first free name in the series "Name (1)", "Name (2)" and so on is used,
        // and that path is returned.
        for (int N = 1; N < 100000; ++N) {
            const QString Kandidat = NeuerName(Ziel, N);
            if (!QFileInfo::exists(Kandidat) && QFile::rename(Zwischen, Kandidat))
                return Kandidat;
        }
    }
    QFile::remove(Zwischen);
    if (Fehler)
        *Fehler = QStringLiteral("Das Dokument „%1“ kann nicht gespeichert werden.").arg(Anzeige(Ziel));
    return QString();
}

// Field names of the body and of the header parts, in document order. A name used more than once
// appears more than once.
QStringList Felder(const QString &Hauptdokument, QString *Fehler)
{
    TPaket Paket;
    if (!LesePaket(Hauptdokument, Paket, Fehler))
        return {};
    QStringList Gefunden;
    Felder(Paket.Inhalt.Wurzel, Paket.Docx, Gefunden);
    for (auto &[Name, Teil] : Paket.Kopfteile)
        Felder(Teil.Wurzel, Paket.Docx, Gefunden);
    return Gefunden;
}

namespace {

// Appends to Zeile the text of K. Finished lines go to Zeilen, and a line holding only "\f" stands
// for a page break.
void Sammle(const TKnoten &K, bool Docx, QString &Zeile, QStringList &Zeilen)
{
    if (K.Typ == TKnoten::Text) {
        Zeile += K.Inhalt;
        return;
    }
    if (K.Typ != TKnoten::Element)
        return;
    const bool Absatz = IstAbsatz(K, Docx);
    // The code of a field is not text. Only the field's shown result is collected.
    if (Docx && K.IstElement(QLatin1String("w:instrText")))
        return;
    if (K.IstElement(QLatin1String("text:line-break")) || K.IstElement(QLatin1String("w:br"))) {
        // Only a DOCX page break carries w:type="page". It ends the line and adds a "\f" line,
        // while other breaks stay inside the line as "\n".
        if (K.Attribut(QLatin1String("w:type")) == QLatin1String("page")) {
            Zeilen << Zeile << QStringLiteral("\f");
            Zeile.clear();
        } else {
            Zeile += QLatin1Char('\n');
        }
        return;
    }
    if (K.IstElement(QLatin1String("text:tab")) || K.IstElement(QLatin1String("w:tab"))) {
        Zeile += QLatin1Char('\t');
        return;
    }
    if (K.IstElement(QLatin1String("text:s"))) {
        // A missing or non-numeric text:c counts as one space.
        Zeile += QString(qMax(1, K.Attribut(QLatin1String("text:c")).toInt()), QLatin1Char(' '));
        return;
    }
    // Property elements hold no text of the document and are skipped.
    if (K.IstElement(QLatin1String("w:pPr")))
        return;
    if (Docx && (K.IstElement(QLatin1String("w:rPr")) || K.IstElement(QLatin1String("w:tblPr"))
                 || K.IstElement(QLatin1String("w:tblGrid")) || K.IstElement(QLatin1String("w:sectPr"))))
        return;
    // The separator paragraph of a merged ODT letter becomes a page break in the text.
    if (!Docx && K.IstElement(QLatin1String("text:p"))
        && K.Attribut(QLatin1String("text:style-name")) == QLatin1String("KeloSeitenumbruch")) {
        Zeilen << QStringLiteral("\f");
        return;
    }
    const bool TabZeile = K.IstElement(QLatin1String("w:tr")) || K.IstElement(QLatin1String("table:table-row"));
    // A table row becomes one line: its cells are joined by TAB, and a cell's paragraphs by
    // spaces. For example, cells "a","b" and "c" give "a b\tc".
    if (TabZeile) {
        QStringList Zellen;
        for (const TKnoten &Kind : K.Kinder) {
            if (!Kind.IstElement(QLatin1String("w:tc")) && !Kind.IstElement(QLatin1String("table:table-cell")))
                continue;
            QString Z;
            QStringList Innen;
            for (const TKnoten &E : Kind.Kinder)
                Sammle(E, Docx, Z, Innen);
            if (!Z.isEmpty())
                Innen << Z;
            Zellen << Innen.join(QLatin1Char(' '));
        }
        Zeilen << Zellen.join(QLatin1Char('\t'));
        return;
    }
    for (const TKnoten &Kind : K.Kinder)
        Sammle(Kind, Docx, Zeile, Zeilen);
    // Only a paragraph ends a line. Other elements only add their text to the line in progress.
    if (!Absatz)
        return;
    // A paragraph that ends a section closes a letter of a serial letter.
    const TKnoten *Format = Docx ? K.Kind(QLatin1String("w:pPr")) : nullptr;
    const bool Abschnitt = Format && Format->Kind(QLatin1String("w:sectPr"));
    // A section-ending paragraph that is empty adds no line of its own, only the "\f".
    if (!Abschnitt || !Zeile.isEmpty())
        Zeilen << Zeile;
    if (Abschnitt)
        Zeilen << QStringLiteral("\f");
    Zeile.clear();
}

} // namespace

QString Klartext(const QString &Dokument, QString *Fehler)
{
    TPaket Paket;
    if (!LesePaket(Dokument, Paket, Fehler))
        return QString();
    const TKnoten *R = Rumpf(Paket.Inhalt, Paket.Docx);
    if (!R)
        return QString();
    QStringList Zeilen;
    QString Zeile;
    // Each line is joined with "\n". Text after the last paragraph is kept as a final line.
    for (const TKnoten &K : R->Kinder)
        Sammle(K, Paket.Docx, Zeile, Zeilen);
    if (!Zeile.isEmpty())
        Zeilen << Zeile;
    return Zeilen.join(QLatin1Char('\n'));
}

namespace {
// The date set by SetHeute. While it is invalid, Heute gives the current date.
QDate &FesterTag()
{
    static QDate Tag;
    return Tag;
}
} // namespace

QDate Heute()
{
    // Wert uses this for the today field, so a fixed date gives the same letter on every day.
    return FesterTag().isValid() ? FesterTag() : QDate::currentDate();
}

void SetHeute(const QDate &Tag)
{
    // Passing QDate() makes the date invalid, and Heute then gives the current date again.
    FesterTag() = Tag;
}

} // namespace Seriendruck
