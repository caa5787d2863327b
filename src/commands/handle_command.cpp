#include "handle_command.hpp"

namespace lunavera::commands {

bool handle_command(CommandRequest&) { return false; }

bool handle_command_once(CommandRequest request) { return handle_command(request); }

}  // namespace lunavera::commands
