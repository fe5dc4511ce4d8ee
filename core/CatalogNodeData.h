#pragma once

#include <QString>

class TField;

// One catalog entry, shared by every tree that shows it. The catalog's own
// index owns it; copies in selection, diagnosis and research trees only
// borrow it, so those trees must be gone before the catalog is reloaded.
// It lives in the data layer because the diagnosis ranking reads it without
// any tree around it.
struct TCatalogNodeData
{
    int ID = 0;
    int ParentID = 0;
    bool IsItem = false;
    int Bedeutung = 0;
    QString IDList;  // null when the row had none
    int Reihenfolge = 0;
};

// The text of a stored ID list column (stored as text, or as the UTF-16 bytes
// of a binary column); an empty text counts as no list at all.
QString CatalogIDListText(const TField *Field);
