/*
 * Tests for the REST query parser: form decoding, splitting the query string, and parsing select
 * lists, single conditions, or/and trees, order terms and whole queries. Two show helpers turn a
 * parsed select or filter tree into one compact string, so each case checks a whole tree with a
 * single comparison. Every malformed case only expects a QueryError to be thrown.
 */
#include "rest/query_parser.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lunavera::rest {
namespace {

// A compact text form of a parsed select, to compare trees in one line.
std::string show(const std::vector<SelectItem>& items) {
    // A star item prints just "*" and skips alias and hint; other items print as
    // alias:name!hint!inner(children), so "w:profiles!waiter_id!inner(full_name)" comes back
    // unchanged.
    std::string out;
    for (const auto& it : items) {
        if (!out.empty()) out += ",";
        if (it.kind == SelectItem::Kind::star) {
            out += "*";
            continue;
        }
        if (!it.alias.empty()) out += it.alias + ":";
        out += it.name;
        if (!it.hint.empty()) out += "!" + it.hint;
        if (it.inner) out += "!inner";
        if (it.kind == SelectItem::Kind::embed) out += "(" + show(it.children) + ")";
    }
    return out;
}

// Negation prints as a "not " prefix and or/and nodes recurse into their children; a condition
// prints as "column op <value>".
std::string show(const Filter& f) {
    std::string out = f.negated ? "not " : "";
    if (f.kind != Filter::Kind::condition) {
        out += f.kind == Filter::Kind::any ? "or(" : "and(";
        for (std::size_t i = 0; i < f.children.size(); ++i) {
            out += (i ? "," : "") + show(f.children[i]);
        }
        return out + ")";
    }
    // Indexed by the integer value of f.op, so this order has to follow the order of Op's
    // enumerators or the labels come out wrong.
    static const char* names[] = {"eq",  "neq",  "gt",    "gte", "lt",
                                  "lte", "like", "ilike", "is",  "in"};
    out += f.column + " " + names[static_cast<int>(f.op)] + " ";
    if (f.op == Op::in) {
        out += "[";
        // Values are joined with "|" instead of "," because a value may itself hold a comma, as in
        // the case that expects [a,b|c|d)].
        for (std::size_t i = 0; i < f.values.size(); ++i) out += (i ? "|" : "") + f.values[i];
        return out + "]";
    }
    // The angle brackets make an empty value visible: "eq." shows as "<>".
    return out + "<" + f.value + ">";
}

TEST(FormDecode, PlusIsSpaceAndEscapesAreUtf8Bytes) {
    EXPECT_EQ(form_decode("eq.%C3%87ay+%28b%C3%BCy%C3%BCk%29%2C+2+%2B+1"), "eq.Çay (büyük), 2 + 1");
    // A "%" with no digits after it is kept as written.
    EXPECT_EQ(form_decode("100%"), "100%");
    // Non-hex digits and a cut-off escape are also kept as written.
    EXPECT_EQ(form_decode("%zz%4"), "%zz%4");
}

TEST(SplitQuery, KeepsOrderAndRepeatedKeys) {
    // Five segments give four pairs: the empty segment between "&&" is dropped, "%2A" is decoded
    // to "*", and "flag" with no "=" gets an empty value.
    auto pairs = split_query("name=eq.x&name=ilike.y&&select=%2A&flag");
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs[0], (std::pair<std::string, std::string>{"name", "eq.x"}));
    EXPECT_EQ(pairs[1], (std::pair<std::string, std::string>{"name", "ilike.y"}));
    EXPECT_EQ(pairs[2], (std::pair<std::string, std::string>{"select", "*"}));
    EXPECT_EQ(pairs[3], (std::pair<std::string, std::string>{"flag", ""}));
}

TEST(ParseSelect, Forms) {
    struct Case {
        const char* text;
        const char* shown;
    };
    // An empty select shows as "*", a quoted name shows without its quotes, and an empty embed
    // "roles()" is accepted.
    const Case cases[] = {
        {"", "*"},
        {"*", "*"},
        {"id, name", "id,name"},
        {"*,order_items(*,products(name))", "*,order_items(*,products(name))"},
        {"*, tables(name, areas(name)), waiter:profiles(full_name)",
         "*,tables(name,areas(name)),waiter:profiles(full_name)"},
        {"roles(name)", "roles(name)"},
        {"total:total_amount", "total:total_amount"},
        {"profiles!waiter_id(full_name)", "profiles!waiter_id(full_name)"},
        {"order_items!inner(id)", "order_items!inner(id)"},
        {"w:profiles!waiter_id!inner(full_name)", "w:profiles!waiter_id!inner(full_name)"},
        {"\"name\"", "name"},
        {"roles()", "roles()"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(show(parse_select(c.text)), c.shown) << c.text;
    }
}

TEST(ParseSelect, MalformedIsRefused) {
    // Refused are trailing or doubled commas, unbalanced parentheses, "::" casts, "->" paths, a
    // hint with no embed, two hints on one embed, stray punctuation, a misplaced quote and very
    // deep nesting.
    const char* cases[] = {
        "id,",        "id,,name",   "tables(name", "tables(name))",
        "a:",         "id::text",   "data->a",     "x!hint",
        "na me;drop", "\"a\"b\"",   "\"unclosed",  "t(a)(b)",
        "id;select",  "!inner(id)", "a!x!y(b)",    "((((((((((((((((((((a))))))))))))))))))))",
    };
    for (const char* text : cases) {
        EXPECT_THROW(parse_select(text), QueryError) << text;
    }
}

TEST(ParseCondition, Operators) {
    struct Case {
        const char* column;
        const char* value;
        const char* shown;
    };
    // The operator is the text before the first dot and everything after it is the value, so
    // "eq.a.b,c(d)" keeps a.b,c(d). Quotes stay in an eq value but are removed inside an in list,
    // "is" values are lowercased (TRUE becomes true), and a leading "not." sets negated.
    const Case cases[] = {
        {"id", "eq.5", "id eq <5>"},
        {"status", "neq.Open", "status neq <Open>"},
        {"created_at", "gte.2024-05-01T00:00:00.000Z", "created_at gte <2024-05-01T00:00:00.000Z>"},
        {"price", "lt.1.5", "price lt <1.5>"},
        {"name", "ilike.*ça*", "name ilike <*ça*>"},
        {"name", "like.A%", "name like <A%>"},
        {"name", "eq.a.b,c(d)", "name eq <a.b,c(d)>"},
        {"name", "eq.\"quoted\"", "name eq <\"quoted\">"},
        {"name", "eq.", "name eq <>"},
        {"is_active", "is.null", "is_active is <null>"},
        {"is_active", "is.TRUE", "is_active is <true>"},
        {"customer_id", "not.is.null", "not customer_id is <null>"},
        {"status", "in.(Pending,Preparing,Ready)", "status in [Pending|Preparing|Ready]"},
        {"name", "in.(\"a,b\",c,\"d)\")", "name in [a,b|c|d)]"},
        {"name", "in.()", "name in []"},
        {"status", "not.in.(Closed)", "not status in [Closed]"},
        {"name", "eq.x'; drop table orders; --", "name eq <x'; drop table orders; -->"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(show(parse_condition(c.column, c.value)), c.shown) << c.value;
    }
}

TEST(ParseCondition, MalformedIsRefused) {
    // Refused: no operator, unknown operators including fts, an "is" value other than the accepted
    // words, an unparenthesised or unclosed in list, a double "not", an empty value and an
    // unclosed quote.
    const char* cases[] = {"5",       "eqq.5",        "fts.word", "is.maybe", "in.1,2",
                           "in.(1,2", "not.not.eq.1", "",         "not.",     "in.(\"a)"};
    for (const char* value : cases) {
        EXPECT_THROW(parse_condition("id", value), QueryError) << value;
    }
}

TEST(ParseLogic, Trees) {
    struct Case {
        const char* text;
        bool any;
        bool negated;
        const char* shown;
    };
    // The second case nests an and inside an or; the third shows quotes protecting commas and
    // parentheses in values; in the fourth the outer negation comes from the negated argument
    // while the inner one comes from "not.or"; the last keeps a space inside a value.
    const Case cases[] = {
        {"(is_active.eq.true,is_active.is.null)", true, false,
         "or(is_active eq <true>,is_active is <null>)"},
        {"(and(price.gte.10,price.lt.20),name.ilike.*tea*)", true, false,
         "or(and(price gte <10>,price lt <20>),name ilike <*tea*>)"},
        {"(name.eq.\"a,b (c)\",status.not.in.(Open,\"x,y\"))", false, false,
         "and(name eq <a,b (c)>,not status in [Open|x,y])"},
        {"(not.or(a.eq.1,b.eq.2),c.is.null)", false, true,
         "not and(not or(a eq <1>,b eq <2>),c is <null>)"},
        {"(name.eq.two words)", true, false, "or(name eq <two words>)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(show(parse_logic(c.text, c.any, c.negated)), c.shown) << c.text;
    }
}

TEST(ParseLogic, MalformedIsRefused) {
    // Refused: empty text, an empty list, missing or unbalanced parentheses, an item with no
    // operator, an unknown operator, a trailing comma, a space in a column name, an unclosed quote
    // and very deep nesting.
    const char* cases[] = {
        "",
        "()",
        "(a.eq.1",
        "a.eq.1",
        "(a)",
        "(a.zz.1)",
        "(and(a.eq.1)",
        "(a.eq.1,)",
        "(x y.eq.1)",
        "(a.eq.\"1)",
        "(or(or(or(or(or(or(or(or(or(or(or(or(or(or(or(or(or(a.eq.1)))))))))))))))))"};
    for (const char* text : cases) {
        EXPECT_THROW(parse_logic(text, true, false), QueryError) << text;
    }
}

TEST(ParseOrder, Terms) {
    // A term with no direction is ascending, and nulls_first stays empty unless "nullsfirst" or
    // "nullslast" is given.
    auto terms = parse_order("created_at.desc.nullslast,name,sort_order.asc,x.nullsfirst");
    ASSERT_EQ(terms.size(), 4u);
    EXPECT_EQ(terms[0].column, "created_at");
    EXPECT_TRUE(terms[0].descending);
    EXPECT_EQ(terms[0].nulls_first, false);
    EXPECT_FALSE(terms[1].descending);
    EXPECT_FALSE(terms[1].nulls_first.has_value());
    EXPECT_FALSE(terms[2].descending);
    EXPECT_EQ(terms[3].nulls_first, true);
    // Refused: empty text, an unknown or doubled direction, a semicolon, an extra part after the
    // nulls option, and embed syntax.
    for (const char* bad :
         {"", "a.up", "a.desc.asc", "a;b", "a.desc.nullslast.x", "tables(name)"}) {
        EXPECT_THROW(parse_order(bad), QueryError) << bad;
    }
}

TEST(ParseQuery, RoutesEachParameterToItsScope) {
    // A "scope." prefix such as order_items sends filters, order and limit to that embed's scope,
    // unprefixed ones go to the top; "not.and" gives a negated and, and the quoted columns list is
    // decoded and unquoted.
    Query q = parse_query(
        "select=*,order_items(*)&status=eq.Open&order=created_at.desc&limit=10&offset=20"
        "&order_items.status=in.(Pending,Ready)&order_items.order=id.asc&order_items.limit=5"
        "&or=(a.eq.1,b.eq.2)&not.and=(c.eq.3,d.eq.4)&order_items.or=(e.eq.5)"
        "&on_conflict=id&columns=%22name%22,%22price%22");
    EXPECT_EQ(show(q.select), "*,order_items(*)");
    const Scope& top = q.top();
    // Top filters stay in the order their parameters appear: the plain condition, then or, then
    // not.and.
    ASSERT_EQ(top.filters.size(), 3u);
    EXPECT_EQ(show(top.filters[0]), "status eq <Open>");
    EXPECT_EQ(show(top.filters[1]), "or(a eq <1>,b eq <2>)");
    EXPECT_EQ(show(top.filters[2]), "not and(c eq <3>,d eq <4>)");
    EXPECT_EQ(top.order.size(), 1u);
    EXPECT_EQ(top.limit, 10);
    EXPECT_EQ(top.offset, 20);
    const Scope& items = q.scopes.at("order_items");
    ASSERT_EQ(items.filters.size(), 2u);
    EXPECT_EQ(show(items.filters[0]), "status in [Pending|Ready]");
    EXPECT_EQ(items.order[0].column, "id");
    EXPECT_EQ(items.limit, 5);
    EXPECT_EQ(q.on_conflict, std::vector<std::string>{"id"});
    EXPECT_EQ(*q.columns, (std::vector<std::string>{"name", "price"}));
}

TEST(ParseQuery, DefaultsAndRepeatedFilters) {
    // A repeated filter key gives two filters, not one replaced by the other.
    Query q = parse_query("name=eq.x&name=ilike.y");
    EXPECT_EQ(show(q.select), "*");
    // Without a select parameter the select defaults to "*" and select_given stays false.
    EXPECT_FALSE(q.select_given);
    EXPECT_EQ(q.top().filters.size(), 2u);
    EXPECT_TRUE(parse_query("").top().filters.empty());
}

TEST(ParseQuery, MalformedIsRefused) {
    // Refused: a negative or non-numeric limit, a scientific offset, a second select, an empty or
    // spaced key, an empty scope part, a semicolon in a scope, a bad order direction, a semicolon
    // in on_conflict after decoding, a trailing comma in columns, an or without parentheses, and a
    // value with no dot after the operator.
    const char* cases[] = {
        "limit=-1",
        "limit=ten",
        "offset=1e3",
        "select=a&select=b",
        "=eq.1",
        "na%20me=eq.1",
        "a..b=eq.1",
        "x;y.status=eq.1",
        "order=a.sideways",
        "on_conflict=a%3Bb",
        "columns=%22a%22,",
        "or=a.eq.1",
        "status=eq",
    };
    for (const char* raw : cases) {
        EXPECT_THROW(parse_query(raw), QueryError) << raw;
    }
}

}  // namespace
}  // namespace lunavera::rest
