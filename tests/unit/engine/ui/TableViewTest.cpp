#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/TableView.h"
#include "tests/unit/engine/ui/WidgetTestSupport.h"

namespace {

using namespace engine;

// Cells carry their index in the tag, set when the data source fills them (as the game's menus do).
class Rows : public TableViewDataSource, public TableViewDelegate {
  public:
    Size cellSizeForTable(TableView*) override { return cellSize; }
    ptrdiff_t numberOfCellsInTableView(TableView*) override { return count; }
    TableViewCell* tableCellAtIndex(TableView* table, ptrdiff_t idx) override {
        if (giveNothing) return nullptr;
        TableViewCell* cell = table->dequeueCell();
        if (cell) {
            ++reused;
        } else {
            cell = TableViewCell::create();
            ++created;
            made.insert(cell);
        }
        cell->setContentSize(cellSize);
        cell->setTag(static_cast<int>(idx));
        asked.push_back(idx);
        return cell;
    }
    void tableCellTouched(TableView*, TableViewCell* cell) override { touched.push_back(cell->getIdx()); }
    void tableCellWillRecycle(TableView*, TableViewCell* cell) override {
        recycled.push_back(cell->getIdx());
    }

    Size cellSize{300, 100};
    ptrdiff_t count = 20;
    bool giveNothing = false;
    int created = 0, reused = 0;
    std::set<TableViewCell*> made;
    std::vector<ptrdiff_t> asked, touched, recycled;
};

// A 300 × 300 table at (0, 0); rows of 100 filled from the top down.
class TableViewTest : public enginetest::WidgetTest {
  protected:
    void SetUp() override {
        WidgetTest::SetUp();
        table = TableView::create(&rows, Size(300, 300));
        table->setVerticalFillOrder(TableView::VerticalFillOrder::TopDown);
        table->setDelegate(&rows);
        scene->addChild(table);
        table->reloadData();
    }
    void TearDown() override {
        table->setDelegate(nullptr);
        table->setDataSource(nullptr);
        WidgetTest::TearDown();
    }
    // Indices of the live cells, each checked to sit where its index belongs.
    std::vector<ptrdiff_t> liveCells() {
        std::vector<ptrdiff_t> out;
        for (ptrdiff_t i = 0; i < table->getCellCount(); ++i) {
            TableViewCell* c = table->cellAtIndex(i);
            if (!c) continue;
            EXPECT_EQ(c->getTag(), i) << "cell " << i << " shows another row";
            out.push_back(i);
        }
        EXPECT_EQ(out.size(), table->getLiveCellCount());
        return out;
    }
    // Top edge of cell `i` in world space.
    float topOf(ptrdiff_t i) {
        TableViewCell* c = table->cellAtIndex(i);
        return c ? c->convertToWorldSpace(Vec2(0, c->getContentSize().height)).y : -1.f;
    }
    Rows rows;
    TableView* table = nullptr;
};

using Indices = std::vector<ptrdiff_t>;

TEST_F(TableViewTest, FirstReloadShowsTheTopRowsFilledTopDown) {
    EXPECT_EQ(table->getContainer()->getContentSize(), Size(300, 2000));
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -1700));
    EXPECT_EQ(liveCells(), (Indices{0, 1, 2}));
    EXPECT_FLOAT_EQ(topOf(0), 300.f);  // row 0 at the top of the view
    EXPECT_FLOAT_EQ(topOf(1), 200.f);
    EXPECT_FLOAT_EQ(topOf(2), 100.f);
    EXPECT_EQ(rows.asked, (Indices{0, 1, 2}));
    EXPECT_EQ(table->cellAtIndex(3), nullptr);
}

TEST_F(TableViewTest, ScrollingRecyclesCellsInsteadOfMakingNew) {
    // Half a row down: four rows show in part.
    table->setContentOffset({0, -1650});
    EXPECT_EQ(liveCells(), (Indices{0, 1, 2, 3}));
    TableViewCell* first = table->cellAtIndex(0);
    table->setContentOffset({0, -1600});
    EXPECT_EQ(liveCells(), (Indices{1, 2, 3}));
    EXPECT_EQ(rows.recycled, (Indices{0}));
    EXPECT_EQ(table->getFreeCellCount(), 1u);
    table->setContentOffset({0, -1550});  // row 4 comes in on the cell row 0 left
    EXPECT_EQ(table->cellAtIndex(4), first);
    EXPECT_EQ(table->getFreeCellCount(), 0u);

    // The whole list, ten points at a time: never more than a screenful and one of cells.
    for (float y = -1550; y <= 0; y += 10) {
        table->setContentOffset({0, y});
        liveCells();
    }
    EXPECT_EQ(liveCells(), (Indices{17, 18, 19}));
    EXPECT_LE(rows.created, 4);
    EXPECT_GT(rows.reused, 15);
    EXPECT_FLOAT_EQ(topOf(19), 100.f);  // the last row sits at the bottom of the view
}

TEST_F(TableViewTest, DraggingScrollsAndOnlyATapTouchesACell) {
    tap(150, 250);
    tap(150, 50);
    EXPECT_EQ(rows.touched, (Indices{0, 2}));

    table->setBounceable(false);
    down(150, 50);
    move(150, 50 + ScrollView::kDragThreshold);
    move(150, 200);  // 150 − threshold up: rows move up
    up(150, 200);
    EXPECT_EQ(rows.touched, (Indices{0, 2}));
    frames(300);
    EXPECT_GT(table->getContentOffset().y, -1700.f + 100.f);
    Indices live = liveCells();
    ASSERT_FALSE(live.empty());
    EXPECT_GT(live.front(), 0);
}

TEST_F(TableViewTest, ReloadKeepsTheOffsetAndReusesEveryCell) {
    table->setContentOffset({0, -1000});
    Indices before = liveCells();
    int created = rows.created;
    rows.asked.clear();
    table->reloadData();
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -1000));
    EXPECT_EQ(liveCells(), before);
    EXPECT_EQ(rows.asked, before);  // every visible row was asked for again
    EXPECT_EQ(rows.created, created);

    // Fewer rows than fill the view: they still start at the top, and nothing scrolls.
    rows.count = 2;
    table->reloadData();
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
    EXPECT_EQ(liveCells(), (Indices{0, 1}));
    EXPECT_FLOAT_EQ(topOf(0), 300.f);
    EXPECT_EQ(table->minContainerOffset(), Vec2(0, 0));

    rows.count = 0;
    table->reloadData();
    EXPECT_TRUE(liveCells().empty());
    tap(150, 250);
    EXPECT_EQ(rows.touched, Indices{});
}

TEST_F(TableViewTest, UpdateCellAtIndexRefillsOneRow) {
    TableViewCell* old = table->cellAtIndex(1);
    rows.asked.clear();
    table->updateCellAtIndex(1);
    EXPECT_EQ(rows.asked, (Indices{1}));
    EXPECT_EQ(table->cellAtIndex(1), old);  // its own cell came back through the free list
    EXPECT_EQ(liveCells(), (Indices{0, 1, 2}));
    table->updateCellAtIndex(50);  // out of range: nothing
    table->updateCellAtIndex(-1);
    EXPECT_EQ(rows.asked, (Indices{1}));
}

TEST_F(TableViewTest, HorizontalRowStartsAtTheLeftAndScrollsToItsEnd) {
    rows.cellSize = Size(240, 216);
    rows.count = 5;
    table->setDirection(ScrollView::Direction::Horizontal);
    table->setViewSize(Size(600, 216));
    table->reloadData();
    EXPECT_EQ(table->getContainer()->getContentSize(), Size(1200, 216));
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
    EXPECT_EQ(liveCells(), (Indices{0, 1, 2}));
    EXPECT_EQ(table->cellAtIndex(1)->getPosition(), Vec2(240, 0));

    // The friends row's "scroll to the end": offset −(content width − view width).
    float contentWidth = table->getContainer()->getContentSize().width;
    table->setContentOffset({-std::max(0.f, contentWidth - 600.f), 0});
    EXPECT_EQ(liveCells(), (Indices{2, 3, 4}));
    tap(590, 100);
    EXPECT_EQ(rows.touched, (Indices{4}));
}

TEST_F(TableViewTest, BottomUpListsStartFromTheBottom) {
    Rows up;
    TableView* t = TableView::create(&up, Size(300, 300));
    scene->addChild(t);
    t->reloadData();
    EXPECT_EQ(t->getCellCount(), 20);
    EXPECT_EQ(t->cellAtIndex(0)->getPosition(), Vec2(0, 0));
    EXPECT_EQ(t->cellAtIndex(2)->getPosition(), Vec2(0, 200));
    EXPECT_EQ(t->getLiveCellCount(), 3u);
    t->setDataSource(nullptr);
}

TEST_F(TableViewTest, ADataSourceWithoutCellsIsSurvived) {
    rows.giveNothing = true;  // logged once per process, so not checked here
    table->setContentOffset({0, -1000});
    EXPECT_EQ(table->getLiveCellCount(), 0u);
    tap(150, 150);
    EXPECT_TRUE(rows.touched.empty());
    rows.giveNothing = false;
    table->reloadData();
    EXPECT_EQ(table->getLiveCellCount(), 3u);
}

TEST_F(TableViewTest, ButtonInACellClicksOnATapButNotOnADrag) {
    addPicture("cell/btn.png", 100, 60);
    TableViewCell* cell = table->cellAtIndex(0);
    Button* b = Button::create("cell/btn.png");
    b->setSwallowTouches(false);  // as the menus' level-up buttons: the table still hears the finger
    b->setPosition(150, 50);
    cell->addChild(b);
    int clicks = 0;
    bool draggedAtClick = false;
    b->addClickEventListener([&](Ref*) {
        ++clicks;
        draggedAtClick = table->isTouchMoved();
    });
    tap(150, 250);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(draggedAtClick);
    EXPECT_EQ(rows.touched, (Indices{0}));

    down(150, 250);
    move(150, 250 - ScrollView::kDragThreshold);
    move(150, 230);
    up(150, 230);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(table->isTouchMoved());
    frames(60);
}

TEST_F(TableViewTest, TheCellsButtonHearsTheTapBeforeTheTable) {
    addPicture("cell/btn.png", 100, 60);
    for (bool swallow : {false, true}) {
        table->reloadData();
        TableViewCell* cell = table->cellAtIndex(1);
        Button* b = Button::create("cell/btn.png");
        b->setSwallowTouches(swallow);
        b->setPosition(150, 50);
        cell->addChild(b);
        std::vector<std::string> order;
        size_t touchedBefore = rows.touched.size();
        b->addClickEventListener([&](Ref*) {
            if (rows.touched.size() > touchedBefore) order.push_back("cell");
            order.push_back("button");
        });
        tap(150, 150);
        if (rows.touched.size() > touchedBefore && order.back() != "cell") order.push_back("cell");
        // The friends menu relies on this order: the button marks the press, the cell then skips it.
        EXPECT_EQ(order, (std::vector<std::string>{"button", "cell"})) << "swallow " << swallow;
        b->removeFromParent();
    }
}

}  // namespace
