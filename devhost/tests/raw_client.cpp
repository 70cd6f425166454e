// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/tests/raw_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cjson/cJSON.h>

namespace e2e
{

namespace
{

// Shared by the constructor, which connects to the given port, and unusedPort(), which binds to
// port 0. The cast keeps 16 bits, so port must lie within 0 to 65535.
sockaddr_in loopback(int port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

} // namespace

// Failure is not thrown or returned: if socket() or connect() fails, fd_ is -1 and connected()
// says false.
RawClient::RawClient(int port, Window window)
{
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ >= 0 && window == Window::SMALL) {
        // Set before the handshake: the window and segments the host may send in.
        const int bytes = 2048;
        const int segment = 536;
        setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
        setsockopt(fd_, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment);
    }
    sockaddr_in address = loopback(port);
    if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        close();
}

RawClient::~RawClient()
{
    close();
}

bool RawClient::send(const std::string &bytes)
{
    size_t sent = 0;
    // One ::send may take only a part of the bytes, so the rest is offered again from where it
    // stopped. MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE
    // would end the test process.
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

void RawClient::shutdownWrite()
{
    shutdown(fd_, SHUT_WR);
}

bool RawClient::readToClose(RawClock::time_point deadline, std::string *received)
{
    char buffer[16384];
    for (;;) {
        // Worked out anew each round, so that a host that trickles bytes cannot stretch the
        // deadline.
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - RawClock::now());
        // Less than a millisecond left counts as none. A negative value must not reach poll(),
        // which would then wait without limit.
        if (left.count() <= 0)
            return false;
        pollfd ready = {fd_, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            continue;
        ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        // A FIN (0) and a reset (-1) both count as closed; what came before stays in received.
        if (n <= 0)
            return true;
        received->append(buffer, static_cast<size_t>(n));
    }
}

bool RawClient::closedByHost()
{
    pollfd ready = {fd_, POLLIN, 0};
    if (poll(&ready, 1, 0) <= 0)
        return false;
    char byte;
    // The peek leaves the byte for a later readToClose(). Unread data in front of a FIN still
    // gives false.
    return recv(fd_, &byte, 1, MSG_PEEK) <= 0;
}

void RawClient::reset()
{
    const linger now = {1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    close();
}

void RawClient::close()
{
    // Setting fd_ to -1 lets the destructor follow reset() or close() without closing a descriptor
    // number that may by then belong to something else.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

std::vector<RawResponse> splitResponses(const std::string &bytes)
{
    std::vector<RawResponse> responses;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t headEnd = bytes.find("\r\n\r\n", at);
        if (headEnd == std::string::npos || bytes.compare(at, 9, "HTTP/1.1 ") != 0)
            break;
        RawResponse response;
        response.status = atoi(bytes.c_str() + at + 9);
        // Keeps the line break of the last header line but not the empty line, which is the shape
        // headerValue() walks.
        response.head = bytes.substr(at, headEnd + 2 - at);
        // Without the header, atol("") gives 0 and the answer has an empty body.
        size_t length = static_cast<size_t>(atol(headerValue(response, "Content-Length").c_str()));
        if (headEnd + 4 + length > bytes.size())
            break;
        response.body = bytes.substr(headEnd + 4, length);
        responses.push_back(response);
        at = headEnd + 4 + length;
    }
    return responses;
}

std::string headerValue(const RawResponse &response, const std::string &name)
{
    size_t line = response.head.find("\r\n");
    while (line != std::string::npos && line + 2 < response.head.size()) {
        size_t start = line + 2;
        line = response.head.find("\r\n", start);
        const std::string text = response.head.substr(start, line - start);
        // The colon must come right after the name: looking for Content-Length, "Content-Length-X:
        // 5" has a '-' at index 14 and is passed over.
        if (text.size() > name.size() && text[name.size()] == ':' &&
            strncasecmp(text.c_str(), name.c_str(), name.size()) == 0) {
            size_t value = text.find_first_not_of(' ', name.size() + 1);
            return value == std::string::npos ? "" : text.substr(value);
        }
    }
    return "";
}

bool isErrorObject(const std::string &body)
{
    cJSON *root = cJSON_Parse(body.c_str());
    bool ok =
        cJSON_IsObject(root) && cJSON_IsString(cJSON_GetObjectItemCaseSensitive(root, "error"));
    cJSON_Delete(root);
    return ok;
}

// The kernel picks the port on bind, and getsockname() reads it back. The socket is closed before
// returning, so the port is not reserved for the caller. Returns 0 on failure.
int unusedPort()
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

} // namespace e2e
