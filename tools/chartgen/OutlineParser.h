#pragma once

#include "tools/chartgen/Outline.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace chartgen {

// Reads the text format of a layer outline (see data/charts/README.md).
// Every fault is reported as a ChartError naming the file and the line.
class OutlineParser {
public:
    static Outline parseFile(const QString &fileName);
    static Outline parseText(const QString &text, const QString &fileName);

private:
    OutlineParser(const QString &fileName) : m_file(fileName) {}
    void parseLine(const QStringList &words);
    void parseShapeLine(const QString &keyword, const QStringList &args);
    void parsePathCommand(const QString &command, const QStringList &args);
    Paint parseFill(const QStringList &args) const;
    Stroke parseStroke(const QStringList &args) const;
    QColor colour(const QString &text) const;
    double number(const QString &text) const;
    QPointF point(const QStringList &args, int index) const;
    void expectArgs(const QString &keyword, const QStringList &args, int count) const;
    [[noreturn]] void fail(const QString &message) const;

    QString m_file;
    int m_line = 0;
    Outline m_outline;
    bool m_sized = false;
    bool m_inShape = false;
    bool m_subpathOpen = false;
    Shape m_shape;
    QSet<QString> m_names; // shapes defined so far
};

} // namespace chartgen
