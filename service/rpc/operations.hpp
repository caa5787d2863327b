#pragma once
// The writes that span several tables, each one serialised store transaction: a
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

// Sets the table WaitingForBill, refused when it has no open order. Returns the table's id.
std::string request_bill(store::Store& store, const auth::AuthContext& who,
                         const RequestBillRequest& request);

// Returns the product's new current_stock.
double record_stock_movement(store::Store& store, const auth::AuthContext& who,
                             const StockMovementRequest& request);

// The day close: refused while a table waits for the bill, when another close has already
// ended the business day the page showed, or when the clock stands before the day's start;
// otherwise closes open orders and delivers waiting items when the day has any, and stores
// the day's report, computed from its rows before that, in the caller's name. Returns the
// report's id.
std::string close_business_day(store::Store& store, const auth::AuthContext& who,
                               const CloseBusinessDayRequest& request);

}  // namespace lunavera::rpc
