#pragma once
// Objects the page holds by number (images, menus, line readers) until it closes them.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace lunavera::commands {

class Resource {
  public:
    virtual ~Resource() = default;
};

class ResourceTable {
  public:
    std::uint32_t add(std::shared_ptr<Resource> resource);
    // Nothing when the number is unknown or names another kind of resource.
    template <typename T>
    std::shared_ptr<T> get(std::uint32_t rid) const {
        std::lock_guard lock(mutex_);
        const auto it = resources_.find(rid);
        return it == resources_.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
    }
    // False when the number is unknown.
    bool close(std::uint32_t rid);

  private:
    mutable std::mutex mutex_;
    std::uint32_t next_ = 1;
    std::map<std::uint32_t, std::shared_ptr<Resource>> resources_;
};

}  // namespace lunavera::commands
