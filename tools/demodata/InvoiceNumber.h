#pragma once

#include <QString>

// The practice's invoice numbering: the number after `last` counts up the
// last run of digits and keeps its width, its prefix and its suffix
// ("R2012-0041" → "R2012-0042", "2012/9" → "2012/10", "A99B" → "A100B");
// without a digit, or with no invoice yet, the next number is "1".
namespace InvoiceNumber {

QString next(const QString &last);

} // namespace InvoiceNumber
