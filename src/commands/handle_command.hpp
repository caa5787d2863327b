#pragma once
// The program's own commands, `save_csv` and `greet`.

#include "command_request.hpp"

namespace lunavera::commands {

// Answers the request when it names one of the program's commands and returns true (also after
// an argument error); returns false, without answering, for any other name.
bool handle_command(CommandRequest& request);

// The same, taking the request over.
bool handle_command_once(CommandRequest request);

}  // namespace lunavera::commands
