/*
 * Turns a raw REST query string into a Query. split_query cuts it at '&' and form-decodes each key
 * and value. parse_query then sends select, on_conflict and columns to their own parsers and every
 * other key to add_filter, which reads the key's dots as an embed path and files the filter, logic
 * tree, order, limit or offset under that path's Scope. Select lists are read by a
 * recursive-descent parser and logic trees by mutual recursion between logic_from and logic_term;
 * both stop past kMaxDepth. Every failure is thrown as a QueryError through fail.
 */
#include "rest/query_parser.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace lunavera::rest {

namespace {

// Deep enough for any real select or logic tree; bounds recursion on hostile input.
constexpr int kMaxDepth = 16;

// All parse errors are thrown from here as a QueryError carrying a message and details.
[[noreturn]] void fail(const std::string& message, const std::string& details) {
    throw QueryError(message, details);
}

// Returns -1 for a non-hex character, which lets form_decode leave a malformed escape as it is.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Drops whitespace outside double quotes, as the client does before sending.
std::string strip_spaces(std::string_view text) {
    std::string out;
    bool quoted = false;
    for (char c : text) {
        // Every double quote flips the state with no escape handling, so spaces between quotes are
        // kept.
        if (c == '"') quoted = !quoted;
        if (!quoted && std::isspace(static_cast<unsigned char>(c)) != 0) continue;
        out.push_back(c);
    }
    return out;
}

// Splits on `sep` outside double quotes and parentheses.
std::vector<std::string_view> split_top(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    int depth = 0;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            // A backslash inside quotes skips the next character, so an escaped quote does not end
            // the quoted text.
            if (c == '\\' && i + 1 < text.size()) {
                ++i;
            } else if (c == '"') {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            // A closing parenthesis with none open fails at once; one left open fails after the
            // scan.
            if (--depth < 0) fail("unbalanced parentheses", std::string(text));
        } else if (c == sep && depth == 0) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (quoted) fail("unterminated double quote", std::string(text));
    if (depth != 0) fail("unbalanced parentheses", std::string(text));
    // The final part is always pushed, so empty text gives one empty part. Splitting "a,(b,c),d"
    // on ',' gives "a", "(b,c)" and "d".
    parts.push_back(text.substr(start));
    return parts;
}

// A double-quoted text loses its quotes and backslash escapes; anything else stays as is.
std::string unquote(std::string_view text) {
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::string(text);
    std::string out;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        // A backslash right before the closing quote has nothing to escape and is kept. Any other
        // backslash keeps only the character after it, so a quoted a\"b becomes a"b.
        if (text[i] == '\\' && i + 2 < text.size()) ++i;
        out.push_back(text[i]);
    }
    return out;
}

void check_name(std::string_view name, std::string_view where) {
    // Names must be non-empty runs of letters, digits and underscores; quoting carries a name
    // through unquote but not past this check.
    if (name.empty() || !std::all_of(name.begin(), name.end(), is_name_char)) {
        fail("\"failed to parse " + std::string(where) + "\"",
             "unexpected name \"" + std::string(name) + "\"");
    }
}

std::string name_of(std::string_view text, std::string_view where) {
    std::string name = unquote(text);
    check_name(name, where);
    return name;
}

std::int64_t parse_count(std::string_view text, std::string_view what) {
    std::int64_t value = -1;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars rejects a leading '+' and out-of-range values, and "-1" parses but fails the sign
    // test, so only whole numbers from 0 up pass.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0) {
        fail("\"failed to parse " + std::string(what) + " parameter (" + std::string(text) + ")\"",
             "expecting a whole number of at least 0");
    }
    return value;
}

struct OpName {
    std::string_view text;
    Op op;
};
constexpr OpName kOps[] = {
    {"eq", Op::eq},   {"neq", Op::neq},   {"gt", Op::gt},       {"gte", Op::gte}, {"lt", Op::lt},
    {"lte", Op::lte}, {"like", Op::like}, {"ilike", Op::ilike}, {"is", Op::is},   {"in", Op::in}};

std::vector<std::string> parse_in_list(std::string_view text, std::string_view filter) {
    if (text.size() < 2 || text.front() != '(' || text.back() != ')') {
        fail("\"failed to parse filter (" + std::string(filter) + ")\"",
             "the list of \"in\" must be enclosed in parentheses");
    }
    std::vector<std::string> values;
    std::string_view inner = text.substr(1, text.size() - 2);
    // Here "()" yields an empty list, whereas the realtime RowFilter keeps one empty item.
    if (inner.empty()) return values;
    // Items are split outside quotes, so a quoted "a,b" stays one value.
    for (auto part : split_top(inner, ',')) values.push_back(unquote(part));
    return values;
}

// `[not.]op.value`; inside a logic tree a value may be double-quoted.
Filter condition_from(const std::string& column, std::string_view text, bool in_logic) {
    Filter f;
    f.column = column;
    std::string_view rest = text;
    // A leading "not." negates the condition itself, as in not.eq.1.
    if (rest.substr(0, 4) == "not.") {
        f.negated = true;
        rest.remove_prefix(4);
    }
    // The operator ends at the first dot, and everything after it, dots included, is the operand:
    // eq.2.5 has operand 2.5.
    auto dot = rest.find('.');
    if (dot == std::string_view::npos) {
        fail("\"failed to parse filter (" + std::string(text) + ")\"",
             "expecting an operator and a value, as in eq.1");
    }
    std::string_view op_text = rest.substr(0, dot);
    std::string_view operand = rest.substr(dot + 1);
    auto it = std::find_if(std::begin(kOps), std::end(kOps),
                           [&](const OpName& o) { return o.text == op_text; });
    if (it == std::end(kOps)) {
        fail("\"failed to parse filter (" + std::string(text) + ")\"",
             "unknown operator \"" + std::string(op_text) + "\"");
    }
    f.op = it->op;
    if (f.op == Op::in) {
        f.values = parse_in_list(operand, text);
    } else if (f.op == Op::is) {
        // The value is lowercased before the check, so "NULL" is accepted and stored as "null".
        std::string v = in_logic ? unquote(operand) : std::string(operand);
        std::transform(v.begin(), v.end(), v.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (v != "null" && v != "true" && v != "false" && v != "unknown") {
            fail("\"failed to parse filter (" + std::string(text) + ")\"",
                 "\"is\" takes null, true, false or unknown");
        }
        f.value = v;
    } else {
        // Quotes are removed only inside a logic tree; a top-level value keeps them as sent.
        f.value = in_logic ? unquote(operand) : std::string(operand);
    }
    return f;
}

// Declared ahead of logic_term, which recurses into it for nested groups.
Filter logic_from(std::string_view text, bool any, bool negated, int depth);

Filter logic_term(std::string_view term, int depth) {
    std::string_view t = term;
    bool negated = false;
    // "not." counts as negation here only when a group follows it. Otherwise, as in not.eq.1, it
    // is read below as a column named not.
    if (t.substr(0, 4) == "not." && (t.substr(4, 4) == "and(" || t.substr(4, 3) == "or(")) {
        negated = true;
        t.remove_prefix(4);
    }
    // The slices keep the opening parenthesis, so logic_from receives "(...)" and checks its
    // shape; each nested group raises the depth by one.
    if (t.substr(0, 4) == "and(") return logic_from(t.substr(3), false, negated, depth + 1);
    if (t.substr(0, 3) == "or(") return logic_from(t.substr(2), true, negated, depth + 1);
    auto dot = t.find('.');
    if (dot == std::string_view::npos) {
        fail("\"failed to parse logic tree (" + std::string(term) + ")\"",
             "expecting a condition such as col.eq.1, or and(...) / or(...)");
    }
    // The column is the text before the first dot, and the rest goes to condition_from with
    // quoting allowed, as in price.gt."5".
    std::string column(t.substr(0, dot));
    check_name(column, "logic tree");
    return condition_from(column, t.substr(dot + 1), true);
}

Filter logic_from(std::string_view text, bool any, bool negated, int depth) {
    // The top call passes 0 and each group inside adds 1, so a tree may hold groups nested 16 deep
    // inside its outer list; the seventeenth level fails.
    if (depth > kMaxDepth) fail("\"failed to parse logic tree\"", "nested too deeply");
    if (text.size() < 2 || text.front() != '(' || text.back() != ')') {
        fail("\"failed to parse logic tree (" + std::string(text) + ")\"",
             "expecting a list in parentheses");
    }
    Filter f;
    f.kind = any ? Filter::Kind::any : Filter::Kind::all;
    f.negated = negated;
    std::string_view inner = text.substr(1, text.size() - 2);
    // An empty list "()" is refused, while a list with one term is kept as a group of one.
    if (inner.empty()) {
        fail("\"failed to parse logic tree (" + std::string(text) + ")\"", "empty list");
    }
    for (auto term : split_top(inner, ',')) f.children.push_back(logic_term(term, depth));
    return f;
}

class SelectParser {
  public:
    explicit SelectParser(std::string_view text) : text_(text) {}

    std::vector<SelectItem> parse() {
        auto items = list(0);
        // Anything left after the top list, such as the ")" in "a)", is an error.
        if (pos_ != text_.size()) error("unexpected \"" + std::string(1, text_[pos_]) + "\"");
        return items;
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;

    [[noreturn]] void error(const std::string& details) const {
        fail("\"failed to parse select parameter (" + std::string(text_) + ")\"",
             details + " at position " + std::to_string(pos_));
    }

    bool at(char c) const { return pos_ < text_.size() && text_[pos_] == c; }

    std::vector<SelectItem> list(int depth) {
        // The top list is depth 0 and each embed adds 1, so at most 16 levels of embedding lie
        // below the top.
        if (depth > kMaxDepth) error("nested too deeply");
        std::vector<SelectItem> items;
        items.push_back(item(depth));
        while (at(',')) {
            ++pos_;
            items.push_back(item(depth));
        }
        return items;
    }

    std::string identifier() {
        if (at('"')) {
            auto end = text_.find('"', pos_ + 1);
            // A quoted name ends at the next double quote, with no escapes, and must still consist
            // of name characters.
            if (end == std::string_view::npos) error("unterminated double quote");
            std::string name(text_.substr(pos_ + 1, end - pos_ - 1));
            pos_ = end + 1;
            if (name.empty() || !std::all_of(name.begin(), name.end(), is_name_char)) {
                error("unexpected name \"" + name + "\"");
            }
            return name;
        }
        std::size_t start = pos_;
        while (pos_ < text_.size() && is_name_char(text_[pos_])) ++pos_;
        if (start == pos_) {
            error(pos_ < text_.size() ? "unexpected \"" + std::string(1, text_[pos_]) + "\""
                                      : "unexpected end of input");
        }
        return std::string(text_.substr(start, pos_ - start));
    }

    SelectItem item(int depth) {
        SelectItem it;
        if (at('*')) {
            ++pos_;
            it.kind = SelectItem::Kind::star;
            return it;
        }
        it.name = identifier();
        // A single ':' makes the first identifier the alias, as in "total:total_amount"; a double
        // ':' would be a cast and is refused.
        if (at(':')) {
            if (pos_ + 1 < text_.size() && text_[pos_ + 1] == ':') error("casts are not supported");
            ++pos_;
            it.alias = std::move(it.name);
            it.name = identifier();
        }
        bool hinted = false;
        // inner sets the flag and left is accepted and ignored. Any other hint names the
        // relationship, and a second such hint is an error.
        while (at('!')) {
            ++pos_;
            std::string hint = identifier();
            if (hint == "inner") {
                it.inner = true;
            } else if (hint != "left") {
                if (!it.hint.empty()) error("more than one hint");
                it.hint = std::move(hint);
            }
            hinted = true;
        }
        if (at('(')) {
            ++pos_;
            it.kind = SelectItem::Kind::embed;
            // "()" is an embed with no children; otherwise its list is parsed one level deeper and
            // must close with ')'.
            if (!at(')')) it.children = list(depth + 1);
            if (!at(')')) error("expecting \")\"");
            ++pos_;
        } else if (hinted) {
            error("a hint needs an embedded resource");
        } else if (at(':') || at('-')) {
            error("casts and JSON paths are not supported");
        }
        return it;
    }
};

void add_filter(Query& q, std::string_view key, std::string_view value) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Splits the key on every dot, with no quoting. The loop also runs at the end of the key, so
    // parts is never empty and parts.back() is safe.
    for (std::size_t i = 0; i <= key.size(); ++i) {
        if (i == key.size() || key[i] == '.') {
            parts.push_back(key.substr(start, i - start));
            start = i + 1;
        }
    }
    std::string_view last = parts.back();
    parts.pop_back();
    auto path_of = [&](std::size_t count) {
        std::string path;
        for (std::size_t i = 0; i < count; ++i) {
            // Each path segment must be a name, so the empty segment in "a..b" fails here.
            check_name(parts[i], "embedded resource path");
            if (!path.empty()) path.push_back('.');
            path.append(parts[i]);
        }
        return path;
    };
    if (last == "or" || last == "and") {
        // A "not" just before or/and negates the group and is left out of the path, so
        // "order_items.not.or" files a negated any-group under "order_items".
        bool negated = !parts.empty() && parts.back() == "not";
        std::string path = path_of(parts.size() - (negated ? 1 : 0));
        q.scopes[path].filters.push_back(logic_from(value, last == "or", negated, 0));
        return;
    }
    if (last == "order" || last == "limit" || last == "offset") {
        std::string path = path_of(parts.size());
        Scope& scope = q.scopes[path];
        if (last == "order") {
            auto terms = parse_order(value);
            // Repeated order parameters append their terms, while a repeated limit or offset
            // replaces the earlier value.
            scope.order.insert(scope.order.end(), terms.begin(), terms.end());
        } else if (last == "limit") {
            scope.limit = parse_count(value, "limit");
        } else {
            scope.offset = parse_count(value, "offset");
        }
        return;
    }
    std::string column(last);
    check_name(column, "filter");
    // Any other last segment is a column, so "order_items.quantity=gt.2" filters the embed at path
    // "order_items".
    q.scopes[path_of(parts.size())].filters.push_back(parse_condition(column, value));
}

}  // namespace

const Scope& Query::top() const {
    // A static empty scope keeps the returned reference valid when no top-level parameter was
    // given.
    static const Scope empty;
    auto it = scopes.find("");
    return it == scopes.end() ? empty : it->second;
}

std::string form_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A '+' decodes to a space. A '%' decodes only when two hex digits follow it, so "%4" and
        // "%zz" pass through unchanged.
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
                   hex_value(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> split_query(std::string_view raw) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t start = 0;
    while (start <= raw.size()) {
        auto end = raw.find('&', start);
        if (end == std::string_view::npos) end = raw.size();
        std::string_view piece = raw.substr(start, end - start);
        // Empty pieces from "&&" or a trailing '&' are skipped, and a piece without '=' becomes a
        // key with an empty value.
        if (!piece.empty()) {
            auto eq = piece.find('=');
            if (eq == std::string_view::npos) {
                pairs.emplace_back(form_decode(piece), std::string());
            } else {
                // Key and value are split before decoding, so an encoded "%26" or "%3D" ends up as
                // a literal '&' or '=' rather than a separator.
                pairs.emplace_back(form_decode(piece.substr(0, eq)),
                                   form_decode(piece.substr(eq + 1)));
            }
        }
        start = end + 1;
    }
    return pairs;
}

std::vector<SelectItem> parse_select(std::string_view text) {
    std::string stripped = strip_spaces(text);
    // A select that is empty or only spaces means every column.
    if (stripped.empty()) {
        SelectItem star;
        star.kind = SelectItem::Kind::star;
        return {star};
    }
    return SelectParser(stripped).parse();
}

Filter parse_condition(const std::string& column, std::string_view value) {
    return condition_from(column, value, false);
}

Filter parse_logic(std::string_view text, bool any, bool negated) {
    return logic_from(text, any, negated, 0);
}

std::vector<OrderTerm> parse_order(std::string_view text) {
    std::vector<OrderTerm> terms;
    std::string stripped = strip_spaces(text);
    for (auto part : split_top(stripped, ',')) {
        auto pieces = split_top(part, '.');
        OrderTerm term;
        term.column = name_of(pieces[0], "order parameter");
        bool direction = false, nulls = false;
        // After the column, at most one direction and one nulls choice may follow, in either
        // order. "price.nullslast.desc" is accepted, while "price.asc.desc" fails.
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            std::string_view p = pieces[i];
            if (!direction && (p == "asc" || p == "desc")) {
                term.descending = p == "desc";
                direction = true;
            } else if (!nulls && (p == "nullsfirst" || p == "nullslast")) {
                term.nulls_first = p == "nullsfirst";
                nulls = true;
            } else {
                fail("\"failed to parse order (" + std::string(part) + ")\"",
                     "expecting asc, desc, nullsfirst or nullslast");
            }
        }
        terms.push_back(std::move(term));
    }
    return terms;
}

std::vector<std::string> parse_name_list(std::string_view text) {
    std::vector<std::string> names;
    std::string stripped = strip_spaces(text);
    for (auto part : split_top(stripped, ',')) names.push_back(name_of(part, "column list"));
    return names;
}

Query parse_query(std::string_view raw) {
    Query q;
    for (const auto& [key, value] : split_query(raw)) {
        if (key == "select") {
            // A second select is refused, whereas a repeated on_conflict or columns keeps the last
            // value.
            if (q.select_given) fail("\"failed to parse select parameter\"", "given twice");
            q.select = parse_select(value);
            q.select_given = true;
        } else if (key == "on_conflict") {
            q.on_conflict = parse_name_list(value);
        } else if (key == "columns") {
            q.columns = parse_name_list(value);
        } else if (key.empty()) {
            // A piece such as "=x" decodes to an empty key, which is refused.
            fail("\"failed to parse query\"", "a parameter has no name");
        } else {
            add_filter(q, key, value);
        }
    }
    // Giving no select parameter means every column, as an empty one does.
    if (!q.select_given) q.select = parse_select("*");
    return q;
}

}  // namespace lunavera::rest
