// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/store/store_format.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include <cjson/cJSON.h>

#include "devhost/common/files.h"
#include "platform/vlan_entry.h"

namespace devhost
{

namespace
{

// Written by formatStoreFile and demanded by parseRoot, so changing it makes existing files
// unreadable.
constexpr const char *FORMAT_NAME = "vlancfg-devhost-store";
// The only version accepted; there is no conversion from another one.
constexpr int FORMAT_VERSION = 1;
// A store file is a few kilobytes; anything far larger is not one.
constexpr size_t MAX_FILE_SIZE = 1 << 20;

enum StoredKind { STORED_INT, STORED_NAT_PORT_VIDS, STORED_TABLE };

// Whether the store file holds item, and as what. The table's count and the two table commands
// are no settings of their own.
bool storedKind(const ItemInfo &item, StoredKind *kind)
{
    // Tested by id, not by kind, so that another item holding a VLAN record is not taken for the
    // table.
    if (item.id == MIB_VLAN_TBL) {
        *kind = STORED_TABLE;
        return true;
    }
    if (item.kind == ITEM_NAT_PORT_VID) {
        *kind = STORED_NAT_PORT_VIDS;
        return true;
    }
    // The index test keeps out integer items the store does not hold, such as the table's count.
    if (item.kind == ITEM_INT && storeIntIndex(item.id) >= 0) {
        *kind = STORED_INT;
        return true;
    }
    return false;
}

struct RecordField {
    const char *key;
    // A double because cJSON keeps numbers as doubles. The largest limit, 4294967295, is below
    // 2^53 and so exact.
    double max;
    bool optional; // written only when not 0
};

// The record's fields as the file names them; reserved is always 0 in what the module writes.
constexpr RecordField RECORD_FIELDS[] = {
    {"forwardRule", 255, false},
    {"vid", 65535, false},
    {"reserved", 255, true},
    {"membermask", 4294967295.0, false},
    {"taggedmask", 4294967295.0, false},
};
constexpr int RECORD_FIELD_COUNT = sizeof RECORD_FIELDS / sizeof RECORD_FIELDS[0];

// The positions in values are those of RECORD_FIELDS. This function, recordOf and the table must
// change together.
void recordFields(const uint8_t record[VLAN_ENTRY_SIZE], double values[RECORD_FIELD_COUNT])
{
    VlanEntry entry = decodeVlanEntry(record);
    values[0] = entry.forwardRule;
    values[1] = entry.vid;
    values[2] = entry.reserved;
    values[3] = entry.membermask;
    values[4] = entry.taggedmask;
}

// The reverse of recordFields. The casts rely on parseRecord having checked each value against its
// field's max; 65536 as vid would not fit in 16 bits.
void recordOf(const double values[RECORD_FIELD_COUNT], uint8_t record[VLAN_ENTRY_SIZE])
{
    VlanEntry entry;
    entry.forwardRule = static_cast<uint8_t>(values[0]);
    entry.vid = static_cast<uint16_t>(values[1]);
    entry.reserved = static_cast<uint8_t>(values[2]);
    entry.membermask = static_cast<uint32_t>(values[3]);
    entry.taggedmask = static_cast<uint32_t>(values[4]);
    encodeVlanEntry(entry, record);
}

// Takes over object and deletes it on every path, so callers must not use it afterwards. The
// result is empty when object is null or printing fails.
std::string compact(cJSON *object)
{
    std::string text;
    if (char *printed = object != nullptr ? cJSON_PrintUnformatted(object) : nullptr) {
        text = printed;
        // cJSON allocates with malloc unless other hooks are installed, which is why plain free
        // fits.
        free(printed);
    }
    cJSON_Delete(object);
    return text;
}

// Takes over value. The members come out in the order they are added, so value ends the line, as
// in {"id":192,"name":"MIB_OP_MODE","value":0}.
std::string itemLine(const ItemInfo &item, cJSON *value)
{
    cJSON *line = cJSON_CreateObject();
    cJSON_AddNumberToObject(line, "id", item.id);
    cJSON_AddStringToObject(line, "name", item.name);
    if (value == nullptr)
        return compact(line);
    cJSON_AddItemToObject(line, "value", value);
    return compact(line);
}

std::string tableLines(const ItemInfo &item, const StoreSettings &settings)
{
    // The record lines go between the brackets of an empty value array.
    std::string head = itemLine(item, cJSON_CreateArray());
    // The value is the last member and an empty array, so the last bracket is the one to open,
    // whatever stands before it.
    size_t open = head.rfind('[');
    std::string text = head.substr(0, open + 1);
    for (int i = 0; i < settings.tableCount; ++i) {
        double values[RECORD_FIELD_COUNT];
        recordFields(settings.table[i], values);
        cJSON *record = cJSON_CreateObject();
        // A reserved byte of 0 is left out; parseRecord reads the missing field back as 0.
        for (int f = 0; f < RECORD_FIELD_COUNT; ++f)
            if (!RECORD_FIELDS[f].optional || values[f] != 0)
                cJSON_AddNumberToObject(record, RECORD_FIELDS[f].key, values[f]);
        text += (i == 0 ? "\n      " : ",\n      ") + compact(record);
    }
    // An empty table stays "[]" on its line. Otherwise the closing bracket goes on a line of its
    // own after the last record.
    text += settings.tableCount == 0 ? "" : "\n    ";
    return text + head.substr(open + 1);
}

std::string describe(const ItemInfo &item)
{
    return std::string(item.name) + " (" + std::to_string(item.id) + ")";
}

// An integral JSON number from min to max.
bool integerIn(const cJSON *value, double min, double max)
{
    // Also false for a null pointer, so a missing member fails here without a check of its own.
    if (!cJSON_IsNumber(value))
        return false;
    // valuedouble keeps what was written, while cJSON's valueint is cut to the range of int and
    // would hide a number that is too large. 1e2 passes as 100; 1.5 converts to 1, differs and
    // fails.
    double number = value->valuedouble;
    // In range first, so that the conversion is defined.
    return number >= min && number <= max &&
           static_cast<double>(static_cast<long long>(number)) == number;
}

// The longest text here, from -2147483648 to 2147483647, takes 41 characters and fits the buffer.
std::string rangeText(double min, double max)
{
    char text[64];
    snprintf(text, sizeof text, "an integer from %.0f to %.0f", min, max);
    return text;
}

std::string valueText(const cJSON *value)
{
    char *printed = cJSON_PrintUnformatted(value);
    std::string text = printed != nullptr ? printed : "?";
    free(printed);
    // Keeps a message short when the value is a whole object or list: 37 bytes and three dots make
    // 40.
    return text.size() > 40 ? text.substr(0, 37) + "..." : text;
}

// A member named twice: cJSON would find only the first, and the file would not load whole.
const char *memberTwice(const cJSON *object)
{
    // Only for objects, since the elements of an array have no name to compare. Case counts, as it
    // does in the lookups by name.
    for (const cJSON *member = object->child; member != nullptr; member = member->next)
        for (const cJSON *later = member->next; later != nullptr; later = later->next)
            if (strcmp(member->string, later->string) == 0)
                return member->string;
    return nullptr;
}

// Checks one text from the root down to the records. The first problem writes the message and
// returns false, and each caller passes that on at once, so a message is never overwritten by a
// later one.
class Parser
{
  public:
    Parser(const std::string &path, std::string *error) : path_(path), error_(error) {}

    bool fail(const std::string &problem)
    {
        *error_ = path_ + ": " + problem;
        return false;
    }

    bool parseInt(const ItemInfo &item, const cJSON *value, StoreSettings *settings)
    {
        if (!integerIn(value, -2147483648.0, 2147483647.0))
            return fail(describe(item) + ": " + valueText(value) + " is not " +
                        rangeText(-2147483648.0, 2147483647.0));
        // The index is valid because storedKind gave STORED_INT only to items that have one.
        settings->ints[storeIntIndex(item.id)] = static_cast<int>(value->valuedouble);
        return true;
    }

    bool parseNatPortVids(const ItemInfo &item, const cJSON *value, StoreSettings *settings)
    {
        // The exact length is required, so the loop below can neither leave a slot unset nor write
        // past the last one.
        if (!cJSON_IsArray(value) || cJSON_GetArraySize(value) != NAT_PORT_VID_SLOTS)
            return fail(describe(item) + ": not a list of " + std::to_string(NAT_PORT_VID_SLOTS) +
                        " VLAN ids");
        int slot = 0;
        for (const cJSON *vid = value->child; vid != nullptr; vid = vid->next, ++slot) {
            if (!integerIn(vid, 0, 65535))
                return fail(describe(item) + ": slot " + std::to_string(slot) + ": " +
                            valueText(vid) + " is not " + rangeText(0, 65535));
            settings->natPortVids[slot] = static_cast<uint16_t>(vid->valuedouble);
        }
        return true;
    }

    bool parseRecord(const ItemInfo &item, int index, const cJSON *record, uint8_t *out)
    {
        std::string where = describe(item) + ": entry " + std::to_string(index);
        if (!cJSON_IsObject(record))
            return fail(where + ": not a record");
        // Checked before the lookups, which return the first of two equal names and would drop the
        // other unseen.
        if (const char *twice = memberTwice(record))
            return fail(where + ": \"" + twice + "\" given twice");
        // An unknown name is refused rather than skipped, so a misspelt optional field such as
        // "reservd" does not quietly become 0.
        for (const cJSON *member = record->child; member != nullptr; member = member->next) {
            bool known = false;
            for (const RecordField &field : RECORD_FIELDS)
                known = known || strcmp(member->string, field.key) == 0;
            if (!known)
                return fail(where + ": unknown field \"" + member->string + "\"");
        }
        double values[RECORD_FIELD_COUNT];
        for (int f = 0; f < RECORD_FIELD_COUNT; ++f) {
            const RecordField &field = RECORD_FIELDS[f];
            const cJSON *value = cJSON_GetObjectItemCaseSensitive(record, field.key);
            // Set before the optional field is skipped, so recordOf never reads an unset value.
            values[f] = 0;
            if (value == nullptr && field.optional)
                continue;
            if (value == nullptr)
                return fail(where + ": " + field.key + " is missing");
            if (!integerIn(value, 0, field.max))
                return fail(where + ": " + field.key + " " + valueText(value) + " is not " +
                            rangeText(0, field.max));
            values[f] = value->valuedouble;
        }
        recordOf(values, out);
        return true;
    }

    bool parseTable(const ItemInfo &item, const cJSON *value, StoreSettings *settings)
    {
        if (!cJSON_IsArray(value))
            return fail(describe(item) + ": not a list of records");
        int count = cJSON_GetArraySize(value);
        // Must come before the loop, which writes each record straight into settings->table.
        if (count > STORE_TABLE_LIMIT)
            return fail(describe(item) + ": " + std::to_string(count) + " entries, more than " +
                        std::to_string(STORE_TABLE_LIMIT));
        int index = 0;
        for (const cJSON *record = value->child; record != nullptr; record = record->next) {
            // Messages count entries from 1, as the store's reads do, while the array counts from
            // 0.
            if (!parseRecord(item, index + 1, record, settings->table[index]))
                return false;
            ++index;
        }
        // Set only once all records are in.
        settings->tableCount = index;
        return true;
    }

    // Identifies the item by its id first, so that the later messages can name it, then checks the
    // other members and hands the value to the parser for its kind.
    bool parseItem(const cJSON *line, StoreSettings *settings, std::vector<int> *seen)
    {
        if (!cJSON_IsObject(line))
            return fail("\"items\": " + valueText(line) + " is not an item");
        const cJSON *id = cJSON_GetObjectItemCaseSensitive(line, "id");
        const cJSON *name = cJSON_GetObjectItemCaseSensitive(line, "name");
        const cJSON *value = cJSON_GetObjectItemCaseSensitive(line, "value");
        if (!integerIn(id, -2147483648.0, 2147483647.0))
            return fail("\"items\": " + valueText(line) + " has no integer \"id\"");
        const ItemInfo *item = findItem(static_cast<int>(id->valuedouble));
        StoredKind kind;
        // Refuses known items that are not settings too: a file that lists the table's count is
        // rejected.
        if (item == nullptr || !storedKind(*item, &kind))
            return fail("item " + valueText(id) + ": no such item in this store");
        // The name repeats what the id says. Demanding both to agree catches an id edited by hand
        // to another item's.
        if (!cJSON_IsString(name) || strcmp(name->valuestring, item->name) != 0)
            return fail(describe(*item) + ": \"name\" must be \"" + item->name + "\"");
        for (const cJSON *member = line->child; member != nullptr; member = member->next)
            if (strcmp(member->string, "id") != 0 && strcmp(member->string, "name") != 0 &&
                strcmp(member->string, "value") != 0)
                return fail(describe(*item) + ": unknown member \"" + member->string + "\"");
        if (const char *twice = memberTwice(line))
            return fail(describe(*item) + ": \"" + twice + "\" given twice");
        // A repeated item would otherwise overwrite the first one's value.
        for (int other : *seen)
            if (other == item->id)
                return fail(describe(*item) + ": given twice");
        // parseRoot uses this list afterwards to find items that are missing.
        seen->push_back(item->id);
        if (value == nullptr)
            return fail(describe(*item) + ": \"value\" is missing");
        switch (kind) {
        case STORED_INT:
            return parseInt(*item, value, settings);
        case STORED_NAT_PORT_VIDS:
            return parseNatPortVids(*item, value, settings);
        case STORED_TABLE:
            return parseTable(*item, value, settings);
        }
        // The switch covers every StoredKind, so this only ends the function for the compiler.
        return false;
    }

    bool parse(const std::string &text, StoreSettings *out)
    {
        // cJSON stops at a NUL byte, which would leave the rest of the file unread.
        size_t nul = text.find('\0');
        if (nul != std::string::npos)
            return fail("a NUL byte at " + position(text, text.c_str() + nul));
        const char *end = nullptr;
        // The last argument demands that nothing but white space follows the JSON value. On
        // failure end points at the place of the error, inside text's own buffer.
        cJSON *root = cJSON_ParseWithOpts(text.c_str(), &end, 1);
        if (root == nullptr)
            return fail("not valid JSON (" + position(text, end) + ")");
        // Parsing the tree is a function of its own so that its many early returns all pass the
        // delete below.
        bool ok = parseRoot(root, out);
        cJSON_Delete(root);
        return ok;
    }

  private:
    // Checks the frame, then each item, then that none is missing. The work is done on a local
    // copy that reaches *out only at the end, so a failure anywhere leaves the caller's settings
    // whole.
    bool parseRoot(const cJSON *root, StoreSettings *out)
    {
        if (!cJSON_IsObject(root))
            return fail("not a store file: the top level is no JSON object");
        if (const char *twice = memberTwice(root))
            return fail(std::string("\"") + twice + "\" given twice");
        const cJSON *format = cJSON_GetObjectItemCaseSensitive(root, "format");
        const cJSON *version = cJSON_GetObjectItemCaseSensitive(root, "version");
        const cJSON *items = cJSON_GetObjectItemCaseSensitive(root, "items");
        if (!cJSON_IsString(format) || strcmp(format->valuestring, FORMAT_NAME) != 0)
            return fail(std::string("not a store file: \"format\" must be \"") + FORMAT_NAME +
                        "\"");
        // A range of one value: the version must be a number, not a string, and equal to
        // FORMAT_VERSION.
        if (!integerIn(version, FORMAT_VERSION, FORMAT_VERSION))
            return fail("\"version\" must be " + std::to_string(FORMAT_VERSION));
        for (const cJSON *member = root->child; member != nullptr; member = member->next)
            if (strcmp(member->string, "format") != 0 && strcmp(member->string, "version") != 0 &&
                strcmp(member->string, "items") != 0)
                return fail(std::string("unknown member \"") + member->string + "\"");
        if (!cJSON_IsArray(items))
            return fail("\"items\" must be a list of items");
        // Every stored item must be given, so the defaults do not fill gaps in a file; they give
        // the table slots past the count a defined content.
        StoreSettings settings = STORE_FACTORY_SETTINGS;
        std::vector<int> seen;
        for (const cJSON *line = items->child; line != nullptr; line = line->next)
            if (!parseItem(line, &settings, &seen))
                return false;
        // Uses the same storedKind as the writer. An item added to the stored set is therefore
        // demanded at once, and files without it fail as "missing".
        for (const ItemInfo &item : ITEMS) {
            StoredKind kind;
            bool given = false;
            for (int id : seen)
                given = given || id == item.id;
            if (storedKind(item, &kind) && !given)
                return fail(describe(item) + ": missing");
        }
        *out = settings;
        return true;
    }

    static std::string position(const std::string &text, const char *end)
    {
        size_t offset = end != nullptr ? static_cast<size_t>(end - text.c_str()) : 0;
        int line = 1;
        int column = 1;
        for (size_t i = 0; i < offset && i < text.size(); ++i) {
            column = text[i] == '\n' ? 1 : column + 1;
            line += text[i] == '\n' ? 1 : 0;
        }
        return "line " + std::to_string(line) + ", column " + std::to_string(column);
    }

    // Only a reference, so the path must outlive the parser; parseStoreFile uses the parser within
    // one expression.
    const std::string &path_;
    std::string *error_;
};

} // namespace

// Builds the frame by hand and the items through cJSON, so each item stays on one line. The member
// names must be those parseRoot asks for, since it refuses unknown ones.
std::string formatStoreFile(const StoreSettings &settings)
{
    std::string text = std::string("{\n  \"format\": \"") + FORMAT_NAME +
                       "\",\n  \"version\": " + std::to_string(FORMAT_VERSION) +
                       ",\n  \"items\": [";
    // The first item gets no comma; from the second on the separator carries it, so skipped items
    // leave no stray one.
    const char *separator = "\n    ";
    for (const ItemInfo &item : ITEMS) {
        StoredKind kind;
        if (!storedKind(item, &kind))
            continue;
        std::string line;
        if (kind == STORED_INT) {
            line = itemLine(item, cJSON_CreateNumber(settings.ints[storeIntIndex(item.id)]));
        } else if (kind == STORED_NAT_PORT_VIDS) {
            cJSON *list = cJSON_CreateArray();
            // Writes all slots, including those that are 0, because parseNatPortVids demands the
            // full number.
            for (uint16_t vid : settings.natPortVids)
                cJSON_AddItemToArray(list, cJSON_CreateNumber(vid));
            line = itemLine(item, list);
        } else {
            line = tableLines(item, settings);
        }
        text += separator + line;
        separator = ",\n    ";
    }
    return text + "\n  ]\n}\n";
}

bool parseStoreFile(const std::string &path, const std::string &text, StoreSettings *settings,
                    std::string *error)
{
    return Parser(path, error).parse(text, settings);
}

bool loadStoreFile(const std::string &path, StoreSettings *settings, bool *existed,
                   std::string *error)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer, and a device may do anything:
    // only a regular file is read.
    // Nor a link: a commit would replace it and leave the file it names stale.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    // Must stand before the general failure. A link, even one that leads nowhere, fails with ELOOP
    // because of O_NOFOLLOW and so never counts as a missing file.
    if (fd < 0 && errno == ENOENT) {
        *existed = false;
        *settings = STORE_FACTORY_SETTINGS;
        return true;
    }
    if (fd < 0) {
        *error = systemError("cannot open", path);
        return false;
    }
    struct stat info;
    // Asks about the open descriptor, not the path, so the file checked is the file read.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = path + ": not a regular file, not a store file";
        close(fd);
        return false;
    }
    std::string text;
    char chunk[4096];
    ssize_t n;
    // read may return fewer bytes than asked for, so only 0 means the end. A signal's EINTR is
    // retried.
    while ((n = read(fd, chunk, sizeof chunk)) != 0) {
        if (n < 0 && errno == EINTR)
            continue;
        // The size is tested before each append, so text can pass the limit by one chunk at most:
        // 1048576 + 4096 bytes. Reading then stops, however long the file is.
        if (n < 0 || text.size() > MAX_FILE_SIZE)
            break;
        text.append(chunk, static_cast<size_t>(n));
    }
    // Saved because close may change errno, and put back before the message is made.
    int readErrno = errno;
    close(fd);
    if (n < 0) {
        errno = readErrno;
        *error = systemError("cannot read", path);
        return false;
    }
    // Tested again after the loop, because the chunk that passed the limit may have been the last
    // and the loop then ended at 0.
    if (text.size() > MAX_FILE_SIZE) {
        *error =
            path + ": larger than " + std::to_string(MAX_FILE_SIZE) + " bytes, not a store file";
        return false;
    }
    *existed = true;
    // *existed is already true here, even when the text turns out to be wrong; *settings changes
    // only on success.
    return parseStoreFile(path, text, settings, error);
}

} // namespace devhost
