/*
 * Tests TVarKey, a key that holds either an integer of any width and signedness or a text. The
 * table cases check ordering through Compare and ==. Other tests cover building keys from
 * QVariant, keeping the value across copies, moves, swap and self-assignment, and which argument
 * types the constructors refuse. Each ordering case runs in both directions, so one table checks
 * the sign, the antisymmetry and the agreement with equality.
 */
#include "core/VarKey.h"

#include <QVariant>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace {

// One ordering case. Left and Right are built through TVarKey's implicit constructors from the
// literals in the tables below. Expected is -1, 0 or 1.
struct TOrderCase
{
    const char *Name;
    TVarKey Left;
    TVarKey Right;
    int Expected;  // sign of Compare(Left, Right)
};

// Lets gtest name a failing case by Name instead of dumping the struct's bytes.
void PrintTo(const TOrderCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

int Sign(int Value)
{
    // Reduces any int to -1, 0 or 1, so Compare is checked only by sign. For example, Sign(-17) =
    // 0 - 1 = -1.
    return (Value > 0) - (Value < 0);
}

class VarKeyOrder : public ::testing::TestWithParam<TOrderCase>
{
};

TEST_P(VarKeyOrder, ComparesBothWaysAsTheRulesSay)
{
    const TOrderCase &Case = GetParam();
    // Swapping the operands must flip the sign, and == must hold exactly when Compare gives 0.
    EXPECT_EQ(Sign(TVarKey::Compare(Case.Left, Case.Right)), Case.Expected);
    EXPECT_EQ(Sign(TVarKey::Compare(Case.Right, Case.Left)), -Case.Expected);
    EXPECT_EQ(Case.Left == Case.Right, Case.Expected == 0);
}

// These are the extremes where int64 and uint64 cannot be converted into each other without loss.
// The integer cases cross these borders.
constexpr auto MaxU64 = std::numeric_limits<std::uint64_t>::max();
constexpr auto MaxI64 = std::numeric_limits<std::int64_t>::max();
constexpr auto MinI64 = std::numeric_limits<std::int64_t>::min();

// Integers compare by mathematical value regardless of type. For example, max uint64 is above max
// int64 even though its bit pattern read as int64 is -1, and int8 -1 is below uint64 0.
INSTANTIATE_TEST_SUITE_P(
    Integers, VarKeyOrder,
    ::testing::Values(
        TOrderCase{"Word1031EqualsInt1031", std::uint16_t(1031), std::int32_t(1031), 0},
        TOrderCase{"ByteSevenEqualsInt64Seven", std::uint8_t(7), std::int64_t(7), 0},
        TOrderCase{"NegativeByteBelowUnsignedZero", std::int8_t(-1), std::uint64_t(0), -1},
        TOrderCase{"UInt32MaxAboveMinusOne", std::uint32_t(4294967295u), std::int32_t(-1), 1},
        TOrderCase{"UInt64MaxAboveInt64Max", MaxU64, MaxI64, 1},
        TOrderCase{"LargeUnsignedOrderedAmongThemselves", MaxU64, MaxU64 - 1, 1},
        TOrderCase{"LargeUnsignedEqual", MaxU64, MaxU64, 0},
        TOrderCase{"Int64MinBelowZero", MinI64, std::uint8_t(0), -1},
        TOrderCase{"Int64MinBelowLargeUnsigned", MinI64, MaxU64, -1}),
    [](const auto &Info) { return std::string(Info.param.Name); });

// Texts compare by UTF-16 code units without a locale. So "A" comes before "a", "B" before "a",
// "Ä" after "Z", a prefix before its extension and "10" before "9". A single QChar equals the
// one-letter text.
INSTANTIATE_TEST_SUITE_P(
    Texts, VarKeyOrder,
    ::testing::Values(
        TOrderCase{"UpperAIsNotLowerA", "A", "a", -1},
        TOrderCase{"UpperBBeforeLowerA", "B", "a", -1},
        TOrderCase{"EqualTexts", "Akupunktur", QStringLiteral("Akupunktur"), 0},
        TOrderCase{"PrefixFirst", "ab", "abc", -1},
        TOrderCase{"EmptyFirst", "", "a", -1},
        TOrderCase{"UmlautAfterZNoLocale", QStringLiteral("\u00C4rger"), "Zorn", 1},
        // By code units a surrogate pair (U+1F600) sorts before U+FF5E,
        // although its code point is larger.
        TOrderCase{"SurrogatesByCodeUnit", QStringLiteral("\U0001F600"), QStringLiteral("\uFF5E"), -1},
        TOrderCase{"CharacterIsAOneLetterText", QChar(u'x'), "x", 0},
        TOrderCase{"DigitsAsTextsCompareAsTexts", "10", "9", -1}),
    [](const auto &Info) { return std::string(Info.param.Name); });

// An integer against a text reads the text as a number, with blanks ignored and either a decimal
// point or a comma accepted. So 7 is below "7.5" and 8 is above "7,5". A text past the int64 range
// still compares by value, for example one above max int64.
INSTANTIATE_TEST_SUITE_P(
    IntegerAgainstText, VarKeyOrder,
    ::testing::Values(
        TOrderCase{"SevenEqualsTextSeven", 7, "7", 0},
        TOrderCase{"BlanksAroundNumberIgnored", 7, " 7 ", 0},
        TOrderCase{"TextTenAboveNineByValue", "10", 9, 1},
        TOrderCase{"NegativeText", -3, "-3", 0},
        TOrderCase{"DecimalPoint", 7, "7.5", -1},
        TOrderCase{"DecimalComma", 8, "7,5", 1},
        TOrderCase{"LargeUnsignedAgainstItsText", MaxU64, "18446744073709551615", 0},
        TOrderCase{"Int64MaxAgainstTextOneAbove", MaxI64, "9223372036854775808", -1}),
    [](const auto &Info) { return std::string(Info.param.Name); });

// A text that is no number makes Compare throw std::invalid_argument with exactly this message.
// "nan" throws too, and also when the text is the left operand.
TEST(VarKey, IntegerAgainstTextThatIsNoNumberThrowsWithAGermanMessage)
{
    try {
        (void)TVarKey::Compare(TVarKey(12), TVarKey("Zwölf"));
        FAIL() << "comparison did not throw";
    } catch (const std::invalid_argument &Error) {
        EXPECT_EQ(QString::fromUtf8(Error.what()),
                  QStringLiteral("Der Text \u201EZw\u00F6lf\u201C ist keine Zahl und kann nicht mit einem "
                                 "ganzzahligen Schl\u00FCssel verglichen werden."));
    }
    EXPECT_THROW((void)TVarKey::Compare(TVarKey("nan"), TVarKey(0)), std::invalid_argument);
}

// The key must keep its value while switching kind in both directions through assignment, move and
// swap. It must also keep the max uint64 value.
TEST(VarKey, KeepsItsValueThroughCopiesMovesAndAssignmentsBetweenKinds)
{
    TVarKey Number{std::uint64_t(MaxU64)};
    TVarKey Text(QStringLiteral("Lunge"));

    TVarKey CopyOfText(Text);
    TVarKey Target(5);
    Target = Text;            // integer becomes text
    EXPECT_EQ(Target.Text(), QStringLiteral("Lunge"));
    Target = Number;          // text becomes integer
    EXPECT_EQ(Target.Kind(), TVarKey::TKind::LargeUnsigned);
    EXPECT_EQ(Target, Number);

    TVarKey Moved(std::move(CopyOfText));
    EXPECT_EQ(Moved.Text(), QStringLiteral("Lunge"));
    Target = std::move(Moved);
    EXPECT_EQ(Target.Text(), QStringLiteral("Lunge"));

    // Unqualified, so the swap that takes TVarKey is found by argument-dependent lookup. It
    // exchanges both kind and value.
    swap(Target, Number);
    EXPECT_EQ(Target.Kind(), TVarKey::TKind::LargeUnsigned);
    EXPECT_EQ(Number.Text(), QStringLiteral("Lunge"));
    EXPECT_EQ(Text.Text(), QStringLiteral("Lunge"));  // the source of the copies is untouched

    Target = Target;  // self-assignment keeps the value
    EXPECT_EQ(Target.ToString(), QStringLiteral("18446744073709551615"));
}

// A bool, double or float argument does not compile into a key, so none of them can turn silently
// into an integer key.
static_assert(!std::is_constructible_v<TVarKey, bool>);
static_assert(!std::is_constructible_v<TVarKey, double>);
static_assert(!std::is_constructible_v<TVarKey, float>);

TEST(VarKey, ASingleCharacterIsAText)
{
    // char, char16_t and QChar all give a one-letter text. A std::int8_t, although char-sized,
    // stays an integer.
    for (const TVarKey &Key : {TVarKey('M'), TVarKey(u'M'), TVarKey(QChar(u'M'))}) {
        EXPECT_TRUE(Key.IsText());
        EXPECT_EQ(Key.Text(), QStringLiteral("M"));
    }
    EXPECT_TRUE(TVarKey(std::int8_t(77)).IsInteger());
}

TEST(VarKey, ShowsNumbersAndTextsAsTheyAre)
{
    EXPECT_EQ(TVarKey(-42).ToString(), QStringLiteral("-42"));
    EXPECT_EQ(TVarKey("Milz").ToString(), QStringLiteral("Milz"));
    EXPECT_EQ(TVarKey(-42).Int64(), -42);
    // Text() of an integer key is empty rather than its digits. Only ToString formats both kinds.
    EXPECT_TRUE(TVarKey(-42).Text().isEmpty());
}

struct TVariantCase
{
    const char *Name;
    QVariant Value;
    TVarKey Expected;
};

void PrintTo(const TVariantCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class VarKeyFromVariant : public ::testing::TestWithParam<TVariantCase>
{
};

// Kind is compared on its own because == alone would also accept a text key "1031" for the integer
// 1031.
TEST_P(VarKeyFromVariant, TakesIntegersAndTextsByValue)
{
    const TVarKey Key = TVarKey::FromVariant(GetParam().Value);
    EXPECT_EQ(Key.Kind(), GetParam().Expected.Kind());
    EXPECT_EQ(Key, GetParam().Expected);
}

// Integer variants of any width, including ushort and a uint64 above the int64 range, become
// integer keys. A QString variant becomes a text key.
INSTANTIATE_TEST_SUITE_P(
    Values, VarKeyFromVariant,
    ::testing::Values(TVariantCase{"Int", QVariant(1031), TVarKey(1031)},
                      TVariantCase{"LongLong", QVariant(qlonglong(1) << 40), TVarKey(qlonglong(1) << 40)},
                      TVariantCase{"LargeULongLong", QVariant(qulonglong(MaxU64)), TVarKey(MaxU64)},
                      TVariantCase{"UShort", QVariant::fromValue(ushort(7)), TVarKey(7)},
                      TVariantCase{"String", QVariant(QStringLiteral("A")), TVarKey("A")}),
    [](const auto &Info) { return std::string(Info.param.Name); });

TEST(VarKey, RefusesNullAndNonKeyVariants)
{
    // An empty variant, an int-typed variant made from its type alone, and a double are all
    // refused with std::invalid_argument.
    EXPECT_THROW(TVarKey::FromVariant(QVariant()), std::invalid_argument);
    EXPECT_THROW(TVarKey::FromVariant(QVariant(QMetaType::fromType<int>())), std::invalid_argument);
    EXPECT_THROW(TVarKey::FromVariant(QVariant(1.5)), std::invalid_argument);
}

}  // namespace
