/*
 * Builds the change-history dialog: a read-only table with one row per field and one column per
 * stored version, ending with the current content or a deletion column. Each cell after the first
 * column is the word diff against the cell to its left, produced by Vergleich. Vergleich splits
 * both texts with Woerter, aligns them through a longest-common-subsequence table and emits
 * escaped HTML with struck-out and highlighted words. Wert turns each field's JSON value into the
 * text that is compared.
 */
#include "framework/Aenderungsverlaufsdialog.h"

#include "core/KeloDateTime.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Words with the blanks that follow them, so that the marked text keeps its
// line breaks and spacing.
QStringList Woerter(const QString &Text)
{
    QStringList Liste;
    // Each match is a run of non-blanks with its trailing blanks, or leading blanks alone. "  a
    // b\n" yields "  ", "a ", "b\n", so joining the pieces restores the text exactly.
    static const QRegularExpression Wort(QStringLiteral("\\S+\\s*|\\s+"));
    auto It = Wort.globalMatch(Text);
    while (It.hasNext())
        Liste << It.next().captured(0);
    return Liste;
}

QString Html(const QString &Text)
{
    // Escaping comes first so that the inserted <br> tags stay markup.
    return Text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

QString Wert(const QJsonValue &V)
{
    // Null and missing values, and any value that is neither a number nor a string (booleans, for
    // instance), read as an empty string; numbers go through QString::number.
    if (V.isNull() || V.isUndefined())
        return QString();
    if (V.isDouble())
        return QString::number(V.toDouble());
    return V.toString();
}

} // namespace

QString TfmAenderungsverlauf::Vergleich(const QString &Vorher, const QString &Nachher)
{
    const QStringList A = Woerter(Vorher);
    const QStringList B = Woerter(Nachher);
    // Longest common subsequence of the words (trailing blanks ignored).
    const auto Gleich = [&](qsizetype i, qsizetype j) { return A[i].trimmed() == B[j].trimmed(); };
    // L[i][j] holds the length of the longest common subsequence of A from i and B from j. The
    // extra row and column of zeros end the recurrence. The table grows with the product of both
    // word counts.
    std::vector<std::vector<int>> L(A.size() + 1, std::vector<int>(B.size() + 1, 0));
    for (qsizetype i = A.size() - 1; i >= 0; --i)
        for (qsizetype j = B.size() - 1; j >= 0; --j)
            L[i][j] = Gleich(i, j) ? L[i + 1][j + 1] + 1 : std::max(L[i + 1][j], L[i][j + 1]);
    QString Ergebnis;
    qsizetype i = 0, j = 0;
    // The walk follows the table. At a tie, deletion goes first. Example: "rot blau" to "rot
    // grün": rot matches, then blau and grün tie at 0 and 0, so blau is struck out and grün is
    // highlighted after it.
    while (i < A.size() || j < B.size()) {
        if (i < A.size() && j < B.size() && Gleich(i, j)) {
            // On matching words the new word is emitted, so the new spacing is the one shown.
            Ergebnis += Html(B[j]);
            ++i;
            ++j;
        } else if (i < A.size() && (j == B.size() || L[i + 1][j] >= L[i][j + 1])) {
            // What went comes before what replaced it.
            Ergebnis += QStringLiteral("<s style=\"color:#9c0006\">%1</s>").arg(Html(A[i]));
            ++i;
        } else {
            // Reached when A is used up or when skipping B's word keeps a longer common run.
            Ergebnis += QStringLiteral("<span style=\"background-color:#c6efce\">%1</span>").arg(Html(B[j]));
            ++j;
        }
    }
    return Ergebnis;
}

TfmAenderungsverlauf::TfmAenderungsverlauf(QWidget *Parent, const QString &Titel,
                                           std::vector<Aenderungsverlauf::TVersion> Versionen, const TFelder &Felder,
                                           const QJsonObject &Aktuell)
    : QDialog(Parent)
{
    setObjectName(QStringLiteral("fmAenderungsverlauf"));
    setWindowTitle(QStringLiteral("\u00C4nderungsverlauf \u2013 %1").arg(Titel));
    auto *Layout = new QVBoxLayout(this);
    auto *Hinweis = new QLabel(Versionen.empty()
                                   ? QStringLiteral("Dieser Eintrag wurde seit seiner Anlage nicht ge\u00E4ndert.")
                                   : QStringLiteral("Jede Spalte zeigt, was bis zur \u00C4nderung darunter galt. "
                                                    "<span style=\"background-color:#c6efce\">Hinzugef\u00FCgt</span>, "
                                                    "<s style=\"color:#9c0006\">entfernt</s>."),
                               this);
    Hinweis->setWordWrap(true);
    Layout->addWidget(Hinweis);

    // One column per version, the current content last.
    struct TSpalte
    {
        QString Kopf;
        QJsonObject Inhalt;
        bool Geloescht = false;
    };
    // A text the window replaces is deleted and written anew; only a
    // deletion nothing followed is one for the reader.
    const bool Geloescht = Aktuell.isEmpty() && !Versionen.empty();
    std::vector<TSpalte> Spalten;
    for (size_t i = 0; i < Versionen.size(); ++i) {
        const Aenderungsverlauf::TVersion &V = Versionen[i];
        const bool Zuletzt = i + 1 == Versionen.size();
        // In that case the last version's header names the deletion as its action, since that
        // change ended it.
        const QString Aktion = Zuletzt && Geloescht ? QStringLiteral("gel\u00F6scht") : QStringLiteral("ge\u00E4ndert");
        // Each header gives the version's end time, the action and the user who made it.
        Spalten.push_back({QStringLiteral("bis %1\n%2 von %3")
                               .arg(KeloDateTime::formatShortDateTime(V.Zeitpunkt), Aktion, V.Benutzer),
                           V.Inhalt, false});
    }
    if (Geloescht)
        Spalten.push_back({QStringLiteral("jetzt\ngel\u00F6scht"), QJsonObject(), true});
    else
        Spalten.push_back({QStringLiteral("jetzt"), Aktuell, false});

    FTabelle = new QTableWidget(static_cast<int>(Felder.size()), static_cast<int>(Spalten.size()), this);
    FTabelle->setObjectName(QStringLiteral("tblVersionen"));
    FTabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTabelle->setSelectionMode(QAbstractItemView::NoSelection);
    QStringList Zeilen;
    for (const auto &Feld : Felder)
        Zeilen << Feld.second;
    FTabelle->setVerticalHeaderLabels(Zeilen);
    QStringList Koepfe;
    for (const TSpalte &S : Spalten)
        Koepfe << S.Kopf;
    FTabelle->setHorizontalHeaderLabels(Koepfe);
    for (int Zeile = 0; Zeile < static_cast<int>(Felder.size()); ++Zeile) {
        QString Vorher;
        for (int Spalte = 0; Spalte < static_cast<int>(Spalten.size()); ++Spalte) {
            // A field missing from a version's JSON reads as empty, so it shows as wholly added or
            // removed against its neighbours.
            const QString Text = Wert(Spalten[Spalte].Inhalt.value(Felder[Zeile].first));
            auto *Zelle = new QLabel(this);
            Zelle->setObjectName(QStringLiteral("Version_%1_%2").arg(Zeile).arg(Spalte));
            Zelle->setWordWrap(true);
            Zelle->setTextFormat(Qt::RichText);
            Zelle->setTextInteractionFlags(Qt::TextSelectableByMouse);
            Zelle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            Zelle->setMargin(4);
            // The first column has nothing to compare with. The deletion column shows only a note,
            // whatever Vorher held.
            Zelle->setText(Spalten[Spalte].Geloescht ? QStringLiteral("<i>gel\u00F6scht</i>")
                           : Spalte == 0             ? Html(Text)
                                                     : Vergleich(Vorher, Text));
            FTabelle->setCellWidget(Zeile, Spalte, Zelle);
            // Vorher carries this column's text to the next one, so each diff is against the
            // immediate predecessor only.
            Vorher = Text;
        }
    }
    FTabelle->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Stretch fills the width, but no column becomes narrower than 24 average characters.
    FTabelle->horizontalHeader()->setMinimumSectionSize(fontMetrics().averageCharWidth() * 24);
    FTabelle->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Layout->addWidget(FTabelle, 1);

    auto *Knoepfe = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(Knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Layout->addWidget(Knoepfe);
    // Allows 30 average characters per column for at most four columns, plus 14. Two columns give
    // 74 average character widths. The height is 18 text lines.
    const int Breite = fontMetrics().averageCharWidth() * (30 * std::min<int>(static_cast<int>(Spalten.size()), 4) + 14);
    resize(Breite, fontMetrics().height() * 18);
}
