// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "fuzz/module_harness.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <cjson/cJSON.h>

#include "fuzz/fuzz_check.h"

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
// FIELD_TEXTS has 28 texts, so chooseField picks among 31 choices: 0 leaves the field out, 1 is
// the empty text, 2 to 29 are the texts and 30 is raw bytes. A text added to the table shifts what
// saved inputs mean.
constexpr size_t FIELD_TEXT_COUNT = sizeof FIELD_TEXTS / sizeof FIELD_TEXTS[0];
constexpr size_t ABSENT = 0;
constexpr size_t EMPTY = 1;
constexpr size_t FIRST_TEXT = 2;
constexpr size_t MAX_RAW_FIELD = 40;

// Choices 0 to 6 index this table; chooseOpMode's one further choice, 7, reads the mode from the
// input.
constexpr int OP_MODES[] = {0, 1, 2, -1, 3, INT_MIN, INT_MAX};
constexpr size_t OP_MODE_COUNT = sizeof OP_MODES / sizeof OP_MODES[0];

// What one run did, gathered by the store's observer as the calls happen.
struct Records {
    std::vector<StoreCall> writes;
    int refusedTableReads = 0;
    int commitsTried = 0;
};

Records records;
HostExchange lastExchange;

// Writes are kept and commits counted whatever their result, so a refused one still shows as
// tried. Only the table read looks at the result, where 0 counts as refused.
void observeStoreCall(void *, const StoreCall *call)
{
    if (call->operation == STORE_SET)
        records.writes.push_back(*call);
    else if (call->operation == STORE_COMMIT)
        ++records.commitsTried;
    else if (call->id == MIB_VLAN_TBL && call->result == 0)
        ++records.refusedTableReads;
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

// The fuzz build's fork (fuzz/process_double.cpp) counts here.
int forkCalls = 0;

void Request::set(const char *name, const char *value, size_t length)
{
    // The 1 is for the terminator: a value of 3 bytes takes 4 of texts_. Too many fields or too
    // much text aborts the run rather than dropping a field.
    FUZZ_CHECK(count_ < FIELD_LIMIT && used_ + length + 1 <= TEXT_LIMIT);
    char *copy = texts_ + used_;
    memcpy(copy, value, length);
    copy[length] = '\0';
    used_ += length + 1;
    // The field points into this object's own texts_, so a copied Request would still point into
    // the one it was copied from.
    fields_[count_++] = {name, copy};
}

void Request::set(const char *name, const char *value)
{
    set(name, value, strlen(value));
}

const char *Request::find(const char *name) const
{
    for (int i = 0; i < count_; ++i)
        if (strcmp(fields_[i].name, name) == 0)
            return fields_[i].value;
    return nullptr;
}

int Request::call(HookHandler handler)
{
    // There is one exchange for all requests, and each call starts it anew. Check an answer before
    // the next call, even through a reference taken earlier from exchange().
    hostExchangeInit(&lastExchange, fields_, count_);
    return hostCallHook(handler, &lastExchange);
}

const HostExchange &exchange()
{
    return lastExchange;
}

void startRun()
{
    // A function's static is initialised once, so stdout is redirected on the first run only.
    // FUZZ_CHECK prints to stderr, which stays visible.
    static bool quiet = freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    storeReset();
    storeSetObserver(observeStoreCall, nullptr);
    restartRecords();
    // Not part of restartRecords, so forks() counts from startRun even when the records are
    // restarted in between.
    forkCalls = 0;
}

void restartRecords()
{
    storeClearLog();
    records.writes.clear();
    records.refusedTableReads = 0;
    records.commitsTried = 0;
}

int chooseOpMode(FuzzInput &in)
{
    // A byte of 9 gives 9 % 8 = 1, hence mode 1; a byte of 7 takes four more bytes as the mode.
    size_t choice = in.byte() % (OP_MODE_COUNT + 1);
    return choice < OP_MODE_COUNT ? OP_MODES[choice] : in.int32();
}

void chooseField(FuzzInput &in, Request &request, const char *name)
{
    // A byte of 12 gives text 12 - 2 = 10, "17"; a byte of 61 gives 61 % 31 = 30, raw bytes. An
    // exhausted input gives 0, so the remaining fields are left out.
    size_t choice = in.byte() % (FIELD_TEXT_COUNT + 3);
    if (choice == ABSENT)
        return;
    if (choice == EMPTY)
        request.set(name, "");
    else if (choice - FIRST_TEXT < FIELD_TEXT_COUNT)
        request.set(name, FIELD_TEXTS[choice - FIRST_TEXT]);
    else {
        // Raw bytes, a zero byte among them ending the text the module sees.
        char raw[MAX_RAW_FIELD];
        size_t length = in.byte() % MAX_RAW_FIELD;
        size_t taken = 0;
        // Stops at the end of the input, where byte() would go on giving zeros.
        while (taken < length && !in.done())
            raw[taken++] = static_cast<char>(in.byte());
        // raw has no terminator, hence strnlen bounded by the bytes taken; set adds one.
        request.set(name, raw, strnlen(raw, taken));
    }
}

void chooseFailingCalls(FuzzInput &in, int most)
{
    int count = in.byte() % (most + 1);
    for (int i = 0; i < count; ++i) {
        int low = in.byte();
        int high = in.byte();
        // Numbers run from 1 to 512: low 0x34 and high 0x02 make 564, and 1 + 564 % 512 = 53. The
        // same number may come up twice.
        storeFailCallNumber(1 + (low | high << 8) % 512);
    }
}

const std::vector<StoreCall> &storeWrites()
{
    return records.writes;
}

std::vector<const StoreCall *> writesOf(int id)
{
    // These pointers lead into records.writes, so they hold only until another write is recorded
    // or the records are restarted.
    std::vector<const StoreCall *> found;
    for (const StoreCall &call : records.writes)
        if (call.id == id)
            found.push_back(&call);
    return found;
}

int writtenInt(const StoreCall &call)
{
    int value;
    // Copied bytewise, so the request needs no int alignment; it must hold at least an int.
    memcpy(&value, call.request, sizeof value);
    return value;
}

std::vector<VlanEntry> appendedEntries()
{
    std::vector<VlanEntry> entries;
    for (const StoreCall *call : writesOf(MIB_VLAN_TBL_ADD))
        entries.push_back(decodeVlanEntry(call->request));
    return entries;
}

std::vector<std::vector<uint16_t>> natPortVidWrites()
{
    std::vector<std::vector<uint16_t>> writes;
    for (const StoreCall *call : writesOf(MIB_HW_NAT_PORT_VID)) {
        std::vector<uint16_t> slots(NAT_PORT_VID_SLOTS);
        memcpy(slots.data(), call->request, NAT_PORT_VID_SIZE);
        writes.push_back(slots);
    }
    return writes;
}

int refusedTableReads()
{
    return records.refusedTableReads;
}

int commitsTried()
{
    return records.commitsTried;
}

int forks()
{
    return forkCalls;
}

bool isWellFormedReport(const char *text, size_t length)
{
    // Nothing may follow the array, and no zero byte may hide part of the text from the page.
    if (strlen(text) != length)
        return false;
    cJSON *report = cJSON_ParseWithOpts(text, nullptr, 1);
    // A text that fails to parse gives null, which cJSON_IsArray rejects before anything is read
    // from it. The loop below is then skipped.
    bool ok = cJSON_IsArray(report) && cJSON_GetArraySize(report) >= 1 &&
              cJSON_GetArraySize(cJSON_GetArrayItem(report, 0)) == 7;
    for (const cJSON *piece = ok ? report->child : nullptr; piece != nullptr; piece = piece->next)
        ok = ok && allMembersAreStrings(piece);
    cJSON_Delete(report);
    return ok;
}

void checkSetterEnding(int result, bool (*expectedMessage)(const char *message))
{
    // Reads the last exchange and the run's counters, so call it right after the setter, before
    // another request replaces the answer.
    const HostExchange &answered = exchange();
    FUZZ_CHECK(result == 0 || result == -1);
    FUZZ_CHECK(answered.faultCount == 0);
    if (result == 0) {
        FUZZ_CHECK(answered.replyCount == 1 && answered.replyKind == HOST_REPLY_SET);
        FUZZ_CHECK(strcmp(answered.setFirst, "30") == 0 &&
                   strcmp(answered.setSecond, "reserv") == 0);
        FUZZ_CHECK(answered.messageCount == 0);
        FUZZ_CHECK(commitsTried() == 1 && forks() == 1);
    } else {
        FUZZ_CHECK(answered.replyCount == 0);
        // The count is tested first, so messages[0] is read only when there is a message.
        FUZZ_CHECK(answered.messageCount == 1 && expectedMessage(answered.messages[0]));
        FUZZ_CHECK(commitsTried() == 0 && forks() == 0);
    }
}

} // namespace fuzz
