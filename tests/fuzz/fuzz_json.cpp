// The engine's JSON reader: any text is read or refused; what is read converts to an engine value,
// writes back and reads again to the same text.
#include "engine/json/Json.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glimmora::fuzz::setUp();
    const std::string text = glimmora::fuzz::text(data, size);
    engine::JsonDocument doc = engine::JsonDocument::parse(text);
    if (doc.isValid()) {
        engine::JsonNode root = doc.root();
        root["a"][0]["b"].asString();
        root[size_t(0)].asInt();
        root.getDouble("x");
        root.toValue();
    }
    bool ok = false;
    engine::Value value = engine::parseJsonToValue(text, &ok);
    if (!ok) return 0;
    std::string written = engine::valueToJson(value);
    bool okAgain = false;
    engine::Value again = engine::parseJsonToValue(written, &okAgain);
    if (!okAgain || engine::valueToJson(again) != written) __builtin_trap();
    return 0;
}
