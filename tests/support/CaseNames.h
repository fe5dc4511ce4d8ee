#pragma once

// Readable names for the cases of a parameterised test: the case's index and
// its printed form (its PrintTo) cut down to letters, digits and "_", so that
// a failing case can be read and run again by name:
//   INSTANTIATE_TEST_SUITE_P(Cases, Suite, ::testing::Values(...), KeloTest::PrintedName());
//   → Cases/Suite.Test/3_scLike_ab_on_xabyab

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace KeloTest {

inline std::string NameOfText(const std::string &Printed, std::size_t Index)
{
    std::string Name = std::to_string(Index);
    bool Gap = true;
    for (unsigned char c : Printed) {
        const bool Kept = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (Kept) {
            if (Gap)
                Name += '_';
            Name += char(c);
            Gap = false;
        } else if (c == '-' && Name.back() != '_' && !Gap) {
            Gap = true; // "-" between digits reads as a break too
        } else {
            Gap = true;
        }
        if (Name.size() >= 80)
            break;
    }
    return Name;
}

struct PrintedName
{
    template <typename T>
    std::string operator()(const ::testing::TestParamInfo<T> &Info) const
    {
        return NameOfText(::testing::PrintToString(Info.param), Info.index);
    }
};

} // namespace KeloTest
