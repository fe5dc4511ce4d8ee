/*
 * Reads a catalog ID list column as text, whether it is stored as a string or as UTF-16 bytes.
 */
#include "core/CatalogNodeData.h"

#include "core/Field.h"

#include <QVariant>

QString CatalogIDListText(const TField *Field)
{
    if (!Field || Field->IsNull())
        return QString();
    const QVariant Value = Field->Value();
    QString Text;
    if (Value.typeId() == QMetaType::QByteArray) {
        const QByteArray Bytes = Value.toByteArray();
        // Host byte order; an odd last byte is dropped.
        Text = QString::fromUtf16(reinterpret_cast<const char16_t *>(Bytes.constData()), Bytes.size() / 2);
    } else {
        Text = Value.toString();
    }
    return Text.isEmpty() ? QString() : Text;
}
