/*
 * Builds a row of five tab buttons and swaps the panel that stands above it. A click goes from
 * pushMenuButton, which reads the tab number off the button's tag, to openMenu, which either
 * announces a screen by event or closes the old panel and has makeMenu build the new one.
 * currentTab, panelRoot and panel describe the open panel together; -1 and null mean that none is
 * open. Listeners hear kTabSelect with 1 once a panel is built and with 0 when closeMenu runs.
 */
#include "Classes/ui/MVUIMenu.h"

#include <cstdio>

#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVTutorialState.h"
#include "Classes/model/MVTutorialSteps.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/ui/MVUIHelpers.h"
#include "Classes/ui/MVUIMenuGold.h"
#include "Classes/ui/MVUIMenuParty.h"
#include "Classes/ui/MVUIMenuPlayer.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/events/EventDispatcher.h"

using engine::Vec2;

namespace {

constexpr int kPartyTab = 1;
constexpr int kSeedTab = 2;
constexpr int kMapTab = 3;
constexpr int kSettingTab = 4;

// The payload lives on the stack and goes out by address, so a listener has to read the value
// during the dispatch and not keep the pointer.
void raiseTabSelect(int value) {
    engine::Value payload(value);
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kTabSelect, &payload);
}

}  // namespace

MVUIMenu* MVUIMenu::create() {
    return MVUIHelpers::finishCreate(new MVUIMenu());
}

// Tab 2 gives "ui/tab/02.png", or "ui/tab/02_on.png" when `on` is set.
std::string MVUIMenu::getIconImageName(int tab, bool on) {
    char path[32];
    std::snprintf(path, sizeof path, "ui/tab/%02d%s.png", tab, on ? "_on" : "");
    return path;
}

bool MVUIMenu::init() {
    if (!Node::init()) return false;
    setName("MVUIMenu");
    engine::Node* row = engine::Node::create();
    row->setName("tabRow");
    const float gap = 10.f;
    float buttonW = 0.f, buttonH = 0.f;
    MVTutorialState* tutorial = MVTutorialState::getInstance();
    for (int tab = 0; tab < kTabCount; ++tab) {
        engine::Button* button = engine::Button::create("ui/tab/btn.png", "ui/tab/btn_on.png");
        // The tag is the button's way back to its tab: pushMenuButton hands it to openMenu, so it
        // has to equal the button's index in tabButtons.
        button->setTag(tab);
        button->setName("tab");
        button->addClickEventListener([this](engine::Ref* sender) { pushMenuButton(sender); });
        const engine::Size size = button->getContentSize();
        buttonW = size.width;
        buttonH = size.height;
        engine::Sprite* icon = MVUIHelpers::makeSprite(getIconImageName(tab, false));
        icon->setPosition(size.width * 0.5f, size.height * 0.5f + 5.f);
        button->addChild(icon, 2, 2);
        engine::Sprite* badge = MVUIHelpers::makeSprite("ui/tab/nbadge.png");
        badge->setName("badge");
        badge->setPosition(size.width, size.height);
        badge->setVisible(false);
        button->addChild(badge, 3);
        // Tabs appear as the tutorial introduces them.
        button->setVisible(tab <= kPartyTab ? tutorial->isRead(MVTutorialStep::kPairLevelUp)
                                            : tutorial->isRead(MVTutorialStep::kSkillWait));
        row->addChild(button);
        tabButtons.emplace_back(button);
        // Bare pointers, in the same order as tabButtons; each badge lives as a child of its
        // button.
        badges.push_back(badge);
    }
    // Five widths and four gaps: buttons 100 wide give a row of 540 with centres at 50, 160, 270,
    // 380 and 490. The size is the last button's, so the layout counts on all five being equal.
    row->setContentSize(engine::Size(buttonW * kTabCount + gap * (kTabCount - 1), buttonH));
    for (int tab = 0; tab < kTabCount; ++tab)
        tabButtons[size_t(tab)]->setPosition(buttonW * 0.5f + float(tab) * (buttonW + gap), buttonH * 0.5f);
    MVUIHelpers::place(row, Vec2::ANCHOR_MIDDLE, 320.f, Glimmora::ad_height + 56.f);
    addChild(row);
    // Has to follow the loop, since it indexes badges[kPartyTab].
    update();
    return true;
}

void MVUIMenu::pushMenuButton(engine::Ref* sender) {
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (button != nullptr) openMenu(button->getTag());
}

void MVUIMenu::openMenu(int tab) {
    if (tab < 0 || tab >= kTabCount) {
        engine::logWarn("MVUIMenu: no tab %d", tab);
        return;
    }
    // These two tabs have no panel. The event goes out first, then any open panel closes;
    // currentTab ends at -1, so a second press sends the event again.
    if (tab == kMapTab || tab == kSettingTab) {
        engine::EventDispatcher::getInstance().dispatchCustomEvent(tab == kMapTab ? MVEvent::kOpenMap
                                                                                  : MVEvent::kOpenSetting);
        closeMenu();
        return;
    }
    if (tab == currentTab) {
        closeMenu();
        return;
    }
    // makeMenu overwrites panelRoot, so without this the old panel would stay attached with
    // nothing pointing to it. A switch of tabs therefore sends 0 and then 1.
    closeMenu();
    makeMenu(tab);
}

void MVUIMenu::makeMenu(int tab) {
    if (tab < 0 || tab > kSeedTab) {
        engine::logWarn("MVUIMenu: tab %d has no panel", tab);
        return;
    }
    currentTab = tab;
    tabButtons[size_t(tab)]->setSelected(true);

    panelRoot = engine::Node::create();
    panelRoot->setName("panelRoot");
    MVUIHelpers::place(panelRoot, Vec2::ANCHOR_BOTTOM_LEFT, 0.f, Glimmora::ad_height + 120.f);
    panelRoot->setContentSize(engine::Size(kPanelWidth, kPanelHeight));
    addChild(panelRoot, 1);

    if (tab == kPartyTab) {
        MVUIMenuParty* party = MVUIMenuParty::create();
        if (party != nullptr) {
            MVUIHelpers::place(party, Vec2::ANCHOR_BOTTOM_LEFT, 0.f, 0.f);
            panelRoot->addChild(party);
            party->initWithSize(engine::Size(kPanelWidth, kPanelHeight));
        }
        // If create failed, panel is null while panelRoot and currentTab are set, so closeMenu
        // still resets the tab in the usual way.
        panel = party;
    } else if (tab == kSeedTab) {
        MVUIMenuGold* seeds = MVUIMenuGold::create();
        if (seeds != nullptr) {
            MVUIHelpers::place(seeds, Vec2::ANCHOR_BOTTOM_LEFT, 0.f, 0.f);
            panelRoot->addChild(seeds);
            seeds->initWithSize(engine::Size(kPanelWidth, kPanelHeight));
        }
        panel = seeds;
    } else {
        MVUIMenuPlayer* player = MVUIMenuPlayer::create();
        if (player != nullptr) {
            MVUIHelpers::place(player, Vec2::ANCHOR_BOTTOM_LEFT, 0.f, 0.f);
            panelRoot->addChild(player);
        }
        panel = player;
    }
    raiseTabSelect(1);
}

// With nothing open it still deselects the buttons and sends 0, so listeners can hear 0 twice
// running.
void MVUIMenu::closeMenu() {
    for (auto& button : tabButtons)
        button->setSelected(false);
    raiseTabSelect(0);
    if (panelRoot != nullptr) {
        panelRoot->removeAllChildren();
        panelRoot->removeFromParent();
        panelRoot = nullptr;
        panel = nullptr;
    }
    currentTab = -1;
}

// init reads the tutorial's state once, while building; a tab introduced later is revealed through
// here.
void MVUIMenu::showTabButton(int tab) {
    if (tab < 0 || tab >= kTabCount) {
        engine::logWarn("MVUIMenu::showTabButton: no tab %d", tab);
        return;
    }
    tabButtons[size_t(tab)]->setVisible(true);
}

void MVUIMenu::update() {
    MVGameManager* gm = MVGameManager::getInstance();
    bool due = false;
    // The first friend still to hire that the balance already pays for; read in place, every frame.
    for (const MVPartyData& entry : gm->partyList) {
        // Level 0 marks a friend not yet hired. At a cost of 500 the badge lights from a balance
        // of exactly 500; the entry with id 0 is passed over.
        if (entry.id >= 1 && entry.level == 0 && entry.lvUpCost <= gm->coin) {
            due = true;
            break;
        }
    }
    if (badges[kPartyTab]->isVisible() != due) badges[kPartyTab]->setVisible(due);
}
