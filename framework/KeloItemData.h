#pragma once

#include <QTreeWidgetItem>
#include <QVariant>

#include <optional>
#include <type_traits>

// How a tree node or list item carries its data record.
//
// Tree views and list views (the latter a QTreeWidget in report style whose
// rows are top-level items) both use QTreeWidgetItem. An item that stands for
// a catalog entry or database row carries a pointer to its data record, kept
// as a quintptr in column 0 under ItemDataRole. The item does not own the
// record: whoever creates the record frees it, usually from the deletion
// handler of the index that holds the item.
//
// A data record is a standard-layout struct whose first member is the entry's
// key as an int:
//
//     struct TPatientenData { int PatientenID; QString Vorname; ... };
//
// so ItemDataKey can read the key of any record without knowing its type.

inline constexpr int ItemDataRole = Qt::UserRole;

inline void SetItemData(QTreeWidgetItem *Item, void *Record)
{
    Item->setData(0, ItemDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(Record)));
}

template <typename TRecord>
void SetItemData(QTreeWidgetItem *Item, TRecord *Record)
{
    static_assert(std::is_standard_layout_v<TRecord>,
                  "a data record must be a standard-layout struct whose first member is its int key");
    SetItemData(Item, static_cast<void *>(Record));
}

// The item's data record, or nullptr for no item or an item without one.
inline void *ItemData(const QTreeWidgetItem *Item)
{
    if (!Item)
        return nullptr;
    return reinterpret_cast<void *>(Item->data(0, ItemDataRole).value<quintptr>());
}

template <typename TRecord>
TRecord *ItemDataAs(const QTreeWidgetItem *Item)
{
    return static_cast<TRecord *>(ItemData(Item));
}

// The first field of the item's data record; none when it carries no record.
inline std::optional<int> ItemDataKey(const QTreeWidgetItem *Item)
{
    const void *Record = ItemData(Item);
    if (!Record)
        return std::nullopt;
    return *static_cast<const int *>(Record);
}
