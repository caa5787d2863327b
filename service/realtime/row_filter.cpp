/*
 * Parses and evaluates the realtime row filter. parse splits the text at the first '=' and the
 * next '.', and picks the operator from kOps. It then stores either one operand with its numeric
 * reading or, for in, a set of texts and a set of numbers. matches looks the column up in the row
 * and hands the value to in_list for in, or to compare for the ordering operators.
 */
#include "realtime/row_filter.hpp"

#include <array>
#include <boost/json/value.hpp>
#include <charconv>
#include <cmath>
#include <utility>

namespace lunavera::realtime {

namespace json = boost::json;

namespace {

constexpr std::array<std::pair<std::string_view, RowFilter::Op>, 7> kOps{{
    {"eq", RowFilter::Op::eq},
    {"neq", RowFilter::Op::neq},
    {"lt", RowFilter::Op::lt},
    {"lte", RowFilter::Op::lte},
    {"gt", RowFilter::Op::gt},
    {"gte", RowFilter::Op::gte},
    {"in", RowFilter::Op::in},
}};

// NaN equals nothing, so it is no number to compare with.
std::optional<double> to_number(std::string_view text) {
    double d = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    // from_chars reads "nan" as NaN, so this check makes "quantity=eq.nan" match nothing; trailing
    // characters, as in "3x", also fail.
    if (ec != std::errc() || end != text.data() + text.size() || std::isnan(d)) {
        return std::nullopt;
    }
    return d;
}

std::optional<bool> to_bool(std::string_view text) {
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

}  // namespace

std::optional<RowFilter> RowFilter::parse(std::string_view text) {
    auto eq = text.find('=');
    if (eq == std::string_view::npos || eq == 0) return std::nullopt;
    auto dot = text.find('.', eq + 1);
    if (dot == std::string_view::npos) return std::nullopt;
    RowFilter f;
    f.column_ = text.substr(0, eq);
    // The operand starts after the first dot, so "price=eq.2.5" gives op "eq" and operand "2.5".
    std::string_view op = text.substr(eq + 1, dot - eq - 1);
    std::string_view operand = text.substr(dot + 1);
    bool found = false;
    for (const auto& [name, value] : kOps) {
        if (name == op) {
            f.op_ = value;
            found = true;
        }
    }
    if (!found) return std::nullopt;
    // A non-numeric operand leaves number_ empty, so numeric columns never match it.
    if (f.op_ != Op::in) {
        f.operand_ = operand;
        f.number_ = to_number(operand);
        return f;
    }
    if (operand.size() < 2 || operand.front() != '(' || operand.back() != ')') return std::nullopt;
    operand = operand.substr(1, operand.size() - 2);
    std::size_t start = 0;
    // The list is split on every comma with no trimming, so "Ready " keeps its space. An empty
    // list "()" still yields one empty item and a count of 1.
    while (start <= operand.size()) {
        auto comma = operand.find(',', start);
        if (comma == std::string_view::npos) comma = operand.size();
        std::string_view item = operand.substr(start, comma - start);
        // Only surrounding double quotes are dropped; an item that reads as a number goes into
        // both sets.
        if (item.size() >= 2 && item.front() == '"' && item.back() == '"') {
            item = item.substr(1, item.size() - 2);
        }
        f.texts_.emplace(item);
        if (auto n = to_number(item)) f.numbers_.insert(*n);
        ++f.in_count_;
        start = comma + 1;
    }
    return f;
}

bool RowFilter::in_list(const json::value& v) const {
    if (v.is_string()) return texts_.contains(std::string_view(v.get_string()));
    if (v.is_bool()) return texts_.contains(std::string_view(v.get_bool() ? "true" : "false"));
    // Numbers compare by value, so 3 matches "3.0" and 0 matches "-0". A boolean matches only the
    // texts true and false, never a number.
    if (v.is_number()) return numbers_.contains(v.to_number<double>());
    return false;
}

// -1, 0, 1, or nullopt when the two cannot be compared.
std::optional<int> RowFilter::compare(const json::value& v) const {
    if (v.is_string()) {
        // Strings compare byte by byte with the raw operand, and the result's sign is folded to
        // -1, 0 or 1.
        int c = std::string_view(v.get_string()).compare(operand_);
        return (c > 0) - (c < 0);
    }
    if (v.is_bool()) {
        auto b = to_bool(operand_);
        if (!b) return std::nullopt;
        return int(v.get_bool()) - int(*b);
    }
    if (v.is_number()) {
        if (!number_) return std::nullopt;
        double d = v.to_number<double>();
        return (d > *number_) - (d < *number_);
    }
    return std::nullopt;
}

bool RowFilter::matches(const json::object& row) const {
    auto it = row.find(column_);
    if (it == row.end() || it->value().is_null()) return false;
    const json::value& v = it->value();
    if (op_ == Op::in) return in_list(v);
    auto c = compare(v);
    if (!c) return false;
    switch (op_) {
        case Op::eq:
            return *c == 0;
        case Op::neq:
            return *c != 0;
        case Op::lt:
            return *c < 0;
        case Op::lte:
            return *c <= 0;
        case Op::gt:
            return *c > 0;
        case Op::gte:
            return *c >= 0;
        case Op::in:
            break;
    }
    return false;
}

}  // namespace lunavera::realtime
