/*
 * Checks the stored form of catalog ID lists. FormatCatalogIDList writes the IDs as UTF-16 text,
 * one decimal number per ID, separated by carriage returns and ended by one NUL unit.
 * ParseCatalogIDList reads such bytes or a QString back; it keeps every ID it can read and skips
 * damaged tokens. NextListID is the step that reads one token at a time: it moves a pointer
 * forward and sets it to null once the text is used up.
 */
#include "knowledge/CatalogIDList.h"

#include <gtest/gtest.h>

#include <QString>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

QByteArray Utf16(const QString &Text)
{
    // Writes each character's low byte and then its high byte, which is little-endian UTF-16 with
    // no BOM and no terminator. For example, "7" gives 0x37 0x00.
    QByteArray Bytes;
    for (const QChar C : Text) {
        Bytes.append(static_cast<char>(C.unicode() & 0xFF));
        Bytes.append(static_cast<char>(C.unicode() >> 8));
    }
    return Bytes;
}

// --- writing ------------------------------------------------------------------------------

struct TFormatCase
{
    const char *Name;
    std::vector<int> IDs;
    QByteArray Bytes;
};

void PrintTo(const TFormatCase &Case, std::ostream *Out) { *Out << Case.Name; }

class FormatCatalogIDListTest : public ::testing::TestWithParam<TFormatCase> {};

TEST_P(FormatCatalogIDListTest, WritesEachIDFollowedByCarriageReturnAndEndsWithNul)
{
    const TFormatCase &Case = GetParam();
    const QByteArray Bytes = FormatCatalogIDList(Case.IDs);
    EXPECT_EQ(Bytes.toHex(' '), Case.Bytes.toHex(' '));
    // An empty list yields a null array, not just an empty one.
    EXPECT_EQ(Bytes.isNull(), Case.IDs.empty());
}

const TFormatCase FormatCases[] = {
    // The example of the stored form: 7, 30, 12 in post-order of 7, 12, 30.
    {"PostOrderOfSevenTwelveThirty", {7, 30, 12},
     QByteArray::fromHex("37000d00330030000d00310032000000")},
    {"OneID", {5}, QByteArray::fromHex("35000000")},
    {"NegativeIDKeepsItsSign", {-3, 10}, QByteArray::fromHex("2d0033000d00310030000000")},
    {"LargestID", {2147483647}, Utf16(QStringLiteral("2147483647")) + QByteArray(2, '\0')},
    // An empty selection is no value at all.
    {"NoIDs", {}, QByteArray()},
};

INSTANTIATE_TEST_SUITE_P(Lists, FormatCatalogIDListTest, ::testing::ValuesIn(FormatCases),
                         [](const ::testing::TestParamInfo<TFormatCase> &Info) { return std::string(Info.param.Name); });

// --- reading, also damaged lists ----------------------------------------------------------

struct TParseCase
{
    const char *Name;
    QVariant Stored;
    std::vector<int> IDs;
};

void PrintTo(const TParseCase &Case, std::ostream *Out) { *Out << Case.Name; }

class ParseCatalogIDListTest : public ::testing::TestWithParam<TParseCase> {};

TEST_P(ParseCatalogIDListTest, ReadsWhatCanBeReadAndSkipsTheRest)
{
    EXPECT_EQ(ParseCatalogIDList(GetParam().Stored), GetParam().IDs);
}

const QByteArray Example = QByteArray::fromHex("37000d00330030000d00310032000000");

const TParseCase ParseCases[] = {
    {"StoredExample", Example, {7, 30, 12}},
    {"Null", QVariant(), {}},
    {"EmptyBytes", QByteArray(""), {}},
    {"OnlyTerminator", QByteArray(2, '\0'), {}},
    // Damaged lists: nothing crashes, readable IDs count.
    {"OddByteCountDropsTheIncompleteUnit", Example + QByteArray(1, '7'), {7, 30, 12}},
    {"OddByteCountInsideLastID", Utf16(QStringLiteral("7\r12")) + QByteArray(1, '3'), {7, 12}},
    {"MissingTerminatorReadsToTheEnd", Utf16(QStringLiteral("7\r30\r12")), {7, 30, 12}},
    {"TextAfterTerminatorIsIgnored", Utf16(QStringLiteral("7\r30")) + QByteArray(2, '\0') + Utf16(QStringLiteral("\r99")), {7, 30}},
    {"TokenThatIsNoNumberIsSkipped", Utf16(QStringLiteral("7\rx1\r12")) + QByteArray(2, '\0'), {7, 12}},
    {"BlankInTokenIsSkipped", Utf16(QStringLiteral("7\r 8\r12")) + QByteArray(2, '\0'), {7, 12}},
    {"NumberBeyond32BitsIsSkipped", Utf16(QStringLiteral("7\r2147483648\r12")), {7, 12}},
    {"LonelyMinusIsSkipped", Utf16(QStringLiteral("-\r4")), {4}},
    {"NegativeID", Utf16(QStringLiteral("-2147483648\r4")), {-2147483648, 4}},
    {"DoubledSeparatorIsNoError", Utf16(QStringLiteral("7\r\r12")), {7, 12}},
    {"BinaryRubbish", QByteArray::fromHex("ffd8ffe000104a46"), {}},
    // The outline tables keep their lists as text with a separator after every ID.
    {"OutlineTextList", QVariant(QStringLiteral("3\r17\r")), {3, 17}},
    {"TextWithTerminator", QVariant(QStringLiteral("3\r17") + QChar(0) + QStringLiteral("5")), {3, 17}},
};

INSTANTIATE_TEST_SUITE_P(Lists, ParseCatalogIDListTest, ::testing::ValuesIn(ParseCases),
                         [](const ::testing::TestParamInfo<TParseCase> &Info) { return std::string(Info.param.Name); });

TEST(CatalogIDList, EveryWrittenListReadsBackInItsOrder)
{
    // The smallest int is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // in an int.
    const std::vector<std::vector<int>> Lists = {{1}, {7, 30, 12}, {-1, 0, 1}, {2147483647, -2147483647 - 1}};
    for (const std::vector<int> &IDs : Lists)
        EXPECT_EQ(ParseCatalogIDList(FormatCatalogIDList(IDs)), IDs);
}

// --- NextListID ------------------------------------------------------------------------------

TEST(NextListID, ReturnsMinusOneForNoText)
{
    const QChar *P = nullptr;
    // With no text to read, the result is -1.
    EXPECT_EQ(NextListID(P, nullptr, QChar(0x0D)), -1);
}

TEST(NextListID, WalksTheTokensAndEndsWithNoText)
{
    const QString Text = QStringLiteral("12;-4;7");
    const QChar *P = Text.constData();
    const QChar *End = P + Text.size();
    EXPECT_EQ(NextListID(P, End, QLatin1Char(';')), 12);
    EXPECT_EQ(NextListID(P, End, QLatin1Char(';')), -4);
    EXPECT_EQ(NextListID(P, End, QLatin1Char(';')), 7);
    // After the last token the pointer becomes null, which is what makes the following call return
    // -1.
    EXPECT_EQ(P, nullptr);
    EXPECT_EQ(NextListID(P, End, QLatin1Char(';')), -1);
}

TEST(NextListID, ATokenThatIsNoNumberThrowsAfterMovingOn)
{
    const QString Text = QStringLiteral("1a;5");
    const QChar *P = Text.constData();
    const QChar *End = P + Text.size();
    // The invalid token "1a" throws, but the pointer has already moved past its separator, so the
    // next call reads 5.
    EXPECT_THROW(NextListID(P, End, QLatin1Char(';')), std::invalid_argument);
    EXPECT_EQ(NextListID(P, End, QLatin1Char(';')), 5);
}

} // namespace
