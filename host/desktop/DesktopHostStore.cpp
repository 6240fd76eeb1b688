// The desktop host's in-app store: products.json and purchases that complete at once.
#include <SDL.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Classes/boot/MVNativeBridge.h"
#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/time/MainThreadQueue.h"
#include "host/desktop/DesktopHost.h"

namespace glimmora {

namespace {

using nlohmann::json;

// Writes the shape that fromJson reads, so the file loadProducts creates from the defaults passes
// every check when it is read back.
json toJson(const std::vector<DesktopProduct>& products) {
    // Starting from json::array() makes an empty product list come out as [] and not null;
    // fromJson refuses a null "products".
    json list = json::array();
    for (const DesktopProduct& product : products)
        list.push_back({{"id", product.id}, {"price", product.price}, {"seeds", product.seeds}});
    return {{"products", list}};
}

// Entries that lack an id, a price or a seed count are left out one by one.
std::vector<DesktopProduct> fromJson(const json& document, const std::string& file, bool& ok) {
    std::vector<DesktopProduct> products;
    // Judges the outer shape only. A well-formed document whose entries are all rejected, or that
    // lists none, still sets ok, and the caller gets an empty list, not the defaults.
    ok = document.is_object() && document.contains("products") && document["products"].is_array();
    if (!ok) return products;
    size_t index = 0;
    for (const json& entry : document["products"]) {
        // The order of the tests matters: get throws on a value of the wrong type, and [] on a
        // const object needs a key that exists. A seeds value of 0 passes, while 2.5 and "10" fail
        // as non-integers. The upper bound also guarantees that the get<int> below fits.
        const bool valid = entry.is_object() && entry.contains("id") && entry["id"].is_string() &&
                           !entry["id"].get<std::string>().empty() && entry.contains("price") &&
                           entry["price"].is_string() && entry.contains("seeds") &&
                           entry["seeds"].is_number_integer() && entry["seeds"].get<long long>() >= 0 &&
                           entry["seeds"].get<long long>() <= 1000000;
        if (!valid) {
            engine::logWarn(
                "DesktopHost: %s: product %zu needs a non-empty \"id\", a \"price\" text and "
                "\"seeds\" from 0 to 1000000; left out",
                file.c_str(), index);
        } else {
            products.push_back({entry["id"].get<std::string>(), entry["price"].get<std::string>(),
                                entry["seeds"].get<int>()});
        }
        // Rejected entries are counted too, so the index in a warning is the zero-based position
        // in the file.
        ++index;
    }
    return products;
}

}  // namespace

std::vector<DesktopProduct> DesktopHost::defaultProducts() {
    // The seed counts the store shows for its six rows.
    return {
        {"com.glimmora.app.seeds10", "¥120", 10},     {"com.glimmora.app.seeds33", "¥360", 33},
        {"com.glimmora.app.seeds70", "¥720", 70},     {"com.glimmora.app.seeds150", "¥1,400", 150},
        {"com.glimmora.app.seeds280", "¥2,400", 280}, {"com.glimmora.app.seeds450", "¥3,600", 450},
    };
}

// Reads the file afresh on every call, so an edit takes effect at the next product query or
// purchase without a restart.
std::vector<DesktopProduct> DesktopHost::loadProducts() const {
    const std::string file = path("products.json");
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        const std::vector<DesktopProduct> defaults = defaultProducts();
        if (!engine::FileUtils::getInstance().writeStringToFile(toJson(defaults).dump(2) + "\n", file))
            engine::logWarn("DesktopHost: cannot write %s; using the default products", file.c_str());
        return defaults;
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, broken or empty text gives a discarded value. ok then stays
    // false, and bad syntax ends in the same fallback as a wrong shape.
    const json document = json::parse(text.str(), nullptr, false);
    bool ok = false;
    std::vector<DesktopProduct> products;
    if (!document.is_discarded()) products = fromJson(document, file, ok);
    if (!ok) {
        // Kept as it is: the developer may be halfway through editing it.
        engine::logWarn(
            "DesktopHost: %s is not a {\"products\": [...]} document; using the default products "
            "for this run",
            file.c_str());
        return defaultProducts();
    }
    return products;
}

bool DesktopHost::checkIapItems() {
    std::vector<std::string> ids;
    std::vector<std::string> prices;
    for (const DesktopProduct& product : loadProducts()) {
        ids.push_back(product.id);
        prices.push_back(product.price);
    }
    engine::logInfo("DesktopHost: delivering %zu products", ids.size());
    // The lists are captured by value because the callback runs from the queue, after these locals
    // are gone. Both are filled in one loop, so ids[i] and prices[i] belong together.
    engine::MainThreadQueue::getInstance().post([ids, prices] { bridge::onIapCallback(ids, prices); });
    return true;
}

bool DesktopHost::confirmPurchase(const DesktopProduct& product) {
    const std::string message = "Buy " + std::to_string(product.seeds) + " golden seeds for " +
                                product.price + "?\n(" + product.id + ", simulated: nothing is charged)";
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Buy"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.title = "Glimmora store";
    box.message = message.c_str();
    box.numbuttons = 2;
    box.buttons = buttons;
    int pressed = 0;
    // Blocks until the player answers. box only points at message and buttons, so both must stay
    // alive through this call.
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        engine::logWarn("DesktopHost: cannot ask for confirmation (%s); the purchase is cancelled",
                        SDL_GetError());
        return false;
    }
    // Only the Buy button has id 1; closing the dialog without choosing a button counts as a
    // refusal.
    return pressed == 1;
}

// Returns true for a purchase, a cancellation and an unknown id alike, so the result does not tell
// whether anything was bought. Seeds arrive only through the posted addGold.
bool DesktopHost::makePaymentRequest(const std::string& productId) {
    for (const DesktopProduct& product : loadProducts()) {
        if (product.id != productId) continue;
        bool bought = true;
        if (options_.interactive) {
            bought = confirmPurchase(product);
            if (options_.onPurchaseAnswered) options_.onPurchaseAnswered(bought);
        } else if (purchaseAnswersUsed_ < options_.purchaseAnswers.size()) {
            // Scripted answers are used up in order, one per known product requested. With {false,
            // true} the first purchase is cancelled, the second goes through, and later ones
            // succeed because bought starts as true.
            bought = options_.purchaseAnswers[purchaseAnswersUsed_++];  // as the window's player answered
        }
        if (!bought) {
            engine::logInfo("DesktopHost: purchase of %s cancelled", productId.c_str());
            return true;
        }
        engine::logInfo("DesktopHost: %s bought: %d seeds", productId.c_str(), product.seeds);
        // Copied out because product refers into the temporary list, which is destroyed before the
        // posted task runs.
        const int seeds = product.seeds;
        engine::MainThreadQueue::getInstance().post([seeds] { bridge::addGold(seeds); });
        return true;
    }
    // A store answers an unknown product with a failed purchase, which never reaches the game.
    engine::logWarn("DesktopHost: no product \"%s\" in products.json; the purchase fails", productId.c_str());
    return true;
}

}  // namespace glimmora
