/*
 * Builds a handler that serves a built interface from a folder. API paths get a PGRST125 404.
 * Other paths are percent-decoded and split into segments, with any ".." refused, and joined under
 * the folder. A directory maps to its index.html, and a missing extensionless path maps to the
 * root index.html. The file is then resolved through links, checked to lie under the folder, read
 * whole, and given a type and cache policy.
 */
#include "http/static_files.hpp"

#include <array>
#include <fstream>
#include <sstream>
#include <utility>

namespace lunavera::http {

namespace {

// Reads the whole file into memory in binary mode; nullopt only when it cannot be opened.
std::optional<std::string> read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return std::move(out).str();
}

// Every refusal after the API check answers with this same 404.
Response not_found() { return ApiError::not_found("not_found", "No such file").to_response(); }

}  // namespace

// Scans the table in order, comparing with iequals against the last extension, dot included.
// "app.min.js" gives ".js"; a name without an extension gives "", which matches no entry and falls
// to octet-stream.
std::string_view content_type_for(const std::filesystem::path& file) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kTypes{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".ttf", "font/ttf"},
        {".txt", "text/plain; charset=utf-8"},
        {".wasm", "application/wasm"},
    }};
    const auto extension = file.extension().string();
    for (const auto& [ext, type] : kTypes) {
        if (iequals(ext, extension)) return type;
    }
    return "application/octet-stream";
}

Handler static_files(std::filesystem::path root) {
    std::error_code ec;
    // The folder is resolved once so the containment check below compares real paths; if that
    // fails, the path is used as given.
    auto base = std::filesystem::canonical(root, ec);
    if (ec) base = std::move(root);
    return [base](Request& request) -> Response {
        // The API's own paths never fall back to the interface.
        for (std::string_view api : {"/rest/", "/auth/", "/realtime/", "/storage/"}) {
            // A prefix match including the trailing slash: "/rest/v1/x" is refused here, while
            // "/rest" falls through to the file lookup.
            if (std::string_view(request.path).starts_with(api)) {
                return ApiError::not_found("PGRST125", "Invalid path specified in request URL")
                    .to_response();
            }
        }
        // Decoding comes first so that "%2e%2e" or an encoded slash becomes a visible ".." segment
        // for the loop below.
        const std::string path = percent_decode(request.path, false);
        if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos ||
            path.find('\\') != std::string::npos) {
            return not_found();
        }
        // Refuse any parent step outright rather than resolving it.
        std::filesystem::path relative;
        std::string_view rest(path);
        // Example: "/assets/./app.js" yields segments "", "assets", "." and "app.js". Empty and
        // "." segments are dropped, so relative becomes assets/app.js.
        while (!rest.empty()) {
            const auto slash = rest.find('/');
            const auto segment = rest.substr(0, slash);
            if (segment == "..") return not_found();
            if (!segment.empty() && segment != ".") relative /= std::string(segment);
            if (slash == std::string_view::npos) break;
            rest.remove_prefix(slash + 1);
        }
        auto file = base / relative;
        std::error_code status_error;
        if (std::filesystem::is_directory(file, status_error)) file /= "index.html";
        bool is_file = std::filesystem::is_regular_file(file, status_error);
        // Only extensionless paths fall back: "/dashboard" serves base/index.html, while
        // "/missing.js" stays a 404.
        if (!is_file && !relative.has_extension()) {
            file = base / "index.html";  // a route of the interface
            is_file = std::filesystem::is_regular_file(file, status_error);
        }
        if (!is_file) return not_found();
        // A link inside the folder must not lead outside it.
        const auto real = std::filesystem::canonical(file, status_error);
        if (status_error) return not_found();
        const auto real_string = real.string();
        // The trailing slash keeps a sibling such as "ui-other" from passing as inside "ui".
        const auto base_string = base.string() + "/";
        if (real_string.compare(0, base_string.size(), base_string) != 0) return not_found();
        auto body = read_file(real);
        if (!body) return not_found();
        Response response;
        response.status = 200;
        response.body = std::move(*body);
        response.set_header("Content-Type", std::string(content_type_for(real)));
        // Tested on the decoded path: files under /assets/ are cached for a year as immutable, and
        // everything else, index.html included, is revalidated.
        const bool hashed_asset = path.rfind("/assets/", 0) == 0;
        response.set_header("Cache-Control",
                            hashed_asset ? "public, max-age=31536000, immutable" : "no-cache");
        return response;
    };
}

}  // namespace lunavera::http
