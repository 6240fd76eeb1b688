// The story scene: every chapter pages through its pictures and texts, ends with its close
// callback and pops back to the scene that pushed it; chapters that do not exist close at once;
// and the debug skip. (Its texts in every language: WorldMapStoryTextsTest.cpp.)
#include <cstdio>
#include <string>
#include <vector>

#include "Classes/model/MVGameTemplates.h"
#include "Classes/model/MVTutorialSteps.h"
#include "Classes/scene/MVStoryScene.h"
#include "Classes/shell/MVLang.h"
#include "engine/assets/BackgroundWorker.h"
#include "tests/unit/Classes/ui/PopupTestSupport.h"

namespace {

// The length is checked first because the subtraction is unsigned: a tail longer than the text
// would wrap around and make compare() throw.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string texturePath(const engine::Node* node) {
    auto* sprite = dynamic_cast<const engine::Sprite*>(node);
    return sprite != nullptr && sprite->getTexture() != nullptr ? sprite->getTexture()->getPath() : "";
}

// Both numbers are padded to two digits, so chapter 3 with picture 4 gives "story/03/04.png".
// Callers compare it with the end of the full texture path.
std::string pagePicture(int chapter, int picture) {
    char path[32];
    std::snprintf(path, sizeof path, "story/%02d/%02d.png", chapter, picture);
    return path;
}

}  // namespace

// Each test pushes a story over the support class's scene and then looks at two things: what the
// callback recorded, and which scene the director runs.
class Story : public PopupTest {
  protected:
    // Pushes the story over the test scene with a callback recording the chapters it closes with.
    MVStorySceneLayer* push(int chapter, bool middle, bool isOpening, bool withCallback = true) {
        story = MVStoryScene::create(chapter, middle, isOpening);
        if (story == nullptr) return nullptr;
        if (withCallback)
            story->closeCallback = [this](int c) {
                closedWith.push_back(c);
                // Noting the running scene inside the callback lets a test tell whether the
                // callback ran before or after the story was popped.
                sceneAtCallback = director->getRunningScene();
            };
        director->pushScene(story);
        // The pushed scene becomes the running one with the next frame. The host's calls are
        // cleared after it, so screenSent() counts only what the story sends later.
        frames(1);
        host->calls.clear();
        return findAs<MVStorySceneLayer>(story, "MVStorySceneLayer");
    }

    // The whole recorded call must match, so "game" is not found in a longer screen name.
    bool screenSent(const std::string& screen) const {
        return std::count(host->calls.begin(), host->calls.end(), "sendScreenGoogleAnalytics|" + screen) > 0;
    }

    // A plain pointer that does not keep the scene alive. Once the story has been popped it serves
    // only for comparing addresses.
    MVStoryScene* story = nullptr;
    std::vector<int> closedWith;
    engine::Scene* sceneAtCallback = nullptr;
};

TEST_F(Story, EveryChapterPagesThroughItsPicturesAndTextsAndEndsWithItsCallback) {
    // The index is the chapter, 0 to 10; chapter 0 is the opening.
    const int pageCounts[11] = {32, 7, 7, 9, 12, 5, 11, 7, 12, 8, 18};
    for (int chapter = 0; chapter <= 10; ++chapter) {
        SCOPED_TRACE("chapter " + std::to_string(chapter));
        const bool opening = chapter == 0;
        closedWith.clear();
        engine::Store::getInstance().setString("ud_mv_tutorial_now_index",
                                               "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
        // The manager keeps the flags it has loaded. It has to be rebuilt to take up the cleared
        // list, or the check that tutorial 1 is read could pass on the result of the chapter
        // before.
        MVTutorialManager::destroyInstance();
        MVStorySceneLayer* layer = push(chapter, !opening, opening);
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->pageCount, pageCounts[chapter]);
        engine::Button* back = layer->buttons[0];
        engine::Button* forward = layer->buttons[1];
        // Held past the scene's end, to press it once the scene is gone.
        const engine::RefPtr<engine::Button> heldForward(forward);

        std::vector<MVStoryData> expected;
        // The chapter's rows, in the order of the template table, are its pages: row n of the
        // filtered list is page n.
        for (const MVStoryData& row : storyTemplete)
            if (row.chapter == chapter) expected.push_back(row);
        for (int page = 0; page < layer->pageCount; ++page) {
            SCOPED_TRACE("page " + std::to_string(page));
            const MVStoryData& data = expected[size_t(page)];
            EXPECT_EQ(layer->page, page);
            EXPECT_TRUE(endsWith(texturePath(layer->pictureSprite), pagePicture(chapter, data.picture)))
                << texturePath(layer->pictureSprite);
            // A text number of -1 marks a page that shows a picture alone, and its label must be
            // empty.
            EXPECT_EQ(layer->textLabel->getString(), data.text == -1 ? "" : MVLang::lang(data.text));
            EXPECT_EQ(back->isVisible(), page >= 1);
            const bool last = page == layer->pageCount - 1;
            // The forward button changes its wording on the last page: text 545 for the opening
            // and 386 for other chapters, where the pages before have 385. Its picture changes on
            // the same page.
            EXPECT_EQ(forward->getTitleText(), MVLang::lang(last ? (opening ? 545 : 386) : 385));
            EXPECT_TRUE(endsWith(texturePath(forward->getNormalRenderer()),
                                 last ? "ui/btn/simplered.png" : "ui/btn/simplebrown.png"));
            // Checked before each press, including the one on the last page: showing that page
            // must not close the story by itself.
            EXPECT_TRUE(closedWith.empty());
            tapNode(forward);
        }
        // Past the last page: the callback with the chapter, the harvest screen name, tutorial 1
        // read, and the scene below comes back.
        EXPECT_EQ(closedWith, std::vector<int>{chapter});
        // The callback runs while the story is still the running scene. The pop comes afterwards
        // and takes effect with the next frame.
        EXPECT_EQ(sceneAtCallback, story);
        EXPECT_TRUE(screenSent("game"));
        EXPECT_TRUE(MVTutorialManager::getInstance()->isRead(MVTutorialStep::kOpeningStory));
        frames(1);
        EXPECT_EQ(director->getRunningScene(), scene);
        // Presses on the popped scene's buttons change nothing more.
        tapNode(forward);
        EXPECT_EQ(closedWith.size(), 1u);
    }
}

// While a page is read the next one's picture is decoded on the worker and handed to the renderer,
// so turning the page only draws it.
TEST_F(Story, TheNextPagesPictureIsReadyBeforeThePageTurns) {
    MVStorySceneLayer* layer = push(1, true, false);
    ASSERT_NE(layer, nullptr);
    for (int page = 0; page < layer->pageCount; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        if (page == layer->pageCount - 1) {
            EXPECT_TRUE(layer->picturesAhead.empty()) << "nothing after the last page";
            break;
        }
        ASSERT_EQ(layer->picturesAhead.size(), 1u);
        const engine::RefPtr<engine::Texture2D> next = layer->picturesAhead[0];
        EXPECT_TRUE(endsWith(next->getPath(), pagePicture(1, layer->pages[size_t(page) + 1].picture)));
        engine::BackgroundWorker::getInstance().waitIdle();
        frames(1);
        EXPECT_TRUE(next->isResident());
        tapNode(layer->buttons[1]);
        EXPECT_EQ(layer->pictureSprite->getTexture(), next.get());
    }
}

TEST_F(Story, BackReturnsAPageAndStopsAtTheFirst) {
    // Chapter 3 has nine pages, so two presses forward stay well away from its end.
    MVStorySceneLayer* layer = push(3, true, false);
    ASSERT_NE(layer, nullptr);
    tapNode(layer->buttons[1]);
    tapNode(layer->buttons[1]);
    EXPECT_EQ(layer->page, 2);
    tapNode(layer->buttons[0]);
    EXPECT_EQ(layer->page, 1);
    EXPECT_TRUE(layer->buttons[0]->isVisible());
    tapNode(layer->buttons[0]);
    EXPECT_EQ(layer->page, 0);
    EXPECT_FALSE(layer->buttons[0]->isVisible());
    // A hidden back button takes no touch.
    tapNode(layer->buttons[0]);
    EXPECT_EQ(layer->page, 0);
    EXPECT_TRUE(closedWith.empty());
}

TEST_F(Story, AChapterThatDoesNotExistClosesOnItsFirstFrameWithItsCallback) {
    // -1 and 11 are the direct neighbours of the valid range 0 to 10. Such a story still gets its
    // layer, with no pages, and closes by the usual way so that whoever waits for the callback
    // goes on.
    for (int chapter : {-1, 11, 1000}) {
        SCOPED_TRACE("chapter " + std::to_string(chapter));
        closedWith.clear();
        MVStorySceneLayer* layer = push(chapter, true, false);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->pageCount, 0);
        frames(2);
        EXPECT_EQ(closedWith, std::vector<int>{chapter});
        EXPECT_EQ(director->getRunningScene(), scene);
    }
}

TEST_F(Story, InDebugModeTheStoryEndsByItselfAfterOneSecond) {
    MVGameManager::getInstance()->isDebugMode = true;
    MVStorySceneLayer* layer = push(5, true, false);
    ASSERT_NE(layer, nullptr);
    // With the frame in push() this makes 51 frames, still short of the one second after which the
    // skip comes.
    frames(50);
    EXPECT_TRUE(closedWith.empty());
    EXPECT_EQ(director->getRunningScene(), story);
    // A press on the last page just before the skip ends the story once, not twice.
    for (int page = 0; page < layer->pageCount; ++page)
        tapNode(layer->buttons[1]);
    // These frames carry the test past the moment of the skip. The story has already been ended by
    // the presses, so the timer must neither call back again nor pop another scene.
    frames(30);
    EXPECT_EQ(closedWith, std::vector<int>{5});
    EXPECT_EQ(director->getRunningScene(), scene);
    // One scene on the stack means that just the story was popped; a second pop would have taken
    // the scene below it as well.
    EXPECT_EQ(director->getSceneStack().size(), 1u);

    closedWith.clear();
    // Here nobody presses anything, so the callback and the screen name can come only from the
    // skip.
    push(7, true, false);
    frames(62);
    EXPECT_EQ(closedWith, std::vector<int>{7});
    EXPECT_TRUE(screenSent("game"));
    EXPECT_EQ(director->getRunningScene(), scene);
}

TEST_F(Story, ReplayedStoriesRunNoCallbackAndStillLeaveTutorialOneRead) {
    engine::Store::getInstance().setString("ud_mv_tutorial_now_index", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
    MVTutorialManager::destroyInstance();
    MVStorySceneLayer* layer = push(2, false, false, false);
    ASSERT_NE(layer, nullptr);
    // Confirms that the story really has no callback, so its end must get by without one and still
    // mark the tutorial and pop the scene.
    EXPECT_FALSE(story->closeCallback);
    for (int page = 0; page < layer->pageCount; ++page)
        tapNode(layer->buttons[1]);
    frames(1);
    EXPECT_EQ(director->getRunningScene(), scene);
    EXPECT_TRUE(MVTutorialManager::getInstance()->isRead(MVTutorialStep::kOpeningStory));
}
