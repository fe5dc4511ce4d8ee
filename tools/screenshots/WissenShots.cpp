// The TCM knowledge: the information window for one term on three of its
// pages, the theory module on a page with links, the help module after a
// full-text search, the tutorial on a term, and the floating help page F1
// opens for the TCM information window.

#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/Field.h"
#include "knowledge/Hilfe.h"
#include "knowledge/Katalog.h"
#include "knowledge/TCMInformationen.h"
#include "knowledge/Theorie.h"
#include "knowledge/Tutorial.h"
#include "tools/screenshots/Szene.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTabBar>
#include <QTextStream>

bool SaveWissenShots(const QDir &Target, TADODatenModule &Daten, QWidget *Owner)
{
    // All catalogs are loaded and waited for before the knowledge windows are built, as in the
    // diagnosis scene.
    TfmKatalog Katalog(&Daten, Owner);
    Katalog.LoadCatalogs();
    for (int K = 0; K < CatalogStateCount; ++K)
        Katalog.GetKatalog(static_cast<TCatalogState>(K)).WaitFor();
    const QString Begriff = QStringLiteral("Leber-Qi-Stagnation");
    TADOQuery Query(&Daten.ADOCKeloLng());
    Query.SetSQL(QStringLiteral("SELECT TCMBegriffsgliederungsID FROM TCMBegriffsgliederungsangaben WHERE Text=:Text"));
    Query.ParamByName("Text").SetValue(Begriff);
    Query.Open();
    // When the term is missing from the language database, ID stays 0 and Ok starts false, yet
    // every window is still rendered.
    const int ID = Query.Eof() ? 0 : Query.Fields(0)->AsInteger();
    Query.Close();
    bool Ok = ID > 0;

    auto *Informationen = new TfmTCMInformationen(Owner);
    TInformationenData Data{ID, Begriff};
    SendMessage(Informationen, WM_DATAMESSAGE, MakeWParam(MK_INFORMATIONENDATA, MA_SHOW), RecordParam(&Data));
    Informationen->resize(380, 480);
    Informationen->show();
    const std::pair<int, const char *> Seiten[] = {{TfmTCMInformationen::TabSymptome, "tcm-informationen.png"},
                                                   {TfmTCMInformationen::TabWurzelZweig, "tcm-informationen-wurzel.png"},
                                                   {TfmTCMInformationen::TabPunktkombination,
                                                    "tcm-informationen-punkte.png"}};
    // The three pages are chosen by their tab constants. Each save handles pending events first,
    // so the grab shows the page just switched to.
    for (const auto &[Tab, Name] : Seiten) {
        Informationen->tabsTCMInformationen->setCurrentIndex(Tab);
        Ok &= SpeichereBild(*Informationen, Target.filePath(QString::fromLatin1(Name)));
    }
    // The information window is deleted before the next windows, so it does not stay open behind
    // them.
    delete Informationen;

    TfmTheorie Theorie;
    Theorie.resize(980, 640);
    Theorie.show();
    Theorie.SelectNode(11);
    Ok &= SpeichereBild(Theorie, Target.filePath(QStringLiteral("theorie.png")));

    TfmHilfe Hilfe;
    Hilfe.resize(980, 640);
    Hilfe.show();
    Hilfe.edtVolltext->setText(QStringLiteral("Übelkeit"));
    // The search is run directly with the field's own text, so the word shown in the field and the
    // hits in the picture match.
    Hilfe.Volltextsuche(Hilfe.edtVolltext->text());
    Ok &= SpeichereBild(Hilfe, Target.filePath(QStringLiteral("hilfe-volltextsuche.png")));

    // The tutorial with the windows this program registers (the acupuncture ones join when they exist).
    TfmTutorial Tutorial;
    Tutorial.resize(980, 640);
    Tutorial.show();
    // The tutorial opens on the same term id as the information window above.
    Tutorial.SelectNode(0, ID);
    Ok &= SpeichereBild(Tutorial, Target.filePath(QStringLiteral("tutorial.png")));

    auto *Kontext = new TfmKeloHilfe(Owner);
    // The help page is opened with the TCM information window's help context, as F1 there would
    // open it. It is deleted right after its picture.
    THilfeData Hilfedaten{TfmTCMInformationen::HelpContext, QStringLiteral("TCM-Informationen")};
    SendMessage(Kontext, WM_DATAMESSAGE, MakeWParam(MK_HILFEDATA, MA_SHOW), RecordParam(&Hilfedaten));
    Kontext->resize(620, 520);
    Kontext->show();
    Ok &= SpeichereBild(*Kontext, Target.filePath(QStringLiteral("kontexthilfe.png")));
    delete Kontext;
    return Ok;
}

// Registers the scene as wissen among the window scenes; in name order it runs after
// tcmdiagnostik.
static const TFensterSzene WissenSzene("wissen", SaveWissenShots);
