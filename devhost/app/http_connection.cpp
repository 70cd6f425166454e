// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/app/http_connection.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include "devhost/app/hook_runner.h"
#include "devhost/app/request_log.h"

namespace devhost
{

namespace
{

namespace asio = boost::asio;
namespace http = boost::beast::http;
using boost::system::error_code;

// After the last answer the host stops sending and reads what the client still sends, so that
// closing with unread bytes does not reset the connection and lose the answer on the way.
constexpr auto LINGER = std::chrono::seconds(2);

// A HEAD's answer carries the length of the body a GET would get, and no body.
http::response<http::string_body> responseOf(const HttpAnswer &answer, bool headOnly,
                                             bool keepAlive, bool http10)
{
    http::response<http::string_body> response(http::int_to_status(answer.status), 11);
    if (response.result() == http::status::unknown)
        response.result(answer.status);
    response.set(http::field::content_type, answer.contentType);
    response.set(http::field::content_length, std::to_string(answer.body.size()));
    if (!answer.allow.empty())
        response.set(http::field::allow, answer.allow);
    if (!keepAlive)
        response.set(http::field::connection, "close");
    else if (http10)
        response.set(http::field::connection, "keep-alive");
    if (!headOnly)
        response.body() = answer.body;
    return response;
}

// "10 s", "500 ms".
std::string durationText(std::chrono::milliseconds duration)
{
    const long long ms = duration.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// Every Connection line counts, not the first alone: a close in any ends the connection after
// this answer (RFC 9112, 9.6); an HTTP/1.0 client keeps it only when it asks to.
bool keepsAlive(const RequestHead &head)
{
    bool close = false;
    bool keep = false;
    const auto lines = head.equal_range(http::field::connection);
    for (auto line = lines.first; line != lines.second; ++line)
        for (const auto &token : http::token_list(line->value())) {
            close = close || boost::beast::iequals(token, "close");
            keep = keep || boost::beast::iequals(token, "keep-alive");
        }
    return !close && (head.version() >= 11 || keep);
}

// An IPv4 client of a dual-stack socket arrives as ::ffff:a.b.c.d: it is a.b.c.d.
asio::ip::address plainAddress(const asio::ip::address &address)
{
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    return address;
}

// The request line's method and path as far as a head still coming holds them, for the log
// line: a head refused before it was parsed has no other.
void requestLineParts(const std::string &in, const RequestRead &read, std::string *method,
                      std::string *path)
{
    std::string target;
    requestLineOf(in, read, method, &target);
    *path = pathOf(target);
}

} // namespace

HttpConnection::HttpConnection(asio::ip::tcp::socket socket, const asio::ip::address &peer,
                               ConnectionContext &context)
    : socket_(std::move(socket)), deadline_(socket_.get_executor()), context_(context),
      remote_(plainAddress(peer).to_string())
{
    error_code ec;
    const asio::ip::address local = plainAddress(socket_.local_endpoint(ec).address());
    site_ = siteNamesOf(context_.host, local.to_string(), local.is_loopback(), context_.port);
}

HttpConnection::~HttpConnection()
{
    if (counted_)
        --context_.open;
    if (context_.registry.remove(this) && context_.lastOneGone)
        context_.lastOneGone();
}

void HttpConnection::start()
{
    lastActive_ = std::chrono::steady_clock::now();
    counted_ = true;
    ++context_.open;
    context_.registry.add(shared_from_this());
    awaitHead();
}

void HttpConnection::stop()
{
    if (phase_ != Phase::HOOK && phase_ != Phase::WRITING)
        closeNow();
}

void HttpConnection::awaitHead()
{
    phase_ = Phase::HEAD;
    startRequest(&read_);
    method_.clear();
    path_.clear();
    arm(context_.deadlines.head);
    continueHead();
}

void HttpConnection::continueHead()
{
    HttpAnswer refusal;
    switch (readHead(&in_, &read_, &refusal)) {
    case ReadState::MORE:
        readMore(&HttpConnection::continueHead);
        return;
    case ReadState::REFUSED: {
        std::string path;
        requestLineParts(in_, read_, &method_, &path);
        // A request line too long for the log is left out of it, all but its method.
        if (refusal.status != 414)
            path_ = path;
        refuse(refusal);
        return;
    }
    case ReadState::DONE:
        startBody();
        return;
    }
}

void HttpConnection::startBody()
{
    const Request &request = read_.parser->get();
    method_ = std::string(request.method_string());
    const unsigned long long length = read_.parser->content_length().value_or(0);
    routed_ = context_.routes.route(request.base(), length, site_);
    path_ = routed_.path;
    if (routed_.refused) {
        refuse(routed_.refusal);
        return;
    }
    // An HTTP/1.0 client knows no interim answer: it is sent none and waits or sends anyway.
    auto expect = request.find(http::field::expect);
    const bool continueAsked = request.version() >= 11 && expect != request.end() &&
                               boost::beast::iequals(expect->value(), "100-continue");
    phase_ = Phase::BODY;
    arm(context_.deadlines.body);
    if (read_.parser->is_done() || !in_.empty() || !continueAsked) {
        continueBody();
        return;
    }
    // The client waits for this before it sends its body.
    interim_.emplace(http::status::continue_, 11);
    http::async_write(socket_, *interim_, [self = shared_from_this()](error_code ec, size_t) {
        if (self->timedOut_)
            self->onTimeout();
        else if (ec)
            self->closeNow();
        else
            self->continueBody();
    });
}

void HttpConnection::continueBody()
{
    HttpAnswer refusal;
    switch (readBody(&in_, &read_, &refusal)) {
    case ReadState::MORE:
        readMore(&HttpConnection::continueBody);
        return;
    case ReadState::REFUSED:
        refuse(refusal);
        return;
    case ReadState::DONE:
        answer();
        return;
    }
}

void HttpConnection::answer()
{
    disarm();
    phase_ = Phase::WRITING;
    Request request = read_.parser->release();
    read_.parser.reset();
    keepAlive_ = keepsAlive(request.base());
    http10_ = request.version() == 10;
    headOnly_ = request.method() == http::verb::head;
    context_.routes.takeFields(request.body(), &routed_);
    if (routed_.refused) {
        logRequest(remote_, method_, path_, routed_.refusal, {});
        send(routed_.refusal);
        return;
    }
    answerRouted();
}

void HttpConnection::answerRouted()
{
    // A getter takes microseconds: handing it to another thread and back would cost more than
    // it does, so it runs here unless a setter holds the store.
    HttpAnswer answer;
    if (context_.routes.answerWithoutWaiting(routed_, &answer)) {
        logRequest(remote_, method_, path_, answer, takeTrace());
        send(answer);
        return;
    }
    // A hook thread answers what waits for the store; the answer comes back here to be written.
    // The work guard keeps the connections' thread running meanwhile, even while the host stops.
    phase_ = Phase::HOOK;
    asio::post(context_.hooks,
               [self = shared_from_this(), guard = asio::make_work_guard(context_.io)]() mutable {
                   HttpAnswer answer = self->context_.routes.answer(self->routed_);
                   logRequest(self->remote_, self->method_, self->path_, answer, takeTrace());
                   HttpConnection *connection = self.get();
                   // Handed over whole, so that the connection ends on its own thread.
                   asio::post(connection->socket_.get_executor(),
                              [self = std::move(self), answer = std::move(answer),
                               guard = std::move(guard)]() { self->send(answer); });
               });
}

void HttpConnection::send(const HttpAnswer &answer)
{
    phase_ = Phase::WRITING;
    const bool close = !keepAlive_ || context_.stopping;
    out_.emplace(responseOf(answer, headOnly_, !close, http10_));
    arm(context_.deadlines.write);
    http::async_write(socket_, *out_, [self = shared_from_this(), close](error_code ec, size_t) {
        if (self->timedOut_ || ec)
            self->closeNow();
        else if (close)
            self->closeGracefully();
        else {
            self->lastActive_ = std::chrono::steady_clock::now();
            self->awaitHead();
        }
    });
}

// An answer before the request is read to its end: what follows cannot be told from the next
// request, so the connection closes after it.
void HttpConnection::refuse(const HttpAnswer &answer)
{
    logRequest(remote_, method_.empty() ? "-" : method_, path_, answer, {});
    read_.parser.reset();
    keepAlive_ = false;
    http10_ = false;
    // What a HEAD is refused with is a head too.
    headOnly_ = method_ == "HEAD";
    send(answer);
}

void HttpConnection::closeGracefully()
{
    phase_ = Phase::CLOSING;
    error_code ec;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ec);
    arm(LINGER);
    discard();
}

void HttpConnection::discard()
{
    in_.clear();
    readMore(&HttpConnection::discard);
}

void HttpConnection::closeNow()
{
    if (phase_ == Phase::CLOSED)
        return;
    phase_ = Phase::CLOSED;
    if (counted_) {
        counted_ = false;
        --context_.open;
    }
    disarm();
    error_code ec;
    socket_.close(ec);
}

void HttpConnection::readMore(Step next)
{
    socket_.async_read_some(asio::buffer(chunk_),
                            [self = shared_from_this(), next](error_code ec, size_t got) {
                                if (self->timedOut_) {
                                    self->onTimeout();
                                    return;
                                }
                                if (ec || self->phase_ == Phase::CLOSED) {
                                    self->closeNow();
                                    return;
                                }
                                self->lastActive_ = std::chrono::steady_clock::now();
                                self->in_.append(self->chunk_.data(), got);
                                ((*self).*next)();
                            });
}

void HttpConnection::arm(std::chrono::milliseconds timeout)
{
    const unsigned generation = ++generation_;
    timedOut_ = false;
    deadline_.expires_after(timeout);
    deadline_.async_wait(
        [weak = std::weak_ptr<HttpConnection>(shared_from_this()), generation](error_code ec) {
            auto self = weak.lock();
            if (!ec && self && self->generation_ == generation)
                self->onDeadline();
        });
}

void HttpConnection::disarm()
{
    ++generation_;
    timedOut_ = false;
    deadline_.cancel();
}

void HttpConnection::onDeadline()
{
    timedOut_ = true;
    // The pending read or write ends at once, and its handler sees timedOut_.
    error_code ec;
    socket_.cancel(ec);
}

void HttpConnection::onTimeout()
{
    const Phase phase = phase_;
    if (phase == Phase::CLOSED)
        return;
    timedOut_ = false;
    if (phase == Phase::HEAD && !in_.empty()) {
        requestLineParts(in_, read_, &method_, &path_);
        refuse(errorAnswer(408, "the request head did not arrive in full within " +
                                    durationText(context_.deadlines.head)));
    } else if (phase == Phase::BODY) {
        refuse(errorAnswer(408));
    } else {
        closeNow();
    }
}

} // namespace devhost
