#pragma once

#include "config/asset_table.hpp"

namespace lunavera {

// The interface files embedded at build time (target lunavera_assets).
AssetTable embedded_asset_table();

}  // namespace lunavera
