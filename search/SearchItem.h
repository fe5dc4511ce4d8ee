#pragma once

// The search walks QObjects (windows, controls) and plain objects (lists,
// records, texts) alike. TObjectClass names the class of either kind so the
// searcher registry can look up a class and its ancestors; TSearchItem is a
// typed reference to one object of either kind.

#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <type_traits>
#include <typeinfo>

class QWidget;
struct TPlainClassInfo;

// Readable C++ name of a type ("TTreeViewSearch", "std::vector<int>").
QString DemangledTypeName(const std::type_info &type);

class TObjectClass
{
public:
    TObjectClass() = default;

    // The class of a QObject: its meta-object, whose superClass chain gives the ancestors.
    static TObjectClass OfMeta(const QMetaObject *meta);

    // The class of T. For a QObject class without its own Q_OBJECT this is the
    // nearest ancestor that has one. A plain class has no known ancestors until
    // they are declared with DeclareBase.
    template <class T>
    static TObjectClass Of();

    // Makes Base the parent of the plain class Derived, so that objects of
    // Derived are found through rows registered for Base.
    template <class Derived, class Base>
    static void DeclareBase();

    bool IsValid() const { return FMeta != nullptr || FPlain != nullptr; }
    bool IsQObjectClass() const { return FMeta != nullptr; }
    TObjectClass Parent() const;
    QString Name() const;
    // True for the class itself and for all its ancestors.
    bool InheritsFrom(const TObjectClass &ancestor) const;
    // Changes whenever a plain class gets a declared base, so that lookups
    // remembered by class can be forgotten.
    static unsigned HierarchyGeneration();

    friend bool operator==(const TObjectClass &, const TObjectClass &) = default;
    std::size_t Hash() const;

    // Converts an address of a plain class to the address of its declared base.
    using TUpcast = void *(*)(void *);

private:
    friend class TSearchItem;

    static const TPlainClassInfo *PlainClass(const std::type_info &type);
    static void SetPlainBase(const std::type_info &derived, const TObjectClass &base, TUpcast upcast);
    // Converts an address of this plain class to its parent's address.
    void *UpcastToParent(void *address) const;

    const QMetaObject *FMeta = nullptr;
    const TPlainClassInfo *FPlain = nullptr;
};

template <>
struct std::hash<TObjectClass> {
    std::size_t operator()(const TObjectClass &cls) const noexcept { return cls.Hash(); }
};

class TSearchItem
{
public:
    TSearchItem() = default;
    TSearchItem(std::nullptr_t) {}

    // A QObject is known by its dynamic class; a plain object by the static
    // type of the pointer it is given with.
    template <class T>
    TSearchItem(T *object);

    bool IsNone() const { return FAddress == nullptr; }
    explicit operator bool() const { return FAddress != nullptr; }

    const TObjectClass &ObjectClass() const { return FClass; }
    QString ClassName() const { return FClass.Name(); }
    const void *Address() const { return FAddress; }

    QObject *AsQObject() const;
    // The object as a control, or none when it is no widget.
    QWidget *AsWidget() const;

    // The object as a T, or nullptr when it is none or of another class.
    template <class T>
    T *As() const;

    friend bool operator==(const TSearchItem &, const TSearchItem &) = default;

private:
    void *UpcastTo(const TObjectClass &target) const;

    void *FAddress = nullptr;
    TObjectClass FClass;
};

template <class T>
TObjectClass TObjectClass::Of()
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_base_of_v<QObject, U>) {
        return OfMeta(&U::staticMetaObject);
    } else {
        static const TPlainClassInfo *info = PlainClass(typeid(U));
        TObjectClass cls;
        cls.FPlain = info;
        return cls;
    }
}

template <class Derived, class Base>
void TObjectClass::DeclareBase()
{
    static_assert(std::is_base_of_v<Base, Derived> && !std::is_same_v<Base, Derived>,
                  "Base must be a proper base class of Derived");
    static_assert(!std::is_base_of_v<QObject, Derived>,
                  "QObject classes know their ancestors through their meta-objects");
    SetPlainBase(typeid(Derived), Of<Base>(),
                 [](void *address) -> void * { return static_cast<Base *>(static_cast<Derived *>(address)); });
}

template <class T>
TSearchItem::TSearchItem(T *object)
{
    using U = std::remove_cv_t<T>;
    if (object == nullptr)
        return;
    if constexpr (std::is_base_of_v<QObject, U>) {
        auto *qobject = static_cast<QObject *>(const_cast<U *>(object));
        FAddress = qobject;
        FClass = TObjectClass::OfMeta(qobject->metaObject());
    } else {
        FAddress = const_cast<U *>(object);
        FClass = TObjectClass::Of<U>();
    }
}

template <class T>
T *TSearchItem::As() const
{
    if constexpr (std::is_base_of_v<QObject, T>) {
        return dynamic_cast<T *>(AsQObject());
    } else {
        return static_cast<T *>(UpcastTo(TObjectClass::Of<T>()));
    }
}
