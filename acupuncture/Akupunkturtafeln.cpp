/*
 * Shows, in a dockable window, the acupuncture charts that match a request. A request arriving
 * through DoShowObject is read into FTafeln by OpenList. DataSetAfterOpen then selects the first
 * chart, and ShowChart loads its layers and points into FAkupunkturtafel and FPunkte. DrawChart
 * mixes the layers by the slider weights into FChart and draws the dots, lines and rings. Handing
 * the picture to the scroll image triggers its OnResize, where scimgAkupunkturtafelResize creates
 * the labels. FRecNo is 1-based and 0 without a chart; the navigator, the record count and the
 * print and PNG buttons follow FRecNo and FChart.
 */
#include "acupuncture/Akupunkturtafeln.h"

#include "acupuncture/AkupunkturtafelnBild.h"
#include "acupuncture/BmpFormat.h"
#include "acupuncture/ScrollImage.h"
#include "acupuncture/TafelLabels.h"
#include "core/ADODaten.h"
#include "core/KeloPaths.h"
#include "core/MessageDialog.h"
#include "core/StdRegistry.h"
#include "framework/KeloZeilenfluss.h"
#include "framework/Bilder.h"
#include "framework/KeloDruckauftraege.h"
#include "framework/KeloTCMControls.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Sliders run from 0 (top, weight 255) to 15 (bottom, weight 0); see LayerWeight.
constexpr int SliderMax = 15;
// The settings key under which each slider's position is kept, one value per layer name.
const QString ParameterKey = QStringLiteral("Parameter");

// The value name of a slider: its name without the first three letters.
QString SliderValueName(int Schicht) { return Schichtname(Schicht); }

// A fresh window, or one without stored positions, shows the skin at full weight and the other
// three layers at weight 0.
int DefaultPosition(int Schicht) { return Schicht == TfmAkupunkturtafeln::scHaut ? 0 : SliderMax; }

// A file name from the caption's context: characters no file system takes
// become a hyphen.
QString DateinamenTeil(const QString &Text)
{
    // simplified() trims the text and collapses inner whitespace first; then each reserved
    // character or control character is replaced, so "Kopf: Schmerz" becomes "Kopf- Schmerz".
    QString Result = Text.simplified();
    for (QChar &C : Result)
        if (QStringLiteral("/\\:*?\"<>|").contains(C) || C.unicode() < 32)
            C = QLatin1Char('-');
    return Result;
}

QToolButton *NavButton(QWidget *Parent, const QString &Name, QStyle::StandardPixmap Icon, const QString &Hint)
{
    // The button is a child of Parent, which owns it; the caller only adds it to a layout and
    // connects it.
    auto *Button = new QToolButton(Parent);
    Button->setObjectName(Name);
    Button->setIcon(Parent->style()->standardIcon(Icon));
    Button->setToolTip(Hint);
    Button->setAutoRaise(true);
    return Button;
}

} // namespace

// Without a connected data module, FDaten stays null and the note is kept in FDatenFehler. Build
// still runs, so the window opens and shows that note instead of a chart.
TfmAkupunkturtafeln::TfmAkupunkturtafeln(QWidget *Owner) : TDockForm(Owner, QStringLiteral("Akupunkturtafeln"))
{
    TADODatenModule *Daten = ADODatenModule();
    if (Daten && Daten->Connected())
        FDaten = std::make_unique<TAkupunkturtafelnDaten>(Daten->ADOCKeloDaten(), Daten->ADOCKeloBilder(),
                                                          &Daten->ADOCKeloLng());
    else
        FDatenFehler = QStringLiteral("Ohne Verbindung zur Datenbank können keine Akupunkturtafeln gezeigt werden.");
    Build(Daten ? Daten->SettingsFile() : KeloPaths::settingsFile());
}

// Uses the given connections directly and does not depend on the program's data module.
TfmAkupunkturtafeln::TfmAkupunkturtafeln(QWidget *Owner, TADOConnection &Praxis, TADOConnection &Bilder,
                                         TADOConnection *Sprache, const QString &SettingsFile)
    : TDockForm(Owner, QStringLiteral("Akupunkturtafeln")),
      FDaten(std::make_unique<TAkupunkturtafelnDaten>(Praxis, Bilder, Sprache))
{
    Build(SettingsFile);
}

TfmAkupunkturtafeln::~TfmAkupunkturtafeln()
{
    // Removes the labels TTafelLabels placed on the scroll image before the window's members are
    // destroyed.
    if (FTafelLabels)
        FTafelLabels->DeleteLabels();
}

void TfmAkupunkturtafeln::Register()
{
    // The catalog registry creates a new window through this factory each time one is requested.
    RegisterCatalogWindow(MK_AKUPUNKTURTAFELDATA,
                          [](QWidget *Owner) -> QWidget * { return new TfmAkupunkturtafeln(Owner); });
}

void TfmAkupunkturtafeln::Build(const QString &SettingsFile)
{
    // FSettingsFile must be set before the sliders are built, because their stored positions are
    // read from it below.
    FSettingsFile = SettingsFile;
    // Created here so that both constructors share it; ShowChart and DrawChart rely on it being
    // non-null.
    FAkupunkturtafel = std::make_unique<TAkupunkturtafel>();
    setObjectName(QStringLiteral("fmAkupunkturtafeln"));
    setProperty("HelpContext", HelpContext);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(460, 600);

    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(2, 2, 2, 2);
    Layout->setSpacing(2);

    // The tool bar: navigator, chart number, point under the pointer, commands.
    FToolBar = new QWidget(this);
    FToolBar->setObjectName(QStringLiteral("hcbTafel"));
    // The commands stand below the navigator and the point's name where the
    // window is too narrow for one row (docked beside the tutorial's tree at
    // the large display size), instead of widening the window.
    auto *Zeile = new TZeilenfluss(FToolBar);
    Zeile->setSpacing(2);
    auto *Links = new QWidget(FToolBar);
    auto *Bar = new QHBoxLayout(Links);
    Bar->setContentsMargins(0, 0, 0, 0);
    Bar->setSpacing(2);
    auto *Rechts = new QWidget(FToolBar);
    auto *Befehle = new QHBoxLayout(Rechts);
    Befehle->setContentsMargins(0, 0, 0, 0);
    Befehle->setSpacing(2);
    Befehle->addStretch(1);
    FNavPanel = new QWidget(FToolBar);
    FNavPanel->setObjectName(QStringLiteral("pnlNavigator"));
    auto *Nav = new QHBoxLayout(FNavPanel);
    Nav->setContentsMargins(0, 0, 0, 0);
    Nav->setSpacing(0);
    FNav[nbFirst] = NavButton(FNavPanel, QStringLiteral("dbnNavFirst"), QStyle::SP_MediaSkipBackward,
                              QStringLiteral("Erste Seite"));
    FNav[nbPrior] = NavButton(FNavPanel, QStringLiteral("dbnNavPrior"), QStyle::SP_MediaSeekBackward,
                              QStringLiteral("Vorherige Seite"));
    FNav[nbNext] = NavButton(FNavPanel, QStringLiteral("dbnNavNext"), QStyle::SP_MediaSeekForward,
                             QStringLiteral("Nächste Seite"));
    FNav[nbLast] = NavButton(FNavPanel, QStringLiteral("dbnNavLast"), QStyle::SP_MediaSkipForward,
                             QStringLiteral("Letzte Seite"));
    // Each button passes its own enum value, so one handler serves all four.
    for (int Button = nbFirst; Button <= nbLast; ++Button) {
        Nav->addWidget(FNav[std::size_t(Button)]);
        connect(FNav[std::size_t(Button)], &QToolButton::clicked, this,
                [this, Button] { dbnNavDBClick(TNavigateBtn(Button)); });
    }
    FKeyPanel = new QWidget(FToolBar);
    FKeyPanel->setObjectName(QStringLiteral("pnlDBInfKey"));
    auto *Key = new QHBoxLayout(FKeyPanel);
    Key->setContentsMargins(0, 0, 0, 0);
    FRecordCount = new QLabel(FKeyPanel);
    FRecordCount->setObjectName(QStringLiteral("laRecordCount"));
    FRecordCount->setAlignment(Qt::AlignCenter);
    Key->addWidget(FRecordCount);
    FInfoPanel = new QWidget(FToolBar);
    FInfoPanel->setObjectName(QStringLiteral("pnlDBInf"));
    auto *Info = new QHBoxLayout(FInfoPanel);
    Info->setContentsMargins(4, 0, 0, 0);
    FHint = new QLabel(FInfoPanel);
    FHint->setObjectName(QStringLiteral("laHint"));
    QFont HintFont = FHint->font();
    HintFont.setBold(true);
    FHint->setFont(HintFont);
    Info->addWidget(FHint);
    FDrucken = new QToolButton(FToolBar);
    FDrucken->setObjectName(QStringLiteral("tbtnDrucken"));
    FDrucken->setText(QStringLiteral("Drucken"));
    FDrucken->setToolTip(QStringLiteral("Druckt die Akupunkturtafel"));
    FDrucken->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    FDrucken->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(FDrucken, &QToolButton::clicked, this, &TfmAkupunkturtafeln::tbtnDruckenClick);
    FPng = new QToolButton(FToolBar);
    FPng->setObjectName(QStringLiteral("tbtnPng"));
    FPng->setText(QStringLiteral("Als PNG speichern …"));
    FPng->setToolTip(QStringLiteral("Speichert die Akupunkturtafel mit ihren Punkten als Bild, etwa für ein Merkblatt"));
    FPng->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(FPng, &QToolButton::clicked, this, &TfmAkupunkturtafeln::tbtnPngClick);
    Bar->addWidget(FNavPanel);
    Bar->addWidget(FKeyPanel);
    Bar->addWidget(FInfoPanel, 1);
    Befehle->addWidget(FDrucken);
    Befehle->addWidget(FPng);
    Zeile->addWidget(Links);
    Zeile->addWidget(Rechts);
    Layout->addWidget(FToolBar);

    FMeldung = new QLabel(this);
    FMeldung->setObjectName(QStringLiteral("laMeldung"));
    FMeldung->setWordWrap(true);
    FMeldung->setMargin(4);
    FMeldung->setStyleSheet(QStringLiteral("QLabel { background: #fff4c4; color: #5a4000; border: 1px solid #e0c060; }"));
    FMeldung->hide();
    Layout->addWidget(FMeldung);

    auto *Mitte = new QHBoxLayout;
    Mitte->setSpacing(2);
    auto *Schichten = new QWidget(this);
    Schichten->setObjectName(QStringLiteral("pnlLayer"));
    auto *SchichtLayout = new QVBoxLayout(Schichten);
    SchichtLayout->setContentsMargins(0, 0, 0, 0);
    SchichtLayout->setSpacing(2);
    TStdRegistry Registry(FSettingsFile);
    // Opened without creating the key, so a missing key means the defaults apply and nothing is
    // written.
    const bool Gespeichert = Registry.OpenKey(ParameterKey, false);
    for (int Schicht = scHaut; Schicht <= scOrgane; ++Schicht) {
        auto *Slider = new QScrollBar(Qt::Vertical, Schichten);
        Slider->setObjectName(QStringLiteral("scb") + Schichtname(Schicht));
        Slider->setRange(0, SliderMax);
        Slider->setSingleStep(2);
        Slider->setPageStep(4);
        Slider->setToolTip(Schichtname(Schicht));
        const int Position = Gespeichert ? Registry.ReadIntegerDef(SliderValueName(Schicht), DefaultPosition(Schicht))
                                         : DefaultPosition(Schicht);
        // setValue runs before the connections below, so setting the start position neither
        // redraws nor writes the setting back. A stored 20 is clamped to 15.
        Slider->setValue(std::clamp(Position, 0, SliderMax));
        // The layer's initial over its slider, so the four can be told apart
        // without waiting for the tip.
        auto *Kennung = new QLabel(Schichtname(Schicht).left(1), Schichten);
        Kennung->setObjectName(QStringLiteral("la") + Schichtname(Schicht));
        Kennung->setAlignment(Qt::AlignCenter);
        Kennung->setToolTip(Schichtname(Schicht));
        SchichtLayout->addWidget(Kennung);
        SchichtLayout->addWidget(Slider, 1);
        FSlider[std::size_t(Schicht)] = Slider;
        // Every position change redraws; whether it is also stored depends on whether a drag is in
        // progress (see scbLayerChange).
        connect(Slider, &QScrollBar::valueChanged, this, [this, Schicht] { scbLayerChange(Schicht); });
        // A drag stores its end position once, not every position passed.
        connect(Slider, &QScrollBar::sliderReleased, this, [this, Schicht] { StoreLayer(Schicht); });
    }
    Mitte->addWidget(Schichten);
    FScrollImage = new TScrollImage(this);
    FScrollImage->setObjectName(QStringLiteral("scimgAkupunkturtafel"));
    Mitte->addWidget(FScrollImage, 1);
    Layout->addLayout(Mitte, 1);

    FInformationenMenu = new QMenu(this);
    FInformationenMenu->setObjectName(QStringLiteral("popmnuInformationen"));
    FInformationen = FInformationenMenu->addAction(QStringLiteral("Punkt&informationen"));
    FInformationen->setObjectName(QStringLiteral("itmInformationen"));
    connect(FInformationen, &QAction::triggered, this, &TfmAkupunkturtafeln::itmInformationenClick);
    connect(FInformationenMenu, &QMenu::aboutToShow, this, [this] {
        // The item is only enabled when the label under the pointer has a point ID above 0 and a
        // point information window is registered.
        FInformationen->setEnabled(FTafelLabels->CurrentID() > 0 && CatalogWindowRegistered(CW_PUNKTINFORMATIONEN));
    });
    // Made after the scroll image and the menu, which it receives; the aboutToShow handler above
    // dereferences it.
    FTafelLabels = std::make_unique<TTafelLabels>(FScrollImage, FInformationenMenu, 8, true);
    connect(FScrollImage, &TScrollImage::OnResize, this, &TfmAkupunkturtafeln::scimgAkupunkturtafelResize);
    connect(FTafelLabels.get(), &TTafelLabels::OnMouseMove, this,
            [this](TTafelLabel *Sender, QMouseEvent *) { FHint->setText(Sender->text()); });

    // These steps need the controls built above: ApplyMagnification sizes the panels and buttons,
    // and UpdateRecordCount and UpdateActions set their enabled states for an empty list.
    ApplyMagnification();
    FinishCreation();
    ShowCaption();
    UpdateRecordCount();
    UpdateActions();
    if (!FDatenFehler.isEmpty())
        SetMeldung(FDatenFehler);
}

void TfmAkupunkturtafeln::ApplyMagnification()
{
    TBilderModule *Bilder = BilderModule();
    // Without the images module, a magnification of 1.0 and a button width of 23 are used.
    const double Magnification = Bilder ? Bilder->Magnification() : 1.0;
    const int ButtonWidth = Bilder ? Bilder->ButtonWidth() : 23;
    // The small epsilon keeps floating-point noise from rounding up: with magnification 1.0, 39
    // stays 39 instead of becoming 40 when the product lands a hair above 39.
    FKeyPanel->setFixedWidth(int(std::ceil(39 * Magnification - 1e-9)));
    FNavPanel->setFixedWidth(4 * ButtonWidth);
    for (QToolButton *Button : FNav)
        Button->setFixedWidth(ButtonWidth);
}

void TfmAkupunkturtafeln::ShowCaption()
{
    // Without a context, the title is just the base caption; otherwise it is "base: context".
    setWindowTitle(FContext.isEmpty() ? BaseCaption() : BaseCaption() + QStringLiteral(": ") + FContext);
}

void TfmAkupunkturtafeln::DoFloated() { ShowCaption(); }

void TfmAkupunkturtafeln::DoNotify(TMessage &Message)
{
    // Only a display change broadcast without a message key resizes the panels; other
    // notifications are ignored.
    if (MessageKey(Message.WParam) == MK_NONE && Message.LParam == NC_DISPLAYCHANGED)
        ApplyMagnification();
}

void TfmAkupunkturtafeln::DoShowObject(TMessage &Message)
{
    if (MessageKey(Message.WParam) != MK_AKUPUNKTURTAFELDATA)
        return;
    // A message for this key without a record is left unanswered, with Result unchanged.
    const auto *Data = ParamRecord<TAkupunkturtafelData>(Message.LParam);
    if (!Data)
        return;
    FAnfrage = *Data;
    FContext = Data->Context;
    FPatient = Data->Patient;
    // The highlighted point IDs are kept as a set for quick lookup while drawing and labelling.
    FHervorgehoben = QSet<int>(Data->Hervorgehoben.begin(), Data->Hervorgehoben.end());
    FHint->clear();
    ShowCaption();
    // A new request always reads the chart list with the full request.
    OpenList(true);
    // A result of 1 is set only once the request has been taken over.
    Message.Result = 1;
}

void TfmAkupunkturtafeln::OpenList(bool NeueAnfrage)
{
    // From now on RefreshData may re-read the list.
    FListeOffen = true;
    FTafeln.clear();
    FDatenFehler.clear();
    if (FDaten) {
        try {
            // A new request passes the whole request; a refresh passes only its chart type and ID.
            // Any exception leaves the list empty and becomes the window's note.
            FTafeln = NeueAnfrage ? FDaten->Tafelliste(FAnfrage) : FDaten->Tafelliste(FAnfrage.Tafel, FAnfrage.ID);
        } catch (const std::exception &E) {
            FDatenFehler = QStringLiteral("Die Akupunkturtafeln konnten nicht gelesen werden: %1")
                               .arg(QString::fromUtf8(E.what()));
        }
    } else {
        // Reached after the parameterless constructor found no database; the note is set again
        // because FDatenFehler was cleared above.
        FDatenFehler = QStringLiteral("Ohne Verbindung zur Datenbank können keine Akupunkturtafeln gezeigt werden.");
    }
    DataSetAfterOpen();
}

void TfmAkupunkturtafeln::DataSetAfterOpen()
{
    // An empty list gives record 0, which ShowChart treats as "no chart".
    FRecNo = FTafeln.isEmpty() ? 0 : 1;
    UpdateRecordCount();
    ShowChart(true);
}

QString TfmAkupunkturtafeln::KeineTafel() const
{
    // Quoted context, e.g. " „ST 36“", or empty; the messages fall back to a generic phrase when
    // it is empty.
    const QString Thema = FContext.isEmpty() ? QString() : QStringLiteral(" „%1“").arg(FContext);
    switch (FAnfrage.Tafel) {
    case TAkupunkturtafelTyp::atTCMPunkte:
        return QStringLiteral("Keine Akupunkturtafel zeigt einen Punkt von%1.")
            .arg(Thema.isEmpty() ? QStringLiteral(" diesem Begriff") : Thema);
    case TAkupunkturtafelTyp::atPunktkombinationPunkte:
        return QStringLiteral("Keine Akupunkturtafel zeigt einen Punkt der Punktkombination von%1.")
            .arg(Thema.isEmpty() ? QStringLiteral(" diesem Begriff") : Thema);
    case TAkupunkturtafelTyp::atAkupunkturpunkt:
    case TAkupunkturtafelTyp::atAkupunkturpunktPunkte:
        return Thema.isEmpty() ? QStringLiteral("Für diesen Punkt gibt es keine Akupunkturtafel.")
                               : QStringLiteral("Für den Punkt%1 gibt es keine Akupunkturtafel.").arg(Thema);
    case TAkupunkturtafelTyp::atAuswahlPunkte:
        break;
    }
    // Only a free selection reaches this point; a failing selection read counts as a non-empty
    // selection and gives the second message.
    bool LeereAuswahl = false;
    try {
        LeereAuswahl = FDaten && FDaten->Selection().isEmpty();
    } catch (const std::exception &) {
    }
    return LeereAuswahl ? QStringLiteral("Es sind keine Punkte ausgewählt.")
                        : QStringLiteral("Keine Akupunkturtafel zeigt einen der ausgewählten Punkte.");
}

void TfmAkupunkturtafeln::ShowChart(bool Reload)
{
    // Labels are removed before the picture changes; the new picture's resize creates them again.
    if (Reload)
        FTafelLabels->DeleteLabels();
    // With no valid record, every layer and the picture are cleared, so nothing of a previous
    // chart remains visible or mixable.
    if (FRecNo < 1 || FRecNo > FTafeln.size()) {
        FPunkte.clear();
        FChart = QImage();
        FLadung = TSchichtladung();
        for (int Layer = 0; Layer < TAkupunkturtafel::LayerCount; ++Layer)
            FAkupunkturtafel->SetLayer(Layer, QImage());
        FScrollImage->SetBackgroundColor(palette().color(QPalette::Button));
        FScrollImage->SetPicture(QImage());
        // A read error takes priority; otherwise, with a database, the reason there is no chart is
        // shown; without one, the note is hidden.
        SetMeldung(!FDatenFehler.isEmpty() ? FDatenFehler : FDaten ? KeineTafel() : QString());
        UpdateActions();
        return;
    }
    const TTafel &Tafel = FTafeln.at(FRecNo - 1);
    TSchichtbilder Bilder;
    QString Fehler;
    // Points and layer pictures are read together; if either throws, loading goes on with whatever
    // was read and the error replaces the loading note.
    try {
        FPunkte = FDaten->Punkte(FAnfrage.Tafel, Tafel, FAnfrage.Hervorgehoben);
        Bilder = FDaten->Schichtbilder(Tafel.BildID);
    } catch (const std::exception &E) {
        Fehler = QStringLiteral("Die Tafel konnte nicht vollständig gelesen werden: %1").arg(QString::fromUtf8(E.what()));
    }
    // FLadung records how the layers were loaded; its Hinweis() becomes the note unless a read
    // error occurred.
    FLadung = LadeSchichten(*FAkupunkturtafel, Bilder, FPunkte);
    SetMeldung(Fehler.isEmpty() ? FLadung.Hinweis() : Fehler);
    DrawChart();
    // A new picture re-applies the zoom mode, whose OnResize makes the labels.
    FScrollImage->SetPicture(FChart);
    UpdateActions();
}

int TfmAkupunkturtafeln::LayerWeight(int Schicht) const
{
    const QScrollBar *Slider = FSlider.at(std::size_t(Schicht));
    // The value is inverted and scaled to 0 to 255 and rounded: position 5 of 0 to 15 gives 10 /
    // 15 × 255 = 170.
    return int(std::lround(double(Slider->maximum() - Slider->value()) / (Slider->maximum() - Slider->minimum()) * 255));
}

void TfmAkupunkturtafeln::DrawChart()
{
    // FStream is reused between calls, so repeated slider moves keep its allocation.
    FAkupunkturtafel->LayerToStream(FStream, quint8(LayerWeight(scHaut)), quint8(LayerWeight(scMuskeln)),
                                    quint8(LayerWeight(scKnochen)), quint8(LayerWeight(scOrgane)));
    FChart = BmpFormat::Load(FStream);
    // When nothing was mixed, for example without a skin layer, the stream gives no picture and
    // nothing is drawn.
    if (FChart.isNull())
        return;
    // The area around the picture takes a colour taken from the picture, so the chart blends into
    // its surroundings.
    FScrollImage->SetBackgroundColor(PictureBackgroundColor(FChart));
    TAkupunkturtafel::RenderLines(&FChart, FPunkte);
    // The rings are drawn after the lines and dots, so they lie on top of them.
    AkupunkturtafelnBild::RenderHervorhebung(&FChart, FPunkte, FHervorgehoben);
}

void TfmAkupunkturtafeln::scbLayerChange(int Schicht)
{
    // While a drag is held, nothing is stored; sliderReleased or closeEvent stores the final
    // position.
    if (!FSlider[std::size_t(Schicht)]->isSliderDown())
        StoreLayer(Schicht);
    if (FRecNo < 1)
        return;
    // Zoom and labels stay; only the picture under them changes.
    DrawChart();
    // Unlike ShowChart, only the inner image's picture is replaced, so no resize fires and the
    // labels are not rebuilt.
    FScrollImage->Image()->SetPicture(FChart);
}

void TfmAkupunkturtafeln::StoreLayer(int Schicht)
{
    // Opens the key with creation allowed, so the first store makes the key.
    try {
        TStdRegistry Registry(FSettingsFile);
        if (Registry.OpenKey(ParameterKey, true))
            Registry.WriteInteger(SliderValueName(Schicht), FSlider[std::size_t(Schicht)]->value());
    } catch (const ESettingsWriteError &Error) {
        // The mix still applies now; only the next window will not know it.
        if (!FSettingsWarned)
            MessageDialog(QStringLiteral("Die Einstellung der Schichten konnte nicht gespeichert werden.\n")
                              + Error.message(),
                          mtWarning, mbOK, 0);
        // Set after the first failure, so later failures in this window stay silent.
        FSettingsWarned = true;
    }
}

void TfmAkupunkturtafeln::scimgAkupunkturtafelResize()
{
    // Old labels are always removed; new ones are made only when there is a chart.
    FTafelLabels->DeleteLabels();
    if (FChart.isNull())
        return;
    FTafelLabels->CreateLabels(FPunkte);
    if (FHervorgehoben.isEmpty())
        return;
    // Labels of highlighted points get the highlight colour and a property marking them, so they
    // stand out like the rings on the picture.
    for (TTafelLabel *Label : FScrollImage->Canvas()->findChildren<TTafelLabel *>())
        if (FHervorgehoben.contains(Label->PunktID())) {
            QPalette Palette = Label->palette();
            Palette.setColor(QPalette::WindowText, AkupunkturtafelnBild::HervorhebungsFarbe());
            Label->setPalette(Palette);
            Label->setProperty("Hervorgehoben", true);
        }
}

void TfmAkupunkturtafeln::dbnNavDBClick(TNavigateBtn Button)
{
    // Moves within 1 to Count. With 5 charts at record 5, Next leaves 5 and nothing happens; with
    // no charts, First gives 0 and also returns early.
    const int Count = int(FTafeln.size());
    int RecNo = FRecNo;
    switch (Button) {
    case nbFirst:
        RecNo = Count > 0 ? 1 : 0;
        break;
    case nbPrior:
        if (RecNo > 1)
            --RecNo;
        break;
    case nbNext:
        if (RecNo < Count)
            ++RecNo;
        break;
    case nbLast:
        RecNo = Count;
        break;
    }
    if (RecNo == FRecNo)
        return;
    FRecNo = RecNo;
    UpdateRecordCount();
    ShowChart(true);
}

void TfmAkupunkturtafeln::UpdateRecordCount()
{
    // For example "2/5", or "0/0" without charts, where all four buttons end up disabled.
    FRecordCount->setText(QStringLiteral("%1/%2").arg(FRecNo).arg(FTafeln.size()));
    FNav[nbFirst]->setEnabled(FRecNo > 1);
    FNav[nbPrior]->setEnabled(FRecNo > 1);
    FNav[nbNext]->setEnabled(FRecNo < FTafeln.size());
    FNav[nbLast]->setEnabled(FRecNo < FTafeln.size());
}

void TfmAkupunkturtafeln::UpdateActions()
{
    // Printing also needs a registered print job for charts; saving as PNG needs only the picture.
    FDrucken->setEnabled(!FChart.isNull() && bool(Druckauftraege().Akupunkturtafel));
    FPng->setEnabled(!FChart.isNull());
}

void TfmAkupunkturtafeln::SetMeldung(const QString &Text)
{
    FMeldung->setText(Text);
    FMeldung->setVisible(!Text.isEmpty());
}

QImage TfmAkupunkturtafeln::Druckbild() const
{
    // The labels are written into a copy of the chart, so the shown FChart keeps only dots, lines
    // and rings.
    return AkupunkturtafelnBild::MitBeschriftung(FChart, FPunkte, FHervorgehoben);
}

void TfmAkupunkturtafeln::tbtnDruckenClick()
{
    const auto &Drucken = Druckauftraege().Akupunkturtafel;
    if (!Drucken || FChart.isNull()) {
        UpdateActions();
        return;
    }
    // The button stays disabled while the print job runs; TWieder's destructor re-enables it on
    // return, and also when Drucken throws.
    FDrucken->setEnabled(false);
    struct TWieder
    {
        TfmAkupunkturtafeln *Form;
        ~TWieder() { Form->UpdateActions(); }
    } Wieder{this};
    Drucken(Druckbild(), FPatient);
}

bool TfmAkupunkturtafeln::SpeichereAlsPng(const QString &FileName, QString *Fehler) const
{
    return AkupunkturtafelnBild::SpeichereAlsPng(Druckbild(), FileName, Fehler);
}

void TfmAkupunkturtafeln::tbtnPngClick()
{
    if (FChart.isNull())
        return;
    // With context "Magen 36", 3 charts and record 2, the proposal is "Akupunkturtafel Magen 36
    // 2.png" in the documents folder; the number is left out when there is only one chart.
    QString Name = QStringLiteral("Akupunkturtafel");
    if (!FContext.isEmpty())
        Name += QLatin1Char(' ') + DateinamenTeil(FContext);
    if (FTafeln.size() > 1)
        Name += QStringLiteral(" %1").arg(FRecNo);
    const QString Ordner = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString Vorschlag = QDir(Ordner).filePath(Name + QStringLiteral(".png"));
    QString Datei = OnPngDateiname
                        ? OnPngDateiname(this, Vorschlag)
                        : QFileDialog::getSaveFileName(this, QStringLiteral("Als PNG speichern"), Vorschlag,
                                                       QStringLiteral("PNG-Bilder (*.png)"));
    if (Datei.isEmpty())
        return;
    // The extension is added when missing, case-insensitively, so "Tafel" becomes "Tafel.png" but
    // "Tafel.PNG" stays as it is.
    if (!Datei.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        Datei += QStringLiteral(".png");
    QString Fehler;
    if (!SpeichereAlsPng(Datei, &Fehler))
        MessageDialog(Fehler, mtError, mbOK, 0);
}

void TfmAkupunkturtafeln::itmInformationenClick()
{
    TInformationenData Data;
    // The ID comes from the label the menu was opened on; the hint text, that label's text,
    // becomes the context.
    Data.ID = FTafelLabels->CurrentID();
    Data.Context = FHint->text();
    if (Data.ID <= 0)
        return;
    OpenCatalogWindow(this, CW_PUNKTINFORMATIONEN, MK_INFORMATIONENDATA, RecordParam(&Data));
}

void TfmAkupunkturtafeln::AddToSelection(int PunktID)
{
    // Without a database, the selection is left as it is.
    if (FDaten)
        FDaten->AddToSelection(PunktID);
}

void TfmAkupunkturtafeln::DeleteSelection()
{
    if (FDaten)
        FDaten->DeleteSelection();
}

void TfmAkupunkturtafeln::RefreshData()
{
    // Before the first request there is no list to read again.
    if (FListeOffen)
        OpenList(false);
}

void TfmAkupunkturtafeln::closeEvent(QCloseEvent *Event)
{
    // A drag still held stores where it is now.
    for (int Schicht = scHaut; Schicht <= scOrgane; ++Schicht)
        if (FSlider[std::size_t(Schicht)]->isSliderDown())
            StoreLayer(Schicht);
    TDockForm::closeEvent(Event);
}
