/*
 * Serves a Router over HTTP/1.1 and websockets with Boost.Beast on a shared io_context. The
 * acceptor admits each socket through ConnectionLimits and gives it its own strand. HttpSession
 * reads the header, picks a body limit from the target, reads the body and submits the request to
 * Workers, keyed by caller. The worker runs CORS and the router, then posts the encoded answer
 * back to the connection's strand, which writes it and reads the next request. An upgrade moves
 * the socket and its limit slot into a WebSocketSession, which writes one frame at a time from a
 * queue bounded in bytes and watched by a stall timer. send_all batches frames per lane strand.
 * Server::Impl owns all of this, and stopping waits a bounded time for counted requests before it
 * stops the io_context.
 */
#include "http/server.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <iostream>
#include <limits>
#include <optional>
#include <thread>

#include "http/connection_limits.hpp"
#include "http/workers.hpp"

namespace lunavera::http {

namespace beast = boost::beast;
namespace bhttp = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

using Strand = net::strand<net::io_context::executor_type>;

// What every session shares; outlives them all (owned by the server).
struct Shared {
    // Held by reference: the Router must outlive the server.
    const Router& router;
    ServerOptions options;
    Cors cors;
    ConnectionLimits limits;
    // Raised when a request goes to the workers, and lowered when its answer's write completes,
    // with or without error. Refusals and upgrades are never counted. begin_stop's drain waits on
    // it.
    std::atomic<int> active_requests{0};
    // send_all's lanes; a websocket keeps its lane for life, which keeps its frames in order.
    // Several per thread, so that a lane whose thread is held up does not hold many sockets.
    std::vector<Strand> lanes{};
    // Round-robin counter for upgrades; it is taken modulo lanes.size(), so wrapping around is
    // harmless.
    std::atomic<std::size_t> next_lane{0};
    // Points at Impl's own Workers, set in Impl's constructor.
    Workers* workers = nullptr;
};

// Soft limit on open descriptors. A failed query or an unlimited limit gives the largest size_t,
// which connection_caps receives as its third argument.
std::size_t open_file_limit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::numeric_limits<std::size_t>::max();
    }
    return static_cast<std::size_t>(limit.rlim_cur);
}

// Filters the normal ways a connection ends (abort, close, timeout, EOF, reset, end of stream) and
// logs only the other errors.
void fail(beast::error_code ec, const char* what) {
    if (ec == net::error::operation_aborted || ec == websocket::error::closed ||
        ec == beast::error::timeout || ec == net::error::eof ||
        ec == net::error::connection_reset || ec == bhttp::error::end_of_stream) {
        return;
    }
    std::cerr << what << ": " << ec.message() << '\n';
}

// Header names are lower-cased to keep the contract of Request::headers; values and repeated
// fields are kept in order. remote_address is left empty, and callers set it.
Request to_request(const bhttp::request<bhttp::string_body>& message) {
    Request request;
    request.method = std::string(message.method_string());
    request.target = std::string(message.target());
    const auto question = request.target.find('?');
    request.path = request.target.substr(0, question);
    if (question != std::string::npos) request.query = request.target.substr(question + 1);
    for (const auto& field : message) {
        std::string name(field.name_string());
        for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        request.headers.emplace_back(std::move(name), std::string(field.value()));
    }
    request.body = message.body();
    return request;
}

// For HEAD the body is never moved in, so prepare_payload works on an empty body. insert adds
// fields rather than replacing them, so a repeated header name in the response goes out as several
// fields. keep_alive sets the Connection semantics for the given HTTP version.
bhttp::response<bhttp::string_body> to_message(Response&& response, unsigned version,
                                               bool keep_alive, bool head) {
    bhttp::response<bhttp::string_body> message;
    message.version(version);
    message.result(static_cast<unsigned>(response.status));
    message.set(bhttp::field::server, "lunavera_service");
    for (auto& [name, value] : response.headers) message.insert(name, value);
    if (!head) message.body() = std::move(response.body);
    message.keep_alive(keep_alive);
    message.prepare_payload();
    return message;
}

// Every member is touched only on ws_'s executor, which is the per-socket strand given at accept.
// Public entry points therefore post or dispatch onto it, and each handler holds shared_from_this
// so the session lives while any operation is pending.
class WebSocketSession : public std::enable_shared_from_this<WebSocketSession>,
                         public WebSocketConnection {
  public:
    // stall_timer_ is declared after ws_, so ws_.get_executor() is valid here; the timer's handler
    // then runs on the same strand as the writes.
    WebSocketSession(tcp::socket&& socket, ConnectionLimits::Slot slot, Strand lane,
                     const ServerOptions& options)
        : ws_(std::move(socket)),
          slot_(std::move(slot)),
          lane_(lane),
          queue_limit_(options.websocket_queue_limit),
          write_stall_(options.websocket_write_stall),
          stall_timer_(ws_.get_executor()) {}

    const Strand& lane() const { return lane_; }

    // The route handler runs before the upgrade is accepted. An ApiError is answered as a plain
    // HTTP response, and any other exception as a 500 that does not carry its message. listener_
    // is set before reading starts, so on_read always sees it. Messages over 1 MiB make the read
    // fail, which ends the session.
    void start(bhttp::request<bhttp::string_body> upgrade, Request request,
               const WebSocketHandler& handler) {
        try {
            listener_ = handler(request, shared_from_this());
        } catch (const ApiError& error) {
            refuse(error.to_response(), upgrade.version());
            return;
        } catch (const std::exception& error) {
            std::cerr << "websocket handler failed: " << error.what() << '\n';
            refuse(ApiError::internal("Internal server error").to_response(), upgrade.version());
            return;
        }
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        ws_.read_message_max(1024 * 1024);
        // A client that stops reading is then noticed after a few hundred kilobytes in the
        // kernel instead of megabytes of frames written for nothing; one that reads never
        // fills it.
        beast::error_code ignored;
        ws_.next_layer().socket().set_option(net::socket_base::send_buffer_size(256 * 1024),
                                             ignored);
        ws_.async_accept(
            upgrade, beast::bind_front_handler(&WebSocketSession::on_accept, shared_from_this()));
    }

    // Wraps the text in a shared string so both overloads end up in the same queue.
    void send_text(std::string text) override {
        send_text(std::make_shared<const std::string>(std::move(text)));
    }

    // post never runs inline, so callers on any thread only enqueue; the queue itself changes only
    // on the strand.
    void send_text(SharedText text) override {
        net::post(ws_.get_executor(),
                  [self = shared_from_this(), text = std::move(text)] { self->push(text); });
    }

    // From the lane: runs at once when the socket's strand is free, else queues behind it.
    void dispatch_text(SharedText text) {
        net::dispatch(ws_.get_executor(),
                      [self = shared_from_this(), text = std::move(text)] { self->push(text); });
    }

    // closing_ only asks write_next to send the close handshake once the queue is empty, so frames
    // already queued still go out first. Further calls, or calls after finish, do nothing.
    void close() override {
        net::post(ws_.get_executor(), [self = shared_from_this()] {
            if (self->closed_ || self->closing_) return;
            self->closing_ = true;
            self->write_next();
        });
    }

  private:
    // Bytes are counted before the check, and the frame being written stays counted until
    // on_write. Example: with a limit of 1000 and 900 bytes unsent, a 200-byte frame makes 1100,
    // which exceeds 1000, so the connection is dropped.
    void push(const SharedText& text) {
        if (closed_) return;
        queued_bytes_ += text->size();
        if (queued_bytes_ > queue_limit_) return drop("its unsent frames passed the bound");
        queue_.push_back(text);
        write_next();
    }

    // Closes a socket that does not read, without the closing handshake it would not read.
    void drop(const char* why) {
        std::cerr << "websocket closed: " << why << '\n';
        beast::error_code ignored;
        ws_.next_layer().socket().close(ignored);
        finish();
    }

    // Armed while writes are under way; closes the socket once one has taken write_stall_.
    void watch_writes() {
        if (watching_) return;
        watching_ = true;
        stall_timer_.expires_at(write_started_ + write_stall_);
        stall_timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
            self->watching_ = false;
            if (ec || self->closed_ || !self->writing_) return;
            if (std::chrono::steady_clock::now() - self->write_started_ >= self->write_stall_) {
                return self->drop("no write finished in time");
            }
            self->watch_writes();
        });
    }

    // The message lives in a shared_ptr captured by the write handler until the write ends; the
    // sending side is then shut down. finish runs at once, and since the handler threw, listener_
    // is empty and only closed_ is set.
    void refuse(Response response, unsigned version) {
        auto message = std::make_shared<bhttp::response<bhttp::string_body>>(
            to_message(std::move(response), version, false, false));
        bhttp::async_write(ws_.next_layer(), *message,
                           [self = shared_from_this(), message](beast::error_code, std::size_t) {
                               beast::error_code ignored;
                               self->ws_.next_layer().socket().shutdown(tcp::socket::shutdown_send,
                                                                        ignored);
                           });
        finish();
    }

    // write_next sends any frames queued by send_text before the accept finished, because push
    // only queues while accepted_ is false.
    void on_accept(beast::error_code ec) {
        if (ec) {
            fail(ec, "websocket accept");
            finish();
            return;
        }
        accepted_ = true;
        write_next();
        read_next();
    }

    void read_next() {
        ws_.async_read(buffer_,
                       beast::bind_front_handler(&WebSocketSession::on_read, shared_from_this()));
    }

    // The buffer is emptied before on_text runs, so a listener that throws leaves no stale data.
    // Its exception is logged and reading continues.
    void on_read(beast::error_code ec, std::size_t) {
        if (ec) {
            fail(ec, "websocket read");
            finish();
            return;
        }
        if (ws_.got_text() && listener_) {
            const std::string text = beast::buffers_to_string(buffer_.data());
            buffer_.consume(buffer_.size());
            try {
                listener_->on_text(text);
            } catch (const std::exception& error) {
                std::cerr << "websocket handler failed: " << error.what() << '\n';
            }
        } else {
            buffer_.consume(buffer_.size());  // binary frames carry nothing for us
        }
        read_next();
    }

    // Beast allows one outstanding write, so writing_ gates it. The front frame stays queued
    // during the write, which keeps its buffer alive. With an empty queue the close handshake goes
    // out only if closing_ is set, and writing_ blocks further writes meanwhile.
    void write_next() {
        if (!accepted_ || writing_ || closed_) return;
        if (queue_.empty()) {
            if (closing_) {
                writing_ = true;
                ws_.async_close(websocket::close_code::normal,
                                [self = shared_from_this()](beast::error_code) {
                                    self->writing_ = false;
                                    self->finish();
                                });
            }
            return;
        }
        writing_ = true;
        write_started_ = std::chrono::steady_clock::now();
        watch_writes();
        ws_.text(true);
        ws_.async_write(net::buffer(*queue_.front()),
                        beast::bind_front_handler(&WebSocketSession::on_write, shared_from_this()));
    }

    // Only a successful write removes its frame and releases its bytes, then starts the next.
    void on_write(beast::error_code ec, std::size_t) {
        writing_ = false;
        // Finished while the write was under way (closed for not reading, or its read failed):
        // the queue is gone, even when this last write went through.
        if (closed_) return;
        if (ec) {
            fail(ec, "websocket write");
            finish();
            return;
        }
        queued_bytes_ -= queue_.front()->size();
        queue_.pop_front();
        write_next();
    }

    // Tells the listener once, then lets go of it (it may hold this connection).
    void finish() {
        if (closed_) return;
        closed_ = true;
        queue_.clear();
        queued_bytes_ = 0;
        stall_timer_.cancel();
        if (auto listener = std::move(listener_)) {
            try {
                listener->on_close();
            } catch (const std::exception& error) {
                std::cerr << "websocket handler failed: " << error.what() << '\n';
            }
        }
    }

    websocket::stream<beast::tcp_stream> ws_;
    // Holds the connection-limit slot for as long as the session lives.
    ConnectionLimits::Slot slot_;
    beast::flat_buffer buffer_;
    Strand lane_;
    const std::size_t queue_limit_;
    const std::chrono::steady_clock::duration write_stall_;
    net::steady_timer stall_timer_;
    std::chrono::steady_clock::time_point write_started_;
    bool watching_ = false;
    std::size_t queued_bytes_ = 0;
    std::deque<SharedText> queue_;
    std::shared_ptr<WebSocketListener> listener_;
    bool accepted_ = false;
    bool writing_ = false;
    bool closing_ = false;
    bool closed_ = false;
};

// Handles one request at a time: the next header is read only after the previous answer is
// written. Its state lives on the socket's strand, apart from answer, which runs on a worker
// thread and only posts back.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
  public:
    HttpSession(tcp::socket&& socket, ConnectionLimits::Slot slot, std::string remote_address,
                Shared& shared)
        : stream_(std::move(socket)),
          slot_(std::move(slot)),
          shared_(shared),
          remote_address_(std::move(remote_address)) {}

    void run() {
        net::dispatch(stream_.get_executor(),
                      beast::bind_front_handler(&HttpSession::read_header, shared_from_this()));
    }

  private:
    // A Beast parser serves a single message, so each request gets a fresh one. Headers over 16
    // KiB fail with header_limit, which becomes a 431. The timeout covers the whole read.
    void read_header() {
        parser_.emplace();
        parser_->header_limit(16 * 1024);
        // The real limit depends on the target; it is set once the header is in.
        parser_->body_limit(boost::none);
        stream_.expires_after(shared_.options.timeout);
        bhttp::async_read_header(
            stream_, buffer_, *parser_,
            beast::bind_front_handler(&HttpSession::on_header, shared_from_this()));
    }

    // end_of_stream here means the client closed between requests. Targets under "/storage/" get
    // the upload limit. A declared Content-Length over the limit is refused before any body is
    // read; bodies without a length are caught by body_limit during the read.
    void on_header(beast::error_code ec, std::size_t) {
        if (ec == bhttp::error::end_of_stream) return close();
        if (ec == bhttp::error::header_limit) {
            return refuse(ApiError(431, "PGRST431", "Request header fields are too large"));
        }
        if (ec) return fail(ec, "read header");
        const auto target = parser_->get().target();
        const bool upload = target.starts_with("/storage/");
        const auto limit = upload ? shared_.options.upload_body_limit : shared_.options.body_limit;
        const auto length = parser_->content_length();
        if (length && *length > limit) return too_large();
        parser_->body_limit(limit);
        bhttp::async_read(stream_, buffer_, *parser_,
                          beast::bind_front_handler(&HttpSession::on_read, shared_from_this()));
    }

    // release moves the message out of the parser. The request is counted before it is submitted,
    // and its caller key (options.caller, or else the remote address) is what Workers schedules
    // by.
    void on_read(beast::error_code ec, std::size_t) {
        if (ec == bhttp::error::body_limit) return too_large();
        if (ec == bhttp::error::end_of_stream) return close();
        if (ec) return fail(ec, "read");

        auto message = parser_->release();
        if (websocket::is_upgrade(message)) return upgrade(std::move(message));

        Request request = to_request(message);
        request.remote_address = remote_address_;
        ++shared_.active_requests;
        auto caller = shared_.options.caller ? shared_.options.caller(request) : remote_address_;
        shared_.workers->submit(
            std::move(caller),
            [self = shared_from_this(), request = std::move(request), version = message.version(),
             keep_alive = message.keep_alive()]() mutable {
                self->answer(request, version, keep_alive);
            });
    }

    // On a worker thread; the answer is written from the connection's own strand.
    void answer(Request& request, unsigned version, bool keep_alive) {
        const bool head = request.method == "HEAD";
        Response response = request.method == "OPTIONS" ? shared_.cors.preflight(request)
                                                        : shared_.router.dispatch(request);
        shared_.cors.decorate(request, response);
        net::post(stream_.get_executor(),
                  [self = shared_from_this(),
                   message = to_message(std::move(response), version, keep_alive, head)]() mutable {
                      self->send(std::move(message), true);
                  });
    }

    // Answers a request that is not read to its end (413, 431) and closes after the client has
    // finished sending, so that it reads the answer instead of a reset connection.
    void too_large() { refuse(ApiError::payload_too_large("Request body is too large")); }

    // The partly read request is enough for CORS to decorate the error so a browser can read it. A
    // parser without a version is answered as HTTP/1.1. The connection is not kept alive, and
    // after the write the session half-closes and drains.
    void refuse(const ApiError& error) {
        auto response = error.to_response();
        Request request = to_request(parser_->get());
        shared_.cors.decorate(request, response);
        auto message = std::make_shared<bhttp::response<bhttp::string_body>>(
            to_message(std::move(response),
                       parser_->get().version() ? parser_->get().version() : 11, false, false));
        stream_.expires_after(shared_.options.timeout);
        bhttp::async_write(stream_, *message,
                           [self = shared_from_this(), message](beast::error_code ec, std::size_t) {
                               if (ec) return fail(ec, "write");
                               self->close();
                               self->drain();
                           });
    }

    // Reads and discards until an error or 5 s without data, so the client can finish sending
    // before the socket goes; scratch_ is reused for each read.
    void drain() {
        stream_.expires_after(std::chrono::seconds(5));
        stream_.async_read_some(net::buffer(scratch_),
                                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                    if (!ec) self->drain();
                                });
    }

    // Without a websocket route the answer is a 404 with keep-alive off, so send closes
    // afterwards. expires_never turns off the HTTP timeout because start sets websocket timeouts.
    // The socket and slot move into the session, and slot_.reset leaves the empty optional behind.
    void upgrade(bhttp::request<bhttp::string_body> message) {
        Request request = to_request(message);
        request.remote_address = remote_address_;
        const auto* handler = shared_.router.match_websocket(request);
        if (!handler) {
            auto response = ApiError::not_found("not_found", "No websocket here").to_response();
            return send(to_message(std::move(response), message.version(), false, false));
        }
        stream_.expires_never();
        const auto lane = shared_.next_lane++ % shared_.lanes.size();
        std::make_shared<WebSocketSession>(stream_.release_socket(), std::move(*slot_),
                                           shared_.lanes[lane], shared_.options)
            ->start(std::move(message), std::move(request), *handler);
        slot_.reset();
    }

    // counted is true only for worker answers, so active_requests is lowered once per submitted
    // request, even when the write fails. A kept-alive connection goes back to reading the next
    // header.
    void send(bhttp::response<bhttp::string_body>&& response, bool counted = false) {
        auto message = std::make_shared<bhttp::response<bhttp::string_body>>(std::move(response));
        stream_.expires_after(shared_.options.timeout);
        bhttp::async_write(
            stream_, *message,
            [self = shared_from_this(), message, counted](beast::error_code ec, std::size_t) {
                if (counted) --self->shared_.active_requests;
                if (ec) return fail(ec, "write");
                if (!message->keep_alive()) return self->close();
                self->read_header();
            });
    }

    // Only the sending side is shut down; the session ends once no pending handler holds it.
    void close() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    }

    beast::tcp_stream stream_;
    std::optional<ConnectionLimits::Slot> slot_;  // handed to the websocket on an upgrade
    beast::flat_buffer buffer_;
    Shared& shared_;
    std::string remote_address_;
    std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
    std::array<char, 16 * 1024> scratch_{};
};

}  // namespace

// Connections that are not a WebSocketSession get send_text directly. Sessions are grouped by lane
// with a linear search, since lanes are few, and each lane gets one post. Within a batch a
// socket's frames stay in input order, and posts to one lane run in the order they were made.
void send_all(std::vector<Outgoing> frames) {
    using Batch = std::vector<std::pair<std::shared_ptr<WebSocketSession>, SharedText>>;
    std::vector<std::pair<Strand, Batch>> lanes;
    for (auto& [socket, text] : frames) {
        auto session = std::dynamic_pointer_cast<WebSocketSession>(socket);
        if (!session) {
            socket->send_text(std::move(text));
            continue;
        }
        auto lane = std::find_if(lanes.begin(), lanes.end(),
                                 [&](const auto& l) { return l.first == session->lane(); });
        if (lane == lanes.end()) lane = lanes.insert(lanes.end(), {session->lane(), {}});
        lane->second.emplace_back(std::move(session), std::move(text));
    }
    for (auto& [lane, batch] : lanes) {
        net::post(lane, [batch = std::move(batch)] {
            for (const auto& [session, text] : batch) session->dispatch_text(text);
        });
    }
}

// Members are built in declaration order, so shared exists before workers reads its options and
// ioc exists before the lanes are made. Shared is destroyed after ioc, which is why the destructor
// clears the lanes itself.
struct Server::Impl {
    Impl(const Router& router, ServerOptions options)
        : shared{router, options, Cors(options.allowed_origins),
                 ConnectionLimits(connection_caps(options.max_connections,
                                                  options.max_connections_per_address,
                                                  open_file_limit()))},
          ioc(std::max(1, options.threads)),
          acceptor(net::make_strand(ioc)),
          signals(ioc, SIGINT, SIGTERM) {
        // Four lanes per thread; for example, three threads give twelve lanes.
        for (int i = 0; i < 4 * std::max(1, options.threads); ++i) {
            shared.lanes.push_back(net::make_strand(ioc));
        }
        shared.workers = &*workers;
    }
    // The lanes and the waiting requests' connections belong to the io_context's services:
    // let go of them while it still lives.
    ~Impl() {
        // Workers go first, then background route work, then the lanes, all while ioc is still
        // alive.
        workers.reset();
        shared.router.stop();
        shared.lanes.clear();
    }

    // Each socket gets its own strand. An aborted accept on an open acceptor retries at once, and
    // a closed acceptor ends the loop. A socket whose peer address cannot be read is admitted
    // under an empty address, and a socket refused by the limits closes when it goes out of scope.
    void accept() {
        acceptor.async_accept(
            net::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
                if (!acceptor.is_open()) return;
                if (ec == net::error::operation_aborted) return accept();
                if (ec) return accept_later(ec);
                beast::error_code ignored;
                const auto remote = socket.remote_endpoint(ignored);
                std::string address = ignored ? std::string() : remote.address().to_string();
                // Over a cap the connection is closed at once, as the socket goes.
                if (auto slot = shared.limits.admit(address)) {
                    socket.set_option(tcp::no_delay(true), ignored);
                    std::make_shared<HttpSession>(std::move(socket), std::move(*slot),
                                                  std::move(address), shared)
                        ->run();
                }
                accept();
            });
    }

    // Out of file descriptors (or another failure that would repeat at once): wait a little
    // instead of spinning, and say so once per interval.
    void accept_later(beast::error_code ec) {
        const auto now = std::chrono::steady_clock::now();
        if (now - last_accept_failure_logged >= kAcceptLogInterval) {
            last_accept_failure_logged = now;
            std::cerr << "accept: " << ec.message()
                      << "; new connections wait (said once per 10 s)\n";
        }
        accept_backoff.expires_after(std::chrono::milliseconds(100));
        accept_backoff.async_wait([this](beast::error_code wait_ec) {
            if (!wait_ec && !stopping) accept();
        });
    }

    // The timer is rearmed only after fn returns, so the period runs from the end of one call to
    // the start of the next. A thrown exception is logged and the schedule goes on. Cancelling
    // gives ec, which ends the chain.
    void schedule(std::shared_ptr<net::steady_timer> timer, std::chrono::milliseconds period,
                  std::shared_ptr<std::function<void()>> fn) {
        timer->expires_after(period);
        timer->async_wait([this, timer, period, fn](beast::error_code ec) {
            if (ec || stopping) return;
            try {
                (*fn)();
            } catch (const std::exception& error) {
                std::cerr << "periodic task failed: " << error.what() << '\n';
            }
            schedule(timer, period, fn);
        });
    }

    // Stops accepting, lets the requests being answered finish (bounded), then stops.
    void begin_stop() {
        net::post(acceptor.get_executor(), [this] {
            if (stopping) return;
            stopping = true;
            beast::error_code ignored;
            acceptor.close(ignored);
            accept_backoff.cancel();
            for (auto& timer : timers) timer->cancel();
            drain(0);
        });
    }

    // Polls every 50 ms for at most 60 rounds, about 3 s, then stops the io_context, which ends
    // every run() call whether or not counted requests remain.
    void drain(int rounds) {
        if (shared.active_requests.load() == 0 || rounds >= 60) {
            ioc.stop();
            return;
        }
        auto timer = std::make_shared<net::steady_timer>(ioc, std::chrono::milliseconds(50));
        timer->async_wait([this, timer, rounds](beast::error_code) { drain(rounds + 1); });
    }

    Shared shared;
    net::io_context ioc;
    // Kept in an optional so the destructor can tear it down before ioc.
    std::optional<Workers> workers{std::in_place, shared.options.workers,
                                   shared.options.requests_per_caller,
                                   shared.options.reserved_workers};
    tcp::acceptor acceptor;
    net::steady_timer accept_backoff{acceptor.get_executor()};
    static constexpr std::chrono::seconds kAcceptLogInterval{10};
    std::chrono::steady_clock::time_point last_accept_failure_logged{};
    net::signal_set signals;
    std::vector<std::shared_ptr<net::steady_timer>> timers;
    std::atomic<bool> stopping{false};
};

Server::Server(const Router& router, ServerOptions options)
    : impl_(std::make_unique<Impl>(router, std::move(options))) {}

Server::~Server() = default;

void Server::listen() {
    const auto& options = impl_->shared.options;
    const tcp::endpoint endpoint(net::ip::make_address(options.host), options.port);
    auto& acceptor = impl_->acceptor;
    acceptor.open(endpoint.protocol());
    acceptor.set_option(net::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen(net::socket_base::max_listen_connections);
    // The service's own address is always an allowed origin (also under "localhost").
    auto origins = options.allowed_origins;
    const auto port_text = std::to_string(port());
    origins.push_back("http://" + options.host + ":" + port_text);
    if (options.host == "127.0.0.1") origins.push_back("http://localhost:" + port_text);
    impl_->shared.cors = Cors(std::move(origins));
}

unsigned short Server::port() const { return impl_->acceptor.local_endpoint().port(); }

// The timer is kept in timers so begin_stop can cancel it; its handlers run only while ioc runs.
void Server::every(std::chrono::milliseconds period, std::function<void()> fn) {
    auto timer = std::make_shared<net::steady_timer>(impl_->ioc);
    impl_->timers.push_back(timer);
    impl_->schedule(timer, period, std::make_shared<std::function<void()>>(std::move(fn)));
}

// Blocks until the io_context stops. The calling thread is one of the count threads, and it binds
// first if listen was not called. The signal wait fires once and starts the stop.
void Server::run() {
    if (!impl_->acceptor.is_open()) listen();
    impl_->signals.async_wait([this](beast::error_code ec, int) {
        if (!ec) impl_->begin_stop();
    });
    impl_->accept();
    const int count = std::max(1, impl_->shared.options.threads);
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(count - 1));
    for (int i = 1; i < count; ++i) threads.emplace_back([this] { impl_->ioc.run(); });
    impl_->ioc.run();
    for (auto& thread : threads) thread.join();
}

// Only posts begin_stop, so it can be called from another thread or from a handler.
void Server::stop() { impl_->begin_stop(); }

}  // namespace lunavera::http
