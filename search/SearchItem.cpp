/*
 * Implements class descriptions for QObjects and plain objects. A QObject class is represented by
 * its meta-object. A plain class is represented by one TPlainClassInfo per std::type_index,
 * created on first use in a map that lives for the whole run. Parent, Name, equality and Hash use
 * whichever of the two pointers is set. DeclareBase fills in a plain class's Base and Upcast and
 * bumps the hierarchy generation. TSearchItem::As follows that chain, converting the address at
 * each step.
 */
#include "search/SearchItem.h"

#include <QWidget>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeindex>
#include <unordered_map>

// Base stays invalid and Upcast stays null until DeclareBase runs for the class.
struct TPlainClassInfo {
    QString Name;
    TObjectClass Base;
    TObjectClass::TUpcast Upcast = nullptr;
};

namespace {

// Plain classes live for the whole run: their descriptions are created on
// first use and never move, so TObjectClass can point at them.
std::unordered_map<std::type_index, std::unique_ptr<TPlainClassInfo>> &PlainClasses()
{
    static std::unordered_map<std::type_index, std::unique_ptr<TPlainClassInfo>> classes;
    return classes;
}

// Incremented by each SetPlainBase call, even a repeated one.
unsigned hierarchyGeneration = 0;

TPlainClassInfo &PlainClassInfo(const std::type_info &type)
{
    // operator[] inserts an empty slot on the first lookup of a type; the slot is then filled
    // once, with the demangled name.
    auto &slot = PlainClasses()[std::type_index(type)];
    if (!slot) {
        slot = std::make_unique<TPlainClassInfo>();
        slot->Name = DemangledTypeName(type);
    }
    return *slot;
}

} // namespace

QString DemangledTypeName(const std::type_info &type)
{
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, which is freed with std::free. If demangling
    // fails, the mangled name is returned instead.
    std::unique_ptr<char, void (*)(void *)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : type.name());
}

TObjectClass TObjectClass::OfMeta(const QMetaObject *meta)
{
    TObjectClass cls;
    cls.FMeta = meta;
    return cls;
}

const TPlainClassInfo *TObjectClass::PlainClass(const std::type_info &type)
{
    return &PlainClassInfo(type);
}

void TObjectClass::SetPlainBase(const std::type_info &derived, const TObjectClass &base, TUpcast upcast)
{
    TPlainClassInfo &info = PlainClassInfo(derived);
    info.Base = base;
    info.Upcast = upcast;
    ++hierarchyGeneration;
}

unsigned TObjectClass::HierarchyGeneration()
{
    return hierarchyGeneration;
}

TObjectClass TObjectClass::Parent() const
{
    // QObject has no superclass, so the chain ends in an invalid class, which ends the loops in
    // InheritsFrom and UpcastTo.
    if (FMeta)
        return FMeta->superClass() ? OfMeta(FMeta->superClass()) : TObjectClass();
    return FPlain ? FPlain->Base : TObjectClass();
}

QString TObjectClass::Name() const
{
    if (FMeta)
        return QString::fromLatin1(FMeta->className());
    return FPlain ? FPlain->Name : QString();
}

bool TObjectClass::InheritsFrom(const TObjectClass &ancestor) const
{
    if (!ancestor.IsValid())
        return false;
    for (TObjectClass cls = *this; cls.IsValid(); cls = cls.Parent()) {
        if (cls == ancestor)
            return true;
    }
    return false;
}

std::size_t TObjectClass::Hash() const
{
    // An invalid class has both pointers null and hashes the key 0.
    const auto key = FMeta ? reinterpret_cast<std::uintptr_t>(FMeta) : reinterpret_cast<std::uintptr_t>(FPlain);
    return std::hash<std::uintptr_t>()(key);
}

void *TObjectClass::UpcastToParent(void *address) const
{
    return FPlain && FPlain->Upcast ? FPlain->Upcast(address) : nullptr;
}

QObject *TSearchItem::AsQObject() const
{
    // The static_cast is sound because the constructor stores QObjects through a QObject pointer.
    return FClass.IsQObjectClass() ? static_cast<QObject *>(FAddress) : nullptr;
}

QWidget *TSearchItem::AsWidget() const
{
    QObject *object = AsQObject();
    return object && object->isWidgetType() ? static_cast<QWidget *>(object) : nullptr;
}

void *TSearchItem::UpcastTo(const TObjectClass &target) const
{
    // QObject items are converted by dynamic_cast in As instead.
    if (!FAddress || FClass.IsQObjectClass())
        return nullptr;
    void *address = FAddress;
    for (TObjectClass cls = FClass; cls.IsValid(); cls = cls.Parent()) {
        if (cls == target)
            return address;
        // Example: D declares base B, and B declares base A. As<A> on a D item applies D's Upcast,
        // then B's, then stops when it reaches A. A class with no declared base returns null here.
        address = cls.UpcastToParent(address);
        if (!address)
            return nullptr;
    }
    return nullptr;
}
