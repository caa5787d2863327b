#pragma once
// Phoenix channel frames as the realtime client speaks them (serializer vsn 2.0.0):
// a text frame holding [join_ref, ref, topic, event, payload].

#include <boost/json/object.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace lunavera::realtime {

struct Frame {
    std::optional<std::string> join_ref;  // null on the wire when absent
    std::optional<std::string> ref;
    std::string topic;
    std::string event;
    boost::json::object payload;
};

// nullopt for anything that is not a five-element array with a text topic and event and an
// object (or null) payload; refs may be strings, numbers or null.
std::optional<Frame> parse_frame(std::string_view text);

std::string serialize(const Frame& frame);

// A reply to `to`: [join_ref, ref, topic, "phx_reply", {"status", "response"}].
std::string reply(const Frame& to, std::string_view status, boost::json::object response = {});

}  // namespace lunavera::realtime
