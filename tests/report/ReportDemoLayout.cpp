/*
 * Builds a sample invoice report into a TReportProject. It adds a letter page style with a
 * first-page letterhead, a header for later pages and a footer. It adds five callback-fed data
 * views and a layout of title block, cost-type groups, totals, closing text and a fixed picture.
 * Letterhead and invoice are single-row views. Groups, positions and VAT subtotals share one
 * InvoiceGroups state, so the position and subtotal views always read the group the groups view is
 * on. All amounts come from position numbers through the same small formulas, so the invoice
 * totals equal the sum of the group sums. Options set the group count, the positions per group and
 * the closing memo length.
 */
#include "tests/report/ReportDemoLayout.h"

#include "report/ReportFormat.h"

#include <QDate>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <memory>

namespace ReportDemo {
namespace {

using Type = TReportColumnType;

TReportColumn column(const char *name, Type type, int width)
{
    return {QString::fromLatin1(name), type, width};
}

// A 1400 x 200 pixel banner with a left-to-right gradient, vertically centred title text and a red
// disc near the right edge. It has the same 7:1 proportion as the 175 x 25 box the letterhead band
// places it in.
QImage letterheadPicture()
{
    QImage image(1400, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1400, 0);
    gradient.setColorAt(0.0, QColor(0x1f, 0x5f, 0x4a));
    gradient.setColorAt(1.0, QColor(0xd8, 0xe8, 0xd0));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(80);
    painter.setFont(font);
    painter.drawText(QRect(40, 0, 1300, 200), Qt::AlignVCenter, QStringLiteral("Praxis für TCM"));
    painter.setBrush(QColor(0xc0, 0x30, 0x30));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(1280, 100), 70, 70);
    return image;
}

// A 600 x 800 figure made of a head, a trunk and two legs, with five red dots on it, for the fixed
// picture band.
QImage chartPicture()
{
    QImage image(600, 800, QImage::Format_RGB32);
    image.fill(QColor(0xfb, 0xf6, 0xec));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x60, 0x40, 0x20), 6));
    painter.setBrush(QColor(0xf0, 0xd8, 0xb8));
    painter.drawEllipse(QPoint(300, 120), 80, 95);
    painter.drawRoundedRect(QRect(190, 220, 220, 330), 40, 40);
    painter.drawRect(QRect(200, 550, 80, 230));
    painter.drawRect(QRect(320, 550, 80, 230));
    painter.setBrush(QColor(0xc0, 0x20, 0x20));
    for (const QPoint point : {QPoint(300, 260), QPoint(300, 330), QPoint(300, 400), QPoint(240, 620), QPoint(360, 620)})
        painter.drawEllipse(point, 12, 12);
    return image;
}

// The banner is drawn once when the lambda is created and captured by value, so every row fill
// reuses the same image.
std::shared_ptr<TReportConnection> letterhead()
{
    return TReportCallbackConnection::singleRow(
        {column("Briefkopf", Type::Image, 32), column("Kurzabsender", Type::String, 256),
         column("Absender", Type::String, 30), column("BrieffussLinks", Type::String, 30),
         column("BrieffussMitte", Type::String, 30), column("BrieffussRechts", Type::String, 30),
         column("Waehrung", Type::String, 256)},
        [picture = letterheadPicture()](TReportRow &row) {
            row.setImage(QStringLiteral("Briefkopf"), picture);
            row.setString(QStringLiteral("Kurzabsender"),
                          QStringLiteral("Praxis Dr. Jürgen Weiß · Hauptstraße 12 · 79098 Freiburg"));
            row.setString(QStringLiteral("Absender"), QStringLiteral("Dr. Jürgen Weiß\nHeilpraktiker für TCM"));
            row.setString(QStringLiteral("BrieffussLinks"),
                          QStringLiteral("Praxis Dr. Jürgen Weiß\nHauptstraße 12\n79098 Freiburg im Breisgau"));
            row.setString(QStringLiteral("BrieffussMitte"),
                          QStringLiteral("Telefon 0761 123456\nE-Mail praxis@weiss-tcm.de\nSprechzeiten nach Vereinbarung"));
            row.setString(QStringLiteral("BrieffussRechts"),
                          QStringLiteral("Sparkasse Freiburg-Nördlicher Breisgau\nIBAN DE12 6805 0101 0000 1234 56\nSteuer-Nr. 06/123/45678"));
            row.setString(QStringLiteral("Waehrung"), QStringLiteral("EUR"));
        });
}

// Amounts repeat every 7 positions and factors every 3. Position 1 gets 12.5 + 4.25 = 16.75 at
// factor 1.5.
double positionAmount(int position) { return 12.5 + (position % 7) * 4.25; }
double positionFactor(int position) { return 1.0 + (position % 3) * 0.5; }
// Group 2 is charged at 7 % and every other group at 19 %.
double groupRate(int group) { return group == 2 ? 7.0 : 19.0; }

// The group number is not used, so all groups with the same position count have the same net. For
// two positions this is 1.5 * 16.75 + 2.0 * 21.0 = 67.125.
double groupNet(int group, int positions)
{
    double sum = 0.0;
    for (int position = 1; position <= positions; ++position)
        sum += positionFactor(position) * positionAmount(position);
    (void)group;
    return sum;
}

std::shared_ptr<TReportConnection> invoice(const Options &options)
{
    return TReportCallbackConnection::singleRow(
        {column("RechnungsID", Type::Integer, 8), column("Rechnungsnummer", Type::String, 10),
         column("Rechnungsdatum", Type::String, 8), column("Eroeffnungssatz", Type::String, 30),
         column("Abschlusssatz", Type::String, 30), column("Betrag", Type::Float, 20), column("MwSt", Type::Float, 20),
         column("Gesamtbetrag", Type::Float, 20), column("Anzahlung", Type::Float, 20),
         column("Restbetrag", Type::Float, 20), column("Patientenname", Type::String, 256),
         column("Geburtsdatum", Type::String, 8), column("Anschrift", Type::String, 30),
         column("Diagnosen", Type::String, 30)},
        [options](TReportRow &row) {
            // Uses the same per-group net and rate as the groups view, so the invoice totals equal
            // the sum of the unrounded group sums. With Groups 0 both stay 0.
            double net = 0.0;
            double vat = 0.0;
            for (int group = 1; group <= options.Groups; ++group) {
                const double groupSum = groupNet(group, options.PositionsPerGroup);
                net += groupSum;
                vat += groupSum * groupRate(group) / 100.0;
            }
            row.setInteger(QStringLiteral("RechnungsID"), 4711);
            row.setString(QStringLiteral("Rechnungsnummer"), QStringLiteral("2026-0815"));
            row.setString(QStringLiteral("Rechnungsdatum"), ReportFormat::date(QDate(2026, 12, 12)));
            row.setString(QStringLiteral("Eroeffnungssatz"),
                          QStringLiteral("Sehr geehrte Frau Bäumer,\nfür meine Behandlung erlaube ich mir, "
                                         "Ihnen folgende Leistungen zu berechnen:"));
            row.setString(QStringLiteral("Abschlusssatz"), memoText(options.MemoCharacters));
            // Float columns are filled with text from ReportFormat::money, so the report prints
            // ReportFormat's formatting unchanged.
            row.setString(QStringLiteral("Betrag"), ReportFormat::money(net));
            row.setString(QStringLiteral("MwSt"), ReportFormat::money(vat));
            row.setString(QStringLiteral("Gesamtbetrag"), ReportFormat::money(net + vat));
            // The down payment is fixed at 100, so Restbetrag is negative when net plus VAT is
            // below 100, for example with no groups.
            row.setString(QStringLiteral("Anzahlung"), ReportFormat::money(100.0));
            row.setString(QStringLiteral("Restbetrag"), ReportFormat::money(net + vat - 100.0));
            row.setString(QStringLiteral("Patientenname"), QStringLiteral("Käthe Sophie Bäumer"));
            row.setString(QStringLiteral("Geburtsdatum"), ReportFormat::date(QDate(1968, 5, 4)));
            row.setString(QStringLiteral("Anschrift"),
                          QStringLiteral("Frau\nKäthe Sophie Bäumer\nÖschweg 7\n79100 Freiburg-Günterstal"));
            row.setString(QStringLiteral("Diagnosen"), QStringLiteral("Schulter-Arm-Syndrom, Schlafstörungen"));
        });
}

// Cost-type groups and their positions: the position connection restarts
// for every group, numbers running from 1, as the invoice feeds them.
struct InvoiceGroups
{
    // Groups and Positions are counts copied from the options once in install. Group and Position
    // are 1-based cursors of the groups and positions views, and Rate is the cursor of the one-row
    // subtotal view.
    int Groups = 0;
    int Positions = 0;
    int Group = 1;
    int Position = 1;
    int Rate = 0;
};

std::shared_ptr<TReportConnection> groups(const std::shared_ptr<InvoiceGroups> &state)
{
    TReportCallbackConnection::Handlers handlers;
    // First goes back to group 1 and Eof is true once Group passes Groups, so Groups 0 yields no
    // rows.
    handlers.First = [state] { state->Group = 1; };
    handlers.Next = [state] { ++state->Group; };
    handlers.Eof = [state] { return state->Group > state->Groups; };
    // Reads the cursor, so the row shows whichever group First or Next left current.
    handlers.GetRow = [state](TReportRow &row) {
        const int group = state->Group;
        const double net = groupNet(group, state->Positions);
        const double vat = net * groupRate(group) / 100.0;
        row.setInteger(QStringLiteral("KostenartengliederungsID"), group);
        row.setString(QStringLiteral("Nettosumme"), ReportFormat::money(net));
        row.setString(QStringLiteral("MwStSumme"), ReportFormat::money(vat));
        row.setString(QStringLiteral("Bruttosumme"), ReportFormat::money(net + vat));
        row.setString(QStringLiteral("Kategorie"), groupName(group));
        // False only for group 3, matching the empty dates that the positions view writes for that
        // group.
        row.setBoolean(QStringLiteral("Datum"), group != 3);
        row.setString(QStringLiteral("Verweisbezeichner"), QStringLiteral("Ziffer"));
        row.setString(QStringLiteral("Beschreibungsbezeichner"), QStringLiteral("Leistung"));
        row.setString(QStringLiteral("Faktorbezeichner"), QStringLiteral("Anz."));
        row.setString(QStringLiteral("MwSt"), ReportFormat::rate(groupRate(group)));
    };
    return std::make_shared<TReportCallbackConnection>(
        TReportColumns{column("KostenartengliederungsID", Type::Integer, 8), column("Nettosumme", Type::Float, 20),
                       column("MwStSumme", Type::Float, 20), column("Bruttosumme", Type::Float, 20),
                       column("Kategorie", Type::String, 60), column("Datum", Type::Boolean, 1),
                       column("Verweisbezeichner", Type::String, 60),
                       column("Beschreibungsbezeichner", Type::String, 60),
                       column("Faktorbezeichner", Type::String, 60), column("MwSt", Type::Float, 20)},
        handlers);
}

std::shared_ptr<TReportConnection> positions(const std::shared_ptr<InvoiceGroups> &state)
{
    TReportCallbackConnection::Handlers handlers;
    // Every First restarts numbering at 1. The group is read from the shared state, so each
    // position row belongs to the current group.
    handlers.First = [state] { state->Position = 1; };
    handlers.Next = [state] { ++state->Position; };
    handlers.Eof = [state] { return state->Position > state->Positions; };
    handlers.GetRow = [state](TReportRow &row) {
        const int position = state->Position;
        row.setInteger(QStringLiteral("Position"), position);
        row.setString(QStringLiteral("Datum"),
                      state->Group == 3 ? QString() : ReportFormat::date(QDate(2026, 9, 1).addDays(position)));
        // Group 2, position 3 gives "20.3".
        row.setString(QStringLiteral("Ziffer"), QStringLiteral("%1.%2").arg(state->Group * 10).arg(position));
        row.setString(QStringLiteral("Beschreibung"), positionDescription(state->Group, position));
        row.setString(QStringLiteral("Faktor"), ReportFormat::rate(positionFactor(position)));
        row.setString(QStringLiteral("Einheit"), QStringLiteral("Sitzung"));
        row.setString(QStringLiteral("Einzelbetrag"), ReportFormat::money(positionAmount(position)));
        row.setString(QStringLiteral("MwSt"), ReportFormat::rate(groupRate(state->Group)));
        row.setString(QStringLiteral("Gesamtbetrag"),
                      ReportFormat::money(positionFactor(position) * positionAmount(position)));
    };
    return std::make_shared<TReportCallbackConnection>(
        TReportColumns{column("Position", Type::Integer, 8), column("Datum", Type::String, 8),
                       column("Ziffer", Type::String, 255), column("Beschreibung", Type::String, 30),
                       column("Faktor", Type::Float, 20), column("Einheit", Type::String, 255),
                       column("Einzelbetrag", Type::Float, 20), column("MwSt", Type::Float, 20),
                       column("Gesamtbetrag", Type::Float, 20)},
        handlers);
}

std::shared_ptr<TReportConnection> vatSubtotals(const std::shared_ptr<InvoiceGroups> &state)
{
    TReportCallbackConnection::Handlers handlers;
    // Yields one row per start: First sets Rate to 0, and Eof turns true when Next raises it to 1.
    handlers.First = [state] { state->Rate = 0; };
    handlers.Next = [state] { ++state->Rate; };
    handlers.Eof = [state] { return state->Rate > 0; };
    handlers.GetRow = [state](TReportRow &row) {
        // Shows the subtotal of the current group only, with the same formulas as the group sums.
        const double net = groupNet(state->Group, state->Positions);
        row.setString(QStringLiteral("MwSt"), ReportFormat::rate(groupRate(state->Group)));
        row.setString(QStringLiteral("Nettobetrag"), ReportFormat::money(net));
        row.setString(QStringLiteral("MwStBetrag"), ReportFormat::money(net * groupRate(state->Group) / 100.0));
    };
    return std::make_shared<TReportCallbackConnection>(
        TReportColumns{column("MwSt", Type::Float, 20), column("Nettobetrag", Type::Float, 20),
                       column("MwStBetrag", Type::Float, 20)},
        handlers);
}

TReportValue field(const char *view, const char *column)
{
    return TReportValue::field(QString::fromLatin1(view), QString::fromLatin1(column));
}

TReportValue caption(const QString &text) { return TReportValue::caption(text); }

TReportPageStyle letterPaper()
{
    TReportPageStyle style;
    // QMarginsF takes left, top, right, bottom, so the margins are 20 left, 12 top, 15 right and
    // 10 bottom mm. Bands here are 175 wide.
    style.Margins = QMarginsF(20.0, 12.0, 15.0, 10.0);

    TReportBand first(QStringLiteral("Briefkopf"), 38.0);
    first.add(TReportElement::image(QRectF(0, 0, 175, 25), TReportImageSource::field(QStringLiteral("RvCCBriefbogen"),
                                                                                      QStringLiteral("Briefkopf"))));
    first.add(TReportElement::text(QRectF(0, 30, 110, 4), field("RvCCBriefbogen", "Kurzabsender"), TReportFont::sized(7)));
    first.add(TReportElement::line(QPointF(0, 34), QPointF(85, 34), 0.2));
    style.FirstPageHeader = first;

    TReportBand later(QStringLiteral("Folgeseitenkopf"), 12.0);
    later.add(TReportElement::text(QRectF(0, 0, 120, 4), field("RvCCBriefbogen", "Kurzabsender"), TReportFont::sized(7)));
    // Computed at print time from the invoice view, so each later page repeats the invoice number.
    later.add(TReportElement::text(QRectF(125, 0, 50, 4), TReportValue::computed([](const TReportContext &context) {
                                       return QStringLiteral("Rechnung %1").arg(context.text(QStringLiteral("RvCCRechnung"),
                                                                                               QStringLiteral("Rechnungsnummer")));
                                   }),
                                   TReportFont::sized(7), Qt::AlignRight));
    later.add(TReportElement::line(QPointF(0, 6), QPointF(175, 6), 0.2));
    style.Header = later;

    TReportBand footer(QStringLiteral("Brieffuss"), 22.0);
    footer.add(TReportElement::line(QPointF(0, 1), QPointF(175, 1), 0.2));
    footer.add(TReportElement::memo(QRectF(0, 3, 55, 12), field("RvCCBriefbogen", "BrieffussLinks"), TReportFont::sized(7)));
    footer.add(TReportElement::memo(QRectF(60, 3, 55, 12), field("RvCCBriefbogen", "BrieffussMitte"), TReportFont::sized(7)));
    footer.add(TReportElement::memo(QRectF(120, 3, 55, 12), field("RvCCBriefbogen", "BrieffussRechts"), TReportFont::sized(7)));
    // The page number is right-aligned under the right footer column.
    footer.add(TReportElement::text(QRectF(125, 17, 50, 4), TReportValue::pageNumber(), TReportFont::sized(7),
                                    Qt::AlignRight));
    style.Footer = footer;
    return style;
}

// Column grid of the position table (mm from the left margin).
struct Columns
{
    // Each column starts at its value and its cell ends 1 mm before the next start. The Faktor
    // cell is therefore 110 - 99 - 1 = 10 mm wide, and End + 1 gives the last column its full
    // width up to End.
    static constexpr double Pos = 0, Datum = 9, Ziffer = 26, Leistung = 40, Faktor = 99, Einheit = 110,
                            Betrag = 127, MwSt = 145, Gesamt = 155, End = 175;
};

TReportBand titleBlock()
{
    TReportBand band(QStringLiteral("Titel"), 62.0);
    band.add(TReportElement::memo(QRectF(0, 2, 85, 20), field("RvCCRechnung", "Anschrift"), TReportFont::sized(10)));
    band.add(TReportElement::text(QRectF(0, 30, 100, 9), TReportValue::parameter(QStringLiteral("Rechnung")),
                                  TReportFont::bold(16)));
    // Labels start at x 110 and values at x 140. Rows are 5.5 mm apart, so row i sits at y 2 + 5.5
    // * i and the fifth at 24.
    const double labelX = 110, valueX = 140;
    const QStringList labels{QStringLiteral("Rechnungs-Nr."), QStringLiteral("Datum"), QStringLiteral("Patient"),
                             QStringLiteral("Geburtsdatum"), QStringLiteral("Diagnose(n)")};
    // Runs parallel to labels, so both lists must keep the same order and length.
    const char *fields[] = {"Rechnungsnummer", "Rechnungsdatum", "Patientenname", "Geburtsdatum", "Diagnosen"};
    for (int i = 0; i < labels.size(); ++i) {
        band.add(TReportElement::text(QRectF(labelX, 2 + i * 5.5, 29, 5), caption(labels.at(i)), TReportFont::bold(9)));
        band.add(TReportElement::text(QRectF(valueX, 2 + i * 5.5, 35, 5), field("RvCCRechnung", fields[i]),
                                      TReportFont::sized(9)));
    }
    band.add(TReportElement::memo(QRectF(0, 44, 175, 10), field("RvCCRechnung", "Eroeffnungssatz")));
    return band;
}

TReportSection costTypeGroups()
{
    const TReportFont small = TReportFont::sized(8.5);
    const TReportFont smallBold = TReportFont::bold(8.5);

    TReportBand header(QStringLiteral("Positionskopf"), 13.0);
    // A shaded bar the full table width sits behind the category name.
    header.add(TReportElement::box(QRectF(0, 0, Columns::End, 6.5), 0.0, QColor(0xe4, 0xee, 0xe0)));
    header.add(TReportElement::text(QRectF(1, 1, 170, 5), field("RvCCRechnungskostenarten", "Kategorie"),
                                    TReportFont::bold(10)));
    // Each header caption fills its column from the Columns grid, using the same width rule as the
    // row cells.
    auto headerCaption = [&](double x, double right, const TReportValue &value, Qt::Alignment alignment = Qt::AlignLeft) {
        header.add(TReportElement::text(QRectF(x, 7.5, right - x - 1, 4), value, smallBold, alignment));
    };
    headerCaption(Columns::Pos, Columns::Datum, caption(QStringLiteral("Pos.")));
    headerCaption(Columns::Datum, Columns::Ziffer, caption(QStringLiteral("Datum")));
    headerCaption(Columns::Ziffer, Columns::Leistung, field("RvCCRechnungskostenarten", "Verweisbezeichner"));
    headerCaption(Columns::Leistung, Columns::Faktor, field("RvCCRechnungskostenarten", "Beschreibungsbezeichner"));
    headerCaption(Columns::Faktor, Columns::Einheit, field("RvCCRechnungskostenarten", "Faktorbezeichner"), Qt::AlignRight);
    headerCaption(Columns::Einheit, Columns::Betrag, caption(QStringLiteral("Einheit")));
    headerCaption(Columns::Betrag, Columns::MwSt, caption(QStringLiteral("Betrag")), Qt::AlignRight);
    headerCaption(Columns::MwSt, Columns::Gesamt, caption(QStringLiteral("[%]")), Qt::AlignRight);
    headerCaption(Columns::Gesamt, Columns::End + 1, caption(QStringLiteral("Gesamt")), Qt::AlignRight);
    header.add(TReportElement::line(QPointF(0, 12.2), QPointF(Columns::End, 12.2), 0.25));

    TReportBand row(QStringLiteral("Position"), 4.6);
    auto cell = [&](double x, double right, const char *name, Qt::Alignment alignment = Qt::AlignLeft) {
        row.add(TReportElement::text(QRectF(x, 0.3, right - x - 1, 4), field("RvCCRechnungspositionen", name), small,
                                     alignment));
    };
    cell(Columns::Pos, Columns::Datum, "Position");
    cell(Columns::Datum, Columns::Ziffer, "Datum");
    cell(Columns::Ziffer, Columns::Leistung, "Ziffer");
    cell(Columns::Leistung, Columns::Faktor, "Beschreibung");
    cell(Columns::Faktor, Columns::Einheit, "Faktor", Qt::AlignRight);
    cell(Columns::Einheit, Columns::Betrag, "Einheit");
    cell(Columns::Betrag, Columns::MwSt, "Einzelbetrag", Qt::AlignRight);
    cell(Columns::MwSt, Columns::Gesamt, "MwSt", Qt::AlignRight);
    cell(Columns::Gesamt, Columns::End + 1, "Gesamtbetrag", Qt::AlignRight);
    // Only the last element added, the Gesamtbetrag cell, shrinks to fit instead of overflowing.
    row.Elements.back().Overflow = TReportOverflow::ShrinkToFit;

    TReportBand net(QStringLiteral("Nettosumme"), 6.0);
    net.add(TReportElement::line(QPointF(Columns::Betrag, 0.5), QPointF(Columns::End, 0.5), 0.2));
    // The angle-bracketed names match parameters that install sets.
    net.add(TReportElement::text(QRectF(Columns::Leistung, 1.2, 80, 4), caption(QStringLiteral("<Nettosumme>")), smallBold));
    net.add(TReportElement::text(QRectF(Columns::Gesamt, 1.2, 20, 4), field("RvCCRechnungskostenarten", "Nettosumme"),
                                 smallBold, Qt::AlignRight));

    TReportBand vat(QStringLiteral("MwSt"), 4.6);
    // Joins the "MwSt." parameter with the current subtotal's formatted rate and a percent sign.
    vat.add(TReportElement::text(QRectF(Columns::Leistung, 0.3, 80, 4), TReportValue::computed([](const TReportContext &c) {
                                     return QStringLiteral("zzgl. %1 %2 %").arg(c.parameter(QStringLiteral("MwSt.")),
                                                                               c.text(QStringLiteral("RvCCRechnungsMWStZwischensummen"),
                                                                                      QStringLiteral("MwSt")));
                                 }),
                                 small));
    vat.add(TReportElement::text(QRectF(Columns::Gesamt, 0.3, 20, 4), field("RvCCRechnungsMWStZwischensummen", "MwStBetrag"),
                                 small, Qt::AlignRight));

    TReportBand gross(QStringLiteral("Brutto"), 10.0);
    gross.add(TReportElement::line(QPointF(0, 0.8), QPointF(Columns::End, 0.8), 0.35));
    // Joins the group's category, the "<Betrag>" parameter and the letterhead currency into one
    // bold line.
    gross.add(TReportElement::text(QRectF(0, 1.5, 150, 4), TReportValue::computed([](const TReportContext &c) {
                                       return QStringLiteral("%1, %2 (%3)")
                                           .arg(c.text(QStringLiteral("RvCCRechnungskostenarten"), QStringLiteral("Kategorie")),
                                                c.parameter(QStringLiteral("<Betrag>")),
                                                c.text(QStringLiteral("RvCCBriefbogen"), QStringLiteral("Waehrung")));
                                   }),
                                   TReportFont::bold(9)));
    gross.add(TReportElement::text(QRectF(Columns::Gesamt - 10, 1.5, 30, 4),
                                   field("RvCCRechnungskostenarten", "Bruttosumme"), TReportFont::bold(9), Qt::AlignRight));

    // Each group prints a 2 mm band, then its positions with header and net footer, then its VAT
    // subtotal, then the gross line, in the order the details are added.
    TReportSection group = TReportSection::data(QStringLiteral("RvCCRechnungskostenarten"),
                                                TReportBand(QStringLiteral("Kostenart"), 2.0));
    group.addDetail(TReportSection::data(QStringLiteral("RvCCRechnungspositionen"), row).withHeader(header).withFooter(net));
    group.addDetail(TReportSection::data(QStringLiteral("RvCCRechnungsMWStZwischensummen"), vat));
    group.addDetail(TReportSection::fixed(gross));
    return group;
}

TReportBand totals()
{
    TReportBand band(QStringLiteral("Summen"), 20.0);
    // A framed box from x 95 to 175 holds the three total lines, which are 5 mm apart.
    band.add(TReportElement::box(QRectF(95, 1, 80, 17), 0.3));
    const QStringList captions{QStringLiteral("<Rechnungsbetrag>"), QStringLiteral("<Anzahlung>"),
                               QStringLiteral("<Restbetrag>")};
    const char *fields[] = {"Gesamtbetrag", "Anzahlung", "Restbetrag"};
    for (int i = 0; i < 3; ++i) {
        // Only the third line, the remaining amount, is bold.
        const TReportFont font = i == 2 ? TReportFont::bold(10) : TReportFont::sized(10);
        band.add(TReportElement::text(QRectF(97, 2.5 + i * 5, 45, 5), caption(captions.at(i)), font));
        // The field name is captured by value, so each of the three lambdas keeps its own column
        // after the loop ends.
        band.add(TReportElement::text(QRectF(140, 2.5 + i * 5, 33, 5), TReportValue::computed([field = QString::fromLatin1(fields[i])](const TReportContext &c) {
                                          return QStringLiteral("%1 %2").arg(c.text(QStringLiteral("RvCCRechnung"), field),
                                                                            c.text(QStringLiteral("RvCCBriefbogen"), QStringLiteral("Waehrung")));
                                      }),
                                      font, Qt::AlignRight));
    }
    return band;
}

TReportBand closingMemo()
{
    TReportBand band(QStringLiteral("Abschluss"), 10.0);
    band.add(TReportElement::memo(QRectF(0, 3, 175, 6), field("RvCCRechnung", "Abschlusssatz")));
    return band;
}

TReportBand picture()
{
    TReportBand band(QStringLiteral("Bild"), 80.0);
    band.add(TReportElement::text(QRectF(0, 3, 100, 5), TReportValue::text(QStringLiteral("Behandelte Punkte (Übersicht)")),
                                  TReportFont::bold(10)));
    band.add(TReportElement::image(QRectF(0, 10, 100, 68), TReportImageSource::fixed(chartPicture())));
    return band;
}

} // namespace

// The group is 1-based and wraps modulo 3, so group 4 shows the first name again.
QString groupName(int group)
{
    static const QStringList names{QStringLiteral("Akupunktur und Moxibustion"),
                                   QStringLiteral("Chinesische Arzneimittel (Kräuter)"),
                                   QStringLiteral("Ernährungsberatung nach den Fünf Elementen")};
    return names.at((group - 1) % names.size());
}

QString positionDescription(int group, int position)
{
    // Pads the position to three digits: group 2, position 7 gives "Leistung 2-007
    // Rücken/Schulter".
    return QStringLiteral("Leistung %1-%2 Rücken/Schulter").arg(group).arg(position, 3, 10, QLatin1Char('0'));
}

// Repeats a numbered sentence until the text has at least characters, cuts it to exactly that
// length and trims the result. A cut at whitespace returns fewer characters, and 0 returns an
// empty string.
QString memoText(int characters)
{
    static const QString sentence = QStringLiteral(
        "Bitte überweisen Sie den offenen Betrag innerhalb von 14 Tagen auf das unten genannte Konto. "
        "Für Rückfragen zur Behandlung, zu Ihrer Zuzahlung oder zur Erstattung durch Ihre Krankenkasse "
        "stehe ich Ihnen gern zur Verfügung; größere Beträge können auch in Raten beglichen werden. ");
    QString text;
    int sentenceNumber = 1;
    while (text.size() < characters)
        text += QStringLiteral("(%1) ").arg(sentenceNumber++) + sentence;
    text.truncate(characters);
    return text.trimmed();
}

void install(TReportProject &project, const Options &options)
{
    // One shared state serves all three group-related views, so their cursors stay in step.
    auto state = std::make_shared<InvoiceGroups>();
    // Counts are copied here once, so changing the options afterwards does not affect this
    // project.
    state->Groups = options.Groups;
    state->Positions = options.PositionsPerGroup;

    project.addPageStyle(QStringLiteral("Briefbogen"), letterPaper());
    project.addDataView(QStringLiteral("RvCCBriefbogen"), letterhead());
    project.addDataView(QStringLiteral("RvCCRechnung"), invoice(options));
    project.addDataView(QStringLiteral("RvCCRechnungskostenarten"), groups(state));
    project.addDataView(QStringLiteral("RvCCRechnungspositionen"), positions(state));
    project.addDataView(QStringLiteral("RvCCRechnungsMWStZwischensummen"), vatSubtotals(state));

    // The captions of the current language, as SetParams loads them.
    const QList<std::pair<QString, QString>> captions{
        {QStringLiteral("Rechnung"), QStringLiteral("Rechnung")},
        {QStringLiteral("Rechnungs-Nr."), QStringLiteral("Rechnungs-Nr.")},
        {QStringLiteral("Datum"), QStringLiteral("Datum")},
        {QStringLiteral("Patient"), QStringLiteral("Patient")},
        {QStringLiteral("Geburtsdatum"), QStringLiteral("Geburtsdatum")},
        {QStringLiteral("Diagnose(n)"), QStringLiteral("Diagnose(n)")},
        {QStringLiteral("Pos."), QStringLiteral("Pos.")},
        {QStringLiteral("Einheit"), QStringLiteral("Einheit")},
        {QStringLiteral("Betrag"), QStringLiteral("Betrag")},
        {QStringLiteral("MwSt."), QStringLiteral("MwSt.")},
        {QStringLiteral("[%]"), QStringLiteral("[%]")},
        {QStringLiteral("Gesamt"), QStringLiteral("Gesamt")},
        {QStringLiteral("<Betrag>"), QStringLiteral("Betrag")},
        {QStringLiteral("<Nettosumme>"), QStringLiteral("Nettosumme")},
        {QStringLiteral("<Rechnungsbetrag>"), QStringLiteral("Rechnungsbetrag")},
        {QStringLiteral("<Anzahlung>"), QStringLiteral("Anzahlung")},
        {QStringLiteral("<Restbetrag>"), QStringLiteral("Restbetrag")}};
    for (const auto &[name, text] : captions)
        project.setParameter(name, text);

    // Refers by name to the page style added above. Sections print in the order they are added.
    TReportLayout &layout = project.addLayout(QStringLiteral("Rechnung"));
    layout.setPageStyleName(QStringLiteral("Briefbogen"));
    layout.add(TReportSection::fixed(titleBlock()));
    layout.add(costTypeGroups());
    layout.add(TReportSection::fixed(totals()));
    layout.add(TReportSection::fixed(closingMemo()));
    layout.add(TReportSection::fixed(picture()));
}

} // namespace ReportDemo
