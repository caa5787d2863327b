#pragma once

#include <string>

namespace lunavera::commands {

// The system's message for an errno value followed by " (os error N)".
std::string os_error_text(int error_number);

}  // namespace lunavera::commands
