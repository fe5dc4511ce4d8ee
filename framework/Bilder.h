#pragma once

#include "framework/DisplaySizeTargets.h"
#include "framework/PngImageList.h"

#include <QObject>
#include <QPixmap>
#include <QString>
#include <array>
#include <optional>

class IPatientImageFacts;
class QWidget;
class TField;
class TStdRegistry;

// The display size: icons of 16, 24 or 32 pixels. Stored as "Komponenten"
// 1 to 3 in "Voreinstellungen\Tipps und Darstellung".
enum TDimension { dn16x16, dn24x24, dn32x32 };

// The icon families. Each holds the same pictures at every size, so an image
// index means the same thing at every display size; the indexes are listed
// with their meanings in framework/icons/icons.txt.
enum class TImageFamily { Application, Action, View, ViewState, Patient, Option, Theory, Help, Misc };

// Image indexes of the Patient family that the icon rule and the windows use.
namespace PatientImage {
enum : int {
    Buchstabe = 0, BuchstabeGewaehlt = 1,
    PatientUnbekannt = 2, PatientMaennlich = 3, PatientWeiblich = 4,
    Termin = 5, TerminMitEintrag = 6,
    RechnungOffen = 7, RechnungBezahlt = 8,
    Befragung = 9, Behandlung = 10, BefragungBeschrieben = 11, BehandlungBeschrieben = 12,
    PatientMaennlichAbgerechnet = 13, TerminAbgerechnet = 14, AbrechnungsartTermin = 15,
    BefragungAbgerechnet = 16, BehandlungAbgerechnet = 17,
    PatientUnbekanntAbgerechnet = 18, PatientWeiblichAbgerechnet = 19,
};
}

// Kinds of object for the icon rule (IDTyp).
namespace IDTyp {
enum : int { Befragung = 1, Behandlung = 2, Einzeltermin = 3, Patient = 4 };
}

// The image module: every icon of the program in three sizes and the current
// display size, with the button sizes, magnification and fonts derived from
// it. Created once at start after the options module; windows reach it through
// BilderModule().
//
//   TBilderModule bilder(&facts);            // reads the stored display size
//   tree->SetImageList(&bilder.PatientImages());   // pictures of the current size
//   bilder.SetComponents(this, 8);            // sizes and fonts of a window
//
// The pictures are compiled into the program; no icon theme is needed at run time.
class TBilderModule : public QObject
{
    Q_OBJECT
public:
    // Reads the display size from the program's settings file.
    explicit TBilderModule(const IPatientImageFacts *facts, QObject *parent = nullptr);
    // Reads the display size from `settings`.
    TBilderModule(const IPatientImageFacts *facts, TStdRegistry &settings, QObject *parent = nullptr);
    ~TBilderModule() override;

    // The module of the running program (the one created last), or null.
    static TBilderModule *Instance();

    TDimension Dimension() const { return FDimension; }
    void SetDimension(TDimension dimension) { FDimension = dimension; }

    int ButtonWidth() const;   // 23 / 31 / 39
    int ButtonHeight() const;  // 22 / 30 / 38
    double Magnification() const { return ButtonWidth() / 23.0; }
    int FontSize() const { return 2 * static_cast<int>(FDimension); }
    // A design size scaled by the magnification and rounded up, computed
    // exactly (⌈23 m⌉ is 31, never 32 by a rounding error).
    int Scaled(int designSize) const;

    const TPngImageList &ApplicationImages() const { return Images(TImageFamily::Application, FDimension); }
    const TPngImageList &ActionImages() const { return Images(TImageFamily::Action, FDimension); }
    const TPngImageList &ViewImages() const { return Images(TImageFamily::View, FDimension); }
    // The state images are always used at 16 pixels.
    const TPngImageList &ViewStateImages() const { return Images(TImageFamily::ViewState, dn16x16); }
    const TPngImageList &PatientImages() const { return Images(TImageFamily::Patient, FDimension); }
    const TPngImageList &OptionImages() const { return Images(TImageFamily::Option, FDimension); }
    const TPngImageList &TheoryImages() const { return Images(TImageFamily::Theory, FDimension); }
    const TPngImageList &HelpImages() const { return Images(TImageFamily::Help, FDimension); }
    const TPngImageList &MiscImages() const { return Images(TImageFamily::Misc, FDimension); }
    const TPngImageList &Images(TImageFamily family, TDimension dimension) const;
    // The picture of an index in all three sizes: a button given it shows
    // the one of the style's icon size, so it follows a change of the
    // display size while its window is open; the list of one size holds a
    // single picture, which Qt never draws larger.
    QIcon IconAtEverySize(TImageFamily family, int index) const;

    // The list of the current size of the family named in a design list name:
    // the first of "View", "Theory", "Patient", "Option", "Misc", "Help",
    // "Application", "Action" found in `name` decides, so "pnglViewState16x16"
    // gives the View family. Null when none occurs.
    const TPngImageList *ImageListFor(const QString &name) const;

    // Applies the current display size to a window and every control it owns:
    // window and panel sizes, images, button sizes and fonts of
    // ⌈defaultFontSize × m⌉ points. Every window passes 8.
    void SetComponents(QWidget *winControl, int defaultFontSize) const;

    // The icon of a patient, appointment, questionnaire or treatment in the
    // Patient family; billed objects get their billed icon.
    int PatientImageIndex(int index, int id, int idTyp) const;
    // The icon of a patient of the recorded sex (Patienten.Geschlecht, empty
    // for Null) before the billed rule: what PatientImageIndex(-1, …) reads.
    static int PatientBaseImage(std::optional<int> Geschlecht);

    // The glyphs of a navigator button at the current size: normal and
    // disabled side by side.
    QPixmap NavigatorGlyphs(TNavigateBtn button) const;
    // The resource name of those glyphs ("dbn_first", "dbn_first_dim1" …).
    static QString NavigatorGlyphName(TNavigateBtn button, TDimension dimension);

    static QString FamilyName(TImageFamily family);
    static int FamilyCount(TImageFamily family);

private:
    void loadImages();
    void readDisplaySize(TStdRegistry &settings);

    const IPatientImageFacts *FFacts;
    TDimension FDimension = dn16x16;
    static constexpr int kFamilies = 9;
    std::array<std::array<TPngImageList, 3>, kFamilies> FImages;
};

// The image module of the running program.
inline TBilderModule *BilderModule() { return TBilderModule::Instance(); }

// Small-integer fields with Null (such as `Geschlecht`) as an index: −1 for Null.
int FieldToIndex(const TField &field);
// Stores an index back: Null for a negative value.
void IndexToField(int value, TField &field);
