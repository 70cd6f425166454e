#include "tests/doubles/trace.h"

#include "tests/doubles/host_double.h"
#include "tests/doubles/os_double.h"
#include "tests/doubles/store_double.h"

namespace doubles
{

namespace
{
std::vector<std::string> &log()
{
    static std::vector<std::string> entries;
    return entries;
}
} // namespace

void record(const std::string &event)
{
    log().push_back(event);
}

const std::vector<std::string> &events()
{
    return log();
}

std::vector<std::string> eventsStartingWith(const std::vector<std::string> &prefixes)
{
    std::vector<std::string> kept;
    for (const std::string &event : log())
        for (const std::string &prefix : prefixes)
            if (event.compare(0, prefix.size(), prefix) == 0) {
                kept.push_back(event);
                break;
            }
    return kept;
}

void clearEvents()
{
    log().clear();
}

void resetAll()
{
    clearEvents();
    resetHost();
    resetStore();
    resetOs();
}

} // namespace doubles
