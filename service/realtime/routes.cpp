/*
 * Wires the realtime websocket to the store's change feed. Each committed change is copied onto
 * one shared fanout thread, converted there to the client's wire form with its table's column
 * list, and published through the hub; session endings go through the same thread. Each socket
 * gets a Connection holding an authorizer, the key it connected with and a quota shared by every
 * connection. Its Listener forwards text frames to the hub and removes the connection from the hub
 * on close.
 */
#include "realtime/routes.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <limits>
#include <memory>
#include <variant>

#include "app.hpp"
#include "auth/jwt.hpp"
#include "realtime/caller_quota.hpp"
#include "realtime/change.hpp"
#include "realtime/connection.hpp"
#include "realtime/fanout_thread.hpp"
#include "realtime/hub.hpp"
#include "realtime/read_access.hpp"
#include "store/catalogue.hpp"

namespace lunavera::realtime {

namespace json = boost::json;

namespace {

// Column types under the names the client knows.
std::string_view wire_type(store::ColumnType type) {
    switch (type) {
        case store::ColumnType::identifier:
            return "uuid";
        case store::ColumnType::text:
            return "text";
        case store::ColumnType::integer:
            return "int4";
        case store::ColumnType::number:
            return "float8";
        case store::ColumnType::boolean:
            return "bool";
        case store::ColumnType::timestamp:
            return "timestamptz";
        case store::ColumnType::date:
            return "date";
        case store::ColumnType::time:
            return "time";
        case store::ColumnType::json:
            return "jsonb";
    }
    // Reached only for a value outside the listed enumerators, which is then described as text.
    return "text";
}

Change to_wire(const store::Change& c) {
    json::array columns;
    // A table unknown to the catalogue still yields a change, with an empty column list.
    if (const auto* table = store::find_table(c.table)) {
        for (const auto& column : table->columns) {
            columns.push_back(
                json::object{{"name", column.name}, {"type", wire_type(column.type)}});
        }
    }
    return make_change(c.table, c.type, c.record, c.old_record, columns, c.commit_timestamp);
}

// A token's access: what a REST read of `*` would show its caller, for as long as the token
// is valid. The session is kept so that a sign-out can end the channels.
Authorize authorizer(App& app) {
    return [&app](std::string_view token) -> std::optional<Access> {
        auth::AuthContext who;
        try {
            // A token the service rejects gives no access at all rather than an error.
            who = app.auth.authenticate_token(token);
        } catch (const http::ApiError&) {
            return std::nullopt;
        }
        // Without a numeric exp claim from a verified token, the access never lapses by time. With
        // one, every row check below compares it against the auth clock, so once the token expires
        // the channels stop receiving rows without being closed.
        std::int64_t expires = std::numeric_limits<std::int64_t>::max();
        auto verified = auth::verify_token(token, app.jwt_secret, app.auth.now());
        if (const auto* claims = std::get_if<json::object>(&verified)) {
            if (const auto* exp = claims->if_contains("exp"); exp && exp->is_number()) {
                expires = exp->to_number<std::int64_t>();
            }
        }
        // Non-users report the role "anon" and an empty user id.
        std::string role = who.is_user() ? std::string(auth::to_string(who.role)) : "anon";
        // The reader is built once here and captured by value; app is captured by reference and
        // must outlive every connection holding this access.
        return Access{who.session_id, std::move(role),
                      [&app, reads = read_access(who), expires](std::string_view table,
                                                                const json::object& row) {
                          return app.auth.now() < expires && reads(table, row);
                      },
                      who.is_user() ? who.user_id : std::string()};
    };
}

class Listener : public http::WebSocketListener {
  public:
    Listener(std::shared_ptr<Connection> connection,
             std::weak_ptr<http::WebSocketConnection> socket, std::shared_ptr<Hub> hub)
        : connection_(std::move(connection)), socket_(std::move(socket)), hub_(std::move(hub)) {}

    void on_text(std::string_view text) override {
        // Frames that arrive after the socket is gone are dropped, because the listener holds the
        // socket only weakly.
        if (auto socket = socket_.lock()) hub_->receive(*connection_, socket, text);
    }

    void on_close() override { hub_->remove(connection_.get()); }

  private:
    std::shared_ptr<Connection> connection_;
    std::weak_ptr<http::WebSocketConnection> socket_;
    std::shared_ptr<Hub> hub_;
};

}  // namespace

void bind_realtime_routes(http::Router& router, App& app) {
    // One hub, one quota and one fanout thread serve every socket bound by this call.
    auto hub = std::make_shared<Hub>();
    auto quota = std::make_shared<CallerQuota>();
    auto fanout = std::make_shared<FanoutThread>();
    router.on_stop([fanout] { fanout->stop(); });
    // Every committed write passes the store's feed, in commit order, whoever made it; the
    // writer only queues it.
    app.store.subscribe([hub, fanout](const store::Change& change) {
        // The change is copied into the task, so the feed's reference need not outlive the
        // callback; conversion and publishing happen on the fanout thread.
        fanout->post([hub, change] { hub->publish(to_wire(change)); });
    });
    // A signed-out session reads nothing more, on REST or here: its channels end after the
    // changes committed before the sign-out.
    app.auth.on_sessions_ended([hub, fanout](const std::vector<std::string>& sessions) {
        fanout->post([hub, sessions] { hub->end_sessions(sessions); });
    });

    router.add_websocket("/realtime/v1/websocket",
                         [&app, hub, quota](const http::Request& request,
                                            std::shared_ptr<http::WebSocketConnection> socket)
                             -> std::shared_ptr<http::WebSocketListener> {
                             std::string apikey;
                             // When apikey appears more than once the last value wins; a missing
                             // one leaves it empty.
                             for (const auto& [key, value] : http::parse_form(request.query)) {
                                 if (key == "apikey") apikey = value;
                             }
                             // The socket itself needs a valid key of this service; channels then
                             // use theirs.
                             app.auth.authenticate_token(apikey);
                             auto connection = std::make_shared<Connection>(
                                 authorizer(app), apikey, Limits{}, quota, request.remote_address);
                             std::weak_ptr<http::WebSocketConnection> weak = socket;
                             hub->add(connection, weak);
                             return std::make_shared<Listener>(connection, weak, hub);
                         });
}

}  // namespace lunavera::realtime
