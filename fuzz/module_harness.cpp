#include "fuzz/module_harness.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <cjson/cJSON.h>

#include "fuzz/fuzz_check.h"
#include "tests/doubles/host_double.h"
#include "tests/doubles/store_double.h"
#include "tests/doubles/trace.h"

namespace fuzz
{

namespace
{

// Shapes on which atoi, the first-character test and the 16-bit cut of a VLAN id disagree.
constexpr const char *FIELD_TEXTS[] = {
    "0",       "1",     "2",      "3",          "-1",         " 1",          "+1",
    "1x",      "x",     "00",     "17",         "18",         "100",         "65535",
    "65536",   "65537", "-65535", "2147483647", "2147483648", "-2147483648", "-2147483649",
    " \t\n-7", "\t",    "-",      "+",          "0x10",       "1e3",         "99999999999999999999",
};
constexpr size_t FIELD_TEXT_COUNT = sizeof FIELD_TEXTS / sizeof FIELD_TEXTS[0];
constexpr size_t ABSENT = 0;
constexpr size_t EMPTY = 1;
constexpr size_t FIRST_TEXT = 2;
constexpr size_t MAX_RAW_FIELD = 40;

constexpr int OP_MODES[] = {0, 1, 2, -1, 3, INT_MIN, INT_MAX};
constexpr size_t OP_MODE_COUNT = sizeof OP_MODES / sizeof OP_MODES[0];

std::vector<const std::string *> eventsStartingWith(const std::string &prefix)
{
    std::vector<const std::string *> found;
    for (const std::string &event : doubles::events())
        if (event.compare(0, prefix.size(), prefix) == 0)
            found.push_back(&event);
    return found;
}

bool allMembersAreStrings(const cJSON *object)
{
    if (!cJSON_IsObject(object))
        return false;
    for (const cJSON *member = object->child; member != nullptr; member = member->next)
        if (!cJSON_IsString(member))
            return false;
    return true;
}

} // namespace

void startRun()
{
    static bool quiet = freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    doubles::resetAll();
}

int chooseOpMode(FuzzInput &in)
{
    size_t choice = in.byte() % (OP_MODE_COUNT + 1);
    return choice < OP_MODE_COUNT ? OP_MODES[choice] : in.int32();
}

void chooseField(FuzzInput &in, Fields &fields, const std::string &name)
{
    size_t choice = in.byte() % (FIELD_TEXT_COUNT + 3);
    if (choice == ABSENT)
        return;
    if (choice == EMPTY)
        fields[name] = "";
    else if (choice - FIRST_TEXT < FIELD_TEXT_COUNT)
        fields[name] = FIELD_TEXTS[choice - FIRST_TEXT];
    else
        fields[name] = in.text(in.byte() % MAX_RAW_FIELD);
}

void chooseFailingCalls(FuzzInput &in, int most)
{
    int count = in.byte() % (most + 1);
    for (int i = 0; i < count; ++i) {
        int low = in.byte();
        int high = in.byte();
        doubles::failStoreCall(1 + (low | high << 8) % 512);
    }
}

std::vector<VlanEntry> appendedEntries()
{
    const std::string prefix = "set MIB_VLAN_TBL_ADD ";
    std::vector<VlanEntry> entries;
    for (const std::string *event : eventsStartingWith(prefix)) {
        uint8_t bytes[VLAN_ENTRY_SIZE];
        for (int i = 0; i < VLAN_ENTRY_SIZE; ++i)
            bytes[i] =
                static_cast<uint8_t>(strtoul(event->c_str() + prefix.size() + 3 * i, nullptr, 16));
        entries.push_back(decodeVlanEntry(bytes));
    }
    return entries;
}

std::vector<std::vector<unsigned long>> natPortVidWrites()
{
    const std::string prefix = "set MIB_HW_NAT_PORT_VID ";
    std::vector<std::vector<unsigned long>> writes;
    for (const std::string *event : eventsStartingWith(prefix)) {
        std::vector<unsigned long> slots;
        const char *at = event->c_str() + prefix.size();
        for (int slot = 0; slot < NAT_PORT_VID_SLOTS; ++slot) {
            char *end = nullptr;
            slots.push_back(strtoul(at, &end, 10));
            at = end;
        }
        writes.push_back(slots);
    }
    return writes;
}

int eventsWith(const std::string &prefix)
{
    return static_cast<int>(eventsStartingWith(prefix).size());
}

int failedEventsWith(const std::string &prefix)
{
    const std::string refused = " -> fail";
    int count = 0;
    for (const std::string *event : eventsStartingWith(prefix))
        if (event->size() >= refused.size() &&
            event->compare(event->size() - refused.size(), refused.size(), refused) == 0)
            ++count;
    return count;
}

bool isWellFormedReport(const std::string &text)
{
    // Nothing may follow the array, and no zero byte may hide part of the text from the page.
    if (strlen(text.c_str()) != text.size())
        return false;
    cJSON *report = cJSON_ParseWithOpts(text.c_str(), nullptr, 1);
    bool ok = cJSON_IsArray(report) && cJSON_GetArraySize(report) >= 1 &&
              cJSON_GetArraySize(cJSON_GetArrayItem(report, 0)) == 7;
    for (const cJSON *piece = ok ? report->child : nullptr; piece != nullptr; piece = piece->next)
        ok = ok && allMembersAreStrings(piece);
    cJSON_Delete(report);
    return ok;
}

void checkSetterEnding(int result, bool (*expectedMessage)(const std::string &message))
{
    const doubles::HostState &host = doubles::host();
    FUZZ_CHECK(result == 0 || result == -1);
    if (result == 0) {
        FUZZ_CHECK(host.setReplies.size() == 1 && host.setReplies[0] == "30 reserv");
        FUZZ_CHECK(host.messages.empty());
        FUZZ_CHECK(eventsWith("commit") == 1 && eventsWith("fork") == 1);
    } else {
        FUZZ_CHECK(host.setReplies.empty());
        FUZZ_CHECK(host.messages.size() == 1 && expectedMessage(host.messages[0]));
        FUZZ_CHECK(eventsWith("commit") == 0 && eventsWith("fork") == 0);
    }
}

} // namespace fuzz
