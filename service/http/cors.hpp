#pragma once

#include <optional>
#include <string>
#include <vector>

#include "http/response.hpp"
#include "http/router.hpp"

namespace lunavera::http {

// Cross-origin access for the interface's origins only: the desktop program's own scheme
// and the service's own address (a browser served from here is same-origin anyway).
class Cors {
  public:
    explicit Cors(std::vector<std::string> allowed_origins);

    bool allowed(std::string_view origin) const;
    // The answer to a preflight (OPTIONS) request.
    Response preflight(const Request& request) const;
    // Adds the origin headers to an answer, unless the handler set its own.
    void decorate(const Request& request, Response& response) const;

  private:
    std::vector<std::string> origins_;
};

}  // namespace lunavera::http
