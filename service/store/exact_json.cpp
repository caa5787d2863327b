/*
 * Parses JSON into a boost::json::value through boost::json::basic_parser with a handler that
 * pushes each parse event onto a value_stack, as the library's own parse does, but re-reads every
 * number with a fraction or exponent from its text with std::from_chars. The parser may split a
 * number's text over on_number_part calls before the final on_int64, on_uint64 or on_double, so
 * the handler gathers the pieces in `number` and clears it after each number. parse_json_exactly
 * requires the whole input to be one value, and all_finite walks a result to find the infinities
 * that out-of-range literals become.
 */
#include "store/exact_json.hpp"

#include <boost/json/array.hpp>
#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/object.hpp>
#include <boost/json/string.hpp>
#include <boost/json/value_stack.hpp>
#include <charconv>
#include <cmath>
#include <string>

namespace lunavera::store {

namespace {

namespace json = boost::json;
using boost::system::error_code;

// Builds the value as boost::json::parse does, but reads doubles from their own text.
struct ExactHandler {
    // basic_parser reads these limits from its handler; taking the containers' own maximum sizes
    // leaves boost::json's container limits as the only bound on the input.
    static constexpr std::size_t max_object_size = json::object::max_size();
    static constexpr std::size_t max_array_size = json::array::max_size();
    static constexpr std::size_t max_key_size = json::string::max_size();
    static constexpr std::size_t max_string_size = json::string::max_size();

    json::value_stack stack;
    std::string number;  // the text of a number split over several pieces of input

    bool on_document_begin(error_code&) { return true; }
    bool on_document_end(error_code&) { return true; }
    bool on_object_begin(error_code&) { return true; }
    bool on_object_end(std::size_t n, error_code&) {
        stack.push_object(n);
        return true;
    }
    bool on_array_begin(error_code&) { return true; }
    bool on_array_end(std::size_t n, error_code&) {
        stack.push_array(n);
        return true;
    }
    bool on_key_part(json::string_view s, std::size_t, error_code&) {
        stack.push_chars(s);
        return true;
    }
    bool on_key(json::string_view s, std::size_t, error_code&) {
        stack.push_key(s);
        return true;
    }
    bool on_string_part(json::string_view s, std::size_t, error_code&) {
        stack.push_chars(s);
        return true;
    }
    bool on_string(json::string_view s, std::size_t, error_code&) {
        stack.push_string(s);
        return true;
    }
    bool on_number_part(json::string_view s, error_code&) {
        number.append(s.data(), s.size());
        return true;
    }
    // Integers already arrive with their exact value, so any gathered text is dropped rather than
    // read again.
    bool on_int64(std::int64_t i, json::string_view, error_code&) {
        number.clear();
        stack.push_int64(i);
        return true;
    }
    bool on_uint64(std::uint64_t u, json::string_view, error_code&) {
        number.clear();
        stack.push_uint64(u);
        return true;
    }
    // When the number came in one piece, `number` is empty and `s` holds all of its text; when it
    // was split, `number` holds the earlier pieces and `s` the last, so the append yields the
    // whole literal either way.
    bool on_double(double approximate, json::string_view s, error_code&) {
        number.append(s.data(), s.size());
        // from_chars leaves its output untouched when it fails, so this seed is what gets pushed
        // then: for 1e400 the result is out of range and the parser's infinity is kept, which
        // all_finite later reports.
        double exact = approximate;
        // Out of range (underflow to zero) keeps the parser's value.
        std::from_chars(number.data(), number.data() + number.size(), exact);
        number.clear();
        stack.push_double(exact);
        return true;
    }
    bool on_bool(bool b, error_code&) {
        stack.push_bool(b);
        return true;
    }
    bool on_null(error_code&) {
        stack.push_null();
        return true;
    }
    bool on_comment_part(json::string_view, error_code&) { return true; }
    bool on_comment(json::string_view, error_code&) { return true; }
};

}  // namespace

// The whole text goes to one write_some call with more=false, so the parser treats it as complete;
// default parse_options refuse comments and trailing commas.
json::value parse_json_exactly(std::string_view text, error_code& ec) {
    json::basic_parser<ExactHandler> parser(json::parse_options{});
    // The value_stack must be reset before the first push; a default storage_ptr makes the result
    // use the default memory resource.
    parser.handler().stack.reset(json::storage_ptr());
    const std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
    // On a syntax error the result is null and ec carries the parser's error code.
    if (ec) return nullptr;
    // write_some stops after one complete value, so text left after it, such as "[1] x", is
    // refused as extra data.
    if (used < text.size()) {
        ec = json::error::extra_data;
        return nullptr;
    }
    return parser.handler().stack.release();
}

// Recurses through array elements and object values; only doubles can be non-finite, because
// integers are held as int64 or uint64, so every other kind passes.
bool all_finite(const json::value& value) {
    switch (value.kind()) {
        case json::kind::double_:
            return std::isfinite(value.get_double());
        case json::kind::array:
            for (const auto& v : value.get_array()) {
                if (!all_finite(v)) return false;
            }
            return true;
        case json::kind::object:
            for (const auto& kv : value.get_object()) {
                if (!all_finite(kv.value())) return false;
            }
            return true;
        default:
            return true;
    }
}

}  // namespace lunavera::store
