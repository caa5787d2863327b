/*
 * Checks select_sql, count_sql and where_sql against exact SQL text and parameter lists, using
 * queries run through parse_query and tables looked up in the catalogue. user() builds a signed-in
 * context with id "u-1" and a given staff role, and show() renders bound values joined by "|" for
 * string comparison. Table-driven cases cover shaping, filters, embeds, ordering and paging. A
 * final table checks that each refusal carries the expected HTTP status and error code.
 */
#include "rest/sql_builder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "http/api_error.hpp"
#include "rest/query_parser.hpp"

namespace lunavera::rest {
namespace {

// A signed-in user with a fixed id, so own-profile conditions can be asserted as "u-1".
auth::AuthContext user(auth::StaffRole role) {
    auth::AuthContext who;
    who.kind = auth::Principal::user;
    who.user_id = "u-1";
    who.role = role;
    return who;
}

// NULL prints as NULL, strings as they are, and booleans as true or false. Numbers use
// std::to_string, so a real shows six decimals: 10.5 prints as 10.500000 and a price bound of 0 as
// 0.000000.
std::string show(const std::vector<store::Value>& params) {
    std::string out;
    for (const auto& p : params) {
        if (!out.empty()) out += "|";
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::nullptr_t>) {
                    out += "NULL";
                } else if constexpr (std::is_same_v<V, std::string>) {
                    out += v;
                } else if constexpr (std::is_same_v<V, bool>) {
                    out += v ? "true" : "false";
                } else {
                    out += std::to_string(v);
                }
            },
            p);
    }
    return out;
}

// A null sql expects an ApiError to be thrown; an empty params string means nothing was bound.
struct SqlCase {
    const char* table;
    const char* query;
    const char* sql;
    const char* params;
};

TEST(SelectSql, ShapesFiltersOrderAndPaging) {
    // Notable cases: in the or group, only eq binds a value while is.null binds none. The waiter
    // embed LEFT JOINs profiles on orders.waiter_id, and the created_at value is bound in
    // normalised form. Ordering order_items by created_at adds no NULLS clause because that column
    // is not nullable. The inner embed binds Ready twice, once for the embed's subquery and once
    // for the EXISTS. The injection-looking status is bound whole as a single value.
    const SqlCase cases[] = {
        {"areas", "select=id,name&or=(is_active.eq.true,is_active.is.null)&order=sort_order.asc",
         "SELECT t0.\"id\", json_object('id', t0.\"id\", 'name', t0.\"name\") FROM \"areas\" AS "
         "t0 WHERE (t0.\"is_active\" = ?1 OR t0.\"is_active\" IS NULL) ORDER BY "
         "t0.\"sort_order\" ASC",
         "true"},
        {"tables", "select=name,is_active&limit=2&offset=4",
         "SELECT t0.\"id\", json_object('name', t0.\"name\", 'is_active', CASE WHEN "
         "t0.\"is_active\" IS NULL THEN NULL WHEN t0.\"is_active\" THEN json('true') ELSE "
         "json('false') END) FROM \"tables\" AS t0 LIMIT ?1 OFFSET ?2",
         "2|4"},
        {"orders", "select=id,waiter:profiles(full_name)&created_at=gte.2024-05-01T00:00:00Z",
         "SELECT t0.\"id\", json_object('id', t0.\"id\", 'waiter', CASE WHEN t1.\"id\" IS NULL "
         "THEN NULL ELSE json_object('full_name', t1.\"full_name\") END) FROM \"orders\" AS t0 "
         "LEFT JOIN \"profiles\" AS t1 ON t1.\"id\" = t0.\"waiter_id\" WHERE t0.\"created_at\" "
         ">= ?1",
         "2024-05-01T00:00:00.000000+00:00"},
        {"orders",
         "select=id,order_items(id)&order_items.status=in.(Pending,Ready)&order_items.order="
         "created_at.desc.nullslast&order_items.limit=3",
         "SELECT t0.\"id\", json_object('id', t0.\"id\", 'order_items', json((SELECT "
         "json_rows(json(j)) FROM (SELECT json_object('id', t1.\"id\") AS j FROM "
         "\"order_items\" AS t1 WHERE t1.\"order_id\" = t0.\"id\" AND t1.\"status\" IN (?1, ?2) "
         "ORDER BY t1.\"created_at\" DESC LIMIT ?3)))) FROM \"orders\" AS t0",
         "Pending|Ready|3"},
        {"order_items", "select=id&status=not.in.(Delivered)&quantity=gt.2&name_like=eq.x", nullptr,
         nullptr},
        {"products", "select=id&name=ilike.*ça*&unit=like.A_*&price=lte.10.5",
         "SELECT t0.\"id\", json_object('id', t0.\"id\") FROM \"products\" AS t0 WHERE "
         "t0.\"name\" LIKE ?1 ESCAPE '\\' AND t0.\"unit\" GLOB ?2 AND t0.\"price\" <= ?3",
         "%ça%|A?*|10.500000"},
        {"orders", "select=id,order_items!inner(id)&order_items.status=eq.Ready",
         "SELECT t0.\"id\", json_object('id', t0.\"id\", 'order_items', json((SELECT "
         "json_rows(json_object('id', t1.\"id\")) FROM \"order_items\" AS t1 WHERE "
         "t1.\"order_id\" = t0.\"id\" AND t1.\"status\" = ?1))) "
         "FROM \"orders\" AS t0 WHERE EXISTS (SELECT 1 FROM \"order_items\" AS t2 WHERE "
         "t2.\"order_id\" = t0.\"id\" AND t2.\"status\" = ?2)",
         "Ready|Ready"},
        // Number columns go through json_real() so that amounts come out exact.
        {"products", "select=name,price&price=gt.0",
         "SELECT t0.\"id\", json_object('name', t0.\"name\", 'price', json_real(t0.\"price\")) "
         "FROM \"products\" AS t0 WHERE t0.\"price\" > ?1",
         "0.000000"},
        {"order_items", "select=total_price,products(price)",
         "SELECT t0.\"id\", json_object('total_price', json_real(t0.\"total_price\"), "
         "'products', CASE WHEN t1.\"id\" IS NULL THEN NULL ELSE json_object('price', "
         "json_real(t1.\"price\")) END) FROM \"order_items\" AS t0 LEFT JOIN \"products\" AS "
         "t1 ON t1.\"id\" = t0.\"product_id\"",
         ""},
        {"orders", "select=total_amount,payments(amount)&payments.order=amount.desc",
         "SELECT t0.\"id\", json_object('total_amount', json_real(t0.\"total_amount\"), "
         "'payments', json((SELECT json_rows(json(j)) FROM (SELECT json_object('amount', "
         "json_real(t1.\"amount\")) AS j FROM \"payments\" AS t1 WHERE t1.\"order_id\" = "
         "t0.\"id\" ORDER BY t1.\"amount\" DESC NULLS FIRST)))) FROM \"orders\" AS t0",
         ""},
        {"orders", "select=id&status=eq.x'); DROP TABLE orders; --",
         "SELECT t0.\"id\", json_object('id', t0.\"id\") FROM \"orders\" AS t0 WHERE "
         "t0.\"status\" = ?1",
         "x'); DROP TABLE orders; --"},
    };
    // Under admin, none of the expected statements carries a row condition.
    const auth::AuthContext admin = user(auth::StaffRole::admin);
    for (const auto& c : cases) {
        // Here an error may come from either parse_query or select_sql; either satisfies the
        // expectation.
        if (c.sql == nullptr) {
            EXPECT_THROW(select_sql(table_named(c.table), parse_query(c.query), admin),
                         http::ApiError)
                << c.query;
            continue;
        }
        Sql sql = select_sql(table_named(c.table), parse_query(c.query), admin);
        EXPECT_EQ(sql.text, c.sql) << c.query;
        EXPECT_EQ(show(sql.params), c.params) << c.query;
    }
}

// A user with no staff role reads profiles only through the own-profile rule: the roles embed
// joins on role_id without binding anything, so the rule's user id is ?1 at the end.
TEST(SelectSql, OwnProfileRowForAnAccountWithoutStaffRole) {
    Sql sql = select_sql(table_named("profiles"), parse_query("select=roles(name)"),
                         user(auth::StaffRole::none));
    EXPECT_EQ(sql.text,
              "SELECT t0.\"id\", json_object('roles', CASE WHEN t1.\"id\" IS NULL THEN NULL "
              "ELSE json_object('name', t1.\"name\") END) FROM \"profiles\" AS t0 LEFT JOIN "
              "\"roles\" AS t1 ON t1.\"id\" = t0.\"role_id\" WHERE t0.\"id\" = ?1");
    EXPECT_EQ(show(sql.params), "u-1");
}

// A waiter may read id and full_name of customers, including a filter and an order on full_name,
// because every column read_columns gathers lies within the grant.
TEST(SelectSql, ColumnLimitedReadPassesWithinItsColumns) {
    Sql sql = select_sql(table_named("customers"),
                         parse_query("select=id,full_name&full_name=ilike.*a*&order=full_name"),
                         user(auth::StaffRole::waiter));
    EXPECT_EQ(show(sql.params), "%a%");
}

// count_sql uses the same alias and conditions as a select but builds no object. where_sql
// qualifies columns with the quoted table name instead of an alias.
TEST(SelectSql, CountAndWriteConditions) {
    const auth::AuthContext admin = user(auth::StaffRole::admin);
    Sql count =
        count_sql(table_named("tables"), parse_query("select=id&status=eq.WaitingForBill"), admin);
    EXPECT_EQ(count.text, "SELECT count(*) FROM \"tables\" AS t0 WHERE t0.\"status\" = ?1");
    Sql where = where_sql(table_named("order_items"),
                          parse_query("status=in.(Pending,Preparing)&quantity=gte.1"));
    EXPECT_EQ(
        where.text,
        " WHERE \"order_items\".\"status\" IN (?1, ?2) AND \"order_items\".\"quantity\" >= ?3");
    EXPECT_EQ(show(where.params), "Pending|Preparing|1");
}

TEST(SelectSql, RefusalsCarryStatusAndCode) {
    struct Case {
        const char* table;
        const char* query;
        auth::StaffRole role;
        bool anon;
        int status;
        const char* code;
    };
    using R = auth::StaffRole;
    // The anon flag picks the anonymous context, which is refused with 401, while a signed-in user
    // without a grant gets 403. The customers cases show that a column used only in a filter or an
    // order counts toward the column check as well.
    const Case cases[] = {
        {"nope", "", R::admin, false, 404, "PGRST205"},
        {"orders", "select=nope", R::admin, false, 400, "42703"},
        {"orders", "nope=eq.1", R::admin, false, 400, "42703"},
        {"orders", "order=nope.asc", R::admin, false, 400, "42703"},
        {"orders", "select=id,areas(name)", R::admin, false, 400, "PGRST200"},
        {"orders", "select=id,nope(name)", R::admin, false, 400, "PGRST200"},
        {"orders", "select=id&tables.name=eq.x", R::admin, false, 400, "PGRST108"},
        {"orders", "total_amount=gt.abc", R::admin, false, 400, "22P02"},
        {"order_items", "quantity=eq.1.5", R::admin, false, 400, "22P02"},
        {"tables", "is_active=eq.maybe", R::admin, false, 400, "22P02"},
        {"orders", "created_at=gte.yesterday", R::admin, false, 400, "22007"},
        {"orders", "select=id", R::none, true, 401, "42501"},
        {"orders", "select=id", R::none, false, 403, "42501"},
        {"audit_logs", "select=id", R::waiter, false, 403, "42501"},
        {"end_of_day_reports", "select=id,waiter:profiles(full_name)", R::none, false, 403,
         "42501"},
        {"orders", "select=id,tables(name,areas(name))", R::none, false, 403, "42501"},
        {"products", "select=id,stock_movements(id)", R::kitchen, false, 403, "42501"},
        {"customers", "select=*", R::waiter, false, 403, "42501"},
        {"customers", "select=id&phone=eq.555", R::waiter, false, 403, "42501"},
        {"customers", "select=id&order=email.asc", R::bar, false, 403, "42501"},
        {"orders", "select=id,customers(phone)", R::waiter, false, 403, "42501"},
    };
    for (const auto& c : cases) {
        auth::AuthContext who = c.anon ? auth::AuthContext::anonymous() : user(c.role);
        // Each case must throw; reaching the next line without an exception fails the test for
        // that case.
        try {
            select_sql(table_named(c.table), parse_query(c.query), who);
            ADD_FAILURE() << "no error for " << c.table << "?" << c.query;
        } catch (const http::ApiError& e) {
            // Both the status and the code must match, since one status covers several codes.
            EXPECT_EQ(e.status(), c.status) << c.table << "?" << c.query;
            EXPECT_EQ(e.code(), c.code) << c.table << "?" << c.query;
        }
    }
}

}  // namespace
}  // namespace lunavera::rest
