// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/app/connection_context.h"

namespace devhost
{

// Indexes the open connections by raw address but holds them weakly, so the map keeps none of them
// alive; the address serves as a key and is not dereferenced.
void ConnectionRegistry::add(const std::shared_ptr<HttpConnection> &connection)
{
    std::lock_guard<std::mutex> guard(lock_);
    connections_[connection.get()] = connection;
}

bool ConnectionRegistry::remove(HttpConnection *connection)
{
    std::lock_guard<std::mutex> guard(lock_);
    connections_.erase(connection);
    return connections_.empty();
}

std::vector<std::shared_ptr<HttpConnection>> ConnectionRegistry::open()
{
    std::vector<std::shared_ptr<HttpConnection>> open;
    std::lock_guard<std::mutex> guard(lock_);
    open.reserve(connections_.size());
    // lock() gives null for a connection that is being destroyed and has not yet reached remove,
    // so it is skipped.
    for (const auto &entry : connections_)
        if (auto connection = entry.second.lock())
            open.push_back(std::move(connection));
    return open;
}

} // namespace devhost
