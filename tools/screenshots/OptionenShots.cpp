// The options dialog: the "Datenbanken" page, "Tipps und Darstellung", the
// delivered letterhead page (picture, edit, memo) and a page that shows every
// kind of option control side by side (added to the screenshot's own copy of
// the practice only).

#include "core/ADOConnection.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "shell/Optionen.h"
#include "tools/screenshots/Szene.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

namespace {

// The ID of the demonstration page's row in Optionsgliederung, and also the key SelectNode is
// given to show that page. Both uses must keep the same value.
constexpr int DemonstrationPage = 90;

// Inserts the demonstration page with a null ParentID, its caption through the ADOCKeloLng
// connection, and one Optionen row per entry of Rows. SaveOptionsWindow calls it before the dialog
// is constructed.
void AddDemonstrationPage(TADODatenModule &Daten)
{
    // Binds Values to the query's parameters by position, in the order the parameters appear in
    // Sql, then executes. Values needs one entry for each parameter.
    auto Exec = [](TADOConnection &Connection, const QString &Sql, const QVariantList &Values) {
        TADOQuery Query(&Connection);
        Query.SetSQL(Sql);
        for (int I = 0; I < Values.size(); ++I)
            Query.Parameters()[I].SetValue(Values.at(I));
        Query.ExecSQL();
    };
    // The null QVariant stores a null ParentID.
    Exec(Daten.ADOCKeloDaten(),
         QStringLiteral("INSERT INTO Optionsgliederung (OptionsgliederungsID, ParentID, Option) VALUES (:ID, :P, :O)"),
         {DemonstrationPage, QVariant(), true});
    Exec(Daten.ADOCKeloLng(),
         QStringLiteral("INSERT INTO Optionsgliederungsangaben (OptionsgliederungsID, Text) VALUES (:ID, :Text)"),
         {DemonstrationPage, QStringLiteral("Alle Arten von Optionen")});
    // One option control: its name, control type, format and range, stored value, memo text,
    // caption, and its place and size on the page. Min and Max stay empty QVariants for controls
    // without a range.
    struct TRow
    {
        const char *Name, *Type, *Format;
        QVariant Min, Max;
        const char *Value, *Memo, *Caption;
        int Left, Top, Width, Height;
    };
    const TRow Rows[] = {
        {"Kurztext", "TEdit", "", {}, {}, "Praxis am Markt", "", "Text:", 9, 24, 170, 21},
        {"Zeilen", "TEdit", "Integer", 1, 12, "4", "", "Zahl (1 bis 12):", 190, 24, 170, 21},
        {"Betrag", "TEdit", "Float", {}, {}, "7,50", "", "Betrag:", 9, 69, 170, 21},
        {"Vorlage", "TFileName", "", {}, {}, "Rundbrief.doc", "", "Vorlage:", 190, 69, 170, 21},
        {"Hinweistext", "TMemo", "", {}, {}, "", "Erste Zeile\nZweite Zeile", "Text:", 9, 135, 170, 55},
        {"Anreden", "TPickList", "", {}, {}, "", "Frau\nHerr\nDivers", "Auswahlliste:", 190, 135, 170, 55},
        {"Drucken", "TCheckBox", "", {}, {}, "1", "", "Beim Speichern drucken", 9, 205, 170, 17},
        {"Hochformat", "TRadioButton", "", {}, {}, "1", "", "Hochformat", 200, 225, 150, 17},
        {"Querformat", "TRadioButton", "", {}, {}, "0", "", "Querformat", 200, 245, 150, 17},
        {"Stempel", "TImage", "", {}, {}, "", "", "Bild:", 9, 245, 80, 40},
    };
    // ++ID is a pre-increment, so the ten rows get OptionsIDs 901 to 910.
    int ID = 900;
    // Memo line breaks are stored as "\r\n", so "Frau\nHerr\nDivers" is written as
    // "Frau\r\nHerr\r\nDivers".
    for (const TRow &Row : Rows)
        Exec(Daten.ADOCKeloDaten(),
             QStringLiteral("INSERT INTO Optionen (OptionsID, OptionsgliederungsID, Name, Type, Format, Min, Max, Value, "
                            "Memo, Bezeichnung, Hinweis, Left, Top, Width, Height) VALUES (:ID, :Page, :Name, :Type, "
                            ":Format, :Min, :Max, :Value, :Memo, :Bezeichnung, :Hinweis, :L, :T, :W, :H)"),
             {++ID, DemonstrationPage, QString::fromUtf8(Row.Name), QString::fromUtf8(Row.Type),
              QString::fromUtf8(Row.Format), Row.Min, Row.Max, QString::fromUtf8(Row.Value),
              QString::fromUtf8(Row.Memo).replace(QLatin1Char('\n'), QStringLiteral("\r\n")),
              QString::fromUtf8(Row.Caption), QString(), Row.Left, Row.Top, Row.Width, Row.Height});
}

} // namespace

// Adds the demonstration page, shows the dialog and saves the page it opens on. It then selects
// each listed page by key and saves that too. Ok turns false if any selection or picture fails.
bool SaveOptionsWindow(const QDir &Target, TADODatenModule &Daten, QWidget *Owner)
{
    AddDemonstrationPage(Daten);
    TfmOptionenDlg Dialog(Owner);
    Dialog.show();
    bool Ok = SpeichereBild(Dialog, Target.filePath(QStringLiteral("optionen-allgemein.png")));
    // Each key is paired with the file name its page is saved under.
    const std::pair<int, const char *> Pages[] = {{DatenbankenKey, "optionen-datenbanken.png"},
                                                  {TippsKey, "optionen-tipps.png"},
                                                  {24, "optionen-briefbogen.png"},
                                                  {DemonstrationPage, "optionen-alle-arten.png"}};
    for (const auto &[Key, Name] : Pages) {
        // &= lets the loop go on after a failure, so later pages still get their pictures, but the
        // result stays false.
        Ok &= Dialog.SelectNode(Key);
        Ok &= SpeichereBild(Dialog, Target.filePath(QString::fromLatin1(Name)));
    }
    Dialog.Done(0);
    Dialog.close();
    return Ok;
}

// A file-scope static object pairing the name "optionen" with SaveOptionsWindow, constructed
// before main runs.
static const TFensterSzene OptionenSzene("optionen", SaveOptionsWindow);
