#pragma once
// The optional row filter of a postgres_changes subscription: "column=op.value" with op one
// of eq, neq, lt, lte, gt, gte, in (in takes "(a,b,c)").

#include <boost/json/object.hpp>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace lunavera::realtime {

class RowFilter {
  public:
    enum class Op { eq, neq, lt, lte, gt, gte, in };

    // nullopt when the text is not a filter of that form.
    static std::optional<RowFilter> parse(std::string_view text);

    // SQL-like: a missing or null column never matches. The cost does not grow with the
    // length of an in() list: its values are looked up, not walked.
    bool matches(const boost::json::object& row) const;

    // The values an in() list holds (one for the other operators).
    std::size_t value_count() const { return op_ == Op::in ? in_count_ : 1; }

  private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    using Texts = std::unordered_set<std::string, TextHash, std::equal_to<>>;

    bool in_list(const boost::json::value& v) const;
    std::optional<int> compare(const boost::json::value& v) const;

    std::string column_;
    Op op_ = Op::eq;
    std::string operand_;                 // eq ... gte
    std::optional<double> number_;        // the operand read as a number, when it is one
    Texts texts_;                         // in(): the values, compared with text and booleans
    std::unordered_set<double> numbers_;  // in(): those that read as numbers
    std::size_t in_count_ = 0;
};

}  // namespace lunavera::realtime
