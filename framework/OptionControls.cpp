/*
 * Each overload writes one option's text into a control, but only when the control pointer is
 * non-null and OptionText reports the option as present.
 */
#include "framework/OptionControls.h"

#include "core/KeloOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

void ReadOption(TdmKeloOptions &Options, QLineEdit *Dest, const QVariant &Key)
{
    QString text;
    if (Dest && Options.OptionText(Key, text))
        Dest->setText(text);
}

void ReadOption(TdmKeloOptions &Options, QPlainTextEdit *Dest, const QVariant &Key)
{
    QString text;
    if (Dest && Options.OptionText(Key, text))
        Dest->setPlainText(text);
}

void ReadOption(TdmKeloOptions &Options, QTextEdit *Dest, const QVariant &Key)
{
    QString text;
    if (Dest && Options.OptionText(Key, text))
        Dest->setPlainText(text);
}

void ReadOption(TdmKeloOptions &Options, QCheckBox *Dest, const QVariant &Key)
{
    QString text;
    if (!Dest || !Options.OptionText(Key, text))
        return;
    // The text is trimmed and read as an integer: " 2 " gives 2, non-numeric text gives 0
    // (unchecked), and any other number, such as 5, checks the box.
    switch (text.trimmed().toInt()) {
    case 0: Dest->setCheckState(Qt::Unchecked); break;
    case 2:
        // Tristate is switched on first, because a box that is not tristate cannot show the
        // partial state.
        Dest->setTristate(true);
        Dest->setCheckState(Qt::PartiallyChecked);
        break;
    default: Dest->setCheckState(Qt::Checked); break;
    }
}

void ReadOption(TdmKeloOptions &Options, QRadioButton *Dest, const QVariant &Key)
{
    QString text;
    if (Dest && Options.OptionText(Key, text))
        Dest->setChecked(text.trimmed().toInt() != 0);
}

void ReadOption(TdmKeloOptions &Options, QComboBox *Dest, const QVariant &Key)
{
    QString text;
    if (!Dest || !Options.OptionText(Key, text))
        return;
    // OptionText only confirms that the option exists; the items come from a second read of the
    // same key.
    QStringList lines;
    Options.ReadOption(lines, Key);
    // The text is kept because clear() also empties the edit text; an editable box gets it back
    // with no item selected.
    const QString shown = Dest->currentText();
    Dest->clear();
    Dest->addItems(lines);
    if (Dest->isEditable()) {
        Dest->setCurrentIndex(-1);
        Dest->setEditText(shown);
    }
}
