/*
 * Turns a popup request into a popup node. The request's type indexes a table of builder
 * functions, the builder found there creates the popup, and build() then puts the type and the
 * close callback on it. A type outside the table, an entry without a builder and a builder that
 * returns null end in a log line and a null result, so callers must expect that no popup comes
 * back.
 */
#include "Classes/ui/MVPopupDispatch.h"

#include "Classes/ui/MVPopupData.h"
#if GLIMMORA_DEBUG_POPUP
#include "Classes/ui/MVPopupDebug.h"
#endif
#include "Classes/ui/MVPopupDialog.h"
#include "Classes/ui/MVPopupNewEnemy.h"
#include "Classes/ui/MVPopupParty.h"
#include "Classes/ui/MVPopupReview.h"
#include "Classes/ui/MVPopupTips.h"
#include "Classes/ui/MVPopupTutorial.h"
#include "Classes/ui/MVPopupTypes.h"
#include "engine/base/Log.h"

namespace {

using Builder = MVPopupBase* (*)(const MVPopupData&);

MVPopupBase* buildParty(const MVPopupData& r) {
    return MVPopupParty::create(r.value);
}
// The request's value serves as the dialog's kind here. The callback is assigned only after
// create() returns, so it is not there yet while the dialog builds itself.
MVPopupBase* buildDialog(const MVPopupData& r) {
    MVPopupDialog* dialog = MVPopupDialog::create(r.text, r.value);
    if (dialog == nullptr) return nullptr;
    if (!r.buttonCallback)
        engine::logWarn("popup dialog \"%s\" without an action: its buttons only close it", r.text.c_str());
    dialog->buttonCallback = r.buttonCallback;
    return dialog;
}
MVPopupBase* buildNewEnemy(const MVPopupData& r) {
    return MVPopupNewEnemy::create(r.value);
}
MVPopupBase* buildTips(const MVPopupData&) {
    return MVPopupTips::create();
}
MVPopupBase* buildReview(const MVPopupData&) {
    return MVPopupReview::create(false);
}
MVPopupBase* buildTutorial(const MVPopupData&) {
    return MVPopupTutorial::create();
}
#if GLIMMORA_DEBUG_POPUP
MVPopupBase* buildDebug(const MVPopupData&) {
    return MVPopupDebug::create();
}
#else
// It bears the debug function's name so that the table row reads the same in both builds; being
// null, it takes the "not built yet" path in build().
constexpr Builder buildDebug = nullptr;  // phone builds leave the developer popup out
#endif

// The whole type table; the popups of later work are not built yet.
struct Entry {
    Builder build;
    const char* name;
};
// The place in the table is the type number: type 5 finds the sixth entry, buildDialog. A new
// popup replaces the nullptr in its own row; a row put in between would shift the types after it.
constexpr Entry kTable[MVPopupType::kCount] = {
    {buildParty, "MVPopupParty"},       {nullptr, "MVPopupSkill"},          {nullptr, "MVPopupLose"},
    {nullptr, "MVPopupReturn"},         {nullptr, "MVPopupShop"},           {buildDialog, "MVPopupDialog"},
    {buildNewEnemy, "MVPopupNewEnemy"}, {nullptr, "MVPopupGold"},           {nullptr, "MVPopupReward"},
    {nullptr, "MVPopupMorphing"},       {nullptr, "MVPopupWitchAd"},        {buildTips, "MVPopupTips"},
    {buildReview, "MVPopupReview"},     {buildTutorial, "MVPopupTutorial"}, {buildDebug, "MVPopupDebug"},
};

}  // namespace

engine::Node* MVPopupDispatch::build(const MVPopupData& request, engine::Node*) {
    if (request.type < 0 || request.type >= MVPopupType::kCount) {
        engine::logWarn("popup request of unknown type %d ignored", request.type);
        return nullptr;
    }
    const Entry& entry = kTable[request.type];
    if (entry.build == nullptr) {
        engine::logInfo("popup type %d (%s) requested; that popup is not built yet", request.type,
                        entry.name);
        return nullptr;
    }
    MVPopupBase* popup = entry.build(request);
    if (popup == nullptr) {
        engine::logWarn("popup type %d (%s) with value %d could not be built; nothing shown", request.type,
                        entry.name, request.value);
        return nullptr;
    }
    // Set after the builder has run, so a popup's init cannot read these two.
    popup->popupType = request.type;
    popup->closeCallback = request.closeCallback;
    return popup;
}
