// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "tests/doubles/store_double.h"

#include <stdio.h>
#include <string.h>

#include <gtest/gtest.h>

#include "devhost/store/store_call_line.h"

#include "tests/doubles/trace.h"

namespace doubles
{

namespace
{

void keepInLog(void *, const StoreCall *call)
{
    recordStoreCall(*call);
}

} // namespace

void emptyStore()
{
    storeReset();
    storeSetObserver(keepInLog, nullptr);
}

void setTable(const std::vector<Record> &records)
{
    // Clearing first makes this a replacement, not an append. A refused record fails the test
    // without ending it, and the loop goes on to the next.
    storeClearTable();
    for (const Record &record : records)
        if (!storeAddRecord(record.data()))
            ADD_FAILURE() << "the store holds at most " << STORE_TABLE_LIMIT << " entries";
}

std::vector<Record> table()
{
    std::vector<Record> records(storeTableCount());
    // The store numbers its entries from 1, so records[0] receives entry 1.
    for (size_t i = 0; i < records.size(); ++i)
        storeRecord(static_cast<int>(i) + 1, records[i].data());
    return records;
}

std::array<uint16_t, NAT_PORT_VID_SLOTS> natPortVids()
{
    std::array<uint16_t, NAT_PORT_VID_SLOTS> vids;
    storeNatPortVids(vids.data());
    return vids;
}

void overrideCount(std::optional<int> count)
{
    if (count)
        storeOverrideCount(*count);
}

std::vector<Record> tableReadRequests()
{
    std::vector<Record> requests;
    for (const StoreCall &call : storeCalls())
        if (call.operation == STORE_GET && call.id == MIB_VLAN_TBL) {
            Record request;
            // Copies the request bytes, not the value the store answered with, so a test can see
            // what the module put in the buffer before the read.
            memcpy(request.data(), call.request, VLAN_ENTRY_SIZE);
            requests.push_back(request);
        }
    return requests;
}

std::vector<int> acceptedCommits()
{
    std::vector<int> types;
    // A result of 0 marks a failed call; for a commit, id carries the commit type.
    for (const StoreCall &call : storeCalls())
        if (call.operation == STORE_COMMIT && call.result != 0)
            types.push_back(call.id);
    return types;
}

Record toRecord(const VlanEntry &entry)
{
    Record record;
    encodeVlanEntry(entry, record.data());
    return record;
}

VlanEntry fromRecord(const Record &record)
{
    return decodeVlanEntry(record.data());
}

std::string hexBytes(const uint8_t *bytes, size_t size)
{
    std::string text;
    // Room for the longest piece, a space, two digits and the terminator, as in " ff".
    char byte[4];
    for (size_t i = 0; i < size; ++i) {
        snprintf(byte, sizeof byte, i == 0 ? "%02x" : " %02x", bytes[i]);
        text += byte;
    }
    return text;
}

std::string recordShown(const VlanEntry &entry)
{
    char text[128];
    snprintf(text, sizeof text, "{forwardRule %u, vid %u, membermask 0x%x, taggedmask 0x%x}",
             entry.forwardRule, entry.vid, entry.membermask, entry.taggedmask);
    return text;
}

std::string tableReadEvent(int n, const VlanEntry &entry)
{
    // The name and id are written out by hand and must match the line storeCallLine gives for the
    // same read.
    return "get MIB_VLAN_TBL (36183) entry " + std::to_string(n) + " -> " + recordShown(entry);
}

std::string storeEventText(const StoreCall &call)
{
    char line[512];
    storeCallLine(&call, nullptr, line, sizeof line);
    return line;
}

void failStoreOp(const std::string &op, int skip)
{
    int operation = 0;
    int id = 0;
    // An unknown name stops before storeFailNext is called, and both refusals give the same
    // message. With skip 2 the third matching call fails.
    if (!storeFaultByName(op.c_str(), &operation, &id) || !storeFailNext(operation, id, skip))
        ADD_FAILURE() << "cannot make \"" << op << "\" fail";
}

void failStoreCall(int number)
{
    if (!storeFailCallNumber(number))
        ADD_FAILURE() << "too many failing calls";
}

void giveValue(int number, int value)
{
    if (!storeGiveValue(number, value))
        ADD_FAILURE() << "too many given values";
}

} // namespace doubles
