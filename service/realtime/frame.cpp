/*
 * Converts between Phoenix channel text frames and the Frame struct using Boost.JSON. A frame is a
 * JSON array of join_ref, ref, topic, event and payload. parse_frame checks the shape and the
 * types and turns anything else into nullopt. serialize writes the five slots back, with refs as
 * strings or null. reply builds a phx_reply frame that echoes the request's refs and topic.
 */
#include "realtime/frame.hpp"

#include <boost/json/array.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

namespace lunavera::realtime {

namespace json = boost::json;

namespace {

// The client sends refs as decimal strings; numbers are accepted for other clients.
bool read_ref(const json::value& v, std::optional<std::string>& out) {
    // A null ref leaves out unset, so serialize writes it back as null.
    if (v.is_null()) return true;
    if (v.is_string()) {
        out = std::string(v.get_string());
        return true;
    }
    // Numeric refs become decimal strings, so 7 becomes "7", and serialize always sends them back
    // quoted.
    if (v.is_int64()) {
        out = std::to_string(v.get_int64());
        return true;
    }
    if (v.is_uint64()) {
        out = std::to_string(v.get_uint64());
        return true;
    }
    // Any other kind, such as an object, a boolean or a double, makes parse_frame refuse the whole
    // frame.
    return false;
}

json::value ref_value(const std::optional<std::string>& ref) {
    if (!ref) return nullptr;
    return json::string(*ref);
}

}  // namespace

std::optional<Frame> parse_frame(std::string_view text) {
    json::error_code ec;
    json::value v = json::parse(text, ec);
    if (ec || !v.is_array()) return std::nullopt;
    const json::array& a = v.get_array();
    if (a.size() != 5 || !a[2].is_string() || !a[3].is_string()) return std::nullopt;
    Frame f;
    if (!read_ref(a[0], f.join_ref) || !read_ref(a[1], f.ref)) return std::nullopt;
    f.topic = a[2].get_string();
    f.event = a[3].get_string();
    // A null payload is accepted and leaves payload as an empty object.
    if (a[4].is_object()) {
        f.payload = a[4].get_object();
    } else if (!a[4].is_null()) {
        return std::nullopt;
    }
    return f;
}

std::string serialize(const Frame& frame) {
    json::array a;
    a.reserve(5);
    a.emplace_back(ref_value(frame.join_ref));
    a.emplace_back(ref_value(frame.ref));
    a.emplace_back(json::string(frame.topic));
    a.emplace_back(json::string(frame.event));
    a.emplace_back(frame.payload);
    return json::serialize(a);
}

std::string reply(const Frame& to, std::string_view status, json::object response) {
    Frame r;
    r.join_ref = to.join_ref;
    r.ref = to.ref;
    r.topic = to.topic;
    r.event = "phx_reply";
    r.payload["status"] = status;
    r.payload["response"] = std::move(response);
    return serialize(r);
}

}  // namespace lunavera::realtime
