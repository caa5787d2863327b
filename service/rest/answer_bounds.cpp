#include "rest/answer_bounds.hpp"

#include <string>

namespace lunavera::rest {

http::ApiError statement_timeout() {
    return {500, "57014", "canceling statement due to statement timeout"};
}

http::ApiError answer_too_large(const AnswerBounds& bounds) {
    return {500, "54000",
            "the answer would be larger than " + std::to_string(bounds.max_bytes / (1024 * 1024)) +
                " MiB",
            std::nullopt, "Ask for fewer rows, or embed fewer related rows."};
}

}  // namespace lunavera::rest
