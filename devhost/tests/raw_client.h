// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// A loopback HTTP client on a plain socket, for what a library client would not do: any bytes,
// several requests written at once, a write side shut after the request, a head that trickles.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace e2e
{

using RawClock = std::chrono::steady_clock;

class RawClient
{
  public:
    // SMALL: a receive window of a few segments of 536 bytes, so that a client that does not
    // read holds the host's write after a few kilobytes.
    enum class Window { USUAL, SMALL };
    explicit RawClient(int port, Window window = Window::USUAL);
    ~RawClient();
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool connected() const { return fd_ >= 0; }
    bool send(const std::string &bytes);
    // Sends the FIN: the request is complete, the connection still reads.
    void shutdownWrite();
    // Everything received until the host closes; false when it is still open at the deadline.
    bool readToClose(RawClock::time_point deadline, std::string *received);
    // True when the host has closed the connection (or reset it) by now, without waiting.
    bool closedByHost();
    // Closes with a reset (SO_LINGER 0) instead of a FIN.
    void reset();
    void close();

  private:
    int fd_ = -1;
};

struct RawResponse {
    int status = 0;
    std::string head; // status line and header lines
    std::string body;
};

// The answers in bytes, one after another as a connection carried them, cut by their
// Content-Length; an answer cut short ends the list.
std::vector<RawResponse> splitResponses(const std::string &bytes);

// A header's value in an answer's head ("" when absent); the name without regard to case.
std::string headerValue(const RawResponse &response, const std::string &name);

// An error answer's body is the host's own JSON object {"error": "..."}.
bool isErrorObject(const std::string &body);

// A loopback port that nothing listens on at the moment.
int unusedPort();

} // namespace e2e
