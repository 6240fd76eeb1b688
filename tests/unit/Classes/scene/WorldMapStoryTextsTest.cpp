// Every page of every story chapter, as the world map replays them, fits in Japanese, English and
// Chinese: the text between the picture and the buttons, the buttons' titles inside the buttons.
#include <string>

#include "Classes/scene/MVStoryScene.h"
#include "tests/unit/Classes/ui/PopupTestSupport.h"
#include "tests/unit/Classes/ui/TextFit.h"

// Replays story chapters 0 to 10 in the language given as the test parameter and measures what
// each page shows. push() puts a new MVStoryScene on the director, keeps it in `story` and hands
// back its layer, whose page number the test then sets itself before calling reload(). Text is
// measured on every page that has some, button titles on the first and last page. Each chapter's
// scene is popped before the next one is pushed.
class StoryTexts : public PopupTest, public testing::WithParamInterface<eMVLanguage> {
  protected:
    MVStorySceneLayer* push(int chapter, bool isOpening) {
        story = MVStoryScene::create(chapter, false, isOpening);
        if (story == nullptr) return nullptr;
        director->pushScene(story);
        frames(1);
        return findAs<MVStorySceneLayer>(story, "MVStorySceneLayer");
    }
    MVStoryScene* story = nullptr;
};

TEST_P(StoryTexts, EveryPageFitsBetweenThePictureAndTheButtons) {
    stop();
    start(GetParam());
    for (int chapter = 0; chapter <= 10; ++chapter) {
        MVStorySceneLayer* layer = push(chapter, chapter == 0);
        ASSERT_NE(layer, nullptr);
        const engine::Button* back = layer->buttons[0];
        const float buttonsTop = back->getPositionY() + back->getContentSize().height;
        // The picture and the text hang down from their positions, so their heights are
        // subtracted; the button stands on its position, so its height was added.
        const float pictureBottom =
            layer->pictureSprite->getPositionY() - layer->pictureSprite->getContentSize().height;
        // The counter is the layer's own page, so reload() draws the page being counted. It ends
        // one past the last page, and the loop below sets it again before reloading.
        for (layer->page = 0; layer->page < layer->pageCount; ++layer->page) {
            layer->reload();
            frames(1);
            const engine::Label* text = layer->textLabel;
            if (text->getString().empty()) continue;
            const engine::Size size = text->getContentSize();
            const float top = text->getPositionY();
            const float left = text->getPositionX() - size.width / 2.f;
            SCOPED_TRACE("chapter " + std::to_string(chapter) + " page " + std::to_string(layer->page) +
                         ": " + text->getString());
            EXPECT_GT(size.height, 0.f);
            EXPECT_LE(top, pictureBottom);
            EXPECT_GE(top - size.height, buttonsTop);
            EXPECT_GE(left, 32.f);
            EXPECT_LE(left + size.width, 608.f);
        }
        // The buttons' titles on the first and on the last page.
        for (int page : {0, layer->pageCount - 1}) {
            layer->page = page;
            layer->reload();
            frames(1);
            const auto found = TextFit::findOverflows(story, engine::Rect(0.f, 0.f, 640.f, 1136.f));
            EXPECT_TRUE(found.empty()) << "chapter " << chapter << " page " << page << ":\n"
                                       << TextFit::describe(found);
        }
        director->popScene();
        frames(1);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, StoryTexts,
                         testing::Values(eMVLanguageJapanese, eMVLanguageEnglish, eMVLanguageChinese));
