// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Load for the development host from a process of its own: THREADS clients on keep-alive
// connections, each cycling through the three getters and the two setters for SECONDS, as pages
// polling their reports while users apply forms would.
//
//   devhost_robustness_load_client PORT SECONDS THREADS
//
// Prints "requests=N failed=F getters=G setters=S seconds=T" on stdout, and the first failures on
// stderr; exits 0 when no request failed.
#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

namespace
{

struct Step {
    const char *path;
    const char *body; // null: GET
    const char *contentType;
    const char *answerHas; // what every good answer contains
};

// Two switch settings and two forms, so that the table keeps changing under the getters.
constexpr Step STEPS[] = {
    {"/api/getVlanConfig", nullptr, nullptr, "\"vlanEnabled\""},
    {"/api/getVlan8021Q_Config", nullptr, nullptr, "\"portNum\":\"17\""},
    {"/api/setVlanConfig", "vlanEnabled=1", "application/x-www-form-urlencoded", "\"ok\":true"},
    {"/api/getOtherConfig", nullptr, nullptr, "\"isHwNatEnabled\""},
    {"/api/getVlan8021Q_Config", nullptr, nullptr, "\"portNum\":\"17\""},
    {"/api/setVlan8021Q_Config",
     "vlanEnabled=1&Enable_1=1&vlan_forward_1=1&vlan_tag_1=0&vlan_id_1=9&Enable_3=1&vlan_forward_3="
     "2"
     "&vlan_tag_3=1&vlan_id_3=100&Enable_5=1&vlan_forward_5=2&vlan_tag_5=0&vlan_id_5=30",
     "application/x-www-form-urlencoded", "\"ok\":true"},
    {"/api/getVlanConfig", nullptr, nullptr, "\"vlanEnabled\""},
    {"/api/setVlan8021Q_Config",
     "{\"vlanEnabled\":1,\"Enable_6\":1,\"vlan_forward_6\":2,"
     "\"vlan_tag_6\":1,\"vlan_id_6\":200}",
     "application/json", "\"ok\":true"},
    {"/api/getVlan8021Q_Config", nullptr, nullptr, "\"portNum\":\"17\""},
    {"/api/setVlanConfig", "vlanEnabled=0", "application/x-www-form-urlencoded", "\"ok\":true"},
};
constexpr size_t STEP_COUNT = sizeof STEPS / sizeof STEPS[0];
constexpr int MAX_REPORTED_FAILURES = 5;

struct Counts {
    std::atomic<long> requests{0};
    std::atomic<long> failed{0};
    std::atomic<long> getters{0};
    std::atomic<long> setters{0};
    std::mutex reportLock;
    int reported = 0;
};

void reportFailure(Counts &counts, const Step &step, const httplib::Result &res)
{
    std::lock_guard<std::mutex> guard(counts.reportLock);
    if (counts.reported++ >= MAX_REPORTED_FAILURES)
        return;
    if (res)
        fprintf(stderr, "%s: %d %.200s\n", step.path, res->status, res->body.c_str());
    else
        fprintf(stderr, "%s: %s\n", step.path, httplib::to_string(res.error()).c_str());
}

void runClient(int port, std::chrono::steady_clock::time_point deadline, size_t first,
               Counts &counts)
{
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_connection_timeout(10);
    client.set_read_timeout(20);
    for (size_t i = first; std::chrono::steady_clock::now() < deadline; ++i) {
        const Step &step = STEPS[i % STEP_COUNT];
        httplib::Result res = step.body == nullptr
                                  ? client.Get(step.path)
                                  : client.Post(step.path, step.body, step.contentType);
        ++counts.requests;
        ++(step.body == nullptr ? counts.getters : counts.setters);
        if (!res || res->status != 200 || res->body.find(step.answerHas) == std::string::npos) {
            ++counts.failed;
            reportFailure(counts, step, res);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: %s PORT SECONDS THREADS\n", argv[0]);
        return 2;
    }
    const int port = atoi(argv[1]);
    const double seconds = atof(argv[2]);
    const int threads = atoi(argv[3]);
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(seconds));
    Counts counts;
    std::vector<std::thread> clients;
    for (int t = 0; t < threads; ++t)
        clients.emplace_back(runClient, port, deadline, static_cast<size_t>(t), std::ref(counts));
    for (std::thread &client : clients)
        client.join();
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("requests=%ld failed=%ld getters=%ld setters=%ld seconds=%.1f\n", counts.requests.load(),
           counts.failed.load(), counts.getters.load(), counts.setters.load(), took);
    return counts.failed == 0 && counts.requests > 0 ? 0 : 1;
}
