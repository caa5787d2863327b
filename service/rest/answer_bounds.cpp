/*
 * Builds the errors answered when a REST statement is stopped by its bounds, and recognises
 * SQLite's parser-stack overflow by its error code and message text.
 */
#include "rest/answer_bounds.hpp"

#include <string>
#include <string_view>

namespace lunavera::rest {

http::ApiError statement_timeout() {
    return {500, "57014", "canceling statement due to statement timeout"};
}

http::ApiError answer_too_large(const AnswerBounds& bounds) {
    // The size is given in whole mebibytes, rounded down: the default 32 * 1024 * 1024 bytes reads
    // "32 MiB".
    return {500, "54000",
            "the answer would be larger than " + std::to_string(bounds.max_bytes / (1024 * 1024)) +
                " MiB",
            std::nullopt, "Ask for fewer rows, or embed fewer related rows."};
}

http::ApiError nested_too_deeply() {
    return {400, "PGRST100", "the request is nested too deeply",
            "its embedded resources and and()/or() groups nest deeper than the store can read",
            "Embed fewer levels of related rows, or nest fewer and()/or() groups."};
}

bool is_parser_overflow(const store::SqliteError& error) {
    return error.code() == SQLITE_ERROR &&
           std::string_view(error.what()).find("parser stack overflow") != std::string_view::npos;
}

}  // namespace lunavera::rest
