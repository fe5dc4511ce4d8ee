#pragma once

#include "acupuncture/Akupunkturtafel.h"
#include "acupuncture/AkupunkturtafelnDaten.h"
#include "framework/KeloForms.h"

#include <QImage>
#include <QSet>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QScrollBar;
class QToolButton;
class QWidget;
class TADOConnection;
class TScrollImage;
class TTafelLabels;

// "Akupunkturtafeln": the charts with the points of a TCM diagnosis, of a
// term's treatment point combination, of a single point or of a free
// selection. The user pages through the charts, mixes the four layers with
// the sliders (top = full weight), zooms, points at a label to see its code,
// opens the point information from a label's menu, prints the chart and
// saves it as PNG for a patient handout. Points of the request's
// Hervorgehoben (the needled points of a treatment) are ringed in red.
//
// Opened through the catalog window registry (Register()), which sends the
// request:
//   TAkupunkturtafelData Data{PunktID, "ST 36", TAkupunkturtafelTyp::atAkupunkturpunkt};
//   OpenCatalogWindow(Control, MK_AKUPUNKTURTAFELDATA, RecordParam(&Data));
class TfmAkupunkturtafeln : public TDockForm
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 267;
    enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast };
    enum TSchicht { scHaut = 0, scMuskeln = 1, scKnochen = 2, scOrgane = 3 };

    // On the program's data module (ADODatenModule()).
    explicit TfmAkupunkturtafeln(QWidget *Owner = nullptr);
    // On the given databases; the slider positions are kept in SettingsFile.
    TfmAkupunkturtafeln(QWidget *Owner, TADOConnection &Praxis, TADOConnection &Bilder, TADOConnection *Sprache,
                        const QString &SettingsFile);
    ~TfmAkupunkturtafeln() override;

    // Registers the window as the one the trees' "&Akupunkturtafeln" opens.
    static void Register();

    // The controls, named as in the window.
    TScrollImage *scimgAkupunkturtafel() const { return FScrollImage; }
    QScrollBar *scbLayer(int Schicht) const { return FSlider.at(std::size_t(Schicht)); }
    QLabel *laHint() const { return FHint; }
    QLabel *laRecordCount() const { return FRecordCount; }
    // The note over the chart: a chart that cannot be shown whole, or a
    // request without any chart. Hidden when there is nothing to say.
    QLabel *laMeldung() const { return FMeldung; }
    QToolButton *dbnNav(TNavigateBtn Button) const { return FNav.at(std::size_t(Button)); }
    QToolButton *tbtnDrucken() const { return FDrucken; }
    QToolButton *tbtnPng() const { return FPng; }
    QMenu *popmnuInformationen() const { return FInformationenMenu; }
    QAction *itmInformationen() const { return FInformationen; }
    TTafelLabels *TafelLabels() const { return FTafelLabels.get(); }

    QString Context() const { return FContext; }
    int RecNo() const { return FRecNo; }
    int RecordCount() const { return int(FTafeln.size()); }
    const TTafeln &Tafeln() const { return FTafeln; }
    // The points drawn on the chart shown.
    const TTafelpunkte &Punkte() const { return FPunkte; }
    const QSet<int> &Hervorgehoben() const { return FHervorgehoben; }
    // The layers as loaded for the chart shown.
    const TAkupunkturtafel &Akupunkturtafel() const { return *FAkupunkturtafel; }
    const TSchichtladung &Schichtladung() const { return FLadung; }
    // The chart as shown: mixed, with dots, lines and rings; null without one.
    const QImage &Chart() const { return FChart; }
    // The chart with its labels written in, as it is printed and saved.
    QImage Druckbild() const;

    // 17 × (15 − position): the top gives the full weight 255.
    int LayerWeight(int Schicht) const;

    void dbnNavDBClick(TNavigateBtn Button);
    void tbtnDruckenClick();
    // Asks for a file name (OnPngDateiname) and saves the chart there.
    void tbtnPngClick();
    bool SpeichereAlsPng(const QString &FileName, QString *Fehler = nullptr) const;
    void itmInformationenClick();

    void AddToSelection(int PunktID);
    void DeleteSelection();
    // Reads the chart list again (the shared selection as it is now).
    void RefreshData() override;

    // The file name for "Als PNG speichern …" from the proposal; empty to
    // cancel. A save dialog unless replaced.
    std::function<QString(QWidget *Parent, const QString &Vorschlag)> OnPngDateiname;

protected:
    void DoShowObject(TMessage &Message) override;
    void DoNotify(TMessage &Message) override;
    void DoFloated() override;
    void closeEvent(QCloseEvent *Event) override;

private:
    void Build(const QString &SettingsFile);
    void ShowCaption();
    void OpenList(bool NeueAnfrage);
    void DataSetAfterOpen();
    void ShowChart(bool Reload);
    void DrawChart();
    void scbLayerChange(int Schicht);
    void StoreLayer(int Schicht);
    void scimgAkupunkturtafelResize();
    void UpdateRecordCount();
    void UpdateActions();
    void SetMeldung(const QString &Text);
    QString KeineTafel() const;
    // The key panel and the navigator follow the magnification.
    void ApplyMagnification();

    std::unique_ptr<TAkupunkturtafelnDaten> FDaten;
    QString FSettingsFile;

    QString FContext;
    QString FPatient;  // whose points are shown, for the printed chart
    TAkupunkturtafelData FAnfrage;
    TTafeln FTafeln;
    TTafelpunkte FPunkte;
    std::unique_ptr<TAkupunkturtafel> FAkupunkturtafel;
    std::unique_ptr<TTafelLabels> FTafelLabels;
    int FRecNo = 0;
    QSet<int> FHervorgehoben;
    TSchichtladung FLadung;
    QString FDatenFehler;
    QByteArray FStream;
    QImage FChart;
    bool FSettingsWarned = false;
    // A request came and its chart list was read (RefreshData reads it again).
    bool FListeOffen = false;

    QWidget *FToolBar = nullptr;
    QWidget *FNavPanel = nullptr;
    QWidget *FKeyPanel = nullptr;
    QWidget *FInfoPanel = nullptr;
    std::array<QToolButton *, 4> FNav{};
    QLabel *FRecordCount = nullptr;
    QLabel *FHint = nullptr;
    QLabel *FMeldung = nullptr;
    QToolButton *FDrucken = nullptr;
    QToolButton *FPng = nullptr;
    std::array<QScrollBar *, 4> FSlider{};
    TScrollImage *FScrollImage = nullptr;
    QMenu *FInformationenMenu = nullptr;
    QAction *FInformationen = nullptr;
};
