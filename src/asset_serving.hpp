#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lunavera {

// Looks a file up in the embedded table by its exact key ("/index.html") and gives its plain bytes.
using AssetLookup = std::function<std::optional<std::string>(std::string_view key)>;

// Receives the debug records of the fall-backs; the program installs none.
using DebugSink = std::function<void(std::string_view record)>;

struct ServedAsset {
    std::string key;                // the table key that answered, "/index.html" for routes
    std::string_view content_type;  // static text
    std::string bytes;
};

// The request path as the table names it: no query or fragment, no trailing "/", percent
// escapes decoded, no leading "/", and "index.html" for the root. Nothing when the path cannot
// name a file of the table (bad escape, NUL, "..", over-long): such requests get the page.
std::optional<std::string> normalise_asset_path(std::string_view request_path);

// Answers a request of the page from the table: the path itself, then with ".html", then with
// "/index.html", and last "index.html". Nothing only when the table has no "index.html".
std::optional<ServedAsset> serve_asset(std::string_view request_path, const AssetLookup& lookup,
                                       const DebugSink& debug = {});

std::string_view content_type_for(std::string_view key);

}  // namespace lunavera
