/*
 * Parses a multipart/form-data upload body into parts whose data points into the original body.
 * form_boundary checks the content type and extracts its boundary parameter. parse_form_data then
 * walks the body from delimiter to delimiter. For each part it reads the header lines and slices
 * the data up to the next CRLF followed by the delimiter. Both functions return nullopt on any
 * malformed input, never partial results. Each part's data view is valid only as long as the body
 * it was cut from.
 */
#include "storage/multipart.hpp"

#include <cctype>

namespace lunavera::storage {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The value of `key` in a header such as: form-data; name=""; filename="a.png"
std::optional<std::string> parameter(std::string_view header, std::string_view key) {
    // Splits on ';' and compares each item's key case-insensitively on the header side only, so
    // key must be passed in lowercase. The first match wins, and one pair of surrounding double
    // quotes is stripped. For example, key "filename" on ` name="x"; filename="a.png"` gives
    // "a.png".
    std::size_t pos = 0;
    while (pos < header.size()) {
        auto semi = header.find(';', pos);
        if (semi == std::string_view::npos) semi = header.size();
        auto item = trim(header.substr(pos, semi - pos));
        pos = semi + 1;
        auto eq = item.find('=');
        if (eq == std::string_view::npos || lower(trim(item.substr(0, eq))) != key) continue;
        auto value = trim(item.substr(eq + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        return std::string(value);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> form_boundary(std::string_view content_type) {
    auto semi = content_type.find(';');
    if (lower(trim(content_type.substr(0, semi))) != "multipart/form-data") return std::nullopt;
    if (semi == std::string_view::npos) return std::nullopt;
    auto b = parameter(content_type.substr(semi + 1), "boundary");
    // A boundary that is empty or longer than 70 characters is refused.
    if (!b || b->empty() || b->size() > 70) return std::nullopt;
    return b;
}

std::optional<std::vector<FormPart>> parse_form_data(std::string_view body,
                                                     std::string_view boundary) {
    // The boundary "----x123" gives the delimiter "------x123". The body must start with it
    // exactly, with no preamble.
    const std::string delimiter = "--" + std::string(boundary);
    if (!body.starts_with(delimiter)) return std::nullopt;
    std::vector<FormPart> parts;
    std::size_t pos = delimiter.size();
    const std::string next = "\r\n" + delimiter;
    while (true) {
        // After each delimiter, "--" marks the closing one and ends parsing, with anything after
        // it ignored. Anything other than CRLF there is malformed.
        if (body.substr(pos, 2) == "--") return parts;  // closing delimiter
        if (body.substr(pos, 2) != "\r\n") return std::nullopt;
        pos += 2;
        auto headers_end = body.find("\r\n\r\n", pos);
        if (headers_end == std::string_view::npos) return std::nullopt;
        FormPart part;
        part.content_type = "text/plain";
        bool disposition = false;
        std::string_view headers = body.substr(pos, headers_end - pos);
        while (!headers.empty()) {
            auto eol = headers.find("\r\n");
            auto line = headers.substr(0, eol);
            // headers stops at the blank line, so the last header line has no CRLF of its own. In
            // that case find gives npos and the loop ends.
            headers = eol == std::string_view::npos ? std::string_view() : headers.substr(eol + 2);
            auto colon = line.find(':');
            if (colon == std::string_view::npos) return std::nullopt;
            auto name = lower(trim(line.substr(0, colon)));
            auto value = trim(line.substr(colon + 1));
            if (name == "content-disposition") {
                auto semi = value.find(';');
                if (lower(trim(value.substr(0, semi))) != "form-data") return std::nullopt;
                // A disposition other than form-data, or one without parameters, makes the whole
                // body malformed.
                if (semi == std::string_view::npos) return std::nullopt;
                // Some senders leave out an empty field name.
                part.name = parameter(value.substr(semi + 1), "name").value_or("");
                part.filename = parameter(value.substr(semi + 1), "filename");
                disposition = true;
            } else if (name == "content-type") {
                part.content_type = std::string(value);
            }
        }
        // A part without a Content-Disposition header is rejected, even if it has other headers.
        if (!disposition) return std::nullopt;
        pos = headers_end + 4;
        // Data ends only at CRLF followed by the full delimiter. CRLFs and dashes inside file
        // bytes are kept unless they form exactly that sequence.
        auto end = body.find(next, pos);
        if (end == std::string_view::npos) return std::nullopt;
        part.data = body.substr(pos, end - pos);
        parts.push_back(std::move(part));
        pos = end + next.size();
    }
}

}  // namespace lunavera::storage
