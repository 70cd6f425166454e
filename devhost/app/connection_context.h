// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// What every connection shares with the listener that accepted it: the routes, the hook threads,
// the registry of open connections and whether the host stops. The listener owns it; a
// connection reaches nothing else of the listener.
#pragma once

#include <stddef.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>

#include "devhost/app/http_routes.h"

namespace devhost
{

class HttpConnection;

// The open connections, from any thread: a connection enters when it starts and leaves when it
// ends.
class ConnectionRegistry
{
  public:
    void add(const std::shared_ptr<HttpConnection> &connection);
    // True when it was the last one.
    bool remove(HttpConnection *connection);
    // Released by the caller after the lock: the last reference would end a connection, whose
    // destructor takes the lock.
    std::vector<std::shared_ptr<HttpConnection>> open();

  private:
    std::mutex lock_;
    std::map<HttpConnection *, std::weak_ptr<HttpConnection>> connections_;
};

// How long a connection waits for its client: the head from the moment the host waits for it
// (the connection opened or the previous answer went out), however it trickles in; the body
// after its head; an answer's write to a client that does not read.
struct Deadlines {
    std::chrono::milliseconds head{10000};
    std::chrono::milliseconds body{5000};
    std::chrono::milliseconds write{10000};
};

// serve --deadline-ms: the head's and the write's; the body's is half of it.
inline Deadlines deadlinesOf(std::chrono::milliseconds head)
{
    return {head, head / 2, head};
}

struct ConnectionContext {
    ConnectionContext(HttpRoutes &routes, boost::asio::io_context &io,
                      boost::asio::thread_pool &hooks, Deadlines deadlines)
        : routes(routes), io(io), hooks(hooks), deadlines(deadlines)
    {
    }

    HttpRoutes &routes;
    boost::asio::io_context &io;     // the connections' thread
    boost::asio::thread_pool &hooks; // setters, and what waits for one
    const Deadlines deadlines;
    std::string host; // as --listen names it
    int port = 0;
    ConnectionRegistry registry;
    std::atomic<size_t> open{0};       // connections whose socket is open
    bool stopping = false;             // read and written on the connections' thread
    std::function<void()> lastOneGone; // from any thread, after the registry's last left
};

} // namespace devhost
