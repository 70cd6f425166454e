// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// What every connection shares with the listener that accepted it: the routes, the hook threads,
// the registry of open connections and whether the host stops. The listener owns it; a
// connection reaches nothing else of the listener.
#pragma once

#include <stddef.h>

#include <atomic>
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

struct ConnectionContext {
    ConnectionContext(HttpRoutes &routes, boost::asio::io_context &io,
                      boost::asio::thread_pool &hooks)
        : routes(routes), io(io), hooks(hooks)
    {
    }

    HttpRoutes &routes;
    boost::asio::io_context &io;     // the connections' thread
    boost::asio::thread_pool &hooks; // setters, and what waits for one
    std::string host;                // as --listen names it
    int port = 0;
    ConnectionRegistry registry;
    std::atomic<size_t> open{0};       // connections whose socket is open
    bool stopping = false;             // read and written on the connections' thread
    std::function<void()> lastOneGone; // from any thread, after the registry's last left
};

} // namespace devhost
