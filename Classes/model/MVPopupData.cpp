/*
 * Finds a pressed button's tag; null or a non-Node gives −1.
 */
#include "Classes/model/MVPopupData.h"

#include "engine/nodes/Node.h"

int MVPopupData::pressedButtonTag(engine::Ref* button) {
    auto* node = dynamic_cast<engine::Node*>(button);
    return node != nullptr ? node->getTag() : -1;
}
