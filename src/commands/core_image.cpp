// image: pictures the page holds by number until it closes them (resources|close).
//   new {rgba: [byte, …], width, height} → the image's number
//   from_bytes {bytes: [byte, …]} → number; PNG, ICO, JPEG and the other formats the system reads
//   from_path {path} → number; the file must be inside the file-system service's scope
//   rgba {rid} → [byte, …], four per pixel, top row first
//   size {rid} → {width, height}
//
// resources: close {rid} → null; releases an image, a menu or a line reader.
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "core_services.hpp"
#include "fs_plugin.hpp"
#include "service.hpp"

namespace lunavera::commands {

namespace {

using boost::json::value;

// Wraps an Image so the shared ResourceTable can hold it beside other kinds and hand it back by
// type through get<ImageResource>.
struct ImageResource final : Resource {
    explicit ImageResource(Image i) : image(std::move(i)) {}
    Image image;
};

// Each element must be an integer from 0 to 255, whether the JSON reader stored it as signed or
// unsigned. The first other element, such as 256, -1 or 1.5, goes to fail_type with "u8" as the
// expected kind, and a value that is not an array goes there with "a sequence".
std::vector<std::uint8_t> byte_list(const Call& call, std::string_view key) {
    const auto& list = call.value(key);
    if (!list.is_array()) call.fail_type(key, list, "a sequence");
    std::vector<std::uint8_t> bytes;
    bytes.reserve(list.get_array().size());
    for (const auto& b : list.get_array()) {
        if (b.is_int64() && b.get_int64() >= 0 && b.get_int64() <= 255) {
            bytes.push_back(static_cast<std::uint8_t>(b.get_int64()));
        } else if (b.is_uint64() && b.get_uint64() <= 255) {
            bytes.push_back(static_cast<std::uint8_t>(b.get_uint64()));
        } else {
            call.fail_type(key, b, "u8");
        }
    }
    return bytes;
}

// When the table gives no ImageResource for rid, the call fails with "resource id N is invalid".
std::shared_ptr<ImageResource> image_of(ResourceTable& resources, const Call& call) {
    const auto rid = call.id("rid");
    auto image = resources.get<ImageResource>(rid);
    if (!image) throw CommandFailure("resource id " + std::to_string(rid) + " is invalid");
    return image;
}

// The decoder's error text becomes the failure text unchanged. On success the image is added to
// the table and its new number is the answer.
value decoded(DesktopLayer& desktop, ResourceTable& resources,
              std::span<const std::uint8_t> bytes) {
    auto image = desktop.decode_image(bytes);
    if (auto* error = std::get_if<std::string>(&image)) throw CommandFailure(*error);
    return value(resources.add(std::make_shared<ImageResource>(std::get<Image>(std::move(image)))));
}

}  // namespace

std::unique_ptr<Plugin> make_image_service(const CoreParts& parts) {
    DesktopLayer& desktop = *parts.desktop;
    auto resources = parts.resources;
    auto scope = parts.fs_scope;
    CommandTable table;
    // The size check widens to 64 bits before multiplying, so large dimensions do not wrap.
    // Example: width 2 and height 3 need exactly 24 bytes.
    table["new"] = [resources](const Call& call) -> value {
        Image image;
        image.rgba = byte_list(call, "rgba");
        image.width = call.id("width");
        image.height = call.id("height");
        if (image.rgba.size() != std::uint64_t(image.width) * image.height * 4) {
            throw CommandFailure("the pixels do not fill a " + std::to_string(image.width) + "×" +
                                 std::to_string(image.height) + " image");
        }
        return value(resources->add(std::make_shared<ImageResource>(std::move(image))));
    };
    // desktop is captured by reference to *parts.desktop, so that layer must outlive the command
    // table.
    table["from_bytes"] = [&desktop, resources](const Call& call) {
        return decoded(desktop, *resources, byte_list(call, "bytes"));
    };
    // The file is read through read_file_in_scope with the same call, then goes to the same
    // decoder as from_bytes.
    table["from_path"] = [&desktop, resources, scope](const Call& call) {
        const auto bytes = read_file_in_scope(*scope, call);
        return decoded(desktop, *resources,
                       {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    };
    // Every byte becomes one JSON number, so a 100×100 image answers with 40000 numbers.
    table["rgba"] = [resources](const Call& call) -> value {
        const auto image = image_of(*resources, call);
        boost::json::array out;
        out.reserve(image->image.rgba.size());
        for (const auto b : image->image.rgba) out.emplace_back(b);
        return out;
    };
    table["size"] = [resources](const Call& call) -> value {
        const auto image = image_of(*resources, call);
        return boost::json::object{{"width", image->image.width}, {"height", image->image.height}};
    };
    return std::make_unique<ServicePlugin>("image", std::move(table));
}

std::unique_ptr<Plugin> make_resources_service(const CoreParts& parts) {
    auto resources = parts.resources;
    CommandTable table;
    // When close reports no such resource, the call fails with the same "is invalid" text that
    // image_of uses.
    table["close"] = [resources](const Call& call) -> value {
        const auto rid = call.id("rid");
        if (!resources->close(rid)) {
            throw CommandFailure("resource id " + std::to_string(rid) + " is invalid");
        }
        return value();
    };
    return std::make_unique<ServicePlugin>("resources", std::move(table));
}

}  // namespace lunavera::commands
