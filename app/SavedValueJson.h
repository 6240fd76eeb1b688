#pragma once
// Saved values as JSON, the one way the save tool and the scenario runner's dump show them: floats
// in their shortest text, non-finite numbers as text, MessagePack (flag lists, the album) decoded.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/store/Store.h"

namespace glimmora {

// How deeply a MessagePack value or a JSON text given to the tools may nest. Saved values nest two
// or three levels; anything deeper is damage or an attack, and walking it would exhaust the stack.
constexpr int kMaxJsonDepth = 64;

// The longest text a map key that is not a string is shown as; a longer one is cut there and ends
// in "…". Such a key is written once as compact text, its own keys inside it unquoted.
constexpr size_t kMaxKeyText = 80;

// The bytes as JSON when they are exactly one MessagePack value nested at most kMaxJsonDepth deep;
// binary and extension values become {"bin": hex} and {"ext": type, "data": hex}.
std::optional<nlohmann::json> msgpackToJson(const engine::Bytes& data);

// The deepest nesting of arrays and objects in a JSON text, counted without parsing it (brackets
// inside strings do not count), so a caller can refuse a text before anything recurses into it.
int jsonTextDepth(const std::string& text);

std::string bytesToHex(const engine::Bytes& data);
// "0aff" back into its bytes; nothing when the text is not pairs of hex digits.
std::optional<engine::Bytes> hexToBytes(const std::string& text);
// The shortest text that reads back as the same number ("12.5", "0.1"; "inf", "-inf", "nan").
std::string shortestNumberText(float value);
std::string shortestNumberText(double value);

// The value of `key`, read as `type`: bools, ints and strings as they are, numbers as above, bytes
// decoded as MessagePack when they are, else their hex text.
nlohmann::json savedValueJson(const engine::Store& store, const std::string& key, engine::StoreType type);

}  // namespace glimmora
