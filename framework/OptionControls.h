#pragma once

#include <QVariant>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTextEdit;
class TdmKeloOptions;

// Puts an option's value into a control; a missing option leaves the control
// as it is. A check box is stored as 0 unchecked, 1 checked, 2 grayed; a
// radio button is checked by any value but 0.
//
//   ReadOption(*dmKeloOptions(), edtBetreff, "PatientendatenEMailBetreff");
void ReadOption(TdmKeloOptions &Options, QLineEdit *Dest, const QVariant &Key);
void ReadOption(TdmKeloOptions &Options, QPlainTextEdit *Dest, const QVariant &Key);
void ReadOption(TdmKeloOptions &Options, QTextEdit *Dest, const QVariant &Key);
void ReadOption(TdmKeloOptions &Options, QCheckBox *Dest, const QVariant &Key);
void ReadOption(TdmKeloOptions &Options, QRadioButton *Dest, const QVariant &Key);
// A pick list: the lines of the value become the items (an editable box keeps
// the text it shows).
void ReadOption(TdmKeloOptions &Options, QComboBox *Dest, const QVariant &Key);
