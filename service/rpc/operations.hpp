#pragma once
// The three writes that span several tables, each one serialised store transaction: a
// refusal throws before anything is committed, so a refused call changes nothing.

#include <string>

#include "auth/auth_context.hpp"
#include "rpc/requests.hpp"
#include "store/store.hpp"

namespace lunavera::rpc {

// Returns the id of the order the items went to.
std::string send_order(store::Store& store, const auth::AuthContext& who,
                       const SendOrderRequest& request);

// Returns the closed order's id.
std::string close_order(store::Store& store, const auth::AuthContext& who,
                        const CloseOrderRequest& request);

// Returns the product's new current_stock.
double record_stock_movement(store::Store& store, const auth::AuthContext& who,
                             const StockMovementRequest& request);

}  // namespace lunavera::rpc
