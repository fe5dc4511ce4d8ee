/*
 * Sums up receivables and shows them. Forderungen folds invoice rows into counts and open cents
 * per age band, per dunning level, for undated rows and in total, and also adds up gross turnover
 * per month of one year. TUmsatzdiagramm draws those twelve monthly amounts as bars scaled to the
 * largest month. It shortens or thins out the month names when the bars get narrow.
 * TForderungsuebersicht places two tables and the chart in a scrolled grid; Aktualisieren reads
 * the rows, and Fuellen recomputes from the cached rows whenever the year or the font changes.
 * Anordnen then puts the chart beside the tables or below them, depending on the width.
 */
#include "billing/Forderungen.h"

#include "billing/Mahnstufen.h"
#include "billing/rules/Rechnungssummen.h"
#include "core/ADODaten.h"
#include "core/KeloCurrency.h"
#include "core/KeloDateTime.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// Days since the invoice date map to a band: up to 30 gives 0, 31 to 60 gives 1, 61 to 90 gives 2,
// anything more gives 3; for example, 45 days gives band 1. A negative count, for an invoice dated
// after the reference day, also lands in band 0.
int Altersband(int Tage)
{
    if (Tage <= 30)
        return 0;
    if (Tage <= 60)
        return 1;
    if (Tage <= 90)
        return 2;
    return 3;
}

// Band 3 and any higher number read as over 90 days, which matches the last case of Altersband.
QString AltersbandText(int Band)
{
    switch (Band) {
    case 0:
        return QStringLiteral("0–30 Tage");
    case 1:
        return QStringLiteral("31–60 Tage");
    case 2:
        return QStringLiteral("61–90 Tage");
    default:
        return QStringLiteral("über 90 Tage");
    }
}

// Each row is tallied twice, independently. Turnover counts every row dated in Jahr that is not
// settled by cancellation, whatever it still owes. The open amount counts only when above zero.
// Example: an invoice of 10 March with Stichtag 20 May has daysTo 71, so it lands in age band 2.
TForderungen Forderungen(const std::vector<TRechnungszeile> &Zeilen, const QDate &Stichtag, int Jahr)
{
    TForderungen F;
    F.Jahr = Jahr;
    // Adds one invoice and its open cents to a bucket.
    auto Zaehlen = [](TForderungsposten &Posten, qint64 Cent) {
        ++Posten.Anzahl;
        Posten.OffenCent += Cent;
    };
    for (const TRechnungszeile &Z : Zeilen) {
        // An invoice and its cancellation cancel out; counted in their own
        // months they would show a bar too high and one below zero.
        if (Z.Rechnungsdatum.isValid() && Z.Rechnungsdatum.year() == Jahr && !Z.Stornoerledigt())
            F.UmsatzCent[size_t(Z.Rechnungsdatum.month() - 1)] += Z.BruttoCent();
        const qint64 Offen = Z.OffenCent();
        // Rows that are fully paid or overpaid contribute turnover only, never to any receivables
        // bucket.
        if (Offen <= 0)
            continue;
        Zaehlen(F.Gesamt, Offen);
        Zaehlen(F.Mahnstufen[size_t(Mahnstufe(Z.Mahnungen))], Offen);
        // Each open row goes into exactly one of OhneDatum or an age band, so those five rows
        // always add up to Gesamt, which the table shows as its sum.
        if (!Z.Rechnungsdatum.isValid())
            Zaehlen(F.OhneDatum, Offen);
        else
            Zaehlen(F.Altersbaender[size_t(Altersband(int(Z.Rechnungsdatum.daysTo(Stichtag))))], Offen);
    }
    return F;
}

// Months are 1-based, and anything outside 1 to 12 gives an empty string. The names are decoded as
// UTF-8 because "Mär" has a non-ASCII letter.
QString Monatskuerzel(int Monat)
{
    static const char *const Namen[] = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",
                                        "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    return Monat >= 1 && Monat <= 12 ? QString::fromUtf8(Namen[Monat - 1]) : QString();
}

// --- the chart -------------------------------------------------------------------------------

TUmsatzdiagramm::TUmsatzdiagramm(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("pbUmsatz"));
    // The chart is filled with the palette's base colour rather than showing its parent's
    // background.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

// The largest month sets the width of the amount column on the left, so new values can move the
// plot area as well as the bars.
void TUmsatzdiagramm::SetUmsatz(const std::array<qint64, 12> &UmsatzCent, const QString &Geldformat)
{
    FUmsatzCent = UmsatzCent;
    FGeldformat = Geldformat;
    update();
}

// Never below 0: a year whose months are all zero or negative gives 0, and then Balken draws no
// bars.
qint64 TUmsatzdiagramm::Hoechstwert() const
{
    qint64 Hoechst = 0;
    for (qint64 Wert : FUmsatzCent)
        Hoechst = std::max(Hoechst, Wert);
    return Hoechst;
}

// Example: with a font 16 pixels high, the top margin is 22 and the bottom margin 24, so a widget
// 300 high plots 254 pixels. Both sides are kept at least 10 so that the bar arithmetic never goes
// negative.
QRectF TUmsatzdiagramm::Zeichenflaeche() const
{
    const QFontMetrics Metrik(font());
    // Room for the largest amount on the left and the month names below.
    const double Links = Metrik.horizontalAdvance(KeloCurrency::FormatNumber(FGeldformat, Cent::ToAmount(Hoechstwert()))) + 12;
    // Room for the amount above the highest bar.
    const double Oben = Metrik.height() + 6;
    const double Unten = Metrik.height() + 8;
    return QRectF(Links, Oben, std::max(10.0, width() - Links - 8), std::max(10.0, height() - Unten - Oben));
}

namespace {

// The room between two month names: a space of the font.
int Luecke(const QFontMetrics &Metrik) { return std::max(2, Metrik.horizontalAdvance(QLatin1Char(' '))); }

// The widest single first letter of the month names, used when only initials fit under the bars.
int BreitesteInitiale(const QFontMetrics &Metrik)
{
    int Breite = 0;
    for (int Monat = 1; Monat <= 12; ++Monat)
        Breite = std::max(Breite, Metrik.horizontalAdvance(Monatskuerzel(Monat).left(1)));
    return Breite;
}

} // namespace

// Full names are used only if the widest one plus a gap fits into one bar slot. Otherwise initials
// are used, every Schritt months. Example: with a slot 12 wide and initial plus gap 13, Schritt is
// 2, so January, March, and so on through November get a letter. The other months keep empty
// texts, which paintEvent skips. Each name is centred under the middle of its slot.
std::array<TMonatsbeschriftung, 12> TUmsatzdiagramm::Monatsbeschriftungen() const
{
    const QRectF Flaeche = Zeichenflaeche();
    const QFontMetrics Metrik(font());
    const double Breite = Flaeche.width() / 12.0;
    const int Abstand = Luecke(Metrik);
    int Kuerzel = 0;
    for (int Monat = 1; Monat <= 12; ++Monat)
        Kuerzel = std::max(Kuerzel, Metrik.horizontalAdvance(Monatskuerzel(Monat)));
    const bool Ganz = Kuerzel + Abstand <= Breite;
    // Every how many months a name stands: every month while the initials
    // fit, else as many bars as one initial with its gap needs.
    int Schritt = 1;
    // Schritt stops at 12, so at worst only January is labelled.
    if (!Ganz)
        while (Schritt < 12 && Schritt * Breite < BreitesteInitiale(Metrik) + Abstand)
            ++Schritt;
    std::array<TMonatsbeschriftung, 12> Namen;
    for (int Monat = 1; Monat <= 12; Monat += Schritt) {
        TMonatsbeschriftung &Name = Namen[size_t(Monat - 1)];
        Name.Text = Ganz ? Monatskuerzel(Monat) : Monatskuerzel(Monat).left(1);
        const int TextBreite = Metrik.horizontalAdvance(Name.Text);
        const double Mitte = Flaeche.left() + (Monat - 0.5) * Breite;
        Name.Rechteck = QRectF(Mitte - TextBreite / 2.0, Flaeche.bottom() + 4, TextBreite, Metrik.height());
    }
    return Namen;
}

QSize TUmsatzdiagramm::sizeHint() const
{
    const QFontMetrics Metrik(font());
    return {std::max(520, 40 * Metrik.averageCharWidth()), std::max(220, 14 * Metrik.height())};
}

// Six initials stand for every second month of twelve. The trailing 8 matches the right margin
// that Zeichenflaeche leaves. The height allows for roughly eight text lines: the margins plus a
// few bars.
QSize TUmsatzdiagramm::minimumSizeHint() const
{
    const QFontMetrics Metrik(font());
    // The amounts' column on the left (as Zeichenflaeche measures it), the
    // initials of every second month with their gaps and the right margin;
    // room for a few bars' heights.
    const double Links = Metrik.horizontalAdvance(KeloCurrency::FormatNumber(FGeldformat, Cent::ToAmount(Hoechstwert()))) + 12;
    const int Breite = int(std::ceil(Links)) + 6 * (BreitesteInitiale(Metrik) + Luecke(Metrik)) + 8;
    return {Breite, 8 * Metrik.height()};
}

// The height is the month's share of the largest month. Example: with a maximum of 500000 cents, a
// month of 250000 fills half the plot height. Each bar takes 70% of its slot, with 15% left free
// on each side. Months at or below zero, and years with no positive month, get an empty rectangle.
QRectF TUmsatzdiagramm::Balken(int Monat) const
{
    const qint64 Hoechst = Hoechstwert();
    if (Monat < 1 || Monat > 12 || Hoechst <= 0 || FUmsatzCent[size_t(Monat - 1)] <= 0)
        return QRectF();
    const QRectF Flaeche = Zeichenflaeche();
    const double Breite = Flaeche.width() / 12.0;
    const double Hoehe = Flaeche.height() * double(FUmsatzCent[size_t(Monat - 1)]) / double(Hoechst);
    return QRectF(Flaeche.left() + (Monat - 1) * Breite + Breite * 0.15, Flaeche.bottom() - Hoehe, Breite * 0.7, Hoehe);
}

void TUmsatzdiagramm::paintEvent(QPaintEvent *)
{
    QPainter Painter(this);
    Painter.setRenderHint(QPainter::Antialiasing);
    const QRectF Flaeche = Zeichenflaeche();
    const QFontMetrics Metrik(font());
    const QColor Text = palette().color(QPalette::Text);
    const qint64 Hoechst = Hoechstwert();

    // Axis and the largest amount as its only mark: a summary, not a ledger.
    Painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    Painter.drawLine(Flaeche.bottomLeft(), Flaeche.bottomRight());
    Painter.drawLine(Flaeche.bottomLeft(), Flaeche.topLeft());
    Painter.setPen(Text);
    const QString Oben = KeloCurrency::FormatNumber(FGeldformat, Cent::ToAmount(Hoechst));
    // Only two amounts label the axis: the largest at the top and zero at the bottom.
    Painter.drawText(QRectF(0, Flaeche.top() - Metrik.height() / 2.0, Flaeche.left() - 6, Metrik.height()),
                     Qt::AlignRight | Qt::AlignVCenter, Oben);
    Painter.drawText(QRectF(0, Flaeche.bottom() - Metrik.height() / 2.0, Flaeche.left() - 6, Metrik.height()),
                     Qt::AlignRight | Qt::AlignVCenter, KeloCurrency::FormatNumber(FGeldformat, 0.0));

    const double Breite = Flaeche.width() / 12.0;
    QFont Beschriftung = font();
    // Amounts above the bars use 85% of the widget's font size.
    Beschriftung.setPointSizeF(Beschriftung.pointSizeF() * 0.85);
    for (int Monat = 1; Monat <= 12; ++Monat) {
        const QRectF Rechteck = Balken(Monat);
        if (!Rechteck.isEmpty()) {
            Painter.fillRect(Rechteck, palette().color(QPalette::Highlight));
            // The amount above its bar, a little smaller, where there is room for it.
            const QString Betrag = KeloCurrency::FormatNumber(FGeldformat, Cent::ToAmount(FUmsatzCent[size_t(Monat - 1)]));
            const QFontMetrics Klein(Beschriftung);
            // The label is drawn only if it fits into the slot less 2 pixels and would not rise
            // above the widget's top edge.
            if (Klein.horizontalAdvance(Betrag) <= Breite - 2 && Rechteck.top() - Klein.height() >= 0) {
                Painter.setPen(Text);
                Painter.setFont(Beschriftung);
                Painter.drawText(QRectF(Flaeche.left() + (Monat - 1) * Breite, Rechteck.top() - Klein.height() - 1,
                                        Breite, Klein.height()),
                                 Qt::AlignHCenter | Qt::AlignBottom, Betrag);
                // The font is restored so that the month names below use the widget's own font.
                Painter.setFont(font());
            }
        } else if (FUmsatzCent[size_t(Monat - 1)] < 0) {
            // A month whose cancellations outweigh its invoices: a red mark on the axis.
            Painter.fillRect(QRectF(Flaeche.left() + (Monat - 1) * Breite + Breite * 0.15, Flaeche.bottom() - 2,
                                    Breite * 0.7, 4),
                             Qt::red);
        }
    }
    Painter.setPen(Text);
    // Months that Monatsbeschriftungen skipped have empty text and are not drawn.
    for (const TMonatsbeschriftung &Name : Monatsbeschriftungen())
        if (!Name.Text.isEmpty())
            Painter.drawText(Name.Rechteck, Qt::AlignHCenter | Qt::AlignTop, Name.Text);
}

// --- the summary page ---------------------------------------------------------------------------

namespace {

QTableWidget *Tabelle(QWidget *Parent, const QString &Name, const QString &Erste, int Zeilen)
{
    // A read-only table with three columns and a fixed number of rows. Its vertical scroll bar is
    // off because Hoehe makes it tall enough for every row.
    auto *T = new QTableWidget(Zeilen, 3, Parent);
    T->setObjectName(Name);
    T->setHorizontalHeaderLabels({Erste, QStringLiteral("Rechnungen"), QStringLiteral("Offen")});
    T->verticalHeader()->hide();
    T->setEditTriggers(QAbstractItemView::NoEditTriggers);
    T->setSelectionMode(QAbstractItemView::NoSelection);
    T->setFocusPolicy(Qt::NoFocus);
    T->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    T->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    T->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    T->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return T;
}

void Zeile(QTableWidget *T, int Nr, const QString &Text, const TForderungsposten &Posten, const QString &Geldformat,
           bool Fett = false)
{
    // Called on every refill; the table takes ownership of each new item. Fett marks the sum rows.
    const QStringList Werte{Text, QString::number(Posten.Anzahl),
                            KeloCurrency::FormatNumber(Geldformat, Cent::ToAmount(Posten.OffenCent))};
    for (int Spalte = 0; Spalte < 3; ++Spalte) {
        auto *Item = new QTableWidgetItem(Werte[Spalte]);
        Item->setTextAlignment(Spalte == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
        if (Fett) {
            QFont Schrift = Item->font();
            Schrift.setBold(true);
            Item->setFont(Schrift);
        }
        T->setItem(Nr, Spalte, Item);
    }
}

void Hoehe(QTableWidget *T)
{
    // Header, frame and all rows, so every row shows without scrolling; this must run after the
    // rows have their texts.
    int H = T->horizontalHeader()->height() + 2 * T->frameWidth();
    for (int i = 0; i < T->rowCount(); ++i)
        H += T->rowHeight(i);
    T->setFixedHeight(H);
}

// The stretched first column never narrower than its title and its texts:
// the table asks that much room of its box, in whatever font it is shown.
void Breite(QTableWidget *T)
{
    QHeaderView *Kopf = T->horizontalHeader();
    int B = 2 * T->frameWidth();
    for (int Spalte = 0; Spalte < T->columnCount(); ++Spalte)
        B += std::max(Kopf->sectionSizeHint(Spalte), static_cast<QAbstractItemView *>(T)->sizeHintForColumn(Spalte));
    T->setMinimumWidth(B);
}

} // namespace

// With Lesen set, rows are read from the database at once; otherwise the page starts from whatever
// FZeilen holds and shows its totals.
TForderungsuebersicht::TForderungsuebersicht(TADODatenModule &Daten, QWidget *Parent, bool Lesen)
    : QWidget(Parent), FDaten(Daten)
{
    setObjectName(QStringLiteral("Forderungsuebersicht"));
    // In a narrow window at a large display size the chart goes under the
    // tables and the page scrolls up and down; it never needs more width
    // than the tables.
    auto *Aussen = new QVBoxLayout(this);
    Aussen->setContentsMargins(0, 0, 0, 0);
    FRollbereich = new QScrollArea(this);
    FRollbereich->setObjectName(QStringLiteral("sbxForderungen"));
    FRollbereich->setFrameShape(QFrame::NoFrame);
    FRollbereich->setWidgetResizable(true);
    FRollbereich->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Aussen->addWidget(FRollbereich);
    auto *Inhalt = new QWidget(FRollbereich);
    Inhalt->setObjectName(QStringLiteral("pnlForderungen"));
    FRaster = new QGridLayout(Inhalt);

    FAlterBox = new QGroupBox(QStringLiteral("Offene Forderungen nach Alter"), Inhalt);
    auto *AlterLayout = new QVBoxLayout(FAlterBox);
    FAlter = Tabelle(FAlterBox, QStringLiteral("tblAltersbaender"), QStringLiteral("Seit Rechnungsdatum"), 6);
    AlterLayout->addWidget(FAlter);
    AlterLayout->addStretch(1);

    FStufenBox = new QGroupBox(QStringLiteral("Offene Forderungen nach Mahnstufe"), Inhalt);
    auto *StufenLayout = new QVBoxLayout(FStufenBox);
    FStufen = Tabelle(FStufenBox, QStringLiteral("tblMahnstufen"), QStringLiteral("Mahnstufe"), 5);
    StufenLayout->addWidget(FStufen);
    StufenLayout->addStretch(1);

    FUmsatzBox = new QGroupBox(QStringLiteral("Umsatz je Monat (brutto)"), Inhalt);
    auto *UmsatzLayout = new QVBoxLayout(FUmsatzBox);
    auto *JahrZeile = new QHBoxLayout;
    auto *JahrLabel = new QLabel(QStringLiteral("&Jahr:"), FUmsatzBox);
    FJahr = new QSpinBox(FUmsatzBox);
    FJahr->setObjectName(QStringLiteral("edtJahr"));
    // The year box starts at the current year, and changing it recomputes from the cached rows
    // without reading again.
    FJahr->setRange(1900, 2999);
    FJahr->setValue(KeloDateTime::Today().year());
    JahrLabel->setBuddy(FJahr);
    JahrZeile->addWidget(JahrLabel);
    JahrZeile->addWidget(FJahr);
    JahrZeile->addStretch(1);
    UmsatzLayout->addLayout(JahrZeile);
    FDiagramm = new TUmsatzdiagramm(FUmsatzBox);
    UmsatzLayout->addWidget(FDiagramm, 1);

    FRaster->addWidget(FAlterBox, 0, 0);
    FRaster->addWidget(FStufenBox, 1, 0);
    // This must match the placement just made, stacked in row 2, because Anordnen acts only when
    // its choice differs from FDaneben.
    FDaneben = false;
    FRaster->addWidget(FUmsatzBox, 2, 0);
    FRaster->setRowStretch(2, 1);
    FRaster->setColumnStretch(0, 1);
    FRollbereich->setWidget(Inhalt);
    Anordnen();

    connect(FJahr, &QSpinBox::valueChanged, this, [this] { Fuellen(); });
    if (Lesen)
        Aktualisieren();
    else
        Fuellen();
}

// The width needed when stacked: the widest of the three boxes plus the grid's side margins.
int TForderungsuebersicht::BreiteUntereinander() const
{
    const QMargins Rand = FRaster->contentsMargins();
    return std::max({FAlterBox->minimumSizeHint().width(), FStufenBox->minimumSizeHint().width(),
                     FUmsatzBox->minimumSizeHint().width()}) +
           Rand.left() + Rand.right();
}

// The width needed side by side: the wider table box, the spacing, and the chart box. A negative
// spacing, as the layout may report, counts as 0.
int TForderungsuebersicht::BreiteDaneben() const
{
    const QMargins Rand = FRaster->contentsMargins();
    const int Tabellen = std::max(FAlterBox->minimumSizeHint().width(), FStufenBox->minimumSizeHint().width());
    return Tabellen + std::max(0, FRaster->horizontalSpacing()) + FUmsatzBox->minimumSizeHint().width() + Rand.left() +
           Rand.right();
}

QSize TForderungsuebersicht::minimumSizeHint() const
{
    // The scroll bar's room is kept, so that the tables stay whole when the
    // page scrolls.
    const int Rollbalken = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FRollbereich);
    const QMargins Rand = FRaster->contentsMargins();
    // Only the age box's height is demanded; the rest of the page scrolls.
    return {BreiteUntereinander() + Rollbalken, FAlterBox->minimumSizeHint().height() + Rand.top() + Rand.bottom()};
}

// This returns early when the choice is unchanged, so ordinary resizing never re-inserts the chart
// box. Side by side, the chart spans rows 0 to 2 in column 1, and column 1 takes the extra width.
// Stacked, the chart sits in row 2 of column 0, and column 0 takes the extra width.
void TForderungsuebersicht::Anordnen()
{
    // Decided on the width less a scroll bar: beside each other the page is
    // lower, and a scroll bar that came or went must not change the choice.
    const int Rollbalken = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FRollbereich);
    const bool Daneben = width() - Rollbalken >= BreiteDaneben();
    if (Daneben == FDaneben)
        return;
    FDaneben = Daneben;
    FRaster->removeWidget(FUmsatzBox);
    if (Daneben) {
        FRaster->addWidget(FUmsatzBox, 0, 1, 3, 1);
        FRaster->setRowStretch(2, 1);
        FRaster->setColumnStretch(1, 1);
        FRaster->setColumnStretch(0, 0);
    } else {
        FRaster->addWidget(FUmsatzBox, 2, 0);
        FRaster->setRowStretch(2, 1);
        FRaster->setColumnStretch(1, 0);
        FRaster->setColumnStretch(0, 1);
    }
}

void TForderungsuebersicht::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    Anordnen();
}

// Reads the rows again; Fuellen alone reuses the cached ones.
void TForderungsuebersicht::Aktualisieren()
{
    FZeilen = RechnungszeilenLesen(FDaten);
    Fuellen();
}

void TForderungsuebersicht::changeEvent(QEvent *Event)
{
    QWidget::changeEvent(Event);
    // Fuellen needs the tables, so a font change that arrives before FAlter is set refills
    // nothing. After a font change, heights and widths are measured again in the new font.
    if (Event->type() == QEvent::FontChange && FAlter)
        Fuellen();
}

void TForderungsuebersicht::Fuellen()
{
    // Ages are counted up to today on every fill, so the same cached rows can move to an older
    // band on a later day.
    FWerte = Forderungen(FZeilen, KeloDateTime::Today(), FJahr->value());
    const QString Format = FDaten.CurrencyFormat();
    // Age table: rows 0 to 3 hold the bands, row 4 holds the undated invoices, and row 5 holds the
    // bold sum. The level table fills rows 0 to 3 and puts its sum in row 4.
    for (int Band = 0; Band < 4; ++Band)
        Zeile(FAlter, Band, AltersbandText(Band), FWerte.Altersbaender[size_t(Band)], Format);
    Zeile(FAlter, 4, QStringLiteral("ohne Rechnungsdatum"), FWerte.OhneDatum, Format);
    Zeile(FAlter, 5, QStringLiteral("Summe"), FWerte.Gesamt, Format, true);
    for (int Stufe = 0; Stufe < 4; ++Stufe)
        Zeile(FStufen, Stufe,
              Stufe == 0 ? QStringLiteral("nicht gemahnt") : FDaten.ResourceText(QStringLiteral("%1. Mahnung").arg(Stufe)),
              FWerte.Mahnstufen[size_t(Stufe)], Format);
    Zeile(FStufen, 4, QStringLiteral("Summe"), FWerte.Gesamt, Format, true);
    // Heights and widths are measured only after the texts are set, because they size to the
    // contents.
    Hoehe(FAlter);
    Hoehe(FStufen);
    Breite(FAlter);
    Breite(FStufen);
    FDiagramm->SetUmsatz(FWerte.UmsatzCent, Format);
    // The tables' new widths may move the chart.
    updateGeometry();
    Anordnen();
    // Laid out now rather than in later rounds of events: read on turning to
    // the page, it is painted at once, and boxes still as wide as the old
    // figures would cut the tables' last column.
    for (QGroupBox *Box : {FAlterBox, FStufenBox})
        Box->layout()->activate();
    FRaster->activate();
    // Grown beyond the scrolled area, the contents grow with it now too.
    QWidget *Inhalt = FRollbereich->widget();
    if (const QSize Noetig = Inhalt->size().expandedTo(Inhalt->minimumSizeHint()); Noetig != Inhalt->size())
        Inhalt->resize(Noetig);
}
