#pragma once

#include <QByteArray>
#include <QChar>
#include <QVariant>

#include <vector>

// The stored form of a selection of catalog entries (a catalog ID list), as
// memo columns such as Befragungen.SymptomIDList hold it: the decimal text of
// each ID (optional minus sign, no leading zeros, no blanks) followed by
// U+000D, the last U+000D replaced by U+0000, all as UTF-16 little-endian
// without byte-order mark. An empty selection is no value at all (Null).
//
//   QByteArray Bytes = FormatCatalogIDList({7, 30, 12});  // "7\r30\r12\0" in UTF-16 LE
//   std::vector<int> IDs = ParseCatalogIDList(Field.Value());

// The bytes of a list; a null QByteArray for no IDs.
QByteArray FormatCatalogIDList(const std::vector<int> &IDs);

// The IDs of a stored list in their stored order. Readers accept what they
// can: an odd last byte is dropped, the text ends at the first U+0000 or at
// its end when the terminator is missing, and a token that is no decimal
// integer of 32 bits is skipped. A value stored as text (as the outline
// tables hold their lists) is read the same way. Null and empty give none.
std::vector<int> ParseCatalogIDList(const QVariant &Stored);
std::vector<int> ParseCatalogIDList(const QByteArray &Stored);

// Reads the next integer of a delimited ID text. Returns -1 when P is null;
// otherwise takes the characters up to the next Delimiter (or up to End),
// moves P past the delimiter (or sets it to null when there was none) and
// returns the token as an integer. A token that is no decimal integer throws
// std::invalid_argument with a German message; P has moved on by then, so a
// caller may skip the token and go on.
int NextListID(const QChar *&P, const QChar *End, QChar Delimiter);
