// The development configuration store: the settings in memory behind a reader-writer lock, the
// table conventions the module relies on, and commits to the store file.
#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <shared_mutex>

#include "devhost/store/settings.h"
#include "devhost/store/store_control.h"
#include "devhost/store/store_file.h"
#include "devhost/store/value_text.h"
#include "platform/store.h"

namespace devhost
{

namespace
{

struct Fault {
    char op; // 'g' get, 's' set, 'c' commit
    int id;
};

struct StoreState {
    std::shared_mutex lock; // settings, path and faults
    Settings settings = defaultSettings();
    std::string path;
    std::vector<Fault> faults;
    std::mutex commitLock; // commits reach the file one at a time, in order
    std::atomic<StoreTraceHook> traceHook{nullptr};
    std::atomic<void *> traceContext{nullptr};
};

// Built on first use, never destroyed: a restart child that ends with exit() must not run
// destructors over state another thread held at fork time.
StoreState &state()
{
    static StoreState *store = new StoreState();
    return *store;
}

std::string itemText(int id)
{
    const ItemInfo *item = findItem(id);
    if (item == nullptr)
        return "item " + std::to_string(id);
    return std::string(item->name) + " (" + std::to_string(id) + ")";
}

// Ends a store call: reports it to the trace hook and gives the store's result.
int finish(const std::string &call, const std::string &outcome, bool ok)
{
    StoreTraceHook hook = state().traceHook.load();
    if (hook != nullptr)
        hook(state().traceContext.load(), call + " -> " + (ok ? outcome : "fail: " + outcome));
    return ok ? 1 : 0;
}

bool faulted(char op, int id)
{
    std::shared_lock<std::shared_mutex> guard(state().lock);
    for (const Fault &fault : state().faults)
        if (fault.op == op && fault.id == id)
            return true;
    return false;
}

int getTableEntry(const std::string &call, uint8_t *record)
{
    int index = record[0];
    std::string entryCall = call + " entry " + std::to_string(index);
    int count;
    {
        std::shared_lock<std::shared_mutex> guard(state().lock);
        const std::vector<VlanRecord> &table = state().settings.table;
        count = static_cast<int>(table.size());
        if (index >= 1 && index <= count)
            memcpy(record, table[index - 1].data(), VLAN_ENTRY_SIZE);
    }
    if (index < 1 || index > count)
        return finish(entryCall,
                      "no entry " + std::to_string(index) + ", the table holds " +
                          std::to_string(count),
                      false);
    return finish(entryCall, recordText(record), true);
}

int appendTableEntry(const std::string &call, const uint8_t *bytes)
{
    VlanRecord record;
    memcpy(record.data(), bytes, VLAN_ENTRY_SIZE);
    std::string shown = call + " " + recordText(bytes);
    size_t count;
    {
        std::unique_lock<std::shared_mutex> guard(state().lock);
        std::vector<VlanRecord> &table = state().settings.table;
        count = table.size();
        if (count < static_cast<size_t>(VLAN_TABLE_LIMIT))
            table.push_back(record);
    }
    if (count >= static_cast<size_t>(VLAN_TABLE_LIMIT))
        return finish(shown, "the table is full (" + std::to_string(VLAN_TABLE_LIMIT) + " entries)",
                      false);
    return finish(shown, "ok, entry " + std::to_string(count + 1), true);
}

bool itemByName(const std::string &name, int *id)
{
    for (const ItemInfo &item : ITEMS)
        if (name == item.name) {
            *id = item.id;
            return true;
        }
    return false;
}

bool folderTakesCommits(const std::string &path, std::string *error)
{
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    if (access(folder.c_str(), W_OK | X_OK) == 0)
        return true;
    *error = path + ": cannot commit there: folder " + folder + " " + strerror(errno);
    return false;
}

} // namespace

bool openStore(const std::string &path, std::string *error)
{
    Settings settings;
    bool existed = false;
    if (!loadStoreFile(path, &settings, &existed, error) || !folderTakesCommits(path, error))
        return false;
    std::unique_lock<std::shared_mutex> guard(state().lock);
    state().settings = settings;
    state().path = path;
    return true;
}

bool resetStore(const std::string &path, std::string *error)
{
    std::lock_guard<std::mutex> commitGuard(state().commitLock);
    Settings settings = defaultSettings();
    if (!writeFileAtomically(path, formatStoreFile(settings), error))
        return false;
    std::unique_lock<std::shared_mutex> guard(state().lock);
    state().settings = settings;
    state().path = path;
    return true;
}

std::string currentSettingsText()
{
    Settings settings;
    {
        std::shared_lock<std::shared_mutex> guard(state().lock);
        settings = state().settings;
    }
    return formatStoreFile(settings);
}

void setStoreTraceHook(StoreTraceHook hook, void *context)
{
    state().traceContext = context;
    state().traceHook = hook;
}

bool addStoreFault(const std::string &faultText, std::string *error)
{
    Fault fault{'c', 0};
    size_t colon = faultText.find(':');
    std::string kind = faultText.substr(0, colon);
    bool known = faultText == "commit";
    if (colon != std::string::npos && (kind == "get" || kind == "set")) {
        fault.op = kind[0];
        known = itemByName(faultText.substr(colon + 1), &fault.id);
    }
    if (!known) {
        *error = "unknown store fault \"" + faultText +
                 "\" (use get:ITEM, set:ITEM or commit, ITEM " + "a name such as MIB_VLAN_OPMODE)";
        return false;
    }
    std::unique_lock<std::shared_mutex> guard(state().lock);
    state().faults.push_back(fault);
    return true;
}

void clearStoreFaults()
{
    std::unique_lock<std::shared_mutex> guard(state().lock);
    state().faults.clear();
}

} // namespace devhost

using namespace devhost;

extern "C" {

int apmib_get(int id, void *value)
{
    std::string call = "get " + itemText(id);
    const ItemInfo *item = findItem(id);
    if (item == nullptr)
        return finish(call, "unknown item", false);
    if (value == nullptr)
        return finish(call, "no buffer", false);
    if (id == MIB_VLAN_TBL_ADD || id == MIB_VLAN_TBL_DELALL)
        return finish(call, "a table command, not readable", false);
    if (faulted('g', id))
        return finish(call, "injected fault", false);
    auto *bytes = static_cast<uint8_t *>(value);
    if (id == MIB_VLAN_TBL)
        return getTableEntry(call, bytes);
    std::shared_lock<std::shared_mutex> guard(state().lock);
    const Settings &settings = state().settings;
    if (item->kind == ITEM_NAT_PORT_VID) {
        uint16_t vids[NAT_PORT_VID_SLOTS];
        memcpy(vids, settings.natPortVids.data(), NAT_PORT_VID_SIZE);
        guard.unlock();
        memcpy(bytes, vids, NAT_PORT_VID_SIZE);
        return finish(call, natPortVidsText(vids), true);
    }
    int stored = id == MIB_VLAN_TBL_NUM ? static_cast<int>(settings.table.size())
                                        : settings.ints[intItemIndex(id)];
    guard.unlock();
    memcpy(bytes, &stored, INT_ITEM_SIZE);
    return finish(call, std::to_string(stored), true);
}

int apmib_set(int id, void *value)
{
    std::string call = "set " + itemText(id);
    const ItemInfo *item = findItem(id);
    if (item == nullptr)
        return finish(call, "unknown item", false);
    if (value == nullptr)
        return finish(call, "no buffer", false);
    if (id == MIB_VLAN_TBL || id == MIB_VLAN_TBL_NUM)
        return finish(call, "read-only: the table changes through its commands", false);
    const auto *bytes = static_cast<const uint8_t *>(value);
    if (id == MIB_VLAN_TBL_ADD) {
        if (faulted('s', id))
            return finish(call + " " + recordText(bytes), "injected fault", false);
        return appendTableEntry(call, bytes);
    }
    if (item->kind == ITEM_NAT_PORT_VID) {
        uint16_t vids[NAT_PORT_VID_SLOTS];
        memcpy(vids, bytes, NAT_PORT_VID_SIZE);
        call += " " + natPortVidsText(vids);
    }
    int written = 0;
    if (item->kind == ITEM_INT) {
        memcpy(&written, bytes, INT_ITEM_SIZE);
        call += " " + std::to_string(written);
    }
    if (faulted('s', id))
        return finish(call, "injected fault", false);
    std::unique_lock<std::shared_mutex> guard(state().lock);
    Settings &settings = state().settings;
    if (id == MIB_VLAN_TBL_DELALL)
        settings.table.clear();
    else if (item->kind == ITEM_NAT_PORT_VID)
        memcpy(settings.natPortVids.data(), bytes, NAT_PORT_VID_SIZE);
    else
        settings.ints[intItemIndex(id)] = written;
    guard.unlock();
    return finish(call, "ok", true);
}

int apmib_update_web(int type)
{
    std::string call = "commit " + std::to_string(type);
    if (type != COMMIT_WEB_SETTINGS)
        return finish(call, "unknown commit type", false);
    if (faulted('c', 0))
        return finish(call, "injected fault", false);
    std::lock_guard<std::mutex> commitGuard(state().commitLock);
    Settings settings;
    std::string path;
    {
        std::shared_lock<std::shared_mutex> guard(state().lock);
        settings = state().settings;
        path = state().path;
    }
    if (path.empty())
        return finish(call, "no store file open", false);
    std::string error;
    if (!writeFileAtomically(path, formatStoreFile(settings), &error))
        return finish(call, error, false);
    return finish(call, "ok, " + path, true);
}

} // extern "C"
