/*
 * Turns the line-based outline text into an Outline of sized, styled shapes. parseText feeds each
 * non-blank, non-comment line, split into words, to parseLine. Outside a shape, parseLine accepts
 * size, background and shape. Inside a shape, parseShapeLine handles style lines and "end", and
 * passes everything else to parsePathCommand, which grows the shape's QPainterPath. The parser's
 * state is the current line number, the open shape, whether a subpath is open and the names
 * already finished. Every fault goes through fail, which throws a ChartError for the line being
 * parsed.
 */
#include "tools/chartgen/OutlineParser.h"

#include "tools/chartgen/ChartError.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>

namespace chartgen {

Outline OutlineParser::parseFile(const QString &fileName)
{
    QFile file(fileName);
    // A file that cannot be opened throws a ChartError that includes Qt's error text. The contents
    // are decoded as UTF-8.
    if (!file.open(QIODevice::ReadOnly))
        throw ChartError(QStringLiteral("%1: Datei kann nicht gelesen werden (%2)").arg(fileName, file.errorString()));
    return parseText(QString::fromUtf8(file.readAll()), fileName);
}

Outline OutlineParser::parseText(const QString &text, const QString &fileName)
{
    OutlineParser parser(fileName);
    // Splits only on '\n'. A trailing '\r' from Windows line ends is removed by trimmed() below.
    const QStringList lines = text.split(QLatin1Char('\n'));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString &raw : lines) {
        // The counter is advanced before blank and comment lines are skipped, so m_line always
        // matches the 1-based line in the file.
        ++parser.m_line;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The trimmed line is not empty here, so the word list always has at least one entry,
        // which parseLine relies on.
        parser.parseLine(line.split(blanks, Qt::SkipEmptyParts));
    }
    // A shape still open at the end of the text is reported at the line where that shape began,
    // not at the last line.
    if (parser.m_inShape)
        throw ChartError::at(fileName, parser.m_shape.line,
                             QStringLiteral("Form \"%1\" wird nicht mit \"end\" abgeschlossen").arg(parser.m_shape.name));
    if (!parser.m_sized)
        throw ChartError::at(fileName, 1, QStringLiteral("Die Bildgröße fehlt (\"size Breite Höhe\")"));
    return parser.m_outline;
}

void OutlineParser::parseLine(const QStringList &words)
{
    const QString keyword = words.first();
    const QStringList args = words.mid(1);
    // Inside a shape, every line, including "size" or "background", goes to the shape handling.
    // There those two words end up as unknown path commands.
    if (m_inShape) {
        parseShapeLine(keyword, args);
        return;
    }
    if (keyword == QLatin1String("size")) {
        expectArgs(keyword, args, 2);
        if (m_sized)
            fail(QStringLiteral("Die Bildgröße ist schon angegeben"));
        // int() truncates, so "640.7" gives 640. Both sides must then be between 1 and 8000.
        m_outline.width = int(number(args[0]));
        m_outline.height = int(number(args[1]));
        if (m_outline.width < 1 || m_outline.height < 1 || m_outline.width > 8000 || m_outline.height > 8000)
            fail(QStringLiteral("Unzulässige Bildgröße %1 x %2").arg(args[0], args[1]));
        m_sized = true;
    } else if (keyword == QLatin1String("background")) {
        expectArgs(keyword, args, 1);
        m_outline.background = colour(args[0]);
    } else if (keyword == QLatin1String("shape")) {
        // The size must come first because point() checks coordinates against the width and
        // height, which are still 0 before a size line.
        if (!m_sized)
            fail(QStringLiteral("Vor der ersten Form muss die Bildgröße stehen"));
        if (args.size() != 1)
            fail(QStringLiteral("\"shape\" erwartet genau einen Namen ohne Leerzeichen"));
        // Starting from a fresh Shape keeps fill, stroke and path from carrying over from the
        // previous shape. Closing the subpath flag means the new path must begin with M.
        m_shape = Shape();
        m_shape.name = args[0];
        m_shape.line = m_line;
        m_inShape = true;
        m_subpathOpen = false;
    } else {
        fail(QStringLiteral("Unbekannte Angabe \"%1\" außerhalb einer Form").arg(keyword));
    }
}

void OutlineParser::parseShapeLine(const QString &keyword, const QStringList &args)
{
    if (keyword == QLatin1String("end")) {
        expectArgs(keyword, args, 0);
        if (m_shape.path.isEmpty())
            fail(QStringLiteral("Form \"%1\" hat keinen Umriss").arg(m_shape.name));
        // A shape must draw something: either a fill other than none, or a stroke with a positive
        // width.
        if (m_shape.fill.kind == Paint::Kind::None && m_shape.stroke.width <= 0)
            fail(QStringLiteral("Form \"%1\" hat weder Füllung noch Linie").arg(m_shape.name));
        // With "union", winding fill followed by simplified() merges overlapping subpaths into one
        // area with a single outline.
        if (m_shape.united) {
            m_shape.path.setFillRule(Qt::WindingFill);
            m_shape.path = m_shape.path.simplified();
        }
        m_outline.shapes.append(m_shape);
        // A name is recorded only at "end", so "within" can refer only to shapes already finished,
        // and never to the shape itself. A repeated name is accepted and stays in the set once.
        m_names.insert(m_shape.name);
        m_inShape = false;
    } else if (keyword == QLatin1String("shape")) {
        fail(QStringLiteral("Form \"%1\" ist noch nicht mit \"end\" abgeschlossen").arg(m_shape.name));
    } else if (keyword == QLatin1String("fill")) {
        // A later "fill" or "stroke" line replaces the earlier one for the same shape.
        m_shape.fill = parseFill(args);
    } else if (keyword == QLatin1String("stroke")) {
        m_shape.stroke = parseStroke(args);
    } else if (keyword == QLatin1String("opacity")) {
        expectArgs(keyword, args, 1);
        m_shape.opacity = number(args[0]);
        if (m_shape.opacity < 0.0 || m_shape.opacity > 1.0)
            fail(QStringLiteral("Deckkraft muss zwischen 0 und 1 liegen"));
    } else if (keyword == QLatin1String("within")) {
        expectArgs(keyword, args, 1);
        if (!m_names.contains(args[0]))
            fail(QStringLiteral("\"within\" nennt keine vorher beschriebene Form: \"%1\"").arg(args[0]));
        m_shape.within = args[0];
    } else if (keyword == QLatin1String("union")) {
        expectArgs(keyword, args, 0);
        m_shape.united = true;
    } else if (keyword == QLatin1String("shade")) {
        expectArgs(keyword, args, 2);
        m_shape.shadeColour = colour(args[0]);
        m_shape.shadeWidth = number(args[1]);
        // The shade width must be greater than 0 and at most 80. A width of exactly 0 is rejected
        // even though it is the default.
        if (m_shape.shadeWidth <= 0.0 || m_shape.shadeWidth > 80.0)
            fail(QStringLiteral("Schattierungsbreite muss zwischen 0 und 80 Pixeln liegen"));
    } else if (keyword == QLatin1String("blur")) {
        expectArgs(keyword, args, 1);
        m_shape.blur = number(args[0]);
        if (m_shape.blur < 0.0 || m_shape.blur > 60.0)
            fail(QStringLiteral("Weichzeichnung muss zwischen 0 und 60 Pixeln liegen"));
    } else {
        // Any keyword not handled above is treated as a path command, and parsePathCommand rejects
        // unknown ones.
        parsePathCommand(keyword, args);
    }
}

void OutlineParser::parsePathCommand(const QString &command, const QStringList &args)
{
    QPainterPath &path = m_shape.path;
    if (command == QLatin1String("M")) {
        expectArgs(command, args, 2);
        // M starts a new subpath, which unlocks L, C, Q and Z.
        path.moveTo(point(args, 0));
        m_subpathOpen = true;
        return;
    }
    if (command == QLatin1String("ellipse")) {
        expectArgs(command, args, 4);
        const QPointF centre = point(args, 0);
        const double rx = number(args[2]);
        const double ry = number(args[3]);
        if (rx <= 0 || ry <= 0)
            fail(QStringLiteral("Ellipsenradien müssen positiv sein"));
        // addEllipse adds a complete closed subpath of its own, so a following L must be preceded
        // by a new M.
        path.addEllipse(centre, rx, ry);
        m_subpathOpen = false;
        return;
    }
    // Unknown words are rejected before the M check, so a typo is reported as unknown rather than
    // as a missing M.
    if (command != QLatin1String("L") && command != QLatin1String("C") && command != QLatin1String("Q")
        && command != QLatin1String("Z"))
        fail(QStringLiteral("Unbekannter Befehl \"%1\"").arg(command));
    if (!m_subpathOpen)
        fail(QStringLiteral("\"%1\" ohne vorangehendes \"M\"").arg(command));
    if (command == QLatin1String("L")) {
        expectArgs(command, args, 2);
        path.lineTo(point(args, 0));
    } else if (command == QLatin1String("C")) {
        expectArgs(command, args, 6);
        path.cubicTo(point(args, 0), point(args, 2), point(args, 4));
    } else if (command == QLatin1String("Q")) {
        expectArgs(command, args, 4);
        path.quadTo(point(args, 0), point(args, 2));
    } else {
        expectArgs(command, args, 0);
        // Z closes the subpath and ends it, so drawing on requires another M.
        path.closeSubpath();
        m_subpathOpen = false;
    }
}

Paint OutlineParser::parseFill(const QStringList &args) const
{
    Paint paint;
    if (args.isEmpty())
        fail(QStringLiteral("\"fill\" ohne Angabe"));
    if (args[0] == QLatin1String("none")) {
        // "fill none" takes no further words and leaves the default Paint of kind None.
        expectArgs(QStringLiteral("fill none"), args.mid(1), 0);
        return paint;
    }
    // Any first word starting with '#' is a solid fill and must be the only word.
    if (args[0].startsWith(QLatin1Char('#'))) {
        expectArgs(QStringLiteral("fill"), args, 1);
        paint.kind = Paint::Kind::Solid;
        paint.colour = colour(args[0]);
        return paint;
    }
    int firstStop = 0;
    if (args[0] == QLatin1String("linear")) {
        // This check covers only the coordinates "linear x1 y1 x2 y2". The number of colour stops
        // is checked after the loop.
        if (args.size() < 5)
            fail(QStringLiteral("\"fill linear\" erwartet x1 y1 x2 y2 und Farbstufen"));
        paint.kind = Paint::Kind::Linear;
        paint.from = point(args, 1);
        paint.to = point(args, 3);
        firstStop = 5;
    } else if (args[0] == QLatin1String("radial")) {
        // For "radial cx cy r", the colour stops begin at index 4.
        if (args.size() < 4)
            fail(QStringLiteral("\"fill radial\" erwartet cx cy r und Farbstufen"));
        paint.kind = Paint::Kind::Radial;
        paint.from = point(args, 1);
        paint.radius = number(args[3]);
        if (paint.radius <= 0)
            fail(QStringLiteral("Der Radius eines Verlaufs muss positiv sein"));
        firstStop = 4;
    } else {
        fail(QStringLiteral("Unbekannte Füllung \"%1\"").arg(args[0]));
    }
    // Starting below 0 lets the first stop sit at 0. The comparison is "<", so two stops at the
    // same position are accepted.
    double previous = -1.0;
    for (int i = firstStop; i < args.size(); ++i) {
        // The colon must exist and not be the first character: "0.5:#ff0000" splits at index 3
        // into position 0.5 and colour "#ff0000".
        const int colon = args[i].indexOf(QLatin1Char(':'));
        if (colon < 1)
            fail(QStringLiteral("Farbstufe \"%1\" hat nicht die Form Position:#Farbe").arg(args[i]));
        GradientStop stop;
        stop.position = number(args[i].left(colon));
        stop.colour = colour(args[i].mid(colon + 1));
        if (stop.position < 0.0 || stop.position > 1.0 || stop.position < previous)
            fail(QStringLiteral("Farbstufen müssen aufsteigend zwischen 0 und 1 liegen"));
        previous = stop.position;
        paint.stops.append(stop);
    }
    if (paint.stops.size() < 2)
        fail(QStringLiteral("Ein Verlauf braucht mindestens zwei Farbstufen"));
    return paint;
}

Stroke OutlineParser::parseStroke(const QStringList &args) const
{
    Stroke stroke;
    // Only the single word "none" gives the default stroke with width 0, meaning no outline.
    if (args.size() == 1 && args[0] == QLatin1String("none"))
        return stroke;
    if (args.size() < 2 || args.size() > 3)
        fail(QStringLiteral("\"stroke\" erwartet Farbe und Breite (und wahlweise \"dashed\")"));
    stroke.colour = colour(args[0]);
    stroke.width = number(args[1]);
    // The width must be greater than 0 and at most 40.
    if (stroke.width <= 0.0 || stroke.width > 40.0)
        fail(QStringLiteral("Linienbreite muss zwischen 0 und 40 liegen"));
    if (args.size() == 3) {
        if (args[2] != QLatin1String("dashed"))
            fail(QStringLiteral("Unbekannte Linienart \"%1\"").arg(args[2]));
        stroke.dashed = true;
    }
    return stroke;
}

QColor OutlineParser::colour(const QString &text) const
{
    // Only '#' followed by exactly 6 or 8 hex digits passes. QColor::fromString reads 8 digits
    // with the alpha first.
    static const QRegularExpression pattern(QStringLiteral("^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"));
    if (!pattern.match(text).hasMatch())
        fail(QStringLiteral("Farbe \"%1\" ist nicht #RRGGBB oder #AARRGGBB").arg(text));
    return QColor::fromString(text);
}

double OutlineParser::number(const QString &text) const
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        fail(QStringLiteral("\"%1\" ist keine Zahl").arg(text));
    return value;
}

QPointF OutlineParser::point(const QStringList &args, int index) const
{
    // Callers check the argument count first, so index and index + 1 are always present.
    const QPointF p(number(args[index]), number(args[index + 1]));
    // Control points may reach a little past the edge; anything further is a typing error.
    const double margin = 200.0;
    // The allowed area is the picture enlarged by 200 on every side. For a width of 800, x may
    // range from -200 to 1000.
    if (p.x() < -margin || p.y() < -margin || p.x() > m_outline.width + margin || p.y() > m_outline.height + margin)
        fail(QStringLiteral("Punkt (%1, %2) liegt weit außerhalb des Bildes").arg(args[index], args[index + 1]));
    return p;
}

void OutlineParser::expectArgs(const QString &keyword, const QStringList &args, int count) const
{
    if (args.size() != count)
        fail(QStringLiteral("\"%1\" erwartet %2 Angaben, gefunden %3").arg(keyword).arg(count).arg(args.size()));
}

void OutlineParser::fail(const QString &message) const
{
    // Uses m_line, so every fault names the line currently being parsed.
    throw ChartError::at(m_file, m_line, message);
}

} // namespace chartgen
