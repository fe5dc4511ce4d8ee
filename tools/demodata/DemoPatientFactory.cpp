/*
 * Invents one patient per call of make, drawing every choice from the given TDemoRandom in a fixed
 * order, so a seed repeats the same patients. The reference day fixes birth dates. One town
 * supplies postcode prefix, town, state and area code together. The mail address is derived from
 * the chosen names and kept to ASCII.
 */
#include "tools/demodata/DemoPatientFactory.h"

#include "tools/demodata/DemoNames.h"
#include "tools/demodata/DemoRandom.h"

namespace {

// Mail addresses keep to ASCII letters, as mail programs expect.
QString mailPart(const QString &name)
{
    // Lowercasing first means only the small umlauts and ß need replacing; e.g. "Jürgen" gives
    // "juergen".
    QString text = name.toLower();
    text.replace(QStringLiteral("ä"), QStringLiteral("ae"));
    text.replace(QStringLiteral("ö"), QStringLiteral("oe"));
    text.replace(QStringLiteral("ü"), QStringLiteral("ue"));
    text.replace(QStringLiteral("ß"), QStringLiteral("ss"));
    text.replace(QLatin1Char(' '), QLatin1Char('-'));
    return text;
}

QString digits(TDemoRandom &random, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(QLatin1Char('0').unicode() + random.between(i == 0 ? 1 : 0, 9));
    return text;
}

} // namespace

TDemoPatient TDemoPatientFactory::make(TDemoRandom &random) const
{
    using namespace DemoNames;
    TDemoPatient p;
    // With chance 0.02 the sex is left unknown (-1); otherwise female (1) with chance 0.58, else
    // male (0).
    const int sex = random.chance(0.02) ? -1 : (random.chance(0.58) ? 1 : 0);  // more women than men, as in most practices
    // Even an unknown sex needs a name list, so a coin decides which one.
    const bool female = sex == 1 || (sex < 0 && random.chance(0.5));
    if (sex >= 0)
        p.geschlecht = sex;
    p.vorname = random.pick(female ? femaleFirstNames() : maleFirstNames());
    if (random.chance(0.12))
        p.zweitname = random.pick(female ? femaleFirstNames() : maleFirstNames());
    p.nachname = random.pick(surnames());
    if (random.chance(0.04))
        p.nachname += QLatin1Char('-') + random.pick(surnames());
    // A double name of two long surnames can exceed 30 characters and is cut there.
    if (p.nachname.size() > 30)
        p.nachname.truncate(30);
    // The age on the reference day is 16 to 88 whole years plus 0 to 364 days.
    p.geburtsdatum = FToday.addYears(-random.between(16, 88)).addDays(-random.between(0, 364));
    if (sex >= 0) {
        p.anrede = female ? QStringLiteral("Frau") : QStringLiteral("Herr");
        // No comma: the letter texts put it after <Briefanrede> themselves.
        p.briefanrede = (female ? QStringLiteral("Sehr geehrte Frau ") : QStringLiteral("Sehr geehrter Herr ")) + p.nachname;
    } else {
        // With an unknown sex, Anrede stays empty and the salutation uses first and last name
        // instead of Frau or Herr.
        p.briefanrede = QStringLiteral("Guten Tag %1 %2").arg(p.vorname, p.nachname);
    }

    const TTown &town = random.pick(towns());
    p.strasse = random.pick(streets()) + QLatin1Char(' ') + QString::number(random.between(1, 120));
    if (random.chance(0.1))
        p.strasse += QChar(QLatin1Char('a').unicode() + random.between(0, 2));
    // Two-digit prefix plus three zero-padded digits; e.g. "20" and 7 give "20007".
    p.postleitzahl = town.postleitzahl + QStringLiteral("%1").arg(random.between(0, 999), 3, 10, QLatin1Char('0'));
    p.wohnort = town.wohnort;
    p.bundesland = town.bundesland;
    p.land = QStringLiteral("Deutschland");
    p.telefonPrivat = town.vorwahl + QLatin1Char(' ') + digits(random, random.between(6, 8));
    static const std::vector<QString> mobilePrefixes{"0151", "0152", "0157", "0160", "0170", "0171", "0176"};
    if (random.chance(0.6))
        p.telefonMobil = random.pick(mobilePrefixes) + QLatin1Char(' ') + digits(random, 7);
    if (random.chance(0.45)) {
        static const std::vector<QString> domains{"example.com", "example.org", "example.net"};
        p.emailAdresse = mailPart(p.vorname) + QLatin1Char('.') + mailPart(p.nachname) + QLatin1Char('@') + random.pick(domains);
    }
    p.krankenkasse = random.pick(insurers());
    // One capital letter A to Z followed by nine digits, the first of them not 0.
    p.krankenkasseVersNr = QChar(QLatin1Char('A').unicode() + random.between(0, 25)) + digits(random, 9);
    if (random.chance(0.15))
        p.abrechnungsfaktor = random.chance(0.5) ? 1.2 : 0.8;
    return p;
}
