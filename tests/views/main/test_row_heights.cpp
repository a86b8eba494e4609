#include "views/main/RowHeights.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <numeric>
#include <vector>

namespace {

// Every row's top, and the row found at every offset, agree with plain sums of the heights
// through a long run of random inserts, removals, measures and estimates.
TEST(RowHeights, AgreeWithPlainSumsThroughEveryChange)
{
    QRandomGenerator random(37);
    RowHeights rows;
    std::vector<int> plain;
    rows.reset(40, 60);
    plain.assign(40, 60);
    for (int step = 0; step < 3000; ++step) {
        const int count = int(plain.size());
        switch (random.bounded(5)) {
        case 0: {
            const int at = random.bounded(count + 1);
            const int added = 1 + random.bounded(4);
            rows.insert(at, added, 60);
            plain.insert(plain.begin() + at, std::size_t(added), 60);
            break;
        }
        case 1:
            if (count > 0) {
                const int at = random.bounded(count);
                const int removed = 1 + random.bounded(qMin(3, count - at));
                rows.remove(at, removed);
                plain.erase(plain.begin() + at, plain.begin() + at + removed);
            }
            break;
        case 2:
        case 3:
            if (count > 0) {
                const int row = random.bounded(count);
                const int height = 20 + random.bounded(200);
                rows.setMeasured(row, height);
                plain[std::size_t(row)] = height;
                EXPECT_TRUE(rows.isMeasured(row));
            }
            break;
        case 4:
            rows.forgetMeasures();
            break;
        }
        ASSERT_EQ(rows.count(), int(plain.size()));
        if (step % 50 != 0)
            continue;
        int top = 0;
        for (int row = 0; row < rows.count(); ++row) {
            ASSERT_EQ(rows.top(row), top) << "step " << step << " row " << row;
            ASSERT_EQ(rows.height(row), plain[std::size_t(row)]);
            ASSERT_EQ(rows.rowAt(top), row) << "step " << step;
            ASSERT_EQ(rows.rowAt(top + plain[std::size_t(row)] - 1), row) << "step " << step;
            top += plain[std::size_t(row)];
        }
        ASSERT_EQ(rows.total(), top);
        if (rows.count() > 0) {
            EXPECT_EQ(rows.rowAt(-5), 0);
            EXPECT_EQ(rows.rowAt(top + 100), rows.count() - 1);
        }
    }
}

// A row measured keeps its height when the rows never measured take a new estimate; one whose
// measure went stale keeps its last height too, until it is measured again.
TEST(RowHeights, AnEstimateTakesOnlyTheRowsNeverMeasured)
{
    RowHeights rows;
    rows.reset(4, 50);
    rows.setMeasured(0, 90);
    rows.setMeasured(1, 70);
    rows.forgetMeasure(1);
    rows.estimateUnmeasured(80);
    EXPECT_EQ(rows.height(0), 90);
    EXPECT_TRUE(rows.isMeasured(0));
    EXPECT_EQ(rows.height(1), 70);
    EXPECT_FALSE(rows.isMeasured(1));
    EXPECT_EQ(rows.height(2), 80);
    EXPECT_EQ(rows.total(), 90 + 70 + 80 + 80);
    EXPECT_EQ(RowHeights().rowAt(0), -1);
}

} // namespace
