#pragma once

#include <QByteArray>
#include <vector>

// A selection of catalog entries as the catalog trees store it in a memo
// column (Befragungen.SymptomIDList): the decimal keys, each followed by
// U+000D, the last U+000D replaced by U+0000, all as UTF-16 little-endian.
// An empty selection is stored as Null, not as an empty value.
namespace StoredSelection {

QByteArray format(const std::vector<int> &ids);
// The keys of a stored selection (up to the first U+0000); empty for Null.
std::vector<int> parse(const QByteArray &stored);

} // namespace StoredSelection
