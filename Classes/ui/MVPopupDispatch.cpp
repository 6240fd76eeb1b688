// Placeholder until the popups land: every request builds nothing.
#include "Classes/ui/MVPopupDispatch.h"

#include "Classes/ui/MVPopupData.h"
#include "engine/base/Log.h"

engine::Node* MVPopupDispatch::build(const MVPopupData& request, engine::Node*) {
    engine::logInfo("popup type %d requested; no popup of that type yet", request.type);
    return nullptr;
}
