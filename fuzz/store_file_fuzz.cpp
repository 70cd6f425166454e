// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The store file reader, over a file a person edited by hand: the input is written to a store
// file and read as the host reads it at start. Whatever the bytes, either the file loads whole
// (every item the file gives is the value the store now holds, and what the host would write back
// reads again as the same settings), or it is refused with a message naming the file, the settings
// are left as they were, and the file keeps its bytes.
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include <cjson/cJSON.h>

#include "devhost/common/files.h"
#include "devhost/store/store_format.h"
#include "fuzz/fuzz_check.h"

namespace
{

char storeFolder[] = "/tmp/store-file-fuzz-XXXXXX";

void removeStoreFolder()
{
    std::string file = std::string(storeFolder) + "/store.json";
    unlink(file.c_str());
    rmdir(storeFolder);
}

std::string &storePath()
{
    static std::string *path = [] {
        FUZZ_CHECK(mkdtemp(storeFolder) != nullptr);
        atexit(removeStoreFolder);
        return new std::string(std::string(storeFolder) + "/store.json");
    }();
    return *path;
}

void writeStoreFile(const std::string &text)
{
    int fd = open(storePath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(devhost::writeAll(fd, text.data(), text.size()));
    close(fd);
}

std::string readStoreFile()
{
    int fd = open(storePath().c_str(), O_RDONLY | O_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    std::string text;
    char chunk[4096];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<size_t>(n));
    close(fd);
    return text;
}

// Settings no file holds: a refusal that touched them shows.
StoreSettings sentinel()
{
    StoreSettings settings;
    memset(&settings, 0xA5, sizeof settings);
    return settings;
}

bool sameSettings(const StoreSettings &a, const StoreSettings &b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

const cJSON *itemWithId(const cJSON *items, double id)
{
    for (const cJSON *line = items->child; line != nullptr; line = line->next)
        if (cJSON_GetObjectItemCaseSensitive(line, "id")->valuedouble == id)
            return cJSON_GetObjectItemCaseSensitive(line, "value");
    return nullptr;
}

double fieldOr0(const cJSON *record, const char *key)
{
    const cJSON *value = cJSON_GetObjectItemCaseSensitive(record, key);
    return value != nullptr ? value->valuedouble : 0;
}

// The same VLAN table records, field by field: an omitted "reserved" is 0.
bool sameRecords(const cJSON *given, const cJSON *held)
{
    static const char *const KEYS[] = {"forwardRule", "vid", "reserved", "membermask",
                                       "taggedmask"};
    if (cJSON_GetArraySize(given) != cJSON_GetArraySize(held))
        return false;
    for (const cJSON *a = given->child, *b = held->child; a != nullptr; a = a->next, b = b->next)
        for (const char *key : KEYS)
            if (fieldOr0(a, key) != fieldOr0(b, key))
                return false;
    return true;
}

// No member given twice in any object, which would leave all but one unread.
bool eachMemberOnce(const cJSON *value)
{
    for (const cJSON *member = value->child; member != nullptr; member = member->next) {
        if (cJSON_IsObject(value))
            for (const cJSON *later = member->next; later != nullptr; later = later->next)
                if (strcmp(member->string, later->string) == 0)
                    return false;
        if (!eachMemberOnce(member))
            return false;
    }
    return true;
}

// Every item the file gave is what the loaded settings hold, read from the file they format to.
void checkLoadedWhole(const std::string &input, const StoreSettings &loaded)
{
    // Nothing unread: cJSON would stop at a NUL byte.
    FUZZ_CHECK(input.find('\0') == std::string::npos);
    const std::string written = devhost::formatStoreFile(loaded);
    cJSON *given = cJSON_ParseWithLength(input.data(), input.size());
    cJSON *held = cJSON_Parse(written.c_str());
    FUZZ_CHECK(given != nullptr && held != nullptr);
    FUZZ_CHECK(eachMemberOnce(given));
    const cJSON *givenItems = cJSON_GetObjectItemCaseSensitive(given, "items");
    const cJSON *heldItems = cJSON_GetObjectItemCaseSensitive(held, "items");
    FUZZ_CHECK(cJSON_GetArraySize(givenItems) == cJSON_GetArraySize(heldItems));
    for (const cJSON *line = givenItems->child; line != nullptr; line = line->next) {
        const cJSON *value = cJSON_GetObjectItemCaseSensitive(line, "value");
        const cJSON *heldValue =
            itemWithId(heldItems, cJSON_GetObjectItemCaseSensitive(line, "id")->valuedouble);
        FUZZ_CHECK(heldValue != nullptr);
        bool records =
            cJSON_IsArray(value) && value->child != nullptr && cJSON_IsObject(value->child);
        FUZZ_CHECK(records ? sameRecords(value, heldValue)
                           : cJSON_Compare(value, heldValue, 1) != 0);
    }
    cJSON_Delete(given);
    cJSON_Delete(held);

    StoreSettings again = sentinel();
    std::string error;
    FUZZ_CHECK(devhost::parseStoreFile(storePath(), written, &again, &error));
    FUZZ_CHECK(sameSettings(again, loaded));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    writeStoreFile(input);

    StoreSettings settings = sentinel();
    bool existed = false;
    std::string error;
    const bool loaded = devhost::loadStoreFile(storePath(), &settings, &existed, &error);

    FUZZ_CHECK(readStoreFile() == input);
    if (!loaded) {
        FUZZ_CHECK(error.find(storePath()) != std::string::npos);
        FUZZ_CHECK(error.size() > storePath().size() + 2);
        FUZZ_CHECK(sameSettings(settings, sentinel()));
        return 0;
    }
    FUZZ_CHECK(existed);
    FUZZ_CHECK(error.empty());
    checkLoadedWhole(input, settings);
    return 0;
}
