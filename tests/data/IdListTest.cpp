/*
 * Checks IdList::parse and IdList::format against stored values. The test expects parse to accept
 * only the exact form the program writes: each key as plain decimal digits, each followed by a
 * carriage return. Anything else gives nullopt, and a null value or empty text gives an empty
 * list. For canonical cases, the parsed keys are formatted again from a std::set and must match
 * the stored text, with an empty set formatting to a null value.
 */
#include "data/tool/IdList.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One stored text and what reading it gives: the keys, or nullopt when the
// text is not a list the program wrote. Canonical lists also come back from
// format exactly as stored.
struct IdListCase
{
    const char *Name;
    QVariant Stored;
    std::optional<std::vector<int>> Ids;
    bool Canonical;
};

void PrintTo(const IdListCase &c, std::ostream *out)
{
    QString shown = c.Stored.isNull() ? QStringLiteral("Null") : c.Stored.toString();
    // Carriage returns are printed as \r so the parameter name stays on one line.
    shown.replace(QChar(0x000D), QStringLiteral("\\r"));
    *out << c.Name << " \"" << shown.toStdString() << '"';
}

QVariant text(const char *value) { return QVariant(QString::fromLatin1(value)); }

class IdListText : public ::testing::TestWithParam<IdListCase>
{
};

TEST_P(IdListText, ReadsOnlyTheCanonicalFormAndWritesItBack)
{
    const IdListCase &c = GetParam();
    EXPECT_EQ(IdList::parse(c.Stored), c.Ids);
    if (c.Canonical) {
        ASSERT_TRUE(c.Ids.has_value());
        // format takes a set, so keys come back sorted and without duplicates. The canonical cases
        // therefore list their keys in ascending order.
        const QVariant written = IdList::format(std::set<int>(c.Ids->begin(), c.Ids->end()));
        // Both Null and EmptyText must format back to null, since an empty set gives no text.
        EXPECT_EQ(written.isNull(), c.Stored.isNull() || c.Stored.toString().isEmpty());
        if (!written.isNull()) {
            EXPECT_EQ(written.toString(), c.Stored.toString());
        }
    }
}

// TooLarge is one past the largest int, which the Large case stores as the biggest accepted key.
INSTANTIATE_TEST_SUITE_P(
    Cases, IdListText,
    ::testing::Values(
        // what the program writes
        IdListCase{"Null", QVariant(), std::vector<int>{}, true},
        IdListCase{"EmptyText", text(""), std::vector<int>{}, true},
        IdListCase{"One", text("3\r"), std::vector<int>{3}, true},
        IdListCase{"Two", text("3\r12\r"), std::vector<int>{3, 12}, true},
        IdListCase{"Large", text("2147483647\r"), std::vector<int>{2147483647}, true},
        // numbers the program never writes
        IdListCase{"LeadingZero", text("03\r"), std::nullopt, false},
        IdListCase{"LeadingBlank", text(" 3\r"), std::nullopt, false},
        IdListCase{"TrailingBlank", text("3 \r"), std::nullopt, false},
        IdListCase{"PlusSign", text("+3\r"), std::nullopt, false},
        IdListCase{"Hexadecimal", text("0x3\r"), std::nullopt, false},
        IdListCase{"TooLarge", text("2147483648\r"), std::nullopt, false},
        // the delimiter
        IdListCase{"MissingFinalDelimiter", text("3"), std::nullopt, false},
        IdListCase{"MissingFinalDelimiterAfterTwo", text("3\r12"), std::nullopt, false},
        IdListCase{"EmptyEntry", text("3\r\r"), std::nullopt, false},
        IdListCase{"OnlyDelimiter", text("\r"), std::nullopt, false},
        IdListCase{"LineFeed", text("3\n"), std::nullopt, false},
        IdListCase{"WindowsLineEnd", text("3\r\n"), std::nullopt, false}),
    [](const ::testing::TestParamInfo<IdListCase> &info) { return std::string(info.param.Name); });

} // namespace
