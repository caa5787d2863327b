/*
 * Builds each of the eight core services from the same shared parts and returns them in the order
 * the shell starts them, path first and menu last.
 */
#include "core_services.hpp"

namespace lunavera::commands {

std::vector<std::unique_ptr<Plugin>> make_core_services(const CoreParts& parts) {
    std::vector<std::unique_ptr<Plugin>> services;
    services.push_back(make_path_service(parts));
    services.push_back(make_event_service(parts));
    services.push_back(make_window_service(parts));
    services.push_back(make_webview_service(parts));
    services.push_back(make_app_service(parts));
    services.push_back(make_image_service(parts));
    services.push_back(make_resources_service(parts));
    services.push_back(make_menu_service(parts));
    return services;
}

}  // namespace lunavera::commands
