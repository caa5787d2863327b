#pragma once
// One public bucket as a folder of files. Objects are written once: a name that exists is
// refused, also when two uploads of it race.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lunavera::storage {

class Bucket {
  public:
    explicit Bucket(std::filesystem::path folder);

    // false when an object of that name exists. The name must be valid_object_name().
    // The object appears whole or not at all, and is on disk when this returns.
    bool put(std::string_view name, std::string_view bytes);

    std::optional<std::string> get(std::string_view name) const;

    const std::filesystem::path& folder() const { return folder_; }

  private:
    std::filesystem::path folder_;
};

}  // namespace lunavera::storage
