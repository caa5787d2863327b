/*
 * Adds and closes the page's numbered resources under the table's mutex. Numbers come from a
 * counter that starts at 1, rises by one per add and is not lowered by close.
 */
#include "resource_table.hpp"

namespace lunavera::commands {

std::uint32_t ResourceTable::add(std::shared_ptr<Resource> resource) {
    std::lock_guard lock(mutex_);
    const auto rid = next_++;
    resources_.emplace(rid, std::move(resource));
    return rid;
}

bool ResourceTable::close(std::uint32_t rid) {
    std::lock_guard lock(mutex_);
    return resources_.erase(rid) > 0;
}

}  // namespace lunavera::commands
