/*
 * Seeds an empty store with a demo venue and one staff account per role, and returns the generated
 * credentials. Account details are built and prepared before the store is touched. Then a single
 * store.write callback checks that the store is empty and inserts areas with their tables,
 * categories, products tied to those categories, one settings row and finally the prepared
 * accounts. Categories must go in before products, because each product names its category by
 * position in kCategories. demo_accounts_text renders the returned credentials as plain text
 * lines.
 */
#include "cli/seed_demo.hpp"

#include <array>
#include <stdexcept>

#include "auth/accounts.hpp"
#include "auth/password.hpp"

namespace lunavera::cli {

namespace {

// One area to create: its name and type, plus how many tables of table_type to add, each named
// table_prefix followed by a number and given capacity seats.
struct DemoArea {
    const char* name;
    const char* type;
    const char* table_type;
    const char* table_prefix;
    int tables;
    int capacity;
};

// Six areas giving 6+4+3+4+2+4 = 23 tables in all; their order in the array sets sort_order,
// starting from 1.
constexpr std::array<DemoArea, 6> kAreas{{
    {"Restoran", "Restaurant", "Table", "Masa", 6, 4},
    {"Bar", "Bar", "BarStool", "Bar", 4, 1},
    {"İskele", "Pier", "Table", "İskele", 3, 4},
    {"Havuz", "Pool", "Sunbed", "Havuz Şezlong", 4, 2},
    {"VIP Salon", "VIP", "VIP", "VIP", 2, 8},
    {"Plaj", "Sunbed", "Sunbed", "Şezlong", 4, 2},
}};

struct DemoCategory {
    const char* name;
    const char* type;
};

constexpr std::array<DemoCategory, 5> kCategories{{
    {"Ana Yemekler", "Kitchen"},
    {"Tatlılar", "Kitchen"},
    {"Sıcak İçecekler", "Bar"},
    {"Soğuk İçecekler", "Bar"},
    {"Paket Ürünler", "General"},
}};

// category is an index into kCategories, not a database id; seed_demo maps it to the id returned
// when that category was inserted. stock and min_stock matter only where track_stock is true, and
// the untracked rows carry zeros.
struct DemoProduct {
    int category;
    const char* name;
    const char* description;
    double price;
    double tax_rate;
    const char* department;
    bool track_stock;
    double stock;
    double min_stock;
    const char* unit;
};

constexpr std::array<DemoProduct, 12> kProducts{{
    {0, "Izgara Köfte", "Pilav ve salata ile", 320, 10, "Kitchen", false, 0, 0, "Adet"},
    {0, "Tavuk Şiş", "", 280, 10, "Kitchen", false, 0, 0, "Adet"},
    {0, "Levrek Izgara", "Günün balığı", 450, 10, "Kitchen", false, 0, 0, "Adet"},
    {1, "Künefe", "", 180, 10, "Kitchen", false, 0, 0, "Adet"},
    {1, "Sütlaç", "", 120, 10, "Kitchen", false, 0, 0, "Adet"},
    {2, "Çay", "", 30, 10, "Bar", false, 0, 0, "Adet"},
    {2, "Türk Kahvesi", "", 70, 10, "Bar", false, 0, 0, "Adet"},
    {3, "Limonata", "Ev yapımı", 90, 10, "Bar", false, 0, 0, "Adet"},
    {3, "Kola", "33 cl kutu", 60, 10, "Direct", true, 48, 12, "Adet"},
    {3, "Maden Suyu", "", 35, 10, "Direct", true, 60, 24, "Şişe"},
    {4, "Su (0,5 L)", "", 20, 10, "Direct", true, 120, 30, "Şişe"},
    {4, "Dondurma", "Kornet", 50, 10, "Direct", true, 30, 10, "Adet"},
}};

// kRoles and kNames are parallel arrays: entry i of kNames is the display name for the account
// with role i, so both must keep the same length and order.
constexpr std::array<const char*, 5> kRoles{"admin", "waiter", "cashier", "kitchen", "bar"};
constexpr std::array<const char*, 5> kNames{"Yönetici", "Garson", "Kasiyer", "Mutfak", "Bar"};

// Runs an INSERT ... RETURNING id and gives back the new id as text; .value() throws
// std::bad_optional_access if the statement yields no row.
std::string insert_returning_id(store::Connection& db, const std::string& sql,
                                std::initializer_list<store::Value> values) {
    return db.query_text(sql, std::span<const store::Value>(values.begin(), values.size())).value();
}

}  // namespace

std::vector<DemoAccount> seed_demo(store::Store& store) {
    // Hash first (slow), then store the venue and the accounts in one transaction, so that a
    // failed seed leaves nothing behind.
    std::vector<DemoAccount> accounts;
    // prepared[i] is built from accounts[i], so the returned credentials line up with the stored
    // accounts.
    std::vector<auth::PreparedAccount> prepared;
    for (std::size_t i = 0; i < kRoles.size(); ++i) {
        // The email is built from the role name and the password is a fresh random_token(12), so
        // every run produces new passwords.
        accounts.push_back(
            {kRoles[i], std::string(kRoles[i]) + "@lunavera.local", auth::random_token(12)});
        prepared.push_back(auth::prepare_account(
            {accounts.back().email, accounts.back().password, accounts.back().role, kNames[i]}));
    }

    store.write(auth::AuthContext::anonymous(), [&](store::Connection& db) {
        const auto existing = db.query_text(
            "SELECT (SELECT count(*) FROM areas) + (SELECT count(*) FROM auth_users)", {});
        // The sum counts rows in both tables, so any area or any user blocks seeding. A missing
        // result also differs from "0" and is refused. Throwing here ends the write before
        // anything is inserted.
        if (existing != "0") {
            throw auth::AccountError("the data folder already holds a venue or accounts");
        }
        // sort_order runs 1, 2, 3 and so on in array order, and restarts at 1 for categories.
        int sort = 1;
        for (const auto& area : kAreas) {
            const auto area_id = insert_returning_id(
                db,
                "INSERT INTO areas(name, type, sort_order, is_active) VALUES (?, ?, ?, 1) "
                "RETURNING id",
                {std::string(area.name), std::string(area.type), std::int64_t{sort++}});
            // Table numbers start at 1 in each area, so an area with prefix P and 3 tables gets "P
            // 1", "P 2" and "P 3", all with status 'Empty'.
            for (int i = 1; i <= area.tables; ++i) {
                auto table = db.prepare(
                    "INSERT INTO tables(area_id, name, capacity, type, status) "
                    "VALUES (?, ?, ?, ?, 'Empty')");
                table.bind(1, area_id)
                    .bind(2, std::string(area.table_prefix) + " " + std::to_string(i))
                    .bind(3, std::int64_t{area.capacity})
                    .bind(4, std::string(area.table_type));
                table.run();
            }
        }
        // Holds the category ids in kCategories order, so a product's category index picks its id
        // from here.
        std::vector<std::string> category_ids;
        sort = 1;
        for (const auto& category : kCategories) {
            category_ids.push_back(insert_returning_id(
                db,
                "INSERT INTO categories(name, type, sort_order, is_active) VALUES (?, ?, ?, 1) "
                "RETURNING id",
                {std::string(category.name), std::string(category.type), std::int64_t{sort++}}));
        }
        for (const auto& product : kProducts) {
            auto stmt = db.prepare(
                "INSERT INTO products(category_id, name, description, price, tax_rate, "
                "department, track_stock, current_stock, min_stock, unit, is_active) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)");
            // .at throws std::out_of_range for an index beyond the five categories, which ends the
            // write like any other failure.
            stmt.bind(1, category_ids.at(static_cast<std::size_t>(product.category)))
                .bind(2, std::string(product.name))
                .bind(3, std::string(product.description))
                .bind(4, product.price)
                .bind(5, product.tax_rate)
                .bind(6, std::string(product.department))
                .bind(7, product.track_stock)
                .bind(8, product.stock)
                .bind(9, product.min_stock)
                .bind(10, std::string(product.unit));
            stmt.run();
        }
        // One settings row with fixed demo business values; its tax_rate of 20 is separate from
        // the per-product rate of 10.
        db.exec(
            "INSERT INTO settings(business_name, theme, currency, tax_rate, "
            "receipt_printer_width, business_address, business_phone, business_tax_no) "
            "VALUES ('Lunavera Demo', 'light', 'TRY', 20, '80mm', 'Sahil Yolu 1, Bodrum', "
            "'+90 252 000 00 00', '1234567890')");
        // Accounts go in last, inside the same write, so they are stored only after every venue
        // insert has succeeded.
        for (const auto& account : prepared) auth::insert_account(db, account);
    });

    // Reached only if the write returned without throwing.
    return accounts;
}

// An empty list yields just the header line; fields are joined by single spaces with no quoting or
// escaping.
std::string demo_accounts_text(const std::vector<DemoAccount>& accounts) {
    std::string text = "# role email password\n";
    for (const auto& account : accounts) {
        text += account.role + " " + account.email + " " + account.password + "\n";
    }
    return text;
}

}  // namespace lunavera::cli
