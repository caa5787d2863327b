/*
 * Turns each operation's JSON body into its request struct, throwing an http::ApiError at the
 * first fault. Every reader first calls read_params, which parses the body exactly, refuses
 * non-finite numbers and requires the keys to equal the operation's parameter names. The reader
 * then checks values in a fixed order, whole passes over the arrays before any value is copied,
 * and only then fills the struct. The small helpers check one value's shape each; field turns an
 * absent key into null.
 */
#include "rpc/requests.hpp"

#include <algorithm>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>
#include <cmath>
#include <initializer_list>

#include "http/api_error.hpp"
#include "rpc/refusals.hpp"
#include "store/exact_json.hpp"
#include "store/timestamp.hpp"

namespace lunavera::rpc {

namespace json = boost::json;
using namespace refusals;

namespace {

// A send line above 1000 units, or a stock movement above 1,000,000, is refused with
// kInvalidQuantity.
constexpr double kMaxLineQuantity = 1'000;          // one line of a send
constexpr double kMaxMovementQuantity = 1'000'000;  // one stock movement

// The body as an object holding exactly the operation's parameters.
json::object read_params(std::string_view body, std::string_view name,
                         std::initializer_list<std::string_view> params) {
    json::error_code ec;
    // An empty body is read as {}, which then fails the name check with 404. A body that is valid
    // JSON but not an object, such as [1], gives 400 PGRST102.
    json::value v = store::parse_json_exactly(body.empty() ? std::string_view("{}") : body, ec);
    if (ec || !v.is_object()) {
        throw http::ApiError::bad_request("PGRST102", "Invalid JSON body");
    }
    // A literal such as 1e309 is refused with value_out_of_range, before any parameter is looked
    // at.
    if (!store::all_finite(v)) throw http::ApiError::value_out_of_range();
    json::object o = std::move(v.get_object());
    // Sizes must be equal and each name present, so an extra key or a missing key both give 404.
    // The message lists the names in the order the caller passes them, for example
    // public.request_bill(p_table_id).
    bool same = o.size() == params.size() &&
                std::all_of(params.begin(), params.end(), [&](auto p) { return o.contains(p); });
    if (!same) {
        std::string list;
        for (auto p : params) {
            if (!list.empty()) list += ", ";
            list += p;
        }
        throw http::ApiError::not_found("PGRST202", "Could not find the function public." +
                                                        std::string(name) + "(" + list +
                                                        ") in the schema cache");
    }
    return o;
}

std::string text(const json::value& v) {
    // An empty string is refused as well.
    if (!v.is_string() || v.get_string().empty()) throw refused(kInvalidRequest);
    return std::string(v.get_string());
}

std::optional<double> number(const json::value& v) {
    if (!v.is_number()) return std::nullopt;
    double d = v.to_number<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

const json::value& field(const json::object& o, std::string_view key) {
    // A missing key yields this static null, so callers see null and nothing throws.
    static const json::value missing;
    auto it = o.find(key);
    return it == o.end() ? missing : it->value();
}

std::string optional_text(const json::value& v) {
    // Null and "" both become an empty string.
    if (v.is_null()) return {};
    if (!v.is_string()) throw refused(kInvalidRequest);
    return std::string(v.get_string());
}

std::string moment(const json::value& v) {
    // The timestamp is normalized to the store's form; the tests show "+03:00" shifted to UTC with
    // six fraction digits.
    auto t = v.is_string() ? store::normalize_timestamp(v.get_string()) : std::nullopt;
    if (!t) throw refused(kInvalidRequest);
    return *t;
}

}  // namespace

// Checks run in this order: the source, a non-empty cart, all quantities, all prices, then the ids
// and notes line by line. For example, 1.0 passes as 1, while 1.5, 0 and 1001 are refused.
SendOrderRequest read_send_order(std::string_view body) {
    auto p =
        read_params(body, "send_order", {"p_customer_id", "p_items", "p_source", "p_table_id"});
    SendOrderRequest r;
    const auto& source = p.at("p_source");
    if (source == "desktop") {
        r.desktop = true;
    } else if (source == "mobile") {
        r.desktop = false;
    } else {
        throw refused(kInvalidSource);
    }
    const auto& items = p.at("p_items");
    if (!items.is_array() || items.get_array().empty()) throw refused(kEmptyCart);
    // Quantities first, then prices, then ids: the hosted function checks in this order too.
    for (const auto& item : items.get_array()) {
        // A non-object item fails here as a bad quantity, so the later loops can call get_object
        // on every item.
        auto q = item.is_object() ? number(field(item.get_object(), "quantity")) : std::nullopt;
        if (!q || *q < 1 || std::trunc(*q) != *q || *q > kMaxLineQuantity) {
            throw refused(kInvalidQuantity);
        }
    }
    for (const auto& item : items.get_array()) {
        auto price = number(field(item.get_object(), "unit_price"));
        if (!price || *price < 0) throw refused(kInvalidAmount);
    }
    r.table_id = text(p.at("p_table_id"));
    // A null customer leaves the optional empty. Any other value must be a non-empty string.
    if (!p.at("p_customer_id").is_null()) r.customer_id = text(p.at("p_customer_id"));
    for (const auto& item : items.get_array()) {
        const auto& o = item.get_object();
        SendLine line;
        line.product_id = text(field(o, "product_id"));
        // The first loop already proved each quantity a whole number from 1 to 1000, so the cast
        // keeps its value.
        line.quantity = static_cast<std::int64_t>(*number(field(o, "quantity")));
        line.unit_price = *number(field(o, "unit_price"));
        line.notes = optional_text(field(o, "notes"));
        r.lines.push_back(std::move(line));
    }
    return r;
}

CloseOrderRequest read_close_order(std::string_view body) {
    auto p = read_params(body, "close_order",
                         {"p_discount_percent", "p_item_ids", "p_order_id", "p_payments",
                          "p_service_charge_percent"});
    CloseOrderRequest r;
    r.order_id = text(p.at("p_order_id"));
    auto d = number(p.at("p_discount_percent"));
    auto s = number(p.at("p_service_charge_percent"));
    // Both percents must lie within 0 to 100 inclusive, and they are checked before any payment.
    if (!d || !s || *d < 0 || *d > 100 || *s < 0 || *s > 100) throw refused(kInvalidPercent);
    r.discount_percent = *d;
    r.service_percent = *s;
    const auto& payments = p.at("p_payments");
    if (!payments.is_array()) throw refused(kInvalidAmount);
    // Every amount is checked before any method, so [{Card,5},{Cash,-5}] is refused for its
    // amount. An empty payments array passes here.
    for (const auto& entry : payments.get_array()) {
        auto amount =
            entry.is_object() ? number(field(entry.get_object(), "amount")) : std::nullopt;
        if (!amount || *amount <= 0) throw refused(kInvalidAmount);
    }
    for (const auto& entry : payments.get_array()) {
        const auto& method = field(entry.get_object(), "method");
        if (method != "Cash" && method != "CreditCard" && method != "Transfer" &&
            method != "Complimentary") {
            throw refused(kInvalidPaymentMethod);
        }
        r.payments.push_back(
            {std::string(method.get_string()), *number(field(entry.get_object(), "amount"))});
    }
    // An unreadable bill is a changed bill: the screen reads the items again.
    const auto& ids = p.at("p_item_ids");
    // An empty array is accepted, and the order of the ids is kept as sent.
    if (!ids.is_array()) throw refused(kItemsChanged);
    for (const auto& id : ids.get_array()) {
        if (!id.is_string()) throw refused(kItemsChanged);
        r.item_ids.emplace_back(id.get_string());
    }
    return r;
}

RequestBillRequest read_request_bill(std::string_view body) {
    auto p = read_params(body, "request_bill", {"p_table_id"});
    return {text(p.at("p_table_id"))};
}

StockMovementRequest read_stock_movement(std::string_view body) {
    auto p = read_params(body, "record_stock_movement",
                         {"p_notes", "p_product_id", "p_quantity", "p_type"});
    StockMovementRequest r;
    auto q = number(p.at("p_quantity"));
    // Quantity is checked before type. Fractions are accepted, within the range above zero up to
    // 1,000,000; 1000000.01 is refused.
    if (!q || *q <= 0 || *q > kMaxMovementQuantity) throw refused(kInvalidQuantity);
    r.quantity = *q;
    const auto& type = p.at("p_type");
    if (type != "In" && type != "Out" && type != "Waste" && type != "Adjustment") {
        throw refused(kInvalidMovementType);
    }
    r.type = type.get_string();
    r.product_id = text(p.at("p_product_id"));
    r.notes = optional_text(p.at("p_notes"));
    return r;
}

CloseBusinessDayRequest read_close_business_day(std::string_view body) {
    auto p = read_params(body, "close_business_day", {"p_report"});
    const auto& report = p.at("p_report");
    // Any other keys in the report are ignored, and a missing start reads as null and is refused
    // by moment.
    if (!report.is_object()) throw refused(kInvalidRequest);
    // Only the start the page showed is read; the service computes the figures itself.
    return {moment(field(report.get_object(), "business_day_start"))};
}

}  // namespace lunavera::rpc
