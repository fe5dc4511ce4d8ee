/*
 * Draws a fixed 600 by 500 start window: frameless, kept on top, and deleted when closed.
 * paintEvent paints a dark red gradient, a yin-yang sign, the title and a subtitle straight onto
 * the window. The only child widget is the translators label, which exists only when the settings
 * file has a section "Parameter". FromSettings reads that section and builds the window. The
 * constructor centres the window on the primary screen once.
 */
#include "shell/Willkommen.h"

#include "core/StdRegistry.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace {
// BandTop and BandHeight mark the strip below the subtitle, which is drawn from y 340 to 370. The
// translators label is centred vertically in this strip.
constexpr int WindowWidth = 600;
constexpr int WindowHeight = 500;
constexpr int BandTop = 380;
constexpr int BandHeight = 105;
} // namespace

TfmWillkommen::TfmWillkommen(bool HasParameterSection, const QString &Translators, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fmWillkommen"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(WindowWidth, WindowHeight);
    if (HasParameterSection) {
        FTranslators = new QLabel(Translators, this);
        FTranslators->setObjectName(QStringLiteral("lblUebersetzer"));
        FTranslators->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        FTranslators->setWordWrap(true);
        FTranslators->setStyleSheet(QStringLiteral("color: #f4efe2; background: transparent;"));
        // heightForWidth gives the wrapped height at the label's 570-pixel width; when it reports
        // none, the size hint is used instead. With a height of 20, the label's top is 380 + (105
        // - 20) / 2 = 422.
        const int Height = FTranslators->heightForWidth(570) > 0 ? FTranslators->heightForWidth(570)
                                                                 : FTranslators->sizeHint().height();
        // Vertically in the middle of the band below the picture's title.
        FTranslators->setGeometry(15, BandTop + (BandHeight - Height) / 2, 570, Height);
    }
    // Uses the primary screen's full geometry, not its available area. A 1920 by 1080 screen at
    // the origin puts the window at (660, 290). Without a primary screen, the window stays where
    // it is.
    centreOnScreen();
}

// The returned window has no parent and deletes itself when closed. An empty translators value
// still creates an empty label, because only the presence of the section decides whether the label
// exists.
TfmWillkommen *TfmWillkommen::FromSettings(const QString &SettingsFile)
{
    TStdRegistry Registry(SettingsFile);
    const bool HasSection = Registry.OpenKey(QStringLiteral("Parameter"), false);
    const QString Translators = HasSection ? Registry.ReadStringDef(QStringLiteral("Uebersetzer"), QString())
                                           : QString();
    return new TfmWillkommen(HasSection, Translators);
}

void TfmWillkommen::centreOnScreen()
{
    if (const QScreen *Screen = QGuiApplication::primaryScreen()) {
        const QRect Area = Screen->geometry();
        move(Area.x() + (Area.width() - width()) / 2, Area.y() + (Area.height() - height()) / 2);
    }
}

void TfmWillkommen::paintEvent(QPaintEvent *)
{
    QPainter Painter(this);
    Painter.setRenderHint(QPainter::Antialiasing);
    // The gradient runs from top to bottom over the window's full height.
    QLinearGradient Background(0, 0, 0, height());
    Background.setColorAt(0, QColor(120, 24, 30));
    Background.setColorAt(1, QColor(40, 8, 12));
    Painter.fillRect(rect(), Background);

    // Yin and yang in the upper half: the practice's sign.
    const QPointF Centre(width() / 2.0, 170);
    const double R = 110;
    Painter.setPen(QPen(QColor(230, 190, 90), 4));
    Painter.setBrush(QColor(245, 240, 228));
    Painter.drawEllipse(Centre, R, R);
    // The dark half runs along the left half of the big circle from top to bottom. It then goes
    // back up along the two small circles centred R/2 below and R/2 above the centre, which forms
    // the S-shaped border. The two R/8 dots sit in the opposite halves.
    QPainterPath Dark;
    Dark.moveTo(Centre.x(), Centre.y() - R);
    Dark.arcTo(QRectF(Centre.x() - R, Centre.y() - R, 2 * R, 2 * R), 90, 180);
    Dark.arcTo(QRectF(Centre.x() - R / 2, Centre.y(), R, R), 270, -180);
    Dark.arcTo(QRectF(Centre.x() - R / 2, Centre.y() - R, R, R), 270, 180);
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(QColor(30, 20, 20));
    Painter.drawPath(Dark);
    Painter.drawEllipse(QPointF(Centre.x(), Centre.y() + R / 2), R / 8, R / 8);
    Painter.setBrush(QColor(245, 240, 228));
    Painter.drawEllipse(QPointF(Centre.x(), Centre.y() - R / 2), R / 8, R / 8);

    Painter.setPen(QColor(245, 240, 228));
    QFont Title = font();
    Title.setPointSize(28);
    Title.setBold(true);
    Painter.setFont(Title);
    Painter.drawText(QRect(0, 295, width(), 50), Qt::AlignCenter, QStringLiteral("KeloProfessional 3.1"));
    QFont Sub = font();
    Sub.setPointSize(11);
    Painter.setFont(Sub);
    Painter.drawText(QRect(0, 340, width(), 30), Qt::AlignCenter,
                     QStringLiteral("Traditionelle Chinesische Medizin in der Praxis"));
}
