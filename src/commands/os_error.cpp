#include "os_error.hpp"

#include <string.h>

namespace lunavera::commands {

std::string os_error_text(int error_number) {
    char buffer[256];
    // The GNU variant answers a pointer that may or may not be the buffer.
    const char* message = strerror_r(error_number, buffer, sizeof buffer);
    std::string text(message);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' ||
                             text.back() == '\t')) {
        text.pop_back();
    }
    return text + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace lunavera::commands
