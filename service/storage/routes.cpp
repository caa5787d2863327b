/*
 * Binds the upload and public download routes of the single bucket "logos", whose files live in
 * the storage folder under the data directory. Both routes share one Bucket through a shared_ptr.
 * An upload passes, in order, a bucket match, the upload permission, the name check, file
 * extraction, the size limit and an image signature check before Bucket::put. Each refusal returns
 * the storage error shape with its own status. A download serves the stored bytes with the type
 * sniffed again from them.
 */
#include "storage/routes.hpp"

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>
#include <memory>

#include "access/policy.hpp"
#include "app.hpp"
#include "storage/bucket.hpp"
#include "storage/multipart.hpp"
#include "storage/upload_rules.hpp"

namespace lunavera::storage {

namespace json = boost::json;

namespace {

constexpr std::string_view kBucket = "logos";

// Storage answers errors in its own shape: {"statusCode","error","message"}.
http::Response failure(int status, std::string_view error, std::string_view message) {
    // statusCode goes out as a string, so a 404 failure carries "404".
    json::object body{
        {"statusCode", std::to_string(status)}, {"error", error}, {"message", message}};
    return http::Response::json(status, json::serialize(body));
}

struct Upload {
    std::string_view bytes;
    std::string content_type;
};

// The file of a multipart body (the client's File or Blob), or the raw body.
std::optional<Upload> read_upload(const http::Request& request) {
    // With a multipart content type, the first part that has a filename is the file. Fields
    // without a filename are skipped, and a body with no file part gives nullopt. Any other
    // content type, or none (taken as application/octet-stream), makes the whole body the file.
    const auto* type = request.header("content-type");
    std::string content_type = type ? *type : "application/octet-stream";
    if (auto boundary = form_boundary(content_type)) {
        auto parts = parse_form_data(request.body, *boundary);
        if (!parts) return std::nullopt;
        for (const auto& part : *parts) {
            if (part.filename) return Upload{part.data, part.content_type};
        }
        return std::nullopt;
    }
    return Upload{request.body, content_type};
}

// An id made the way the store makes row ids.
std::string new_id(store::Store& store) {
    // The id comes from the store's uuid_v4() SQL function in a read. Nothing about the stored
    // file is recorded with it.
    return store.read([](store::Connection& c) {
        auto s = c.prepare("SELECT uuid_v4()");
        s.step();
        return s.column_text(0);
    });
}

http::Response upload(Bucket& bucket, store::Store& store, http::Request& request) {
    if (request.param("bucket") != kBucket)
        return failure(404, "Bucket not found", "Bucket not found");
    if (!access::may_upload(request.auth, kBucket)) {
        return failure(403, "Unauthorized", "new row violates row-level security policy");
    }
    const std::string name(request.param("name"));
    if (!valid_object_name(name)) return failure(400, "Invalid Key", "Invalid key: " + name);
    auto file = read_upload(request);
    if (!file) return failure(400, "Invalid Request", "The file could not be read");
    // The limit applies to the file bytes after multipart parsing, not to the whole request.
    // kMaxObjectBytes is 2 × 1024 × 1024 = 2,097,152 bytes.
    if (file->bytes.size() > kMaxObjectBytes) {
        return failure(413, "Payload too large", "The object exceeded the maximum allowed size");
    }
    auto sniffed = sniff_image_type(file->bytes);
    // Both checks must pass. The declared type needs only the "image/" prefix, so PNG bytes
    // declared as "image/jpeg" are accepted.
    if (!file->content_type.starts_with("image/") || !sniffed) {
        return failure(415, "invalid_mime_type",
                       "mime type " + file->content_type + " is not supported");
    }
    // false means the name already exists, including when a concurrent upload of the same name
    // linked first.
    if (!bucket.put(name, file->bytes)) {
        return failure(409, "Duplicate", "The resource already exists");
    }
    // Key joins bucket and name, so uploading "a.png" answers "logos/a.png".
    json::object body{{"Key", std::string(kBucket) + "/" + name}, {"Id", new_id(store)}};
    return http::Response::json(200, json::serialize(body));
}

http::Response download(const Bucket& bucket, http::Request& request) {
    auto missing = [] { return failure(404, "not_found", "Object not found"); };
    if (request.param("bucket") != kBucket) return missing();
    // get applies the name rules itself and treats an invalid name like a missing one, so both
    // answer 404.
    auto bytes = bucket.get(request.param("name"));
    if (!bytes) return missing();
    // The type is read from the bytes, which were checked to be an image on upload.
    auto type = sniff_image_type(*bytes);
    http::Response response;
    response.status = 200;
    response.body = std::move(*bytes);
    // Bytes that match no signature are sent as application/octet-stream.
    response.set_header("Content-Type", std::string(type.value_or("application/octet-stream")));
    response.set_header("Cache-Control", "max-age=3600");
    response.set_header("Access-Control-Allow-Origin", "*");
    // nosniff tells browsers to keep to the Content-Type header instead of guessing a type from
    // the bytes.
    response.set_header("X-Content-Type-Options", "nosniff");
    return response;
}

}  // namespace

void bind_storage_routes(http::Router& router, App& app) {
    // The bucket is created once here and captured by value in both lambdas, so it lives as long
    // as the routes.
    auto bucket =
        std::make_shared<Bucket>(app.settings.data_dir / "storage" / std::string(kBucket));
    router.add("POST", "/storage/v1/object/:bucket/*name", [bucket, &app](http::Request& request) {
        return upload(*bucket, app.store, request);
    });
    // Public: a stale token in the request does not matter here.
    router.add("GET", "/storage/v1/object/public/:bucket/*name",
               [bucket](http::Request& request) { return download(*bucket, request); },
               {.handles_token_errors = true});
}

}  // namespace lunavera::storage
