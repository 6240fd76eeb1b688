/*
 * Hands model events to the engine's dispatcher with a null, an integer or a popup as payload.
 * Payloads go by address, and the integer one is a local that ends when its method returns.
 */
#include "Classes/model/MVGameEvents.h"

#include "Classes/model/MVPopupData.h"
#include "Classes/shell/MVEventNames.h"
#include "engine/base/Value.h"
#include "engine/events/EventDispatcher.h"

void MVGameEvents::dispatch(std::string_view name) {
    engine::EventDispatcher::getInstance().dispatchCustomEvent(name, nullptr);
}

void MVGameEvents::dispatchInt(std::string_view name, int value) {
    engine::Value payload(value);
    engine::EventDispatcher::getInstance().dispatchCustomEvent(name, &payload);
}

void MVGameEvents::showPopup(MVPopupData& request) {
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kShowPopup, &request);
}
