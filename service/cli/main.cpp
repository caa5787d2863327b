// lunavera_service: the local service and its command line.
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app.hpp"
#include "auth/accounts.hpp"
#include "cli/arguments.hpp"
#include "cli/seed_demo.hpp"
#include "http/server.hpp"

namespace {

using lunavera::cli::Arguments;
using lunavera::cli::UsageError;

// Printed when the first word is --help or -h. With no words after the program name, run throws a
// usage error instead.
constexpr const char* kMainHelp = R"(Usage: lunavera_service COMMAND [OPTIONS]

The local service of the point-of-sale system.

Commands:
  serve       serve the service (on loopback unless --listen names another address)
  anon-key    print the anonymous key
  user add    create a staff account (password on standard input)
  seed-demo   fill a new data folder with a demo venue and accounts

Run "lunavera_service COMMAND --help" for the options of a command.
)";

constexpr const char* kServeHelp =
    R"(Usage: lunavera_service serve --data DIR [--listen HOST:PORT] [--ui DIR] [--max-rows N]
                             [limits]

Serves the service until SIGINT or SIGTERM, then stops cleanly. Creates DIR on first start.
Prints the base URL and the anonymous key.

  --data DIR          the data folder (database, signing secret)
  --listen HOST:PORT  the address to listen on: an IPv4 address or localhost (default
                      127.0.0.1:54321, loopback only; 0.0.0.0 serves every network of this
                      machine, for terminals on the venue's network; port 0 picks a free port)
  --ui DIR            a built interface to serve at the same address
  --max-rows N        the most rows one read answers (default 1000, as the hosted service);
                      the interface reads in pages of 1000, so N must not be smaller

Limits, so that one caller cannot stall the service for the others:
  --statement-timeout SECONDS        how long the statements of one read or write may run
                                     (default 8)
  --max-connections N                open connections in all (default: from the open-file
                                     limit, at most 4096)
  --max-connections-per-address N    open connections from one address (default: half of
                                     the above, at most 512)
)";

constexpr const char* kAnonKeyHelp = R"(Usage: lunavera_service anon-key --data DIR

Prints the anonymous key of the data folder's signing secret.
)";

constexpr const char* kUserAddHelp =
    R"(Usage: lunavera_service user add --data DIR --email E --role R --name N

Creates a staff account with its profile and role. The password is read from the first line
of standard input. R is one of admin, waiter, cashier, kitchen, bar.
)";

constexpr const char* kSeedDemoHelp = R"(Usage: lunavera_service seed-demo --data DIR

Fills a new data folder with a demo venue (areas, tables, categories, products, settings)
and one account per role. The generated passwords are written to DIR/demo-accounts.txt
(readable by the owner only) and printed once.
)";

// Only data_dir is set; every other setting keeps its default, and the commands other than serve
// use them as they are.
lunavera::Settings settings_for(const std::string& data_dir) {
    lunavera::Settings settings;
    settings.data_dir = data_dir;
    return settings;
}

// Each connection is an open file: allow as many as the system lets this process have.
void raise_open_file_limit() {
    // Only the soft limit is raised, up to the hard limit. A failed setrlimit is not reported, and
    // the old limit stays.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// An answer is built on a worker and freed on a network thread after it is written, a request
// the other way round. Keep such memory in the heaps instead of handing it back to the system
// and mapping it again for the next answer: each hand-back makes every core flush its TLB.
void keep_freed_memory() {
    ::mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
}

// Order matters: the settings are complete before App is built from them, the router is built from
// the app, and public_url is set only after listen, when the real port is known.
int serve(const Arguments& args) {
    // Called before App and the server allocate anything.
    keep_freed_memory();
    auto settings = settings_for(args.required("data"));
    // A limit given on the command line, else its default.
    const auto limit = [&args](const std::string& name, std::int64_t fallback) {
        const auto text = args.get(name);
        // An absent option gives the fallback. A given one must parse as at least 1, so 0 cannot
        // be passed explicitly.
        return text ? lunavera::cli::parse_positive_count(name, *text) : fallback;
    };
    settings.answer_bounds.statement_timeout = std::chrono::seconds(limit("statement-timeout", 8));
    const auto [host, port] =
        lunavera::cli::parse_listen(args.get("listen").value_or("127.0.0.1:54321"));
    if (auto ui = args.get("ui")) {
        // A --ui folder without index.html is refused at start-up as a usage error, exit status 2.
        if (!std::filesystem::is_regular_file(std::filesystem::path(*ui) / "index.html")) {
            throw UsageError("--ui " + *ui + " holds no index.html");
        }
        settings.ui_dir = *ui;
    }
    // The fallback is the current settings.max_rows, so an absent option leaves it unchanged.
    settings.max_rows = limit("max-rows", settings.max_rows);
    settings.store_options.consume_changes = true;
    lunavera::http::ServerOptions options;
    // A read connection for every thread that reads (the workers, and the network threads when
    // a realtime socket joins), so that none waits for another caller's slow read to end.
    settings.store_options.read_connections = options.workers + options.threads;
    lunavera::App app(std::move(settings));
    const auto router = lunavera::build_router(app);

    options.host = host;
    options.port = port;
    options.allowed_origins = {"lunavera://localhost"};
    // The server asks app.auth for the caller of each request. The lambda holds app by reference,
    // and app lives until serve returns after run.
    options.caller = [&app](const lunavera::http::Request& request) {
        return app.auth.caller_of(request);
    };
    // Raised before the limits below are given to the server. A 0 there means the option was
    // absent, leaving the server to derive the limit from the open-file limit, as the help text
    // says.
    raise_open_file_limit();
    options.max_connections = static_cast<std::size_t>(limit("max-connections", 0));
    options.max_connections_per_address =
        static_cast<std::size_t>(limit("max-connections-per-address", 0));
    lunavera::http::Server server(router, options);
    server.listen();
    // server.port() is the bound port, so with port 0 the printed URL shows the port actually
    // picked.
    app.settings.public_url = "http://" + host + ":" + std::to_string(server.port());
    // The store's poll_external_changes runs every 200 ms on the server's timer.
    server.every(std::chrono::milliseconds(200), [&app] { app.store.poll_external_changes(); });

    std::cout << "Serving at " << app.settings.public_url << '\n'
              << "Anonymous key: " << app.auth.anon_key() << '\n'
              << std::flush;
    // Blocks until the server stops; "Stopped." is printed only after that.
    server.run();
    std::cout << "Stopped.\n" << std::flush;
    return 0;
}

int anon_key(const Arguments& args) {
    // Builds an App on the data folder only to print its anonymous key.
    lunavera::App app(settings_for(args.required("data")));
    std::cout << app.auth.anon_key() << '\n';
    return 0;
}

// Only the first line is read. A trailing '\r' is dropped, so "pw\r\n" gives "pw"; an empty line
// is returned as an empty password.
std::string read_password() {
    std::string line;
    if (!std::getline(std::cin, line)) throw UsageError("no password on standard input");
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

int user_add(const Arguments& args) {
    const auto data = args.required("data");
    // The other options are checked before standard input is read, so a missing --email fails
    // without waiting for a password.
    lunavera::auth::NewAccount account{args.required("email"), "", args.required("role"),
                                       args.required("name")};
    account.password = read_password();
    lunavera::App app(settings_for(data));
    const auto id = lunavera::auth::create_account(app.store, account);
    std::cout << "Created " << account.email << " (" << account.role << "), id " << id << '\n';
    return 0;
}

int seed_demo(const Arguments& args) {
    lunavera::App app(settings_for(args.required("data")));
    const auto accounts = lunavera::cli::seed_demo(app.store);
    const auto text = lunavera::cli::demo_accounts_text(accounts);
    const auto file = app.settings.data_dir / "demo-accounts.txt";
    // O_TRUNC replaces an older list. fchmod forces 0600 even when the file already existed with
    // wider bits, since open's mode applies only to new files.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::fchmod(fd, 0600) != 0 ||
        ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        // The descriptor is closed on the failure path too, when it was opened.
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("cannot write " + file.string());
    }
    ::close(fd);
    std::cout << "Demo venue created. Accounts (also in " << file.string() << "):\n" << text;
    return 0;
}

int run(const std::vector<std::string>& words) {
    // With no command at all the run is a usage error (exit status 2); a lone --help or -h prints
    // the main text and exits 0.
    if (words.size() < 2 || words[1] == "--help" || words[1] == "-h") {
        if (words.size() < 2) throw UsageError("a command is needed");
        std::cout << kMainHelp;
        return 0;
    }
    const std::string& command = words[1];
    // Parses from `first` against the command's own option names, and prints the command's help
    // instead of running body when --help or -h was among them.
    auto with_help = [&](std::size_t first, const std::vector<std::string>& known, const char* help,
                         int (*body)(const Arguments&)) {
        const auto args = Arguments::parse(words, first, known);
        if (args.help) {
            std::cout << help;
            return 0;
        }
        return body(args);
    };
    if (command == "serve") {
        return with_help(2,
                         {"data", "listen", "ui", "max-rows", "statement-timeout",
                          "max-connections", "max-connections-per-address"},
                         kServeHelp, serve);
    }
    if (command == "anon-key") return with_help(2, {"data"}, kAnonKeyHelp, anon_key);
    if (command == "seed-demo") return with_help(2, {"data"}, kSeedDemoHelp, seed_demo);
    if (command == "user") {
        // "user --help" is answered before "add" is required, so it works without it.
        if (words.size() >= 3 && (words[2] == "--help" || words[2] == "-h")) {
            std::cout << kUserAddHelp;
            return 0;
        }
        if (words.size() < 3 || words[2] != "add") throw UsageError("expected \"user add\"");
        return with_help(3, {"data", "email", "role", "name"}, kUserAddHelp, user_add);
    }
    throw UsageError("unknown command \"" + command + "\"");
}

}  // namespace

int main(int argc, char** argv) {
    // The database and every file the service writes are its owner's alone.
    ::umask(077);
    const std::vector<std::string> words(argv, argv + argc);
    try {
        return run(words);
    } catch (const UsageError& error) {
        std::cerr << "lunavera_service: " << error.what() << " (see --help)\n";
        return 2;
    } catch (const lunavera::auth::AccountError& error) {
        std::cerr << "lunavera_service: " << error.what() << '\n';
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "lunavera_service: " << error.what() << '\n';
        return 1;
    }
}
