#include "realtime/routes.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <limits>
#include <memory>
#include <variant>

#include "access/policy.hpp"
#include "app.hpp"
#include "auth/jwt.hpp"
#include "realtime/change.hpp"
#include "realtime/connection.hpp"
#include "realtime/hub.hpp"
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
    return "text";
}

Change to_wire(const store::Change& c) {
    json::array columns;
    if (const auto* table = store::find_table(c.table)) {
        for (const auto& column : table->columns) {
            columns.push_back(
                json::object{{"name", column.name}, {"type", wire_type(column.type)}});
        }
    }
    return make_change(c.table, c.type, c.record, c.old_record, columns, c.commit_timestamp);
}

// A token's reader: the access matrix's select right, for as long as the token is valid.
Authorize authorizer(App& app) {
    return [&app](std::string_view token) -> std::optional<Reader> {
        auth::AuthContext who;
        try {
            who = app.auth.authenticate_token(token);
        } catch (const http::ApiError&) {
            return std::nullopt;
        }
        std::int64_t expires = std::numeric_limits<std::int64_t>::max();
        auto verified = auth::verify_token(token, app.jwt_secret, app.auth.now());
        if (const auto* claims = std::get_if<json::object>(&verified)) {
            if (const auto* exp = claims->if_contains("exp"); exp && exp->is_number()) {
                expires = exp->to_number<std::int64_t>();
            }
        }
        return Reader{[&app, who, expires](std::string_view table) {
            return app.auth.now() < expires &&
                   access::check(who, table, access::Action::select).allowed;
        }};
    };
}

class Listener : public http::WebSocketListener {
  public:
    Listener(std::shared_ptr<Connection> connection,
             std::weak_ptr<http::WebSocketConnection> socket, std::shared_ptr<Hub> hub)
        : connection_(std::move(connection)), socket_(std::move(socket)), hub_(std::move(hub)) {}

    void on_text(std::string_view text) override {
        auto socket = socket_.lock();
        for (auto& frame : connection_->on_text(text)) {
            if (socket) socket->send_text(std::move(frame));
        }
    }

    void on_close() override { hub_->remove(connection_.get()); }

  private:
    std::shared_ptr<Connection> connection_;
    std::weak_ptr<http::WebSocketConnection> socket_;
    std::shared_ptr<Hub> hub_;
};

}  // namespace

void bind_realtime_routes(http::Router& router, App& app) {
    auto hub = std::make_shared<Hub>();
    // Every committed write passes the store's feed, in commit order, whoever made it.
    app.store.subscribe([hub](const store::Change& change) { hub->publish(to_wire(change)); });

    router.add_websocket(
        "/realtime/v1/websocket",
        [&app, hub](const http::Request& request, std::shared_ptr<http::WebSocketConnection> socket)
            -> std::shared_ptr<http::WebSocketListener> {
            std::string apikey;
            for (const auto& [key, value] : http::parse_form(request.query)) {
                if (key == "apikey") apikey = value;
            }
            // The socket itself needs a valid key of this service; channels then use theirs.
            app.auth.authenticate_token(apikey);
            auto connection = std::make_shared<Connection>(authorizer(app), apikey);
            std::weak_ptr<http::WebSocketConnection> weak = socket;
            hub->add(connection, weak);
            return std::make_shared<Listener>(connection, weak, hub);
        });
}

}  // namespace lunavera::realtime
