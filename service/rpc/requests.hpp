#pragma once
// The operations' parameters as the client's rpc() sends them: one JSON object of named
// parameters. Reading checks names and shapes; what needs the stored rows is checked later.

#include <boost/json/object.hpp>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lunavera::rpc {

struct SendLine {
    std::string product_id;
    std::int64_t quantity = 0;
    double unit_price = 0;  // the cart's price: checked, never stored (the product's own is)
    std::string notes;
};

struct SendOrderRequest {
    std::string table_id;
    bool desktop = true;  // false: the mobile waiter screen
    std::optional<std::string> customer_id;
    std::vector<SendLine> lines;
};

struct RequestBillRequest {
    std::string table_id;
};

struct Payment {
    std::string method;
    double amount = 0;
};

struct CloseOrderRequest {
    std::string order_id;
    double discount_percent = 0;
    double service_percent = 0;
    std::vector<Payment> payments;
    std::vector<std::string> item_ids;
};

struct StockMovementRequest {
    std::string product_id;
    std::string type;
    double quantity = 0;
    std::string notes;
};

// The day close names the business day the page showed by its start, so that a day another
// terminal has closed meanwhile is not closed twice.
struct CloseBusinessDayRequest {
    std::string business_day_start;  // the store's canonical form
};

// Each throws http::ApiError: 404 PGRST202 when the parameter names differ from the
// operation's, otherwise the refusal of the first fault found.
SendOrderRequest read_send_order(std::string_view body);
CloseOrderRequest read_close_order(std::string_view body);
RequestBillRequest read_request_bill(std::string_view body);
StockMovementRequest read_stock_movement(std::string_view body);
CloseBusinessDayRequest read_close_business_day(std::string_view body);

}  // namespace lunavera::rpc
