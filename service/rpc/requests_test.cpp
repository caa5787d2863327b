/*
 * Checks the request readers against literal bodies. Accepted calls must yield the expected
 * fields, and malformed calls must throw an http::ApiError with an exact status, code and message.
 * expect_refusal runs one reader on one body and records a failure if the reader returns. Each
 * case table also fixes which fault is reported first when a body has several.
 */
#include "rpc/requests.hpp"

#include <gtest/gtest.h>

#include "http/api_error.hpp"

namespace lunavera::rpc {
namespace {

// Only http::ApiError is caught here; any other exception escapes, and gtest reports the test as
// failed.
template <typename Read>
void expect_refusal(Read read, const std::string& body, int status, const std::string& code,
                    const std::string& message) {
    try {
        read(body);
        ADD_FAILURE() << "accepted: " << body;
    } catch (const http::ApiError& e) {
        EXPECT_EQ(e.status(), status) << body;
        EXPECT_EQ(e.code(), code) << body;
        EXPECT_EQ(e.message(), message) << body;
    }
}

TEST(OperationRequests, ReadsASend) {
    // A quantity of 1.0 is read as 1, a unit price of 0 is allowed, and null notes become "".
    auto r = read_send_order(R"({"p_table_id":"t1","p_source":"desktop","p_customer_id":"c1",
        "p_items":[{"product_id":"p1","quantity":2,"unit_price":33.33,"notes":""},
                   {"product_id":"p2","quantity":1.0,"unit_price":0,"notes":null}]})");
    EXPECT_EQ(r.table_id, "t1");
    EXPECT_TRUE(r.desktop);
    EXPECT_EQ(r.customer_id, "c1");
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0].quantity, 2);
    EXPECT_EQ(r.lines[1].notes, "");

    auto m = read_send_order(R"({"p_table_id":"t1","p_source":"mobile","p_customer_id":"c1",
        "p_items":[{"product_id":"p1","quantity":1,"unit_price":5,"notes":"az buzlu"}]})");
    EXPECT_FALSE(m.desktop);
    EXPECT_EQ(m.customer_id, "c1");  // checked, though only a desktop send uses it
    EXPECT_EQ(m.lines[0].notes, "az buzlu");
}

TEST(OperationRequests, RefusesMalformedCalls) {
    const std::string item = R"({"product_id":"p1","quantity":1,"unit_price":5,"notes":""})";
    // Every body carries all four names and a null customer, so only the source and the items
    // vary.
    auto send = [&](std::string source, std::string items) {
        return R"({"p_table_id":"t1","p_source":)" + source +
               R"(,"p_customer_id":null,"p_items":)" + items + "}";
    };
    // product_id 1 passes the quantity and price checks and is refused later by text(). A price of
    // "5" is a string and not a number. The last case has no notes key, but its quantity of 1001
    // fails first.
    struct Case {
        std::string body;
        int status;
        std::string code, message;
    } sends[] = {
        {R"({"p_table_id":"t1"})", 404, "PGRST202",
         "Could not find the function public.send_order(p_customer_id, p_items, p_source, "
         "p_table_id) in the schema cache"},
        {"[1]", 400, "PGRST102", "Invalid JSON body"},
        {send(R"("tablet")", "[" + item + "]"), 400, "P0001", "Geçersiz ekran"},
        {send(R"("desktop")", "[]"), 400, "P0001", "Sepet boş"},
        {send(R"("desktop")", R"([{"product_id":"p1","quantity":0,"unit_price":5,"notes":""}])"),
         400, "P0001", "Geçerli bir miktar girin"},
        {send(R"("desktop")", R"([{"product_id":"p1","quantity":1.5,"unit_price":5,"notes":""}])"),
         400, "P0001", "Geçerli bir miktar girin"},
        {send(R"("desktop")", R"([{"product_id":1,"quantity":1,"unit_price":5,"notes":""}])"), 400,
         "P0001", "Geçersiz istek"},
        {send(R"("desktop")", R"([{"product_id":"p1","quantity":1,"unit_price":"5","notes":""}])"),
         400, "P0001", "Geçerli bir tutar girin."},
        {send(R"("desktop")", R"([{"product_id":"p1","quantity":1,"unit_price":-1,"notes":""}])"),
         400, "P0001", "Geçerli bir tutar girin."},
        {send(R"("desktop")", R"([{"product_id":"p1","quantity":1001,"unit_price":1}])"), 400,
         "P0001", "Geçerli bir miktar girin"},
    };
    for (const auto& c : sends)
        expect_refusal(read_send_order, c.body, c.status, c.code, c.message);

    // An empty payments array with an out-of-range percent shows that percents are checked before
    // payments.
    auto close = [](std::string d, std::string payments) {
        return R"({"p_order_id":"o1","p_discount_percent":)" + d +
               R"(,"p_service_charge_percent":0,"p_payments":)" + payments +
               R"(,"p_item_ids":["i1"]})";
    };
    Case closes[] = {
        {close("-1", "[]"), 400, "P0001", "Geçersiz yüzde"},
        {close("101", "[]"), 400, "P0001", "Geçersiz yüzde"},
        {close("0", R"([{"method":"Cash","amount":0}])"), 400, "P0001", "Geçerli bir tutar girin."},
        {close("0", R"([{"method":"Card","amount":5}])"), 400, "P0001", "Geçersiz ödeme yöntemi"},
        // amounts are checked before methods
        {close("0", R"([{"method":"Card","amount":5},{"method":"Cash","amount":-5}])"), 400,
         "P0001", "Geçerli bir tutar girin."},
    };
    for (const auto& c : closes)
        expect_refusal(read_close_order, c.body, c.status, c.code, c.message);

    // -4 is refused even for an Adjustment, because the quantity is checked before the type.
    auto move = [](std::string type, std::string q) {
        return R"({"p_product_id":"p1","p_type":")" + type + R"(","p_quantity":)" + q +
               R"(,"p_notes":null})";
    };
    Case moves[] = {
        {move("In", "0"), 400, "P0001", "Geçerli bir miktar girin"},
        {move("Adjustment", "-4"), 400, "P0001", "Geçerli bir miktar girin"},
        {move("In", "1000000.01"), 400, "P0001", "Geçerli bir miktar girin"},
        {move("Sale", "1"), 400, "P0001", "Geçersiz hareket türü"},
    };
    for (const auto& c : moves) {
        expect_refusal(read_stock_movement, c.body, c.status, c.code, c.message);
    }

    // A literal beyond a double's range is refused wherever it stands in the body.
    expect_refusal(read_stock_movement, move("In", "1e309"), 400, "22003", "value out of range");
    // -1e999 overflows as well, and read_params checks the range before any amount check, so the
    // result is 22003 and not the amount refusal.
    expect_refusal(read_close_order, close("0", R"([{"method":"Cash","amount":-1e999}])"), 400,
                   "22003", "value out of range");
    expect_refusal(
        read_send_order,
        send(R"("desktop")", R"([{"product_id":"p1","quantity":1,"unit_price":1e309,"notes":""}])"),
        400, "22003", "value out of range");
}

TEST(OperationRequests, ReadsOnlyTheStartOfADayClose) {
    // Figures the page may still send are not read, whatever they hold.
    auto r = read_close_business_day(
        R"({"p_report":{"business_day_start":"2026-12-14T00:30:00.125+03:00",)"
        R"("total_revenue":-1e308,"order_count":"many","top_products":null}})");
    // 00:30 on the 14th at +03:00 becomes 21:30 on the 13th in UTC, with the fraction widened to
    // six digits.
    EXPECT_EQ(r.business_day_start, "2026-12-13T21:30:00.125000+00:00");

    // A text that is not a timestamp, a missing start, and a report that is a string and not an
    // object all give the same refusal.
    for (const char* body : {R"({"p_report":{"business_day_start":"dün"}})", R"({"p_report":{}})",
                             R"({"p_report":"1970-01-01"})"}) {
        expect_refusal(read_close_business_day, body, 400, "P0001", "Geçersiz istek");
    }
    // Extra parameters give 404 even though p_report is present.
    expect_refusal(read_close_business_day,
                   R"({"p_report":{},"p_open_order_count":1,"p_pending_item_count":0})", 404,
                   "PGRST202",
                   "Could not find the function public.close_business_day(p_report) in the "
                   "schema cache");
}

TEST(OperationRequests, ReadsACloseAndAMovement) {
    auto c = read_close_order(R"({"p_order_id":"o1","p_discount_percent":15,
        "p_service_charge_percent":10,"p_payments":[{"method":"Cash","amount":60},
        {"method":"Complimentary","amount":39.5}],"p_item_ids":["i2","i1"]})");
    EXPECT_EQ(c.discount_percent, 15);
    ASSERT_EQ(c.payments.size(), 2u);
    EXPECT_EQ(c.payments[1].method, "Complimentary");
    EXPECT_EQ(c.payments[1].amount, 39.5);
    // The item ids keep the order they were sent in.
    EXPECT_EQ(c.item_ids, (std::vector<std::string>{"i2", "i1"}));

    auto m = read_stock_movement(
        R"({"p_product_id":"p1","p_type":"Adjustment","p_quantity":4,"p_notes":null})");
    EXPECT_EQ(m.type, "Adjustment");
    EXPECT_EQ(m.quantity, 4);
    EXPECT_EQ(m.notes, "");
}

}  // namespace
}  // namespace lunavera::rpc
