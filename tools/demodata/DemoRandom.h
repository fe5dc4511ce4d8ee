#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The generator's only source of chance: SplitMix64, with its own range
// mapping, so that one seed gives the same practice with every compiler and
// standard library (the std:: distributions are not specified bit for bit).
class TDemoRandom
{
public:
    explicit TDemoRandom(std::uint64_t seed) : FState(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (FState += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // A whole number from `low` to `high`, both included.
    int between(int low, int high)
    {
        const std::uint64_t span = static_cast<std::uint64_t>(high - low) + 1;
        return low + static_cast<int>(next() % span);
    }

    // True with the given probability (0 to 1).
    bool chance(double probability) { return unit() < probability; }

    // A number in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

    template <typename T>
    const T &pick(const std::vector<T> &items)
    {
        return items[static_cast<std::size_t>(between(0, static_cast<int>(items.size()) - 1))];
    }

    // `count` different positions of a list of `size` entries, in ascending order.
    std::vector<int> distinctIndexes(int size, int count);

private:
    std::uint64_t FState;
};
