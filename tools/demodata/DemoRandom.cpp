#include "tools/demodata/DemoRandom.h"

#include <algorithm>
#include <set>

std::vector<int> TDemoRandom::distinctIndexes(int size, int count)
{
    count = std::min(count, size);
    std::set<int> chosen;
    // Few draws from long lists: rejection is cheaper than shuffling the list.
    while (static_cast<int>(chosen.size()) < count)
        chosen.insert(between(0, size - 1));
    return {chosen.begin(), chosen.end()};
}
