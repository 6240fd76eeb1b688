// `glimmora save ...`: looks into and edits the player's save store from the command line.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/SavedValueJson.h"
#include "engine/base/DataDir.h"
#include "engine/store/Store.h"

namespace {

using engine::Bytes;
using engine::Store;
using engine::StoreType;
using nlohmann::json;

constexpr int kExitOk = 0;
// Used only when the store could not be written.
constexpr int kExitFailed = 1;
// Covers bad arguments and refused requests alike, including a key that does not exist and a reset
// without --yes.
constexpr int kExitUsage = 2;

void printUsage() {
    std::fprintf(stderr,
                 "usage: glimmora save [--data DIR] COMMAND\n"
                 "  dump [--json]              every key, its type and value\n"
                 "  get KEY                    the value of KEY\n"
                 "  set KEY TYPE VALUE         TYPE: bool int float double string bytes-hex\n"
                 "  delete KEY                 removes KEY\n"
                 "  reset --yes                removes every key\n");
}

// Hands the code back so that a caller can report and leave in one statement: return fail(...).
int fail(int code, const std::string& message) {
    std::fprintf(stderr, "glimmora save: %s\n", message.c_str());
    return code;
}

// The type must be the one the store holds for the key, as typeOf gives it. Finite numbers, bools,
// strings and hex come out in a form that set accepts again; "inf" and "nan" can be shown here but
// parseWhole refuses them.
std::string valueText(const Store& store, const std::string& key, StoreType type) {
    switch (type) {
        case StoreType::Bool:
            return store.getBool(key) ? "true" : "false";
        case StoreType::Int:
            return std::to_string(store.getInt(key));
        case StoreType::Float:
            return glimmora::shortestNumberText(store.getFloat(key));
        case StoreType::Double:
            return glimmora::shortestNumberText(store.getDouble(key));
        case StoreType::String:
            return store.getString(key);
        case StoreType::Bytes:
            return glimmora::bytesToHex(store.getData(key));
    }
    return "";
}

// The value as the runner's dump shows it; bytes keep their hex beside what they decode to.
json valueJson(const Store& store, const std::string& key, StoreType type) {
    // The doubled braces make an object with one member, "type", and not an array of two strings.
    json entry{{"type", engine::storeTypeName(type)}};
    if (type != StoreType::Bytes) {
        entry["value"] = glimmora::savedValueJson(store, key, type);
        return entry;
    }
    Bytes data = store.getData(key);
    entry["value"] = glimmora::bytesToHex(data);
    // Present only when the bytes decode as a whole. Short data can do so by chance: the single
    // byte 05 is also the MessagePack number 5, so the entry then has both "05" and 5. That is why
    // the hex always stays beside it.
    if (auto decoded = glimmora::msgpackToJson(data)) entry["msgpack"] = *decoded;
    return entry;
}

int dump(const Store& store, bool asJson) {
    if (asJson) {
        json all = json::object();
        // The keys come from the store itself, so typeOf has an answer for each and can be
        // dereferenced without a test.
        for (const auto& key : store.keys())
            all[key] = valueJson(store, key, *store.typeOf(key));
        // A saved string need not be valid UTF-8, and dump would throw on it by default. The
        // replace handler writes a replacement character instead, so one odd value does not stop
        // the listing.
        std::printf("%s\n", all.dump(2, ' ', false, json::error_handler_t::replace).c_str());
        return kExitOk;
    }
    for (const auto& key : store.keys()) {
        StoreType type = *store.typeOf(key);
        // One line per key with tabs between key, type and value. The value is printed as it is,
        // so a string that holds a tab or a line break carries it into the output.
        std::printf("%s\t%s\t%s\n", key.c_str(), engine::storeTypeName(type),
                    valueText(store, key, type).c_str());
        if (type == StoreType::Bytes) {
            if (auto decoded = glimmora::msgpackToJson(store.getData(key))) {
                // Decoded bytes get a second line under the same key, with "msgpack" in the type
                // column.
                std::printf("%s\tmsgpack\t%s\n", key.c_str(),
                            decoded->dump(-1, ' ', false, json::error_handler_t::replace).c_str());
            }
        }
    }
    return kExitOk;
}

// Accepts a number only when it fills the whole text. from_chars ignores the locale and skips no
// leading spaces or plus sign, so " 5", "+5" and "5x" all give nothing.
template <class T>
std::optional<T> parseWhole(const std::string& text) {
    T value{};
    if (text.empty()) return std::nullopt;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The error code catches text that is no number and values out of range, such as 2147483648
    // for a 32-bit int. The pointer test catches anything left after the number.
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    if constexpr (std::is_floating_point_v<T>) {
        // Balances and volumes are never NaN or infinite; such a value would break the game.
        if (!std::isfinite(value)) return std::nullopt;
    }
    return value;
}

// Each value is parsed in full before its setter is called, so a malformed one returns with the
// store untouched. Setting a key also decides its type, which is why the type has to be named.
int set(Store& store, const std::string& key, const std::string& type, const std::string& text) {
    auto malformed = [&] { return fail(kExitUsage, "malformed " + type + " value \"" + text + "\""); };
    if (key.empty()) return fail(kExitUsage, "empty key");
    if (type == "bool") {
        if (text == "true" || text == "1") {
            store.setBool(key, true);
        } else if (text == "false" || text == "0") {
            store.setBool(key, false);
        } else {
            return malformed();
        }
    } else if (type == "int") {
        auto v = parseWhole<int>(text);
        if (!v) return malformed();
        store.setInt(key, *v);
    } else if (type == "float") {
        auto v = parseWhole<float>(text);
        if (!v) return malformed();
        store.setFloat(key, *v);
    } else if (type == "double") {
        auto v = parseWhole<double>(text);
        if (!v) return malformed();
        store.setDouble(key, *v);
    } else if (type == "string") {
        // Any text is taken, the empty one included; the other parsed types have a malformed case,
        // this one has none.
        store.setString(key, text);
    } else if (type == "bytes-hex") {
        auto v = glimmora::hexToBytes(text);
        if (!v) return malformed();
        store.setData(key, *v);
    } else {
        return fail(kExitUsage, "unknown type \"" + type + "\" (bool int float double string bytes-hex)");
    }
    // The setters change the store object; the exit code depends on whether flush then gets the
    // change written.
    return store.flush() ? kExitOk : fail(kExitFailed, "could not write " + store.path());
}

}  // namespace

// Options may stand anywhere before "--", since they are picked out and the rest is collected in
// order. "save set --data DIR KEY int 5" leaves set, KEY, int, 5 in args, with the command at
// args[0].
int runSaveTool(int argc, char** argv) {
    std::vector<std::string> args;
    bool asJson = false;
    bool yes = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (optionsEnded) {
            args.push_back(std::move(a));
        } else if (a == "--") {
            optionsEnded = true;  // so a string value may start with "--"
        } else if (a == "--data") {
            if (i + 1 >= argc) return fail(kExitUsage, "--data needs a directory");
            // No command runs until the loop is over, so the directory is in place before
            // Store::getInstance() is first called here.
            engine::setDataDirectory(argv[++i]);
        } else if (a == "--json") {
            asJson = true;
        } else if (a == "--yes") {
            yes = true;
        } else if (a == "--help" || a == "-h") {
            printUsage();
            return kExitOk;
        } else {
            // Unknown dashed words are kept as ordinary arguments, which lets a negative number
            // through: "set KEY int -5" works without "--". A mistyped option is noticed later,
            // when the argument count does not match.
            args.push_back(std::move(a));
        }
    }
    if (args.empty()) {
        printUsage();
        return kExitUsage;
    }
    // A reference into args, so args must not grow or change from here on.
    const std::string& command = args[0];
    // n counts what follows the command word: set wants 3, so args must hold 4.
    auto wantArgs = [&](size_t n) { return args.size() == n + 1; };
    auto usage = [&] {
        printUsage();
        return kExitUsage;
    };

    if (command == "dump") {
        if (!wantArgs(0)) return usage();
        return dump(Store::getInstance(), asJson);
    }
    if (command == "get") {
        if (!wantArgs(1)) return usage();
        Store& store = Store::getInstance();
        auto type = store.typeOf(args[1]);
        // A missing key is an error and not an empty line, so a script can tell it from an empty
        // string.
        if (!type) return fail(kExitUsage, "no key \"" + args[1] + "\"");
        if (asJson) {
            std::printf("%s\n", valueJson(store, args[1], *type)
                                    .dump(-1, ' ', false, json::error_handler_t::replace)
                                    .c_str());
        } else {
            std::printf("%s\n", valueText(store, args[1], *type).c_str());
        }
        return kExitOk;
    }
    if (command == "set") {
        if (!wantArgs(3)) return usage();
        return set(Store::getInstance(), args[1], args[2], args[3]);
    }
    if (command == "delete") {
        if (!wantArgs(1)) return usage();
        Store& store = Store::getInstance();
        // Checked first so that a mistyped key is reported and nothing is written.
        if (!store.has(args[1])) return fail(kExitUsage, "no key \"" + args[1] + "\"");
        store.remove(args[1]);
        return store.flush() ? kExitOk : fail(kExitFailed, "could not write " + store.path());
    }
    if (command == "reset") {
        if (!wantArgs(0)) return usage();
        // Refused before the store is even fetched. Leftover arguments are turned down earlier, so
        // "reset KEY --yes" cannot be taken for deleting one key.
        if (!yes) return fail(kExitUsage, "reset removes every saved value; add --yes to do it");
        Store& store = Store::getInstance();
        store.removeAll();
        return store.flush() ? kExitOk : fail(kExitFailed, "could not write " + store.path());
    }
    return fail(kExitUsage, "unknown command \"" + command + "\" (dump, get, set, delete, reset)");
}
