/*
 * Builds the running shell. Application::build starts the platform shell with the app scheme,
 * start scripts and asset serving, creates the core services, initializes the plug-ins, and then
 * routes page calls through a Dispatcher. Each page call becomes a CommandRequest whose responder
 * forwards the reply to the platform's answer callback. The Application owns the builder, context,
 * event hub, core services and dispatcher, and the handlers given to the shell point into it, so
 * it must outlive their use. open_start_windows opens the configured windows marked to exist at
 * start.
 */
#include "application.hpp"

#include <boost/json/value.hpp>
#include <iostream>

#include "asset_serving.hpp"
#include "commands/arguments.hpp"
#include "commands/core_services.hpp"
#include "commands/grant_lookup.hpp"
#include "platform/start_scripts.hpp"

namespace lunavera {

namespace {

commands::CommandRequest to_request(platform::PageCall call) {
    commands::CommandRequest request;
    request.command = std::move(call.command);
    // A JSON-text payload becomes JsonPayload; any other alternative is read as the byte vector.
    if (auto* json = std::get_if<platform::JsonText>(&call.payload)) {
        request.payload = commands::JsonPayload{std::move(json->text)};
    } else {
        request.payload =
            commands::BytesPayload{std::move(std::get<std::vector<std::uint8_t>>(call.payload))};
    }
    for (auto& [name, value] : call.headers) {
        request.headers.push_back(commands::Header{std::move(name), std::move(value)});
    }
    request.invoke_key = std::move(call.invoke_key);
    request.window_label = std::move(call.window_label);
    request.origin = std::move(call.origin);
    // The answer callback moves into the responder, so replying goes through the responder alone.
    request.responder =
        commands::CommandResponder([answer = std::move(call.answer)](commands::CommandReply reply) {
            answer(reply.ok, std::move(reply.json));
        });
    return request;
}

AssetLookup table_lookup(const AssetTable& assets) {
    // Captures the table by reference, so the lookup works only while that AssetTable lives. That
    // is why build passes the one held inside the Application.
    return [&assets](std::string_view key) -> std::optional<std::string> {
        auto bytes = assets.get(key);
        if (!bytes) return std::nullopt;
        return std::string(bytes->begin(), bytes->end());
    };
}

// Answers 404 when no asset matches and 500 when serving throws, so no exception reaches the
// platform's scheme handler.
platform::SchemeResponse serve(const AssetLookup& lookup, std::string_view path) {
    try {
        // No diagnostic sink is installed: the fall-back records go nowhere.
        if (auto served = serve_asset(path, lookup)) {
            return {200, std::string(served->content_type), std::move(served->bytes)};
        }
        return {404, "text/plain", {}};
    } catch (const std::exception&) {
        return {500, "text/plain", {}};
    }
}

// Each plug-in in list order, with the section of the plug-in settings stored under its name.
std::optional<platform::Error> initialize_plugins(const PluginList& plugins,
                                                  const ShellConfig& config) {
    // Stops at the first plug-in that fails, leaving the later ones uninitialized. A stored
    // section that fails to parse is reported without calling initialize. A plug-in with no stored
    // section receives a default-constructed, null JSON value.
    for (const auto& plugin : plugins.entries()) {
        boost::json::value section;
        std::optional<std::string> cause;
        if (const auto it = config.plugins.find(plugin->name()); it != config.plugins.end()) {
            auto parsed = commands::parse_payload(it->second);
            if (auto* reason = std::get_if<std::string>(&parsed))
                cause = *reason;
            else
                section = std::move(std::get<boost::json::value>(parsed));
        }
        if (!cause) cause = plugin->initialize(section);
        if (cause) {
            return platform::Error{"failed to initialize plugin `" + std::string(plugin->name()) +
                                   "`: " + *cause};
        }
    }
    return std::nullopt;
}

}  // namespace

std::string web_view_data_directory(const ShellContext& context) {
    // Gives each identifier its own data folder under the user's data directory.
    return platform::user_data_directory() + "/" + context.config.identifier;
}

Application::Application(ApplicationBuilder builder, ShellContext context, platform::Shell& shell)
    : builder_(std::move(builder)), context_(std::move(context)), shell_(shell) {}

platform::Result<std::unique_ptr<Application>> Application::build(ApplicationBuilder builder,
                                                                  ShellContext context,
                                                                  platform::Shell& shell,
                                                                  AssetLookup files) {
    // Allocated first so that the pointers and references taken below refer to members that keep
    // their addresses when the unique_ptr is returned. The moved-from parameters hold nothing
    // useful after this.
    auto app = std::make_unique<Application>(std::move(builder), std::move(context), shell);

    platform::ShellOptions options;
    options.scheme = kAppScheme;
    options.allowed_origin = kAppOrigin;
    options.data_directory = web_view_data_directory(app->context_);
    options.start_scripts = {platform::bridge_start_script(app->builder_.invoke_key()),
                             platform::link_opener_start_script()};
    // A lookup passed in by the caller wins; otherwise assets come from the context's table.
    if (!files) files = table_lookup(app->context_.assets);
    options.scheme_handler = [files = std::move(files)](std::string_view path) {
        return serve(files, path);
    };
    // The shell starts before any service exists, so a start error returns without creating them.
    if (auto error = shell.start(std::move(options))) return *error;

    // The core services, then the plug-ins.
    const auto& config = app->context_.config;
    app->events_ = std::make_shared<commands::EventHub>(shell.desktop());
    commands::CoreParts core{
        {config.product_name, config.version, config.identifier, shell.platform_version()},
        &shell.desktop(),
        app->builder_.resources(),
        app->events_,
        app->builder_.fs_scope()};
    // Core services are keyed by their own names for the plug-in lookup below.
    for (auto& service : commands::make_core_services(core)) {
        const std::string name(service->name());
        app->core_services_.emplace(name, std::move(service));
    }
    if (auto error = initialize_plugins(app->builder_.plugins(), config)) return *error;
    shell.set_page_started_handler(
        [events = app->events_](const std::string& label) { events->page_started(label); });

    commands::DispatcherParts parts;
    parts.invoke_key = app->builder_.invoke_key();
    parts.grants = commands::make_grant_lookup(app->context_.grants, kAppOrigin);
    // Core services are searched first, so a plug-in that shares a core service's name is never
    // reached.
    parts.plugins = [plugins = &app->builder_.plugins(),
                     core = &app->core_services_](std::string_view name) -> commands::Plugin* {
        if (const auto it = core->find(name); it != core->end()) return it->second.get();
        return plugins->find(name);
    };
    parts.handler = app->builder_.command_handler();
    parts.tasks = app->tasks_.runner();
    parts.diagnostics = &std::cerr;
    app->dispatcher_ = std::make_unique<commands::Dispatcher>(std::move(parts));

    // Holds a raw pointer to the dispatcher the Application owns. drop is copied out before call
    // is moved into to_request, and it is invoked when dispatch returns false, so that call gets
    // no reply.
    shell.set_call_handler([dispatcher = app->dispatcher_.get()](platform::PageCall call) {
        auto drop = call.drop;
        if (!dispatcher->dispatch(to_request(std::move(call)))) drop();
    });
    return app;
}

std::optional<platform::Error> Application::open_start_windows() {
    for (const auto& settings : context_.config.app.windows) {
        // Windows not marked create_at_start are skipped. The first open error stops the loop and
        // is returned, while windows already opened stay open.
        if (!settings.create_at_start) continue;
        platform::WindowSpec spec;
        spec.label = settings.label;
        spec.title = settings.title;
        spec.width = settings.width;
        spec.height = settings.height;
        spec.center = settings.center;
        spec.x = settings.x;
        spec.y = settings.y;
        spec.resizable = settings.resizable;
        spec.maximized = settings.maximized;
        spec.fullscreen = settings.fullscreen;
        spec.decorations = settings.decorations;
        spec.always_on_top = settings.always_on_top;
        spec.visible = settings.visible;
        // Every start window gets the context's default icon.
        const auto& icon = context_.default_window_icon;
        spec.icon = platform::Icon{icon.width, icon.height, icon.rgba};
        // The root of the program's own origin, answered by the page named in the settings.
        spec.url = std::string(kAppOrigin) + "/";
        if (auto error = shell_.open_window(spec)) return error;
    }
    return std::nullopt;
}

}  // namespace lunavera
