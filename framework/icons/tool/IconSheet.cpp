// Draws every icon of the program at every size, normal and disabled, with
// its image index, and every navigator glyph pair, into one PNG: the sheet to
// look at whenever an icon is added or changed.
//
//   kelo_iconsheet <file.png>

#include "framework/Bilder.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

// Families are drawn top to bottom in this order, each under its name in bold.
constexpr TImageFamily kFamilies[] = {TImageFamily::Application, TImageFamily::Action, TImageFamily::View,
                                      TImageFamily::ViewState, TImageFamily::Patient, TImageFamily::Option,
                                      TImageFamily::Theory, TImageFamily::Help, TImageFamily::Misc};
// The left column holds the family names and row labels; icon cells start at this x.
constexpr int kLabelWidth = 150;
// Each image index takes one 42-pixel column, of which the white square is 38 pixels (kCell - 4),
// so even a 32-pixel icon keeps a 3-pixel margin on each side.
constexpr int kCell = 42;

} // namespace

int main(int argc, char *argv[])
{
    // The offscreen platform lets the sheet be painted without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: kelo_iconsheet <Datei.png>\n");
        return 2;
    }
    TBilderModule bilder(nullptr);

    const int rowsPerFamily = 3 * 2;  // three sizes, normal and disabled
    // Each family takes 20 for its title, six rows of 42 and 4 after, so 276; with nine families,
    // a 20-pixel navigator title and three 50-pixel glyph rows, y ends at 2664 of the 2694 pixels.
    const int height = 20 + static_cast<int>(std::size(kFamilies)) * (rowsPerFamily * kCell + 24) + 3 * (kCell + 8) + 40;
    // The width leaves room for 28 index columns: 150 + 28 × 42 + 20 = 1346 pixels.
    QImage sheet(kLabelWidth + 28 * kCell + 20, height, QImage::Format_ARGB32);
    sheet.fill(QColor("#eff0f1"));
    QPainter painter(&sheet);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);

    int y = 10;
    for (TImageFamily family : kFamilies) {
        painter.setPen(Qt::black);
        QFont bold = font;
        bold.setBold(true);
        painter.setFont(bold);
        painter.drawText(10, y + 14, TBilderModule::FamilyName(family));
        painter.setFont(font);
        y += 20;
        // Walks the dimension values from dn16x16 to dn32x32 as integers, one pair of rows
        // (normal, disabled) per size.
        for (int dimension = dn16x16; dimension <= dn32x32; ++dimension) {
            const TPngImageList &list = bilder.Images(family, static_cast<TDimension>(dimension));
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
                painter.setPen(QColor("#555"));
                painter.drawText(10, y + 22, QStringLiteral("%1 px%2").arg(list.Width()).arg(mode == QIcon::Disabled ? ", gesperrt" : ""));
                for (int index = 0; index < list.Count(); ++index) {
                    const int x = kLabelWidth + index * kCell;
                    painter.fillRect(x, y, kCell - 4, kCell - 4, Qt::white);
                    // Centres the icon in its 38-pixel square: a 16-pixel icon starts 11 pixels
                    // in, a 24-pixel one 7, a 32-pixel one 3; the disabled row passes enabled =
                    // false.
                    list.Draw(painter, x + (kCell - 4 - list.Width()) / 2, y + 1, index, mode == QIcon::Normal);
                    // The index number goes only under the first row of a family, at y+26, below
                    // the 16-pixel icon drawn from y+1 to y+17.
                    if (dimension == dn16x16 && mode == QIcon::Normal) {
                        painter.setPen(QColor("#333"));
                        painter.drawText(QRect(x, y + 26, kCell - 4, 12), Qt::AlignCenter, QString::number(index));
                    }
                }
                y += kCell;
            }
        }
        y += 4;
    }

    painter.setPen(Qt::black);
    painter.drawText(10, y + 14, QStringLiteral("Navigator"));
    y += 20;
    for (int dimension = dn16x16; dimension <= dn32x32; ++dimension) {
        // NavigatorGlyphs takes no size, so the module's dimension is set before each row of glyph
        // pairs.
        bilder.SetDimension(static_cast<TDimension>(dimension));
        int x = kLabelWidth;
        for (int button = 0; button <= static_cast<int>(TNavigateBtn::nbRefresh); ++button) {
            const QPixmap glyphs = bilder.NavigatorGlyphs(static_cast<TNavigateBtn>(button));
            // A white frame 2 pixels wide on each side; the next pair starts 6 pixels after the
            // frame.
            painter.fillRect(x, y, glyphs.width() + 4, glyphs.height() + 4, Qt::white);
            painter.drawPixmap(x + 2, y + 2, glyphs);
            x += glyphs.width() + 10;
        }
        y += kCell + 8;
    }
    painter.end();
    if (!sheet.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "kelo_iconsheet: %s nicht schreibbar\n", argv[1]);
        return 1;
    }
    return 0;
}
