#pragma once
// Turns a popup request into its popup (steps 1 and 4 of the harvest layer's onOpenPopup): builds
// the popup of the request's type, sets its type and close callback. The layer decides whether to
// show it (tutorial steps 11 and 12 drop requests) and adds it at MVPopupType's z-order.
class MVPopupData;

namespace engine {
class Node;
}

namespace MVPopupDispatch {

// nullptr when the type builds nothing (unknown type, failed init, a popup this build leaves out).
engine::Node* build(const MVPopupData& request, engine::Node* harvestLayer);

}  // namespace MVPopupDispatch
