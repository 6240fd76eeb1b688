/*
 * Turns a popup request into a finished popup node. The request's type is an index into a constant
 * table of builder functions, and each builder passes on just the request fields its popup needs.
 * build checks the type, calls the builder and then attaches what is common to all popups, the
 * type and the close callback. A request that cannot be met is logged and answered with null, so
 * the caller must be ready for no popup.
 */
#include "Classes/scene/MVPopupDispatch.h"

#include "Classes/model/MVPopupData.h"
#include "Classes/store/MVPopupGold.h"
#include "Classes/store/MVPopupReward.h"
#include "Classes/store/MVPopupShop.h"
#include "Classes/store/MVPopupWitchAd.h"
#if GLIMMORA_DEBUG_POPUP
#include "Classes/scene/MVPopupDebug.h"
#endif
#include "Classes/model/MVPopupTypes.h"
#include "Classes/ui/MVPopupDialog.h"
#include "Classes/ui/MVPopupLose.h"
#include "Classes/ui/MVPopupMorphing.h"
#include "Classes/ui/MVPopupNewEnemy.h"
#include "Classes/ui/MVPopupParty.h"
#include "Classes/ui/MVPopupReturn.h"
#include "Classes/ui/MVPopupReview.h"
#include "Classes/ui/MVPopupSkill.h"
#include "Classes/ui/MVPopupTips.h"
#include "Classes/ui/MVPopupTutorial.h"
#include "engine/base/Log.h"

namespace {

using Builder = MVPopupBase* (*)(const MVPopupData&);

MVPopupBase* buildParty(const MVPopupData& r) {
    return MVPopupParty::create(r.value);
}
MVPopupBase* buildSkill(const MVPopupData& r) {
    return MVPopupSkill::create(r.value);
}
// A dialog without an action is still built, with a warning only, since its buttons can close it.
// The null check comes first because the callback is stored in the dialog itself.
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
MVPopupBase* buildLose(const MVPopupData&) {
    return MVPopupLose::create();
}
// The value serves as a flag here, not an amount: only kReturnAmountKept gives true, and any other
// number counts as false.
MVPopupBase* buildReturn(const MVPopupData& r) {
    return MVPopupReturn::create(r.text, r.value == MVPopupType::kReturnAmountKept);
}
MVPopupBase* buildMorphing(const MVPopupData& r) {
    return MVPopupMorphing::create(r.value);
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
MVPopupBase* buildShop(const MVPopupData&) {
    return MVPopupShop::create();
}
MVPopupBase* buildGold(const MVPopupData& r) {
    return MVPopupGold::create(r.value);
}
MVPopupBase* buildReward(const MVPopupData&) {
    return MVPopupReward::create();
}
MVPopupBase* buildWitchAd(const MVPopupData&) {
    return MVPopupWitchAd::create();
}
#if GLIMMORA_DEBUG_POPUP
MVPopupBase* buildDebug(const MVPopupData&) {
    return MVPopupDebug::create();
}
#else
// A null builder keeps the table entry and its name in place, so the table has the same length in
// both builds and build can tell a left-out popup from an unknown type.
constexpr Builder buildDebug = nullptr;  // phone builds leave the developer popup out
#endif

// The whole type table: every type has its popup, but for the developer popup in phone builds.
struct Entry {
    // May be null, so it must be tested before the call.
    Builder build;
    // Used for log messages only.
    const char* name;
};
// The position is the type number, so the order must match MVPopupType. Swapped entries would
// still compile and open the wrong popup, and an entry left off the end would become a null
// builder with a null name.
constexpr Entry kTable[MVPopupType::kCount] = {
    {buildParty, "MVPopupParty"},       {buildSkill, "MVPopupSkill"},       {buildLose, "MVPopupLose"},
    {buildReturn, "MVPopupReturn"},     {buildShop, "MVPopupShop"},         {buildDialog, "MVPopupDialog"},
    {buildNewEnemy, "MVPopupNewEnemy"}, {buildGold, "MVPopupGold"},         {buildReward, "MVPopupReward"},
    {buildMorphing, "MVPopupMorphing"}, {buildWitchAd, "MVPopupWitchAd"},   {buildTips, "MVPopupTips"},
    {buildReview, "MVPopupReview"},     {buildTutorial, "MVPopupTutorial"}, {buildDebug, "MVPopupDebug"},
};

}  // namespace

engine::Node* MVPopupDispatch::build(const MVPopupData& request, engine::Node*) {
    // Guards the table access on both sides: a negative type or one equal to kCount would read
    // outside the array.
    if (request.type < 0 || request.type >= MVPopupType::kCount) {
        engine::logWarn("popup request of unknown type %d ignored", request.type);
        return nullptr;
    }
    const Entry& entry = kTable[request.type];
    // Logged as information and not as a warning, because a build without this popup is an
    // expected case.
    if (entry.build == nullptr) {
        engine::logInfo("popup type %d (%s) requested; this build leaves that popup out", request.type,
                        entry.name);
        return nullptr;
    }
    MVPopupBase* popup = entry.build(request);
    if (popup == nullptr) {
        engine::logWarn("popup type %d (%s) with value %d could not be built; nothing shown", request.type,
                        entry.name, request.value);
        return nullptr;
    }
    // Set after building, so a popup's own create and init cannot rely on either field yet.
    popup->popupType = request.type;
    popup->closeCallback = request.closeCallback;
    return popup;
}
