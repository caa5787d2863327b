/*
 * Supplies the default start-up check: a null or map settings section is accepted, and anything
 * else answers a type-mismatch text expecting "a map".
 */
#include "plugin.hpp"

#include "arguments.hpp"

namespace lunavera::commands {

std::optional<std::string> Plugin::initialize(const boost::json::value& settings) {
    if (settings.is_null() || settings.is_object()) return std::nullopt;
    return type_mismatch(settings, "a map");
}

}  // namespace lunavera::commands
