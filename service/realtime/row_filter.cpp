#include "realtime/row_filter.hpp"

#include <array>
#include <boost/json/value.hpp>
#include <charconv>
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

std::optional<double> to_number(std::string_view text) {
    double d = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return d;
}

// -1, 0, 1, or nullopt when the two cannot be compared.
std::optional<int> compare(const json::value& v, std::string_view operand) {
    if (v.is_string()) {
        int c = std::string_view(v.get_string()).compare(operand);
        return (c > 0) - (c < 0);
    }
    if (v.is_bool()) {
        if (operand != "true" && operand != "false") return std::nullopt;
        bool b = operand == "true";
        return int(v.get_bool()) - int(b);
    }
    if (v.is_number()) {
        auto n = to_number(operand);
        if (!n) return std::nullopt;
        double d = v.to_number<double>();
        return (d > *n) - (d < *n);
    }
    return std::nullopt;
}

}  // namespace

std::optional<RowFilter> RowFilter::parse(std::string_view text) {
    auto eq = text.find('=');
    if (eq == std::string_view::npos || eq == 0) return std::nullopt;
    auto dot = text.find('.', eq + 1);
    if (dot == std::string_view::npos) return std::nullopt;
    RowFilter f;
    f.column = text.substr(0, eq);
    std::string_view op = text.substr(eq + 1, dot - eq - 1);
    std::string_view operand = text.substr(dot + 1);
    bool found = false;
    for (const auto& [name, value] : kOps) {
        if (name == op) {
            f.op = value;
            found = true;
        }
    }
    if (!found) return std::nullopt;
    if (f.op != Op::in) {
        f.values.emplace_back(operand);
        return f;
    }
    if (operand.size() < 2 || operand.front() != '(' || operand.back() != ')') return std::nullopt;
    operand = operand.substr(1, operand.size() - 2);
    std::size_t start = 0;
    while (start <= operand.size()) {
        auto comma = operand.find(',', start);
        if (comma == std::string_view::npos) comma = operand.size();
        std::string_view item = operand.substr(start, comma - start);
        if (item.size() >= 2 && item.front() == '"' && item.back() == '"') {
            item = item.substr(1, item.size() - 2);
        }
        f.values.emplace_back(item);
        start = comma + 1;
    }
    return f;
}

bool RowFilter::matches(const json::object& row) const {
    auto it = row.find(column);
    if (it == row.end() || it->value().is_null()) return false;
    const json::value& v = it->value();
    if (op == Op::in) {
        for (const auto& operand : values) {
            if (compare(v, operand) == 0) return true;
        }
        return false;
    }
    auto c = compare(v, values.front());
    if (!c) return false;
    switch (op) {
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
