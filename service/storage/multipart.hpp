#pragma once
// The multipart/form-data body of an upload (RFC 7578), as the client sends a File.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lunavera::storage {

struct FormPart {
    std::string name;                     // the field name ("" for the client's file part)
    std::optional<std::string> filename;  // present for a file
    std::string content_type;             // "text/plain" when the part names none
    std::string_view data;                // into the body
};

// The boundary parameter of a multipart/form-data content type; nullopt otherwise.
std::optional<std::string> form_boundary(std::string_view content_type);

// The parts, or nullopt when the body is not well formed for that boundary.
std::optional<std::vector<FormPart>> parse_form_data(std::string_view body,
                                                     std::string_view boundary);

}  // namespace lunavera::storage
