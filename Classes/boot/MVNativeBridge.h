#pragma once
// The seven native methods the host activity calls, as plain C++ functions. The JNI exports
// (libglimmora.so), the desktop host and the scenario runner's `host ...` lines all end here, so
// every host sees the same behaviour. Call them on the engine's main thread unless noted.
#include <cstdint>
#include <string>
#include <vector>

namespace glimmora::bridge {

// Queues a dispatch of the custom event `name` (no payload) for the main thread's next scheduler
// pass; safe from any thread. A null name is logged and ignored.
void callCustomEvent(const char* name);
void callCustomEvent(const std::string& name);

// Adds `amount` golden seeds through the game manager (a positive amount raises
// "pz_event_get_gold" and saves), then dispatches "mv_event_complete_buy" with the amount.
void addGold(int amount);

// 0 Japanese, 1 English, anything else Chinese.
void setLang(int language);

// Milliseconds until every skill is usable again; 0 when none is active or recovering.
int64_t getSkillOkTime();
// Milliseconds until background acorns pay for the next unhired friend; 0 when there is none, when
// the acorns already suffice, or when it would take a day or more.
int64_t getCanOpenPartyTime();
// True when every friend is hired.
bool isAllPartyOpened();

// Replaces the product list with the (id, price) pairs, raises "mv_event_load_shop_item", sets
// "ud_mv_shop_item_load" and flushes the store. Only the pairs present in both arrays are used;
// a length mismatch is logged.
void onIapCallback(const std::vector<std::string>& ids, const std::vector<std::string>& prices);

}  // namespace glimmora::bridge
