#include "app_builder.hpp"

#include "commands/invoke_key.hpp"

namespace lunavera {

ApplicationBuilder::ApplicationBuilder()
    : invoke_key_(commands::make_invoke_key()),
      // Until a handler is set, no command of the program's own exists.
      handler_([](commands::CommandRequest&) { return false; }) {}

}  // namespace lunavera
