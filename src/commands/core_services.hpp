#pragma once
// The shell's core services, addressed like plug-ins ("plugin:window|title"): path, event,
// window, webview, app, resources, image and menu. Each command takes a JSON object of named
// arguments and answers one JSON value; the shapes are written beside each service.

#include <memory>
#include <string>
#include <vector>

#include "event_hub.hpp"
#include "fs_scope.hpp"
#include "platform_services.hpp"
#include "plugin.hpp"
#include "resource_table.hpp"

namespace lunavera::commands {

struct AppIdentity {
    std::string name;
    std::string version;
    std::string identifier;
    std::string platform_version;  // the shell platform's own version
};

struct CoreParts {
    AppIdentity identity;
    DesktopLayer* desktop = nullptr;  // must outlive the services
    std::shared_ptr<ResourceTable> resources;
    std::shared_ptr<EventHub> events;
    std::shared_ptr<FsScope> fs_scope;  // what image reads from a path must be inside
};

std::unique_ptr<Plugin> make_path_service(const CoreParts& parts);
std::unique_ptr<Plugin> make_event_service(const CoreParts& parts);
std::unique_ptr<Plugin> make_window_service(const CoreParts& parts);
std::unique_ptr<Plugin> make_webview_service(const CoreParts& parts);
std::unique_ptr<Plugin> make_app_service(const CoreParts& parts);
std::unique_ptr<Plugin> make_resources_service(const CoreParts& parts);
std::unique_ptr<Plugin> make_image_service(const CoreParts& parts);
std::unique_ptr<Plugin> make_menu_service(const CoreParts& parts);

// All eight, in the order the shell starts them.
std::vector<std::unique_ptr<Plugin>> make_core_services(const CoreParts& parts);

}  // namespace lunavera::commands
