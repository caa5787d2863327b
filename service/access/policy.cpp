#include "access/policy.hpp"

#include <algorithm>
#include <array>

namespace lunavera::access {

namespace {

using auth::StaffRole;

// Callers as bits so a grant can name several at once.
enum Who : unsigned {
    kNone = 1u << 0,  // signed in, but no staff role could be read
    kAdmin = 1u << 1,
    kWaiter = 1u << 2,
    kCashier = 1u << 3,
    kKitchen = 1u << 4,
    kBar = 1u << 5,
    kStaff = kAdmin | kWaiter | kCashier | kKitchen | kBar,
    kFloor = kAdmin | kWaiter | kCashier,  // reservations and reports screens
    kDesk = kAdmin | kCashier,             // cashier, customers, history, day close
};

constexpr Action S = Action::select;
constexpr Action I = Action::insert;
constexpr Action U = Action::update;
constexpr Action D = Action::remove;

struct Grant {
    std::string_view table;
    Action action;
    unsigned who;
    std::string_view columns;  // comma-separated; empty means every column
    Rows rows = Rows::all;
};

// The anonymous key appears nowhere: it reaches no table. Anything not listed is refused: the
// day-end reports, for one, are written only by the day close.
// Where a grant names columns, a read may show, filter and order by those columns only.
constexpr std::array kGrants{
    // reads: the screens that all five roles can open read these
    Grant{"areas", S, kStaff, ""},
    Grant{"tables", S, kStaff, ""},
    Grant{"categories", S, kStaff, ""},
    Grant{"products", S, kStaff, ""},
    Grant{"orders", S, kStaff, ""},
    Grant{"order_items", S, kStaff, ""},
    Grant{"payments", S, kStaff, ""},
    Grant{"customers", S, kDesk, ""},
    Grant{"customers", S, kWaiter | kKitchen | kBar, "id,full_name"},  // the order screen
    Grant{"end_of_day_reports", S, kStaff, ""},
    Grant{"profiles", S, kStaff, ""},
    Grant{"profiles", S, kNone, "", Rows::own_profile},
    Grant{"roles", S, kStaff | kNone, ""},
    Grant{"reservations", S, kFloor, ""},
    Grant{"settings", S, kDesk, ""},
    Grant{"stock_movements", S, kAdmin, ""},
    Grant{"audit_logs", S, kAdmin, ""},
    // catalogue and settings: administration only
    Grant{"areas", I, kAdmin, ""},
    Grant{"areas", U, kAdmin, ""},
    Grant{"tables", I, kAdmin, ""},
    Grant{"tables", U, kAdmin, ""},
    Grant{"categories", I, kAdmin, ""},
    Grant{"categories", U, kAdmin, ""},
    Grant{"products", I, kAdmin, ""},
    Grant{"products", U, kAdmin, ""},
    Grant{"settings", I, kAdmin, ""},
    Grant{"settings", U, kAdmin, ""},
    // floor: bill requests and reservations set a table's status; the displays move items
    Grant{"tables", U, kStaff, "status"},
    Grant{"order_items", U, kStaff, "status"},
    // customer register
    Grant{"customers", I, kDesk, "full_name,phone,email,notes,tag"},
    Grant{"customers", U, kDesk, "full_name,phone,email,notes,tag"},
    Grant{"customers", D, kDesk, ""},
    // reservations
    Grant{"reservations", I, kFloor, ""},
    Grant{"reservations", U, kFloor, ""},
    Grant{"reservations", D, kFloor, ""},
};

struct Call {
    std::string_view name;
    unsigned who;
};

constexpr std::array kOperations{
    Call{"send_order", kStaff},
    Call{"close_order", kDesk},
    Call{"request_bill", kStaff},  // only a table with an open order
    Call{"record_stock_movement", kAdmin},
    Call{"close_business_day", kDesk},
};

// Only the settings page uploads (the receipt logo).
constexpr std::array kUploads{
    Call{"logos", kAdmin},
};

unsigned bit_of(const auth::AuthContext& who) {
    if (!who.is_user()) return 0;
    switch (who.role) {
        case StaffRole::admin:
            return kAdmin;
        case StaffRole::waiter:
            return kWaiter;
        case StaffRole::cashier:
            return kCashier;
        case StaffRole::kitchen:
            return kKitchen;
        case StaffRole::bar:
            return kBar;
        case StaffRole::none:
            return kNone;
    }
    return 0;
}

bool covers(std::string_view list, const std::vector<std::string>& columns) {
    if (list.empty()) return true;
    return std::all_of(columns.begin(), columns.end(), [&](const std::string& column) {
        std::size_t start = 0;
        while (start <= list.size()) {
            auto end = list.find(',', start);
            if (end == std::string_view::npos) end = list.size();
            if (list.substr(start, end - start) == column) return true;
            start = end + 1;
        }
        return false;
    });
}

template <typename List>
bool listed(const List& list, const auth::AuthContext& who, std::string_view name) {
    unsigned bit = bit_of(who);
    return bit != 0 && std::any_of(list.begin(), list.end(), [&](const Call& c) {
               return c.name == name && (c.who & bit) != 0;
           });
}

}  // namespace

Decision check(const auth::AuthContext& who, std::string_view table, Action action,
               const std::vector<std::string>& columns) {
    unsigned bit = bit_of(who);
    if (bit == 0) return {};
    Decision best;
    for (const Grant& g : kGrants) {
        if (g.table != table || g.action != action || (g.who & bit) == 0) continue;
        if (!covers(g.columns, columns)) continue;
        if (g.rows == Rows::all) return {true, Rows::all};
        best = {true, g.rows};
    }
    return best;
}

bool may_call(const auth::AuthContext& who, std::string_view operation) {
    return listed(kOperations, who, operation);
}

bool may_upload(const auth::AuthContext& who, std::string_view bucket) {
    return listed(kUploads, who, bucket);
}

std::string_view to_string(Action action) {
    switch (action) {
        case Action::select:
            return "select";
        case Action::insert:
            return "insert";
        case Action::update:
            return "update";
        case Action::remove:
            return "delete";
    }
    return "";
}

}  // namespace lunavera::access
