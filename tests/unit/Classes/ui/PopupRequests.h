#pragma once
// Popup requests raised the way the game's requesters raise them ("pz_event_show_popup"), and the
// popups they left on the layer that shows them.
#include <algorithm>
#include <vector>

#include "Classes/model/MVPopupData.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/ui/MVPopupBase.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Node.h"

namespace PopupRequests {

// Dispatches `request`; returns the popup it added to `layer`, or nullptr.
inline MVPopupBase* raise(engine::Node* layer, MVPopupData& request) {
    const std::vector<engine::Node*> before = layer->getChildren();
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kShowPopup, &request);
    for (engine::Node* child : layer->getChildren())
        if (std::find(before.begin(), before.end(), child) == before.end())
            return dynamic_cast<MVPopupBase*>(child);
    return nullptr;
}

// How many popups `layer` holds.
inline size_t countOn(const engine::Node* layer) {
    size_t n = 0;
    for (engine::Node* child : layer->getChildren())
        n += dynamic_cast<MVPopupBase*>(child) != nullptr ? 1 : 0;
    return n;
}

}  // namespace PopupRequests
