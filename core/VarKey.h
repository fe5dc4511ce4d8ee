#pragma once

#include <QChar>
#include <QString>

#include <compare>
#include <concepts>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

class QVariant;

// Integers of every width and signedness; character types are excluded on
// purpose, since a single character is a text of length one, not a number.
template <typename T>
concept KeyInteger = std::integral<T>
    && !std::same_as<std::remove_cv_t<T>, bool>
    && !std::same_as<std::remove_cv_t<T>, char>
    && !std::same_as<std::remove_cv_t<T>, wchar_t>
    && !std::same_as<std::remove_cv_t<T>, char8_t>
    && !std::same_as<std::remove_cv_t<T>, char16_t>
    && !std::same_as<std::remove_cv_t<T>, char32_t>;

// The key of the balanced index: an integer or a text, held by value.
//
// Ordering:
// - integers compare by numeric value whatever their width and signedness
//   (a quint16 7 equals a qint32 7);
// - texts compare ordinally by UTF-16 code units, case-sensitive, without any
//   locale rules ("B" < "a");
// - an integer compared with a text converts the text to a number; a text that
//   is no number cannot be ordered against an integer and throws
//   std::invalid_argument. One index never mixes the two kinds in practice.
//
// The layout is one 64-bit integer or one QString plus a tag, so an integer key
// costs no allocation and two integer keys compare without leaving the header.
class TVarKey
{
public:
    enum class TKind : std::uint8_t {
        Integer,        // any value that fits a signed 64-bit integer
        LargeUnsigned,  // an unsigned 64-bit value above the signed range
        Text
    };

    TVarKey() noexcept : FInteger(0), FKind(TKind::Integer) {}

    template <KeyInteger T>
    TVarKey(T Value) noexcept : FInteger(static_cast<std::int64_t>(Value)), FKind(TKind::Integer)
    {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
            if (Value > static_cast<std::uint64_t>(INT64_MAX))
                FKind = TKind::LargeUnsigned;
        }
    }

    // Neither a truth value nor a fraction is a key.
    template <typename T>
        requires std::same_as<T, bool> || std::floating_point<T>
    TVarKey(T) = delete;

    TVarKey(const QString &Text) : FKind(TKind::Text) { new (&FText) QString(Text); }
    TVarKey(QString &&Text) noexcept : FKind(TKind::Text) { new (&FText) QString(std::move(Text)); }
    TVarKey(const char *Utf8) : TVarKey(QString::fromUtf8(Utf8)) {}
    TVarKey(QChar Character) : TVarKey(QString(Character)) {}
    TVarKey(char16_t Character) : TVarKey(QChar(Character)) {}
    TVarKey(char Latin1Character) : TVarKey(QChar::fromLatin1(Latin1Character)) {}

    TVarKey(const TVarKey &Other) : FKind(Other.FKind)
    {
        if (FKind == TKind::Text)
            new (&FText) QString(Other.FText);
        else
            FInteger = Other.FInteger;
    }

    TVarKey(TVarKey &&Other) noexcept : FKind(Other.FKind)
    {
        if (FKind == TKind::Text)
            new (&FText) QString(std::move(Other.FText));
        else
            FInteger = Other.FInteger;
    }

    TVarKey &operator=(const TVarKey &Other)
    {
        if (this != &Other) {
            TVarKey Copy(Other);
            *this = std::move(Copy);
        }
        return *this;
    }

    TVarKey &operator=(TVarKey &&Other) noexcept
    {
        if (this == &Other)
            return *this;
        if (FKind == TKind::Text && Other.FKind == TKind::Text) {
            FText = std::move(Other.FText);
            return *this;
        }
        DestroyText();
        FKind = Other.FKind;
        if (FKind == TKind::Text)
            new (&FText) QString(std::move(Other.FText));
        else
            FInteger = Other.FInteger;
        return *this;
    }

    ~TVarKey() { DestroyText(); }

    friend void swap(TVarKey &A, TVarKey &B) noexcept
    {
        TVarKey Temporary(std::move(A));
        A = std::move(B);
        B = std::move(Temporary);
    }

    // Integer and text values as they come from a query or a model; any other
    // kind (null, floating point, dates) throws std::invalid_argument.
    static TVarKey FromVariant(const QVariant &Value);

    TKind Kind() const noexcept { return FKind; }
    bool IsText() const noexcept { return FKind == TKind::Text; }
    bool IsInteger() const noexcept { return FKind != TKind::Text; }

    // The text of a text key; empty for an integer key.
    QString Text() const { return FKind == TKind::Text ? FText : QString(); }
    // The value of an integer key that fits 64 signed bits; 0 otherwise.
    std::int64_t Int64() const noexcept { return FKind == TKind::Integer ? FInteger : 0; }
    // The key as it would be shown: the number or the text.
    QString ToString() const;

    // Negative, zero or positive as A sorts before, equal to or after B.
    static int Compare(const TVarKey &A, const TVarKey &B)
    {
        if (A.FKind == TKind::Integer && B.FKind == TKind::Integer)
            return (A.FInteger > B.FInteger) - (A.FInteger < B.FInteger);
        // Qt's case-sensitive comparison is the ordinal one, UTF-16 code unit
        // by code unit (a surrogate pair sorts by its first unit).
        if (A.FKind == TKind::Text && B.FKind == TKind::Text)
            return QStringView(A.FText).compare(QStringView(B.FText), Qt::CaseSensitive);
        return CompareGeneral(A, B);
    }

    friend bool operator==(const TVarKey &A, const TVarKey &B) { return Compare(A, B) == 0; }
    friend std::weak_ordering operator<=>(const TVarKey &A, const TVarKey &B)
    {
        return Compare(A, B) <=> 0;
    }

private:
    static int CompareGeneral(const TVarKey &A, const TVarKey &B);

    void DestroyText() noexcept
    {
        if (FKind == TKind::Text)
            FText.~QString();
    }

    union {
        std::int64_t FInteger;  // for LargeUnsigned the bits of the unsigned value
        QString FText;
    };
    TKind FKind;
};
