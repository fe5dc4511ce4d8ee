#pragma once

#include <QDir>
#include <QImage>
#include <QString>

// Where tests leave pictures for a human to look at.
inline QString TestOutputPath(const QString &FileName)
{
    QString Folder = qEnvironmentVariable("KELO_TEST_TMP");
    if (Folder.isEmpty())
        Folder = QDir::tempPath();
    QDir().mkpath(Folder);
    return QDir(Folder).filePath(FileName);
}

#include <QPainter>
#include <QPainterPath>

// A made-up chart layer: a body-coloured figure on a light background, so a
// rendered chart can be judged by eye.
inline QImage DrawnChartPicture(int Width, int Height, QColor Background = QColor(236, 240, 244))
{
    QImage Picture(Width, Height, QImage::Format_RGB32);
    Picture.fill(Background);
    QPainter Painter(&Picture);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setPen(QPen(QColor(150, 100, 80), 2));
    Painter.setBrush(QColor(240, 200, 170));
    const double W = Width, H = Height;
    QPainterPath Figure;
    Figure.addEllipse(QPointF(W * 0.5, H * 0.13), W * 0.09, H * 0.09); // head
    Figure.addRoundedRect(QRectF(W * 0.36, H * 0.23, W * 0.28, H * 0.38), 20, 20); // trunk
    Figure.addRoundedRect(QRectF(W * 0.22, H * 0.24, W * 0.12, H * 0.34), 12, 12); // arms
    Figure.addRoundedRect(QRectF(W * 0.66, H * 0.24, W * 0.12, H * 0.34), 12, 12);
    Figure.addRoundedRect(QRectF(W * 0.37, H * 0.62, W * 0.12, H * 0.34), 12, 12); // legs
    Figure.addRoundedRect(QRectF(W * 0.51, H * 0.62, W * 0.12, H * 0.34), 12, 12);
    Painter.drawPath(Figure.simplified());
    return Picture;
}
