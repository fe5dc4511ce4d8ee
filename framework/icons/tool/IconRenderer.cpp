// Build tool: renders the program's icons from icons.txt into PNG files at
// 16, 24 and 32 pixels and writes a Qt resource file listing them, so that
// the program carries its pictures and never needs an icon theme at run time.
//
//   kelo_icon_renderer <icons.txt> <own svg folder> <theme folder> <output folder>
//
// icons.txt, one entry per line ('#' starts a comment):
//   family <Name> <count>             starts an icon family
//   <index> <key> <source> <meaning…> one image of the current family
//   glyph <BUTTON> <source> <sizes>   a navigator glyph pair (sizes: all | 16)
// A source is "theme:<icon name>[@<largest design size>]" or "own:<file>.svg";
// "a+b" draws b over a.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>
#include <stdexcept>

namespace {

constexpr int kSizes[] = {16, 24, 32};

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// Breeze pictures take their colours from a style sheet through the element
// classes ("ColorScheme-Text" …) and "currentColor"; the SVG renderer only
// knows plain colours, so the class colour is written into each element.
QByteArray resolveCurrentColor(const QByteArray &svg)
{
    QString text = QString::fromUtf8(svg);
    QMap<QString, QString> classColours;
    static const QRegularExpression rule(R"(\.(ColorScheme-[A-Za-z]+)\s*\{[^}]*?color\s*:\s*(#[0-9A-Fa-f]{3,6}))");
    for (auto it = rule.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        classColours.insert(match.captured(1), match.captured(2));
    }
    static const QRegularExpression tag(R"(<[^>]*>)");
    static const QRegularExpression classAttr(R"re(class\s*=\s*"([^"]*)")re");
    QString result;
    qsizetype last = 0;
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        QString element = match.captured(0);
        QString colour = QStringLiteral("#232629");
        const auto cls = classAttr.match(element);
        if (cls.hasMatch()) {
            for (const QString &name : cls.captured(1).split(' ', Qt::SkipEmptyParts))
                if (classColours.contains(name))
                    colour = classColours.value(name);
        }
        element.replace(QStringLiteral("currentColor"), colour);
        result += text.mid(last, match.capturedStart() - last) + element;
        last = match.capturedEnd();
    }
    result += text.mid(last);
    return result.toUtf8();
}

class SourceResolver
{
public:
    SourceResolver(QString ownFolder, QString themeFolder)
        : FOwnFolder(std::move(ownFolder)), FThemeFolder(std::move(themeFolder)) {}

    // The file that serves best at the given size, and the size it was drawn
    // for (0 for a scalable drawing of ours).
    std::pair<QString, int> find(const QString &source, int size) const
    {
        if (source.startsWith("own:")) {
            const QString path = FOwnFolder + '/' + source.mid(4);
            if (!QFileInfo::exists(path))
                fail("Eigene Zeichnung fehlt: " + path);
            return {path, 0};
        }
        if (!source.startsWith("theme:"))
            fail("Unbekannte Bildquelle: " + source);
        // "theme:name@22" takes no design larger than 22 pixels: Breeze draws
        // some icons in colour at 32 pixels only, and an icon should look the
        // same at every size.
        const QString name = source.mid(6).section('@', 0, 0);
        const int largestDesign = source.contains('@') ? source.section('@', 1).toInt() : 32;
        // Breeze draws each icon anew for 16, 22 and 32 pixels; the design
        // nearest the wanted size keeps its lines on whole pixels.
        QList<int> preferred;
        if (size == 16) preferred = {16, 22, 32};
        else if (size == 24) preferred = {22, 32, 16};
        else preferred = {32, 22, 16};
        preferred.removeIf([largestDesign](int designSize) { return designSize > largestDesign; });
        static const QStringList contexts = {"actions", "places", "status", "mimetypes", "emblems", "apps",
                                             "categories", "devices", "preferences"};
        for (int designSize : preferred)
            for (const QString &context : contexts) {
                const QString path = QStringLiteral("%1/%2/%3/%4.svg").arg(FThemeFolder, context).arg(designSize).arg(name);
                if (QFileInfo::exists(path))
                    return {QFileInfo(path).canonicalFilePath(), designSize};
            }
        fail("Symbol nicht im Thema gefunden: " + name + " (" + FThemeFolder + ")");
    }

private:
    QString FOwnFolder;
    QString FThemeFolder;
};

QImage render(const SourceResolver &resolver, const QString &source, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QString &layer : source.split('+')) {
        const auto [path, designSize] = resolver.find(layer, size);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            fail("Datei nicht lesbar: " + path);
        QSvgRenderer svg(resolveCurrentColor(file.readAll()));
        if (!svg.isValid())
            fail("Kein gültiges SVG: " + path);
        // A 22-pixel design sits in the middle of 24 pixels rather than being
        // blurred by stretching; every other design fills the square.
        QRectF target(0, 0, size, size);
        if (designSize == 22 && size == 24)
            target = QRectF(1, 1, 22, 22);
        svg.render(&painter, target);
    }
    painter.end();
    return image;
}

// The disabled glyph of a navigator button: grey and faint.
QImage disabledGlyph(const QImage &normal)
{
    QImage grey = normal.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int g = qGray(line[x]);
            line[x] = qRgba(g, g, g, qAlpha(line[x]) / 2);
        }
    }
    return grey;
}

void writePng(const QImage &image, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path, "PNG"))
        fail("Bild nicht schreibbar: " + path);
}

struct Entry
{
    int lineNo = 0;
    QStringList fields;
};

int run(const QStringList &args)
{
    if (args.size() != 5)
        fail("Aufruf: kelo_icon_renderer <icons.txt> <eigene SVGs> <Themenordner> <Ausgabeordner>");
    const SourceResolver resolver(args[2], args[3]);
    const QString outDir = args[4];
    QFile manifest(args[1]);
    if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text))
        fail("Liste nicht lesbar: " + args[1]);

    QStringList resourceFiles;
    QString family;
    int familyCount = 0;
    int expectedIndex = 0;
    auto closeFamily = [&](int lineNo) {
        if (!family.isEmpty() && expectedIndex != familyCount)
            fail(QStringLiteral("Zeile %1: Familie %2 hat %3 statt %4 Bilder")
                     .arg(lineNo).arg(family).arg(expectedIndex).arg(familyCount));
    };

    QTextStream in(&manifest);
    int lineNo = 0;
    while (!in.atEnd()) {
        ++lineNo;
        const QString line = in.readLine().section('#', 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QRegularExpression("\\s+"));
        if (fields[0] == "family") {
            closeFamily(lineNo);
            if (fields.size() != 3)
                fail(QStringLiteral("Zeile %1: family <Name> <Anzahl>").arg(lineNo));
            family = fields[1];
            familyCount = fields[2].toInt();
            expectedIndex = 0;
        } else if (fields[0] == "glyph") {
            if (fields.size() != 4)
                fail(QStringLiteral("Zeile %1: glyph <KNOPF> <Quelle> <all|16>").arg(lineNo));
            const QString button = fields[1].toLower();
            for (int dim = 0; dim < 3; ++dim) {
                if (dim > 0 && fields[3] == "16")
                    break;
                const int size = kSizes[dim];
                const QImage normal = render(resolver, fields[2], size);
                QImage pair(size * 2, size, QImage::Format_ARGB32_Premultiplied);
                pair.fill(Qt::transparent);
                QPainter painter(&pair);
                painter.drawImage(0, 0, normal);
                painter.drawImage(size, 0, disabledGlyph(normal));
                painter.end();
                const QString name = dim == 0 ? QStringLiteral("dbn_%1").arg(button)
                                              : QStringLiteral("dbn_%1_dim%2").arg(button).arg(dim);
                const QString rel = "glyphs/" + name + ".png";
                writePng(pair, outDir + '/' + rel);
                resourceFiles << rel;
            }
        } else {
            if (family.isEmpty())
                fail(QStringLiteral("Zeile %1: Bild ohne Familie").arg(lineNo));
            bool ok = false;
            const int index = fields[0].toInt(&ok);
            if (!ok || index != expectedIndex || fields.size() < 4)
                fail(QStringLiteral("Zeile %1: erwartet Bild %2 mit Schlüssel, Quelle und Bedeutung").arg(lineNo).arg(expectedIndex));
            for (int size : kSizes) {
                const QString rel = QStringLiteral("icons/%1/%2/%3.png").arg(family).arg(size).arg(index);
                writePng(render(resolver, fields[2], size), outDir + '/' + rel);
                resourceFiles << rel;
            }
            ++expectedIndex;
        }
    }
    closeFamily(lineNo);

    QFile qrc(outDir + "/kelo_icons.qrc");
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
        fail("Ressourcenliste nicht schreibbar: " + qrc.fileName());
    QTextStream out(&qrc);
    out << "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/kelo\">\n";
    for (const QString &file : resourceFiles)
        out << "  <file>" << file << "</file>\n";
    out << "</qresource>\n</RCC>\n";
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    try {
        return run(app.arguments());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "kelo_icon_renderer: %s\n", error.what());
        return 1;
    }
}
