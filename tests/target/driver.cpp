// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Runs one group of the module's behaviour cases (driver.h) and prints a line per failed check
// and "N passed, M failed" at the end; exits 0 only when every case passed. Usage: driver GROUP.
//
// The setters' restart children are real: each is reaped at the end and must have run the
// restart with "all" and ended with status 1, one per setter reply.
#include "tests/target/driver.h"

#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "devhost/framework/framework_call_line.h"
#include "devhost/store/store_call_line.h"
#include "module/vlancfg.h"
#include "tests/cases/setter_rows.h"

namespace
{

// main finds a group only through this list, so a new group has to be added here as well as
// declared in driver.h.
const DriverGroup *const GROUPS[] = {
    &MODULE_INIT_CASES,     &GET_VLAN_CONFIG_CASES,       &GET_VLAN_8021Q_CONFIG_CASES,
    &SET_VLAN_CONFIG_CASES, &SET_VLAN_8021Q_CONFIG_CASES, &GET_OTHER_CONFIG_CASES,
    &RECORD_CODEC_CASES,
};

// append takes this as the size of whichever buffer it is given, so each buffer passed to it must
// be exactly this long.
constexpr size_t CONVERSATION_LIMIT = 32768;
// A name and a value each: every field a case table row can hold.
constexpr int FIELD_LIMIT = FIELD_LIST_LIMIT / 2;

// all holds every line kept, writes only those that are not reads. The lengths leave out the
// terminator.
struct Conversation {
    char all[CONVERSATION_LIMIT];
    size_t allLength;
    char writes[CONVERSATION_LIMIT];
    size_t writesLength;
};

Conversation talk;
HostExchange current;
// Static, so the fields remain in place after callRegisteredHook returns and a case goes on to
// look at the exchange. The next call overwrites them.
HostField fieldStore[FIELD_LIMIT];
const char *caseName = "";
const char *rowName = "";
int caseFailures = 0;
// Counts over the whole run; startRouter leaves it alone, because reapRestarts compares it with
// the children of all cases together.
int setterReplies = 0;
// Restart children inherit the write end through fork and report on it; the parent reads the other
// end once they have ended.
int restartPipe[2] = {-1, -1};

void append(char *buffer, size_t *length, const char *line)
{
    int written = snprintf(buffer + *length, CONVERSATION_LIMIT - *length, "%s\n", line);
    // snprintf returns the length it wanted, not what fitted. At length 32760 a 20-character line
    // wants 21 but only 7 fit, so the length becomes 32767, the terminator's place, and later
    // lines add nothing.
    if (written > 0)
        *length += static_cast<size_t>(written) < CONVERSATION_LIMIT - *length
                       ? static_cast<size_t>(written)
                       : CONVERSATION_LIMIT - *length - 1;
}

void keepLine(const char *line, bool isWrite)
{
    append(talk.all, &talk.allLength, line);
    if (isWrite)
        append(talk.writes, &talk.writesLength, line);
}

void appendHex(char *line, size_t size, const uint8_t *bytes, int count)
{
    for (int i = 0; i < count; ++i) {
        // Each piece goes at the current end of the string, so line must be terminated before the
        // first call.
        size_t used = strlen(line);
        snprintf(line + used, size - used, i == 0 ? "%02x" : " %02x", bytes[i]);
    }
}

void onStoreCall(void *, const StoreCall *call)
{
    char line[512];
    storeCallLine(call, nullptr, line, sizeof line);
    // Sets and commits both count as writes; only gets are left out.
    keepLine(line, call->operation != STORE_GET);
}

void onHostCall(void *, const HostCall *call)
{
    // run_init_script: only in the restart children, counted through the pipe.
    if (call->kind == HOST_CALL_RUN_INIT_SCRIPT)
        return;
    if (call->kind == HOST_CALL_SET_CFG_RESPONSE)
        ++setterReplies;
    char line[512];
    hostCallLine(call, line, sizeof line);
    keepLine(line, call->kind != HOST_CALL_GET_VAR);
}

// Runs in the restart child, after its 1-second wait.
int onRestart(const char *which)
{
    char line[64];
    int length = snprintf(line, sizeof line, "%s\n", which);
    // A single write this short goes into a pipe whole, so lines from children that run at the
    // same time cannot mix.
    return write(restartPipe[1], line, static_cast<size_t>(length)) == length ? 0 : -1;
}

void report(const char *what, const char *actual, const char *expected)
{
    printf("FAIL %s%s%s: %s\n  got:      %s\n  expected: %s\n", caseName, rowName[0] ? ", " : "",
           rowName, what, actual, expected);
    // main prints "ok" for a case only while this count is still 0.
    ++caseFailures;
}

// Every restart child ended with status 1 and restarted "all", one per setter reply.
int reapRestarts(void)
{
    int failures = 0;
    // The parent's own write end must be closed, or the read below would wait forever instead of
    // reaching the end of the data.
    close(restartPipe[1]);
    int status = 0;
    int children = 0;
    // wait returns -1 once no child is left. What the children wrote stays in the pipe after they
    // end, so it can be read afterwards.
    while (wait(&status) > 0) {
        ++children;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) {
            printf("FAIL restart child: ended with wait status 0x%x, not exit status 1\n", status);
            ++failures;
        }
    }
    char restarts[4096];
    size_t length = 0;
    ssize_t got;
    while (length < sizeof restarts - 1 &&
           (got = read(restartPipe[0], restarts + length, sizeof restarts - 1 - length)) > 0)
        length += static_cast<size_t>(got);
    restarts[length] = '\0';
    int alls = 0;
    // Stepping from newline to newline relies on onRestart ending each line with one.
    for (const char *line = restarts; *line != '\0'; line = strchr(line, '\n') + 1) {
        if (strncmp(line, "all\n", 4) != 0) {
            printf("FAIL restart child: run_init_script got \"%.*s\"\n",
                   static_cast<int>(strcspn(line, "\n")), line);
            ++failures;
        }
        // Counts every line, also one that was not "all", so a wrong argument is reported once and
        // not a second time as a missing restart.
        ++alls;
    }
    if (children != setterReplies || alls != setterReplies) {
        printf("FAIL restarts: %d setter replies, %d children, %d restarts\n", setterReplies,
               children, alls);
        ++failures;
    }
    return failures;
}

} // namespace

// The operation mode is set after the factory settings are loaded, which could otherwise overwrite
// it. The conversation is emptied last, so nothing logged during the setup remains in it. With the
// hooks gone, the next callRegisteredHook runs module_init again.
void startRouter(int opMode)
{
    storeReset();
    storeLoad(&STORE_FACTORY_SETTINGS);
    storeSetInt(MIB_OP_MODE, opMode);
    hostReset();
    hostSetRestartAction(onRestart);
    hostSetObserver(onHostCall, nullptr);
    talk.allLength = talk.writesLength = 0;
    talk.all[0] = talk.writes[0] = '\0';
}

void addRecord(const char *hex)
{
    uint8_t record[VLAN_ENTRY_SIZE] = {};
    // A text that does not parse is reported without reaching the store.
    if (!recordFromHex(hex, record) || !storeAddRecord(record))
        report("table record", hex, "a record with room in the table");
}

int callRegisteredHook(const char *hook, const char *const *fields)
{
    // Only the first call after startRouter runs module_init; later calls in the same case use the
    // hooks already registered. Only the host's observer is switched off meanwhile, so a store
    // call would still be logged.
    if (hostHookCount() == 0) {
        // The host's start: load, then module_init; not part of a request's conversation.
        hostSetObserver(nullptr, nullptr);
        module_init();
        hostSetObserver(onHostCall, nullptr);
    }
    int count = 0;
    // Names sit at even places and values after them: {"wlanValid[0]", "1", nullptr} gives one
    // field. A null list gives a request without fields.
    for (; fields != nullptr && count < FIELD_LIMIT && fields[2 * count] != nullptr; ++count)
        fieldStore[count] = {fields[2 * count], fields[2 * count + 1]};
    HookHandler handler = hostFindHook(hook);
    if (handler == nullptr) {
        report("hook", hook, "registered by module_init");
        return -2;
    }
    hostExchangeInit(&current, fieldStore, count);
    return hostCallHook(handler, &current);
}

const HostExchange &exchange(void)
{
    return current;
}

const char *conversation(void)
{
    // Points into the live buffer: later calls extend the text and startRouter empties it.
    return talk.all;
}

const char *intReadLine(char *line, size_t size, int id, bool failed, int value)
{
    // Fills in a call record and formats it with the same storeCallLine that writes the log, so
    // the expected line follows any change of format.
    StoreCall call = {};
    call.operation = STORE_GET;
    call.id = id;
    call.result = failed ? 0 : 1;
    call.outcome = failed ? STORE_INJECTED_FAULT : STORE_DONE;
    call.size = INT_ITEM_SIZE;
    memcpy(call.value, &value, INT_ITEM_SIZE);
    storeCallLine(&call, nullptr, line, size);
    return line;
}

const char *writesAndEnding(void)
{
    return talk.writes;
}

void expectInt(const char *what, long actual, long expected)
{
    if (actual == expected)
        return;
    char got[32], want[32];
    snprintf(got, sizeof got, "%ld", actual);
    snprintf(want, sizeof want, "%ld", expected);
    report(what, got, want);
}

void expectText(const char *what, const char *actual, const char *expected)
{
    if (strcmp(actual, expected) != 0)
        report(what, actual, expected);
}

void expectLines(const char *what, const char *actual, const char *const *expectedLines)
{
    // Built with the same append and the same limit as the conversation, so line ends and any
    // cut-off agree and one strcmp is enough.
    char expected[CONVERSATION_LIMIT];
    size_t length = 0;
    expected[0] = '\0';
    for (const char *const *line = expectedLines; *line != nullptr; ++line)
        append(expected, &length, *line);
    if (strcmp(actual, expected) == 0)
        return;
    printf("FAIL %s%s%s: %s\n--- got:\n%s--- expected:\n%s---\n", caseName, rowName[0] ? ", " : "",
           rowName, what, actual, expected);
    // One failure for the whole text, however many lines differ.
    ++caseFailures;
}

void expectWrites(const char *what, const char *actual, const char *const *calls)
{
    const char *writes[TEXT_LIST_LIMIT];
    size_t count = 0;
    // Leaves out the same lines that onStoreCall and onHostCall keep out of writes; the two
    // choices must stay in step. The last slot is reserved for the closing null.
    for (const char *const *line = calls; *line != nullptr && count + 1 < TEXT_LIST_LIMIT; ++line)
        if (strncmp(*line, "get ", 4) != 0 && strncmp(*line, "websGetVar ", 11) != 0)
            writes[count++] = *line;
    writes[count] = nullptr;
    expectLines(what, actual, writes);
}

void expectRecords(const char *what, const char *const *hexRecords)
{
    int expected = 0;
    while (hexRecords[expected] != nullptr)
        ++expected;
    expectInt(what, storeTableCount(), expected);
    // Stops at the shorter of the two lists, since expectInt has already reported a difference in
    // length. Table entries count from 1, hexRecords from 0.
    for (int index = 1; index <= expected && index <= storeTableCount(); ++index) {
        uint8_t stored[VLAN_ENTRY_SIZE];
        uint8_t wanted[VLAN_ENTRY_SIZE] = {};
        storeRecord(index, stored);
        recordFromHex(hexRecords[index - 1], wanted);
        if (memcmp(stored, wanted, VLAN_ENTRY_SIZE) == 0)
            continue;
        // Three characters a byte are enough: 12 bytes take 35 and the terminator.
        char shown[3 * VLAN_ENTRY_SIZE + 1] = "";
        appendHex(shown, sizeof shown, stored, VLAN_ENTRY_SIZE);
        report(what, shown, hexRecords[index - 1]);
    }
}

void caseRow(const char *row)
{
    // Keeps the pointer, not a copy, so the text must last until the row's checks are done.
    rowName = row;
}

int main(int argc, char **argv)
{
    // Unbuffered: the restart children must not print the parent's pending output again.
    setvbuf(stdout, nullptr, _IONBF, 0);
    const DriverGroup *group = nullptr;
    for (const DriverGroup *candidate : GROUPS)
        if (argc == 2 && strcmp(argv[1], candidate->name) == 0)
            group = candidate;
    if (group == nullptr) {
        printf("usage: %s GROUP, one of:", argv[0]);
        for (const DriverGroup *candidate : GROUPS)
            printf(" %s", candidate->name);
        printf("\n");
        return 2;
    }
    // Must exist before the first case runs, since a restart child can only inherit a pipe that
    // was open when it was forked.
    if (pipe(restartPipe) != 0) {
        printf("no pipe for the restarts\n");
        return 2;
    }
    // Installed once for the run, while startRouter sets the host's observer anew each time.
    storeSetObserver(onStoreCall, nullptr);
    int passed = 0, failed = 0;
    for (size_t i = 0; i < group->count; ++i) {
        caseName = group->cases[i].name;
        caseFailures = 0;
        rowName = "";
        startRouter(0);
        group->cases[i].run();
        if (caseFailures == 0) {
            printf("ok %s\n", caseName);
            ++passed;
        } else {
            ++failed;
        }
    }
    caseName = "restart children";
    // The restart check counts as one more case, so a group of one case that succeeds prints "2
    // passed, 0 failed".
    if (reapRestarts() == 0)
        ++passed;
    else
        ++failed;
    printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
