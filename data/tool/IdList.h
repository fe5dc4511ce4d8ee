#pragma once

#include <QString>
#include <QVariant>
#include <optional>
#include <set>
#include <vector>

// The stored form of a catalog ID list in the outline tables
// (TCMBegriffsgliederung.SymptomIDList, Symptomgliederung.TCMIDList): the
// decimal keys in ascending order, each followed by U+000D; Null when empty.
namespace IdList {

QVariant format(const std::set<int> &ids);
// The keys of a stored list in their stored order; Null or empty gives none.
// Text that is not such a list gives nullopt.
std::optional<std::vector<int>> parse(const QVariant &stored);

} // namespace IdList
